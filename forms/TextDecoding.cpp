/*
 * Passes byte and UTF-8 decoding on to the platform text functions.
 */
#include "TextDecoding.h"

#include "platform/common/LauncherText.h"

namespace forms {

char32_t DecodeWindowsByte(unsigned char byte, int codePage)
{
    return platform::text::DecodeWindowsByte(byte, codePage);
}

std::u32string DecodeUtf8(std::string_view text) { return platform::text::DecodeLauncherText(text); }

// The character set is ignored here, so every text goes through UTF-8 decoding.
std::u32string DecodeText(std::string_view text, TFontCharset) { return DecodeUtf8(text); }

}  // namespace forms
