// Batched sending of the betting board. A change asks for a send: when the sync window has passed
// since the last send it goes out at once (any delayed send is stopped); otherwise one delayed send
// is (re)started on the host node under the room's action tag, with the long delay while more than
// the limit's seconds of betting are left and the short one after that. A burst of changes inside
// the window therefore makes one send, timed by the last change. The send itself reads the board
// when it runs and reports whether a request went out; only then is the last send time moved.
#pragma once

#include <ctime>
#include <functional>

namespace eng {
class Node;
}

namespace banker {

struct SendTiming {
    double syncWindow = 0;      // "bet_coin_sync_mac_time"
    double delayLong = 0;       // "bet_coin_delay_sync_time"
    double delayShort = 0;      // "bet_coin_delay_sync_time1"
    double delayLongAbove = 0;  // "bet_coin_delay_sync_time_limit"
    // At once only when more than the window has passed (the bull fight), not once it has.
    bool afterWindow = false;
    // The shared settings of the rooms (missing keys read as 0).
    static SendTiming fromConfig();
};

class BetSender {
public:
    // send: sends the board as it is now; true when a request went out.
    BetSender(eng::Node* host, int actionTag, SendTiming timing, std::function<bool()> send);

    // A change of the board: now is the wall clock, betEnd the round's bet end time (seconds).
    void request(time_t now, time_t betEnd);
    // Forgets the last send time (the start of a visit).
    void resetVisit() { m_lastSend = 0; }
    // Starts the window at now as a send would (a room whose betting phase counts as a send).
    void restartWindow(time_t now) { m_lastSend = now; }
    time_t lastSend() const { return m_lastSend; }
    bool pending() const;
    void cancel();

    // The delay a request at now would wait; 0 for at once.
    double delayFor(time_t now, time_t betEnd) const;

private:
    bool windowPassed(time_t now) const;
    void sendNow(time_t now);

    eng::Node* m_host;
    int m_tag;
    SendTiming m_timing;
    std::function<bool()> m_send;
    time_t m_lastSend = 0;
};

}  // namespace banker
