#include "games/table/TableScenes.h"

#include "core/ServiceRegistry.h"
#include "games/table/TableDialogs.h"

void registerTableStandIns() {
    GameServices& games = ServiceRegistry::get().games;
    games.enterThreeCards = [](const CSProto::CMD_ZJH_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<ThreeCardsScene>(m);
    };
    games.enterGoldenMiner = [](const CSProto::CMD_GOLDMINER_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<GoldenMinerScene>(m);
    };
    games.createThreeCardsSessionUI = []() -> eng::Node* { return ThreeCardsSessionUI::create(); };
    games.createGoldenMinerSessionUI = []() -> eng::Node* { return GoldenMinerSessionUI::create(); };
    games.enterReelSlot = [](const CSProto::CMD_LABA_ENTERDATASC& m) -> eng::Scene* {
        return enterGameScene<ReelSlotScene>(m);
    };
}
