#include "lobby/LobbyStandIns.h"

#include <string>

#include "core/Log.h"
#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "lobby/AccountSystemUiYSDK.h"
#include "lobby/HallScene.h"
#include "lobby/LoginData.h"
#include "lobby/MainMenuScene.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kCoinType = 2;
constexpr int kVipType = 7;
constexpr int kFuncMaskType = 16;

struct PlayerFacts {
    unsigned objId = 0;
    std::string name;
    long long coin = 0;
    int vip = 0;
    long long funcMask = 0;
};

PlayerFacts& facts() {
    static PlayerFacts player;
    return player;
}

void applyAttributes(const CSProto::PROPERTY* items, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (items[i].type == kCoinType) facts().coin = items[i].value;
        if (items[i].type == kVipType) facts().vip = static_cast<int>(items[i].value);
        if (items[i].type == kFuncMaskType) facts().funcMask = items[i].value;
    }
}

// The observers' own address stands for them as target and source.
struct LinkStandIns {
    MsgDispatcher::Callback auth;
    MsgDispatcher::Callback role;
    MsgDispatcher::Callback attributes;
    MsgDispatcher::Callback warp;
};

LinkStandIns& link() {
    static LinkStandIns observers;
    return observers;
}
}  // namespace

void installLobbyLinkStandIns() {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    LinkStandIns& observers = link();
    dispatcher->deleteAllObserverByTarget(&observers);
    MsgHelper::setAuthFactsSource([] {
        const LoginData& data = LoginData::get();
        return MsgHelper::AuthFacts{data.m_authChannel, data.m_authAccount, data.m_authToken};
    });
    observers.auth = [](const KConnectProto::packs& gateway, const CSProto::packs&) {
        const auto& answer = gateway.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
        if (answer.result == 0) MsgHelper::BuildMessageEncryptKey(answer.sessionId.View());
    };
    observers.role = [](const KConnectProto::packs&, const CSProto::packs& packet) {
        const CSProto::RoleMisc& role = packet.Body<CSProto::CMD_ROLE_MISCSC>().role;
        facts().objId = role.objId;
        facts().name = std::string(role.base.name.View());
        const unsigned count =
            std::min<unsigned>(role.base.attributes.count, decltype(role.base.attributes)::kCapacity);
        applyAttributes(role.base.attributes.items, count);
    };
    observers.attributes = [](const KConnectProto::packs&, const CSProto::packs& packet) {
        const auto& change = packet.Body<CSProto::CMD_ATT_CHANGESC>();
        if (change.objId != facts().objId) return;
        applyAttributes(change.attributes.items,
                        std::min<unsigned>(change.attributes.count, decltype(change.attributes)::kCapacity));
    };
    observers.warp = [](const KConnectProto::packs&, const CSProto::packs& packet) {
        if (packet.Body<CSProto::CMD_WARPSC>().mapId != 1) return;
        auto* director = eng::Director::getInstance();
        eng::Scene* running = director->getRunningScene();
        if (running && running->getTag() == SceneTag::kHall) return;
        if (HallScene* hall = HallScene::create()) director->replaceScene(hall);
        CSProto::packc fin;
        fin.cmd = 111;
        fin.Body<CSProto::CMD_CLT_FIN_WRAPCS>().mapId = 1;
        MsgHelper::SendProcMsg(fin, -1);
    };
    dispatcher->addObserver(&observers, &observers.auth, KConnectProto::WX_CMD_NEW_UNIAUTH, MsgDispatcher::kAnyCommand);
    dispatcher->addObserver(&observers, &observers.role, kProcCommand, 300);
    dispatcher->addObserver(&observers, &observers.attributes, kProcCommand, 302);
    dispatcher->addObserver(&observers, &observers.warp, kProcCommand, 204);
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
    PlayerServices& player = registry.player;
    if (!player.objId) player.objId = [] { return facts().objId; };
    if (!player.name) player.name = [] { return facts().name; };
    if (!player.coin) player.coin = [] { return facts().coin; };
    if (!player.vipLevel) player.vipLevel = [] { return facts().vip; };
    if (!player.disableFuncMask)
        player.disableFuncMask = [](long long bits) { return (facts().funcMask & bits) != 0; };
    installLobbyLinkStandIns();
}
