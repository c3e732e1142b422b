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
