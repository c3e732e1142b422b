// JSON text from outside the code (server answers and frames, resource files, the device's stored
// settings) is parsed here and only here, within a size and nesting bound. Below, small readers over
// the parsed values: a member or null, and typed members with a fallback when absent or of another type.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::json {

using Value = rapidjson::Value;

// How large and how deeply nested (arrays and objects) an accepted text may be.
struct Bounds {
    size_t maxBytes;
    int maxDepth;
};

// Resource files and stored settings: layouts nest a widget two levels below its parent, up to the
// layout reader's hundred widgets.
inline constexpr Bounds kFileBounds{16u << 20, 256};
// Answers of the HTTP form posts and the address directory: flat objects of strings.
inline constexpr Bounds kAnswerBounds{4u << 20, 64};

// Whether the text's arrays and objects nest no deeper than maxDepth (brackets inside strings do not
// count). A scan without recursion, so a text of any depth is judged before it is parsed.
bool nestingWithin(std::string_view text, int maxDepth);

// Parses text into doc within the bounds; false, with doc null and the reason in *why when given
// ("too large", "nested too deep" or "no JSON"), for a text that is refused. The parse itself runs
// without recursion.
bool parse(rapidjson::Document& doc, std::string_view text, Bounds bounds, const char** why = nullptr);

inline const Value* member(const Value& object, const char* key) {
    if (!object.IsObject() || !object.HasMember(key)) return nullptr;
    return &object[key];
}

inline std::string getString(const Value& object, const char* key, const std::string& fallback = "") {
    const Value* v = member(object, key);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : fallback;
}

inline int getInt(const Value& object, const char* key, int fallback = 0) {
    const Value* v = member(object, key);
    if (v && v->IsInt()) return v->GetInt();
    if (v && v->IsNumber()) {
        const double d = v->GetDouble();
        if (d >= -2147483648.0 && d <= 2147483647.0) return static_cast<int>(d);
    }
    return fallback;
}

inline float getFloat(const Value& object, const char* key, float fallback = 0.f) {
    const Value* v = member(object, key);
    return v && v->IsNumber() ? v->GetFloat() : fallback;
}

inline bool getBool(const Value& object, const char* key, bool fallback = false) {
    const Value* v = member(object, key);
    return v && v->IsBool() ? v->GetBool() : fallback;
}

inline const Value* getArray(const Value& object, const char* key) {
    const Value* v = member(object, key);
    return v && v->IsArray() ? v : nullptr;
}

inline const Value* getObject(const Value& object, const char* key) {
    const Value* v = member(object, key);
    return v && v->IsObject() ? v : nullptr;
}

}  // namespace eng::json
