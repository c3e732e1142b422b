// The chat panels the rooms and tables share.
//
// ScrollBanner: a line scrolls across its panel from the right edge to its own width past the left
// at a fixed speed (80 points a second by default; the time is the larger of the line's and the
// panel's width over the speed). One line runs at a time; the queue holds the others (a room's
// ChatQueues, whose banner part it drives). The panel shows while a line runs and hides after the
// last one.
//
//   room::ScrollBanner<Line> m_banner{m_chat, [](const Line& l) { return makeRichText(l); }};
//   m_banner.setPanel(find("Panel_msgbanner"));
//   m_banner.show(line);          // runs now or waits its turn
//
// ChatListFeeder: adds one item at a time to the end of a chat list, first dropping the oldest so
// that the list keeps at most cap items, and scrolls to the newest when the list stood at its end
// (or was already scrolling there).
//
//   room::ChatListFeeder m_feeder;                 // then, once the layout is loaded:
//   m_feeder.setList(find<ListView>("ListView_chatrecord"), 50, kTagChatScroll);
//   if (auto line = m_chat.frame()) m_feeder.add(makeRichText(*line));
//
// LineBanner: a chat line shown in its panel one text line at a time (the text rises so that the
// bottom of line i stands where the first line's bottom stood), each for a fixed time (3 s); lines
// that come meanwhile wait their turn. The panel hides after the last. The tables use it.
//
//   room::LineBanner m_banner;                     // then, once the layout is loaded:
//   m_banner.setPanel(findNode("Panel_msgbanner"));
//   m_banner.show(info);                           // a ChatHelper::sChatInfo
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "games/room/RoomChat.h"
#include "ui/ChatHelper.h"

namespace eng {
class Node;
}
namespace eng::ui {
class ListView;
class Widget;
}  // namespace eng::ui

namespace room {

// Runs one line across the panel: the label (its width given) is added to the panel and removed at
// the end, after ended() ran.
void scrollAcross(eng::Node* panel, eng::Node* label, float width, float speed, std::function<void()> ended);

template <class Line>
class ScrollBanner {
public:
    using Maker = std::function<eng::Node*(const Line&, float& width)>;

    // make builds a line's node and tells its width; null when the line cannot be shown (it then
    // ends at once).
    ScrollBanner(ChatQueues<Line>& queues, Maker make, float speed = 80.f)
        : m_queues(queues), m_make(std::move(make)), m_speed(speed) {}
    void setPanel(eng::Node* panel) { m_panel = panel; }
    eng::Node* panel() const { return m_panel; }

    void show(const Line& line) {
        if (!m_queues.offerBanner(line)) return;
        run(line);
    }

private:
    void run(const Line& line) {
        float width = 0;
        eng::Node* label = m_panel && m_make ? m_make(line, width) : nullptr;
        if (!label) {
            ended();
            return;
        }
        scrollAcross(m_panel, label, width, m_speed, [this] { ended(); });
    }
    void ended() {
        auto next = m_queues.bannerEnded();
        if (!next) {
            setPanelVisible(false);
            return;
        }
        run(*next);
    }
    void setPanelVisible(bool visible);

    ChatQueues<Line>& m_queues;
    Maker m_make;
    float m_speed;
    eng::Node* m_panel = nullptr;
};

void setNodeVisible(eng::Node* node, bool visible);

template <class Line>
void ScrollBanner<Line>::setPanelVisible(bool visible) {
    setNodeVisible(m_panel, visible);
}

class ChatListFeeder {
public:
    void setList(eng::ui::ListView* list, int cap, int scrollTag) {
        m_list = list;
        m_cap = cap;
        m_tag = scrollTag;
    }
    eng::ui::ListView* list() const { return m_list; }
    // Adds the item (null: nothing happens).
    void add(eng::ui::Widget* item);
    int size() const;

private:
    eng::ui::ListView* m_list = nullptr;
    int m_cap = 50;
    int m_tag = 20;
};

class LineBanner {
public:
    explicit LineBanner(float secondsPerLine = 3.f) : m_perLine(secondsPerLine) {}
    void setPanel(eng::Node* panel) { m_panel = panel; }
    // Runs the line now, or queues it while another runs. Without a panel, or when the line makes
    // no text, nothing shows.
    void show(const ChatHelper::sChatInfo& line);
    // Stops the line that runs and clears it from the panel, which hides; queued lines stay and
    // wait for the next show.
    void stop();
    size_t queued() const { return m_queue.size(); }
    bool busy() const { return m_busy; }

private:
    void run(const ChatHelper::sChatInfo& line);

    float m_perLine;
    eng::Node* m_panel = nullptr;
    std::deque<ChatHelper::sChatInfo> m_queue;
    bool m_busy = false;
};

}  // namespace room
