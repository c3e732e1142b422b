// A ring of symbol items with a running light: the ring positions in order with each item's symbol
// code, the light's position, the trail it draws, and the stop search that picks which item the
// light stops on for a target code. The room turns the steps into timed actions.
//
// The rooms differ in where the search starts and when a first stop adds a lap; those are the
// ring's settings (the timing of the light is its runner's, LightRunner.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace banker {

struct RingSettings {
    // The stop search looks from this many positions ahead of the light.
    int searchStart = 5;
    // A first stop closer than this (and a stop on the light's own item) runs one lap more.
    int lapBelow = 5;

    static RingSettings fruit() { return {5, 5}; }
    static RingSettings shark() { return {6, 6}; }
    static RingSettings car() { return {5, 1}; }
};

class LightRing {
public:
    explicit LightRing(RingSettings settings = {}) : m_settings(settings) {}
    const RingSettings& settings() const { return m_settings; }
    void setSettings(const RingSettings& settings) { m_settings = settings; }

    void setCodes(std::vector<int> codes);
    int size() const { return static_cast<int>(m_codes.size()); }
    int code(int position) const;
    int position() const { return m_position; }
    void setPosition(int position) { m_position = wrap(position); }

    // One running step: the light moves one position towards lower positions.
    int stepBack();
    // One stop step in direction dir (+1 forwards, -1 backwards).
    int stepBy(int dir);

    // The lit positions of a trail with its opacities: (head + i x s) mod n for i < min(length, 4)
    // at 255, 191, 127, 63, with s = +1 when trailForward.
    std::vector<std::pair<int, int>> trail(int head, bool trailForward, int length) const;

    // The stop's candidates for code in direction dir: the positions (position + (start + j) x dir)
    // mod n, j = 0..n-1, not already used and carrying the code, in that order.
    std::vector<int> candidates(int code, int dir, const std::vector<int>& used) const;
    // The first candidate; -1 when none does.
    int findTarget(int code, int dir, const std::vector<int>& used) const;
    // One candidate picked uniformly by a 31-bit random r: index = r x 2^-31 x count in single
    // precision; an index rounded up to the count takes the last candidate; -1 when there is none.
    static int pickUniform(const std::vector<int>& candidates, uint32_t r);
    // Steps from the light's position to the target in direction dir. A first stop closer than
    // lapBelow gets n added; a stop on the light's own item runs n. A target of -1 (no item carries
    // the code) stops the light where it is: 0 steps.
    int stopDistance(int target, int dir, bool firstStop) const;

    int wrap(int position) const;

private:
    RingSettings m_settings;
    std::vector<int> m_codes;
    int m_position = 0;
};

// What the fruit machine makes of the server's result byte.
struct FruitResult {
    bool known = false;
    int index = 0;             // 0-21
    std::vector<int> targets;  // codes to stop on; a bonus list starts with its kind marker 100 or 101
    int effectKind = -1;       // -1 no effect; else the "Panel_bonusitem" child shown (index or 100/101)
    bool bonus = false;
    bool longTimelines = false;  // kind 100 plays the long bingo timelines
    const char* sound = "";      // the bonus sound's name
};
FruitResult fruitResultOfByte(int resultByte);
// The targets and effect of a result index (the light's stop when the index is forced).
FruitResult fruitResultOfIndex(int index);

}  // namespace banker
