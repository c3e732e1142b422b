// A wheel of n equal segments that spins to a target in four phases: an accelerating turn, constant
// turns until the stop is asked for and the target comes up, one decelerating turn that ends on that
// segment, and the room's highlight. The wheel keeps the segment table, the index under the pointer
// and the whole turns made; the room turns the step times and angles into timed rotations.
//
// Angles are degrees, clockwise; segment k sits under the pointer at rotation (k + 0.5) x 360 / n.
#pragma once

#include <vector>

namespace banker {

struct SpinTiming {
    float firstStep = 0.2f;    // the first accelerating step
    float decrement = 0.008f;  // each next accelerating step is this much shorter
    float floor = 0.05f;       // but never shorter than this
    float ramp = 0.002f;       // decelerating step i + 1 is i x ramp longer than step i
};

class SpinWheel {
public:
    explicit SpinWheel(std::vector<int> segments = {}, SpinTiming timing = {});

    int size() const { return static_cast<int>(m_segments.size()); }
    float segmentAngle() const { return m_segments.empty() ? 0.f : 360.f / static_cast<float>(size()); }
    // The value shown by a segment (wrapped into the table); -1 on an empty wheel.
    int valueAt(int index) const;
    // The rotation that shows segment index under the pointer.
    float angleOf(float index) const { return segmentAngle() * (index + 0.5f); }
    // The index a rotation shows: -1 for rotation 0 (never turned), else the whole part of
    // (rotation - half a segment) / segment.
    int indexOfRotation(float rotation) const;

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int turns() const { return m_turns; }
    void setTurns(int turns) { m_turns = turns; }

    // One step of dir (+1 or -1) segments; lapEnd marks the last step of a turn, which counts it.
    void step(int dir, bool lapEnd);
    // The stop test of the constant phase: asked for, more than one turn made, and the segment under
    // the pointer shows the target.
    bool stopsHere(bool requested, int target) const {
        return requested && m_turns > 1 && valueAt(m_index) == target;
    }

    // Step times: the accelerating turn (n steps), the constant step that follows it, and the
    // decelerating turn (n steps starting at the constant step, the last one doubled).
    std::vector<float> accelerating() const;
    float constantStep() const;
    std::vector<float> decelerating() const;
    static float sum(const std::vector<float>& times);

private:
    std::vector<int> m_segments;
    SpinTiming m_timing;
    int m_index = -1;
    int m_turns = 0;
};

}  // namespace banker
