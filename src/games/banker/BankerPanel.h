// The player-banker panel of the rooms that have one (the fruit machine and the shark room), written
// once: the sign-up and quit buttons, the queue rank, the current banker's panel, the banker list
// and the end-of-round banner of the banker's balance. The room tells whether its map has a banker
// and how the current banker's coins read; the names are the rooms' common layout names.
//
//   banker::BankerPanel m_bankerPanel{desc, m_banker, m_widgets, kTagBankerCoin};
//   m_bankerPanel.updateButton(withBanker);
//   m_bankerPanel.updateCurrent(withBanker, coinText);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "games/banker/BankerQueue.h"
#include "games/banker/RoomDescription.h"
#include "games/banker/WidgetTable.h"

namespace eng {
class Node;
}

namespace banker {

class ChatFeed;

class BankerPanel {
public:
    BankerPanel(const RoomDescription& desc, BankerQueue& queue, const WidgetTable& widgets, int coinTag)
        : m_desc(desc), m_queue(queue), m_widgets(widgets), m_coinTag(coinTag) {}

    // The banker list of the layout under root: a tap on the current banker's panel or on the
    // no-banker panel plays "showBankerlist" and shows the mask at its end, a tap on the mask hides
    // it and plays "hideBankerlist"; neither panel takes taps while a timeline plays. Also the
    // current banker's portrait and the no-banker tip (the description's text with the sign-up
    // minimum, in ten thousands above 100000).
    using PlayTimeline = std::function<void(const char* name, std::function<void()> done)>;
    void bindList(eng::Node* root, const PlayTimeline& play);
    // "Button_letbanker" while banker or queued, else "Button_bebanker" (when the room has a banker);
    // "Button_bebankersmall" is enabled while neither.
    void updateButton(bool withBanker);
    // The rank label: hidden for rank 0, else "toberank_format".
    void setRank(int rank);
    // The current banker's panel (shown when the room has a banker), rewritten when the queue says so.
    void updateCurrent(bool withBanker, uint32_t playerId,
                       const std::function<std::string(long long)>& coinText);
    // Every "Panel_rankcelli" of the list: shown with its entry, hidden beyond the list's length.
    void updateList();
    // The banker's end-of-round banner: toast and system line; false when the change makes none.
    bool updateBalance(const BankerChange& change, ChatFeed& chat);

    // The answers to the queue requests, for each room's record of them. Each returns the queue
    // position the room keeps for the next round's rank label.
    // The sign-up answer: state, buttons, rank and the server's line.
    template <class Msg>
    int signedUp(const Msg& m, bool withBanker) {
        m_queue.setState(m.bankerState);
        updateButton(withBanker);
        m_queue.setRank(m.queuePosition);
        setRank(m.queuePosition);
        toastLine(m.message.View());
        return m.queuePosition;
    }
    // The quit answer: a banker who quits is told so; the rank is gone.
    template <class Msg>
    int quit(const Msg& m, bool withBanker) {
        if (m_queue.isBanker()) quitNotice();
        m_queue.setState(m.bankerState);
        updateButton(withBanker);
        m_queue.setRank(0);
        setRank(0);
        return 0;
    }
    // A change of the player's state in the queue; the rank label follows when showRank.
    template <class Msg>
    int stateChanged(const Msg& m, bool withBanker, bool showRank) {
        m_queue.setState(m.bankerState);
        updateButton(withBanker);
        const int rank = static_cast<uint16_t>(m.queuePosition);
        m_queue.setRank(rank);
        if (showRank) setRank(rank);
        return rank;
    }
    // The queue list; shown at once when showNow, else at the next round.
    template <class Msg>
    void listed(const Msg& m, bool showNow) {
        std::vector<BankerQueue::Entry> entries;
        for (const auto& b : m.queue)
            entries.push_back(BankerQueue::Entry{textOf(b.nickname.View()), b.coins});
        m_queue.setList(std::move(entries));
        if (showNow) updateList();
    }

private:
    // A protocol text up to its first zero.
    static std::string textOf(std::string_view field);
    static void toastLine(std::string_view field);
    static void quitNotice();

    const RoomDescription& m_desc;
    BankerQueue& m_queue;
    const WidgetTable& m_widgets;
    int m_coinTag;
};

}  // namespace banker
