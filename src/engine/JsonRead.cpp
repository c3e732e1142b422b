/*
 * Checks a text's size and nesting before handing it to rapidjson, cheapest test first, so the
 * parser sees only texts within the bounds.
 */
#include "engine/JsonRead.h"

namespace eng::json {

bool nestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escape hides the next character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            // A stray closing bracket is ignored here; the parser rejects it.
            if (depth > 0) --depth;
        }
    }
    return true;
}

bool parse(rapidjson::Document& doc, std::string_view text, Bounds bounds, const char** why) {
    const char* reason = nullptr;
    if (text.size() > bounds.maxBytes)
        reason = "too large";
    else if (!nestingWithin(text, bounds.maxDepth))
        reason = "nested too deep";
    else if (doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size()).HasParseError())
        reason = "no JSON";
    // On success this stores null.
    if (why) *why = reason;
    if (reason) doc.SetNull();
    return reason == nullptr;
}

}  // namespace eng::json
