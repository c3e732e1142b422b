#include "lobby/MainMenuScene.h"

#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/TalkingDataHelper.h"
#include "engine/Director.h"
#include "net/GameUpdater.h"
#include "proto/KConnectProto.h"
#include "ui/MsgBoxUI.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kAloginAnswer = 200;
constexpr int kUpdateBoxType = 5;  // update prompt: update and cancel
constexpr int kCommonBoxTag = 129;
}  // namespace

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
    m_onAlogin = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onAloginResult(packet.Body<CSProto::CMD_ALOGINSC>());
    };
    MsgDispatcher::getInstance()->addObserver(this, &m_onAlogin, kProcCommand, kAloginAnswer);
}

void MainMenuScene::onExit() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    Scene::onExit();
    updateDesignResolutionSize(false);
}

void MainMenuScene::onAloginResult(const CSProto::CMD_ALOGINSC& answer) {
    int result = answer.result;
    TalkingDataHelper::getInstance()->reportCustomEvent("OnALoingResult",
                                                        {{"result", std::to_string(result)}});
    if (result > 3) {
        setStatus(0);
    } else if (result == 1 || result == 2) {
        m_updateMessage = std::string(answer.message.View());
        m_packageUrl = std::string(answer.packageUrl.View());
        MsgBoxUI* box = MsgBoxUI::showRichMessage(kUpdateBoxType, m_updateMessage, 28, kCommonBoxTag);
        if (box) box->setCallback([this](int button) { onUpdateBoxButton(button); });
    }
}

void MainMenuScene::onUpdateBoxButton(int button) {
    // The update choice fetches the package from the address the login answer gave.
    if (button == MsgBoxUI::kUpdate) GameUpdater::getInstance()->downloadAndUpdateGame(m_packageUrl, "");
}

void MainMenuScene::setStatus(int status) {
    m_status = status;
}
