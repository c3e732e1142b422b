// How a fuzz input becomes a mark-up text for the rich-text decoder. The input's first byte is the
// target's mode; its upper four bits pick the form. The plain form takes the rest of the input as the
// text; the other forms read a count from the next two bytes and grow the rest of the input into a
// text of up to 1 MiB: repeated, wrapped in that many link pairs (deep), or behind that many tags
// that never close, or before that many closings that never opened (unbalanced).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

enum MarkupForm : uint8_t {
    kMarkupPlain = 0,
    kMarkupRepeated = 1,
    kMarkupDeep = 2,
    kMarkupOpens = 3,
    kMarkupCloses = 4
};

constexpr size_t kMaxMarkupBytes = 1u << 20;

inline MarkupForm markupForm(uint8_t mode) {
    return static_cast<MarkupForm>((mode >> 4) % 5);
}

inline std::string markupText(const uint8_t* data, size_t size) {
    if (size < 1) return {};
    const MarkupForm form = markupForm(data[0]);
    if (form == kMarkupPlain || size < 3)
        return std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t count = (static_cast<size_t>(data[1]) << 8 | data[2]) * 2;  // up to 131070
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string out;
    auto add = [&out](const std::string& piece) {
        if (out.size() + piece.size() > kMaxMarkupBytes) return false;
        out += piece;
        return true;
    };
    switch (form) {
        case kMarkupRepeated:
            for (size_t i = 0; i < count * 16 && add(text); ++i) {
            }
            break;
        case kMarkupDeep: {
            size_t depth = 0;
            while (depth < count && out.size() + 11 * (depth + 1) + text.size() <= kMaxMarkupBytes) {
                out += "[url]";
                ++depth;
            }
            out += text;
            for (size_t i = 0; i < depth; ++i) out += "[/url]";
            break;
        }
        case kMarkupOpens:
            for (size_t i = 0; i < count && add("[b]" + text); ++i) {
            }
            break;
        case kMarkupCloses:
            for (size_t i = 0; i < count && add(text + "[/b]"); ++i) {
            }
            break;
        default:
            out = text;
    }
    return out;
}

// A seed's bytes: the mode with the form in its upper bits, the count (halved, as the input carries
// it) and the text.
inline std::string markupSeed(uint8_t mode, MarkupForm form, size_t count, const std::string& text) {
    const size_t half = count / 2;
    const char first = static_cast<char>((mode & 0x0f) | (form << 4));
    if (form == kMarkupPlain) return std::string(1, first) + text;
    return std::string(1, first) + static_cast<char>((half >> 8) & 0xff) + static_cast<char>(half & 0xff) +
           text;
}

}  // namespace fuzzinput
