// A reference-counted value (nothing, a flag, an integer, a number or a text), for the places that
// hold a Ref: a widget's or node's user object, a list of retained objects.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/Ref.h"

namespace eng {

class RefValue : public Ref {
public:
    using Value = std::variant<std::monostate, bool, int64_t, double, std::string>;

    // Autoreleased, like every created engine object.
    static RefValue* create();
    static RefValue* createWithString(std::string text);
    static RefValue* createWithInt(int64_t number);
    static RefValue* createWithDouble(double number);
    static RefValue* createWithBool(bool flag);

    const Value& getValue() const { return _value; }
    void setValue(Value value) { _value = std::move(value); }
    bool isNull() const { return std::holds_alternative<std::monostate>(_value); }
    bool isString() const { return std::holds_alternative<std::string>(_value); }

    // Conversions: a number as its decimal text, a text as the number it starts with (0 if none),
    // a flag as 1/0 or "true"/"false", nothing as 0 or "".
    std::string asString() const;
    int64_t asInt() const;
    double asDouble() const;
    bool asBool() const;

private:
    RefValue() = default;
    Value _value;
};

}  // namespace eng
