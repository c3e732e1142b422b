/*
 * Fetches room texts by key, fills an integer into them, and reads wall-clock seconds.
 */
#include "games/banker/RoomText.h"

#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Clock.h"

namespace banker::roomtext {

const char* text(const char* key) {
    return GameText::getInstance()->getText(key);
}

std::string fmtInt(const char* key, int v) {
    const char* f = text(key);
    // The format is looked up at run time, so a text that fails this check yields the bare number:
    // 7 gives "7".
    if (!StringHelper::FormatTakes(f, {FormatArg::Int})) return std::to_string(v);
    return StringHelper::format(f, v);
}

time_t now() {
    return eng::Clock::wallSeconds();
}

}  // namespace banker::roomtext
