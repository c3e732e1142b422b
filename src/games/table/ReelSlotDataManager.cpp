/*
 * Keeps the slot's values in one map by id: an entry with accessors reads and writes the player's
 * balance, a plain entry holds its own number. SetData stores and then hands the id to
 * CallDataHandler, which reads the value back before telling the handlers. The room helpers pick
 * currencies by the stored map id, and the stake check builds on them. ResetDataManger has to come
 * before handlers are registered, because it empties the entries they live in.
 */
#include "games/table/ReelSlotDataManager.h"

#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "core/Saturate.h"
#include "games/table/ReelSlotConfig.h"
#include "ui/MsgBoxUI.h"

CReelSlotDataManager* CReelSlotDataManager::GetInstance() {
    static CReelSlotDataManager instance;
    return &instance;
}

int64_t CReelSlotDataManager::GetData(ReelSlotDataId id) {
    ReelSlotData& data = m_values[id];
    return data.getter ? data.getter() : data.value;
}

// With accessors an add starts from the getter, since data.value stays unused there. Handlers get
// a fresh read, not the argument, so a setter that ignores its input reports the unchanged value.
void CReelSlotDataManager::SetData(ReelSlotDataId id, int64_t value, bool add, bool notify) {
    ReelSlotData& data = m_values[id];
    if (data.setter) {
        if (add) value = core::saturatingAdd(GetData(id), value);
        data.setter(value);
    } else {
        data.value = add ? core::saturatingAdd(data.value, value) : value;
    }
    if (notify) CallDataHandler(id);
}

void CReelSlotDataManager::RegisterDataHandler(ReelSlotDataId id, Handler handler, bool callNow) {
    m_values[id].handlers.push_back(handler);
    if (callNow && handler) handler(GetData(id));
}

void CReelSlotDataManager::CallDataHandler(int id) {
    if (id == 0) {
        // The ids are gathered first, so an entry that a handler adds meanwhile does not join this
        // round.
        std::vector<int> ids;
        for (const auto& entry : m_values) ids.push_back(entry.first);
        for (int each : ids) CallDataHandler(each);
        return;
    }
    // A copy: a handler may register further handlers.
    const std::vector<Handler> handlers = m_values[id].handlers;
    const int64_t value = GetData(static_cast<ReelSlotDataId>(id));
    for (const Handler& handler : handlers)
        if (handler) handler(value);
}

void CReelSlotDataManager::ResetDataManger() {
    m_values.clear();
    m_players.clear();
    DataManager* player = DataManager::getInstance();
    // Worked out at each read: with an unlock level of 3, VIP 2 gives 1 (locked) and VIP 3 gives
    // 0. Its setter is empty, so a write changes nothing.
    m_values[LinesLocked].getter = [] {
        return static_cast<int64_t>(DataManager::getInstance()->getVip() <
                                            CReelSlotConfig::GetInstance()->GetLineUnlockVipLevel()
                                        ? 1
                                        : 0);
    };
    m_values[LinesLocked].setter = [](int64_t) {};
    m_values[VipLevel].getter = [player] { return static_cast<int64_t>(player->getVip()); };
    m_values[VipLevel].setter = [player](int64_t v) { player->setVipLv(static_cast<int>(v)); };
    m_values[Coin].getter = [player] { return static_cast<int64_t>(player->getCoin()); };
    m_values[Coin].setter = [player](int64_t v) { player->setCoin(v); };
    m_values[Diamond].getter = [player] { return static_cast<int64_t>(player->getDiamond()); };
    m_values[Diamond].setter = [player](int64_t v) { player->setDiamond(v); };
    m_values[GoldLeaf].getter = [player] { return static_cast<int64_t>(player->getGoldLeaf()); };
    m_values[GoldLeaf].setter = [player](int64_t v) { player->setGoldLeaf(v); };
}

bool CReelSlotDataManager::IsNormalMap() {
    // An id never set reads 0, so until MapId is stored the diamond room's currencies apply.
    return GetData(MapId) == kCoinRoomMap;
}

int64_t CReelSlotDataManager::GetCurrentBetMoney() {
    return core::saturatingMul(GetData(LineCount), GetData(LineBet));
}

const char* CReelSlotDataManager::GetNormalMoneyFlag() {
    return IsNormalMap() ? "g" : "z";
}

const char* CReelSlotDataManager::GetSupperMoneyFlag() {
    return IsNormalMap() ? "z" : "j";
}

int64_t CReelSlotDataManager::GetCurrentRoundNormalWinNum() {
    return GetData(IsNormalMap() ? RoundCoinWin : RoundDiamondWin);
}

int64_t CReelSlotDataManager::GetCurrentRoundSupperWinNum() {
    return GetData(IsNormalMap() ? RoundDiamondWin : RoundGoldLeafWin);
}

int64_t CReelSlotDataManager::GetCurrentNormalMoneyNum() {
    return GetData(IsNormalMap() ? Coin : Diamond);
}

bool CReelSlotDataManager::CheckEnableRoundPlay() {
    if (GetData(FreePlayCount) > 0) return true;
    const int64_t balance = GetCurrentNormalMoneyNum();
    const int64_t stake = GetCurrentBetMoney();
    if (balance >= stake) return true;
    // A stake of 900 against a balance of 250 offers 650.
    MsgBoxUI::showQuickRechargeMsgBox(core::saturatingSub(stake, balance),
                                      IsNormalMap() ? GoodsManager::kMoney : GoodsManager::kDiamond);
    return false;
}

int CReelSlotDataManager::GetRollerLineStopItemIndex(int reel) const {
    auto it = m_stops.find(reel);
    // 0 also stands for a reel without a stop; IsPlayRequestRespose tells whether all have
    // arrived.
    return it == m_stops.end() ? 0 : it->second;
}
