// Profile reading of arbitrary bytes: never a crash, never a value longer
// than the launcher's buffer, and a missing key always gives the fallback.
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
    Check(value.size() <= platform::ini::kMaxValueLength);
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
