#include "lobby/MainMenuScene.h"

#include "core/ProcessSettings.h"
#include "engine/Director.h"

MainMenuScene* MainMenuScene::create() {
    return eng::createRef<MainMenuScene>();
}

bool MainMenuScene::init() {
    if (!Scene::init()) return false;
    setName("MainMenuScene");
    auto* director = eng::Director::getInstance();
    if (!director->getNotificationNode()) {
        eng::Node* top = eng::Node::create();
        if (!top) return false;
        top->setContentSize(director->getWinSize());
        top->onEnter();
        director->setNotificationNode(top);
    }
    return true;
}

void MainMenuScene::onEnter() {
    Scene::onEnter();
    updateDesignResolutionSize(false);
}

void MainMenuScene::onExit() {
    Scene::onExit();
    updateDesignResolutionSize(false);
}

void MainMenuScene::setStatus(int status) {
    m_status = status;
}
