// One fishing request as JSON text, written with RapidJSON's writer so every text is escaped: "type"
// first, then the members in the order they are added, "ACTION_NAME" (and any trailer) last.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

class FishingRequest {
public:
    explicit FishingRequest(const char* type) : _w(_buffer) {
        _w.StartObject();
        text("type", type);
    }
    FishingRequest& text(const char* key, const std::string& value) {
        _w.Key(key);
        _w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }
    FishingRequest& number(const char* key, int value) {
        _w.Key(key);
        _w.Int(value);
        return *this;
    }
    FishingRequest& boolean(const char* key, bool value) {
        _w.Key(key);
        _w.Bool(value);
        return *this;
    }
    std::string finish() {
        _w.EndObject();
        return std::string(_buffer.GetString(), _buffer.GetSize());
    }

private:
    rapidjson::StringBuffer _buffer;
    rapidjson::Writer<rapidjson::StringBuffer> _w;
};
