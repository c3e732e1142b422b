// Fuzz target for the answer of an enciphered form post: Base64, then the 16-byte key and the TEA
// cipher text, then the JSON object, with and without parsing. Whatever the server sends, the answer
// is a form or an "error" entry; nothing reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/CHttpHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (bool parse : {true, false}) {
        CHttpHelper::Form form;
        const bool ok = CHttpHelper::DecodeAnswer(body, parse, form);
        if (!ok && form.count("error") == 0) __builtin_trap();  // a failure always says why
    }
    // The raw Base64 decoder on its own, both ways.
    CHttpHelper::Base64Decode(body, true);
    CHttpHelper::Base64Decode(body, false);
    return 0;
}
