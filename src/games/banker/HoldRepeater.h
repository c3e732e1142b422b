// Hold-to-repeat on a bet button: a touch starts a first delay, then a repeat tick every interval,
// all under one action tag on the button. A tick places a tap; a refused tap stops the repeat. A
// release after a repeat has placed something only refreshes the board; a release before any
// repeat places exactly one tap. Outside the betting phase (the `active` callback false) nothing is
// placed: a tick then ends the hold (refreshing the board when the hold had placed coins) and the
// touch's later release does nothing more; a release ends the hold without its tap.
//
//   HoldRepeater::attach(button, {0.5f, 0.08f, tag},
//                        {active, place, sound, afterHold});
#pragma once

#include <functional>

namespace eng::ui {
class Widget;
}

namespace banker {

struct HoldTiming {
    float firstDelay = 0.5f;
    float interval = 0.08f;
    int actionTag = 13;
};

struct HoldCallbacks {
    std::function<bool()> active;     // the room takes bets now
    std::function<bool()> place;      // one tap; false when refused
    std::function<void()> sound;      // the bet sound
    std::function<void()> afterHold;  // refresh after a hold that placed coins
};

// What a room adds to the hold: a release that taps also after a hold placed coins (the bull
// fight), and the room's own effects of the touch (a highlight, a mark under the finger): pressed
// and moved run before the repeater acts, lifted after the release's tap.
struct HoldOptions {
    bool tapOnEveryRelease = false;
    std::function<void()> pressed, moved, lifted;
};

class HoldRepeater {
public:
    // Wires the button's touch events; the repeater lives as long as the button (owned by it).
    static HoldRepeater* attach(eng::ui::Widget* button, HoldTiming timing, HoldCallbacks callbacks,
                                HoldOptions options = {});

    void began();
    void released();
    bool placedWhileHeld() const { return m_placed; }
    bool holding() const { return m_holding; }

private:
    HoldRepeater(eng::ui::Widget* button, HoldTiming timing, HoldCallbacks callbacks, HoldOptions options);
    void startRepeat();
    void tick();
    bool isActive() const;
    // Ends the hold: refreshes after placed coins, else places the tap when mayTap.
    void finish(bool mayTap);

    eng::ui::Widget* m_button;
    HoldTiming m_timing;
    HoldCallbacks m_cb;
    HoldOptions m_options;
    bool m_placed = false;
    bool m_holding = false;
};

}  // namespace banker
