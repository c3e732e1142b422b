#include "lobby/HallScene.h"

#include "core/DataManager.h"
#include "core/HallEventTriggerManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/ui/Button.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kWarpAnswer = 204;
constexpr int kErrorAnswer = 101;
constexpr int kRatingNotice = 931;
constexpr int kGamesBackNotice = 2200;
constexpr int kFishingMap = 1101;
constexpr int kGameUiTypeFive = 5;

eng::Node* namedNode(eng::Node* parent, const char* name, bool visible) {
    eng::Node* node = eng::Node::create();
    if (!node) return nullptr;
    node->setName(name);
    node->setVisible(visible);
    parent->addChild(node);
    return node;
}
}  // namespace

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
    m_enterAlert = namedNode(this, "Panel_enter_game_alert", false);
    m_waiting = namedNode(this, "Panel_waiting", false);
    m_chatPanel = namedNode(this, "Panel_chat", true);
    m_cards = namedNode(this, "Panel_game_cards", true);
    if (!m_enterAlert || !m_waiting || !m_chatPanel || !m_cards) return false;
    rebuildGameCards();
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

void HallScene::registerObservers() {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    m_onWarp = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        if (packet.Body<CSProto::CMD_WARPSC>().mapId == kFishingMap) closeEnterGameAlert();
    };
    m_onError = [this](const KConnectProto::packs&, const CSProto::packs&) {
        hideWaiting();
        closeEnterGameAlert();
    };
    m_onRating = [this](const KConnectProto::packs&, const CSProto::packs&) {
        DataManager::getInstance()->setRatingPromptHandled(true);
        checkRatingDialog();
    };
    m_onGamesBack = [this](const KConnectProto::packs&, const CSProto::packs&) { onGamesBack(); };
    dispatcher->addObserver(this, &m_onWarp, kProcCommand, kWarpAnswer);
    dispatcher->addObserver(this, &m_onError, kProcCommand, kErrorAnswer);
    dispatcher->addObserver(this, &m_onRating, kProcCommand, kRatingNotice);
    dispatcher->addObserver(this, &m_onGamesBack, kProcCommand, kGamesBackNotice);
}

void HallScene::onEnter() {
    Scene::onEnter();
    updateDesignResolutionSize(false);
    registerPopupTriggers();
    HallEventTriggerManager::getInstance()->OnHallEnter();
    // Entering again (after a pushed scene was popped) must not register twice.
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    registerObservers();
}

void HallScene::onExit() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    HallEventTriggerManager::getInstance()->OnHallExit();
    Scene::onExit();
}

void HallScene::showEnterGameAlert() {
    m_enterAlert->setVisible(true);
}

void HallScene::closeEnterGameAlert() {
    m_enterAlert->setVisible(false);
}

void HallScene::showWaiting() {
    m_waiting->setVisible(true);
}

void HallScene::hideWaiting() {
    m_waiting->setVisible(false);
}

void HallScene::rebuildGameCards() {
    m_cards->removeAllChildren();
    for (int i = 0; i < kGameCardCount; ++i) {
        eng::Node* card = namedNode(m_cards, ("game_card_" + std::to_string(i)).c_str(), true);
        if (!card) return;
    }
    ++m_cardBuilds;
}

void HallScene::onGamesBack() {
    for (eng::Node* card : m_cards->getChildren()) card->setVisible(true);
    m_cards->setVisible(true);
    rebuildGameCards();
    const bool chatOff = DataManager::getInstance()->disableFuncMask(kChatFuncBit);
    if (!chatOff) m_chatPanel->setVisible(true);
    adjustForUiType(kGameUiTypeFive);
}
