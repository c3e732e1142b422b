// Stand-in for the reel slot's request side until the game's own exists: the spin request, filled
// from what the game keeps of the player's free spins, lines and stake per line.
#pragma once

#include <cstdint>

class CReelSlotMessageHandler {
public:
    static CReelSlotMessageHandler* getInstance();

    void setFreeSpinsLeft(int count) { m_freeSpins = count; }
    void setLines(int lines) { m_lines = lines; }
    void setStakePerLine(int32_t stake) { m_stake = stake; }

    // One spin (2001): 1 in the first byte while free spins are left, the lines, the stake per line.
    void SendPlayOneRoundMessage();

private:
    CReelSlotMessageHandler() = default;
    int m_freeSpins = 0;
    int m_lines = 0;
    int32_t m_stake = 0;
};
