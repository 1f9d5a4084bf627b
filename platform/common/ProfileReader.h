// Reading of profile (INI) files the way the launcher's settings are read on
// Windows, for systems that have no profile functions of their own.
//
// The rules, as Windows applies them to an 8-bit file:
// - Lines end in LF or CR LF. Blanks and tabs around section names, keys and
//   values do not count. Lines starting with ';' are comments; lines without
//   '=' are ignored; a ';' later in a line is part of the value.
// - Section and key names match without regard to ASCII letter case. Only the
//   first section of a name is searched, and in it the first line of the key.
// - A value enclosed in a pair of double quotes or a pair of single quotes is
//   given without them. A key with an empty value gives the empty text.
// - A value is cut to 2047 characters, the room of the launcher's buffer.
// - The fallback is given when the file, the section or the key is missing;
//   like Windows, it loses its trailing blanks and is cut to the same room.
// - A byte-order mark is not recognised: it is part of the first line, so a
//   section header right behind it is not seen as one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::ini {

// Room for a value and its terminating zero.
inline constexpr std::size_t kValueBufferSize = 2048;
inline constexpr std::size_t kMaxValueLength = kValueBufferSize - 1;

// Files larger than this are taken as unreadable rather than read into memory.
inline constexpr std::size_t kMaxProfileFileSize = 16u * 1024 * 1024;

// The value of `key` in `section` of the profile `text`, or `fallback`.
std::string FindProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view fallback);

// The same for the file at `path`; a file that cannot be read gives `fallback`.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback);

}  // namespace platform::ini
