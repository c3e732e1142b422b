/*
 * Links the reel slot's network messages with the shared data store and the spin controller. The
 * enter answer is stored first and fixes the table id; spin answers, pool refreshes and awards are
 * then matched against that id, while players entering or leaving the view get no table check. A
 * spin answer goes through the controller before its stops, wins and award lines are stored, and
 * it is dropped when no spin is out. Observers are registered with this object as target and
 * removed by that same target.
 */
#include "games/table/CReelSlotMessageHandler.h"

#include <string>

#include "core/Log.h"
#include "core/TalkingDataHelper.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/TableNodes.h"
#include "net/MsgHelper.h"

namespace {

using Data = CReelSlotDataManager;

Data* store() {
    return CReelSlotDataManager::GetInstance();
}

using table::textOf;

}  // namespace

CReelSlotMessageHandler::CReelSlotMessageHandler() {
    // After a purchase the balance labels show what DataManager holds.
    m_buyListener =
        eng::EventDispatcher::getInstance().addCustomEventListener("buy_money_succ", [](eng::EventCustom&) {
            store()->CallDataHandler(Data::Coin);
            store()->CallDataHandler(Data::Diamond);
        });
}

// The observers' callbacks capture this, so they have to be gone before the object is.
CReelSlotMessageHandler::~CReelSlotMessageHandler() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    if (m_buyListener != eng::kNoListener)
        eng::EventDispatcher::getInstance().removeEventListener(m_buyListener);
}

// Does nothing until SetObserve has supplied a function, so that call has to come before
// OnInitMessageHander. Passing this as the target is what lets deleteAllObserverByTarget find the
// registrations again.
void CReelSlotMessageHandler::observe(int cmd, MsgDispatcher::Callback callback) {
    if (m_observe) m_observe(cmd, std::move(callback), this);
}

void CReelSlotMessageHandler::OnInitMessageHander(const CSProto::CMD_LABA_ENTERDATASC& msg) {
    // Stored before the observers exist, because otherTable compares later messages with the
    // TableId set here.
    OnEnterMessage(msg);
    observe(2001, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        OnPlayOneRoundMessage(p.Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDSC>());
    });
    observe(2002, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        OnRefreshGameMessage(p.Body<CSProto::CMD_LABA_REFRESHDATASC>());
    });
    observe(205, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        OnPlayerEnter(p.Body<CSProto::CMD_NTF_ENTERVIEWSC>());
    });
    observe(206, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        OnPlayerExit(p.Body<CSProto::CMD_NTF_LEAVEVIEWSC>());
    });
    observe(2003, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        OnUpdatePlayerState(p.Body<CSProto::CMD_LABA_PLAYER_AWARDINFOSC>());
    });
}

void CReelSlotMessageHandler::OnResetMessageHander() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

// FreePlayCount 3, LineCount 9 and LineBet 100 go out as (1, 9, 100). The free count is not
// lowered here; the answer brings the new one. LineCount has to fit one byte: 300 would be sent as
// 44.
void CReelSlotMessageHandler::SendPlayOneRoundMessage() {
    const uint8_t freePlay = store()->GetData(Data::FreePlayCount) > 0 ? 1 : 0;
    const auto lines = static_cast<uint8_t>(store()->GetData(Data::LineCount) & 0xFF);
    const auto bet = static_cast<int32_t>(store()->GetData(Data::LineBet));
    MsgHelper::SendLabaPlayOneRound(freePlay, lines, bet);
    TalkingDataHelper::getInstance()->login();
}

bool CReelSlotMessageHandler::otherTable(int32_t tableId) const {
    return tableId != store()->GetData(Data::TableId);
}

void CReelSlotMessageHandler::OnEnterMessage(const CSProto::CMD_LABA_ENTERDATASC& msg) {
    store()->SetData(Data::MapId, msg.mapId);
    store()->SetData(Data::TableId, msg.tableId);
    store()->SetData(Data::FreePlayCount, msg.freeSpins.freeSpins);
    store()->SetData(Data::PoolValue0, msg.pools.pool1);
    store()->SetData(Data::PoolValue1, msg.pools.pool2);
    store()->SetData(Data::PoolValue2, msg.pools.pool3);
    store()->SetData(Data::PoolValue3, msg.pools.pool4);
}

void CReelSlotMessageHandler::OnRefreshGameMessage(const CSProto::CMD_LABA_REFRESHDATASC& msg) {
    if (otherTable(msg.tableId)) return;
    // Stored ahead of the pool values, so whatever reacts to a pool value already finds the new
    // roll time.
    store()->SetData(Data::PoolRollTime, msg.refresh.panelValue);
    store()->SetData(Data::PoolValue0, msg.refresh.pool1);
    store()->SetData(Data::PoolValue1, msg.refresh.pool2);
    store()->SetData(Data::PoolValue2, msg.refresh.pool3);
    store()->SetData(Data::PoolValue3, msg.refresh.pool4);
}

void CReelSlotMessageHandler::OnPlayOneRoundMessage(const CSProto::CMD_LABA_PLAY_ONE_ROUNDSC& msg) {
    if (otherTable(msg.tableId)) return;
    CReelSlotController* flow = CReelSlotController::GetInstance();
    if (!flow->IsSpinOut()) {
        Log::log(Log::kWarn, "reel slot: a spin answer while no spin is out is dropped (result %d)",
                 static_cast<int>(msg.accepted));
        return;
    }
    // The controller hears of a refusal too; the return below then leaves the previous round's
    // results in the store.
    flow->OnSpinAnswered(msg.accepted != 0);
    if (msg.accepted == 0) return;
    const std::string_view stops = msg.stops.View();
    // A byte's position is its reel stop index; the cast to uint8_t keeps a byte such as 200 from
    // turning negative.
    for (size_t i = 0; i < stops.size(); ++i)
        store()->SetRollerLineStopItemIndex(static_cast<int>(i), static_cast<uint8_t>(stops[i]));
    store()->SetData(Data::FreePlayCount, msg.freeSpins.freeSpins);
    // With win1 500 and win2 3, a normal map shows 500 and another map 3; both amounts are still
    // stored separately below.
    store()->SetData(Data::RoundWinShown, store()->IsNormalMap() ? msg.win1 : msg.win2, false, false);
    store()->SetData(Data::RoundCoinWin, msg.win1, false, false);
    store()->SetData(Data::RoundDiamondWin, msg.win2, false, false);
    store()->SetData(Data::RoundGoldLeafWin, msg.win3, false, false);
    store()->SetData(Data::AwardLevel, msg.awardEffect, false, false);
    store()->SetData(Data::BigWinFlag, msg.panelFlag, false, false);
    std::vector<CReelSlotDataManager::AwardLineInfo> lines;
    for (const CSProto::LaBaAwardLineData& line : msg.lines) lines.push_back({line.line, line.length});
    store()->SetAwardLineInfo(std::move(lines));
}

void CReelSlotMessageHandler::OnUpdatePlayerState(const CSProto::CMD_LABA_PLAYER_AWARDINFOSC& msg) {
    if (otherTable(msg.tableId)) return;
    // Either condition is enough: flag 0 with awardEffect 1 plays nothing, flag 0 with awardEffect
    // 2 plays.
    if (msg.flag != 0 || msg.awardEffect >= 2)
        CReelSlotController::GetInstance()->PlayBigWinAnimation(static_cast<int>(msg.player));
}

void CReelSlotMessageHandler::OnPlayerEnter(const CSProto::CMD_NTF_ENTERVIEWSC& msg) {
    for (const CSProto::OBJ_ENTERVIEW& o : msg.objects) {
        // Objects without a portrait of their own are still added, with an empty text, so
        // OnPlayerExit can remove them by the same id.
        const bool own = o.kind == 2 && o.player.hasPortrait != 0;
        store()->AddPlayerInfo(static_cast<int>(o.objId),
                               own ? textOf(o.player.portraitUrl.View()) : std::string());
    }
    // Written once after the loop, when the player list is complete.
    store()->SetData(Data::PlayersChanged, 1);
}

void CReelSlotMessageHandler::OnPlayerExit(const CSProto::CMD_NTF_LEAVEVIEWSC& msg) {
    for (const CSProto::OBJ_LEAVEVIEW& o : msg.objects) store()->RemovePlayer(static_cast<int>(o.objId));
    store()->SetData(Data::PlayersChanged, 0);
}
