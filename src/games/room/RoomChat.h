// The room chat's routing and queues. A received line's kind byte picks its line type and where it
// goes: the banner at once, the chat queue (drained into the list one line a frame, skipping every
// frame whose counter is a multiple of the skip period), or the delayed queue (released to the
// banner once the round's result has been shown). The banner runs one line at a time; lines that
// come while it runs wait in the banner queue. The rooms and the tables share them.
//
//   room::ChatRouter router;                           // the common table, or the room's own routes
//   room::ChatQueues<Line> queues;                     // drained with frame() once a frame
//   switch (router.route(kind, skip).dest) { ... }
//
// TopWinnerKeeper keeps the round's top winner notice for the big-winner box.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace room {

enum class ChatDest { Ignore, Banner, Chat, Delayed };

struct ChatRoute {
    int kind;
    int lineType;
    ChatDest dest;
};

class ChatRouter {
public:
    // The rooms' common table: 1 banner (type 2), 3 banner (type 1), 2 chat (type 3), 6 chat (type
    // 1), 5 delayed (type 1); other kinds are ignored.
    static std::vector<ChatRoute> standardRoutes();

    explicit ChatRouter(std::vector<ChatRoute> routes = standardRoutes(), bool honourSkipByte = true)
        : m_routes(std::move(routes)), m_honourSkip(honourSkipByte) {}

    // Where a line goes; a line whose skip byte is set is ignored when the room honours it.
    ChatRoute route(int kind, bool skip = false) const;

private:
    std::vector<ChatRoute> m_routes;
    bool m_honourSkip;
};

// How many of the list's first items to drop before adding one, so it keeps at most cap items.
inline int chatItemsToDrop(int listSize, int cap) {
    return listSize >= cap ? listSize - cap + 1 : 0;
}

template <class Line>
class ChatQueues {
public:
    static constexpr uint32_t kCounterWrap = 1073741823u;

    explicit ChatQueues(uint32_t skipPeriod = 6) : m_skip(skipPeriod ? skipPeriod : 1) {}

    void pushChat(Line line) { m_chat.push_back(std::move(line)); }
    void pushDelayed(Line line) { m_delayed.push_back(std::move(line)); }

    // One frame: a line to add to the list when the frame may take one (the counter then advances).
    std::optional<Line> frame() {
        std::optional<Line> out;
        if (m_counter % m_skip != 0 && !m_chat.empty()) {
            out = std::move(m_chat.front());
            m_chat.pop_front();
        }
        m_counter = m_counter >= kCounterWrap ? 0 : m_counter + 1;
        return out;
    }
    uint32_t counter() const { return m_counter; }
    void setCounter(uint32_t c) { m_counter = c; }

    // The banner: true when the line is to run now (the banner is then busy); false when it waits.
    bool offerBanner(Line line) {
        if (m_busy) {
            m_banners.push_back(std::move(line));
            return false;
        }
        m_busy = true;
        return true;
    }
    // A banner ended: the next line to run, or nothing (the panel hides).
    std::optional<Line> bannerEnded() {
        m_busy = false;
        if (m_banners.empty()) return std::nullopt;
        Line next = std::move(m_banners.front());
        m_banners.pop_front();
        m_busy = true;
        return next;
    }
    bool bannerBusy() const { return m_busy; }

    // The delayed lines, oldest first, emptied.
    std::vector<Line> takeDelayed() {
        std::vector<Line> out(std::make_move_iterator(m_delayed.begin()),
                              std::make_move_iterator(m_delayed.end()));
        m_delayed.clear();
        return out;
    }

    size_t chatQueued() const { return m_chat.size(); }
    size_t bannersQueued() const { return m_banners.size(); }
    size_t delayedQueued() const { return m_delayed.size(); }

private:
    uint32_t m_skip;
    uint32_t m_counter = 0;
    bool m_busy = false;
    std::deque<Line> m_chat, m_delayed, m_banners;
};

// The round's top winner, kept from its notice when it names the current round, handed to the
// big-winner box at settlement and then reset.
struct TopWinner {
    int vip = 0;
    std::string name;
    long long coins = 0;
    std::string portraitUrl;
    bool show = false;
};

class TopWinnerKeeper {
public:
    bool offer(uint32_t messageRound, uint32_t currentRound, TopWinner winner) {
        if (messageRound != currentRound) return false;
        winner.show = true;
        m_winner = std::move(winner);
        return true;
    }
    const TopWinner& kept() const { return m_winner; }
    TopWinner take() {
        TopWinner out = std::move(m_winner);
        m_winner = TopWinner{};
        return out;
    }

private:
    TopWinner m_winner;
};

}  // namespace room
