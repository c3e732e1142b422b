/*
 * Sorts received chat lines by destination and lets them out step by step. route() sends a retyped
 * copy of a line to the banner, the chat queue or the delayed queue; frame() moves a queued line
 * into the list, and releaseDelayed() empties the held lines into the banner. The queues are
 * shared by the banner and the list's feed, and bind() has to supply their nodes.
 */
#include "games/banker/ChatFeed.h"

#include "engine/ui/ListView.h"
#include "ui/RichText.h"

namespace banker {

ChatHelper::sChatInfo chatInfoOf(const RoomChatLine& line) {
    return ChatHelper::sChatInfo(static_cast<ChatHelper::ChatType>(line.type), line.senderId, line.name,
                                 line.text, static_cast<unsigned>(line.vip),
                                 static_cast<unsigned>(line.attribute));
}

// desc is kept by reference and must outlive the feed. The banner is given m_queues, which the
// class declares first and so constructs first.
ChatFeed::ChatFeed(const RoomDescription& desc)
    : m_desc(desc),
      m_router(room::ChatRouter::standardRoutes(), desc.honoursSkipByte),
      m_banner(m_queues, [](const RoomChatLine& line, float& width) -> eng::Node* {
          RichTextUI* label = ChatHelper::getInstance()->createRichText(chatInfoOf(line), 100000);
          // A failed label leaves width as the caller set it.
          if (label) width = label->getRealitySize().width;
          return label;
      }) {}

void ChatFeed::bind(eng::Node* bannerPanel, eng::ui::ListView* list, int scrollTag) {
    m_banner.setPanel(bannerPanel);
    m_list.setList(list, m_desc.chatCap, scrollTag);
}

void ChatFeed::route(int kind, bool skip, bool echo, const RoomChatLine& in, int status,
                     const std::function<void()>& onEcho) {
    room::ChatRoute route = m_router.route(kind, skip);
    RoomChatLine line = in;
    line.type = route.lineType;
    switch (route.dest) {
        case room::ChatDest::Ignore:
            return;
        case room::ChatDest::Banner:
            showBanner(line);
            return;
        case room::ChatDest::Chat:
            m_queues.pushChat(std::move(line));
            if (echo && onEcho) onEcho();
            return;
        case room::ChatDest::Delayed:
            m_queues.pushDelayed(std::move(line));
            if (m_desc.releasesDelayed(status)) releaseDelayed();
            return;
    }
}

void ChatFeed::frame() {
    auto line = m_queues.frame();
    if (!line || !m_list.list()) return;
    m_list.add(
        ChatHelper::getInstance()->createRichText(chatInfoOf(*line), m_list.list()->getContentSize().width));
}

void ChatFeed::releaseDelayed() {
    for (auto& line : m_queues.takeDelayed()) showBanner(line);
}

}  // namespace banker
