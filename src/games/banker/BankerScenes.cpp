#include "games/banker/BankerScenes.h"

#include "core/ServiceRegistry.h"
#include "net/MsgHelper.h"

namespace {
// Tutorial steps of the rooms.
constexpr int kSharkStep = 4;
constexpr int kCarStep = 5;
}  // namespace

SharkScene* SharkScene::create() {
    return eng::createRef<SharkScene>();
}
bool SharkScene::init() {
    return initGame("SharkScene", SceneTag::kShark, true, true) && addBetPanel(12, kSharkStep);
}

CarScene* CarScene::create() {
    return eng::createRef<CarScene>();
}
bool CarScene::init() {
    return initGame("CarScene", SceneTag::kCar, true, true) && addBetPanel(8, kCarStep);
}

void registerBankerStandIns() {
    GameServices& games = ServiceRegistry::get().games;
    registerBigWheelScene();
    registerSlotScene();
    games.enterShark = [](const CSProto::CMD_SHARK_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<SharkScene>(m);
    };
    games.enterCar = [](const CSProto::CMD_CAR_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<CarScene>(m);
    };
    registerBullFightScene();
}
