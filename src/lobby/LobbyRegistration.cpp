/*
 * Fills the shared service registry with functions that create, recognise and drive the lobby's
 * scenes, so other code can reach them through eng::Scene pointers alone.
 */
#include "lobby/LobbyRegistration.h"

#include "core/ServiceRegistry.h"
#include "lobby/AccountSystemUiYSDK.h"
#include "lobby/HallScene.h"
#include "lobby/MainMenuScene.h"

void registerLobbyServices() {
    ServiceRegistry& registry = ServiceRegistry::get();
    LobbyServices& lobby = registry.lobby;
    lobby.createMainMenuScene = []() -> eng::Scene* { return MainMenuScene::create(); };
    lobby.isMainMenuScene = [](const eng::Scene* scene) {
        return dynamic_cast<const MainMenuScene*>(scene) != nullptr;
    };
    // A scene of another type, or null, fails the cast and is ignored.
    lobby.setMainMenuStatus = [](eng::Scene* scene, int status) {
        if (auto* menu = dynamic_cast<MainMenuScene*>(scene)) menu->setStatus(status);
    };
    lobby.createHallScene = []() -> eng::Scene* { return HallScene::create(); };
    lobby.isYSDKAccountUi = &AccountSystemUiYSDK::IsYSDKAccountUi;
    lobby.logoutYSDK = &AccountSystemUiYSDK::Logout;
    // The current hall is looked up at call time, so registration can precede its creation;
    // without a hall, both calls do nothing.
    registry.fishing.openHallMall = [] {
        if (HallScene* hall = HallScene::GetCurInstance()) hall->openMall();
    };
    registry.fishing.openHallScene = [](int scene) {
        if (HallScene* hall = HallScene::GetCurInstance()) hall->openScene(scene);
    };
}
