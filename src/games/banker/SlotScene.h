// The fruit machine room: a hundred-player round game on eight symbol areas with a running light
// on a ring of fruit items and a player banker. The scene is thin: its betting board, send window,
// round clock, banker queue and chat run on the shared components of this folder; the scene keeps
// the status machine, the widgets and the timed actions.
#pragma once

#include <cstdint>
#include <vector>

#include "games/banker/LightRing.h"
#include "games/banker/LightRunner.h"
#include "games/banker/RingShow.h"
#include "games/banker/RoomShape.h"
#include "proto/CSProto.h"

namespace eng::ui {
class Button;
class Widget;
}  // namespace eng::ui

class SlotScene : public banker::RoomShape {
public:
    // The round, one status at a time (setStatus):
    // clang-format off
    //   status             entered by                               left for
    //   0 waiting          entering outside a round                 1 when the round opens, 3 on its end
    //   1 betting          the opening, or the settlement's end     2 at the local close or on the round end
    //   2 bet closed       the close (the pending send goes out)    3 after the countdown
    //   3 rolling          the countdown's end                      4 with the result, 9 after the guard
    //   4 result known     the round end                            5 when the light stops
    //   5 light stopped    the light's last stop                    6
    //   6 result shown     the stop                                 7 after the result's effect
    //   7 banker banners   the result                               8 (after the bankruptcy panel)
    //   8 settlement       the banners                              1 at its deadline, at once without a win
    //   9 result missing   the result guard or a missed round end   the hall
    //  10 round-id error   a list of another round                  the hall
    // clang-format on
    enum Status {
        kWaiting = 0,
        kBetting = 1,
        kBetClosed = 2,
        kRolling = 3,
        kResultKnown = 4,
        kLightStopped = 5,
        kResultShown = 6,
        kBankerBanners = 7,
        kSettlement = 8,
        kResultMissing = 9,
        kRoundIdError = 10,
    };
    enum AutoBetTimes { kAutoNone = 0, kAuto5 = 1, kAuto10 = 2, kAuto50 = 3 };

    using ChatLine = banker::RoomChatLine;

    static constexpr int kSceneTag = 1111112;
    static constexpr int kAreas = 8;
    static constexpr const char* kLayoutFile = "publish/SlotmachineUi_1_new.csb";
    static constexpr const char* kTimelineFile = "SlotmachineUi_1_new.csb";
    // Action tags.
    static constexpr int kTagHold = 13, kTagCountUp = 16, kTagSend = 18, kTagChatScroll = 20, kTagOpen = 23,
                         kTagSending = 24, kTagBlink = 25, kTagTimeout = 26, kTagLoopStart = 28,
                         kTagBeep = 29, kTagCoin = 30, kTagLight = 9, kTagEnd = 31;
    static constexpr int kChatCap = 50;

    static SlotScene* create();
    bool init() override;
    ~SlotScene() override;

    bool initEnterMsg(const CSProto::CMD_VELKORA_ENTERDATASC& msg);

    static int getServerBetIndex(int area) { return area + 31; }

    // Round machine.
    void setStatusByServer(int serverStatus);
    void setDataWithFruitAllData(uint32_t round, const CSProto::VelkoraAllData& data, long elapsed);
    void setDataWithTimerData(const CSProto::VelkoraTimerData& data);
    void onRoundEnd(const CSProto::CMD_VELKORA_ROUND_ENDSC& msg);
    void setCountDownSecond(int second) override;

    // Betting.
    void setBetUnit(int id) override;
    bool addBetCoin(long long amount, int area, bool sync);
    bool setBetCoin(long long value, int area, bool sync);
    void clearBetCoin() override;
    void updateBetSum(bool updateCoin) override;
    void setBetData(uint32_t round, const CSProto::PROPERTY* bets, int count);
    void setBetSumData(uint32_t round, const CSProto::PROPERTY* totals, int count);
    void setBetTotal(long long total);
    void setBetCoinByLastData() override;
    void setAutoBetTimes(int rounds) override;
    void onCredit(long long coins) override;
    bool canBet() const { return m_canBet; }

    // Banker.
    void updateCurBankerInfo() override;

    // Light ring.
    void startRooling();
    void toStopRooling();
    void setRetByServerIdx(int resultByte);
    int getResultIndex() const { return m_resultIndex; }
    const banker::LightRing& ring() const { return m_ring; }
    int stopsDone() const { return m_stopsDone; }
    const std::vector<int>& usedStops() const { return m_usedStops; }
    int runSteps() const { return m_runner.steps(); }

    // Chat and banners.

    // The view the road runner drives.
    eng::ui::Widget* firstAreaButton() const override;
    eng::ui::Widget* wayOut() const override { return m_backButton; }

    eng::Node* getNode(int id) { return m_widgets.node(id); }
    // The area a bet button stands for (its tag).
    eng::ui::Button* betButton(int area) const;

private:
    // One handler a status (the table above): true when the room stays in it and the buttons
    // follow, false when it has moved on.
    bool enterWaiting();
    bool enterBetting();
    bool enterBetClosed();
    bool enterRolling();
    bool enterResultKnown();
    bool enterLightStopped();
    bool enterResultShown();
    bool enterResultMissing();
    friend class banker::RoomShape;
    SlotScene();
    void bindWidgets();
    void initBetLimitCfg();
    void initBetUnitCfg();
    void initBouns();
    void initBetButton();
    void initOtherButtons();
    void initSelAutoBetTimebutton();
    void initBonusRecord();
    void initMsg();
    void initRoomSpecifial();
    void updateButtonStatus() override;
    void roomEntered() override;
    void roomLeft() override;
    float guideHintY() const override;
    void popExitMsgBox();

    void stopRoutine();
    void showResultEffect();
    void playLightGroups(const std::vector<std::vector<int>>& groups);
    void stopAllLightAction();
    void updateBonusRecordInfo(const char* codes, int count);
    void updateBonusRecord();
    void settle() override;

    // The chat input bar: the emoji panel for the field, the bar's widgets bound, the send action.
    void setCurrentBanker(const CSProto::VelkoraBanker& banker);

    // State.
    bool m_canBet = false;
    int m_resultIndex = 0;
    long long m_roundResult = 0;
    long m_initSeconds = 0;
    int m_lastShownSecond = -1;

    banker::LightRing m_ring;
    banker::LightRunner m_runner;
    banker::RingShow m_show{this, m_desc.ring, m_ring, m_runner, kTagLoopStart};
    banker::FruitResult m_targets;
    int m_stopsDone = 0;
    std::vector<int> m_usedStops;
    std::vector<bool> m_stopWasCode;
    std::vector<int> m_history;

    // Widgets found once at set-up (null where the layout lacks them).
    struct Widgets {
        eng::Node* betUnit = nullptr;
        std::vector<eng::Node*> mine, sum;  // per area
        eng::Node *autoPanel = nullptr, *autoLeft = nullptr, *autoAlert = nullptr;
        eng::Node *bingo = nullptr, *chat = nullptr, *recordNew = nullptr;
        eng::Node *bonusItems = nullptr, *bingoLogo = nullptr, *particles = nullptr;
    } m_w;
    eng::ui::Widget* m_backButton = nullptr;
    std::vector<eng::ui::Widget*> m_recordCells;
};

// Fills the fruit machine's slot of the service registry.
void registerSlotScene();
