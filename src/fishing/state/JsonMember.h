// A member of a JSON object by name, or null when the value is no object or has no such member.
#pragma once

#include <rapidjson/document.h>

inline const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* name) {
    return object.IsObject() && name && object.HasMember(name) ? &object[name] : nullptr;
}

inline rapidjson::Value* jsonMember(rapidjson::Value& object, const char* name) {
    return object.IsObject() && name && object.HasMember(name) ? &object[name] : nullptr;
}
