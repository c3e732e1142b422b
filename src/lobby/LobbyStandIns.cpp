#include "lobby/LobbyStandIns.h"

#include <string>

#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "lobby/AccountSystemUiYSDK.h"
#include "lobby/HallScene.h"
#include "lobby/MainMenuScene.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {
constexpr int kProcCommand = 96;

MsgDispatcher::Callback& warpObserver() {
    static MsgDispatcher::Callback observer;
    return observer;
}
}  // namespace

void installLobbyLinkStandIns() {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    MsgDispatcher::Callback& warp = warpObserver();
    dispatcher->deleteAllObserverByTarget(&warp);
    warp = [](const KConnectProto::packs&, const CSProto::packs& packet) {
        if (packet.Body<CSProto::CMD_WARPSC>().mapId != 1) return;
        auto* director = eng::Director::getInstance();
        eng::Scene* running = director->getRunningScene();
        // A hall is built anew only when none runs, or in fishing-hall builds (which switch layouts).
        if (running && running->getTag() == SceneTag::kHall && BuildGameUiType != 5) return;
        if (HallScene* hall = HallScene::create()) director->replaceScene(hall);
        MsgHelper::SendWarpFinMsg(1);
    };
    dispatcher->addObserver(&warp, &warp, kProcCommand, 204);
}

void registerLobbyStandIns() {
    ServiceRegistry& registry = ServiceRegistry::get();
    LobbyServices& lobby = registry.lobby;
    lobby.createMainMenuScene = []() -> eng::Scene* { return MainMenuScene::create(); };
    lobby.isMainMenuScene = [](const eng::Scene* scene) {
        return dynamic_cast<const MainMenuScene*>(scene) != nullptr;
    };
    lobby.setMainMenuStatus = [](eng::Scene* scene, int status) {
        if (auto* menu = dynamic_cast<MainMenuScene*>(scene)) menu->setStatus(status);
    };
    lobby.createHallScene = []() -> eng::Scene* { return HallScene::create(); };
    lobby.isYSDKAccountUi = &AccountSystemUiYSDK::IsYSDKAccountUi;
    lobby.logoutYSDK = &AccountSystemUiYSDK::Logout;
    installLobbyLinkStandIns();
}
