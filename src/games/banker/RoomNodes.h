// The small widget operations the betting-room scenes use on their layouts: a lookup by name
// through the whole tree, text of a label of either kind, visibility, the enabled and bright state,
// a release handler, a blinking action, a protocol text up to its first zero and the rooms' toast.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Actions.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace banker::nodes {

template <class T = eng::Node>
T* find(eng::Node* node, const char* name) {
    return node ? dynamic_cast<T*>(NodeHelper::GetChildByNameRecursion(node, name)) : nullptr;
}

inline void setText(eng::Node* node, const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node))
        t->setString(value);
    else if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node))
        a->setString(value);
}

inline std::string textOfLabel(eng::Node* node) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) return t->getString();
    if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node)) return a->getString();
    return std::string();
}

inline void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

inline void enable(eng::Node* node, bool enabled, bool bright) {
    if (auto* w = dynamic_cast<eng::ui::Widget*>(node)) {
        w->setEnabled(enabled);
        w->setBright(bright);
    }
}

inline void enable(eng::Node* node, bool enabled) {
    enable(node, enabled, enabled);
}

inline void onRelease(eng::Node* node, std::function<void()> fn) {
    auto* w = dynamic_cast<eng::ui::Widget*>(node);
    if (!w) return;
    w->setTouchEnabled(true);
    w->addTouchEventListener([fn = std::move(fn)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) fn();
    });
}

// (seconds, hide, seconds, show) repeated, or (seconds, show, seconds, hide) when showFirst.
inline eng::Action* blink(float seconds, int times, bool showFirst, int tag) {
    auto* once = showFirst ? eng::Sequence::create({eng::DelayTime::create(seconds), eng::Show::create(),
                                                    eng::DelayTime::create(seconds), eng::Hide::create()})
                           : eng::Sequence::create({eng::DelayTime::create(seconds), eng::Hide::create(),
                                                    eng::DelayTime::create(seconds), eng::Show::create()});
    auto* repeat = eng::Repeat::create(once, static_cast<unsigned>(times));
    repeat->setTag(tag);
    return repeat;
}

template <class T>
std::string protoText(const T& field) {
    std::string_view v = field.View();
    size_t zero = v.find('\0');
    return std::string(zero == std::string_view::npos ? v : v.substr(0, zero));
}

// The rooms' toasts: centred, font size 42, white.
inline void toast(const std::string& line, float y = 0) {
    if (line.empty()) return;
    ToastUI::getInstance()->addMsg(line.c_str(), eng::Vec2(0, y), 42, eng::Color3B{255, 255, 255});
}

inline eng::Vec2 worldCentre(eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

// The bet sound of a light-ring room's button at place p among its panel's children:
// "music/sgj_bt<n>.ogg" with n = p + 1 for places 0-7, 7, 8, 2 for places 9, 10, 11, else 1.
inline int betSoundNumber(int place) {
    if (place >= 0 && place <= 7) return place + 1;
    switch (place) {
        case 9:
            return 7;
        case 10:
            return 8;
        case 11:
            return 2;
        default:
            return 1;
    }
}

}  // namespace banker::nodes
