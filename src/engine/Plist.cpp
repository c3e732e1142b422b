// XML property-list reading over TinyXML-2.
#include "engine/Plist.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"

namespace eng {

PlistValue PlistValue::makeString(std::string s) {
    PlistValue v;
    v._type = Type::String;
    v._string = std::move(s);
    return v;
}

PlistValue PlistValue::makeInteger(int64_t i) {
    PlistValue v;
    v._type = Type::Integer;
    v._integer = i;
    return v;
}

PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v._type = Type::Real;
    v._real = d;
    return v;
}

PlistValue PlistValue::makeBoolean(bool b) {
    PlistValue v;
    v._type = Type::Boolean;
    v._boolean = b;
    return v;
}

PlistValue PlistValue::makeArray() {
    PlistValue v;
    v._type = Type::Array;
    return v;
}

PlistValue PlistValue::makeDict() {
    PlistValue v;
    v._type = Type::Dict;
    return v;
}

std::string PlistValue::asString() const {
    switch (_type) {
        case Type::String:
            return _string;
        case Type::Integer:
            return std::to_string(_integer);
        case Type::Real: {
            // %g keeps six significant digits, so 1234567.0 prints as 1.23457e+06 and 2.50 as 2.5.
            // A text made this way may not read back as the same number.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", _real);
            return buf;
        }
        case Type::Boolean:
            return _boolean ? "true" : "false";
        default:
            return std::string();
    }
}

double PlistValue::asDouble() const {
    switch (_type) {
        case Type::String:
            // Reads the number at the start and ignores the rest: "2.5px" gives 2.5, and a text
            // such as "abc" gives 0.
            return std::strtod(_string.c_str(), nullptr);
        case Type::Integer:
            return static_cast<double>(_integer);
        case Type::Real:
            return _real;
        case Type::Boolean:
            return _boolean ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

int64_t PlistValue::asInt64() const {
    switch (_type) {
        case Type::String:
            // Stops at the first character that is no decimal digit, so "2.5" gives 2. Values
            // beyond the 64-bit range are held at its limits.
            return std::strtoll(_string.c_str(), nullptr, 10);
        case Type::Integer:
            return _integer;
        case Type::Real:
            // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int64_t>(_real);
        case Type::Boolean:
            return _boolean ? 1 : 0;
        default:
            return 0;
    }
}

bool PlistValue::asBool() const {
    switch (_type) {
        case Type::String:
            // The words are matched with exact case, so "True" and "yes" are false. Other texts
            // count by their leading integer: "2" is true, but "0.5" is false although a Real of
            // 0.5 is true.
            return _string == "true" || _string == "YES" || std::atoi(_string.c_str()) != 0;
        case Type::Integer:
            return _integer != 0;
        case Type::Real:
            return _real != 0.0;
        case Type::Boolean:
            return _boolean;
        default:
            return false;
    }
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // One shared None value lets a failed lookup return a reference that stays valid. Lookups can
    // thus be chained: dict["a"]["b"] is None when "a" is absent. Unlike std::map's operator,
    // nothing is inserted.
    static const PlistValue kNone;
    if (_type != Type::Dict) return kNone;
    auto it = _dict.find(key);
    return it == _dict.end() ? kNone : it->second;
}

// Tells an absent key from one whose value converts to 0 or an empty text, which operator[]
// followed by a conversion cannot.
bool PlistValue::hasKey(const std::string& key) const {
    return _type == Type::Dict && _dict.count(key) != 0;
}

namespace {

// GetText() returns null for an empty element such as <string></string>; an empty text keeps
// strcmp-style and std::string users from receiving null.
const char* textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

// Nesting deeper than this is taken as a malformed (or hostile) file.
constexpr int kMaxDepth = 64;

// Turns one element and, by recursion, its children into a value. On false, out may hold a
// half-filled container, so callers discard it, and the failure passes up through every level to
// parsePlist().
bool parseElement(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
    // The top value has depth 0, so depths 0 to 64 are accepted. The limit bounds the use of the
    // call stack.
    if (depth > kMaxDepth) return false;
    const char* name = e->Name();
    if (std::strcmp(name, "dict") == 0) {
        out = PlistValue::makeDict();
        // Keys and values are plain siblings, taken in pairs: c stands on a key, moves to its
        // value at the end of the body, and the loop step then reaches the next key. A value
        // without a key, or a last key without a value, fails the parse.
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::strcmp(c->Name(), "key") != 0) return false;
            std::string key = textOf(c);
            const tinyxml2::XMLElement* val = c->NextSiblingElement();
            if (!val) return false;
            PlistValue v;
            if (!parseElement(val, v, depth + 1)) return false;
            // When a key is repeated, the later value replaces the earlier one.
            out.asDict()[key] = std::move(v);
            c = val;
        }
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        out = PlistValue::makeArray();
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            PlistValue v;
            if (!parseElement(c, v, depth + 1)) return false;
            out.asArray().push_back(std::move(v));
        }
        return true;
    }
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        // Dates and data blocks stay as their raw text; no date parsing or base64 decoding takes
        // place.
        out = PlistValue::makeString(textOf(e));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        out = PlistValue::makeInteger(std::strtoll(textOf(e), nullptr, 10));
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        out = PlistValue::makeReal(std::strtod(textOf(e), nullptr));
        return true;
    }
    if (std::strcmp(name, "true") == 0) {
        out = PlistValue::makeBoolean(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        out = PlistValue::makeBoolean(false);
        return true;
    }
    // An unknown tag fails the whole document instead of being skipped.
    return false;
}

}  // namespace

PlistValue parsePlist(const std::string& xml, bool* ok) {
    // Cleared first, so that each early return below reports failure without touching it again.
    if (ok) *ok = false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return PlistValue();
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return PlistValue();
    // The <plist> wrapper is optional: a bare <dict> root is read as well. An empty <plist/>
    // leaves root null, which the next check catches.
    if (std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) return PlistValue();
    PlistValue v;
    if (!parseElement(root, v, 0)) return PlistValue();
    if (ok) *ok = true;
    return v;
}

PlistValue readPlistFile(const std::string& filename, bool* ok) {
    if (ok) *ok = false;
    FileUtils& fu = FileUtils::getInstance();
    std::string full = fu.fullPathForFilename(filename);
    if (full.empty() || !fu.isFileExist(full)) return PlistValue();
    // From here parsePlist() sets ok, so a file that exists but is malformed also ends as false.
    return parsePlist(fu.getDataFromFile(full), ok);
}

namespace {

// Collects up to max numbers from a text, skipping braces, commas and blanks.
int scanNumbers(const std::string& text, float* out, int max) {
    // Slots for which no number is found are left as the caller filled them.
    int n = 0;
    const char* p = text.c_str();
    while (*p && n < max) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A lone sign or dot passes the test above but is no number. Stepping over it keeps
            // the loop from standing still: "{-,5}" yields just 5.
            if (end == p) {
                ++p;
                continue;
            }
            out[n++] = static_cast<float>(v);
            p = end;
        } else {
            ++p;
        }
    }
    return n;
}

}  // namespace

PlistPoint parsePlistPoint(const std::string& text) {
    // The zeros remain for missing numbers: "{7}" gives x 7 and y 0.
    float v[2] = {0, 0};
    scanNumbers(text, v, 2);
    return PlistPoint{v[0], v[1]};
}

PlistRect parsePlistRect(const std::string& text) {
    float v[4] = {0, 0, 0, 0};
    // Only the order of the numbers counts, not the braces: "1,2,3,4" reads the same as
    // "{{1,2},{3,4}}".
    scanNumbers(text, v, 4);
    return PlistRect{v[0], v[1], v[2], v[3]};
}

}  // namespace eng
