#include "games/banker/BankerScenes.h"

#include "core/ServiceRegistry.h"
#include "net/MsgHelper.h"

namespace {
// Tutorial steps of the rooms.
constexpr int kBigWheelStep = 2;
}  // namespace

BigWheelScene* BigWheelScene::create() {
    return eng::createRef<BigWheelScene>();
}
bool BigWheelScene::init() {
    return initGame("BigWheelScene", SceneTag::kBigWheel, false, false) &&
           addBetPanel(kAreaCount, kBigWheelStep);
}
int BigWheelScene::getServerWheelIndex(int local) {
    static const int kServer[7] = {5, 6, 1, 2, 4, 3, 8};
    return local >= 0 && local < 7 ? kServer[local] : -1;
}

bool BigWheelScene::initEnterMsg(const CSProto::CMD_LOTTERY_ENTERSC& msg) {
    if (!fillEnterMsg(msg)) return false;
    m_roundIndex = msg.round.roundId;
    if (msg.lastBetUnit != 0) m_betUnit = msg.lastBetUnit;
    return true;
}

void BigWheelScene::addPendingBet(int local, long long amount) {
    if (local >= 0 && local < kAreaCount) m_pending[local] += amount;
}

long long BigWheelScene::getPendingBet(int local) const {
    return local >= 0 && local < kAreaCount ? m_pending[local] : 0;
}

void BigWheelScene::sendBets() {
    int ids[kAreaCount];
    long long amounts[kAreaCount];
    int count = 0;
    for (int local = 0; local < kAreaCount; ++local) {
        if (m_pending[local] <= 0) continue;
        ids[count] = getServerWheelIndex(local);
        amounts[count] = m_pending[local];
        ++count;
        m_pending[local] = 0;
    }
    if (count == 0) return;
    MsgHelper::SendBetOnLottery(ids, amounts, count, m_betUnit, m_roundIndex);
}

HBullFightScene* HBullFightScene::create() {
    return eng::createRef<HBullFightScene>();
}
bool HBullFightScene::init() {
    return initGame("HBullFightScene", SceneTag::kBullFight, false, false);
}

void registerBankerStandIns() {
    GameServices& games = ServiceRegistry::get().games;
    games.enterBigWheel = [](const CSProto::CMD_LOTTERY_ENTERSC& m) -> eng::Scene* {
        return enterGameScene<BigWheelScene>(m);
    };
    registerSlotScene();
    registerSharkScene();
    registerCarScene();
    games.enterBullFight = [](const CSProto::CMD_BULL_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<HBullFightScene>(m);
    };
}
