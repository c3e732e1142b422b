#include "games/banker/BankerScenes.h"

#include "core/ServiceRegistry.h"

BigWheelScene* BigWheelScene::create() {
    return eng::createRef<BigWheelScene>();
}
bool BigWheelScene::init() {
    return initGame("BigWheelScene", SceneTag::kBigWheel, false, false);
}
int BigWheelScene::getServerWheelIndex(int local) {
    static const int kServer[7] = {5, 6, 1, 2, 4, 3, 8};
    return local >= 0 && local < 7 ? kServer[local] : -1;
}

SlotScene* SlotScene::create() {
    return eng::createRef<SlotScene>();
}
bool SlotScene::init() {
    return initGame("SlotScene", SceneTag::kSlot, true, true);
}

SharkScene* SharkScene::create() {
    return eng::createRef<SharkScene>();
}
bool SharkScene::init() {
    return initGame("SharkScene", SceneTag::kShark, true, true);
}

CarScene* CarScene::create() {
    return eng::createRef<CarScene>();
}
bool CarScene::init() {
    return initGame("CarScene", SceneTag::kCar, true, true);
}

HBullFightScene* HBullFightScene::create() {
    return eng::createRef<HBullFightScene>();
}
bool HBullFightScene::init() {
    return initGame("HBullFightScene", 0, false, false);
}

void registerBankerStandIns() {
    GameServices& games = ServiceRegistry::get().games;
    games.enterBigWheel = [](const CSProto::CMD_LOTTERY_ENTERSC& m) -> eng::Scene* {
        return enterGameScene<BigWheelScene>(m);
    };
    games.enterSlot = [](const CSProto::CMD_VELKORA_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<SlotScene>(m);
    };
    games.enterShark = [](const CSProto::CMD_SHARK_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<SharkScene>(m);
    };
    games.enterCar = [](const CSProto::CMD_CAR_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<CarScene>(m);
    };
    games.enterBullFight = [](const CSProto::CMD_BULL_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<HBullFightScene>(m);
    };
}
