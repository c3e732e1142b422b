/*
 * Interval actions that animate a number in a label, the opacity of a node tree or the percentage
 * of a loading bar. They share one path: create sets the duration and hands back an autoreleased
 * action, startWithTarget settles the starting value, and update turns the progress t into an
 * in-between value and writes it to the node. The two number actions share interpolate and use a
 * start of -1 to mean that no starting value has been read yet.
 */
#include "ui/CustomActions.h"

#include <cmath>
#include <cstdlib>

#include "core/GameText.h"
#include "core/Saturate.h"
#include "core/StringHelper.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

namespace {

constexpr size_t kTextCapacity = 127;

std::string labelText(eng::Node* node) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) return t->getString();
    if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node)) return a->getString();
    return {};
}

bool setLabelText(eng::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) {
        t->setString(text);
        return true;
    }
    if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node)) {
        a->setString(text);
        return true;
    }
    return false;
}

// The fraction is cut towards zero: from 100 to 110 at t = 0.25 gives 102.5, so 102, and from 0 to
// -5 at t = 0.5 gives -2.
int64_t interpolate(int64_t start, int64_t target, float t) {
    // In doubles throughout: the distance of two far-apart amounts does not fit 64 bits, and the
    // result is clamped back into them.
    const double from = static_cast<double>(start);
    const double v = from + (static_cast<double>(target) - from) * static_cast<double>(t);
    return core::clampedCast<int64_t>(std::trunc(v));
}

template <class T>
T* made(T* action, float duration) {
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

// Every descendant gets the same absolute value, so differences in opacity between the children
// are overwritten.
void setOpacityDeep(eng::Node* node, uint8_t opacity) {
    node->setOpacity(opacity);
    for (eng::Node* child : node->getChildren()) setOpacityDeep(child, opacity);
}

}  // namespace

// ---- ScrollNumberTo --------------------------------------------------------------------------

ScrollNumberTo* ScrollNumberTo::create(int seconds, int64_t target, const char* format) {
    auto* action = made(new ScrollNumberTo(), static_cast<float>(seconds));
    action->m_target = target;
    action->setTextFormat(format);
    return action;
}

void ScrollNumberTo::setUnit(double divisor, const std::string& unitFormat) {
    m_unit = true;
    m_divisor = divisor;
    m_unitFormat = unitFormat;
}

void ScrollNumberTo::setTextFormat(const char* format) {
    m_format = format ? format : "%lld";
}

void ScrollNumberTo::resetTextFormat() {
    m_format = "%lld";
}

ScrollNumberTo* ScrollNumberTo::clone() const {
    auto* copy = made(new ScrollNumberTo(), getDuration());
    copy->m_target = m_target;
    copy->setTag(getTag());
    return copy;
}

void ScrollNumberTo::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // Read once, so starting the same action again keeps its first start value. Parsing stops at
    // the first character that is not part of a number: "12.7k" gives 12, and a text without a
    // leading number, or a node that is no label, gives 0.
    if (m_start == -1) {
        const std::string text = labelText(target);
        m_start = static_cast<int64_t>(std::trunc(std::strtod(text.c_str(), nullptr)));
    }
}

std::string ScrollNumberTo::textFor(int64_t value) const {
    std::string text;
    // The unit applies only above the divisor: with 1000, a value of 2500 passes 2.5 to the unit
    // format, while 1000 itself keeps the plain one. The unit format therefore receives a double
    // and the plain format a long long.
    if (m_unit && static_cast<double>(value) > m_divisor && m_divisor != 0) {
        text = StringHelper::FormatOne(m_unitFormat.c_str(), static_cast<double>(value) / m_divisor);
    } else {
        text = StringHelper::FormatOne(m_format.c_str(), static_cast<long long>(value));
    }
    if (text.empty()) text = std::to_string(value);
    return StringHelper::CutUTF8(text, kTextCapacity);
}

void ScrollNumberTo::update(float t) {
    setLabelText(getTarget(), textFor(interpolate(m_start, m_target, t)));
}

// ---- NumberChangeAction ----------------------------------------------------------------------

NumberChangeAction* NumberChangeAction::create(int seconds, int64_t target, const std::string& suffix,
                                               int maxDigits, bool rollDown, int64_t start) {
    auto* action = made(new NumberChangeAction(), static_cast<float>(seconds));
    action->m_target = target;
    action->m_suffix = suffix;
    action->m_maxDigits = maxDigits;
    action->m_rollDown = rollDown;
    action->m_givenStart = start;
    return action;
}

// Only moves the elapsed time to the end; the label is not written here.
void NumberChangeAction::endAction() {
    _elapsed = getDuration();
}

NumberChangeAction* NumberChangeAction::clone() const {
    auto* copy =
        create(static_cast<int>(getDuration()), m_target, m_suffix, m_maxDigits, m_rollDown, m_givenStart);
    // create takes whole seconds, so a duration of 2.5 would become 2 without this.
    copy->setDuration(getDuration());
    copy->m_start = m_start;
    copy->setTag(getTag());
    return copy;
}

void NumberChangeAction::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // A given start of 0 means that none was given, and the label's own text is read instead.
    if (m_givenStart != 0) {
        m_start = m_givenStart;
        return;
    }
    if (m_start != -1) return;
    auto* label = dynamic_cast<eng::ui::TextBMFont*>(target);
    if (!label) return;
    const std::string text = label->getString();
    GameText* texts = GameText::getInstance();
    const std::string yi = texts->getText("number_uint_y");
    const std::string wan = texts->getText("number_uint_w");
    int64_t multiplier = 1;
    // The empty checks matter because find reports an empty string as present in any text, which
    // would apply the multiplier to plain numbers.
    if (!yi.empty() && text.find(yi) != std::string::npos)
        multiplier = 100000000;
    else if (!wan.empty() && text.find(wan) != std::string::npos)
        multiplier = 10000;
    // Parsing stops at the unit, which the multiplier then restores: 3.5 with the smaller unit
    // gives 35000.
    if (text.find('.') != std::string::npos) {
        const float v = std::strtof(text.c_str(), nullptr) * static_cast<float>(multiplier);
        m_start = static_cast<int64_t>(v);
    } else {
        m_start = std::strtoll(text.c_str(), nullptr, 10) * multiplier;
    }
}

// Cuts digits without rounding, and maxDigits also counts the point and the unit, hence the 2
// taken off. With maxDigits 6, 1234567 has d = 3 and f = 1 and becomes 123.4 plus the smaller
// unit; with 5, f is 0 and only 123 plus the unit remains. The 8 and 4 digits dropped must match
// the multipliers in startWithTarget. A maxDigits of 0 or less turns shortening off.
std::string NumberChangeAction::shortened(int64_t value, int maxDigits) {
    const std::string s = std::to_string(value);
    const int length = static_cast<int>(s.size());
    if (maxDigits <= 0 || length <= maxDigits) return s;
    GameText* texts = GameText::getInstance();
    const bool yi = length > 8;
    const std::string unit = texts->getText(yi ? "number_uint_y" : "number_uint_w");
    const int d = length - (yi ? 8 : 4);
    const std::string whole = s.substr(0, static_cast<size_t>(d));
    const int f = maxDigits - d - 2;
    if (f > 0) return whole + "." + s.substr(static_cast<size_t>(d), static_cast<size_t>(f)) + unit;
    return whole + unit;
}

void NumberChangeAction::update(float t) {
    auto* label = dynamic_cast<eng::ui::TextBMFont*>(getTarget());
    if (!label || m_start == -1) return;
    int64_t value = interpolate(m_start, m_target, t);
    // Without m_rollDown a falling number does not count down: going from 500 to 200 shows 200
    // from the first update.
    if (m_start > m_target && !m_rollDown) value = m_target;
    label->setString(shortened(value, m_maxDigits) + m_suffix);
}

// ---- FadeAllChildrenOut ----------------------------------------------------------------------

FadeAllChildrenOut* FadeAllChildrenOut::create(float seconds) {
    auto* action = made(new FadeAllChildrenOut(), seconds);
    action->_to = 0;
    return action;
}

FadeAllChildrenOut::~FadeAllChildrenOut() {
    if (m_reverse) m_reverse->release();
}

void FadeAllChildrenOut::setReverseAction(FadeAllChildrenOut* action) {
    if (action == m_reverse) return;
    // Retaining first keeps the new action alive even if the old one held its last reference.
    if (action) action->retain();
    if (m_reverse) m_reverse->release();
    m_reverse = action;
}

FadeAllChildrenOut* FadeAllChildrenOut::clone() const {
    auto* copy = create(getDuration());
    copy->_to = _to;
    copy->setTag(getTag());
    return copy;
}

FadeAllChildrenOut* FadeAllChildrenOut::reverse() const {
    auto* back = create(getDuration());
    back->_to = 255;
    // The fade-in holds this one as its reverse; this one does not hold the fade-in, so no cycle.
    back->m_reverse = const_cast<FadeAllChildrenOut*>(this);
    back->m_reverse->retain();
    return back;
}

void FadeAllChildrenOut::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    _from = target ? target->getOpacity() : 255;
    // A reversed action ends at the opacity its partner started from: if the fade-out began at
    // 180, the fade-in returns to 180, not 255. The partner must therefore have been started
    // first.
    _to = m_reverse ? m_reverse->_from : _to;
}

void FadeAllChildrenOut::update(float t) {
    eng::Node* target = getTarget();
    if (!target) return;
    double v = _from + (static_cast<double>(_to) - _from) * t;
    // An easing can push t outside 0 to 1, and converting an out-of-range double to uint8_t is
    // undefined, so the value is clamped first.
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    setOpacityDeep(target, static_cast<uint8_t>(v));
}

// ---- LoadingTo -------------------------------------------------------------------------------

LoadingTo* LoadingTo::create(float seconds, float percent) {
    auto* action = made(new LoadingTo(), seconds);
    action->m_target = percent;
    return action;
}

LoadingTo* LoadingTo::clone() const {
    auto* copy = create(getDuration(), m_target);
    copy->setTag(getTag());
    return copy;
}

void LoadingTo::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // Read at every start, so a repeated run continues from the bar's current percentage.
    if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(target)) m_start = bar->getPercent();
}

void LoadingTo::update(float t) {
    if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(getTarget()))
        bar->setPercent(m_start + (m_target - m_start) * t);
}
