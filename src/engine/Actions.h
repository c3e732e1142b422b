// The concrete actions nodes run: moves, scales, rotations, fades, tints, delays, calls, sequences,
// spawns, repeats, visibility and placement, removal, blinking, jumps, Bezier and cardinal-spline
// paths, progress, a headless camera orbit and frame animations. Each kind has create(), clone()
// and, where the kind has an opposite, reverse() (the "To" kinds return null from reverse()).
// Timed kinds are driven by ActionInterval::step (t = elapsed / duration) or by a parent action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Types.h"

namespace eng {

class Node;
class Sprite;
class SpriteFrame;
class ProgressTarget;

// ---- Moves ----------------------------------------------------------------------------------------

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    bool initWithDuration(float duration, const Vec2& delta);
    Vec2 _delta;
    Vec2 _start;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;
    bool initWithPosition(float duration, const Vec2& position);
    Vec2 _end;
};

// ---- Scales ---------------------------------------------------------------------------------------

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    bool initWithScale(float duration, float scaleX, float scaleY);
    float _endX = 1, _endY = 1;
    float _startX = 1, _startY = 1;
    float _deltaX = 0, _deltaY = 0;
};

// Multiplies the scale at the start by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;  // factors 1 / x, 1 / y
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

// ---- Rotations (degrees, clockwise) ------------------------------------------------------------

// The start angle is taken modulo 360 (keeping its sign) and the turn to the target is moved into
// [-180, 180] by at most one step of 360: a near target is reached the shorter way, a far one
// (an angle plus many times 360) still makes its whole turns.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;
    bool initWithAngle(float duration, float angle);
    float _end = 0, _start = 0, _delta = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;
    bool initWithAngle(float duration, float deltaAngle);
    float _delta = 0, _start = 0;
};

// ---- Opacity and colour ---------------------------------------------------------------------------

// Opacity from its value at the start to the target, rounded to the nearest whole step (so does TintTo).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    bool initWithOpacity(float duration, uint8_t opacity);
    uint8_t _to = 255;
    uint8_t _from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);  // to 255
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // FadeOut

protected:
    FadeIn() = default;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);  // to 0
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // FadeIn

protected:
    FadeOut() = default;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo() = default;
    bool initWithColor(float duration, const Color3B& color);
    Color3B _to;
    Color3B _from;
};

// ---- Time and calls -------------------------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}

protected:
    DelayTime() = default;
};

// Calls a function once when it runs (a sequence runs it when it reaches it).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    CallFunc* reverse() const override;  // the same call
    void update(float t) override;

protected:
    CallFunc() = default;
    bool initWithFunction(std::function<void()> fn);
    std::function<void()> _fn;
};

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void update(float t) override;

protected:
    CallFuncN() = default;
    bool initWithFunction(std::function<void(Node*)> fn);
    std::function<void(Node*)> _fn;
};

// ---- Composition ----------------------------------------------------------------------------------

// Runs its actions one after the other. The time splits by their durations: an action completes
// (update(1), stop) as soon as the sequence's time reaches its end, and the next one starts at that
// same moment, so instant actions run exactly when the sequence reaches them and a sequence of
// instant actions runs them all in its first step. Null entries are skipped.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    // Sequence::create(a, b, c) or, in the classic style, Sequence::create(a, b, c, nullptr).
    template <class... Ts>
    static Sequence* create(FiniteTimeAction* first, Ts... rest) {
        std::vector<FiniteTimeAction*> v{first};
        (append(v, rest), ...);
        return create(v);
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    ~Sequence() override;

    Sequence* clone() const override;
    // The reversed actions in reverse order; null when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Driven by the manager, the exact elapsed seconds place the boundaries (not the rounded t).
    void step(float dt) override;
    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

protected:
    Sequence() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    static void append(std::vector<FiniteTimeAction*>& v, FiniteTimeAction* a) { v.push_back(a); }
    static void append(std::vector<FiniteTimeAction*>&, std::nullptr_t) {}

    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<double> _starts;              // start time of each action
    double _total = 0;
    size_t _current = 0;
    bool _currentStarted = false;
    bool _stepping = false;
};

// Runs its actions at the same time; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... Ts>
    static Spawn* create(FiniteTimeAction* first, Ts... rest) {
        std::vector<FiniteTimeAction*> v{first};
        (append(v, rest), ...);
        return create(v);
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    ~Spawn() override;

    Spawn* clone() const override;
    // The reversed actions, the shorter ones delayed so that all end together.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Driven by the manager, the exact elapsed seconds place the boundaries (not the rounded t).
    void step(float dt) override;

protected:
    Spawn() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    static void append(std::vector<FiniteTimeAction*>& v, FiniteTimeAction* a) { v.push_back(a); }
    static void append(std::vector<FiniteTimeAction*>&, std::nullptr_t) {}

    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<bool> _finished;
    bool _stepping = false;
};

// Runs its action `times` times back to back (an instant action `times` times in one step).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Driven by the manager, the exact elapsed seconds place the boundaries (not the rounded t).
    void step(float dt) override;
    bool isDone() const override;
    FiniteTimeAction* getInnerAction() const { return _inner; }
    // Completed runs of the inner action.
    unsigned getCompletedCount() const { return _completed; }

protected:
    Repeat() = default;
    bool initWithAction(FiniteTimeAction* action, unsigned times);
    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned _times = 0;
    unsigned _completed = 0;
    bool _stepping = false;
};

// Runs its action again and again; never done. Time left over when a run ends goes into the next run.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return _inner; }
    // Runs of the inner action completed so far.
    unsigned getCompletedCount() const { return _completed; }

protected:
    RepeatForever() = default;
    bool initWithAction(ActionInterval* action);
    ActionInterval* _inner = nullptr;  // retained
    unsigned _completed = 0;
};

// ---- Instant changes ------------------------------------------------------------------------------

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;  // Hide
    void update(float t) override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // Show
    void update(float t) override;

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float t) override;

protected:
    ToggleVisibility() = default;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    Place* reverse() const override;
    void update(float t) override;

protected:
    Place() = default;
    Vec2 _position;
};

// Removes the node from its parent (with cleanup by default: its actions and schedules stop).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

protected:
    RemoveSelf() = default;
    bool _cleanup = true;
};

// ---- Blinking and jumps ---------------------------------------------------------------------------

// Hides and shows the node `blinks` times over the duration (each blink: hidden the first half,
// shown the second); the visibility it had at the start is restored when it stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned blinks);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Blink() = default;
    unsigned _blinks = 1;
    bool _originalVisible = true;
};

// Moves by delta while making `jumps` parabolic hops of the given height.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    Vec2 _delta;
    float _height = 0;
    int _jumps = 1;
    Vec2 _start;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    JumpTo() = default;
    Vec2 _end;
};

// ---- Curves ---------------------------------------------------------------------------------------

// A cubic Bezier leg: end point and two control points.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Points of the configuration are relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierBy() = default;
    BezierConfig _config;
    Vec2 _start;
};

// Points of the configuration are absolute.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;
    BezierConfig _toConfig;
};

using PointArray = std::vector<Vec2>;

// Position on the cardinal spline segment from p1 to p2 (p0 and p3 its neighbours) at t in [0, 1].
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

// Moves through the points (absolute) along a cardinal spline; equal time per segment.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, const PointArray& points, float tension);
    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;  // the points in reverse order
    void startWithTarget(Node* target) override;
    void update(float t) override;
    const PointArray& getPoints() const { return _points; }
    float getTension() const { return _tension; }

protected:
    CardinalSplineTo() = default;
    bool initWithPoints(float duration, const PointArray& points, float tension);
    PointArray _points;
    float _tension = 0;
};

// ---- Progress -------------------------------------------------------------------------------------

// Drives a ProgressTarget's percentage (a node that is no ProgressTarget is left alone).
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressFromTo() = default;
    float _from = 0, _to = 100;
    ProgressTarget* _progress = nullptr;
};

// From the target's percentage at the start to the given one.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo() = default;
    float _from = 0, _to = 100;
    ProgressTarget* _progress = nullptr;
};

// ---- Camera orbit (headless) ----------------------------------------------------------------------

// Turns the node's view about its centre: radius, angle z (about the vertical axis) and angle x move
// linearly from their start values by their deltas. Headless, the current values are recorded per
// node (getOrbit), from the first step on; nothing is drawn.
class OrbitCamera : public ActionInterval {
public:
    struct State {
        float radius = 0;
        float angleZ = 0;
        float angleX = 0;
    };

    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ,
                               float deltaAngleZ, float angleX, float deltaAngleX);
    OrbitCamera* clone() const override;
    OrbitCamera* reverse() const override;  // from the end values back to the start values
    void update(float t) override;

    // The last recorded orbit of the node; false when no orbit ran on it. A record goes with its
    // node (or with clearOrbit).
    static bool getOrbit(const Node* node, State& out);
    static void clearOrbit(const Node* node);
    static void clearAllOrbits();

protected:
    OrbitCamera() = default;
    float _radius = 0, _deltaRadius = 0;
    float _angleZ = 0, _deltaAngleZ = 0;
    float _angleX = 0, _deltaAngleX = 0;
};

// ---- Frame animation ------------------------------------------------------------------------------

// Shows the animation's frames on a sprite at their times, loop after loop; on stop, the sprite's
// frame from the start is put back when the animation restores its original frame.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animate* clone() const override;
    Animate* reverse() const override;  // the frames in reverse order
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return _animation; }
    // Index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return _currentFrame; }

protected:
    Animate() = default;
    bool initWithAnimation(Animation* animation);
    Animation* _animation = nullptr;        // retained
    std::vector<float> _splitTimes;         // start of each frame within one loop, 0..1
    SpriteFrame* _originalFrame = nullptr;  // retained while running
    size_t _nextFrame = 0;
    unsigned _executedLoops = 0;
    int _currentFrame = -1;
};

}  // namespace eng
