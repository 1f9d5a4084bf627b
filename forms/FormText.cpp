/*
 * Parses the textual form description into a tree of TStoredObject values by recursive descent.
 * Parser keeps a position and a 1-based line counter over the text, and every reader moves through
 * Advance so the line stays right for the messages Fail builds. Root reads exactly one object and
 * rejects anything after it. Object reads a header, then alternates between nested objects and
 * name = value properties until 'end', while Value dispatches on the first character to strings,
 * numbers, sets, binary data, lists or identifiers. Keywords match without regard to case, names
 * keep their case, and nesting depth is bounded.
 */
#include "FormText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "SysUtils.h"
#include "platform/common/AsciiCase.h"
#include "platform/common/Utf8.h"

namespace forms {

const char* TPropertyValue::KindName() const
{
    // Supplies the wording of error messages; the return after the switch covers a kind value
    // outside the enumerators.
    switch (kind) {
    case Kind::Integer: return "integer";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Identifier: return "identifier";
    case Kind::Set: return "set";
    case Kind::Binary: return "binary data";
    case Kind::List: return "list";
    }
    return "value";
}

namespace {

// Objects nest no deeper than this; deeper text is taken as damaged rather
// than followed until the stack runs out.
constexpr int kMaxDepth = 64;

// The cast to unsigned char keeps bytes above 0x7F out of isalpha's negative-argument range; such
// bytes are never identifier characters.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    TStoredObject Root()
    {
        SkipBlanks();
        TStoredObject root = Object(0);
        SkipBlanks();
        if (!AtEnd()) Fail("text after the final 'end'");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw EReadError("Form description, line " + std::to_string(line_) + ": " + what);
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    char PeekAt(std::size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    // Callers advance only after seeing a real character, so pos_ never passes the end of the
    // text.
    void Advance()
    {
        // Only '\n' is counted, so a CR LF pair adds one line, and line_ always names the line of
        // the next unread character.
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }

    void SkipBlanks()
    {
        // A line comment is consumed up to its newline but not past it, so the next turn of the
        // loop counts that newline.
        while (!AtEnd()) {
            const char c = Peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                Advance();
            } else if (c == '/' && PeekAt(1) == '/') {
                while (!AtEnd() && Peek() != '\n') Advance();
            } else {
                return;
            }
        }
    }

    std::string Word()
    {
        SkipBlanks();
        // A name must start with a letter or underscore; digits may follow.
        if (!IsIdentStart(Peek())) Fail("a name was expected");
        std::string word;
        while (!AtEnd() && IsIdentChar(Peek())) {
            word += Peek();
            Advance();
        }
        return word;
    }

    // A name with dots: Font.Height, Picture.Resource.
    std::string DottedName()
    {
        std::string name = Word();
        // No blanks are skipped before the dot, so "Font .Height" ends the name at Font. Blanks
        // after the dot are accepted because Word skips them.
        while (Peek() == '.') {
            Advance();
            name += '.' + Word();
        }
        return name;
    }

    void Expect(char c, const std::string& what)
    {
        SkipBlanks();
        if (Peek() != c) Fail(std::string("'") + c + "' expected " + what);
        Advance();
    }

    // Compares a word against a lowercase keyword without regard to the word's case, so "END" and
    // "End" match "end". Both lengths must agree, so "ends" does not match.
    static bool SameWord(const std::string& a, const char* b)
    {
        std::size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (platform::ascii::ToLower(a[i]) != b[i]) return false;
        return i == a.size() && !b[i];
    }

    TStoredObject Object(int depth)
    {
        // The root has depth 0, so up to 65 levels of objects are accepted before this fails.
        if (depth > kMaxDepth) Fail("objects nested too deeply");
        // Taken before Word skips blanks. Root and the rewind below both leave pos_ on the keyword
        // itself, so this is the keyword's line.
        const int line = line_;
        const std::string keyword = Word();
        if (SameWord(keyword, "inherited") || SameWord(keyword, "inline"))
            Fail("'" + keyword + "' descriptions are not supported");
        if (!SameWord(keyword, "object")) Fail("'object' expected, found '" + keyword + "'");
        TStoredObject object;
        object.line = line;
        object.name = Word();
        SkipBlanks();
        // "object btnPlay: TButton" gives both a name and a class.
        if (Peek() == ':') {
            Advance();
            object.className = Word();
        } else {
            // "object TName" with no name: the class alone.
            object.className = object.name;
            object.name.clear();
        }
        SkipBlanks();
        if (Peek() == '[') Fail("indexed objects are not supported");
        for (;;) {
            SkipBlanks();
            if (AtEnd()) Fail("'end' expected for object '" + object.name + "'");
            // Position and line are saved because the word may be a nested object's keyword.
            // Rewinding lets Object reread it from the start, so its header checks, such as the
            // 'inherited' rejection, apply there.
            const std::size_t mark = pos_;
            const int markLine = line_;
            const std::string word = DottedName();
            // Checked before properties, so no property can be named end.
            if (SameWord(word, "end")) return object;
            if (SameWord(word, "object") || SameWord(word, "inherited") || SameWord(word, "inline")) {
                pos_ = mark;
                line_ = markLine;
                object.children.push_back(Object(depth + 1));
                continue;
            }
            TStoredProperty property;
            property.name = word;
            // The property records the line of its name; Value records the line of its value
            // separately.
            property.line = markLine;
            Expect('=', "after the property name '" + word + "'");
            // Value receives the object's depth, so lists inside properties count against the same
            // limit as object nesting.
            property.value = Value(depth);
            object.properties.push_back(std::move(property));
        }
    }

    TPropertyValue Value(int depth)
    {
        if (depth > kMaxDepth) Fail("values nested too deeply");
        SkipBlanks();
        TPropertyValue value;
        value.line = line_;
        const char c = Peek();
        // A string starts with a quote or a '#' character code; StringValue joins the pieces that
        // follow.
        if (c == '\'' || c == '#') {
            value.kind = TPropertyValue::Kind::String;
            value.text = StringValue();
            return value;
        }
        // A leading sign, '$' or digit means a number. A leading '.' is not taken as one and ends
        // in "a value was expected".
        if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) return NumberValue();
        if (c == '[') return SetValue();
        if (c == '{') return BinaryValue();
        if (c == '(') return ListValue(depth);
        if (c == '<') Fail("collections are not supported");
        if (IsIdentStart(c)) {
            value.kind = TPropertyValue::Kind::Identifier;
            value.text = DottedName();
            return value;
        }
        // Fail never returns, so no return statement is needed after it.
        Fail("a value was expected");
    }

    // Adjacent pieces become one string, with blanks and comments between them skipped:
    // 'ab'#65'cd' and 'ab' + 'cd' each yield a single string.
    std::string StringValue()
    {
        std::string out;
        for (;;) {
            SkipBlanks();
            const char c = Peek();
            if (c == '\'') {
                Advance();
                for (;;) {
                    // A quoted piece may not run past the end of its line.
                    if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("unterminated string");
                    if (Peek() == '\'') {
                        Advance();
                        // A quote followed by a second quote keeps one literal quote and
                        // continues, so 'It''s' reads as It's. A single quote ends the piece.
                        if (Peek() != '\'') break;
                    }
                    out += Peek();
                    Advance();
                }
            } else if (c == '#') {
                Advance();
                std::uint32_t code = 0;
                bool hex = false;
                if (Peek() == '$') {
                    hex = true;
                    Advance();
                }
                int digits = 0;
                // Decimal codes accept digits only, while '$' codes also accept a to f; #65 and
                // #$41 both give code 65.
                while (std::isxdigit(static_cast<unsigned char>(Peek())) &&
                       (hex || std::isdigit(static_cast<unsigned char>(Peek())))) {
                    const char d = Peek();
                    const std::uint32_t v = std::isdigit(static_cast<unsigned char>(d))
                                                ? d - '0'
                                                : platform::ascii::ToLower(d) - 'a' + 10;
                    code = code * (hex ? 16 : 10) + v;
                    // Testing after each digit keeps the running value far from uint32 overflow
                    // before the limit is reached.
                    if (code > 0x10FFFF) Fail("character code too large");
                    ++digits;
                    Advance();
                }
                if (digits == 0) Fail("character code expected after '#'");
                // Codes up to 255 become one raw byte and larger codes become UTF-8: #233 gives
                // one byte, while #$20AC gives three.
                if (code <= 0xFF)
                    out += static_cast<char>(code);
                else
                    platform::utf8::Append(out, code);
            } else if (c == '+') {
                Advance();
                SkipBlanks();
                // A '+' must be followed by another piece; a string that ends in '+' fails instead
                // of ending.
                if (Peek() != '\'' && Peek() != '#') Fail("string expected after '+'");
            } else {
                // Any other character ends the string and is left for the caller.
                return out;
            }
        }
    }

    TPropertyValue NumberValue()
    {
        TPropertyValue value;
        value.line = line_;
        std::string token;
        // For decimals the sign stays in the token for strtoll or strtod to read; for '$' numbers
        // it only decides the negation.
        if (Peek() == '-' || Peek() == '+') {
            token += Peek();
            Advance();
        }
        if (Peek() == '$') {
            Advance();
            std::string digits;
            while (std::isxdigit(static_cast<unsigned char>(Peek()))) {
                digits += Peek();
                Advance();
            }
            // More than 16 digits cannot fit 64 bits. Up to 16 go through strtoull and are then
            // read as signed, so $FFFFFFFFFFFFFFFF gives -1.
            if (digits.empty() || digits.size() > 16) Fail("bad hexadecimal number");
            value.kind = TPropertyValue::Kind::Integer;
            const auto magnitude = static_cast<std::int64_t>(std::strtoull(digits.c_str(), nullptr, 16));
            value.integer = token == "-" ? -magnitude : magnitude;
            return value;
        }
        bool fraction = false;
        while (!AtEnd()) {
            const char c = Peek();
            if (std::isdigit(static_cast<unsigned char>(c))) {
                token += c;
            } else if (c == '.' || c == 'e' || c == 'E' ||
                       ((c == '-' || c == '+') && !token.empty() && (token.back() == 'e' || token.back() == 'E'))) {
                fraction = true;
                token += c;
            } else {
                break;
            }
            Advance();
        }
        if (token.empty() || token == "-" || token == "+") Fail("number expected");
        char* end = nullptr;
        if (fraction) {
            value.kind = TPropertyValue::Kind::Number;
            value.number = std::strtod(token.c_str(), &end);
        } else {
            value.kind = TPropertyValue::Kind::Integer;
            errno = 0;
            value.integer = std::strtoll(token.c_str(), &end, 10);
            // Integers outside the 64-bit range fail rather than saturate.
            if (errno == ERANGE) Fail("number out of range");
        }
        // The whole token must be consumed. "1.2.3" and "1e" are gathered whole, but strtod stops
        // early on them, so they fail here.
        if (end != token.c_str() + token.size()) Fail("bad number '" + token + "'");
        return value;
    }

    TPropertyValue SetValue()
    {
        TPropertyValue value;
        value.kind = TPropertyValue::Kind::Set;
        value.line = line_;
        Advance();  // [
        SkipBlanks();
        // "[]" is an empty set with no items.
        if (Peek() == ']') {
            Advance();
            return value;
        }
        for (;;) {
            // Members must be plain names, as in [fsBold, fsItalic]; numbers or dotted names fail
            // in Word.
            value.items.push_back(Word());
            SkipBlanks();
            if (Peek() == ']') {
                Advance();
                return value;
            }
            Expect(',', "between the members of a set");
        }
    }

    TPropertyValue BinaryValue()
    {
        TPropertyValue value;
        value.kind = TPropertyValue::Kind::Binary;
        value.line = line_;
        Advance();  // {
        // high holds the pending first digit of a byte, or -1 when there is none. Blanks may fall
        // anywhere, even inside a byte, but comments are not skipped here: {0A 1F} gives the bytes
        // 0x0A and 0x1F.
        int high = -1;
        for (;;) {
            if (AtEnd()) Fail("'}' expected");
            const char c = Peek();
            Advance();
            if (c == '}') break;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) Fail("bad binary data");
            const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                      : platform::ascii::ToLower(c) - 'a' + 10;
            if (high < 0) {
                high = v;
            } else {
                value.bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
                high = -1;
            }
        }
        if (high >= 0) Fail("odd number of digits in binary data");
        return value;
    }

    // Items are separated by blanks rather than commas, as in (1 2 3), which gives three integers.
    TPropertyValue ListValue(int depth)
    {
        TPropertyValue value;
        value.kind = TPropertyValue::Kind::List;
        value.line = line_;
        Advance();  // (
        for (;;) {
            SkipBlanks();
            if (AtEnd()) Fail("')' expected");
            if (Peek() == ')') {
                Advance();
                return value;
            }
            // Each item sits one level deeper, so deeply nested lists hit the same depth limit as
            // objects.
            value.list.push_back(Value(depth + 1));
        }
    }

    // A view only, so the text must outlive the Parser; ParseFormText keeps it alive for the whole
    // parse.
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

// Each call uses a fresh Parser, so no position or line state is shared between parses.
TStoredObject ParseFormText(std::string_view text) { return Parser(text).Root(); }

}  // namespace forms
