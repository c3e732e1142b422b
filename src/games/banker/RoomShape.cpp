#include "games/banker/RoomShape.h"

#include "core/DataManager.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Timeline.h"
#include "engine/ui/Widget.h"
#include "games/banker/RoomNodes.h"
#include "games/room/ShopOpener.h"
#include "net/MsgDispatcher.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace banker {

RoomShape::RoomShape(const RoomSpec& spec, BetBookConfig bookConfig, int countUpTag)
    : m_spec(spec),
      m_widgets(spec),
      m_book(bookConfig),
      m_wire(spec, m_book, this,
             {[this] { return m_roundId; }, [this] { return sendUnit(); }, [this] { return takesBetsNow(); },
              [this] { roundIdError(); }}),
      m_chat(spec),
      m_settle(spec, countUpTag) {}

RoomShape::~RoomShape() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    eng::EventDispatcher::getInstance().removeListenersForOwner(this);
}

bool RoomShape::loadLayout() {
    m_root = NodeHelper::CreateWidgetFromFile(m_spec.layout);
    if (!m_root) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_root->setPosition(eng::Vec2(0, (win.height - m_root->getContentSize().height) / 2));
    addChild(m_root);
    m_widgets.setRoot(m_root);
    return true;
}

void RoomShape::enterRoom() {
    eng::Audio::getInstance().playBackgroundMusic(m_spec.music, true);
    DataManager::getInstance()->setNeedDealBackDown(true);
}

void RoomShape::exitRoom() {
    eng::Audio::getInstance().stopAllEffects();
    eng::Audio::getInstance().stopBackgroundMusic();
    DataManager::getInstance()->setNeedDealBackDown(false);
}

void RoomShape::backToHall() {
    if (m_leaving) return;
    m_leaving = true;
    stopAllActions();
    auto& lobby = ServiceRegistry::get().lobby;
    eng::Scene* hall = lobby.createHallScene ? lobby.createHallScene() : nullptr;
    if (hall) eng::Director::getInstance()->replaceScene(hall);
}

void RoomShape::openMall() {
    room::openShop({this, UIBase::kNone, 100, -1, true});
}

void RoomShape::playTimeline(const char* name, std::function<void()> done) {
    if (auto* tl = eng::TimelineManager::getInstance()->getTimeline(m_spec.timeline, name)) {
        tl->play(std::move(done));
        return;
    }
    if (done) done();
}

void RoomShape::roundIdError() {
    if (m_leaving) return;
    setStatus(m_spec.statuses.roundIdError);
    m_wire.reportRoundIdError(reportMapId(), m_clock.secondsLeftByte(eng::Clock::wallSeconds()),
                              static_cast<uint32_t>(m_lastMsgId), m_lastMsgRound);
    nodes::toast(GameText::getInstance()->getText("return_hall_tip"));
    backToHall();
}

}  // namespace banker
