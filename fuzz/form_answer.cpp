// Fuzz target for the answer of an enciphered form post. The input grows into an answer's JSON (see
// FormAnswerInput.h) and is enciphered as the server does, so it reaches the JSON whatever its bytes:
// an answer past the size or nesting bound is refused like one that does not parse, with its "error"
// entry. The raw input is also decoded as a body (Base64, then the 16-byte key and the TEA cipher
// text). Whatever the server sends, the answer is a form or an "error" entry; nothing reads out of
// bounds or runs out of stack.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FormAnswerInput.h"
#include "engine/JsonRead.h"
#include "net/CHttpHelper.h"
#include "peers/TestHttpServer.h"

namespace {

bool decode(const std::string& body, bool parse, CHttpHelper::Form& form) {
    const bool ok = CHttpHelper::DecodeAnswer(body, parse, form);
    if (!ok && form.count("error") == 0) __builtin_trap();  // a failure always says why
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzzinput::formAnswerText(data, size);
    const std::string body = peers::TestHttpServer::encipherAnswer(text);
    CHttpHelper::Form form;
    if (decode(body, true, form)) {
        const eng::json::Bounds bounds = eng::json::kAnswerBounds;
        if (text.size() > bounds.maxBytes || !eng::json::nestingWithin(text, bounds.maxDepth))
            __builtin_trap();
    }
    if (!decode(body, false, form) || form["json"] != text) __builtin_trap();  // the cipher round-trips

    const std::string raw(reinterpret_cast<const char*>(data), size);
    for (bool parse : {true, false}) decode(raw, parse, form);
    // The raw Base64 decoder on its own, both ways.
    CHttpHelper::Base64Decode(raw, true);
    CHttpHelper::Base64Decode(raw, false);
    return 0;
}
