/*
 * Reads the JSON text of a layout into a LayoutDocument in one recursive-descent pass. parse()
 * starts a document and a LayoutParser over the text; document() walks the outermost object, and
 * each key found in a constant table picks the reader for its value, while other keys go to
 * skip(). A reader takes exactly one value and leaves the position just behind it; false from a
 * reader ends the whole parse, and the half-filled document is dropped. Records land in flat
 * vectors, tied together by indices and first/count runs. A value of an unexpected kind is
 * recorded or replaced by a fallback and does not stop the parse.
 */
#include "engine/layoutdocument.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "engine/jsonread.h"
#include "engine/log.h"
#include "engine/signature.h"

namespace engine
{

namespace
{

using Kind = LayoutDocument::Kind;
using PropType = LayoutDocument::PropType;

// A key of an object of the form, with the kind its value is taken as (any other kind counts as
// absent, or as the form's error where the reader says so).
struct Key {
    std::string_view text;
    // Has a meaning only together with its table, since several tables share the KEY_ values. It
    // must not be negative, as keyOf() gives -1 for a key it does not know.
    int id;
    Kind kind;
};

// Walks the table from the front, comparing length, first character and then all bytes, so "float"
// does not match "floatXY". The length test comes first and no entry is empty, which keeps key[0]
// from being read on an empty key.
template <std::size_t N> int keyOf(const Key (&table)[N], std::string_view key)
{
    for (const Key& entry : table)
        if (entry.text.size() == key.size() && entry.text[0] == key[0]
            && std::memcmp(entry.text.data(), key.data(), key.size()) == 0)
            return entry.id;
    return -1;
}

enum { DOC_ROOT, DOC_TIMELINES, DOC_AUTOPLAY };
constexpr Key kDocumentKeys[] = {
    { "root", DOC_ROOT, Kind::OBJECT },
    { "timelines", DOC_TIMELINES, Kind::ARRAY },
    { "autoplay", DOC_AUTOPLAY, Kind::STRING },
};

enum { NODE_FILE, NODE_CLASS, NODE_PROPERTIES, NODE_KEYFRAMES, NODE_CHILDREN, NODE_MEMBER, NODE_CUSTOM };
// The id stands in each entry, so the order here is free of the order of the enum; it only decides
// how many entries keyOf() passes before a match.
constexpr Key kNodeKeys[] = {
    { "class", NODE_CLASS, Kind::STRING },
    { "properties", NODE_PROPERTIES, Kind::ARRAY },
    { "children", NODE_CHILDREN, Kind::ARRAY },
    { "file", NODE_FILE, Kind::STRING },
    { "keyframes", NODE_KEYFRAMES, Kind::OBJECT },
    { "member", NODE_MEMBER, Kind::OBJECT },
    { "custom", NODE_CUSTOM, Kind::ARRAY },
};

// The members of a property, of a member binding, of a custom property, of a keyframe, of a
// timeline and of a timeline callback.
enum { KEY_NAME, KEY_TYPE, KEY_VALUE, KEY_UNIT, KEY_TARGET, KEY_TIME, KEY_EASING, KEY_RATE };
constexpr Key kPropertyKeys[] = {
    { "name", KEY_NAME, Kind::STRING },
    { "type", KEY_TYPE, Kind::STRING },
    { "value", KEY_VALUE, Kind::ABSENT }, // of the kinds its type takes
    { "unit", KEY_UNIT, Kind::STRING }, // "percent" or none
};
constexpr Key kMemberKeys[] = {
    { "name", KEY_NAME, Kind::STRING },
    { "target", KEY_TARGET, Kind::STRING }, // "root" when absent
};
constexpr Key kCustomKeys[] = {
    { "name", KEY_NAME, Kind::STRING },
    { "type", KEY_TYPE, Kind::STRING },
    { "value", KEY_VALUE, Kind::ABSENT }, // a bool, a number or a string
};
constexpr Key kKeyframeKeys[] = {
    { "time", KEY_TIME, Kind::NUMBER }, // 0 when absent, not below 0
    { "value", KEY_VALUE, Kind::ABSENT }, // a string, an array of numbers (four taken) or a number
    { "easing", KEY_EASING, Kind::STRING }, // "linear" when absent
    { "rate", KEY_RATE, Kind::NUMBER }, // 1 when absent
};
enum { TIMELINE_NAME, TIMELINE_DURATION, TIMELINE_NEXT, TIMELINE_CALLBACKS };
constexpr Key kTimelineKeys[] = {
    { "name", TIMELINE_NAME, Kind::STRING },
    { "duration", TIMELINE_DURATION, Kind::NUMBER }, // not below 0
    { "next", TIMELINE_NEXT, Kind::STRING },
    { "callbacks", TIMELINE_CALLBACKS, Kind::ARRAY },
};
constexpr Key kCallbackKeys[] = {
    { "time", KEY_TIME, Kind::NUMBER },
    { "name", KEY_NAME, Kind::STRING },
    { "target", KEY_TARGET, Kind::STRING }, // "root" when absent
};
// A property value that is an object: a sprite frame's or a selector's.
enum { VALUE_SHEET, VALUE_FRAME, VALUE_IMAGE, VALUE_SELECTOR, VALUE_TARGET, VALUE_EVENTS };
constexpr Key kValueKeys[] = {
    { "sheet", VALUE_SHEET, Kind::STRING },
    { "frame", VALUE_FRAME, Kind::STRING },
    { "image", VALUE_IMAGE, Kind::STRING },
    { "selector", VALUE_SELECTOR, Kind::STRING },
    { "target", VALUE_TARGET, Kind::STRING }, // "root" when absent
    { "events", VALUE_EVENTS, Kind::NUMBER },
};

// Names a property's "type" may have, each with its PropType as the id. The match is by exact
// case, and property() turns a name not listed here into UNKNOWN while keeping its text.
constexpr Key kPropTypes[] = {
    { "position", int(PropType::POSITION), Kind::ARRAY },
    { "size", int(PropType::SIZE), Kind::ARRAY },
    { "point", int(PropType::POINT), Kind::ARRAY },
    { "scale", int(PropType::SCALE), Kind::ARRAY },
    { "floatXY", int(PropType::FLOAT_XY), Kind::ARRAY },
    { "floatVar", int(PropType::FLOAT_VAR), Kind::ARRAY },
    { "flip", int(PropType::FLIP), Kind::ARRAY },
    { "degrees", int(PropType::DEGREES), Kind::NUMBER },
    { "float", int(PropType::FLOAT), Kind::NUMBER },
    { "floatScale", int(PropType::FLOAT_SCALE), Kind::NUMBER },
    { "integer", int(PropType::INTEGER), Kind::NUMBER },
    { "integerLabeled", int(PropType::INTEGER_LABELED), Kind::NUMBER },
    { "byte", int(PropType::BYTE), Kind::NUMBER },
    { "check", int(PropType::CHECK), Kind::BOOLEAN },
    { "string", int(PropType::STRING), Kind::STRING },
    { "text", int(PropType::TEXT), Kind::STRING },
    { "fontTTF", int(PropType::FONT_TTF), Kind::STRING },
    { "fntFile", int(PropType::FNT_FILE), Kind::STRING },
    { "color3", int(PropType::COLOR3), Kind::ARRAY },
    { "color4", int(PropType::COLOR4), Kind::ARRAY },
    { "color4FVar", int(PropType::COLOR4F_VAR), Kind::ARRAY },
    { "spriteFrame", int(PropType::SPRITE_FRAME), Kind::STRING },
    { "texture", int(PropType::TEXTURE), Kind::STRING },
    { "blendFunc", int(PropType::BLEND_FUNC), Kind::ARRAY },
    { "block", int(PropType::BLOCK), Kind::OBJECT },
    { "blockControl", int(PropType::BLOCK_CONTROL), Kind::OBJECT },
};

// The text of a string up to its first zero byte, as the engine's file and frame names take it.
std::string cText(const std::string& text)
{
    return std::string(text.c_str());
}

} // namespace

// One pass over the text; every value is either taken into the document or skipped (checked all the
// same). The document's vectors grow while nodes nest: records are held by index, never by reference.
class LayoutParser
{
public:
    // Only pointers into the text and a reference to the document are kept, so both must outlive
    // the parser. The texts taken into the document are copies and do not depend on the text
    // afterwards.
    LayoutParser(const std::string& text, int depth, LayoutDocument& doc)
        : _p(text.data())
        , _end(text.data() + text.size())
        , _maxDepth(depth)
        , _doc(doc)
    {
    }

    // Null until fail() has run.
    const char* error() const { return _error; }

    // Reads the whole text and returns true only when nothing but blanks and closed comments is
    // left. A document that is an array, a string or another plain value is checked and accepted
    // too, but puts nothing into the document.
    bool document()
    {
        const Kind kind = peek();
        if (kind == Kind::OBJECT) {
            if (!object([this](std::string_view key) { return documentMember(key); }))
                return false;
        } else if (!skip()) {
            // skip() moves the position, so the kind had to be taken before it. The next branch
            // uses both: "12" running up to the end fails, while "12" followed by a newline
            // passes.
            return false;
        } else if ((kind == Kind::NUMBER || kind == Kind::BOOLEAN || kind == Kind::NUL) && _p == _end) {
            // A number or a word that ends the text might go on.
            return fail("unexpected end");
        }
        // Blanks and closed comments may follow the document.
        blanks();
        if (_p != _end)
            return fail("text after the document");
        // blanks() takes a line comment up to the end of the text without complaint, so the flag
        // is the only trace that its closing newline did not come.
        if (_lineCommentOpen)
            return fail("unexpected end");
        return true;
    }

private:
    // Keeps the first reason given, which is the one nearest to the place of the error. It returns
    // false so that a reader can report and leave in one statement.
    bool fail(const char* why)
    {
        if (!_error)
            _error = why;
        return false;
    }
    bool unexpected() { return fail(_p == _end ? "unexpected end" : "unexpected character"); }

    // Blanks and comments ("/* ... */", "// ..." to the end of the line), as a hand-edited layout has.
    void blanks()
    {
        while (_p != _end) {
            if (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t') {
                ++_p;
            } else if (*_p == '/' && _end - _p >= 2 && _p[1] == '*') {
                const char* close = nullptr;
                for (const char* q = _p + 2; q + 1 < _end; ++q)
                    if (q[0] == '*' && q[1] == '/') {
                        close = q;
                        break;
                    }
                if (!close)
                    return;
                _p = close + 2;
            } else if (*_p == '/' && _end - _p >= 2 && _p[1] == '/') {
                while (_p != _end && *_p != '\n')
                    ++_p;
                // True only when the text ended inside the comment. With a newline the loop goes
                // on, takes it as a blank and looks for further comments.
                _lineCommentOpen = _p == _end;
            } else {
                return;
            }
        }
    }

    // The kind of the value that starts here (blanks skipped); ABSENT when none can start here.
    Kind peek()
    {
        // Judges by the first character alone and takes nothing but blanks, so calling it again
        // gives the same kind. A word such as "tru" counts as BOOLEAN here and is refused later by
        // word().
        blanks();
        if (_p == _end)
            return Kind::ABSENT;
        switch (*_p) {
        case '{':
            return Kind::OBJECT;
        case '[':
            return Kind::ARRAY;
        case '"':
            return Kind::STRING;
        case 't':
        case 'f':
            return Kind::BOOLEAN;
        case 'n':
            return Kind::NUL;
        default:
            return (*_p == '-' || (*_p >= '0' && *_p <= '9')) ? Kind::NUMBER : Kind::ABSENT;
        }
    }

    // Does not look at what follows the word: in "[truex]" the four letters are taken and items()
    // then stops at the x.
    bool word(const char* text, std::size_t size)
    {
        // The length is tested first, so that the comparison does not run past the end of the
        // text.
        if (std::size_t(_end - _p) < size || std::memcmp(_p, text, size) != 0)
            return unexpected();
        _p += size;
        return true;
    }

    // A bool, a null or a number, as a number (bool 0 or 1, null 0).
    bool scalar(Kind kind, double& out)
    {
        // The position must be where peek() left it for this kind; the letter read below for a
        // bool is not checked against the end again.
        if (kind == Kind::NUMBER)
            return number(out);
        if (kind == Kind::NUL) {
            out = 0;
            return word("null", 4);
        }
        out = *_p == 't' ? 1 : 0;
        return *_p == 't' ? word("true", 4) : word("false", 5);
    }

    // Walks over the token to check its form, then converts it. Short whole numbers are built from
    // their digits directly; all others go through the library conversion over the same
    // characters.
    bool number(double& out)
    {
        const char* start = _p;
        bool negative = false;
        if (_p != _end && *_p == '-') {
            negative = true;
            ++_p;
        }
        if (_p == _end || *_p < '0' || *_p > '9')
            return unexpected();
        uint64_t whole = 0;
        int digits = 0;
        // Leading zeros are taken, as a lenient reader takes them.
        while (_p != _end && *_p >= '0' && *_p <= '9') {
            // Eighteen digits fit in 64 bits, so the sum cannot overflow. Longer numbers are still
            // counted and walked over, but their value then comes from the conversion below.
            if (digits < 18)
                whole = whole * 10 + uint64_t(*_p - '0');
            ++digits;
            ++_p;
        }
        // A whole number of up to 15 digits is below 2^53 and so exact as a double. Leading zeros
        // count as digits: 0000000000000001 has 16 and takes the slower way to the same value.
        bool plain = digits <= 15;
        if (_p != _end && *_p == '.') {
            plain = false;
            ++_p;
            if (_p == _end || *_p < '0' || *_p > '9')
                return unexpected();
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            plain = false;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p == _end || *_p < '0' || *_p > '9')
                return unexpected();
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
        }
        if (plain) {
            out = negative ? -double(whole) : double(whole);
            return true;
        }
        // Correctly rounded, as strtod; out of the range of a double it gives what strtod gives.
        auto result = std::from_chars(start, _p, out);
        // from_chars leaves the result alone when the value is out of range, hence the second
        // conversion. The copy ends strtod at the end of the token, as the text itself goes on.
        if (result.ec != std::errc() || result.ptr != _p)
            out = std::strtod(std::string(start, _p).c_str(), nullptr);
        return true;
    }

    bool hex4(unsigned& out)
    {
        std::string bytes;
        if (_end - _p < 4)
            return unexpected();
        if (!fromHex(std::string(_p, 4), &bytes))
            return fail("bad escape");
        out = unsigned(uint8_t(bytes[0])) << 8 | unsigned(uint8_t(bytes[1]));
        _p += 4;
        return true;
    }

    // Appends a code point as one to four bytes. 0xE9 is below 0x800 and gives 0xC0 | 3 and 0x80 |
    // 0x29, so C3 A9. The caller has already replaced lone surrogate halves, which would otherwise
    // come out as invalid three-byte forms.
    static void utf8(unsigned c, std::string& out)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // A string at its opening quote; the view is into the text when it holds no escape, else into
    // the scratch buffer.
    bool string(std::string_view& out, std::string& scratch)
    {
        // The quote is skipped unseen, so callers must have found it first. Line breaks and other
        // control bytes inside the string are taken as they are.
        ++_p;
        const char* start = _p;
        while (_p != _end && *_p != '"' && *_p != '\\')
            ++_p;
        if (_p == _end)
            return unexpected();
        if (*_p == '"') {
            out = std::string_view(start, std::size_t(_p - start));
            ++_p;
            return true;
        }
        // The first escape ends the way without a copy: the part before it moves to the buffer,
        // replacing what an earlier string left there, and the rest is added piece by piece.
        scratch.assign(start, _p);
        while (true) {
            if (_p == _end)
                return unexpected();
            char c = *_p++;
            if (c == '"')
                break;
            if (c != '\\') {
                scratch += c;
                continue;
            }
            if (_p == _end)
                return unexpected();
            c = *_p++;
            switch (c) {
            case '"':
            case '\\':
            case '/':
                scratch += c;
                break;
            case 'b':
                scratch += '\b';
                break;
            case 'f':
                scratch += '\f';
                break;
            case 'n':
                scratch += '\n';
                break;
            case 'r':
                scratch += '\r';
                break;
            case 't':
                scratch += '\t';
                break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code))
                    return false;
                // Six characters must be left for a whole second escape. A high half without one
                // behind it falls to the next branch and becomes U+FFFD, just like a low half on
                // its own.
                if (code >= 0xD800 && code < 0xDC00 && _end - _p >= 6 && _p[0] == '\\' && _p[1] == 'u') {
                    const char* next = _p;
                    _p += 2;
                    unsigned low = 0;
                    if (!hex4(low))
                        return false;
                    if (low >= 0xDC00 && low < 0xE000) {
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        // An unpaired high half; the escape after it is read on its own, so that it
                        // may still open a pair of its own.
                        code = 0xFFFD;
                        _p = next;
                    }
                } else if (code >= 0xD800 && code < 0xE000) {
                    code = 0xFFFD;
                }
                utf8(code, scratch);
                break;
            }
            default:
                return fail("bad escape");
            }
        }
        // The view holds only until the same buffer is used for another string, so the caller must
        // copy or finish with it before then.
        out = scratch;
        return true;
    }

    // Copies the view into the document and returns its index. Empty texts share one entry, so an
    // index equal to kEmpty means an empty text; other texts are not searched for duplicates.
    uint32_t addText(std::string_view text)
    {
        if (text.empty())
            return LayoutDocument::kEmpty;
        _doc._texts.emplace_back(text);
        return uint32_t(_doc._texts.size() - 1);
    }

    // A string value taken as a text, any other kind skipped as the fallback.
    bool textOr(uint32_t fallback, uint32_t& out)
    {
        // A null, a number or an object thus gives the fallback and parsing goes on; only a place
        // where no value can start fails, through skip(). An empty string gives kEmpty and not the
        // fallback, which matters where that is kRoot.
        if (peek() != Kind::STRING) {
            out = fallback;
            return skip();
        }
        std::string_view text;
        if (!string(text, _scratch))
            return false;
        out = addText(text);
        return true;
    }

    // A number value, any other kind skipped as the fallback.
    bool numberOr(double fallback, double& out)
    {
        if (peek() != Kind::NUMBER) {
            // Booleans count as another kind here, so true gives the fallback and not 1.
            out = fallback;
            return skip();
        }
        return number(out);
    }

    // Takes the opening sign and counts the level, which bounds the recursion of all the readers.
    // With a limit of 2, "[[1]]" passes and "[[[1]]]" fails at the third bracket.
    bool enter()
    {
        if (++_depth > _maxDepth)
            return fail("nesting too deep");
        ++_p;
        return true;
    }

    // The items of an object or an array, from its opening sign to the closing one.
    template <class F> bool items(char close, F&& item)
    {
        if (!enter())
            return false;
        blanks();
        if (_p != _end && *_p == close) {
            // Every way out with true takes the closing sign and gives the level back. The failing
            // ways leave the level raised, which does no harm as the parse ends there.
            ++_p;
            --_depth;
            return true;
        }
        while (true) {
            // The item must take its value whole, as the loop accepts only a comma or the closing
            // sign behind it. "[1,]" therefore has one element, while "[,]" fails because no value
            // starts at the comma.
            if (!item())
                return false;
            blanks();
            if (_p == _end)
                return unexpected();
            if (*_p == ',') {
                ++_p;
                // A comma may close the list.
                blanks();
                if (_p != _end && *_p == close) {
                    ++_p;
                    --_depth;
                    return true;
                }
                continue;
            }
            if (*_p != close)
                return unexpected();
            ++_p;
            --_depth;
            return true;
        }
    }

    // An object at its brace: each member's value is read by f(key), which takes it whole.
    template <class F> bool object(F&& f)
    {
        // Each object has a buffer of its own for keys. The key view may point into it while f
        // reads the value, and reading that value overwrites _scratch.
        std::string scratch;
        return items('}', [this, &f, &scratch] {
            blanks();
            if (_p == _end || *_p != '"')
                return unexpected();
            std::string_view key;
            if (!string(key, scratch))
                return false;
            // A key ends at a zero byte.
            if (const void* zero = std::memchr(key.data(), 0, key.size()))
                key = key.substr(0, std::size_t(static_cast<const char*>(zero) - key.data()));
            blanks();
            if (_p == _end || *_p != ':')
                return unexpected();
            ++_p;
            // Called for every member in the order of the text, repeated keys included, so what a
            // repeated key does is settled by f; mostly the last value wins.
            return f(key);
        });
    }

    // An array at its bracket: each element is read by f(index), which takes it whole.
    template <class F> bool array(F&& f)
    {
        uint32_t index = 0;
        return items(']', [&f, &index] {
            const bool ok = f(index);
            // Stops at the top and does not wrap to 0, where a late element would pass for the
            // first one.
            if (index != UINT32_MAX)
                ++index;
            return ok;
        });
    }

    // Takes a value of any kind without keeping it. It goes through the same readers as kept
    // values, so broken syntax or too deep nesting fails the parse in ignored parts as well.
    bool skip()
    {
        double ignored = 0;
        std::string_view text;
        switch (peek()) {
        case Kind::OBJECT:
            return object([this](std::string_view) { return skip(); });
        case Kind::ARRAY:
            return array([this](uint32_t) { return skip(); });
        case Kind::STRING:
            return string(text, _scratch);
        case Kind::ABSENT:
            return unexpected();
        default:
            // The second peek() finds the blanks already gone and gives the same kind as the one
            // in the switch.
            return scalar(peek(), ignored);
        }
    }

    bool documentMember(std::string_view key)
    {
        switch (keyOf(kDocumentKeys, key)) {
        case DOC_ROOT:
            // The kind is kept whatever it is, so a "root" that is no object stays visible in the
            // document. _rootNode is written only for an object.
            _doc._root = peek();
            if (_doc._root != Kind::OBJECT)
                return skip();
            return node(_doc._rootNode);
        case DOC_TIMELINES:
            _doc._timelines = peek();
            // Emptied before the kind is tested, so that a repeated "timelines" replaces the
            // earlier one and does not add to it.
            _doc._timelineEntries.clear();
            if (_doc._timelines != Kind::ARRAY)
                return skip();
            return array([this](uint32_t) { return timeline(); });
        case DOC_AUTOPLAY:
            return textOr(LayoutDocument::kEmpty, _doc._autoplay);
        default:
            return skip();
        }
    }

    bool timeline()
    {
        // An entry is added even for an element that is no object, so that entries and array
        // elements keep the same positions.
        _doc._timelineEntries.emplace_back();
        if (peek() != Kind::OBJECT)
            return skip();
        // The reference stays good while the object is read: nothing inside a timeline adds to
        // _timelineEntries.
        LayoutDocument::TimelineEntry& entry = _doc._timelineEntries.back();
        bool ok = object([this, &entry](std::string_view key) {
            uint32_t text = 0;
            double value = 0;
            switch (keyOf(kTimelineKeys, key)) {
            case TIMELINE_NAME:
                if (!textOr(LayoutDocument::kEmpty, text))
                    return false;
                entry.timeline.name = _doc._texts[text];
                return true;
            case TIMELINE_DURATION:
                if (!numberOr(0, value))
                    return false;
                // A negative duration becomes 0; fmax also gives the 0 should the other value not
                // be a number.
                entry.timeline.duration = std::fmax(0.0f, clampToFloat(value));
                return true;
            case TIMELINE_NEXT:
                if (!textOr(LayoutDocument::kEmpty, text))
                    return false;
                entry.timeline.next = _doc._texts[text];
                return true;
            case TIMELINE_CALLBACKS:
                entry.timeline.callbacks.clear();
                // SIZE_MAX stands for no bad callback. Resetting it with the list lets a repeated
                // "callbacks" start afresh.
                entry.badCallback = SIZE_MAX;
                if (peek() != Kind::ARRAY)
                    return skip();
                return array([this, &entry](uint32_t index) { return callback(entry, index); });
            default:
                return skip();
            }
        });
        // Judged after the whole object, as "name" may stand anywhere in it or come twice. An
        // empty name counts as none.
        entry.named = !entry.timeline.name.empty();
        return ok;
    }

    // Reads one callback and adds it to the timeline if it has a name. The first one without a
    // name, or that is no object, is noted by its position in badCallback.
    bool callback(LayoutDocument::TimelineEntry& entry, uint32_t index)
    {
        TimelineManager::CallbackKey key;
        key.target = "root";
        bool ok = peek() != Kind::OBJECT ? skip() : object([this, &key](std::string_view name) {
            uint32_t text = 0;
            double value = 0;
            switch (keyOf(kCallbackKeys, name)) {
            case KEY_TIME:
                if (!numberOr(0, value))
                    return false;
                key.time = clampToFloat(value);
                return true;
            case KEY_NAME:
                if (!textOr(LayoutDocument::kEmpty, text))
                    return false;
                key.name = _doc._texts[text];
                return true;
            case KEY_TARGET:
                if (!textOr(LayoutDocument::kRoot, text))
                    return false;
                key.target = _doc._texts[text];
                return true;
            default:
                return skip();
            }
        });
        // Callbacks behind the first bad one are still read, for their syntax and to move on, but
        // not kept. With the third of four unnamed, badCallback is 2 and two callbacks are stored.
        if (entry.badCallback != SIZE_MAX)
            return ok;
        if (key.name.empty())
            entry.badCallback = index;
        else
            entry.timeline.callbacks.push_back(std::move(key));
        return ok;
    }

    // A node of the tree (or what stands where one should), at index.
    bool node(uint32_t& index)
    {
        // The node takes its place before its members are read, so a parent has a lower index than
        // its children. An element that is no object keeps its record too, with object left unset.
        index = uint32_t(_doc._nodes.size());
        _doc._nodes.emplace_back();
        if (peek() != Kind::OBJECT)
            return skip();
        _doc._nodes[index].object = true;
        return object([this, index](std::string_view key) { return nodeMember(index, key); });
    }

    // Looked up anew at each use, because reading a child adds to _nodes and may move all its
    // records; a reference held across such a read would dangle.
    LayoutDocument::Node& nodeAt(uint32_t index) { return _doc._nodes[index]; }

    // Reads one member of the node at index. For list members the kind is recorded before the
    // value is read, and the first/count pair is set afterwards, once the run is complete.
    bool nodeMember(uint32_t index, std::string_view key)
    {
        const int id = keyOf(kNodeKeys, key);
        const Kind kind = peek();
        uint32_t text = 0;
        switch (id) {
        case NODE_FILE:
            if (!textOr(LayoutDocument::kEmpty, text))
                return false;
            nodeAt(index).file = text;
            return true;
        case NODE_CLASS:
            if (!textOr(LayoutDocument::kEmpty, text))
                return false;
            nodeAt(index).className = text;
            return true;
        case NODE_PROPERTIES: {
            nodeAt(index).properties = kind;
            if (kind != Kind::ARRAY)
                return skip();
            // Reading a property adds nothing to _properties but its own entry, so the entries of
            // this node lie side by side from here on.
            const uint32_t first = uint32_t(_doc._properties.size());
            if (!array([this](uint32_t) { return property(); }))
                return false;
            nodeAt(index).firstProperty = first;
            nodeAt(index).propertyCount = uint32_t(_doc._properties.size()) - first;
            return true;
        }
        case NODE_KEYFRAMES: {
            nodeAt(index).keyframes = kind;
            if (kind != Kind::OBJECT)
                return skip();
            const uint32_t first = uint32_t(_doc._keyTimelines.size());
            if (!object([this, first](std::string_view name) { return keyTimeline(first, name); }))
                return false;
            nodeAt(index).firstKeyTimeline = first;
            nodeAt(index).keyTimelineCount = uint32_t(_doc._keyTimelines.size()) - first;
            return true;
        }
        case NODE_CHILDREN: {
            nodeAt(index).children = kind;
            if (kind != Kind::ARRAY)
                return skip();
            // Collected apart, because children write their own lists to _childIndex while they
            // are read, which would break this node's run. For a root with children A and B, where
            // A has a child C, the nodes are root 0, A 1, C 2, B 3; _childIndex becomes 2, 1, 3,
            // so A has first 0 and count 1, the root first 1 and count 2.
            std::vector<uint32_t> children;
            if (!array([this, &children](uint32_t) {
                    uint32_t child = 0;
                    bool ok = node(child);
                    children.push_back(child);
                    return ok;
                }))
                return false;
            nodeAt(index).firstChild = uint32_t(_doc._childIndex.size());
            nodeAt(index).childCount = uint32_t(children.size());
            _doc._childIndex.insert(_doc._childIndex.end(), children.begin(), children.end());
            return true;
        }
        case NODE_MEMBER: {
            LayoutDocument::Node& node = nodeAt(index);
            node.member = kind;
            // Set before the object is read, so that a missing name or target has its default and
            // a repeated "member" keeps nothing of the earlier one.
            node.memberName = LayoutDocument::kEmpty;
            node.memberTarget = LayoutDocument::kRoot;
            if (kind != Kind::OBJECT)
                return skip();
            return object([this, index](std::string_view name) {
                uint32_t value = 0;
                switch (keyOf(kMemberKeys, name)) {
                case KEY_NAME:
                    if (!textOr(LayoutDocument::kEmpty, value))
                        return false;
                    nodeAt(index).memberName = value;
                    return true;
                case KEY_TARGET:
                    if (!textOr(LayoutDocument::kRoot, value))
                        return false;
                    nodeAt(index).memberTarget = value;
                    return true;
                default:
                    return skip();
                }
            });
        }
        case NODE_CUSTOM: {
            nodeAt(index).custom = kind;
            if (kind != Kind::ARRAY)
                return skip();
            const uint32_t first = uint32_t(_doc._customs.size());
            if (!array([this](uint32_t) { return custom(); }))
                return false;
            nodeAt(index).firstCustom = first;
            nodeAt(index).customCount = uint32_t(_doc._customs.size()) - first;
            return true;
        }
        default:
            return skip();
        }
    }

    // Adds a record for every element, whatever its kind, so positions match the array. "type" and
    // "value" are read independently, which lets them stand in either order.
    bool property()
    {
        _doc._properties.emplace_back();
        const std::size_t index = _doc._properties.size() - 1;
        if (peek() != Kind::OBJECT)
            return skip();
        return object([this, index](std::string_view key) {
            LayoutDocument::Property& property = _doc._properties[index];
            uint32_t text = 0;
            switch (keyOf(kPropertyKeys, key)) {
            case KEY_NAME:
                return textOr(LayoutDocument::kEmpty, property.name);
            case KEY_TYPE: {
                if (!textOr(LayoutDocument::kEmpty, property.type))
                    return false;
                const int type = keyOf(kPropTypes, _doc._texts[property.type]);
                // The test is for below 0, as 0 may be the number of a real type.
                property.kind = type < 0 ? PropType::UNKNOWN : PropType(type);
                return true;
            }
            case KEY_VALUE:
                return value(property.value);
            case KEY_UNIT:
                if (!textOr(LayoutDocument::kEmpty, text))
                    return false;
                property.percent = _doc._texts[text] == "percent";
                return true;
            default:
                return skip();
            }
        });
    }

    // Takes a property's value by the kind found in the text, not by the property's type. Arrays
    // are kept both as numbers and as flags telling what shape they had.
    bool value(LayoutDocument::Value& v)
    {
        // A repeated "value" starts from the defaults; without this, flags and numbers of the
        // first would show through.
        v = LayoutDocument::Value();
        v.kind = peek();
        switch (v.kind) {
        case Kind::STRING:
            return textOr(LayoutDocument::kEmpty, v.text);
        case Kind::ARRAY: {
            bool quad[2] = { false, false };
            bool ok = array([this, &v, &quad](uint32_t i) {
                v.length = i + 1;
                const Kind kind = peek();
                if (kind == Kind::NUMBER || kind == Kind::BOOLEAN) {
                    // Booleans are stored as 0 or 1 but clear this flag, so [true, 1] still counts
                    // as scalars though not as numbers. A null clears both flags and is not
                    // stored.
                    v.numbers = v.numbers && kind == Kind::NUMBER;
                    double number = 0;
                    if (!scalar(kind, number))
                        return false;
                    // Only the first four are stored; later elements are read and counted in
                    // length.
                    if (i < 4)
                        v.at[i] = number;
                    return true;
                }
                v.scalars = v.numbers = false;
                if (kind != Kind::ARRAY || i >= 2)
                    return skip();
                // An element of a pair of colours: exactly four numbers.
                uint32_t count = 0;
                bool numbers = true;
                bool ok = array([this, &v, &count, &numbers, i](uint32_t n) {
                    count = n + 1;
                    const Kind kind = peek();
                    if (kind != Kind::NUMBER) {
                        numbers = false;
                        return skip();
                    }
                    double number = 0;
                    if (!this->number(number))
                        return false;
                    // The first inner array fills places 0 to 3 and the second 4 to 7: in
                    // [[1,2,3,4],[5,6,7,8]] the 6 has i = 1 and n = 1 and goes to 4 * 1 + 1 = 5.
                    if (n < 4)
                        v.at[4 * i + n] = number;
                    return true;
                });
                // Three or five numbers, or one element of another kind, make this false, though
                // what was read has already been stored.
                quad[i] = numbers && count == 4;
                return ok;
            });
            v.quads = v.length == 2 && quad[0] && quad[1];
            return ok;
        }
        case Kind::OBJECT:
            return object([this, &v](std::string_view key) {
                switch (keyOf(kValueKeys, key)) {
                case VALUE_SHEET:
                    return textOr(LayoutDocument::kEmpty, v.sheet);
                case VALUE_FRAME:
                    return textOr(LayoutDocument::kEmpty, v.frame);
                case VALUE_IMAGE:
                    return textOr(LayoutDocument::kEmpty, v.image);
                case VALUE_SELECTOR:
                    return textOr(LayoutDocument::kEmpty, v.selector);
                case VALUE_TARGET:
                    return textOr(LayoutDocument::kRoot, v.target);
                case VALUE_EVENTS:
                    return numberOr(0, v.events);
                default:
                    return skip();
                }
            });
        case Kind::ABSENT:
            return unexpected();
        default:
            return scalar(v.kind, v.number);
        }
    }

    bool custom()
    {
        _doc._customs.emplace_back();
        const std::size_t index = _doc._customs.size() - 1;
        if (peek() != Kind::OBJECT)
            return skip();
        return object([this, index](std::string_view key) {
            LayoutDocument::Custom& custom = _doc._customs[index];
            switch (keyOf(kCustomKeys, key)) {
            case KEY_NAME:
                return textOr(LayoutDocument::kEmpty, custom.name);
            case KEY_TYPE:
                return textOr(LayoutDocument::kEmpty, custom.type);
            case KEY_VALUE:
                custom.kind = peek();
                // Number and text are both reset, so that of a value given twice, first 5 and then
                // "a", only the text is left. Objects and arrays leave just their kind.
                custom.number = 0;
                custom.text = LayoutDocument::kEmpty;
                if (custom.kind == Kind::STRING)
                    return textOr(LayoutDocument::kEmpty, custom.text);
                if (custom.kind == Kind::NUMBER || custom.kind == Kind::BOOLEAN || custom.kind == Kind::NUL)
                    return scalar(custom.kind, custom.number);
                return skip();
            default:
                return skip();
            }
        });
    }

    // A timeline of a node's keyframes; a name given twice keeps its first place and its last value.
    bool keyTimeline(uint32_t first, std::string_view name)
    {
        uint32_t index = placeOf(_timelinePlaces, _doc._keyTimelines, first, name,
            [this](const LayoutDocument::KeyTimeline& entry) -> const std::string& { return _doc._texts[entry.name]; });
        if (index == _doc._keyTimelines.size()) {
            _doc._keyTimelines.emplace_back();
            // The name is stored only when it is new; a repeated one reuses the entry and its
            // text.
            _doc._keyTimelines[index].name = addText(name);
        }
        LayoutDocument::KeyTimeline& timeline = _doc._keyTimelines[index];
        timeline.object = peek() == Kind::OBJECT;
        // The tracks start at the present end of _tracks, also for a repeated name. That leaves
        // the tracks of the earlier value outside any run, which is how the last value wins.
        timeline.firstTrack = uint32_t(_doc._tracks.size());
        timeline.trackCount = 0;
        if (!timeline.object)
            return skip();
        const uint32_t firstTrack = timeline.firstTrack;
        bool ok = object([this, firstTrack](std::string_view property) { return track(firstTrack, property); });
        _doc._keyTimelines[index].trackCount = uint32_t(_doc._tracks.size()) - firstTrack;
        return ok;
    }

    bool track(uint32_t first, std::string_view property)
    {
        // Built apart and stored once its keyframes are read. A property given twice replaces the
        // track at its first place, so its name stays where placeOf() has noted it.
        LayoutDocument::Track track;
        track.property = addText(property);
        const Kind kind = peek();
        // Both conditions are needed: a value that is no array has no keyframes, and
        // isAnimatedProperty() decides for the rest by the property's name.
        track.animated = kind == Kind::ARRAY && TimelineManager::isAnimatedProperty(_doc._texts[track.property]);
        bool ok = kind != Kind::ARRAY ? skip() : array([this, &track](uint32_t i) { return keyframe(track, i); });
        const uint32_t index = placeOf(_trackPlaces, _doc._tracks, first, property,
            [this](const LayoutDocument::Track& entry) -> const std::string& { return _doc._texts[entry.property]; });
        if (index < _doc._tracks.size()) {
            _doc._tracks[index] = std::move(track);
            return ok;
        }
        _doc._tracks.push_back(std::move(track));
        return ok;
    }

    // Reads one keyframe and appends it to the track. One that is no object or has no "value" is
    // bad: the first such position is kept, and from there on keyframes are read but not stored.
    bool keyframe(LayoutDocument::Track& track, uint32_t index)
    {
        TimelineManager::Keyframe key;
        bool hasValue = false;
        const bool object = peek() == Kind::OBJECT;
        bool ok = !object ? skip() : this->object([this, &key, &hasValue](std::string_view name) {
            uint32_t text = 0;
            double number = 0;
            switch (keyOf(kKeyframeKeys, name)) {
            case KEY_TIME:
                if (!numberOr(0, number))
                    return false;
                key.time = std::fmax(0.0f, clampToFloat(number));
                return true;
            case KEY_EASING:
                if (peek() != Kind::STRING) {
                    // Written out here because textOr() can only fall back to an index of a stored
                    // text. An empty string is no fallback case and stays empty.
                    key.easing = "linear";
                    return skip();
                }
                if (!textOr(LayoutDocument::kEmpty, text))
                    return false;
                key.easing = _doc._texts[text];
                return true;
            case KEY_RATE:
                if (!numberOr(1, number))
                    return false;
                key.rate = clampToFloat(number);
                return true;
            case KEY_VALUE:
                // Set for any kind of value, null included, which keyValue() takes as the number
                // 0. Only a missing "value" makes the keyframe bad.
                hasValue = true;
                return keyValue(key);
            default:
                return skip();
            }
        });
        if (track.bad != SIZE_MAX)
            return ok;
        if (!object || !hasValue)
            track.bad = index;
        else
            track.keys.push_back(std::move(key));
        return ok;
    }

    // Fills either the text or the numbers and clears both first, so a repeated "value" leaves
    // nothing behind. A single number, bool or null gives a list of one; an object is skipped and
    // gives a single 0.
    bool keyValue(TimelineManager::Keyframe& key)
    {
        key.text.clear();
        key.numbers.clear();
        const Kind kind = peek();
        if (kind == Kind::STRING) {
            uint32_t text = 0;
            if (!textOr(LayoutDocument::kEmpty, text))
                return false;
            key.text = cText(_doc._texts[text]);
            return true;
        }
        if (kind == Kind::ARRAY)
            return array([this, &key](uint32_t n) {
                const Kind element = peek();
                double number = 0;
                if (element == Kind::NUMBER || element == Kind::BOOLEAN) {
                    if (!scalar(element, number))
                        return false;
                } else if (!skip()) {
                    return false;
                }
                // An element that is no number or bool still takes a place, as 0, so the ones
                // behind it keep theirs: [1, "a", 3, 4, 5] gives 1, 0, 3, 4.
                if (n < 4)
                    key.numbers.push_back(clampToFloat(number));
                return true;
            });
        double number = 0;
        if (kind == Kind::NUMBER || kind == Kind::BOOLEAN || kind == Kind::NUL) {
            if (!scalar(kind, number))
                return false;
        } else if (!skip()) {
            return false;
        }
        key.numbers.push_back(clampToFloat(number));
        return true;
    }

    // The names of a run of entries (a node's timelines, a timeline's tracks) from its first entry
    // on, each at its place, so that a long run is searched in constant time.
    struct NamePlaces {
        // The start of the run the places belong to; upTo is the first entry not yet put in.
        // UINT32_MAX means that no run has been indexed.
        uint32_t first = UINT32_MAX;
        uint32_t upTo = 0;
        std::unordered_map<std::string, uint32_t> places;
    };

    // The place of the entry named so from first on (names are unique there); entries.size() for none.
    template <class Entries, class NameOf>
    static uint32_t placeOf(NamePlaces& index, const Entries& entries, uint32_t first, std::string_view name, NameOf nameOf)
    {
        const uint32_t size = uint32_t(entries.size());
        constexpr uint32_t kWalked = 8;
        // Short runs are compared one by one, without building strings or a map. The map first
        // comes into use when a name is looked up against nine entries.
        if (size - first <= kWalked) {
            for (uint32_t i = first; i < size; ++i)
                if (nameOf(entries[i]) == name)
                    return i;
            return size;
        }
        // Another start means another run, whose names have nothing to do with the stored ones;
        // places beyond the present size would point at no entry. In both cases the map starts
        // over.
        if (index.first != first || index.upTo > size) {
            index.first = first;
            index.upTo = first;
            index.places.clear();
        }
        // Adds only the entries that came since the last call, so each is put in once and a long
        // run does not cost a full walk per name. This relies on an entry keeping its name and
        // place once added.
        for (; index.upTo < size; ++index.upTo)
            index.places.emplace(nameOf(entries[index.upTo]), index.upTo);
        const auto found = index.places.find(std::string(name));
        return found == index.places.end() ? size : found->second;
    }

    const char* _p;
    const char* _end;
    // Objects and arrays open at the present position, raised by enter() and lowered by items() at
    // the closing sign.
    int _depth = 0;
    int _maxDepth;
    LayoutDocument& _doc;
    const char* _error = nullptr;
    // Shared by all string values and overwritten by the next one with an escape; textOr() copies
    // its view into the document at once. Keys do not use it.
    std::string _scratch;
    bool _lineCommentOpen = false;
    // One for each kind of run, as a node's timelines and a timeline's tracks grow in turn; a
    // shared one would be thrown away at every change between them.
    NamePlaces _timelinePlaces;
    NamePlaces _trackPlaces;
};

LayoutDocument::LayoutDocument()
{
    // The order matters: kEmpty and kRoot are used as indices of these two texts, and the readers
    // look them up in _texts without a check. They must be there before any parsing.
    _texts.emplace_back();
    _texts.emplace_back("root");
}

// Returns the finished document, or null after logging when the text is empty or broken. The name
// in what serves the messages only, and depth is the deepest nesting of objects and arrays
// allowed.
std::unique_ptr<LayoutDocument> LayoutDocument::parse(const std::string& text, const std::string& what, int depth)
{
    if (text.empty()) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "%s: empty or missing", what.c_str());
        return nullptr;
    }
    std::unique_ptr<LayoutDocument> doc(new LayoutDocument());
    LayoutParser parser(text, depth, *doc);
    if (!parser.document()) {
        // A null pointer must not reach "%s", hence the substitute for a missing reason.
        log(LOG_ERROR, LOG_BROKEN_DATA, "%s: not JSON (%s)", what.c_str(),
            parser.error() ? parser.error() : "unexpected end");
        // The document goes with its unique_ptr here, so a caller does not get to see one that was
        // read only in part.
        return nullptr;
    }
    return doc;
}

} // namespace engine
