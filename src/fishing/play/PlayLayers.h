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
#include "fishing/play/EffectLayer.h"
#include "fishing/play/FishLayer.h"
#include "fishing/play/TouchLayer.h"
#include "fishing/play/UserInfoBox.h"
#include "fishing/play/UserLayer.h"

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

// Stand-in: the guess-pearl roller at a seat; it runs its end at once.
class AndroidGuessPearl : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(AndroidGuessPearl)
    void onGenerate(int a, int b, std::function<void()> done);
};

// Stand-in: the DP draw's animation at the centre; it runs its end at once.
class AndroidDPAction : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(AndroidDPAction)
    void onGenerate(int kind, std::function<void()> done);
};

class UILayer : public PlayLayer {
public:
    static UILayer* create(eng::Scene* scene);
    using PlayLayer::init;
    bool init(eng::Scene* scene);
    // The exit of the game: room type 1, socket closed, music paused, the running scene popped,
    // offline flag cleared, automatic fire and the effect layer's schedules stopped, pools drained.
    static void doExitGame();
    void showGiveSure(int status, const std::string& name);
    void showGiveResult(int status);
    void onLeiCountChange() { note("onLeiCountChange"); }
    void shootYuLei(int kind, bool mine, int seatPosition, long long amount);
    void onLeiDiaoL(int seatPosition, int kind);
    void onChangePrice(double qt, double gold);
    void showPrizePanel(int flag);
    void showMoneyTip() { note("showMoneyTip"); }
    void showFiveYuLei(bool on) { note(std::string("showFiveYuLei(") + (on ? "1" : "0") + ")"); }
    void hideKeyBoard() { note("hideKeyBoard"); }
};

// The tip box over a scene: tip numbers name its texts.
class TipsLayer : public eng::Layer, public CallLog {
public:
    static TipsLayer* create(bool flag);
    using eng::Layer::init;
    bool init(bool flag);
    void showCloseTip(int tip);
    int getTip() const { return m_tip; }
    // The tip's button: tip 0 (link closed) reconnects the worker unless the login type is 2, tip 5
    // (login refused) opens the link again from the settings; the box then goes away.
    void onButton();
    // The box stands for the shown tip: leaving the scene, however it goes, lets the next tip up.
    void holdTipUp() { m_holdsTipUp = true; }
    void onExit() override;

private:
    bool m_flag = false;
    int m_tip = -1;
    bool m_holdsTipUp = false;
};

class TopsLayer : public eng::Layer, public CallLog {
public:
    ENG_CREATE_FUNC(TopsLayer)
    void upDate() { note("upDate"); }
};

class BGTipsAround : public eng::Layer, public CallLog {
public:
    ENG_CREATE_FUNC(BGTipsAround)
    std::vector<std::string> m_messages;
};

// The dragon prize wheel of the background layer.
class TurnTabel : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(TurnTabel)
    void initMsgType(const rapidjson::Value&) { note("initMsgType"); }
};

// The treasure game's button on the effect layer.
class guessButton : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(guessButton)
    void timing(int phase) { note("timing(" + std::to_string(phase) + ")"); }
    void setStr() { note("setStr"); }
};

// The treasure game's wheel.
class guessTreasureTurnTable : public eng::Node, public CallLog {
public:
    ENG_CREATE_FUNC(guessTreasureTurnTable)
    void delayInit(int round) { note("delayInit(" + std::to_string(round) + ")"); }
    void goRotate(int section) { note("goRotate(" + std::to_string(section) + ")"); }
    eng::Node* m_pointer = nullptr;
    eng::Node* m_netResult = nullptr;
};

// The treasure game's betting panel.
class guessTreasureLayer : public eng::Layer, public CallLog {
public:
    ENG_CREATE_FUNC(guessTreasureLayer)
    bool init() override;
    void init(int x);
    void onRemove();
    void changeSceneAnimation() { note("changeSceneAnimation"); }
    void updateImage() { note("updateImage"); }
    void initNumber() { note("initNumber"); }
    void setImage(int multiply, int times) {
        note("setImage(" + std::to_string(multiply) + "," + std::to_string(times) + ")");
    }
    void setRepeatColor(bool on) { note(std::string("setRepeatColor(") + (on ? "1" : "0") + ")"); }
    void updateMoney(int kind, long long amount) {
        note("updateMoney(" + std::to_string(kind) + "," + std::to_string(amount) + ")");
    }
    void setMoneyTable() { note("setMoneyTable"); }
    void changNumber(int times, long long cost) {
        note("changNumber(" + std::to_string(times) + "," + std::to_string(cost) + ")");
    }
    void setTargetsEnabled(bool on) { m_targetsEnabled = on; }

    static constexpr int kTargets = 7;
    static constexpr int kUnits = 4;
    guessTreasureTurnTable* m_wheel = nullptr;
    std::vector<eng::Node*> m_chips[kTargets];
    std::vector<eng::Node*> m_keptChips;
    long long m_unitCosts[kUnits] = {100, 1000, 10000, 100000};
    long long m_pendingStake = 0;
    long long m_earnings = 0;
    long long m_netsCast = 0;
    long long m_fishCaught = 0;
    int m_betCounts[kTargets][kUnits] = {};
    bool m_firstBetOfRound = false;
    bool m_repeatUsed = false;
    bool m_repeatAvailable = false;
    bool m_targetsEnabled = false;
};
