// Easing curves and the ease actions that wrap an interval action and reshape its time.
// The curve functions (eng::tweenfunc) are plain maps of t in [0, 1]; each ease action feeds
// its inner action curve(t) instead of t. Curves as used by the dialogs, coin flights and rewards.
#pragma once

#include "engine/Action.h"

namespace eng {

namespace tweenfunc {
// Overshoot of the back curves.
constexpr float kBackOvershoot = 1.70158f;
// Default period of the elastic curves.
constexpr float kElasticPeriod = 0.3f;

float easeIn(float t, float rate);     // t^rate
float easeOut(float t, float rate);    // t^(1/rate)
float easeInOut(float t, float rate);  // t^rate on the first half, mirrored on the second
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float bounceIn(float t);
float bounceOut(float t);  // four falling hops, the last landing at 1
float bounceInOut(float t);
}  // namespace tweenfunc

// Base of the ease actions: runs the inner action with a reshaped time.
class ActionEase : public ActionInterval {
public:
    ActionInterval* getInnerAction() const { return _inner; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;

protected:
    ActionEase() = default;
    ~ActionEase() override;
    bool initWithAction(ActionInterval* action);
    // The time the inner action sees for the outer time t.
    virtual float ease(float t) const = 0;

    ActionInterval* _inner = nullptr;
};

// Ease with a rate (power curves).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

protected:
    bool initWithAction(ActionInterval* action, float rate);
    float _rate = 1.0f;
};

class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    EaseIn* reverse() const override;  // EaseIn of the reversed inner action with rate 1 / rate
protected:
    float ease(float t) const override { return tweenfunc::easeIn(t, _rate); }
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    EaseOut* reverse() const override;  // EaseOut of the reversed inner action with rate 1 / rate
protected:
    float ease(float t) const override { return tweenfunc::easeOut(t, _rate); }
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;

protected:
    float ease(float t) const override { return tweenfunc::easeInOut(t, _rate); }
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;
    ActionEase* reverse() const override;  // EaseBackOut of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::backIn(t); }
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    ActionEase* reverse() const override;  // EaseBackIn of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::backOut(t); }
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    EaseBackInOut* clone() const override;
    EaseBackInOut* reverse() const override;

protected:
    float ease(float t) const override { return tweenfunc::backInOut(t); }
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    EaseSineIn* clone() const override;
    ActionEase* reverse() const override;  // EaseSineOut of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::sineIn(t); }
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;
    ActionEase* reverse() const override;  // EaseSineIn of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::sineOut(t); }
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;
    EaseSineInOut* reverse() const override;

protected:
    float ease(float t) const override { return tweenfunc::sineInOut(t); }
};

// Elastic eases with a period (default 0.3).
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    bool initWithAction(ActionInterval* action, float period);
    float _period = tweenfunc::kElasticPeriod;
};

class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = tweenfunc::kElasticPeriod);
    EaseElasticIn* clone() const override;
    EaseElastic* reverse() const override;  // EaseElasticOut of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::elasticIn(t, _period); }
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = tweenfunc::kElasticPeriod);
    EaseElasticOut* clone() const override;
    EaseElastic* reverse() const override;  // EaseElasticIn of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::elasticOut(t, _period); }
};

class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = tweenfunc::kElasticPeriod);
    EaseElasticInOut* clone() const override;
    EaseElasticInOut* reverse() const override;

protected:
    float ease(float t) const override { return tweenfunc::elasticInOut(t, _period); }
};

class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action);
    EaseBounceIn* clone() const override;
    ActionEase* reverse() const override;  // EaseBounceOut of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::bounceIn(t); }
};

class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    EaseBounceOut* clone() const override;
    ActionEase* reverse() const override;  // EaseBounceIn of the reversed inner action
protected:
    float ease(float t) const override { return tweenfunc::bounceOut(t); }
};

class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action);
    EaseBounceInOut* clone() const override;
    EaseBounceInOut* reverse() const override;

protected:
    float ease(float t) const override { return tweenfunc::bounceInOut(t); }
};

}  // namespace eng
