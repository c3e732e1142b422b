// A member of a JSON object by name, or null when the value is no object or has no such member; and
// a value's compact JSON text.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

inline const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* name) {
    return object.IsObject() && name && object.HasMember(name) ? &object[name] : nullptr;
}

inline rapidjson::Value* jsonMember(rapidjson::Value& object, const char* name) {
    return object.IsObject() && name && object.HasMember(name) ? &object[name] : nullptr;
}

inline std::string jsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    value.Accept(w);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Whether the text's arrays and objects nest no deeper than maxDepth (brackets inside strings do not
// count). A scan without recursion, so a text of any depth is judged before it is parsed.
inline bool jsonNestingWithin(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return true;
}

// Parses a text that comes from outside into doc, within a size and nesting bound; false (with the
// reason in *why when given) for a text that is too large, too deep or no JSON.
inline bool parseBoundedJson(rapidjson::Document& doc, const std::string& text, size_t maxBytes, int maxDepth,
                             const char** why = nullptr) {
    const char* reason = nullptr;
    if (text.size() > maxBytes)
        reason = "too large";
    else if (!jsonNestingWithin(text, maxDepth))
        reason = "nested too deep";
    else if (doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size()).HasParseError())
        reason = "no JSON";
    if (why) *why = reason;
    if (reason) doc.SetNull();
    return reason == nullptr;
}
