// The launcher's texts are UTF-8 on every system (the Windows platform layer
// converts at the system's edge). The label draws characters, so it decodes
// them here.
#pragma once

#include <string>
#include <string_view>

#include "Font.h"

namespace forms {

// The characters of a text as drawn in a font of `charset`: UTF-8 whatever
// the character set says, which only chose the code page of texts when they
// were 8-bit.
std::u32string DecodeText(std::string_view text, TFontCharset charset = DEFAULT_CHARSET);

// The character of one byte in a Windows code page (1252 Western or 1254
// Turkish; the two differ only in six letters).
char32_t DecodeWindowsByte(unsigned char byte, int codePage);

// UTF-8 decoding. A byte that does not begin a well-formed sequence stands
// for itself in code page 1254, the Turkish page the launcher's title uses,
// so a settings file saved in the old Windows encoding still reads. The
// title bar decodes the same way (platform/common/LauncherText.h).
std::u32string DecodeUtf8(std::string_view text);

}  // namespace forms
