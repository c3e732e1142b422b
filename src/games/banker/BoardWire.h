// The betting board's wire, written once for every room: the send of the board with its trace line,
// the reading of the server's lists of own bets and room totals, the round checks of those lists and
// of the round end, and the round-id error report. It owns the room's BetSender and keeps the rules
// about a send that is still pending:
//   - a change is scheduled only while the room takes bets, and only with bets on the board unless
//     the room sends an empty board too (the fruit machine);
//   - at the local close of betting a pending send goes out at once (the server still takes bets
//     until its own deadline, a few seconds later);
//   - every round end the room applies cancels a pending send, in whatever status the room is, so
//     that no bet leaves for an ended round;
//   - a round end for a round already applied changes nothing.
// A server list entry for an area the room does not have, or below 0, is refused for its area with
// a trace line; it neither lowers the own total nor raises the coins shown.
//
//   banker::BoardWire m_wire{desc, m_book, this, {[this] { return m_roundId; }, ...}};
//   if (!m_wire.checkBets(round)) return;            // ignored, or the round-id error ran
//   for (auto e : m_wire.readOwn(items, count)) setBetCoin(e.value, e.area, false);
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "games/banker/BetBook.h"
#include "games/banker/BetSender.h"
#include "games/banker/RoomDescription.h"
#include "games/banker/RoundClock.h"

namespace eng {
class Node;
}
namespace CSProto {
struct PROPERTY;
}

namespace banker {

struct BoardEntry {
    int area;
    long long value;
};

class BoardWire {
public:
    struct Hooks {
        std::function<uint32_t()> round;     // the round the board belongs to
        std::function<int()> unit;           // the selected unit (its low byte goes on the wire)
        std::function<bool()> takesBets;     // the room is in its betting status
        std::function<void()> roundIdError;  // the room's own error path (status, report, hall)
    };

    BoardWire(const RoomDescription& desc, BetBook& book, eng::Node* host, Hooks hooks,
              SendTiming timing = SendTiming::fromConfig());

    const RoomDescription& desc() const { return m_desc; }

    // ---- the send
    // Sends the board as it is now (its positive areas, or every area for a room that sends them
    // all, by wire id); true when a request went out.
    bool send();
    // A change of the board: scheduled only while the room takes bets (and, unless the room sends
    // an empty board, only with an own total above 0).
    void requestSend(time_t now, time_t betEnd);
    bool pending() const { return m_sender.pending(); }
    // The local close of betting: a pending send goes out now.
    void flush();
    void cancel() { m_sender.cancel(); }
    void resetVisit() { m_sender.resetVisit(); }
    BetSender& sender() { return m_sender; }

    // ---- round checks
    // A list of own bets or room totals: true when it applies; an error runs the room's error path.
    bool checkBets(uint32_t messageRound);
    // The round end. Apply also cancels a pending send and remembers the round; a round end of a
    // round already applied is ignored.
    RoundCheck checkRoundEnd(uint32_t messageRound, uint32_t current, bool waiting);
    // The round whose end was applied last, if any.
    std::optional<uint32_t> lastEndApplied() const { return m_lastEnd; }

    // ---- the server's lists
    // Own bets (or unit counts): entries of unknown areas and below 0 are refused with a trace line.
    std::vector<BoardEntry> readOwn(const CSProto::PROPERTY* items, int count) const;
    // Room totals: entries of unknown areas are skipped, below 0 refused with a trace line.
    std::vector<BoardEntry> readTotals(const CSProto::PROPERTY* items, int count) const;

    // ---- the round-id error report and its trace line
    void reportRoundIdError(uint16_t mapId, uint8_t secondsLeft, uint32_t lastCommand,
                            uint32_t lastRound) const;

private:
    std::vector<BoardEntry> read(const CSProto::PROPERTY* items, int count, const char* what,
                                 bool logUnknown) const;

    const RoomDescription& m_desc;
    BetBook& m_book;
    Hooks m_hooks;
    BetSender m_sender;
    std::optional<uint32_t> m_lastEnd;
};

}  // namespace banker
