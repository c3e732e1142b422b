// The play scene's layers whose own behaviour comes with the play and its panels: fish, touch,
// seats, effects, the in-game UI, tips, and the treasure side game's button and panel. Here they are
// the stand-ins the room state drives: each keeps what it was told (a call list and the few values
// the room state reads back), so the ground under them can run and be checked end to end.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "fishing/ui/TipsLayer.h"
#include "fishing/ui/TreasureGame.h"
#include "fishing/ui/TurnTabel.h"
#include "fishing/ui/UILayer.h"

// What a stand-in was told, in order ("addFish(r1,f1)").
class CallLog {
public:
    const std::vector<std::string>& calls() const { return m_calls; }
    void note(const std::string& call) { m_calls.push_back(call); }
    bool called(const std::string& prefix) const;
    void clearCalls() { m_calls.clear(); }

private:
    std::vector<std::string> m_calls;
};

// A play layer with an exit hook, which the play scene calls when it leaves.
class PlayLayer : public eng::Layer, public CallLog {
public:
    virtual void exitHook() { note("exit"); }
};

class FishLayer : public PlayLayer {
public:
    ENG_CREATE_FUNC(FishLayer)
    // Adds a fish of the route key under the fish id.
    void addFish(const std::string& routeKey, const std::string& fishId);
    // The fish's position, removing the fish; the unknown marker for an id not swimming.
    eng::Vec2 killFish(const std::string& fishId);
    static constexpr float kUnknownX = 99999.f;
    static bool isUnknown(eng::Vec2 p) { return p.x >= 90000.f && p.y > 90000.f; }
    const std::map<std::string, std::string>& fish() const { return m_fish; }
    void killAllFish() { note("killAllFish"); }

private:
    std::map<std::string, std::string> m_fish;  // fish id -> route key
    std::map<std::string, eng::Vec2> m_positions;
};

class TouchLayer : public PlayLayer {
public:
    ENG_CREATE_FUNC(TouchLayer)
};

// A seat's gun.
class UserBox : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(UserBox)
    void setButtonStatus(int status);
    void setGunValue(int value, bool mine);
    void setGunPicture(const std::string& bulletType);
    void fireGun(float angle);
    void toggleAngel(bool on);
    eng::Vec2 getFireGunFlamePosition() const { return convertToWorldSpace({0, 0}); }
    int getGunType() const { return m_gunType; }
    const std::string& getColour() const { return m_colour; }
    void setColour(const std::string& colour) { m_colour = colour; }
    int getGunValue() const { return m_gunValue; }
    int getButtonStatus() const { return m_status; }

private:
    int m_gunType = 1;
    int m_gunValue = 0;
    int m_status = 0;
    std::string m_colour;
};

// A seat's balance box.
class UserInfoBox : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(UserInfoBox)
    void setInfo(const rapidjson::Value& seat, int position);
    void setCoinCount(long long count);
    void setBulletInfo(const rapidjson::Value& message);
    void setPearls(int pearls);
    void setEx(int ex);
    void setLongCount(int n) { note("setLongCount(" + std::to_string(n) + ")"); }
    long long getCoinCount() const { return m_coins; }

private:
    long long m_coins = 0;
};

// A seat's name box with the VIP level.
class UserInfoVipBox : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(UserInfoVipBox)
    void setInfo(const rapidjson::Value& seat);
    void setVipLevel(long long level);
    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

class UserLayer : public PlayLayer {
public:
    ENG_CREATE_FUNC(UserLayer)
    // Seat colours and positions for the main seat's viewpoint.
    void setMainBoat(int mainSeat);
    UserBox* addUserBoad(int seat);
    UserInfoBox* addUserInfo(int seat);
    UserInfoVipBox* addUserVip(int seat);
    void showGuessPearlBox(int prizeType, int prizeValue, int seatIndex, std::function<void()> done);
};

class TopsLayer;
class BGTipsAround;
class guessButton;

class EffectLayer : public PlayLayer {
public:
    ENG_CREATE_FUNC(EffectLayer)
    void intoShip() { note("intoShip"); }
    eng::Node* addGuessTurntableLog(int seat);
    void addCoin(long long coin, int real, eng::Vec2 from, int seatPosition);
    void addBigCoin(long long amount, int seatPosition);
    void addEX(eng::Vec2 at, int seatIndex);
    void goldAnimation(long long amount, int seat) {
        note("goldAnimation(" + std::to_string(amount) + "," + std::to_string(seat) + ")");
    }
    void changeLayerAnimation() { note("changeLayerAnimation"); }
    void gotoDd() { note("gotoDd"); }
    void gotoDp() { note("gotoDp"); }
    void gotoFunc() { note("gotoFunc"); }
    void turtleAction() { note("turtleAction"); }
    void sorllActionDP(const std::string& type) { note("sorllActionDP(" + type + ")"); }
    void setDragonPic(int position, bool palace);
    void removeDragonPic();
    void addGuessButton();
    void addChatSign() { note("addChatSign"); }
    void addMenuSign() { note("addMenuSign"); }
    void stopSchedules() { note("stopSchedules"); }

    eng::Node* m_bigCoin = nullptr;
    eng::Node* m_dragonPic = nullptr;
    guessButton* m_guessButton = nullptr;
    TopsLayer* m_topBoard = nullptr;     // built only with the extra buttons
    BGTipsAround* m_tipsRing = nullptr;  // built only with the extra buttons
    std::string m_entryScene = "1";
};
