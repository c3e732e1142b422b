/*
 * Works out the step times of a spin and moves the index and turn count that the header's stop
 * test reads. The three timing methods form one series: constantStep lies one decrement past the
 * last accelerating step, and decelerating starts from it.
 */
#include "games/banker/SpinWheel.h"

#include <algorithm>
#include <cmath>

namespace banker {

SpinWheel::SpinWheel(std::vector<int> segments, SpinTiming timing)
    : m_segments(std::move(segments)), m_timing(timing) {}

int SpinWheel::valueAt(int index) const {
    if (m_segments.empty()) return -1;
    int n = size();
    // A negative index wraps too: with n = 8, -1 % 8 is -1, and adding 8 gives segment 7.
    return m_segments[static_cast<size_t>(((index % n) + n) % n)];
}

int SpinWheel::indexOfRotation(float rotation) const {
    if (rotation == 0.f || m_segments.empty()) return -1;
    float seg = segmentAngle();
    // With 8 segments of 45 degrees, rotation 112.5 gives (112.5 - 22.5) / 45 = 2.
    return static_cast<int>((rotation - seg / 2) / seg);
}

void SpinWheel::step(int dir, bool lapEnd) {
    int n = size();
    if (n > 0) m_index = ((m_index + dir) % n + n) % n;
    if (lapEnd) ++m_turns;
}

std::vector<float> SpinWheel::accelerating() const {
    std::vector<float> out;
    float t = m_timing.firstStep;
    for (int i = 0; i < size(); ++i) {
        out.push_back(t);
        t = std::max(t - m_timing.decrement, m_timing.floor);
    }
    return out;
}

float SpinWheel::constantStep() const {
    float t = m_timing.firstStep;
    for (int i = 0; i < size(); ++i) t = std::max(t - m_timing.decrement, m_timing.floor);
    return t;
}

std::vector<float> SpinWheel::decelerating() const {
    std::vector<float> out;
    float t = constantStep();
    for (int i = 1; i <= size(); ++i) {
        // With n = 3 and the default timing the constant step is 0.176, so the steps are 0.176,
        // 0.178 and 2 x 0.182 = 0.364.
        out.push_back(i == size() ? 2 * t : t);
        t += static_cast<float>(i) * m_timing.ramp;
    }
    return out;
}

float SpinWheel::sum(const std::vector<float>& times) {
    double s = 0;
    for (float t : times) s += t;
    return static_cast<float>(s);
}

}  // namespace banker
