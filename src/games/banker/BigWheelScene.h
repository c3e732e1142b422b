// The big wheel room: a hundred-player round game without a banker. The players put bet units on
// seven areas; the server picks the result; the room spins a 20-segment wheel to the winning area
// and, when the windmill wins, a 12-segment multiplier wheel and then a red/blue colour wheel. Its
// betting board, tables, send window, round clock, last bets and chat run on the shared components
// of this folder; the scene keeps the status machine, the wheels' timed rotations and the widgets.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "games/banker/RoomShape.h"
#include "games/banker/SpinWheel.h"
#include "proto/CSProto.h"

namespace eng::ui {
class Button;
class Widget;
}  // namespace eng::ui
class EmojiUI;

class BigWheelScene : public banker::RoomShape {
public:
    // The round, one status at a time (setStatus):
    // clang-format off
    //   status             entered by                               left for
    //   0 waiting          entering outside a round                 1 when the round opens, 3 on its end
    //   1 betting          the opening                              2 at the local close or on the round end
    //   2 bet closed       the close (the pending send goes out)    3 after the countdown
    //   3 wheel open       the countdown's end                      4 with a result, 11 after the guard
    //   4 wheel stopping   the result                               5 when the big wheel stops
    //   5 wheel stopped    the big wheel's stop                     6 or 8 for the windmill, else 10
    //   6 times wheel      the windmill                             7 when the multiplier stops
    //   7 times closed     the multiplier                           8 for the colour, else 10
    //   8 colour wheel     the windmill's colour                    9 when it stops
    //   9 colour closed    the colour                               10
    //  10 settle           the last wheel                           1 when the next round opens
    //  11 no result        the result guard                         the hall
    //  12 round-id error   a list of another round or a missed end  the hall
    // clang-format on
    enum Status {
        kWaiting = 0,
        kBetting = 1,
        kBetClosed = 2,
        kWheelOpen = 3,
        kWheelStopping = 4,
        kWheelStopped = 5,
        kTimesWheel = 6,
        kTimesClosed = 7,
        kColourWheel = 8,
        kColourClosed = 9,
        kSettle = 10,
        kNoResult = 11,
        kRoundIdError = 12,
    };
    enum SmallWheelType { kColourType = 1, kTimesType = 2 };
    enum AutoBetTimes { kAuto5 = 1, kAuto10 = 2, kAuto50 = 3 };
    struct BetUnit {
        int id;
        int coinsPerUnit;
        int ceiling;
    };
    struct sHeroRank {
        std::string name;
        int rank = 0;
        long long coins = 0;
    };
    using ChatLine = banker::RoomChatLine;

    static constexpr int kSceneTag = 1111114;
    static constexpr int kAreas = 7;
    static constexpr int kAreaCap = 999;
    static constexpr const char* kLayoutFile = "publish/BigWheelUi_1_new.csb";
    // Action tags.
    static constexpr int kTagRotate = 8, kTagColourSpin = 9, kTagColourFadeIn = 10, kTagColourPulse = 11,
                         kTagEffects = 12, kTagHold = 13, kTagCoin = 14, kTagWinCount = 15, kTagWinHide = 16,
                         kTagSend = 17, kTagChatScroll = 19, kTagBar = 20, kTagSplash = 21, kTagOpen = 22,
                         kTagSending = 23, kTagBeep = 24, kTagLoopSound = 25, kTagTimeout = 26;
    // Who the big-winner box is raised by.

    static BigWheelScene* create();
    bool init() override;
    ~BigWheelScene() override;
    void update(float dt) override;

    // Local areas 0 to 6 are the server's areas 5, 6, 1, 2, 4, 3, 8 (-1 outside); results 1 to 10
    // map back (8, 9 and 10 are all the windmill; 7 has no area).
    static int getServerWheelIndex(int local);
    static int getLocalWheelIndex(int server);
    // The multiplier wheel's index of a windmill multiplier (3, 4, 6, 8, 10 give 1 to 5; else 0).
    static int getFengcheBetTimes(int multiplier);

    // Round machine.
    bool initEnterMsg(const CSProto::CMD_LOTTERY_ENTERSC& msg);
    void setDataWithLotteryData(uint32_t round, const CSProto::LotteryAllData& data, long lateSeconds);
    void setStatusByServer(int serverStatus);
    void onRoundEnd(const CSProto::CMD_LOTTERY_ROUND_ENDSC& msg);
    // The server's statement of the own bets after a refused request.
    void onOwnBetsRefresh(const CSProto::CMD_LOTTERY_REFRESH_SELF_BETSC& msg);
    uint32_t lastMessageId() const { return static_cast<uint32_t>(m_lastMsgId); }
    uint32_t lastMessageRound() const { return m_lastMsgRound; }
    void setCountdownTime(int seconds);
    void setCountDownSecond(int seconds) override;
    time_t getEndTime() const { return m_clock.betEnd(); }
    bool resultReceived() const { return m_resultArrived; }
    int targetArea() const { return m_targetArea; }
    int smallWheelPlan() const { return m_plan; }
    long long getWin() const { return m_win; }
    bool settleFinished() const { return m_settleDone; }

    // Wheels and lights.
    void startWheel();
    void toStopWheel();
    void starSmallWheel(int type);
    void toStopSmallWheel();
    void lightOn();
    void lightNormal(int = 0);
    void lighttwinkle(int count);
    void stopLightAction() {}
    void showResultPanel();
    void hideResultPanel();
    void splashBlueLight() { splash("Image_lightblue"); }
    void splashRedLight() { splash("Image_lightred"); }
    const banker::SpinWheel& bigWheel() const { return m_big; }
    const banker::SpinWheel& smallWheel() const {
        return m_smallType == kColourType ? m_colourWheel : m_timesWheel;
    }
    const banker::SpinWheel& timesWheel() const { return m_timesWheel; }
    const banker::SpinWheel& colourWheel() const { return m_colourWheel; }
    bool bigWheelIdle() const { return m_bigIdle; }
    bool smallWheelIdle() const { return m_smallIdle; }
    int twinkleCount() const { return m_twinkle; }

    // Room displays.
    void setPrizePool(long long pool) { m_pool = pool; }
    void setHappiness(float percent) { m_happiness = percent; }
    void setLastRed7Second(int seconds) { m_red7 = seconds; }
    void updateRecordsInfo(const char* bytes, int count);
    void updateRecords();
    void updateLastRed7Second();
    void updatePrizePool();
    void updateFengchePg();
    void updateHappiness();
    void setBetTotal(int total);
    int chargeShown() const { return m_chargeShown; }
    int chargeTarget() const { return m_chargeTarget; }
    void onHeroRank(const CSProto::CMD_LOTTERY_HERORANKSC& msg);
    void onOnlinePage(const CSProto::CMD_SCENE_ONLINELIST_PAGESC& msg);
    int totalPages() const { return m_totalPages; }
    // The page view reported a turn.
    void onPageTurned();

    // Betting.
    void setBetUnit(int id) override;
    void chooseBetUnit(int id);
    bool addBetCoin(int units, int area, bool sync);
    bool setBetCoin(long long units, int area, bool sync);
    void clearBetCoin() override;
    void setBetCoinWithServer(uint32_t round, const CSProto::PROPERTY* bets, int count);
    void updateBetSum(bool updateCoin) override;
    void setAutoBetTimes(int rounds) override;
    void setBetCoinByLastData() override;
    void updateLastCoinData();
    long long getTotalBetCoin() const { return m_book.totalCoins(); }
    void setCoin(long long coins) override;
    void onCredit(long long coins) override;
    void updateButtonStatus() override;
    void statusBegun(int status) override;
    void roundEndError(uint32_t round) override;
    void roundFrame(time_t now) override;
    void roomEntered() override;
    void roomLeft() override;
    std::vector<eng::ui::Button*> guidePassThrough() const override;
    void lightOff();

    eng::Node* getNode(int id) { return m_widgets.node(id); }

    // The runner's view.
    eng::ui::Widget* firstAreaButton() const override;
    eng::ui::Widget* wayOut() const override { return m_backButton; }
    // The bet button of a local area (its position under "Panel_betbuttons").
    eng::ui::Button* betButton(int area) const;

private:
    // One handler a status (the table above): true when the room stays in it and the buttons
    // follow, false when it has moved on.
    bool enterWaiting();
    bool enterBetting();
    bool enterBetClosed();
    bool enterWheelOpen();
    bool enterWheelStopping();
    bool enterWheelStopped();
    bool enterTimesWheel();
    bool enterTimesClosed();
    bool enterColourWheel();
    bool enterColourClosed();
    bool enterSettle();
    bool enterNoResult();
    friend class banker::RoomShape;
    BigWheelScene();
    void initBetUnitCfg();
    void initBetLimitCfg();
    void initSelBetNumButton();
    void closeSelBetNum();
    void initResultPanel();
    void initRecord();
    void layoutRecord();
    void initOnlinePlayer();
    void initHeroRank();
    void refreshHeroRank();
    void initEmoji();
    void initWheel();
    void initBetButton();
    void initOtherButtons();
    void initSelAutoBetTimebutton();
    void closeAutoBetChooser();
    void initFengchePg();
    void initPe();
    void initData() override;
    void initMsg();
    void showLimitToast();
    void settle() override;
    void runSettleEffects();
    void splash(const char* name);
    void stopTimeline(const char* name);

    // Wheel phases.
    void runOnBigWheel(const std::vector<std::pair<float, float>>& steps,
                       const std::vector<std::function<void()>>& calls, bool forever);
    void bigConstantPhase(float d);
    void bigStopTest(int step, float d);
    void bigEndTest(int step, int size);
    void smallConstantPhase(float d);
    void smallStopTest(int step, float d);
    void smallEndTest(int step, int size);
    void blinkMask(eng::Node* mask, std::function<void()> then);
    void stopLoopSound();
    std::vector<eng::Node*> gears() const;

    void sendChat();
    void ownLineEchoed() override;
    void chatRefused() override;

    // Round.
    int m_lastShown = -1;
    long m_initSeconds = 0;
    int m_targetArea = 7;
    int m_plan = 0;
    int m_timesTarget = 0;
    int m_colourTarget = 0;
    bool m_settleDone = false;

    // Room values.
    long long m_pool = 0;
    float m_happiness = 0;
    int m_red7 = 0;
    std::vector<int> m_records;
    int m_chargeTarget = 0;
    int m_chargeShown = 0;
    int32_t m_sceneId = 0;
    int m_totalPages = 0;
    std::vector<sHeroRank> m_heroes;
    bool m_heroChanged = false;
    bool m_heroShownOnce = false;
    std::function<void()> m_heroRefresh;
    eng::ui::Widget* m_pageTemplate = nullptr;

    // Wheels.
    banker::SpinWheel m_big;
    banker::SpinWheel m_colourWheel;
    banker::SpinWheel m_timesWheel;
    bool m_bigIdle = true;
    bool m_bigStop = false;
    int m_smallType = kTimesType;
    bool m_smallIdle = true;
    bool m_smallStop = false;
    int m_loopSound = 0;
    int m_countUpSound = -1;
    int m_twinkle = 0;

    // Betting.

    eng::ui::Widget* m_backButton = nullptr;
    std::vector<eng::Node*> m_recordCells;
    EmojiUI* m_emoji = nullptr;
    std::function<void()> m_resetChatInput;
    std::function<void(bool)> m_closeEmoji;
};

// Fills the big wheel's slot of the service registry and its requests.
void registerBigWheelScene();
