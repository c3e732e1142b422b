// The car room: a hundred-player round game without banker on eight car-badge areas (ids 71-78)
// with a running light on a ring of badge items, a jackpot pond and a panel of the round's big
// winners. The scene is thin: its betting board, send window, round clock, chat, light ring,
// record strip and pond figures are the shared components of this folder; the scene keeps the
// status machine, the widgets and the timed actions.
#pragma once

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "games/banker/LightRing.h"
#include "games/banker/LightRunner.h"
#include "games/banker/RecordStrip.h"
#include "games/banker/RingShow.h"
#include "games/banker/TaggedBoardRoom.h"
#include "proto/CSProto.h"

namespace eng::ui {
class Widget;
}

class CarScene : public banker::TaggedBoardRoom {
public:
    // The round, one status at a time (setStatus):
    // clang-format off
    //   status             entered by                               left for
    //   0 start            entering outside a round                 1 when the round opens, 3 on its end
    //   1 betting          startRound, or the delayed opening       2 at the local close or on the round end
    //   2 bet closed       the close (the pending send goes out)    3 after the countdown
    //   3 rolling          the countdown's end; an extra result     4 with the result, 8 after the guard
    //   4 stopping         the round end                            5 when the ring stops
    //   5 win animation    the ring's stop                          3 for an extra result, else 6
    //   6 settle           the last logo                            7
    //   7 pay out          the settle                               1 at its deadline, at once without a win
    //   8 result timeout   the result guard or a missed round end   the hall
    //   9 round-id error   a list of another round                  the hall
    // clang-format on
    enum Status {
        kStart = 0,
        kBetting = 1,
        kBetClosed = 2,
        kRolling = 3,
        kStopping = 4,
        kWinAnimation = 5,
        kSettle = 6,
        kPayOut = 7,
        kResultTimeout = 8,
        kRoundIdError = 9,
    };
    enum AutoBetTimes { kAutoNone = 0, kAuto5 = 1, kAuto10 = 2, kAuto50 = 3 };

    using ChatLine = banker::RoomChatLine;

    static constexpr int kSceneTag = 1111115;
    static constexpr int kFirstArea = 71;
    static constexpr int kLastArea = 78;
    static constexpr int kAreas = 8;
    static constexpr const char* kLayoutFile = "publish/CarUi_1_new.csb";
    // Action tags.
    static constexpr int kTagLight = 9, kTagHold = 13, kTagCountUp = 15, kTagSend = 17, kTagChatScroll = 19,
                         kTagOpen = 22, kTagSending = 23, kTagTimeout = 25, kTagBlink = 26,
                         kTagLoopStart = 27, kTagBeep = 28, kTagCoin = 29, kTagEnd = 30,
                         kTagCountdownBlink = 31, kTagRecord = 32, kTagWinnerCheck = 36, kTagRollTime1 = 37,
                         kTagRollTime2 = 38, kTagRollTotal = 39;
    static constexpr long long kDefaultMinCoins = 500000;
    // The badge the room stops on when it gives up waiting for a result.
    static constexpr int kMissingBadge = 78;
    // The big-winner panel shows at most this many rows, four a page.
    static constexpr int kWinnerRows = 8;

    static CarScene* create();
    bool init() override;
    ~CarScene() override;

    // The road's view of the room.
    eng::ui::Widget* wayOut() const override;

    bool initEnterMsg(const CSProto::CMD_CAR_ENTERDATASC& msg);

    static int getServerBetIndex(int areaId) { return areaId; }

    // Round machine.
    void setStatusByServer(int serverStatus);
    void startRound() override;
    void setDataWithCarAllData(uint32_t roundId, const CSProto::CarAllData& data, long secondsToSubtract);
    void setDataWithTimerData(const CSProto::CarTimerData& data);
    void onRoundEnd(const CSProto::CMD_CAR_ROUND_ENDSC& msg);
    void setCountdownTime(int seconds);
    void setCountDownSecond(int seconds) override;
    int shownCountdown() const { return m_lastShownSecond; }
    long initSeconds() const { return m_initSeconds; }
    void setInitSecondsForTest(long seconds) { m_initSeconds = seconds; }
    time_t payOutEnd() const { return m_settle.deadline(); }
    bool resultKnown() const { return m_resultArrived; }

    // Betting.
    void setBetUnit(int id) override;
    bool noMinimum() const { return m_noMinimum; }
    void setBetData(uint32_t round, const CSProto::PROPERTY* bets, int count);
    void setBetSumData(uint32_t round, const CSProto::PROPERTY* totals, int count);
    void setDataWithPoolBetDetail(uint32_t round, const CSProto::CarPoolBetDetail& pool);
    void setAutoBetTimes(int rounds) override;
    void onCredit(long long coins) override;

    // Light ring and result.
    void startRooling();
    void toStopRooling();
    int resultBadge() const { return m_result; }
    const banker::LightRing& ring() const { return m_ring; }
    int runSteps() const { return m_runner.steps(); }
    int lastStopSteps() const { return m_lastStopSteps; }
    const std::vector<float>& lastStopDelays() const { return m_lastStopDelays; }
    const banker::RecordStrip& recordStrip() const { return m_record; }
    int shownBadge() const { return m_shownBadge; }

    // Pond and big winners.
    void updatePondInfo();
    void updateWinnerList(const CSProto::OneRankData* rows, int count);
    bool winnerPanelOpen() const { return m_winnerOpen; }
    int winnerPage() const { return m_winnerPage; }
    int winnerCount() const { return m_winnerCount; }
    void openWinnerPanel();
    void closeWinnerPanel();
    // A swipe on the winner list (dx = start x - end x) or on the pond panel.
    void swipeWinnerList(float dx);
    void swipePond(float dx);
    void turnWinnerPage(bool right);
    int winnerWaitSeconds() const { return m_winnerWait; }

    // Chat and banners.
    size_t delayedQueued() const { return m_chat.delayedQueued(); }

    eng::Node* find(const char* name) const { return named(name); }

private:
    // One handler a status (the table above): true when the room stays in it and the buttons
    // follow, false when it has moved on.
    bool enterStart();
    bool enterBetClosed();
    bool enterRolling();
    bool enterStopping();
    bool enterWinAnimation();
    bool enterSettle();
    bool enterPayOut();
    bool enterResultTimeout();
    friend class banker::RoomShape;
    // The minimum is checked against the snapshot on every tap, unless the room has none.
    bool canBetNow() const override { return m_noMinimum || m_book.snapshot() >= m_minCoins; }
    CarScene();
    void initOtherButtons();
    void initSelAutoBetTimebutton();
    void initBigWinnerListInfo();
    void initGlows();
    void initMsg();
    void statusBegun(int status) override;
    void updateButtonStatus() override;
    void roomEntered() override;
    void roomLeft() override;
    float guideHintY() const override;
    void popExitMsgBox();

    void arrive();
    void splashBonus(float interval, int times);
    void lighttwinkle(int times);
    void lightNormal(int);
    void stopLightAction();
    void playOnly(const char* play, std::initializer_list<const char*> stop);
    void rollLabel(eng::Node* label, const std::string& value, int tag);
    void payOut();

    bool m_noMinimum = false;
    long m_initSeconds = 0;
    int m_lastShownSecond = -1;
    bool m_timeoutStop = false;
    int m_twinkles = 0;
    int m_shownBadge = 0;
    long long m_pond = 0;
    uint32_t m_pondTime1 = 0;
    uint32_t m_pondTime2 = 0;
    bool m_pondFirstFill = true;
    bool m_winnerOpen = false;
    int m_winnerPage = 0;
    int m_winnerCount = 0;
    int m_winnerWait = 0;
    time_t m_lastTouch = 0;
    float m_listX[2] = {0, 0};

    banker::LightRing m_ring{banker::RingSettings::car()};
    banker::LightRunner m_runner;
    banker::RingShow m_show{this, m_desc.ring, m_ring, m_runner, kTagLoopStart};
    banker::RecordStrip m_record;
    int m_lastStopSteps = 0;
    std::vector<float> m_lastStopDelays;
};

// Fills the car room's slot of the service registry.
void registerCarScene();
