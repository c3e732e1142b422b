// Easing curves and ease actions.
#include "engine/Easing.h"

#include <cmath>
#include <new>

namespace eng {

namespace tweenfunc {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

// At rate 2, t = 0.5 gives 0.25, so a rate above 1 starts slowly. A rate of 1 leaves time
// unchanged.
float easeIn(float t, float rate) {
    return std::pow(t, rate);
}

// Undoes easeIn of the same rate: at rate 2, t = 0.25 gives 0.5. The rate is a divisor here, so it
// must not be zero.
float easeOut(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}

float easeInOut(float t, float rate) {
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

// Goes below 0 before it rises: the bracket is negative until t = s / (s + 1), about 0.63. At t =
// 0.5 the result is about -0.088.
float backIn(float t) {
    const float s = kBackOvershoot;
    return t * t * ((s + 1.0f) * t - s);
}

float backOut(float t) {
    const float s = kBackOvershoot;
    t -= 1.0f;
    return t * t * ((s + 1.0f) * t + s) + 1.0f;
}

// The overshoot is scaled up because each half is drawn at half height. At t = 0.5 the second
// branch runs with t = -1 and gives -0.5 + 1 = 0.5, where the first half also ends.
float backInOut(float t) {
    const float s = kBackOvershoot * 1.525f;
    t *= 2.0f;
    if (t < 1.0f) return (t * t * ((s + 1.0f) * t - s)) / 2.0f;
    t -= 2.0f;
    return (t * t * ((s + 1.0f) * t + s)) / 2.0f + 1.0f;
}

// A quarter of a cosine wave: t = 0.5 gives 1 - cos(45 degrees), about 0.293.
float sineIn(float t) {
    return 1.0f - std::cos(t * kPi / 2.0f);
}

float sineOut(float t) {
    return std::sin(t * kPi / 2.0f);
}

// Half a cosine wave, flat at both ends: t = 0.25 gives about 0.146 and t = 0.5 gives 0.5.
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

// A sine wave whose height doubles with every 0.1 of t. The guard returns exact end values, since
// the formula leaves a small remainder at t = 0. The shift s, a quarter period, puts the wave at
// its peak as t reaches 1, so the curve arrives at 1 without a jump. The period is a divisor and
// must not be zero.
float elasticIn(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    const float s = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPi * 2.0f / period);
}

// Equals 1 - elasticIn(1 - t): it leaves 0 at once, swings around 1 and fades out. The guard
// matters at t = 1, where the fading wave has not quite died away.
float elasticOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    const float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) + 1.0f;
}

// After rescaling, t runs from -1 to 1: the negative part grows as in elasticIn, the rest fades as
// in elasticOut, each at half height. At t = 0.5 the second formula gives -1 * 0.5 + 1 = 0.5, so
// the halves join.
float elasticInOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    t *= 2.0f;
    const float s = period / 4.0f;
    t -= 1.0f;
    if (t < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPi * 2.0f / period);
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) * 0.5f + 1.0f;
}

float bounceOut(float t) {
    const float k = 7.5625f;
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// bounceOut turned around in both time and value: t = 0.5 gives 1 - 0.765625 = 0.234375.
float bounceIn(float t) {
    return 1.0f - bounceOut(1.0f - t);
}

// The first half is bounceIn(2t) at half height, the second is bounceOut(2t - 1) at half height,
// raised by 0.5.
float bounceInOut(float t) {
    if (t < 0.5f) return (1.0f - bounceOut(1.0f - t * 2.0f)) * 0.5f;
    return bounceOut(t * 2.0f - 1.0f) * 0.5f + 0.5f;
}

}  // namespace tweenfunc

namespace {

// Clones keep the tag of their original.
template <class T>
T* withTag(T* copy, const Action* original) {
    // The copy is null when create refused the cloned inner action; that null goes on to the
    // caller.
    if (copy) copy->setTag(original->getTag());
    return copy;
}

// Two-step creation: autorelease on success, delete and null on failure.
template <class T>
T* finish(T* p, bool ok) {
    // Callers compute ok as "p && init", so a failed allocation also ends in the delete below,
    // which does nothing on null.
    if (p && ok) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// The cast is unchecked: the reverse of an interval action must itself be an interval action.
ActionInterval* reversedInner(const ActionInterval* inner) {
    return static_cast<ActionInterval*>(inner->reverse());
}

}  // namespace

// Gives back the reference taken in initWithAction. The inner action is still null when finish
// deletes an ease whose init failed.
ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

// The ease lasts as long as its inner action. The inner action is retained and stored only after
// both checks pass, so a failed init leaves nothing to release. Call it once per object, as the
// destructor releases once.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    if (!ActionInterval::initWithDuration(action->getDuration())) return false;
    action->retain();
    _inner = action;
    return true;
}

// Needs a non-null inner action, which create ensures by returning only eases whose init
// succeeded.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

// Stops in the opposite order to startWithTarget, so the inner action ends while the ease is still
// started.
void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// The inner action must accept times outside 0 to 1, because the back and elastic curves go past
// both ends.
void ActionEase::update(float t) {
    _inner->update(ease(t));
}

// The rate is stored unchecked; it must not be zero, since easeOut and the reverses of EaseIn and
// EaseOut divide by it.
bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    _rate = rate;
    return ActionEase::initWithAction(action);
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    _period = period;
    return ActionEase::initWithAction(action);
}

// Rate eases.
EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* p = new (std::nothrow) EaseIn();
    return finish(p, p && p->initWithAction(action, rate));
}
// Clones the inner action too, so the two eases share no running state. The other clones in these
// classes work the same way.
EaseIn* EaseIn::clone() const {
    return withTag(create(_inner->clone(), _rate), this);
}
// The inverse power: an ease of rate 2 reverses to one of rate 0.5. Unlike clone, reverse does not
// copy the tag.
EaseIn* EaseIn::reverse() const {
    return create(reversedInner(_inner), 1.0f / _rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* p = new (std::nothrow) EaseOut();
    return finish(p, p && p->initWithAction(action, rate));
}
EaseOut* EaseOut::clone() const {
    return withTag(create(_inner->clone(), _rate), this);
}
EaseOut* EaseOut::reverse() const {
    return create(reversedInner(_inner), 1.0f / _rate);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* p = new (std::nothrow) EaseInOut();
    return finish(p, p && p->initWithAction(action, rate));
}
EaseInOut* EaseInOut::clone() const {
    return withTag(create(_inner->clone(), _rate), this);
}
// Keeps the rate because the curve is symmetric: f(t) = 1 - f(1 - t), so the same curve over the
// reversed inner action retraces the motion.
EaseInOut* EaseInOut::reverse() const {
    return create(reversedInner(_inner), _rate);
}

// Back eases.
EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseBackIn();
    return finish(p, p && p->initWithAction(action));
}
EaseBackIn* EaseBackIn::clone() const {
    return withTag(create(_inner->clone()), this);
}
// Since backOut(t) = 1 - backIn(1 - t), the opposite curve over the reversed inner action plays
// the same motion backwards. The sine, elastic and bounce pairs rely on the same relation.
ActionEase* EaseBackIn::reverse() const {
    return EaseBackOut::create(reversedInner(_inner));
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseBackOut();
    return finish(p, p && p->initWithAction(action));
}
EaseBackOut* EaseBackOut::clone() const {
    return withTag(create(_inner->clone()), this);
}
ActionEase* EaseBackOut::reverse() const {
    return EaseBackIn::create(reversedInner(_inner));
}

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseBackInOut();
    return finish(p, p && p->initWithAction(action));
}
EaseBackInOut* EaseBackInOut::clone() const {
    return withTag(create(_inner->clone()), this);
}
EaseBackInOut* EaseBackInOut::reverse() const {
    return create(reversedInner(_inner));
}

// Sine eases.
EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseSineIn();
    return finish(p, p && p->initWithAction(action));
}
EaseSineIn* EaseSineIn::clone() const {
    return withTag(create(_inner->clone()), this);
}
ActionEase* EaseSineIn::reverse() const {
    return EaseSineOut::create(reversedInner(_inner));
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseSineOut();
    return finish(p, p && p->initWithAction(action));
}
EaseSineOut* EaseSineOut::clone() const {
    return withTag(create(_inner->clone()), this);
}
ActionEase* EaseSineOut::reverse() const {
    return EaseSineIn::create(reversedInner(_inner));
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseSineInOut();
    return finish(p, p && p->initWithAction(action));
}
EaseSineInOut* EaseSineInOut::clone() const {
    return withTag(create(_inner->clone()), this);
}
EaseSineInOut* EaseSineInOut::reverse() const {
    return create(reversedInner(_inner));
}

// Elastic eases.
EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    auto* p = new (std::nothrow) EaseElasticIn();
    return finish(p, p && p->initWithAction(action, period));
}
EaseElasticIn* EaseElasticIn::clone() const {
    return withTag(create(_inner->clone(), _period), this);
}
// The period is passed on; otherwise the reverse would swing at the default period.
EaseElastic* EaseElasticIn::reverse() const {
    return EaseElasticOut::create(reversedInner(_inner), _period);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* p = new (std::nothrow) EaseElasticOut();
    return finish(p, p && p->initWithAction(action, period));
}
EaseElasticOut* EaseElasticOut::clone() const {
    return withTag(create(_inner->clone(), _period), this);
}
EaseElastic* EaseElasticOut::reverse() const {
    return EaseElasticIn::create(reversedInner(_inner), _period);
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    auto* p = new (std::nothrow) EaseElasticInOut();
    return finish(p, p && p->initWithAction(action, period));
}
EaseElasticInOut* EaseElasticInOut::clone() const {
    return withTag(create(_inner->clone(), _period), this);
}
EaseElasticInOut* EaseElasticInOut::reverse() const {
    return create(reversedInner(_inner), _period);
}

// Bounce eases.
EaseBounceIn* EaseBounceIn::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseBounceIn();
    return finish(p, p && p->initWithAction(action));
}
EaseBounceIn* EaseBounceIn::clone() const {
    return withTag(create(_inner->clone()), this);
}
ActionEase* EaseBounceIn::reverse() const {
    return EaseBounceOut::create(reversedInner(_inner));
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseBounceOut();
    return finish(p, p && p->initWithAction(action));
}
EaseBounceOut* EaseBounceOut::clone() const {
    return withTag(create(_inner->clone()), this);
}
ActionEase* EaseBounceOut::reverse() const {
    return EaseBounceIn::create(reversedInner(_inner));
}

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) {
    auto* p = new (std::nothrow) EaseBounceInOut();
    return finish(p, p && p->initWithAction(action));
}
EaseBounceInOut* EaseBounceInOut::clone() const {
    return withTag(create(_inner->clone()), this);
}
EaseBounceInOut* EaseBounceInOut::reverse() const {
    return create(reversedInner(_inner));
}

}  // namespace eng
