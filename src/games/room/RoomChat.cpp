/*
 * Picks the line type and destination for a chat line's kind; the first route that matches wins.
 */
#include "games/room/RoomChat.h"

namespace room {

std::vector<ChatRoute> ChatRouter::standardRoutes() {
    return {{1, 2, ChatDest::Banner},
            {3, 1, ChatDest::Banner},
            {2, 3, ChatDest::Chat},
            {6, 1, ChatDest::Chat},
            {5, 1, ChatDest::Delayed}};
}

ChatRoute ChatRouter::route(int kind, bool skip) const {
    // This comes before the table, so an honoured skip overrides any route for the kind.
    if (skip && m_honourSkip) return {kind, -1, ChatDest::Ignore};
    for (const auto& r : m_routes)
        if (r.kind == kind) return r;
    return {kind, -1, ChatDest::Ignore};
}

}  // namespace room
