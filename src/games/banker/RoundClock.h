// The room's clock of one round and the rule for messages that carry a round id. The server sends a
// countdown; the room keeps the bet end time as wall-clock seconds, opens its betting phase at most
// openWindow seconds before that end, shows the countdown closeLead seconds short and closes betting
// locally when closeLead or fewer seconds are left. After the light starts, the result must arrive
// within resultGuard seconds.
#pragma once

#include <cstdint>
#include <ctime>

namespace banker {

struct RoundClockConfig {
    int openWindow = 40;
    int closeLead = 3;
    float resultGuard = 20.f;
};

class RoundClock {
public:
    explicit RoundClock(RoundClockConfig config = {}) : m_config(config) {}
    const RoundClockConfig& config() const { return m_config; }

    // bet end = now + max(countdown - elapsed, 0).
    void setCountdown(time_t now, int countdown, long elapsed);
    time_t betEnd() const { return m_betEnd; }
    bool hasBetEnd() const { return m_betEnd != 0; }

    // When the server says it is betting: < 0 never (the end has passed), 0 at once, else the delay
    // in seconds before the room opens its betting phase.
    double openDelay(time_t now) const;
    // The second shown during betting (the seconds left less the lead, never below 0).
    int shownSecond(time_t now) const;
    // Betting closes locally when the lead or fewer seconds are left.
    bool closesAt(time_t now) const;
    // Seconds left cut to 8 bits, as a round-id report carries them.
    uint8_t secondsLeftByte(time_t now) const;

private:
    RoundClockConfig m_config;
    time_t m_betEnd = 0;
};

// What a message with a round id does to the room.
enum class RoundCheck { Apply, Ignore, Error };

// The round after round r: ids are 32-bit and the server's count goes on from 0xFFFFFFFF to 0.
// The rooms' next-round arithmetic and the rules below use this one step.
inline uint32_t nextRound(uint32_t r) {
    return r + 1u;
}

// Own bets and room totals: the current round applies, the next one is ignored, any other is an error.
// The round after 0xFFFFFFFF is 0, so in round 0xFFFFFFFF a message of round 0 is the next round.
RoundCheck checkBetRound(uint32_t message, uint32_t current);

// The round end: an earlier round is ignored; a later one while the room is in a round means the
// room missed it (Error); a later one while waiting, or the current one, applies. The next round
// (0 after 0xFFFFFFFF) is later; otherwise ids compare as numbers.
RoundCheck checkRoundEnd(uint32_t message, uint32_t current, bool waiting);

// The top winner and similar notices: only the current round applies.
inline RoundCheck checkSameRound(uint32_t message, uint32_t current) {
    return message == current ? RoundCheck::Apply : RoundCheck::Ignore;
}

// Auto-bet over several rounds: the choice 1, 2, 3 is 5, 10, 50 rounds, of which the first is the
// round being chosen in; each later betting phase counts one down (to 0 for the banker) and
// repeats the last bets while rounds are left.
class AutoBet {
public:
    static int roundsOfChoice(int choice);  // 5, 10, 50; 0 outside 1-3
    // rounds - 1 of the choice (0 when it is below 2).
    static int leftAfterChoice(int choice);

    void set(int rounds) { m_left = rounds < 0 ? 0 : rounds; }
    int left() const { return m_left; }
    bool on() const { return m_left > 0; }
    // The start of a betting phase; true when the last bets are to be repeated.
    bool startBetting(bool playerIsBanker);

private:
    int m_left = 0;
};

// The count-up of a coin label: its duration in whole seconds for a change of d (0 = nothing runs).
int countUpSeconds(long long from, long long to);

}  // namespace banker
