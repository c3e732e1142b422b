/*
 * Makes the lobby's scenes reachable through the service registry, where callers see plain
 * eng::Scene and eng::Node pointers and the lambdas cast back to the real class. One call fills
 * the slots; the lobby and fishing entries are overwritten each time, while the two hall entries
 * are set only when empty. A dialog maker registered earlier therefore stays in place.
 */
#include "lobby/LobbyStandIns.h"

#include "core/ServiceRegistry.h"
#include "lobby/AccountSystemUiYSDK.h"
#include "lobby/HallScene.h"
#include "lobby/MainMenuScene.h"

void registerLobbyStandIns() {
    ServiceRegistry& registry = ServiceRegistry::get();
    LobbyServices& lobby = registry.lobby;
    lobby.createMainMenuScene = []() -> eng::Scene* { return MainMenuScene::create(); };
    // A null scene or a scene of another class answers false, as dynamic_cast gives null for both.
    lobby.isMainMenuScene = [](const eng::Scene* scene) {
        return dynamic_cast<const MainMenuScene*>(scene) != nullptr;
    };
    lobby.setMainMenuStatus = [](eng::Scene* scene, int status) {
        if (auto* menu = dynamic_cast<MainMenuScene*>(scene)) menu->setStatus(status);
    };
    lobby.createHallScene = []() -> eng::Scene* { return HallScene::create(); };
    lobby.isYSDKAccountUi = &AccountSystemUiYSDK::IsYSDKAccountUi;
    lobby.logoutYSDK = &AccountSystemUiYSDK::Logout;
    // Does nothing while no hall scene exists, so the fishing game may call it at any time.
    registry.fishing.openHallMall = [] {
        if (HallScene* hall = HallScene::GetCurInstance()) hall->openMall();
    };
    registry.fishing.openHallScene = [](int scene) {
        if (HallScene* hall = HallScene::GetCurInstance()) hall->openScene(scene);
    };
    HallServices& hall = registry.hall;
    if (!hall.createHallDialog)
        hall.createHallDialog = [](const std::string& name) -> eng::Node* {
            return HallDialogStandIn::create(name);
        };
    if (!hall.setGainCoinCallbacks)
        hall.setGainCoinCallbacks = [](eng::Node* dialog, const GainCoinCallbacks& callbacks) {
            // Another maker's dialog fails this cast and is left without the callbacks.
            if (auto* standIn = dynamic_cast<HallDialogStandIn*>(dialog))
                standIn->setCoinCallbacks(callbacks);
        };
}

HallDialogStandIn* HallDialogStandIn::create(const std::string& panelName) {
    auto* dialog = eng::createRef<HallDialogStandIn>();
    if (dialog) dialog->setName(panelName);
    return dialog;
}

void HallDialogStandIn::open() {
    // Recorded before the base class opens the dialog; a dialog opened twice is listed twice.
    openings().push_back(getName());
    UIBase::open();
}

std::vector<std::string>& HallDialogStandIn::openings() {
    static std::vector<std::string> list;
    return list;
}
