// Small readers over RapidJSON values for the engine's JSON resource files (layouts, timelines,
// armatures): a member or null, and typed members with a fallback when absent or of another type.
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace eng::json {

using Value = rapidjson::Value;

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
