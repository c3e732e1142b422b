// The shape shared by the games' stand-in scenes until the games exist: a named, tagged scene that
// keeps the enter-data message it was filled from, holds the widgets other parts press or animate
// (a recharge button, a coin label) and sets the hall's design resolution when entered.
#pragma once

#include <memory>
#include <string>

#include "core/ProcessSettings.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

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
    }

protected:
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
};

// Makes the scene, fills it from the message and hands it out (null when either step fails).
template <class SceneT, class EnterMsg>
SceneT* enterGameScene(const EnterMsg& msg) {
    SceneT* scene = SceneT::create();
    if (!scene || !scene->initEnterMsg(msg)) return nullptr;
    return scene;
}
