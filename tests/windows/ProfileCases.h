// The table of generated settings files that the profile tests read: what a
// settings file can bring (encodings and byte-order marks, line ends, blanks
// and control characters, quotes, comments, section and key case, repeated
// sections and keys, long values, NUL bytes, a file over 16 MB). Wine's own
// profile functions are held against our reader over it (ProfileCompare),
// and the Windows program against the Linux program (ProfileValues).
#pragma once

#include <string>
#include <vector>

namespace tolv_test {

// The six keys looked up in section "Options" of every case, by ProfileCompare and by
// ProfileValues alike, so each case yields six values, printed in this order.
inline const char* const kLauncherKeys[] = {"LauncherTitle", "RealmListURL", "LauncherURL",
                                            "OptionsURL",    "RealmURL",     "SupportURL"};
// Passed as the fallback with every launcher-key lookup, so a key absent from a file reads as
// "dflt" rather than as an empty string, which keeps a missing key apart from an empty value.
inline constexpr const char* kFallback = "dflt";

// Both programs write bytes unchanged to a file called name + ".ini" in one folder, so a repeated
// name would have its file overwritten by the later case before any lookup.
struct ProfileCase {
    std::string name;
    std::string bytes;
};

// Writes each UTF-16 code unit as two bytes, low byte first unless bigEndian, and adds no
// byte-order mark, which callers prepend. For example, u'A' (0x0041) gives 41 00 little-endian and
// 00 41 big-endian, and a surrogate pair passes through as its two units.
inline std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : text) {
        const char lo = static_cast<char>(unit & 0xFF);
        const char hi = static_cast<char>(unit >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

// Maps each byte to one UTF-16 unit of the same value; every caller passes the output of Settings,
// which is plain ASCII, so each character keeps its code.
inline std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The marks as raw bytes; ProfileCompare's HasByteOrderMark tests for the same three prefixes to
// decide which values to convert.
inline const std::string kUtf8Bom = "\xEF\xBB\xBF";
inline const std::string kUtf16LeBom = "\xFF\xFE";
inline const std::string kUtf16BeBom = "\xFE\xFF";

// A plain settings file with every key, in the given line end.
inline std::string Settings(const std::string& eol)
{
    // Every line, the last included, ends in eol, so Settings("\r") gives a file with bare
    // carriage returns only; it sets all six launcher keys, so none of them falls back in the
    // plain cases.
    return "[Options]" + eol + "LauncherTitle=Title" + eol + "RealmListURL=logon.example" + eol +
           "LauncherURL=http://x.example/l" + eol + "OptionsURL=o" + eol + "RealmURL=r" + eol + "SupportURL=s" + eol;
}

// The NUL is added as std::string(1, '\0') because a "\0" inside a literal would end the C string
// there; the result is before.size() + 1 + after.size() bytes, so Nul("a", "b") is 3 bytes.
inline std::string Nul(const std::string& before, const std::string& after)
{
    return before + std::string(1, '\0') + after;
}

// Builds a new vector on each call. Where a hex escape is followed by letters, the literal is
// split in two, because a hex escape takes every hex digit that follows it and would otherwise
// swallow the "a" of "afak".
inline std::vector<ProfileCase> ProfileCases()
{
    std::vector<ProfileCase> cases = {
        // Encodings.
        {"ansi_lf", Settings("\n")},
        {"utf8_bom", kUtf8Bom + Settings("\r\n")},
        {"utf8_bom_first_line_key", kUtf8Bom + "RealmListURL=a\n[Options]\nRealmListURL=b\n"},
        {"utf8_bom_non_ascii", kUtf8Bom + "[Options]\nLauncherTitle=caf\xC3\xA9\n"},
        {"utf8_without_bom_non_ascii", "[Options]\nLauncherTitle=caf\xC3\xA9\n"},
        // A Turkish title as each editor saves it: UTF-8 with and without the
        // mark, UTF-16, the Turkish code page, and a hand-edited mix of the two.
        {"turkish_utf8",
         "[Options]\r\nLauncherTitle=\xC5\x9E"
         "afak Diyar\xC4\xB1\r\nRealmListURL=r\r\n"},
        {"turkish_utf8_bom", kUtf8Bom + "[Options]\r\nLauncherTitle=\xC5\x9E"
                                        "afak Diyar\xC4\xB1\r\nRealmListURL=r\r\n"},
        {"turkish_utf16le_bom", kUtf16LeBom + Utf16(u"[Options]\r\nLauncherTitle=\u015Eafak Diyar\u0131\r\n", false)},
        {"turkish_cp1254",
         "[Options]\r\nLauncherTitle=\xDE"
         "afak Diyar\xFD\r\n"},
        {"turkish_mixed",
         "[Options]\r\nLauncherTitle=\xDE"
         "afak Diyar\xC4\xB1\r\n"},
        {"utf8_beyond_the_code_page", "[Options]\r\nLauncherTitle=\xE6\x97\xA5 \xF0\x9F\x98\x80 \xE2\x88\x95\r\n"},
        {"utf16le_bom", kUtf16LeBom + Utf16(Widened(Settings("\r\n")), false)},
        {"utf16le_bom_lf", kUtf16LeBom + Utf16(Widened(Settings("\n")), false)},
        {"utf16be_bom", kUtf16BeBom + Utf16(Widened(Settings("\r\n")), true)},
        {"utf16le_without_bom", Utf16(Widened(Settings("\r\n")), false)},
        {"utf16le_bom_only", kUtf16LeBom},
        {"utf8_bom_only", kUtf8Bom},
        {"utf8_bom_twice", kUtf8Bom + kUtf8Bom + Settings("\n")},
        {"utf16le_nul_in_value",
         kUtf16LeBom +
             Utf16(u"[Options]\r\nRealmListURL=ab" + std::u16string(1, u'\0') + u"cd\r\nLauncherURL=x\r\n", false)},
        {"utf16le_unicode_blanks",
         kUtf16LeBom + Utf16(u"[Options]\r\nLauncherTitle=\u00A0a\u00A0\r\nRealmListURL=\u3000b\u3000\r\n"
                             u"LauncherURL=\u2028c\r\nOptionsURL=d\u0085e\r\nRealmURL=\u2029f\r\n",
                             false)},
        {"utf16le_dotted_capital_i", kUtf16LeBom + Utf16(u"[OPT\u0130ONS]\r\nREALMLIST\u0130URL=x\r\n", false)},

        // Line ends.
        {"crlf", Settings("\r\n")},
        {"bare_cr", Settings("\r")},
        {"mixed_cr_crlf_lf", "[Options]\rLauncherTitle=t\r\nRealmListURL=r\nLauncherURL=l\r\rOptionsURL=o\n\r"},
        {"cr_inside_value", "[Options]\r\nRealmListURL=evil.example\rset portal xx\r\nLauncherURL=l\r\n"},
        {"lf_cr_pair", "[Options]\n\rRealmListURL=r\n\rLauncherURL=l\n\r"},
        {"no_final_line_end", "[Options]\nRealmListURL=r"},
        {"form_feed_and_vertical_tab", "[Options]\fRealmListURL=\vr\v\fLauncherURL=l\n"},

        // Blanks and control characters around names and values.
        {"blanks_and_tabs", "  [Options]  \n \t RealmListURL \t = \t a b \t \n"},
        {"blanks_inside_brackets", "[ Options ]\nRealmListURL=r\n"},
        {"blank_before_bracket_close", "[Options ]\nRealmListURL=r\n"},
        {"blank_inside_key", "[Options]\nRealm ListURL=r\nRealmListURL=s\n"},
        {"control_characters",
         "[Options]\nLauncherTitle=\x1A"
         "a\x1A\nRealmListURL=\x1C"
         "b\x1F\n"
         "LauncherURL=\x01"
         "c\x7F\nOptionsURL=\x85"
         "d\xA0\nRealmURL=\x0B"
         "e\x0C\n"},
        {"dos_end_of_file", "[Options]\nRealmListURL=r\n\x1A"},
        {"value_holds_equals", "[Options]\nRealmListURL=a=b\nLauncherURL==c\n"},
        {"all_8bit_bytes",
         [] {
             // Bytes 0x80 to 0xFF in order, 128 in all; the angle brackets keep the first and last
             // of them away from the value's ends, where blanks may be trimmed.
             std::string value;
             // The counter is an int, not a char, because the loop must pass 0xFF to stop, and a
             // char counter could never exceed 0xFF.
             for (int c = 0x80; c <= 0xFF; ++c) value += static_cast<char>(c);
             return "[Options]\nRealmListURL=<" + value + ">\n";
         }()},

        // Quotes.
        {"double_quotes", "[Options]\nRealmListURL=\"r\"\nLauncherURL=\" l \"\n"},
        {"single_quotes", "[Options]\nRealmListURL='r'\nLauncherURL='l\"\n"},
        {"empty_quotes", "[Options]\nRealmListURL=\"\"\nLauncherURL=''\nOptionsURL=\"\nRealmURL='\n"},
        {"quotes_inside", "[Options]\nRealmListURL=\"a\"b\"\nLauncherURL=a\"b\"\nOptionsURL=\"a\" \n"},
        {"quoted_key", "[Options]\n\"RealmListURL\"=r\n"},

        // Comments.
        {"comment_lines", "[Options]\n;RealmListURL=c\n RealmListURL=r\n#LauncherURL=h\nLauncherURL=l\n"},
        {"comment_after_value", "[Options]\nRealmListURL=r ; note\nLauncherURL=l # note\n"},
        {"comment_after_header", "[Options] ; settings\nRealmListURL=r\n"},
        {"commented_header", ";[Options]\nRealmListURL=r\n[Options]\nLauncherURL=l\n"},

        // Section and key case, repetition and order.
        {"section_case", "[oPTIONS]\nrealmlisturl=r\nLAUNCHERURL=l\n"},
        {"keys_before_section", "RealmListURL=early\n[Options]\nLauncherURL=l\n"},
        {"other_section", "[Other]\nRealmListURL=o\n[Options]\nLauncherURL=l\n"},
        {"repeated_section",
         "[Options]\nRealmListURL=first\n[Other]\nx=1\n[options]\nRealmListURL=second\n"
         "LauncherURL=only_in_second\n"},
        {"duplicate_keys", "[Options]\nRealmListURL=first\nrealmlisturl=second\n"},
        {"key_without_equals_first", "[Options]\nRealmListURL\nRealmListURL=r\nLauncherURL \nLauncherURL=l\n"},
        {"empty_values", "[Options]\nRealmListURL=\nLauncherURL= \t \n"},
        {"unclosed_bracket", "[Options\nRealmListURL=r\n[Options]\nLauncherURL=l\n"},
        {"text_after_bracket", "[Options]x\nRealmListURL=r\n"},
        {"double_bracket", "[Options]]\nRealmListURL=r\n[[Options]\nLauncherURL=l\n"},
        {"empty_name_lines", "[Options]\n=a\n=b\nRealmListURL=r\n"},
        {"empty_file", ""},
        {"only_header", "[Options]\n"},

        // NUL bytes.
        {"nul_inside_value", Nul("[Options]\nRealmListURL=ab", "cd\nLauncherURL=l\n")},
        {"nul_starts_value", Nul("[Options]\nRealmListURL=", "cd\n")},
        {"nul_before_blank", Nul("[Options]\nRealmListURL=ab", " \nLauncherURL=l\n")},
        {"nul_after_blank", Nul("[Options]\nRealmListURL=ab ", "x\n")},
        {"nul_inside_quotes", Nul("[Options]\nRealmListURL=\"ab", "cd\"\nLauncherURL='l'") + Nul("", "\n")},
        {"nul_inside_key", Nul("[Options]\nRealm", "ListURL=r\nLauncherURL=l\n")},
        {"nul_inside_section", Nul("[Opt", "ions]\nRealmListURL=r\n")},
        {"nul_line_before_section", Nul("", "\n[Options]\nRealmListURL=r\n")},
        {"nul_instead_of_line_end", Nul("[Options]\nRealmListURL=r", "LauncherURL=l\n")},
        {"nul_only_value", Nul("[Options]\nRealmListURL=", "\n")},
        {"nul_ends_key", Nul("[Options]\nRealmListURL", "junk=r\n")},
        {"nul_ends_section", Nul("[Options", "junk]\nRealmListURL=r\n")},

        // Letters beyond ASCII in names.
        {"ansi_umlaut_key", "[Options]\n\xE4=x\n"},
        {"utf16le_kelvin_sign", kUtf16LeBom + Utf16(u"[Options]\r\n\u212A=x\r\n", false)},
    };

    // Long values around the launcher's room of 2047 characters.
    for (const std::size_t length : {2046u, 2047u, 2048u, 2049u, 5000u}) {
        // Here length is the whole unquoted value; the LauncherURL line after it shows whether
        // reading carries on correctly past an overlong line.
        cases.push_back({"long_value_" + std::to_string(length),
                         "[Options]\nRealmListURL=" + std::string(length, 'v') + "\nLauncherURL=l\n"});
        // Here length includes the two quotes, so 2047 gives 2045 'q' characters between quotes,
        // and a 2047-byte value as written.
        cases.push_back({"long_quoted_value_" + std::to_string(length),
                         "[Options]\nRealmListURL=\"" + std::string(length - 2, 'q') + "\"\n"});
    }
    // Here length counts only the characters inside the quotes, so the value as written is 2047,
    // 2048 or 2049 bytes.
    for (const std::size_t length : {2045u, 2046u, 2047u}) {
        cases.push_back({"long_quoted_inner_" + std::to_string(length),
                         "[Options]\nRealmListURL=\"" + std::string(length, 'q') + "\"\n"});
    }
    // 3000 'w' units become 6000 bytes after the mark, past the 2047-character room whether it is
    // counted in characters or in bytes.
    cases.push_back({"long_utf16_value",
                     kUtf16LeBom + Utf16(u"[Options]\r\nRealmListURL=" + std::u16string(3000, u'w') + u"\r\n", false)});

    // A file over 16 MB, with keys at its start and after the bulk.
    std::string big = "[Options]\nRealmListURL=big.example\n";
    // Each filler line is 64 bytes, a comment of ';', 62 dashes and '\n'. The 35-byte head grows
    // until it reaches 17 MiB (17825792 bytes): 278528 lines bring it to 17825827 bytes.
    const std::string filler = ";" + std::string(62, '-') + "\n";
    while (big.size() < 17u * 1024 * 1024) big += filler;
    // This key lies beyond 16 MiB, so its value shows whether a reader reaches the end of such a
    // file.
    big += "LauncherURL=after.example\n";
    cases.push_back({"over_16_mb", big});
    return cases;
}

}  // namespace tolv_test
