#include "lobby/HallScene.h"

#include "core/HallEventTriggerManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/ui/Button.h"

HallScene* HallScene::create() {
    return eng::createRef<HallScene>();
}

bool HallScene::init() {
    if (!Scene::init()) return false;
    setName("HallScene");
    setTag(SceneTag::kHall);
    m_purchase = eng::ui::Button::create();
    if (!m_purchase) return false;
    m_purchase->setName("Button_purchase");
    addChild(m_purchase);
    updateDesignResolutionSize(false);
    return true;
}

void HallScene::registerPopupTriggers() {
    auto* queue = HallEventTriggerManager::getInstance();
    for (const char* name : kPopupEvents) {
        std::string event = name;
        // The stand-in shows nothing: each pop-up is noted and completes at once.
        queue->RegisterHallEventTrigger(
            event,
            [this, event](HallEventTriggerManager::CloseCallback done) {
                m_opened.push_back(event);
                done(event);
            },
            nullptr);
    }
}

void HallScene::onEnter() {
    Scene::onEnter();
    updateDesignResolutionSize(false);
    registerPopupTriggers();
    HallEventTriggerManager::getInstance()->OnHallEnter();
}

void HallScene::onExit() {
    HallEventTriggerManager::getInstance()->OnHallExit();
    Scene::onExit();
}
