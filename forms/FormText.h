// The text form of a stored window description, as the class library writes
// it:
//
//   object frmMain: TfrmMain
//     Caption = 'Tolvendrik'
//     Font.Style = [fsBold]
//     object btnPlay: TImageButton
//       Image.Resource = 'btnPlay_normal.bmp'
//       OnClick = btnPlayClick
//     end
//   end
//
// Values are integers (decimal or $hex), numbers with a fraction, strings
// ('it''s', #nnn character codes, pieces joined with + or written side by
// side), identifiers (True, bsNone, clWhite, a.b), sets [a, b], binary data
// {hex} and lists ( ... ). This file only parses; the reader gives the
// values their meaning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

struct TPropertyValue {
    enum class Kind { Integer, Number, String, Identifier, Set, Binary, List };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    double number = 0;
    // The text of a string (8-bit, as stored) or the name of an identifier.
    std::string text;
    std::vector<std::string> items;  // the members of a set
    std::vector<std::uint8_t> bytes;
    std::vector<TPropertyValue> list;
    int line = 0;

    // What the value looks like, for messages ("integer", "string", ...).
    const char* KindName() const;
};

struct TStoredProperty {
    std::string name;  // dotted for sub-properties: "Font.Height"
    TPropertyValue value;
    int line = 0;
};

struct TStoredObject {
    std::string name;
    std::string className;
    std::vector<TStoredProperty> properties;
    std::vector<TStoredObject> children;
    int line = 0;
};

// Parses one root object; throws EReadError naming the line of the fault.
// A character code above 255 (#nnnn) becomes its UTF-8 bytes; codes up to
// 255 stay single bytes, as the launcher's 8-bit texts have them.
TStoredObject ParseFormText(std::string_view text);

}  // namespace forms
