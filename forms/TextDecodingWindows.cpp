#include "TextDecoding.h"

namespace forms {

namespace {

// The system draws an 8-bit text in the code page of the font's character
// set; the default set means the system's own ANSI code page.
int CodePageOf(TFontCharset charset)
{
    switch (charset) {
    case TURKISH_CHARSET: return 1254;
    case ANSI_CHARSET: return 1252;
    default: return DefaultCodePage();
    }
}

}  // namespace

std::u32string DecodeText(std::string_view text, TFontCharset charset)
{
    const int codePage = CodePageOf(charset);
    std::u32string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(DecodeWindowsByte(static_cast<unsigned char>(c), codePage));
    return out;
}

}  // namespace forms
