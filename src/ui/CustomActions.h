// Timed actions of the toolkit: ScrollNumberTo counts a coin label to a new amount (optionally in
// a unit such as ten thousands above a divisor), NumberChangeAction rolls a bitmap-font number and
// shortens it with the ten-thousand and hundred-million units, FadeAllChildrenOut fades a node with
// all its descendants, and LoadingTo moves a loading bar to a percentage. Formats from the text
// table are used only when they take exactly the number given; otherwise the plain number shows.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Actions.h"

class ScrollNumberTo : public eng::ActionInterval {
public:
    // seconds: whole seconds; a null format means "%lld".
    static ScrollNumberTo* create(int seconds, int64_t target, const char* format = nullptr);
    void setUnit(double divisor, const std::string& unitFormat);
    void setTextFormat(const char* format);
    void resetTextFormat();

    ScrollNumberTo* clone() const override;
    ScrollNumberTo* reverse() const override { return nullptr; }
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;

    // The text for a value (format and unit rules above).
    std::string textFor(int64_t value) const;

protected:
    ScrollNumberTo() = default;

private:
    int64_t m_target = 0;
    int64_t m_start = -1;
    std::string m_format = "%lld";
    bool m_unit = false;
    double m_divisor = 1;
    std::string m_unitFormat;
};

class NumberChangeAction : public eng::ActionInterval {
public:
    static NumberChangeAction* create(int seconds, int64_t target, const std::string& suffix, int maxDigits,
                                      bool rollDown, int64_t start = 0);
    // The next step shows the target and ends the action.
    void endAction();

    NumberChangeAction* clone() const override;
    NumberChangeAction* reverse() const override { return nullptr; }
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;

    // The shortened text of a value (without the suffix).
    static std::string shortened(int64_t value, int maxDigits);

protected:
    NumberChangeAction() = default;

private:
    int64_t m_target = 0;
    int64_t m_start = -1;
    std::string m_suffix;
    int m_maxDigits = 0;
    bool m_rollDown = false;
    int64_t m_givenStart = 0;
};

class FadeAllChildrenOut : public eng::FadeTo {
public:
    // Fades to opacity 0.
    static FadeAllChildrenOut* create(float seconds);
    ~FadeAllChildrenOut() override;
    // The fade whose start opacity this one fades to.
    void setReverseAction(FadeAllChildrenOut* action);
    FadeAllChildrenOut* clone() const override;
    // A fade-in of the same duration whose reverse action is this one.
    FadeAllChildrenOut* reverse() const override;
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;

protected:
    FadeAllChildrenOut() = default;

private:
    FadeAllChildrenOut* m_reverse = nullptr;  // retained
};

class LoadingTo : public eng::ActionInterval {
public:
    static LoadingTo* create(float seconds, float percent);
    LoadingTo* clone() const override;
    LoadingTo* reverse() const override { return nullptr; }
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;

protected:
    LoadingTo() = default;

private:
    float m_target = 0;
    float m_start = 0;
};
