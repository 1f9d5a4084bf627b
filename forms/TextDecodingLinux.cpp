#include "TextDecoding.h"

namespace forms {

// Linux keeps every text in UTF-8, whatever the font's character set says.
std::u32string DecodeText(std::string_view text, TFontCharset) { return DecodeUtf8(text); }

}  // namespace forms
