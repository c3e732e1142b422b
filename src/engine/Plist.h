// Reader for XML property lists (the key/value files that sprite sheets and game tables ship as).
// A plist becomes a tree of PlistValue: dictionaries, arrays, texts, numbers and booleans.
// Also parses the "{x,y}", "{w,h}" and "{{x,y},{w,h}}" texts those files use for points and rects.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Type { None, String, Integer, Real, Boolean, Array, Dict };

    PlistValue() = default;
    static PlistValue makeString(std::string s);
    static PlistValue makeInteger(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBoolean(bool v);
    static PlistValue makeArray();
    static PlistValue makeDict();

    Type getType() const { return _type; }
    bool isNone() const { return _type == Type::None; }
    bool isDict() const { return _type == Type::Dict; }
    bool isArray() const { return _type == Type::Array; }

    // Lenient conversions: texts are parsed as numbers ("12", "2.5", "true"), numbers print as texts.
    std::string asString() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    int asInt() const { return static_cast<int>(asInt64()); }
    int64_t asInt64() const;
    bool asBool() const;

    // Arrays.
    const std::vector<PlistValue>& asArray() const { return _array; }
    std::vector<PlistValue>& asArray() { return _array; }
    // Dictionaries (sorted by key).
    const std::map<std::string, PlistValue>& asDict() const { return _dict; }
    std::map<std::string, PlistValue>& asDict() { return _dict; }
    // Member of a dictionary, or a None value when absent or when this is no dictionary.
    const PlistValue& operator[](const std::string& key) const;
    bool hasKey(const std::string& key) const;

private:
    Type _type = Type::None;
    std::string _string;
    int64_t _integer = 0;
    double _real = 0.0;
    bool _boolean = false;
    std::vector<PlistValue> _array;
    std::map<std::string, PlistValue> _dict;
};

// Parses the text of an XML plist; the top element inside <plist> is returned (None on any fault).
PlistValue parsePlist(const std::string& xml, bool* ok = nullptr);
// Reads a plist through FileUtils (search paths, data filter); None when missing or malformed.
PlistValue readPlistFile(const std::string& filename, bool* ok = nullptr);

// "{x,y}" -> x, y; "{{x,y},{w,h}}" -> four numbers. Missing numbers read as 0.
struct PlistPoint {
    float x = 0, y = 0;
};
struct PlistRect {
    float x = 0, y = 0, width = 0, height = 0;
};
PlistPoint parsePlistPoint(const std::string& text);
PlistRect parsePlistRect(const std::string& text);

}  // namespace eng
