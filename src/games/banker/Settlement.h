// The settlement of a round, written once for the betting rooms: its deadline (the description's seconds
// from its start, 3 s once the win has counted up), the count-up of the coin label under the rooms'
// shared sound, and the big-winner box of the round's top winner, moved by the room's offset, with
// its trace line.
//
//   m_settle.start(now());                           // the settlement begins
//   m_settle.showBigWinner(m_topWinner.take());      // at the description's offset
//   if (m_settle.due(now())) startRound();
#pragma once

#include <ctime>
#include <functional>

#include "games/banker/RoomDescription.h"
#include "games/banker/RoomWidgets.h"
#include "games/room/RoomChat.h"

class MsgBoxUI;
namespace eng::ui {
class TextAtlas;
}

namespace banker {

class Settlement {
public:
    Settlement(const RoomDescription& desc, int countUpTag) : m_desc(desc), m_countUp(countUpTag) {}

    // The settlement begins: its deadline is the description's seconds from now.
    void start(time_t now) { m_deadline = now + m_desc.settleSeconds; }
    // The win has counted up: the round goes on 3 s later.
    void countedUp(time_t now) { m_deadline = now + 3; }
    void clear() { m_deadline = 0; }
    time_t deadline() const { return m_deadline; }
    bool due(time_t now) const { return m_deadline != 0 && now >= m_deadline; }

    // The box of the round's top winner (when the winner is to be shown), moved by the room's
    // offset; null when no box opened.
    MsgBoxUI* showBigWinner(const room::TopWinner& winner) const;

    CountUp& countUp() { return m_countUp; }

private:
    const RoomDescription& m_desc;
    CountUp m_countUp;
    time_t m_deadline = 0;
};

}  // namespace banker
