// A ring of symbol items with a running light: the ring positions in order with each item's symbol
// code, the light's position, the trail it draws, and the stop search that picks which item the
// light stops on for a target code. The room turns the steps into timed actions.
#pragma once

#include <utility>
#include <vector>

namespace banker {

class LightRing {
public:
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

    // The stop's target for code in direction dir: the first candidate (position + (5 + j) x dir)
    // mod n, j = 0..n-1, not already used and carrying the code; -1 when none does.
    int findTarget(int code, int dir, const std::vector<int>& used) const;
    // Steps from the light's position to the target in direction dir. The first stop runs at least
    // five steps (0 becomes n, 1-4 get n added); later stops make 0 into n. A target of -1 (no
    // item carries the code) stops the light where it is: 0 steps.
    int stopDistance(int target, int dir, bool firstStop) const;

    int wrap(int position) const;

private:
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
