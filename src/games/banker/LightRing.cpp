/*
 * Keeps a position on a closed ring of codes and works out where a running light goes: the search
 * lists positions showing a wanted code, one is picked, and the stop distance tells how many steps
 * lead there. Positions pass through wrap, so callers may step past either end. Two free functions
 * turn a result number into the codes to stop on.
 */
#include "games/banker/LightRing.h"

#include <algorithm>

namespace banker {

void LightRing::setCodes(std::vector<int> codes) {
    m_codes = std::move(codes);
    m_position = 0;
}

// The remainder of a negative number is negative in C++, hence the added n: on a ring of 24, -1
// becomes 23. An empty ring gives 0.
int LightRing::wrap(int position) const {
    int n = size();
    if (n <= 0) return 0;
    int p = position % n;
    return p < 0 ? p + n : p;
}

int LightRing::code(int position) const {
    return size() > 0 ? m_codes[wrap(position)] : -1;
}

int LightRing::stepBack() {
    return m_position = wrap(m_position - 1);
}

int LightRing::stepBy(int dir) {
    return m_position = wrap(m_position + dir);
}

// At most four lamps are lit, with brightness 255, 191, 127 and 63 from the head on.
std::vector<std::pair<int, int>> LightRing::trail(int head, bool trailForward, int length) const {
    std::vector<std::pair<int, int>> lit;
    int s = trailForward ? 1 : -1;
    int count = length < 5 ? length : 4;
    for (int i = 0; i < count; ++i) lit.emplace_back(wrap(head + i * s), static_cast<int>(255 - i * 63.75));
    return lit;
}

// Lists matches in the order the light meets them, beginning searchStart steps from the current
// position; findTarget relies on this to take the first.
std::vector<int> LightRing::candidates(int code, int dir, const std::vector<int>& used) const {
    std::vector<int> out;
    int n = size();
    for (int j = 0; j < n; ++j) {
        int candidate = wrap(m_position + (m_settings.searchStart + j) * dir);
        if (std::find(used.begin(), used.end(), candidate) != used.end()) continue;
        if (m_codes[candidate] == code) out.push_back(candidate);
    }
    return out;
}

int LightRing::findTarget(int code, int dir, const std::vector<int>& used) const {
    std::vector<int> all = candidates(code, dir, used);
    return all.empty() ? -1 : all.front();
}

int LightRing::pickUniform(const std::vector<int>& candidates, uint32_t r) {
    if (candidates.empty()) return -1;
    const float share = static_cast<float>(r & 0x7fffffffu) * (1.0f / 2147483648.0f);
    int index = static_cast<int>(share * static_cast<float>(candidates.size()));
    // The largest 31-bit value rounds up to 2^31 as a float, making share 1 and the index one past
    // the end, so the clamp is needed.
    const int last = static_cast<int>(candidates.size()) - 1;
    return candidates[static_cast<size_t>(std::clamp(index, 0, last))];
}

int LightRing::stopDistance(int target, int dir, bool firstStop) const {
    int n = size();
    if (target < 0 || n <= 0) return 0;
    int d = dir < 0 ? wrap(m_position - target) : wrap(target - m_position);
    // A target under the light costs a full lap, not zero steps. On a ring of 24, going forward
    // from 20 to 2 takes 6 steps, or 30 on a first stop with lapBelow above 6.
    if (d == 0) return n;
    if (firstStop && d < m_settings.lapBelow) return d + n;
    return d;
}

// Indexes 0 to 7 give codes 21 to 28 and 8 to 15 give 31 to 38; 16 is known but has no target. For
// a bonus the leading 100 or 101 is also the effect kind.
FruitResult fruitResultOfIndex(int index) {
    FruitResult r;
    if (index < 0 || index > 21) return r;
    r.known = true;
    r.index = index;
    if (index <= 7) {
        r.targets = {21 + index};
    } else if (index <= 15) {
        r.targets = {23 + index};
        r.effectKind = index;
    } else if (index == 16) {
        r.effectKind = 16;
    } else {
        r.bonus = true;
        switch (index) {
            case 17:
                r.targets = {101, 22, 23, 24, 25, 26, 27, 28};
                r.sound = "sgj_xmg";
                break;
            case 18:
                r.targets = {100, 32, 33, 34, 35, 36, 37, 38};
                r.sound = "sgj_dmg";
                break;
            case 19:
                r.targets = {100, 38, 38, 38, 38};
                r.sound = "sgj_dsx";
                break;
            case 20:
                r.targets = {101, 35, 36, 37};
                r.sound = "sgj_xsy";
                break;
            case 21:
                r.targets = {100, 32, 33, 34};
                r.sound = "sgj_dsy";
                break;
        }
        r.effectKind = r.targets.front();
    }
    r.longTimelines = r.effectKind == 100;
    return r;
}

// Bytes 21 to 28 and 31 to 38 come back as their own target code: 33 becomes index 10, then code
// 33. Bytes in the gaps, such as 29 or 39, give a default result.
FruitResult fruitResultOfByte(int b) {
    if (b >= 21 && b <= 28) return fruitResultOfIndex(b - 21);
    if (b >= 31 && b <= 38) return fruitResultOfIndex(b - 23);
    if (b >= 40 && b <= 45) return fruitResultOfIndex(b - 24);
    return FruitResult{};
}

}  // namespace banker
