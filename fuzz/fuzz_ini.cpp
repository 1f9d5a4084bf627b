// Profile reading of arbitrary bytes: never a crash, never a value longer
// than the launcher's buffer, never a line end or a NUL inside a value, and a
// missing key always gives the fallback.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/common/ProfileReader.h"

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

void LookUp(std::string_view text, std::string_view section, std::string_view key)
{
    const std::string value = platform::ini::FindProfileString(text, section, key, "fallback");
    // A UTF-8 or UTF-16 file's value is cut in UTF-16 units and handed out in
    // UTF-8: up to three bytes for each.
    const bool unicode = text.size() >= 2 && (text.substr(0, 3) == "\xEF\xBB\xBF" || text.substr(0, 2) == "\xFF\xFE" ||
                                              text.substr(0, 2) == "\xFE\xFF");
    Check(value.size() <= platform::ini::kMaxValueLength * (unicode ? 3 : 1));
    Check(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    // A key that cannot appear in the text can only give the fallback.
    if (text.find('=') == std::string_view::npos) Check(value == "fallback");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"LauncherTitle", "RealmListURL", "LauncherURL", "OptionsURL", "RealmURL", "SupportURL"})
        LookUp(text, "Options", key);
    // Names taken from the input itself, so that lookups also hit.
    if (size >= 2) {
        const std::size_t sectionLength = data[0] % 16;
        const std::size_t keyLength = data[1] % 16;
        const std::string_view rest = text.substr(2);
        if (rest.size() >= sectionLength + keyLength)
            LookUp(rest, rest.substr(0, sectionLength), rest.substr(sectionLength, keyLength));
    }
    return 0;
}
