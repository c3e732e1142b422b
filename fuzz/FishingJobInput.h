// How a fuzz input becomes a fishing job text (see GrownText.h): a server frame wrapped as a received
// job, its chat text repeated up to 2 MiB or its data nested past the link's bound.
#pragma once

#include "GrownText.h"

namespace fuzzinput {

inline std::string fishingJobText(const uint8_t* data, size_t size) {
    static constexpr Envelope kJob{"{\"jobType\":\"Receive\",\"jobData\":", "}",
                                   "{\"jobType\":\"Receive\",\"jobData\":{\"type\":\"chat\",\"t\":\"", "\"}}",
                                   2u << 20};
    return grownText(data, size, kJob);
}

inline std::string fishingJobSeed(Form form, size_t count, const std::string& text) {
    return grownSeed(form, count, text);
}

}  // namespace fuzzinput
