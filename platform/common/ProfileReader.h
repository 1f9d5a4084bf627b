// Reading of profile (INI) files: the one reader of the launcher's settings
// on every system, so that one file means the same everywhere. Its rules
// were measured against Windows' own GetPrivateProfileStringA, which the
// launcher no longer calls: that function reads a UTF-8 file without a
// byte-order mark in the ANSI code page, and Windows 10 was reported to lose
// the first section of one with the mark.
//
// - Encoding: a file that starts with the UTF-8 byte-order mark is UTF-8, one
//   that starts with FF FE (FE FF) is UTF-16 little (big) endian; the mark is
//   not part of the text. Any other file is 8-bit text, taken byte for byte.
//   Values of a UTF-8 or UTF-16 file are handed out in UTF-8.
// - Lines end in LF, CR or any run of them: a bare CR ends a line, also in
//   the middle of what looks like a value. Blanks around lines, section
//   names, keys and values are tab, LF, VT, FF, CR, space and the DOS end of
//   file (26); nothing else, not the no-break space either.
// - A line that starts with '[' and holds a ']' names a section: the text up
//   to the last ']'. Any other line is a key: the text before its first '=',
//   and the value after it. There are no comments: ";key=x" is the key
//   ";key", which the launcher never asks for.
// - Section and key names match without regard to ASCII letter case. Only the
//   first section of a name is searched, and in it the first line of the key;
//   when that line has no '=', the key gives the fallback. Lines before the
//   first section belong to the section with the empty name.
// - A NUL ends every name and value: what follows it up to the line end is
//   lost (the NUL does not end the line itself).
// - A value enclosed in a pair of double quotes or a pair of single quotes is
//   given without them. A key with an empty value gives the empty text.
// - A value is cut to 2047 characters (UTF-16 units for a UTF-16 or UTF-8
//   file), the room of the launcher's buffer; an enclosed value whose closing
//   quote falls just beyond that room loses one more character.
// - The fallback is given when the file, the section or the key is missing;
//   it loses its trailing blanks (but not its first character), and its
//   quotes and its length are treated as a value's.
// - Any size of file is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::ini {

// Room for a value and its terminating zero.
inline constexpr std::size_t kValueBufferSize = 2048;
inline constexpr std::size_t kMaxValueLength = kValueBufferSize - 1;

// Where a value came from, which says how its bytes are to be read.
enum class ProfileSource {
    Fallback,   // the caller's fallback: already in the caller's encoding
    Utf8,       // a file with a byte-order mark: well-formed UTF-8
    FileBytes,  // a file without one: its bytes as they stand (UTF-8, a code
                // page, or both)
};

struct ProfileValue {
    std::string text;
    ProfileSource source = ProfileSource::Fallback;
};

// The value of `key` in `section` of the profile file content `bytes` (byte
// order mark included), or `fallback`.
ProfileValue FindProfileValue(std::string_view bytes, std::string_view section, std::string_view key,
                              std::string_view fallback);
std::string FindProfileString(std::string_view bytes, std::string_view section, std::string_view key,
                              std::string_view fallback);

// The same for the file at `path`. Only a regular file is read, and opening
// it never waits (a pipe or a device of that name counts as no file); a file
// that cannot be read gives `fallback`.
ProfileValue ReadProfileValue(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback);
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback);

}  // namespace platform::ini
