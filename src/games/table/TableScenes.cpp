#include "games/table/TableScenes.h"

#include "core/ServiceRegistry.h"
#include "ui/ToastUI.h"

ThreeCardsScene* ThreeCardsScene::create() {
    return eng::createRef<ThreeCardsScene>();
}
bool ThreeCardsScene::init() {
    return initGame("ThreeCardsScene", SceneTag::kThreeCards, true, false);
}

void ThreeCardsScene::onEnter() {
    GameSceneStandIn::onEnter();
    if (ToastUI* toast = ToastUI::getInstance()) toast->setImgType(1);
}

void ThreeCardsScene::onExit() {
    if (ToastUI* toast = ToastUI::getInstance()) toast->setImgType(0);
    GameSceneStandIn::onExit();
}

GoldenMinerScene* GoldenMinerScene::create() {
    return eng::createRef<GoldenMinerScene>();
}
bool GoldenMinerScene::init() {
    return initGame("GoldenMinerScene", SceneTag::kGoldenMiner, false, false);
}

ReelSlotScene* ReelSlotScene::create() {
    return eng::createRef<ReelSlotScene>();
}
bool ReelSlotScene::init() {
    return initGame("ReelSlotScene", SceneTag::kReelSlot, false, false);
}

void registerTableStandIns() {
    GameServices& games = ServiceRegistry::get().games;
    games.enterThreeCards = [](const CSProto::CMD_ZJH_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<ThreeCardsScene>(m);
    };
    games.enterGoldenMiner = [](const CSProto::CMD_GOLDMINER_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<GoldenMinerScene>(m);
    };
    games.enterReelSlot = [](const CSProto::CMD_LABA_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<ReelSlotScene>(m);
    };
}
