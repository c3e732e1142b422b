/*
 * Builds the menu in two steps, positions its entries and runs their slides. The animation flag
 * has to be set before the layout is loaded, because the first positioning already depends on it:
 * animated entries wait below the bottom edge, the others are stacked at once. Opening and closing
 * go through showAnima when animated, and the base's close then runs from the end of one entry's
 * slide. Without a root widget the entries are skipped and close goes straight to the base.
 */
#include "lobby/MoreUI.h"

#include <cmath>

#include "core/DataManager.h"
#include "core/PluginLoader.h"
#include "engine/Actions.h"
#include "ui/NodeHelper.h"

namespace {
constexpr long long kBindPhoneFeature = 1LL << 19;
}

MoreUI* MoreUI::create(bool animated) {
    auto* ui = new MoreUI();
    if (ui->init(animated) && ui->init()) {
        ui->autorelease();
        return ui;
    }
    delete ui;
    return nullptr;
}

bool MoreUI::init(bool animated) {
    m_animated = animated;
    return true;
}

bool MoreUI::init() {
    if (!Layout::init()) return false;
    initWithFile(kLayout);
    initUI();
    setSwitchAnimType(kNone);
    return true;
}

void MoreUI::initUI() {
    eng::ui::Widget* root = getRootWidget();
    if (!root) return;
    // Recorded before the bind button below may be hidden, so the tag can name an entry that is no
    // longer visible when the menu closes; showAnima looks it up again for that reason.
    m_lastVisibleTag = -1;
    for (eng::Node* entry : root->getChildren())
        if (entry->isVisible()) m_lastVisibleTag = entry->getTag();
    initalPosition();
    root->setTouchEnabled(true);
    root->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) close();
    });
    if (auto* bind = NodeHelper::find<eng::ui::Widget>(this, "Button_bindmobile"))
        bind->setVisible(!PluginLoader::getInstance()->getLoginPluginName().empty() &&
                         !DataManager::getInstance()->disableFuncMask(kBindPhoneFeature));
}

// Animated, hidden entries are parked and counted too, so the entry count is that of all the
// root's children. Unanimated, hidden ones take no room: visible heights 80 and 100 give positions
// 0 and 80.
void MoreUI::initalPosition() {
    eng::ui::Widget* root = getRootWidget();
    if (!root) return;
    if (m_animated) {
        m_entryCount = 0;
        for (eng::Node* entry : root->getChildren()) {
            entry->setPositionY(-entry->getContentSize().height);
            ++m_entryCount;
        }
        return;
    }
    float y = 0.f;
    for (eng::Node* entry : root->getChildren()) {
        if (!entry->isVisible()) continue;
        entry->setPositionY(y);
        y += entry->getContentSize().height;
    }
}

void MoreUI::showAnima(int type) {
    eng::ui::Widget* root = getRootWidget();
    if (!root) {
        if (type == kSlideOut) UIBase::close();
        return;
    }
    if (type == kSlideIn) {
        int target = 0;
        for (eng::Node* entry : root->getChildren()) {
            if (!entry->isVisible()) continue;
            const int y = target;
            // The target grows before the two skips below, so an entry already sliding or in place
            // still reserves its height for those after it.
            target += static_cast<int>(entry->getContentSize().height);
            if (entry->getActionByTag(entry->getTag())) continue;
            if (entry->getPositionY() == static_cast<float>(y)) continue;
            const float x = entry->getPositionX();
            // The entry jumps up by kRise, overshoots its target by the same amount and settles:
            // for target 80 it goes to 110, then back to 80.
            auto* slide =
                eng::Sequence::create(eng::MoveBy::create(0.f, eng::Vec2(0, kRise)),
                                      eng::MoveTo::create(0.3f, eng::Vec2(x, y + kRise)),
                                      eng::MoveTo::create(0.15f, eng::Vec2(x, static_cast<float>(y))));
            slide->setTag(entry->getTag());
            entry->runAction(slide);
        }
        return;
    }
    // The base's close runs when the entry that was last visible at build time has left; when that
    // entry has been hidden since, the last entry visible now closes the menu instead, and with no
    // visible entry at all the menu closes at once.
    eng::Node* closer = nullptr;
    for (eng::Node* entry : root->getChildren())
        if (entry->isVisible()) closer = entry;
    for (eng::Node* entry : root->getChildren())
        if (entry->isVisible() && entry->getTag() == m_lastVisibleTag) closer = entry;
    if (!closer) {
        UIBase::close();
        return;
    }
    for (eng::Node* entry : root->getChildren()) {
        // An entry already on its way out keeps its running slide, so a second close does not
        // restart it or queue another base close.
        if (!entry->isVisible() || entry->getActionByTag(entry->getTag() + 1)) continue;
        const eng::Vec2 at = entry->getPosition();
        std::vector<eng::FiniteTimeAction*> steps{
            eng::MoveTo::create(0.15f, eng::Vec2(at.x, at.y + kRise)),
            eng::MoveTo::create(0.5f, eng::Vec2(at.x, -std::floor(entry->getContentSize().height)))};
        if (entry == closer) steps.push_back(eng::CallFunc::create([this] { UIBase::close(); }));
        auto* slide = eng::Sequence::create(steps);
        slide->setTag(entry->getTag() + 1);
        entry->runAction(slide);
    }
}

void MoreUI::open() {
    UIBase::open();
    if (m_animated) showAnima(kSlideIn);
}

void MoreUI::close() {
    if (m_animated)
        showAnima(kSlideOut);
    else
        UIBase::close();
}

void MoreUI::setVisible(bool visible) {
    UIBase::setVisible(visible);
    initalPosition();
}
