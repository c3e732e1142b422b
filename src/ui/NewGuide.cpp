/*
 * Builds the tutorial overlay for the running scene and turns touches on it into presses of the
 * scene's own buttons. createMode picks the step from the scene's tag; buildStep fills the hint,
 * starts the highlight and opens the overlay; the touch handlers end it through finished and then
 * close. The allowed buttons and the hint height are read while the step is built, so they must be
 * set before createMode. Progress lives outside the object, as one bit per step in the stored
 * settings of the account.
 */
#include "ui/NewGuide.h"

#include "core/AccountKey.h"
#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

// Declared in the public part of the class so that the table in the unnamed namespace can use it.
// panel is the name searched for in the layout, newName the one the panel gets once it is found.
struct NewGuide::StepInfo {
    int sceneTag;
    int step;
    const char* panel;
    const char* newName;
    const char* hint;
    bool finishOnPanel;
};

namespace {

// createMode repeats these scene tags and step numbers in its switch, so a new step needs a row
// here and a case there. Numbers start at 1 because finished shifts by the number less one.
constexpr NewGuide::StepInfo kSteps[] = {
    {1111111, 1, "Panel_hall_guide", "hall", "newguide_hall_hint", true},
    {1111114, 2, "Panel_big_wheel_guide", "bigWheel", "newguide_hint", false},
    {1111112, 3, "Panel_slotmachine_guide", "solt", "newguide_hint", false},
    {1111113, 4, "Panel_shark_guide", "shark", "newguide_hint", false},
    {1111115, 5, "Panel_car_guide", "car", "newguide_hint", false},
};

const NewGuide::StepInfo* stepOf(int number) {
    for (const NewGuide::StepInfo& s : kSteps)
        if (s.step == number) return &s;
    // isStepDone uses this null to turn down numbers outside the table. The init methods
    // dereference the result unchecked, which holds because 1 to 5 all have rows.
    return nullptr;
}

using Phase = eng::ui::Widget::TouchEventType;

}  // namespace

NewGuide* NewGuide::create() {
    return eng::createRef<NewGuide>();
}

bool NewGuide::init() {
    if (!Layout::init()) return false;
    if (!initWithFile(kLayoutFile)) return false;
    setName("NewGuide");
    setSwitchAnimType(kNone);
    return true;
}

void NewGuide::closeAllSbus() {
    if (eng::ui::Widget* root = getRootWidget())
        for (eng::Node* child : root->getChildren()) child->setVisible(false);
}

void NewGuide::createMode() {
    // Hides the layout's top-level children first, so that only what buildStep makes visible again
    // is seen.
    closeAllSbus();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    switch (scene->getTag()) {
        case 1111111:
            m_step = 1;
            initHallGuide();
            break;
        case 1111114:
            m_step = 2;
            initBigWheelGuide();
            break;
        case 1111112:
            m_step = 3;
            initSlotMachineGuide();
            break;
        case 1111113:
            m_step = 4;
            initSharkGuide();
            break;
        case 1111115:
            m_step = 5;
            initCarGuide();
            break;
        default:
            return;
    }
    // On a new overlay this is still null when buildStep found no panel, and then there is nothing
    // to listen on.
    if (m_guidePanel) {
        m_guidePanel->setTouchEnabled(true);
        m_guidePanel->addTouchEventListener(
            [this](eng::Ref*, Phase phase) { onPanelTouch(static_cast<int>(phase)); });
    }
}

void NewGuide::initHallGuide() {
    buildStep(*stepOf(1));
}
void NewGuide::initBigWheelGuide() {
    buildStep(*stepOf(2));
}
void NewGuide::initSlotMachineGuide() {
    buildStep(*stepOf(3));
}
void NewGuide::initSharkGuide() {
    buildStep(*stepOf(4));
}
void NewGuide::initCarGuide() {
    buildStep(*stepOf(5));
}

void NewGuide::buildStep(const StepInfo& step) {
    auto* panel = NodeHelper::find<eng::ui::Layout>(getRootWidget(), step.panel);
    if (!panel) {
        // A layout without the step's panel leaves the step out.
        m_step = 0;
        return;
    }
    m_hintKey = step.hint;
    initDefaultGuide(GameText::getInstance()->getText(step.hint));
    m_guidePanel = panel;
    m_panelName = step.newName;
    // From here on a search for step.panel no longer finds this node; it answers to the new name.
    panel->setName(step.newName);
    m_finishOnPanel = step.finishOnPanel;
    panel->setVisible(true);
    hitConvertMode(panel);
    open();
}

void NewGuide::initDefaultGuide(const std::string& text) {
    eng::ui::Widget* root = getRootWidget();
    eng::Node* guide = NodeHelper::GetChildByNameRecursion(root, "Panel_default_guide");
    if (!guide) return;
    guide->setVisible(true);
    eng::Node* image = NodeHelper::GetChildByNameRecursion(guide, "Image_hint");
    if (!image) return;
    if (eng::Node* holder = NodeHelper::GetChildByNameRecursion(image, "Panel_hint")) {
        int tag = 0;
        RichTextUI* hint = NodeHelper::getInstance()->quickCreateText(
            holder, eng::Vec2(0, 0), text, eng::Color3B::WHITE, kHintFontSize, tag, 0);
        if (hint) hint->setTouchEnabled(false);
    }
    // A height of 0 stands for "not set" and keeps the place the layout gives the bubble.
    if (m_hintY != 0.f) image->setPositionY(m_hintY);
}

void NewGuide::hitConvertMode(eng::Node* layout) {
    eng::Node* bet = NodeHelper::GetChildByNameRecursion(layout, "Panel_bet");
    if (!bet) return;
    bet->setOpacity(255);
    // Ends a pulse left by an earlier call, so that two never drive the opacity at once.
    bet->stopActionByTag(kHighlightActionTag);
    // One round takes 1.2 seconds: 0.2 waiting, 0.3 rising to 255, 0.2 waiting, 0.5 falling to
    // 100.
    eng::Action* pulse = eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(0.2f), eng::FadeTo::create(0.3f, 255),
                              eng::DelayTime::create(0.2f), eng::FadeTo::create(0.5f, 100)));
    pulse->setTag(kHighlightActionTag);
    bet->runAction(pulse);
    // Without allowed buttons the highlight still pulses, but the overlay's buttons get no
    // forwarding listener.
    if (m_allowed.empty()) return;
    for (eng::Node* child : bet->getChildren()) {
        auto* own = dynamic_cast<eng::ui::Button*>(child);
        if (!own) continue;
        own->setTouchEnabled(true);
        own->addTouchEventListener(
            [this, own](eng::Ref*, Phase phase) { onForwardTouch(own, static_cast<int>(phase)); });
    }
}

void NewGuide::onForwardTouch(eng::ui::Button* own, int phaseValue) {
    const auto phase = static_cast<Phase>(phaseValue);
    eng::ui::Button* real = nullptr;
    // The first usable button with the same tag wins, so the order of m_allowed decides between
    // equal tags.
    for (eng::ui::Button* candidate : m_allowed) {
        if (!candidate || candidate->getTag() != own->getTag() || !candidate->isEnabled() ||
            !candidate->isTouchEnabled())
            continue;
        real = candidate;
        break;
    }
    if (!real) return;
    // The real button's handler can take the overlay out of the scene; the extra reference keeps
    // this object alive until the switch is done.
    eng::RefPtr<NewGuide> keep(this);
    switch (phase) {
        case Phase::BEGAN:
            real->runTouchPhase(Phase::BEGAN);
            real->setHighlighted(true);
            break;
        case Phase::MOVED:
            real->runTouchPhase(Phase::MOVED);
            real->setHighlighted(false);
            break;
        case Phase::ENDED:
        case Phase::CANCELED:
            // Once: the overlay's button takes no further touch.
            own->setTouchEnabled(false);
            own->setEnabled(false);
            own->setBright(false);
            real->runTouchPhase(Phase::ENDED);
            real->setHighlighted(false);
            finished();
            close();
            break;
    }
}

void NewGuide::onPanelTouch(int phaseValue) {
    const auto phase = static_cast<Phase>(phaseValue);
    eng::RefPtr<NewGuide> keep(this);
    if (!m_passThrough.empty() && m_guidePanel) {
        // Tested with the point where the touch began, so a finger that slides away still sends
        // its later phases to the button it started on.
        if (eng::ui::Button* target = getHitVt(m_guidePanel->getTouchBeganPosition(), m_passThrough)) {
            target->runTouchPhase(phase);
            target->setHighlighted(phase == Phase::BEGAN);
        }
    }
    if (phase == Phase::ENDED && m_finishOnPanel) {
        finished();
        close();
    }
}

eng::ui::Button* NewGuide::getHitVt(const eng::Vec2& point,
                                    const std::vector<eng::ui::Button*>& buttons) const {
    eng::ui::Button* hit = nullptr;
    for (eng::ui::Button* button : buttons)
        if (button && button->isEnabled() && button->isTouchEnabled() && isHitVt(point, button)) hit = button;
    return hit;
}

bool NewGuide::isHitVt(const eng::Vec2& point, eng::ui::Button* button) const {
    if (!button) return false;
    const eng::Vec2 local = button->convertToNodeSpace(point);
    const eng::Size& size = button->getContentSize();
    // The edges count as inside: for a size of 100 by 50 the point (100, 50) hits and (101, 50)
    // does not.
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

void NewGuide::open() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // The overlay takes its tag first, so the sweep below leaves it alone.
    setTag(kTag);
    // Removing a child changes the list being walked, so each pass only picks one other overlay,
    // removes it after the walk and starts again. The loop ends when none is left.
    for (;;) {
        eng::Node* other = nullptr;
        for (eng::Node* child : scene->getChildren())
            if (child != this && child->getTag() == kTag) other = child;
        if (!other) break;
        scene->removeChild(other);
    }
    if (getParent() != scene) {
        // Leaving the old parent may give up the last reference, so one is held until addChild
        // takes over. Removal without cleanup keeps the highlight action that hitConvertMode has
        // already started.
        eng::RefPtr<NewGuide> keep(this);
        if (getParent()) removeFromParentAndCleanup(false);
        scene->addChild(this, kZOrder, kTag);
    }
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    setDestPos(eng::Vec2(win.width / 2, win.height / 2));
    setPosition(getDestPos());
    showOpenAnim();
}

void NewGuide::close() {
    setVisible(false);
    setTouchEnabled(false);
    setEnabled(false);
    // Hidden and disabled at once, while the removal itself is left to an action; without a parent
    // there is nothing to be removed from.
    if (getParent()) runAction(eng::RemoveSelf::create());
}

void NewGuide::finished() {
    if (m_step <= 0) return;
    auto& settings = eng::UserDefault::getInstance();
    const std::string key = getAccountKey(kStepsKey);
    const int value = settings.getIntegerForKey(key.c_str(), 0);
    // Step 3 gives 1 << 2 = 4, so a stored 1 becomes 5. The OR keeps the other steps' bits and
    // makes a second call for the same step harmless.
    settings.setIntegerForKey(key.c_str(), value | (1 << (m_step - 1)));
    settings.flush();
}

bool NewGuide::isStepDone(int step) {
    if (!stepOf(step)) return false;
    const int value = eng::UserDefault::getInstance().getIntegerForKey(getAccountKey(kStepsKey).c_str(), 0);
    return StringHelper::getBinaryBit(value, step) != 0;
}
