// A file's version resource as the launcher uses it: the fixed record, the
// translation list and the string values under each translation. Each
// platform reads it in one go; nothing refers back to the file or to a
// system block afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/AsciiCase.h"

namespace platform {

struct VersionStrings {
    // The fixed record's thirteen 32-bit words in the file's order, the
    // signature first; nothing when the file holds no whole record (52 bytes).
    std::optional<std::array<std::uint32_t, 13>> fixedFileInfo;
    // One entry per translation: the language in the low 16 bits, the code
    // page in the high 16 bits.
    std::vector<std::uint32_t> translations;

    // The strings of one translation, named by its code as the file spells it
    // ("040904E4", also "040904e4"); texts end before their first zero byte.
    struct Table {
        std::string code;
        std::vector<std::pair<std::string, std::string>> values;  // key, text; in the file's order
    };
    std::vector<Table> tables;  // in the file's order

    // Takes the fixed record from the value a system's query found for "\":
    // only a whole record counts; a shorter value leaves none.
    void TakeFixedFileInfo(const void* value, std::size_t length)
    {
        fixedFileInfo.reset();
        if (!value || length < 52) return;
        std::array<std::uint32_t, 13> words{};
        std::memcpy(words.data(), value, sizeof words);
        fixedFileInfo = words;
    }

    // Takes the translation list from the raw value found for
    // "\VarFileInfo\Translation" (length in bytes): whole entries only.
    void TakeTranslations(const void* value, std::size_t length)
    {
        translations.assign(value ? length / 4 : 0, 0);
        if (!translations.empty()) std::memcpy(translations.data(), value, translations.size() * 4);
    }

    // The text under `key` in the table named `code`. Names match without
    // regard to ASCII letter case and the first match wins, as the system's
    // value query walks the resource. A key with a backslash would be a
    // longer path to the query, and an empty key names the table itself:
    // neither is a string value.
    const std::string* Find(const std::string& code, const std::string& key) const
    {
        if (key.empty() || key.find('\\') != std::string::npos) return nullptr;
        for (const Table& table : tables) {
            if (!ascii::EqualIgnoringCase(table.code, code)) continue;
            for (const auto& [name, text] : table.values)
                if (ascii::EqualIgnoringCase(name, key)) return &text;
            // Only the first table of a code is searched, as the query does.
            return nullptr;
        }
        return nullptr;
    }
};

}  // namespace platform
