// How a fuzz input becomes the JSON of a form answer (see GrownText.h): an answer object whose message
// is repeated up to past the answer's size bound, or whose list nests past its depth bound. The fuzz
// target enciphers it as the server does, so every input reaches the JSON.
#pragma once

#include "GrownText.h"
#include "engine/JsonRead.h"

namespace fuzzinput {

inline std::string formAnswerText(const uint8_t* data, size_t size) {
    static constexpr Envelope kAnswer{"{\"ret_code\":\"0\",\"list\":", "}", "{\"ret_code\":\"0\",\"msg\":\"",
                                      "\"}", eng::json::kAnswerBounds.maxBytes + 1024};
    return grownText(data, size, kAnswer);
}

}  // namespace fuzzinput
