// The fishing game's settings singleton: the work settings sent to the worker as "plat", the tables
// read from the fishing data files, the text codecs, the tuning values the play layers read, the
// registry of the play scene's layers, the per-seat layout lists and the module-wide flags.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Plist.h"
#include "engine/Types.h"
#include "fishing/state/CharsetCodec.h"

class NetWorkWorker;
struct cpSpace;
class GameBgLayer;
class UserLayer;
class TouchLayer;
class EffectLayer;
class UILayer;
class MessageLayer;
class UserBox;
class UserInfoBox;
class UserInfoVipBox;

// The work settings; "plat" is their JSON form.
struct _tWorkSetting {
    std::string name;
    std::string server;
    int platType = 0;
    bool guessBox = false;
    int systemBlurMaxCount = 0;
    bool fishBody = true;
    bool fishShadow = false;
    bool fishHitEffect = true;
    bool watchBulletShoot = false;
    int userShootDuration = 0;  // milliseconds
    int loginType = 0;
    std::string topHost;
    std::deque<std::string> buyBoxRes;
    std::deque<int> coinBuy;
    float ratio = 0.1f;
    bool quitButton = false;
    int buyCoinMin = 100;
    int buyCoinMin2 = 100;
    std::string loadingImg;
    std::string logoImg;
    std::deque<int> _valueList;

    _tWorkSetting();
    // The bullet values of "res/game_config.ini": section "bulletvaluesmall" in the fishing-hall
    // build (UI type 5), else "bulletvalue"; nothing changes when "_valueListcount" is below 1.
    void loadBulletConfig();
    void setBuyBoxRes(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      const std::string& e, const std::string& f);
    void setCoinBuy(int a, int b, int c);
    // The "plat" text: the members in field order, texts escaped, "ratio" with two decimals.
    std::string toJson() const;
};

// One display position's seat layout (see COMMON::getGunColorSet).
struct _tSystemGunAttr {
    eng::Vec2 cannonPos;
    eng::Vec2 cannonAnchor{0.5f, 0.f};
    float rotation = 0.f;
    float scale = 1.f;
    bool isMain = false;
    std::vector<eng::Vec2> turtleRoute;
    eng::Vec2 infoPos, infoAnchor{0.5f, 0.5f};
    eng::Vec2 namePos, nameAnchor{0.5f, 0.5f};
    eng::Vec2 pearlPos, pearlAnchor{0.5f, 0.5f};
    eng::Vec2 firstPoint, secondPoint, thirdPoint;
};

// JSON text fragments of the settings' own writer of old; kept for callers that build small texts.
std::string AddMember(const char* name, const char* text, const char* separator);
std::string AddMember(const char* name, int value, const char* separator);
std::string AddMember(const char* name, float value, const char* separator);
std::string AddMember(const char* name, bool value, const char* separator);
std::string AddObjectMember(const char* name, const char* jsonText, const char* separator);

class SystemConst {
public:
    static SystemConst* getInstance();

    // Copies the "Cloud Test" preset into the settings in use.
    void loadSettings();
    // The server of the built-in preset that loadSettings copies into the settings in use.
    const std::string& presetServer() const { return m_presets[0].server; }
    void loadtestCloud();

    // Coin count of a kill's coin multiple (1 for any multiple not in the table).
    static int getCount(int coinMultiple);

    // The worker; replacing it closes and frees the old one once its client has stopped.
    NetWorkWorker* getNetWorker() const { return m_netWorker.get(); }
    void setNetWorker(std::unique_ptr<NetWorkWorker> worker);

    _tWorkSetting m_presets[7];
    std::unique_ptr<CCharsetCodec> m_utf8Codec;
    std::unique_ptr<CCharsetCodec> m_gbkCodec;
    _tWorkSetting m_setting;

    bool m_physicsFish = true;
    bool m_fishShadows = false;
    bool m_hitFlash = false;
    bool m_soundSwitch = true;

    eng::PlistValue m_routeTable;
    eng::PlistValue m_fishImageTable;
    eng::PlistValue m_fishBodyTable;

    int m_refusedBets = 0;
    std::string m_userName;
    bool m_sceneStatePending = false;
    bool m_guessButtonOnScreen = false;
    bool m_treasurePanelOpen = false;
    bool m_tipUp = false;
    bool m_treasurePanelActive = false;
    bool m_treasureBetAnswered = true;

    float m_routeTimeFactor = 1.5f;
    float m_animDelay = 0.12f;
    bool m_animRestore = true;
    float m_deadAnimDelay = 0.12f;
    bool m_deadAnimRestore = false;
    float m_coinAnimDelay = 0.12f;
    bool m_coinAnimRestore = false;
    float m_pearlAnimDelay = 0.05f;
    bool m_pearlAnimRestore = false;
    float m_coinFlightDelay = 0.5f;
    float m_coinSpacing = 0.5f;
    int m_shadowOffsetX = 0;
    int m_shadowOffsetY = -30;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    int m_bodyWidthFactor = 1;
    int m_bodyHeightFactor = 1;
    int m_prizeBoxFlag = 0;
    int m_bulletStep = 20;
    bool m_physicsDebug = false;

    std::deque<std::string> m_seatColours;
    std::deque<int> m_seatOrder;
    std::deque<_tSystemGunAttr> m_seatLayout;
    std::deque<UserBox*> m_seatBoxes;
    std::map<int, UserInfoBox*> m_seatInfoBoxes;
    std::deque<UserInfoVipBox*> m_seatNameBoxes;

    GameBgLayer* m_bgLayer = nullptr;
    UserLayer* m_userLayer = nullptr;
    TouchLayer* m_touchLayer = nullptr;
    EffectLayer* m_effectLayer = nullptr;
    UILayer* m_uiLayer = nullptr;
    MessageLayer* m_messageLayer = nullptr;
    cpSpace* m_space = nullptr;
    // The play space as shared by its touch layer and the objects in it (null outside play).
    const std::shared_ptr<cpSpace>& playSpace() const { return m_playSpace; }
    void setPlaySpace(std::shared_ptr<cpSpace> space) {
        m_space = space.get();
        m_playSpace = std::move(space);
    }
    UserBox* m_mainUserBox = nullptr;

    int m_wheelSpinBase = 55800;
    int m_wheelRadius = 90;
    int m_wheelTitleOffset = 0;
    int m_roomType = 1;

private:
    SystemConst();
    ~SystemConst();

    std::unique_ptr<NetWorkWorker> m_netWorker;
    std::shared_ptr<cpSpace> m_playSpace;
    // Replaced workers, freed at the next replacement or drain (never inside their own callbacks).
    std::vector<std::unique_ptr<NetWorkWorker>> m_retiredWorkers;

public:
    // Frees the replaced workers; called by the message layer at the start of its drain.
    void freeRetiredWorkers();
};
