// How a short fuzz input grows into a text that reaches a parser's bounds: the first byte picks the
// form, the next two a count, the rest is the text. The text as it is, repeated inside a string member
// up to past the size bound, or wrapped in up to past the nesting bound of arrays or of objects. An
// envelope says which JSON surrounds the grown part, so the text stays what its reader expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

enum Form : uint8_t { kPlain = 0, kRepeated = 1, kArrays = 2, kObjects = 3 };

struct Envelope {
    const char* nestOpen;     // before the nested arrays or objects
    const char* nestClose;    // after them
    const char* repeatOpen;   // before the repeated text (opens a string)
    const char* repeatClose;  // after it (closes the string)
    size_t repeatCap;         // the repeated text stops growing past this size
};

inline std::string grownText(const uint8_t* data, size_t size, const Envelope& envelope) {
    if (size < 3) return std::string(reinterpret_cast<const char*>(data), size);
    const int form = data[0] % 4;
    const size_t count = (static_cast<size_t>(data[1]) << 8 | data[2]) * 2;  // up to 131070
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string out;
    switch (form) {
        case kRepeated:  // count * 16 times the text, up to the cap
            out = envelope.repeatOpen;
            for (size_t i = 0; i < count * 16 && out.size() < envelope.repeatCap; ++i) out += text;
            out += envelope.repeatClose;
            break;
        case kArrays:
            out = envelope.nestOpen + std::string(count, '[') + text + std::string(count, ']') +
                  envelope.nestClose;
            break;
        case kObjects:
            out = envelope.nestOpen;
            for (size_t i = 0; i < count; ++i) out += "{\"a\":";
            out += text.empty() ? "1" : text;
            out += std::string(count, '}') + envelope.nestClose;
            break;
        default:
            out = text;
    }
    return out;
}

// A seed's bytes: the form, the count (halved, as the input carries it) and the text.
inline std::string grownSeed(Form form, size_t count, const std::string& text) {
    const size_t half = count / 2;
    return std::string(1, static_cast<char>(form)) + static_cast<char>((half >> 8) & 0xff) +
           static_cast<char>(half & 0xff) + text;
}

}  // namespace fuzzinput
