// Concrete actions.
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>

#include "engine/Node.h"
#include "engine/ProgressTarget.h"
#include "engine/Sprite.h"

namespace eng {

namespace {

// Clones keep the tag of their original.
template <class T>
T* withTag(T* copy, const Action* original) {
    // A failed create() hands in null, which passes through. The reverse() methods below do not
    // use this helper, so a reversed action has the default tag.
    if (copy) copy->setTag(original->getTag());
    return copy;
}

// Two-step creation: autorelease on success, delete and null on failure.
template <class T>
T* finish(T* p, bool ok) {
    // The caller gets an autoreleased action and must retain it, or hand it to something that
    // does, to keep it. Callers pass p together with the result of its init, so a failed
    // allocation arrives as null and the delete below does nothing.
    if (p && ok) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Works in float so that a falling value interpolates like a rising one: 255 to 0 at t = 0.5 gives
// 127.5, which lround takes to 128. The clamp keeps a t outside 0..1 from wrapping the byte.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    v = std::clamp(v, 0.0f, 255.0f);
    return static_cast<uint8_t>(std::lround(v));
}

}  // namespace

// ---- MoveBy / MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* p = new (std::nothrow) MoveBy();
    return finish(p, p && p->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    _delta = delta;
    return ActionInterval::initWithDuration(duration);
}

// Copies the parameters but not the recorded start, so the copy takes its own start position when
// it is run.
MoveBy* MoveBy::clone() const {
    return withTag(create(_duration, _delta), this);
}
MoveBy* MoveBy::reverse() const {
    return create(_duration, -_delta);
}

// The start position is read here and not at creation, so the move begins wherever the node stands
// when its turn comes, for example after an earlier move in a sequence.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2::ZERO;
}

// Writes start plus a share of the delta instead of adding to the current position. Rounding does
// not build up over the frames, but position changes made by others during the move are
// overwritten, and two such moves running on one node do not add up.
void MoveBy::update(float t) {
    if (_target) _target->setPosition(_start + _delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* p = new (std::nothrow) MoveTo();
    return finish(p, p && p->initWithPosition(duration, position));
}

bool MoveTo::initWithPosition(float duration, const Vec2& position) {
    _end = position;
    return ActionInterval::initWithDuration(duration);
}

MoveTo* MoveTo::clone() const {
    return withTag(create(_duration, _end), this);
}

// MoveBy has to record _start first, because the delta is the way from there to _end. The delta is
// worked out anew at every start, so a repeated MoveTo has no distance left to cover if the node
// is already at the end.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    _delta = _end - _start;
}

// ---- ScaleTo / ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* p = new (std::nothrow) ScaleTo();
    return finish(p, p && p->initWithScale(duration, scaleX, scaleY));
}

bool ScaleTo::initWithScale(float duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return ActionInterval::initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const {
    return withTag(create(_duration, _endX, _endY), this);
}

// The end scale is absolute: from 0.5 to 2 the delta is 1.5, so the halfway scale is 1.25. X and Y
// are handled separately and may start from different values.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target ? target->getScaleX() : 1.0f;
    _startY = target ? target->getScaleY() : 1.0f;
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* p = new (std::nothrow) ScaleBy();
    return finish(p, p && p->initWithScale(duration, scaleX, scaleY));
}

ScaleBy* ScaleBy::clone() const {
    return withTag(create(_duration, _endX, _endY), this);
}
// Undoes the scaling with the reciprocal factors: a factor of 2 comes back as 0.5, which returns a
// node scaled from 1.5 to 3 to 1.5.
ScaleBy* ScaleBy::reverse() const {
    return create(_duration, 1.0f / _endX, 1.0f / _endY);
}

// Here _endX and _endY are factors, not final scales, so this goes straight to ActionInterval and
// bypasses ScaleTo's absolute reading. With a start of 2 and a factor of 1.5 the delta is 1 and
// the node ends at 3; the inherited update() then needs no change.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target ? target->getScaleX() : 1.0f;
    _startY = target ? target->getScaleY() : 1.0f;
    _deltaX = _startX * _endX - _startX;
    _deltaY = _startY * _endY - _startY;
}

// ---- RotateTo / RotateBy ----

RotateTo* RotateTo::create(float duration, float angle) {
    auto* p = new (std::nothrow) RotateTo();
    return finish(p, p && p->initWithAngle(duration, angle));
}

bool RotateTo::initWithAngle(float duration, float angle) {
    _end = angle;
    return ActionInterval::initWithDuration(duration);
}

RotateTo* RotateTo::clone() const {
    return withTag(create(_duration, _end), this);
}

// Picks the shorter way round by correcting the delta by one turn. From 350 to 10 the raw delta is
// -340, which becomes 20, so the node turns forward and finishes at 370, the same direction as 10.
// Callers must therefore not expect getRotation() to equal the requested angle afterwards.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    float start = target ? target->getRotation() : 0.0f;
    _start = std::fmod(start, 360.0f);  // keeps the sign of the start angle
    _delta = _end - _start;
    if (_delta > 180.0f) _delta -= 360.0f;
    if (_delta < -180.0f) _delta += 360.0f;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* p = new (std::nothrow) RotateBy();
    return finish(p, p && p->initWithAngle(duration, deltaAngle));
}

bool RotateBy::initWithAngle(float duration, float deltaAngle) {
    _delta = deltaAngle;
    return ActionInterval::initWithDuration(duration);
}

RotateBy* RotateBy::clone() const {
    return withTag(create(_duration, _delta), this);
}
RotateBy* RotateBy::reverse() const {
    return create(_duration, -_delta);
}

// Neither the start nor the delta is reduced to one turn, so a delta of 720 spins the node twice,
// unlike RotateTo.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getRotation() : 0.0f;
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

// ---- Fades and tints ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* p = new (std::nothrow) FadeTo();
    return finish(p, p && p->initWithOpacity(duration, opacity));
}

bool FadeTo::initWithOpacity(float duration, uint8_t opacity) {
    _to = opacity;
    return ActionInterval::initWithDuration(duration);
}

FadeTo* FadeTo::clone() const {
    return withTag(create(_duration, _to), this);
}

// The fade runs from the opacity the node has at this moment, so a fade to the value it already
// has shows no change but still takes its full duration.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(lerpByte(_from, _to, t));
}

// Fixes only the end value, 255; the starting opacity is not set here.
FadeIn* FadeIn::create(float duration) {
    auto* p = new (std::nothrow) FadeIn();
    return finish(p, p && p->initWithOpacity(duration, 255));
}
FadeIn* FadeIn::clone() const {
    return withTag(create(_duration), this);
}
// The counterpart is a fade to 0, not a return to the opacity the node had before the fade in.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration) {
    auto* p = new (std::nothrow) FadeOut();
    return finish(p, p && p->initWithOpacity(duration, 0));
}
FadeOut* FadeOut::clone() const {
    return withTag(create(_duration), this);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* p = new (std::nothrow) TintTo();
    return finish(p, p && p->initWithColor(duration, color));
}

bool TintTo::initWithColor(float duration, const Color3B& color) {
    _to = color;
    return ActionInterval::initWithDuration(duration);
}

TintTo* TintTo::clone() const {
    return withTag(create(_duration, _to), this);
}

// Reads the current colour as the start; update() then blends red, green and blue separately, each
// rounded to a whole byte by lerpByte.
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target ? target->getColor() : Color3B::WHITE;
}

void TintTo::update(float t) {
    if (_target)
        _target->setColor(
            Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

// ---- DelayTime, CallFunc, CallFuncN ----

DelayTime* DelayTime::create(float duration) {
    auto* p = new (std::nothrow) DelayTime();
    return finish(p, p && p->initWithDuration(duration));
}
DelayTime* DelayTime::clone() const {
    return withTag(create(_duration), this);
}
// Waiting is the same in both directions, so the reverse is a delay of equal length. This keeps
// the timing of a reversed sequence intact.
DelayTime* DelayTime::reverse() const {
    return create(_duration);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* p = new (std::nothrow) CallFunc();
    return finish(p, p && p->initWithFunction(std::move(fn)));
}

bool CallFunc::initWithFunction(std::function<void()> fn) {
    _fn = std::move(fn);
    return true;
}

// The copy gets its own std::function. Values captured by the callable are copied with it, while
// captured pointers and references still lead to the same objects, which must outlive every copy
// that may run.
CallFunc* CallFunc::clone() const {
    return withTag(create(_fn), this);
}
// A call has no opposite, so the same function is used; in a reversed sequence it still runs, at
// its mirrored place.
CallFunc* CallFunc::reverse() const {
    return create(_fn);
}

void CallFunc::update(float) {
    // An empty function is allowed and does nothing; calling an empty std::function would throw.
    if (_fn) {
        // The call may stop this action or remove its node; keep the function alive while it runs.
        std::function<void()> fn = _fn;
        fn();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* p = new (std::nothrow) CallFuncN();
    return finish(p, p && p->initWithFunction(std::move(fn)));
}

bool CallFuncN::initWithFunction(std::function<void(Node*)> fn) {
    _fn = std::move(fn);
    return true;
}

CallFuncN* CallFuncN::clone() const {
    return withTag(create(_fn), this);
}
CallFuncN* CallFuncN::reverse() const {
    return create(_fn);
}

void CallFuncN::update(float) {
    if (_fn) {
        // A local copy for the same reason as in CallFunc. The node passed is the current target,
        // which is null if the action is updated without having been started.
        std::function<void(Node*)> fn = _fn;
        fn(_target);
    }
}

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* p = new (std::nothrow) Sequence();
    return finish(p, p && p->initWithActions(actions));
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(std::vector<FiniteTimeAction*>{one, two});
}

// Balances the retain made for each stored child in initWithActions.
Sequence::~Sequence() {
    for (FiniteTimeAction* a : _actions) a->release();
}

// Builds the timetable that update() follows. Children of 1 s, 0 s and 2 s get the starts 0, 1 and
// 1 and a total of 3. Null entries are dropped, so a list may contain them, and a negative
// duration counts as 0. The total is kept as a double because the float duration of the base class
// may round it.
bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        _actions.push_back(a);
        _starts.push_back(total);
        total += std::max(0.0f, a->getDuration());
    }
    _total = total;
    return ActionInterval::initWithDuration(static_cast<float>(total));
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // Children are cloned too, since an action holds the state of its own run and cannot serve two
    // sequences at once.
    for (FiniteTimeAction* a : _actions) copies.push_back(a->clone());
    return withTag(create(copies), this);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One child without a reverse makes the whole reverse null; leaving it out would give a
        // sequence with different content and timing.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// Starts no child yet. update() starts each one when its turn comes, so it reads the position,
// scale or opacity that the children before it left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

// Only the child in progress needs stopping: earlier ones were stopped as they finished and later
// ones never began. Clearing _currentStarted also tells an update() further up the call stack that
// it was stopped from inside a child.
void Sequence::stop() {
    if (_current < _actions.size() && _currentStarted) _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    // Tells update() that _elapsed is valid for this call. When a parent action calls update()
    // directly, this action's own clock does not advance and t is the only measure of progress.
    _stepping = true;
    ActionInterval::step(dt);
    _stepping = false;
}

void Sequence::update(float t) {
    // Sequence time reached; at t = 1 every action completes whatever the rounding.
    const bool atEnd = t >= 1.0f;
    // On its own step the sequence uses the double _elapsed, which is more exact than t rounded to
    // float. With children of 1 s and 2 s and 1.5 s elapsed, now is 1.5: the first child completes
    // and the second is updated with 0.25.
    const double now = atEnd       ? _total
                       : _stepping ? std::min(_elapsed, _total)
                                   : static_cast<double>(t) * _total;
    RefPtr<Sequence> keepAlive(this);  // a call may remove the node and with it this sequence
    while (_current < _actions.size()) {
        FiniteTimeAction* a = _actions[_current];
        const double start = _starts[_current];
        const double length = std::max(0.0f, a->getDuration());
        // The previous child may complete up to the tolerance early, in which case the next one
        // waits for a later frame. At the end this check is skipped so that nothing is left out.
        if (now < start && !atEnd) break;
        Node* target = _target;
        if (!target) break;  // stopped by one of its own actions
        // Starting is separate from updating because a child that spans several frames must be
        // started once only; another start would reset its starting values.
        if (!_currentStarted) {
            a->startWithTarget(target);
            _currentStarted = true;
        }
        // A child without length completes at once and the loop goes on, so instant children and
        // the timed child after them are handled in the same frame. A long frame can complete
        // several children, each getting its final update(1) in order.
        if (length <= 0 || atEnd || now >= start + length - ActionInterval::kTimeTolerance) {
            a->update(1.0f);
            // In that case Sequence::stop() has already stopped the child, and going on would stop
            // it twice and start the next one.
            if (!_currentStarted) break;  // stopped meanwhile
            a->stop();
            _currentStarted = false;
            ++_current;
            continue;
        }
        a->update(static_cast<float>(std::max(0.0, (now - start) / length)));
        break;
    }
}

// ---- Spawn ----

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* p = new (std::nothrow) Spawn();
    return finish(p, p && p->initWithActions(actions));
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(std::vector<FiniteTimeAction*>{one, two});
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _actions) a->release();
}

// The duration is that of the longest child, so children of 1 s and 2 s make a spawn of 2 s. Null
// entries are dropped, and _finished gets one flag per child kept, which the loops below rely on
// when indexing.
bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        _actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    _finished.assign(_actions.size(), false);
    return ActionInterval::initWithDuration(longest);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions) copies.push_back(a->clone());
    return withTag(create(copies), this);
}

Spawn* Spawn::reverse() const {
    // Forwards, a shorter action ends early; backwards it starts late, so that all end together.
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : _actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        // In a spawn of 2 s, a child of 0.5 s becomes a wait of 1.5 s followed by its reverse. The
        // longest child has no wait and is used as it is.
        const float wait = _duration - a->getDuration();
        if (wait > 0) r = Sequence::create(DelayTime::create(wait), r);
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    // All children start together, before any is updated, so they all read the node as it was
    // before the spawn. Children changing different properties combine; those writing the same one
    // overwrite each other in list order.
    for (FiniteTimeAction* a : _actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i) {
        // A child that ended early was already stopped in update(), so its flag keeps it from
        // being stopped again. Setting the flags also makes an interrupted update() leave the rest
        // alone.
        if (!_finished[i]) _actions[i]->stop();
        _finished[i] = true;
    }
    ActionInterval::stop();
}

void Spawn::step(float dt) {
    _stepping = true;
    ActionInterval::step(dt);
    _stepping = false;
}

void Spawn::update(float t) {
    // As in Sequence, the spawn's own clock is used on its own step and t when a parent drives it.
    const double now =
        _stepping ? std::min(_elapsed, static_cast<double>(_duration)) : static_cast<double>(t) * _duration;
    RefPtr<Spawn> keepAlive(this);
    for (size_t i = 0; i < _actions.size(); ++i) {
        // A child's callback may have stopped the spawn, which clears the target; the remaining
        // children must then not run.
        if (!_target) break;
        if (_finished[i]) continue;
        FiniteTimeAction* a = _actions[i];
        const double length = a->getDuration();
        float local = 1.0f;
        // Progress is measured against the child's own length: at 1 s, a child of 1 s gets 1 and
        // ends while one of 2 s gets 0.5. Children without length, and every unfinished child at t
        // = 1, keep the value 1.
        if (length > 0 && t < 1.0f && now < length - ActionInterval::kTimeTolerance)
            local = static_cast<float>(now / length);
        a->update(local);
        // The flag is checked again because the update may have stopped the whole spawn, this
        // child included. It is set before stop() so that a nested stop does not reach the child a
        // second time.
        if (local >= 1.0f && !_finished[i]) {
            _finished[i] = true;
            a->stop();
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* p = new (std::nothrow) Repeat();
    return finish(p, p && p->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    // A null action makes init fail, so finish() deletes the object; the destructor has to cope
    // with _inner still being null.
    if (!action) return false;
    action->retain();
    _inner = action;
    _times = times;
    // Three runs of a 0.5 s action last 1.5 s. Zero times gives a duration of 0 and an action that
    // is done from the start.
    return ActionInterval::initWithDuration(std::max(0.0f, action->getDuration()) *
                                            static_cast<float>(times));
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const {
    return withTag(create(_inner->clone(), _times), this);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    return r ? create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    // With no runs requested the inner action is never started, which matches stop(), where it is
    // not stopped either.
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    // After the last run the inner action has already been stopped, so it is stopped here only if
    // a run is still open. Raising _completed to _times then makes isDone() true and turns further
    // updates into no-ops.
    if (_completed < _times) _inner->stop();
    _completed = _times;
    ActionInterval::stop();
}

// Counts completed runs instead of comparing times, so the action is not done before its last run
// has been completed and stopped.
bool Repeat::isDone() const {
    return _completed >= _times;
}

void Repeat::step(float dt) {
    _stepping = true;
    ActionInterval::step(dt);
    _stepping = false;
}

void Repeat::update(float t) {
    if (_completed >= _times) return;
    // An inner action without length gives no time to divide by, so such runs are counted without
    // using the clock.
    const bool instant = _inner->getDuration() <= 0;
    double runs = static_cast<double>(t) * _times;
    if (t >= 1.0f) {
        runs = _times;
    } else if (_stepping && !instant) {
        // The number of runs reached, as a fraction: 1.2 s into runs of 0.5 s gives 2.4, meaning
        // two complete runs and 0.4 of the third.
        runs = std::min(_elapsed / _inner->getDuration(), static_cast<double>(_times));
    }
    RefPtr<Repeat> keepAlive(this);
    // The time tolerance expressed in runs, because the loop compares runs and not seconds.
    const double tolerance = instant ? 0.0 : ActionInterval::kTimeTolerance / _inner->getDuration();
    // Closes every run due by now, so a long frame may finish several. Instant runs are all
    // carried out in this one update, and at t = 1 all that remain are completed whatever the
    // rounding. Each run gets its final update(1), a stop and a new start, so a repeated MoveBy
    // continues from where the last run ended.
    while (_completed < _times && (instant || t >= 1.0f || runs >= _completed + 1.0 - tolerance)) {
        _inner->update(1.0f);
        if (!_target || _completed >= _times) return;  // stopped by its own action
        _inner->stop();
        ++_completed;
        if (_completed < _times) _inner->startWithTarget(_target);
    }
    // The open run gets the fraction left over, 0.4 in the example above; right after a restart
    // this may be 0.
    if (_completed < _times) _inner->update(static_cast<float>(std::max(0.0, runs - _completed)));
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* p = new (std::nothrow) RepeatForever();
    return finish(p, p && p->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    _inner = action;
    // The duration is that of a single run, not of the endless whole.
    return ActionInterval::initWithDuration(action->getDuration());
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const {
    return withTag(create(_inner->clone()), this);
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    // The inner action keeps its own clock and is moved by step(), unlike in Repeat, where the
    // parent passes down a progress value.
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    // A callback in the inner action may drop the last other reference, and members are still read
    // after the inner step.
    RefPtr<RepeatForever> keepAlive(this);
    _inner->step(dt);
    // A run that ended starts again at once with the time left over; an instant run once per frame.
    for (int guard = 0; guard < 10000 && _target && _inner->isDone(); ++guard) {
        // Has to be read before the restart below, which resets the inner clock to 0.
        double over = static_cast<double>(_inner->getElapsed()) - _inner->getDuration();
        ++_completed;
        _inner->stop();  // each run ends properly (an animation puts its first frame back)
        _inner->startWithTarget(_target);
        const double length = _inner->getDuration();
        // With no length or no time left over, the fresh run waits for the next frame; without
        // this an instant action would keep the loop going.
        if (length <= 0 || over <= 0) break;
        // Whole runs that fit in a very long frame are skipped, not played. With runs of 0.5 s and
        // a first step of 1.3 s, 0.8 s is left over and the new run is stepped by 0.3 s.
        if (over > length) over = std::fmod(over, length);
        _inner->step(static_cast<float>(over));
    }
}

// ---- Instant changes ----

Show* Show::create() {
    return finish(new (std::nothrow) Show(), true);
}
Show* Show::clone() const {
    return withTag(create(), this);
}
// Gives the fixed opposite, not the visibility the node had before: reversing a Show hides the
// node even if it was visible all along.
ActionInstant* Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    return finish(new (std::nothrow) Hide(), true);
}
Hide* Hide::clone() const {
    return withTag(create(), this);
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return finish(new (std::nothrow) ToggleVisibility(), true);
}
ToggleVisibility* ToggleVisibility::clone() const {
    return withTag(create(), this);
}
// Toggling twice restores the visibility, so the action is its own opposite.
ToggleVisibility* ToggleVisibility::reverse() const {
    return create();
}
void ToggleVisibility::update(float) {
    // Reads the visibility when it runs, so the result depends on what other actions or code have
    // set by then.
    if (_target) _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* p = new (std::nothrow) Place();
    if (p) p->_position = position;
    return finish(p, p != nullptr);
}
Place* Place::clone() const {
    return withTag(create(_position), this);
}
// The position before the jump is not recorded, so the reverse places the node at the same point
// again.
Place* Place::reverse() const {
    return create(_position);
}
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* p = new (std::nothrow) RemoveSelf();
    if (p) p->_cleanup = cleanup;
    return finish(p, p != nullptr);
}
RemoveSelf* RemoveSelf::clone() const {
    return withTag(create(_cleanup), this);
}
// A removal cannot be undone because the former parent is not kept; the reverse removes the node
// as well.
RemoveSelf* RemoveSelf::reverse() const {
    return create(_cleanup);
}
void RemoveSelf::update(float) {
    // Removing the node may stop the action that is running, so nothing here uses the target after
    // the call.
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

// ---- Blink ----

Blink* Blink::create(float duration, unsigned blinks) {
    auto* p = new (std::nothrow) Blink();
    if (p) p->_blinks = blinks;
    return finish(p, p && p->initWithDuration(duration));
}
Blink* Blink::clone() const {
    return withTag(create(_duration, _blinks), this);
}
Blink* Blink::reverse() const {
    return create(_duration, _blinks);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Remembered so that stop() can put it back; a node that was hidden before blinking ends
    // hidden again.
    _originalVisible = target ? target->isVisible() : true;
}

void Blink::stop() {
    // Must come before the base stop(), which clears _target. This also restores the visibility
    // when the blinking is cut short while the node is hidden.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

void Blink::update(float t) {
    // The last update changes nothing, as stop() sets the final visibility. The zero check also
    // protects the division below.
    if (!_target || _blinks == 0 || t >= 1.0f) return;
    const float slice = 1.0f / static_cast<float>(_blinks);
    const float m = std::fmod(t, slice);
    // Each blink hides the node for its first half and shows it for the second. With 2 blinks a
    // slice is 0.5: t = 0.1 is hidden, 0.3 shown and 0.6 hidden again.
    _target->setVisible(m > slice / 2.0f);
}

// ---- JumpBy / JumpTo ----

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* p = new (std::nothrow) JumpBy();
    if (p) {
        p->_delta = delta;
        p->_height = height;
        p->_jumps = jumps;
    }
    return finish(p, p && p->initWithDuration(duration));
}
JumpBy* JumpBy::clone() const {
    return withTag(create(_duration, _delta, _height, _jumps), this);
}
// Travels back with the same height and number of jumps; the height is not negated, so the arcs
// still go the same way.
JumpBy* JumpBy::reverse() const {
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2::ZERO;
}

void JumpBy::update(float t) {
    if (!_target) return;
    // The fraction within the current jump: with 2 jumps, t = 0.25 gives 0.5, the top of the first
    // arc.
    float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    if (t >= 1.0f) frac = 0.0f;
    // The term 4 * f * (1 - f) is 0 at both ends of a jump and 1 in the middle, so _height is the
    // peak of each arc. The straight movement along the delta is added to it, and with a delta of
    // zero the node jumps on the spot.
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * t;
    _target->setPosition(_start + Vec2(_delta.x * t, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* p = new (std::nothrow) JumpTo();
    if (p) {
        p->_end = position;
        p->_height = height;
        p->_jumps = jumps;
    }
    return finish(p, p && p->initWithDuration(duration));
}
JumpTo* JumpTo::clone() const {
    return withTag(create(_duration, _end, _height, _jumps), this);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Depends on the _start just recorded by JumpBy. From here on the inherited update() treats
    // the jump as a relative one.
    _delta = _end - _start;
}

// ---- Bezier ----

namespace {
// One coordinate of a cubic Bezier curve. It returns a at t = 0 and d at t = 1, while b and c pull
// the curve towards them without it having to pass through them.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* p = new (std::nothrow) BezierBy();
    if (p) p->_config = config;
    return finish(p, p && p->initWithDuration(duration));
}
BezierBy* BezierBy::clone() const {
    return withTag(create(_duration, _config), this);
}

// The offsets are relative to the start, so the way back must be expressed from the old end, with
// the control points in swapped order. An end of (100, 0) with controls (20, 50) and (80, 50)
// becomes an end of (-100, 0) with controls (-20, 50) and (-80, 50).
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2::ZERO;
}

void BezierBy::update(float t) {
    if (!_target) return;
    // The curve starts at 0 because the configuration holds offsets; the recorded start position
    // is added at the end.
    const float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    const float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    _target->setPosition(_start + Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* p = new (std::nothrow) BezierTo();
    if (p) p->_toConfig = config;
    return finish(p, p && p->initWithDuration(duration));
}
BezierTo* BezierTo::clone() const {
    // Copies the absolute points in _toConfig, not _config, which holds offsets from the last
    // start position and would be wrong for another node.
    return withTag(create(_duration, _toConfig), this);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Turns the absolute points into offsets from the start, which is what the inherited update()
    // expects. This is redone at every start, since the node may have moved in between.
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _start;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _start;
    _config.endPosition = _toConfig.endPosition - _start;
}

// ---- Cardinal spline ----

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                      float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Scales the tangents taken from the neighbouring points: 0.5 at tension 0, and 0 at tension
    // 1, where the path between two points becomes straight.
    const float s = (1.0f - tension) / 2.0f;
    // The four weights always add up to 1. At t = 0 only b2 is 1, giving p1, and at t = 1 only b3
    // is 1, giving p2, so the curve passes through its inner points. The outer points p0 and p3
    // only shape the tangents.
    const float b1 = s * ((-t3 + (2.0f * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    const float b3 = s * (t3 - 2.0f * t2 + t) + (-2.0f * t3 + 3.0f * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

CardinalSplineTo* CardinalSplineTo::create(float duration, const PointArray& points, float tension) {
    auto* p = new (std::nothrow) CardinalSplineTo();
    return finish(p, p && p->initWithPoints(duration, points, tension));
}

bool CardinalSplineTo::initWithPoints(float duration, const PointArray& points, float tension) {
    // An empty path fails here, so update() can count on at least one point.
    if (points.empty()) return false;
    _points = points;
    _tension = tension;
    return ActionInterval::initWithDuration(duration);
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    return withTag(create(_duration, _points, _tension), this);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    PointArray r(_points.rbegin(), _points.rend());
    return create(_duration, r, _tension);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    // Nothing is read from the node, because the points are absolute positions: the path begins at
    // the first point wherever the node stands.
    ActionInterval::startWithTarget(target);
}

void CardinalSplineTo::update(float t) {
    if (!_target) return;
    const int count = static_cast<int>(_points.size());
    // A single point has no segments, and the division below would be by zero.
    if (count == 1) {
        _target->setPosition(_points[0]);
        return;
    }
    // Every segment gets the same share of the time whatever its length, so unevenly spaced points
    // change the speed. With 3 points a segment is 0.5, and t = 0.75 falls halfway into the second
    // one.
    const float segment = 1.0f / static_cast<float>(count - 1);
    int p;
    float local;
    if (t >= 1.0f) {
        // With p at the last index, p + 1 is clamped to the last point, so the path ends exactly
        // there and not at a rounded value.
        p = count - 1;
        local = 1.0f;
    } else {
        p = static_cast<int>(t / segment);
        local = (t - segment * static_cast<float>(p)) / segment;
    }
    // Repeats the first or last point where the curve asks for a neighbour beyond the ends.
    auto at = [&](int i) { return _points[static_cast<size_t>(std::clamp(i, 0, count - 1))]; };
    _target->setPosition(cardinalSplineAt(at(p - 1), at(p), at(p + 1), at(p + 2), _tension, local));
}

// ---- Progress ----

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* p = new (std::nothrow) ProgressFromTo();
    if (p) {
        p->_from = fromPercentage;
        p->_to = toPercentage;
    }
    return finish(p, p && p->initWithDuration(duration));
}
ProgressFromTo* ProgressFromTo::clone() const {
    return withTag(create(_duration, _from, _to), this);
}
ProgressFromTo* ProgressFromTo::reverse() const {
    return create(_duration, _to, _from);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // On a node that is not a ProgressTarget the cast gives null; the action then runs for its
    // full time without effect.
    _progress = dynamic_cast<ProgressTarget*>(target);
}

void ProgressFromTo::update(float t) {
    // The target is tested as well because stop() clears it but leaves _progress set, and
    // _progress does not keep the node alive.
    if (_progress && _target) _progress->setPercentage(_from + (_to - _from) * t);
}

ProgressTo* ProgressTo::create(float duration, float percentage) {
    auto* p = new (std::nothrow) ProgressTo();
    if (p) p->_to = percentage;
    return finish(p, p && p->initWithDuration(duration));
}
ProgressTo* ProgressTo::clone() const {
    return withTag(create(_duration, _to), this);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _progress = dynamic_cast<ProgressTarget*>(target);
    // The start is the percentage shown at this moment, so the same action continues from any
    // level; going from 20 to 80, halfway is 50.
    _from = _progress ? _progress->getPercentage() : 0.0f;
}

void ProgressTo::update(float t) {
    if (_progress && _target) _progress->setPercentage(_from + (_to - _from) * t);
}

// ---- OrbitCamera ----

namespace {
std::map<const Node*, OrbitCamera::State>& orbitRecords() {
    // Created on first use and never freed, so it can still be used by code that runs while other
    // statics are destroyed.
    static auto* records = new std::map<const Node*, OrbitCamera::State>();
    return *records;
}
}  // namespace

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ,
                                 float deltaAngleZ, float angleX, float deltaAngleX) {
    auto* p = new (std::nothrow) OrbitCamera();
    if (p) {
        p->_radius = radius;
        p->_deltaRadius = deltaRadius;
        p->_angleZ = angleZ;
        p->_deltaAngleZ = deltaAngleZ;
        p->_angleX = angleX;
        p->_deltaAngleX = deltaAngleX;
    }
    return finish(p, p && p->initWithDuration(duration));
}

OrbitCamera* OrbitCamera::clone() const {
    return withTag(create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX),
                   this);
}

// Begins with the values the forward orbit ends on and negates the changes: a radius of 1 growing
// by 2 becomes a radius of 3 shrinking by 2.
OrbitCamera* OrbitCamera::reverse() const {
    return create(_duration, _radius + _deltaRadius, -_deltaRadius, _angleZ + _deltaAngleZ, -_deltaAngleZ,
                  _angleX + _deltaAngleX, -_deltaAngleX);
}

void OrbitCamera::update(float t) {
    if (!_target) return;
    // Creates the record on the first update and overwrites it afterwards. The action does not
    // change the node itself; the values are fetched with getOrbit(). The record outlives the
    // action and stays until clearOrbit() or clearAllOrbits().
    State& s = orbitRecords()[_target];
    s.radius = _radius + _deltaRadius * t;
    s.angleZ = _angleZ + _deltaAngleZ * t;
    s.angleX = _angleX + _deltaAngleX * t;
}

bool OrbitCamera::getOrbit(const Node* node, State& out) {
    auto it = orbitRecords().find(node);
    // With no record the result is false and out keeps its previous content.
    if (it == orbitRecords().end()) return false;
    out = it->second;
    return true;
}

// The records are keyed by address and do not keep the node alive, so an old record would be found
// again for a new node created at the same address.
void OrbitCamera::clearOrbit(const Node* node) {
    auto& records = orbitRecords();
    if (!records.empty()) records.erase(node);
}

void OrbitCamera::clearAllOrbits() {
    orbitRecords().clear();
}

// ---- Animate ----

Animate* Animate::create(Animation* animation) {
    auto* p = new (std::nothrow) Animate();
    return finish(p, p && p->initWithAnimation(animation));
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    animation->retain();
    _animation = animation;
    const float total = animation->getTotalDelayUnits();
    float accumulated = 0;
    for (const Animation::Frame& f : animation->getFrames()) {
        // The point within one loop, from 0 to 1, at which a frame appears. Delay units of 1, 2
        // and 1 give 0, 0.25 and 0.75; if the units add up to nothing, all frames are due at once.
        _splitTimes.push_back(total > 0 ? accumulated / total : 0.0f);
        accumulated += f.delayUnits;
    }
    // The duration covers all loops, so update() has to split t back into a loop number and a
    // place within the loop.
    return ActionInterval::initWithDuration(animation->getDuration() *
                                            static_cast<float>(animation->getLoops()));
}

Animate::~Animate() {
    if (_originalFrame) _originalFrame->release();
    if (_animation) _animation->release();
}

Animate* Animate::clone() const {
    // The Animation is copied as well, so a later change to the original does not reach the clone.
    Animation* copy = _animation->clone();
    return copy ? withTag(create(copy), this) : nullptr;
}

Animate* Animate::reverse() const {
    // Builds a new animation with the frames in opposite order, each keeping its own delay, and
    // leaves the original untouched.
    Animation* r = Animation::create();
    if (!r) return nullptr;
    const auto& frames = _animation->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        r->addSpriteFrame(it->spriteFrame, it->delayUnits);
    r->setDelayPerUnit(_animation->getDelayPerUnit());
    r->setLoops(_animation->getLoops());
    r->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(r);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A start without a stop in between would otherwise leak the frame retained by the previous
    // run.
    if (_originalFrame) {
        _originalFrame->release();
        _originalFrame = nullptr;
    }
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite && _animation->getRestoreOriginalFrame()) {
        _originalFrame = sprite->getSpriteFrame();
        // Retained because the sprite is about to show other frames and may let go of this one.
        if (_originalFrame) _originalFrame->retain();
    }
    _nextFrame = 0;
    _executedLoops = 0;
    _currentFrame = -1;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    // The frame is put back while _target is still set; the base stop() below clears it.
    if (sprite && _animation->getRestoreOriginalFrame() && _originalFrame)
        sprite->setSpriteFrame(_originalFrame);
    if (_originalFrame) {
        _originalFrame->release();
        _originalFrame = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    double local = 1.0;  // the last step shows the frames up to the last one
    if (t < 1.0f) {
        const double loopsDone = static_cast<double>(t) * _animation->getLoops();
        const auto loopNumber = static_cast<unsigned>(loopsDone);
        // A new loop begins at the first frame again. With 2 loops, t = 0.6 gives 1.2 loops: loop
        // 1, at 0.2 of its length. Frames of the old loop that had not been shown by then are
        // skipped.
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops = loopNumber;
        }
        local = loopsDone - loopNumber;
    }
    // Continues after the last frame shown, so a frame is set once per loop and not at every
    // update. If a long step makes several frames due, they are set in turn and the last one stays
    // visible.
    for (size_t i = _nextFrame; i < frames.size(); ++i) {
        if (_splitTimes[i] <= local) {
            sprite->setSpriteFrame(frames[i].spriteFrame);
            _currentFrame = static_cast<int>(i);
            _nextFrame = i + 1;
        } else {
            break;
        }
    }
}

}  // namespace eng
