/*
 * Fills the service registry's slots with functions that build the three table scenes and two
 * session views. A scene slot creates its scene and applies the server's enter message before
 * handing it out, so the caller gets a filled scene or null.
 */
#include "games/table/TableScenes.h"

#include "core/ServiceRegistry.h"
#include "games/table/TableDialogs.h"

namespace {

// Makes the scene, fills it from the message and hands it out (null when either step fails).
template <class SceneT, class EnterMsg>
SceneT* enterGameScene(const EnterMsg& msg) {
    SceneT* scene = SceneT::create();
    // The scene exists before the message is applied, so its creation cannot use the message's
    // data.
    if (!scene || !scene->initEnterMsg(msg)) return nullptr;
    return scene;
}

}  // namespace

void registerTableGames() {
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
