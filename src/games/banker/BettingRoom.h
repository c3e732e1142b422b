// The small view every betting room gives whoever drives it from outside (the road runner, tests):
// its status and which status takes bets, its round id, the first area's bet button (a tap on it
// places one bet unit) and its way out (the button that opens the exit box). A room scene derives
// from it beside eng::Scene and answers from its own state; the caller finds it with a
// dynamic_cast on the running scene.
//
//   class SharkScene : public eng::Scene, public banker::BettingRoom {
//       std::string roomName() const override { return "SharkScene"; }
//       int roomStatus() const override { return m_status; }
//       int bettingStatus() const override { return kBetting; }
//       ...
//   };
#pragma once

#include <cstdint>
#include <string>

namespace eng::ui {
class Widget;
}

namespace banker {

class BettingRoom {
public:
    virtual ~BettingRoom() = default;
    // The scene's name as its trace lines carry it ("SlotScene").
    virtual std::string roomName() const = 0;
    virtual int roomStatus() const = 0;
    // The status in which the room takes bets.
    virtual int bettingStatus() const = 0;
    virtual uint32_t roomRound() const = 0;
    virtual eng::ui::Widget* firstAreaButton() const = 0;
    virtual eng::ui::Widget* wayOut() const = 0;

    bool takesBets() const { return roomStatus() == bettingStatus(); }
};

}  // namespace banker
