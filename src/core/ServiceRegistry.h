// The one place where the core, the UI toolkit and the server link reach the subsystems above them
// (the lobby, the games, the hall services) without depending on them: a slot per service, filled at
// start-up by the app with the subsystems' own functions. An empty slot answers with nothing: a null
// scene, false, 0 or no call. The fishing game's entry points sit beside it (core/FishingEntry.h),
// the server link's UI hooks in net/LinkUi.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/GoodsManager.h"

namespace eng {
class Node;
class Ref;
class Scene;
}  // namespace eng

namespace KConnectProto {
struct packs;
}
namespace CSProto {
struct packs;
struct CMD_LOTTERY_ENTERSC;
struct CMD_VELKORA_ENTERDATASC;
struct CMD_SHARK_ENTERDATASC;
struct CMD_CAR_ENTERDATASC;
struct CMD_BULL_ENTERDATASC;
struct CMD_ZJH_ENTERDATASC;
struct CMD_GOLDMINER_ENTERDATASC;
struct CMD_LABA_ENTERDATASC;
}  // namespace CSProto

// Tags of the scene nodes by which other parts recognise the running scene.
namespace SceneTag {
constexpr int kHall = 1111111;
constexpr int kSlot = 1111112;
constexpr int kShark = 1111113;
constexpr int kBigWheel = 1111114;
constexpr int kCar = 1111115;
constexpr int kThreeCards = 1111116;
constexpr int kBullFight = 1111117;
constexpr int kGoldenMiner = 1111118;
constexpr int kChatRecords = 1111119;
constexpr int kReelSlot = 1111120;
}  // namespace SceneTag

// What start-up creates before the first scene (each slot: make the singleton exist).
struct StartupServices {
    std::function<void()> createNodeHelper;
    std::function<void()> createDataManager;
    std::function<void()> createCommonMsgHelper;
    // Registers the custom widget classes with the layout loader.
    std::function<void()> registerCustomWidgets;
};

// The server link as the core's player state uses it (the link fills these at start-up).
struct LinkServices {
    using Handler = std::function<void(const KConnectProto::packs&, const CSProto::packs&)>;
    // Registers an observer of (gateway command, game command) for the target; -1 matches any.
    std::function<void(void* target, int gatewayCmd, int gameCmd, Handler handler)> addObserver;
    std::function<void(void* target)> deleteAllObserverByTarget;
    // Derives the message key from a new session id.
    std::function<void(std::string_view sessionId)> buildMessageEncryptKey;
};

// Picture downloads: fetch url into the portrait folder under fileName, announce it through the
// player state's download queue and call done (only after a stored picture).
struct PictureServices {
    std::function<void(const std::string& url, const std::string& fileName, std::function<void()> done)>
        download;
};

// The message box over the running scene: {type, rich content, font size, tag}.
struct MessageBoxServices {
    std::function<void(int type, const std::string& content, int fontSize, int tag)> showRichMessage;
};

struct LobbyServices {
    // A new start screen (null on failure).
    std::function<eng::Scene*()> createMainMenuScene;
    std::function<bool(const eng::Scene*)> isMainMenuScene;
    // setStatus on a start screen (status 0: back to idle, ready to log in again).
    std::function<void(eng::Scene*, int status)> setMainMenuStatus;
    std::function<eng::Scene*()> createHallScene;
    std::function<bool(const std::string& pluginName)> isYSDKAccountUi;
    std::function<void()> logoutYSDK;
};

// Each game: make its scene and fill it from the enter-data message (null on failure).
struct GameServices {
    std::function<eng::Scene*(const CSProto::CMD_LOTTERY_ENTERSC&)> enterBigWheel;
    std::function<eng::Scene*(const CSProto::CMD_VELKORA_ENTERDATASC&)> enterSlot;
    std::function<eng::Scene*(const CSProto::CMD_SHARK_ENTERDATASC&)> enterShark;
    std::function<eng::Scene*(const CSProto::CMD_CAR_ENTERDATASC&)> enterCar;
    std::function<eng::Scene*(const CSProto::CMD_BULL_ENTERDATASC&)> enterBullFight;
    std::function<eng::Scene*(const CSProto::CMD_ZJH_ENTERDATASC&)> enterThreeCards;
    std::function<eng::Scene*(const CSProto::CMD_GOLDMINER_ENTERDATASC&)> enterGoldenMiner;
    std::function<eng::Scene*(const CSProto::CMD_LABA_ENTERDATASC&)> enterReelSlot;
    // The room lists the hall opens for the three-card table and the golden miner (null on failure).
    std::function<eng::Node*()> createThreeCardsSessionUI;
    std::function<eng::Node*()> createGoldenMinerSessionUI;
};

// The payment-success result: eight 32-bit values, one 32-bit value, two 64-bit values.
struct PaySuccInfo {
    int values[8] = {};
    int value = 0;
    long long first = 0;
    long long second = 0;
};

// The hall's coin effect callbacks for a dialog that pays out coins (tasks, rating, lucky draw,
// money tree, ranks, referral, consecutive-login and online gifts). Each dialog takes them under its
// own setters; the lucky draw also takes the result and its own end callback.
struct GainCoinCallbacks {
    std::function<void()> start;
    std::function<void(eng::Node* from, long long amount)> end;
    std::function<void(bool won)> lotteryResult;
    std::function<void(eng::Node* from, bool won)> lotteryEnd;
};

struct HallServices {
    // The purchase flow.
    std::function<void()> createPayManager;
    std::function<void(const GoodsManager::GoodsInfo&)> pay;
    std::function<int()> getNeedPayChannel;
    std::function<void(const char* code)> setChannelCode;
    std::function<void(bool need)> setNeedPayChannel;
    std::function<bool()> isChinaMobile;
    std::function<bool()> isChinaUnicom;
    std::function<bool()> isChinaTelecom;
    // Dialogs (null when they cannot be made).
    std::function<eng::Node*()> createMallUI;
    // The moderator console (a menu over every scene; the object is kept by its menu).
    std::function<eng::Ref*(long long playerId, const std::string& name, int vipLevel,
                            const std::string& text)>
        createGMUI;
    std::function<eng::Node*()> createRankUI;
    // A dialog of the hall's feature bar by its panel name ("Panel_activity", "Panel_mail"...);
    // null when there is none.
    std::function<eng::Node*(const std::string& panelName)> createHallDialog;
    // Gives a hall dialog the coin effect callbacks (nothing for a dialog that pays none).
    std::function<void(eng::Node* dialog, const GainCoinCallbacks& callbacks)> setGainCoinCallbacks;
    // Gives a hall dialog the function it runs when it closes (the announcement; nothing for others).
    std::function<void(eng::Node* dialog, std::function<void()> onClose)> setCloseCallback;
    std::function<void(eng::Node* rank, int panel, int page, bool refresh)> rankSwitchSubPanel;
    std::function<void(eng::Node* rank, std::function<void()> onClose)> rankSetCloseCallBack;
    // The payment-success dialog.
    std::function<void(const PaySuccInfo&)> paySuccSetPaySucc;
    std::function<void(std::function<void()>)> paySuccSetStartGainCoinCallback;
    std::function<void()> paySuccRunStartGainCoinCallback;
    std::function<void(std::function<void()>)> paySuccSetEventCallBack;
    std::function<void(std::function<void(eng::Node*, long long)>)> paySuccSetGainCoinEndCallback;
    std::function<long long()> paySuccGetCoinBeforeCharge;
    std::function<void(long long)> paySuccSetCoinBeforeCharge;
    std::function<void()> paySuccClose;
    // The dialog itself (the app-wide handling puts it over the running scene).
    std::function<eng::Node*()> paySuccDialog;
    // The two chat-record scenes (singletons).
    std::function<eng::Scene*()> chatRoomScene;
    std::function<eng::Scene*()> newChatRoomScene;
};

// What the fishing game reads of the player: the more-games flag (1 when player attribute 30 of the
// role information is 0; the game fills it from the player state when installed; empty slot: 0).
struct FishingServices {
    std::function<int()> moreGameFlag;
    // Opens the hall's shop; nothing when no hall scene is up.
    std::function<void()> openHallMall;
    // Opens the hall's scene of that number when a hall exists (the prize panel's OK; empty: nothing).
    std::function<void(int scene)> openHallScene;
};

class ServiceRegistry {
public:
    static ServiceRegistry& get();

    StartupServices startup;
    LinkServices link;
    PictureServices pictures;
    MessageBoxServices messageBox;
    LobbyServices lobby;
    GameServices games;
    HallServices hall;
    FishingServices fishing;

    // Every slot empty. Tests only (the app fills them again at start-up).
    void clear();

private:
    ServiceRegistry() = default;
};

// Calls a slot when it is filled; otherwise gives the result type's empty value.
template <class Fn, class... Args>
auto callService(const std::function<Fn>& slot, Args&&... args) -> typename std::function<Fn>::result_type {
    using R = typename std::function<Fn>::result_type;
    if (!slot) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return slot(std::forward<Args>(args)...);
}
