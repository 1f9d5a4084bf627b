// The launcher's texts are 8-bit strings in the system's text encoding. The
// label draws characters, so it decodes them here: UTF-8 on Linux, the
// Windows code page on Windows.
#pragma once

#include <string>
#include <string_view>

#include "Font.h"

namespace forms {

// The characters of an 8-bit text as drawn in a font of `charset`.
std::u32string DecodeText(std::string_view text, TFontCharset charset = DEFAULT_CHARSET);

// The character of one byte in a Windows code page (1252 Western or 1254
// Turkish; the two differ only in six letters).
char32_t DecodeWindowsByte(unsigned char byte, int codePage);

// UTF-8 decoding. A byte that does not begin a well-formed sequence stands
// for itself in code page 1254, the Turkish page the launcher's title uses,
// so a settings file saved in the old Windows encoding still reads. The
// title bar decodes the same way (platform/common/LauncherText.h).
std::u32string DecodeUtf8(std::string_view text);

// Windows: the code page of DEFAULT_CHARSET, which the system's ANSI code
// page decides; the form library draws it as the Western page 1252.
int DefaultCodePage();

}  // namespace forms
