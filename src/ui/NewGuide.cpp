#include "ui/NewGuide.h"

#include "core/AccountKey.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"

namespace {
struct Step {
    int sceneTag;
    int step;
    const char* panel;
    const char* hint;
    bool finishOnPanel;
};
constexpr Step kSteps[] = {
    {1111111, 1, "hall", "newguide_hall_hint", true}, {1111114, 2, "bigWheel", "newguide_hint", false},
    {1111112, 3, "solt", "newguide_hint", false},     {1111113, 4, "shark", "newguide_hint", false},
    {1111115, 5, "car", "newguide_hint", false},
};
}  // namespace

NewGuide* NewGuide::create() {
    return eng::createRef<NewGuide>();
}

bool NewGuide::init() {
    if (!Layer::init()) return false;
    setName("NewGuide");
    return true;
}

void NewGuide::createMode() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    for (const Step& s : kSteps) {
        if (s.sceneTag != scene->getTag()) continue;
        m_step = s.step;
        m_panel = s.panel;
        m_hintKey = s.hint;
        m_finishOnPanel = s.finishOnPanel;
        open();
        return;
    }
}

void NewGuide::open() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // The overlay takes its tag first, so the sweep below leaves it alone.
    setTag(kTag);
    for (;;) {
        eng::Node* other = nullptr;
        for (eng::Node* child : scene->getChildren())
            if (child != this && child->getTag() == kTag) other = child;
        if (!other) break;
        scene->removeChild(other);
    }
    if (getParent() != scene) {
        if (getParent()) removeFromParent();
        scene->addChild(this, kZOrder, kTag);
    }
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    setPosition(eng::Vec2(win.width / 2, win.height / 2));
    setVisible(true);
}

void NewGuide::close() {
    setVisible(false);
    if (getParent()) runAction(eng::RemoveSelf::create());
}

void NewGuide::finished() {
    if (m_step <= 0) return;
    auto& settings = eng::UserDefault::getInstance();
    const std::string key = getAccountKey(kStepsKey);
    int value = settings.getIntegerForKey(key.c_str(), 0);
    settings.setIntegerForKey(key.c_str(), value | (1 << (m_step - 1)));
    settings.flush();
}

bool NewGuide::isStepDone(int step) {
    int value = eng::UserDefault::getInstance().getIntegerForKey(getAccountKey(kStepsKey).c_str(), 0);
    return StringHelper::getBinaryBit(value, step) != 0;
}
