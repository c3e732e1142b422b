// The shark room: a hundred-player round game on twelve animal areas (ids 51-62) with a running
// light on a ring of animal items, a player banker who chooses a prize area at the start of each
// round, an extra result now and then and a jackpot pool. The scene is thin: its betting board,
// send window, round clock, banker queue, chat, light ring, record strip and pool figures are the
// shared components of this folder; the scene keeps the status machine, the widgets and the timed
// actions.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "games/banker/BetTables.h"
#include "games/banker/LightRing.h"
#include "games/banker/LightRunner.h"
#include "games/banker/RecordStrip.h"
#include "games/banker/RingShow.h"
#include "games/banker/TaggedBoardRoom.h"
#include "proto/CSProto.h"

namespace eng::ui {
class Widget;
}

class SharkScene : public banker::TaggedBoardRoom {
public:
    // The round, one status at a time (setStatus):
    // clang-format off
    //   status             entered by                               left for
    //   0 waiting          entering outside a round                 2 (or 1) when the round opens, 4 on its end
    //   1 prize choice     a round opening with the player banker   2 on a choice, at the deadline or a round end
    //   2 betting          startRound                               3 at the local close or on the round end
    //   3 bet closed       the close (the pending send goes out)    4 after the countdown
    //   4 rolling          the countdown's end; an extra result     5 with the result, 10 after the guard
    //   5 result known     the round end                            6 when the light stops
    //   6 result shown     the light's stop                         4 for an extra result, else 7
    //   7 record           the last picture                         8
    //   8 banker balance   the record                               9 (after the bankruptcy panel)
    //   9 settlement       the balance                              2 at its deadline, at once without a win
    //  10 result missing   the result guard or a missed round end   the hall
    //  11 round-id error   a list of another round                  the hall
    // clang-format on
    enum Status {
        kWaiting = 0,
        kPrizeChoice = 1,
        kBetting = 2,
        kBetClosed = 3,
        kRolling = 4,
        kResultKnown = 5,
        kResultShown = 6,
        kRecord = 7,
        kBankerBalance = 8,
        kSettlement = 9,
        kResultMissing = 10,
        kRoundIdError = 11,
    };
    enum AutoBetTimes { kAutoNone = 0, kAuto5 = 1, kAuto10 = 2, kAuto50 = 3 };

    using ChatLine = banker::RoomChatLine;

    static constexpr int kSceneTag = 1111113;
    static constexpr int kFirstArea = 51;
    static constexpr int kLastArea = 62;
    static constexpr int kAreas = 12;
    static constexpr const char* kLayoutFile = "publish/SharkUi_1_new.csb";
    // Action tags.
    static constexpr int kTagLight = 9, kTagHold = 13, kTagCountUp = 16, kTagSend = 18, kTagChatScroll = 20,
                         kTagSending = 24, kTagBlink = 25, kTagTimeout = 26, kTagLoopStart = 28,
                         kTagBeep = 29, kTagCoin = 30, kTagPrizeTick = 31, kTagCountdownBlink = 32,
                         kTagEnd = 33, kTagRecord = 34;
    static constexpr long long kDefaultMinCoins = 500000;
    // The kind the room stops on when it gives up waiting for a result.
    static constexpr int kMissingKind = 57;

    static SharkScene* create();
    bool init() override;
    ~SharkScene() override;

    // The road's view of the room.
    eng::ui::Widget* wayOut() const override;

    bool initEnterMsg(const CSProto::CMD_SHARK_ENTERDATASC& msg);

    // The area a result kind also lights (61 or 62), or 0.
    static int groupAreaOf(int kind);
    // The bet sound's number for a button at place p under "Panel_betbuttons".
    static int betSoundOf(int place);

    // Round machine.
    void setStatusByServer(int serverStatus);
    void startRound() override;
    void setDataWithSharkAllData(uint32_t nextRound, const CSProto::SharkAllData& data, long elapsed);
    void setDataWithTimerData(const CSProto::SharkTimerData& data);
    void onRoundEnd(const CSProto::CMD_SHARK_ROUND_ENDSC& msg);
    void setCountdownTime(int seconds);
    void setSelRetCountdownTime(int seconds);
    void setCountDownSecond(int seconds) override;
    int shownCountdown() const { return m_lastShownSecond; }
    long initSeconds() const { return m_initSeconds; }
    void setInitSecondsForTest(long seconds) { m_initSeconds = seconds; }
    time_t nextRoundTime() const { return m_settle.deadline(); }

    // Betting.
    void setBetUnit(int id) override;
    long long getTotalBetCoin() const { return m_book.total(); }
    void setBetData(uint32_t round, const CSProto::PROPERTY* bets, int count);
    void setDataWithPoolBetDetail(uint32_t round, const CSProto::SharkPoolBetDetail& pool);
    void setAutoBetTimes(int rounds) override;
    void onCredit(long long coins) override;
    bool canBet() const { return m_canBet; }

    // Banker and prize choice.
    void updateCurBankerInfo() override;
    void showBankerSelReult();
    void hideBankerSelReult();
    void showBankerSelReultCountdown();
    void hideBankerSelReultCountdown();
    void selectPrize(int areaId);
    // The random choice: the weighted area's option, when there is one.
    void selectRandomPrize();
    // The confirmation: false when no option is highlighted.
    bool confirmPrize();
    void tickPrizeCountdown();
    int getRandBonus() const;
    int prizeArea() const { return m_prizeArea; }
    const banker::BonusWeights& bonusWeights() const { return m_bonus; }
    // The banker coin text of the current banker's panel.
    static std::string bankerCoinText(long long coins);
    // The random source of the room's picks (31 bits); tests replace it.
    static std::function<uint32_t()>& randomSource();

    // Light ring and result.
    void startRooling();
    void toStopRooling();
    int resultKind() const { return m_result; }
    long long jackpotWon() const { return m_jackpotWon; }
    const banker::LightRing& ring() const { return m_ring; }
    int runSteps() const { return m_runner.steps(); }
    int lastStopSteps() const { return m_lastStopSteps; }
    const std::vector<float>& lastStopDelays() const { return m_lastStopDelays; }
    void updatePoolInfo();
    const banker::RecordStrip& recordStrip() const { return m_record; }
    // The result picture shown last and its sound.
    int shownPicture() const { return m_shownPicture; }

    // Chat and banners.
    using RoomShape::routeChat;
    // The shark room reads no skip byte.
    void routeChat(int kind, bool echo, const ChatLine& line);

    eng::Node* getNode(int id) { return m_widgets.node(id); }

private:
    // One handler a status (the table above): true when the room stays in it and the buttons
    // follow, false when it has moved on.
    bool enterWaiting();
    bool enterPrizeChoice();
    bool enterBetClosed();
    bool enterRolling();
    bool enterResultKnown();
    bool enterResultShown();
    bool enterRecord();
    bool enterResultMissing();
    friend class banker::RoomShape;
    bool canBetNow() const override { return m_canBet; }
    void syncBanker() override { m_book.setBanker(m_banker.isBanker()); }
    // The sign-up button shows (a room with a player banker).
    bool bankerSignUpShown() const override { return m_units.roomHasBanker() || m_units.units().empty(); }
    SharkScene();
    void initBetLimitCfg();
    void initBetUnitCfg();
    void initOtherButtons();
    void initSelAutoBetTimebutton();
    void initSideLights();
    void initBankerSelReult();
    void initBonusCfgs();
    void initMsg();
    void initRoomSpecifial();
    void updateButtonStatus() override;
    void roomEntered() override;
    void roomLeft() override;
    float guideHintY() const override;
    void lightOff();

    void stopRoutine();
    void endOfStop();
    void splashBonus(float seconds, int times);
    void showResultPicture();
    void showHitPoolAnim();
    void lighttwinkle(int times);
    void lightNormal(int);
    void stopLightAction();
    void settle() override;

    void setCurrentBanker(const CSProto::SharkBanker& banker);

    // State.
    bool m_canBet = false;
    long long m_jackpotWon = 0;
    long long m_poolCoins = 0;
    uint32_t m_poolRate = 0;
    uint32_t m_poolSeconds = 0;
    time_t m_selectDeadline = 0;
    long m_initSeconds = 0;
    int m_lastShownSecond = -1;
    int m_prizeArea = -1;
    bool m_missingStop = false;
    int m_twinkles = 0;
    int m_shownPicture = 0;

    banker::BonusWeights m_bonus;
    banker::LightRing m_ring{banker::RingSettings::shark()};
    banker::LightRunner m_runner;
    banker::RingShow m_show{this, m_desc.ring, m_ring, m_runner, kTagLoopStart};
    banker::RecordStrip m_record;
    std::vector<int> m_fixedStops;
    int m_stopsDone = 0;
    int m_lastStopSteps = 0;
    std::vector<float> m_lastStopDelays;
};

// Fills the shark room's slot of the service registry.
void registerSharkScene();
