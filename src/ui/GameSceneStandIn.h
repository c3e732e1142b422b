// The shape shared by the games' stand-in scenes until the games exist: a named, tagged scene that
// keeps the enter-data message it was filled from, holds the widgets other parts press or animate
// (a recharge button, a coin label, a bet panel with its buttons and a back button) and sets the
// hall's design resolution when entered. A room with a tutorial step opens the tutorial overlay on
// entering while that step is not done for the account.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ProcessSettings.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/NewGuide.h"

template <class EnterMsg>
class GameSceneStandIn : public eng::Scene {
public:
    // Called once, before the scene replaces the running one.
    bool fillEnterMsg(const EnterMsg& msg) {
        if (m_enterMsg) return false;
        m_enterMsg = std::make_unique<EnterMsg>(msg);
        return true;
    }
    const EnterMsg* getEnterMsg() const { return m_enterMsg.get(); }

    void onEnter() override {
        eng::Scene::onEnter();
        updateDesignResolutionSize(false);
        initNewGuide();
    }

    // Opens the tutorial overlay when the room has a step the account has not done: the bet
    // panel's buttons are the allowed ones, the back and recharge buttons pass through, and the
    // hint sits just above the bet buttons.
    void initNewGuide() {
        if (m_guideStep <= 0 || !m_betPanel || NewGuide::isStepDone(m_guideStep)) return;
        NewGuide* guide = NewGuide::create();
        if (!guide) return;
        std::vector<eng::ui::Button*> allowed;
        float top = 0.f;
        for (eng::Node* child : m_betPanel->getChildren()) {
            if (auto* button = dynamic_cast<eng::ui::Button*>(child)) {
                allowed.push_back(button);
                float edge = button->getPositionY() + button->getContentSize().height;
                if (edge > top) top = edge;
            }
        }
        std::vector<eng::ui::Button*> passThrough;
        for (const char* name : {"Button_back", "Button_recharge"})
            if (auto* button = dynamic_cast<eng::ui::Button*>(getChildByName(name)))
                passThrough.push_back(button);
        guide->setCanClickBtn(allowed);
        guide->setCanClickBtnOt(passThrough);
        guide->setHintPositionY(m_betPanel->getPositionY() + top + kHintGap);
        guide->createMode();
    }
    eng::Node* getBetPanel() const { return m_betPanel; }

protected:
    static constexpr float kHintGap = 20.f;

    // A bet panel "Panel_bet" of buttons (tags 1 to count, named "Button_bet_<tag>") and the back
    // button; step is the room's tutorial step (0: none).
    bool addBetPanel(int count, int step) {
        m_guideStep = step;
        m_betPanel = eng::Node::create();
        if (!m_betPanel) return false;
        m_betPanel->setName("Panel_bet");
        m_betPanel->setPosition(eng::Vec2(0, 100));
        addChild(m_betPanel);
        for (int i = 1; i <= count; ++i) {
            auto* button = eng::ui::Button::create();
            if (!button) return false;
            button->setName("Button_bet_" + std::to_string(i));
            button->setTag(i);
            button->setContentSize(eng::Size(80, 80));
            button->setPosition(eng::Vec2(90.f * (i - 1), 0));
            m_betPanel->addChild(button);
        }
        auto* back = eng::ui::Button::create();
        if (!back) return false;
        back->setName("Button_back");
        addChild(back);
        return true;
    }

    bool initGame(const char* name, int tag, bool withRecharge, bool withCoinLabel) {
        if (!eng::Scene::init()) return false;
        setName(name);
        if (tag) setTag(tag);
        if (withRecharge) {
            auto* button = eng::ui::Button::create();
            if (!button) return false;
            button->setName("Button_recharge");
            addChild(button);
        }
        if (withCoinLabel) {
            auto* label = eng::ui::Text::create();
            if (!label) return false;
            label->setName("Label_minecoin");
            addChild(label);
        }
        updateDesignResolutionSize(false);
        return true;
    }

private:
    std::unique_ptr<EnterMsg> m_enterMsg;
    eng::Node* m_betPanel = nullptr;
    int m_guideStep = 0;
};

// Makes the scene, fills it from the message and hands it out (null when either step fails).
template <class SceneT, class EnterMsg>
SceneT* enterGameScene(const EnterMsg& msg) {
    SceneT* scene = SceneT::create();
    if (!scene || !scene->initEnterMsg(msg)) return nullptr;
    return scene;
}
