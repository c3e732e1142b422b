/*
 * Builds values that belong to the autorelease pool and converts what they hold on demand. Each
 * typed factory goes through create(), which makes a null value, and then stores its own
 * alternative. The conversions test the variant one alternative at a time and leave the stored
 * value unchanged.
 */
#include "engine/RefValue.h"

#include <cstdlib>
#include <new>

namespace eng {

namespace {
RefValue* made(RefValue* v) {
    // The pool takes over the object's first reference, so a caller that keeps the value past the
    // frame must retain it. A failed allocation passes through as nullptr.
    if (v) v->autorelease();
    return v;
}
}  // namespace

RefValue* RefValue::create() {
    return made(new (std::nothrow) RefValue());
}

RefValue* RefValue::createWithString(std::string text) {
    RefValue* v = create();
    if (v) v->_value = std::move(text);
    return v;
}

RefValue* RefValue::createWithInt(int64_t number) {
    RefValue* v = create();
    if (v) v->_value = number;
    return v;
}

RefValue* RefValue::createWithDouble(double number) {
    RefValue* v = create();
    if (v) v->_value = number;
    return v;
}

RefValue* RefValue::createWithBool(bool flag) {
    RefValue* v = create();
    if (v) v->_value = flag;
    return v;
}

std::string RefValue::asString() const {
    if (const auto* s = std::get_if<std::string>(&_value)) return *s;
    if (const auto* i = std::get_if<int64_t>(&_value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&_value)) {
        // std::to_string writes six decimals, so 1.5 becomes "1.500000".
        std::string text = std::to_string(*d);
        return text;
    }
    if (const auto* b = std::get_if<bool>(&_value)) return *b ? "true" : "false";
    return std::string();
}

int64_t RefValue::asInt() const {
    if (const auto* i = std::get_if<int64_t>(&_value)) return *i;
    // The cast drops the fraction: 2.7 gives 2 and -2.7 gives -2.
    if (const auto* d = std::get_if<double>(&_value)) return static_cast<int64_t>(*d);
    if (const auto* b = std::get_if<bool>(&_value)) return *b ? 1 : 0;
    if (const auto* s = std::get_if<std::string>(&_value)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double RefValue::asDouble() const {
    if (const auto* d = std::get_if<double>(&_value)) return *d;
    if (const auto* i = std::get_if<int64_t>(&_value)) return static_cast<double>(*i);
    if (const auto* b = std::get_if<bool>(&_value)) return *b ? 1.0 : 0.0;
    if (const auto* s = std::get_if<std::string>(&_value)) return std::strtod(s->c_str(), nullptr);
    return 0.0;
}

bool RefValue::asBool() const {
    if (const auto* b = std::get_if<bool>(&_value)) return *b;
    // Text is not parsed as a number here, so "0.0" counts as true.
    if (const auto* s = std::get_if<std::string>(&_value)) return !s->empty() && *s != "0" && *s != "false";
    return asDouble() != 0.0;
}

}  // namespace eng
