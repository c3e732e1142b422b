// How a fuzz input becomes a fishing job text: the first byte picks the form, the next two a count,
// the rest is the text. Small inputs thereby reach the link's bounds: a text repeated up to past the
// size bound, or wrapped in up to past the nesting bound of arrays or of objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

enum Form : uint8_t { kPlain = 0, kRepeated = 1, kArrays = 2, kObjects = 3 };

inline std::string fishingJobText(const uint8_t* data, size_t size) {
    if (size < 3) return std::string(reinterpret_cast<const char*>(data), size);
    const int form = data[0] % 4;
    const size_t count = (static_cast<size_t>(data[1]) << 8 | data[2]) * 2;  // up to 131070
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string out;
    switch (form) {
        case kRepeated:  // a job whose data member grows by count * 16 times the text, up to 2 MiB
            out = "{\"jobType\":\"Receive\",\"jobData\":{\"type\":\"chat\",\"t\":\"";
            for (size_t i = 0; i < count * 16 && out.size() < (2u << 20); ++i) out += text;
            out += "\"}}";
            break;
        case kArrays:
            out = "{\"jobType\":\"Receive\",\"jobData\":" + std::string(count, '[') + text +
                  std::string(count, ']') + "}";
            break;
        case kObjects:
            out = "{\"jobType\":\"Receive\",\"jobData\":";
            for (size_t i = 0; i < count; ++i) out += "{\"a\":";
            out += text.empty() ? "1" : text;
            out += std::string(count, '}') + "}";
            break;
        default:
            out = text;
    }
    return out;
}

// A seed's bytes: the form, the count (halved, as the input carries it) and the text.
inline std::string fishingJobSeed(Form form, size_t count, const std::string& text) {
    const size_t half = count / 2;
    return std::string(1, static_cast<char>(form)) + static_cast<char>((half >> 8) & 0xff) +
           static_cast<char>(half & 0xff) + text;
}

}  // namespace fuzzinput
