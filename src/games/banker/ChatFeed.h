// The room chat's feed, written once for the betting rooms: the router (the room's skip-byte rule),
// the queues, the scrolling banner, the chat list with its cap, and the release of delayed lines.
// A delayed line waits for the result unless it comes in one of the statuses the room's description
// releases in; the room releases the rest after its result (releaseDelayed).
//
//   banker::ChatFeed m_chat{desc};
//   m_chat.bind(named("Panel_msgbanner"), list, kTagChatScroll);
//   m_chat.route(kind, skip, echo, line, m_status, [this] { m_chatBar.echoed(); });
//   m_chat.frame();                                 // once a frame
#pragma once

#include <functional>
#include <string>

#include "games/banker/RoomDescription.h"
#include "games/room/ChatPanels.h"
#include "games/room/RoomChat.h"

namespace eng {
class Node;
}
namespace eng::ui {
class ListView;
}

namespace banker {

struct RoomChatLine {
    int type = 0;
    long long senderId = 0;
    std::string name;
    std::string text;
    int vip = 0;
    int attribute = 0;
};

ChatHelper::sChatInfo chatInfoOf(const RoomChatLine& line);

class ChatFeed {
public:
    explicit ChatFeed(const RoomDescription& desc);

    void bind(eng::Node* bannerPanel, eng::ui::ListView* list, int scrollTag);

    // A received line of the given kind; echo: the player's own line came back (onEcho then runs
    // when the line goes to the chat list).
    void route(int kind, bool skip, bool echo, const RoomChatLine& in, int status,
               const std::function<void()>& onEcho);
    // One frame: at most one queued line goes to the list.
    void frame();
    void showBanner(const RoomChatLine& line) { m_banner.show(line); }
    void pushChat(RoomChatLine line) { m_queues.pushChat(std::move(line)); }
    // The delayed lines go to the banner, oldest first.
    void releaseDelayed();

    int listSize() const { return m_list.size(); }
    eng::ui::ListView* list() const { return m_list.list(); }
    size_t chatQueued() const { return m_queues.chatQueued(); }
    size_t bannersQueued() const { return m_queues.bannersQueued(); }
    size_t delayedQueued() const { return m_queues.delayedQueued(); }
    room::ChatQueues<RoomChatLine>& queues() { return m_queues; }

private:
    const RoomDescription& m_desc;
    room::ChatRouter m_router;
    room::ChatQueues<RoomChatLine> m_queues;
    room::ScrollBanner<RoomChatLine> m_banner;
    room::ChatListFeeder m_list;
};

}  // namespace banker
