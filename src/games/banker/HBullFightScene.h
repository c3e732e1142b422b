// The bull-fight room: a hundred-player round game on four areas against one banker (a queued
// player, or the system). The server deals five five-card hands and settles the bets; the room
// counts down, takes and batches chips, deals and turns the cards, shows the per-area results and
// the result panel, and keeps the banker bar and queue, the trend, the rank list and the chat. It
// has its own stages and sub-panels; its tables, send timing, last bets, banker banners and chat
// queues are the shared components of the betting rooms.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "games/banker/BetBook.h"
#include "games/banker/BetTables.h"
#include "games/banker/BettingRoom.h"
#include "games/banker/BoardWire.h"
#include "games/banker/ChipTable.h"
#include "games/banker/HoldRepeater.h"
#include "games/banker/LastBets.h"
#include "games/banker/RoomDescription.h"
#include "games/banker/RoundClock.h"
#include "games/banker/WidgetTable.h"
#include "games/room/ChatPanels.h"
#include "games/room/RoomChat.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/ChatHelper.h"

namespace eng::ui {
class Widget;
class Button;
class ListView;
}  // namespace eng::ui
class EmojiUI;

// The round's stages (setStatus), as the server and the room's timers drive them:
//   stage                  entered by                                  left by
//   1 bet                  round data in stage 1; tag 23 once the       tag 1 three seconds before the
//                          remaining time is within bet max time        end (6) or at the end (7)
//   5 wait last round      the first round while more than bet max      tag 23 (1)
//                          time (above 0) remains
//   6 betting forbidden    tag 1 at three seconds or less               tag 1 at the end (7)
//   7 wait for the deal    tag 1 at the end, unless the deal began      tag 12 (3); tag 22 after 10 s:
//                          (3, 8 or 9)                                  back to the start screen
//   3 deal                 tag 12: a round end once the countdown       the deal's last card (8)
//                          has ended
//   8 reveal               the deal's end                               the last card's turn (9)
//   9 closing              the reveal's end                             the result panel (tag 4): the
//                                                                       next round's stage
//  10 round error          a round end that is not for the next round   quit: the hall replaces the room
// Bets go out only in stage 1 and never from the banker: a send still waiting when stage 1 ends goes
// out at once, and the round's end cancels any later one.
class HBullFightScene : public eng::Scene, public banker::BettingRoom {
public:
    enum Stage {
        kBet = 1,
        kDeal = 3,
        kWaitLastRound = 5,
        kBetForbidden = 6,
        kWaitDeal = 7,
        kReveal = 8,
        kClosing = 9,
        kRoundError = 10,
    };
    enum UI_TYPE {
        kMore = 1,
        kResult = 2,
        kRank = 3,
        kTrend = 4,
        kCardsGroup = 5,
        kBankerPanel = 6,
        kQuit = 7,
        kBankruptcy = 8,
        kMall = 9,
        kHelper = 10,
    };
    enum ACTION_TAG {
        kTagCountdown = 1,
        kTagHold = 2,
        kTagSend = 3,
        kTagResult = 4,
        kTagBankruptcy = 5,
        kTagSending = 6,
        kTagRecordOpen = 8,
        kTagRecordClose = 9,
        kTagCoinRain = 11,
        kTagDealTimer = 12,
        kTagLight = 16,
        kTagMore = 18,
        kTagHighlight = 19,
        kTagFlight = 21,
        kTagWatchdog = 22,
        kTagWaitFirst = 23,
        kTagChatBanner = 26,
        kTagQuitButton = 27,
    };
    enum CS_TYPE { kEnable = 0, kDisable = 1, kSelect = 2 };

    struct HBanker {
        HBanker() = default;
        HBanker(std::string n, long long c, int i, int v, int r, std::string p, int rk, long long a = 0,
                long long b = 0)
            : name(std::move(n)),
              vip(v),
              coin(c),
              rank(rk),
              rounds(r),
              portrait(std::move(p)),
              id(i),
              value1(a),
              value2(b) {}
        std::string name;
        int vip = 0;
        long long coin = 0;
        int rank = -1;
        int rounds = -1;
        std::string portrait;
        int id = -1;
        long long value1 = 0;
        long long value2 = 0;
    };

    static constexpr int kSceneTag = 1111117;
    static constexpr int kAreas = 4;
    static constexpr int kRecordCap = 200;
    static constexpr const char* kLayoutFile = "publish/HBullfightUi_1.csb";
    static constexpr const char* kTimelineFile = "HBullfightUi_1.csb";
    static constexpr const char* kLastBetPrefix = "hbullfightBetInfo_";

    static const banker::RoomDescription& desc() {
        return banker::roomDescription(banker::RoomId::BullFight);
    }
    static HBullFightScene* create();
    bool init() override;
    ~HBullFightScene() override;
    std::string getDescription() const override { return "HBullFightScene"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The runner's view.
    std::string roomName() const override { return "HBullFightScene"; }
    int roomStatus() const override { return m_status; }
    int bettingStatus() const override { return kBet; }
    uint32_t roomRound() const override { return m_roundId; }
    eng::ui::Widget* firstAreaButton() const override;
    eng::ui::Widget* wayOut() const override;
    // The quit panel's button that leaves.
    eng::ui::Widget* quitButton() const;

    // Round machine.
    bool initEnterMsg(const CSProto::CMD_BULL_ENTERDATASC& msg);
    void initCurTurnsData(const CSProto::BullAllData& data);
    void setStatus(int status);
    int getStatus() const { return m_status; }
    uint32_t getRoundId() const { return m_roundId; }
    void receiveRoundEnd(const CSProto::CMD_BULL_ROUND_ENDSC& msg);
    void runAction_(int tag, eng::Node* node, bool restart, float value);
    void openSubUi(int type, bool closeOthers);
    void closeSubUi(int type);
    void quit(bool fromButton);
    void setWidgetStatus(eng::Node* panel, const char* name, int status);
    void updateNum(int kind, long long value);
    void showToastUi(int kind, const std::string& text = "", float offsetY = 0, int fontSize = 30);
    void setMask(bool show, const std::string& title, bool waitDealing, bool swallow, bool backColour,
                 bool waitLastRound);
    void playMusic(int index, int mode);
    void goToBackground(bool background);
    time_t endTime() const { return m_endTime; }
    int secondsLeft() const { return m_secondsLeft; }
    bool tablePrepared() const { return m_tablePrepared; }

    // Cards and settlement.
    void delingCards();
    void dealStage();
    void initWinAndFailed();
    void updateResult();
    void cleanCurRound();
    void initCardsType();
    void initCards(eng::Node* row, const std::vector<int>& values);

    // Betting.
    void updateChipStatus(int id, int kind);
    void disableChipsByCoin(long long coins);
    void disableChipsByTag(int fromId);
    void disableChips();
    bool canBet(long long amount, bool withMessages);
    bool updateBet(int area);
    void sendBet();
    void receiveMyBet(const CSProto::CMD_BULL_BET_ONSC& msg);
    void receiveUpMyBet(const CSProto::CMD_BULL_REFRESH_SELF_BETSC& msg);
    void receiveOthersBet(const CSProto::CMD_BULL_REFRESHDATASC& msg);
    void setBetInfo(const CSProto::PROPERTY* list, int count, int mode);
    void simulateOthersBet(int area, long long amount, long long total);
    void initChip(int chipId, int area, int who, bool animate, bool fromRepeat);
    void cleanAllChips();
    void saveBetInfo();
    void getLastBet();
    void reBet();
    void onCredit(long long coins);
    int selectedChip() const { return m_chip.id; }
    long long stake(int area) const { return m_book.bet(area); }
    long long areaTotal(int area) const { return m_book.roomTotal(area); }
    long long lastBet(int area) const { return m_book.last(area); }
    long long lastBetsTotal() const { return m_lastTotal; }
    long long displayedCoin() const { return m_book.shown(); }
    long long roundStartCoin() const { return m_book.snapshot(); }
    long long ownTotal() const { return m_ownTotal; }
    // The player may bet now: in the room, not the banker, in the bet stage, the round not ended.
    bool mayBet() const;
    int chipsIn(int area) const;
    bool sendPending() const;

    // Banker, ranks, trend.
    void updateBanker(bool roundsOnly);
    void bankerUiOperate(bool bankerOrQueued, bool panelOpen, bool enable);
    void bankerUiOperateManager(bool open, bool keepTopDisabled);
    void signupBanker();
    void quitBanker();
    void bankerHeart();
    void updateBankerList(const CSProto::BullBanker* queue, int count, int place);
    void bankerSwitch();
    void updateRank(const CSProto::OneRankData* rows, int count);
    void updateRend(const CSProto::BullResult* results, int count);
    const HBanker& currentBanker() const { return m_current; }
    bool iAmBanker() const { return m_iAmBanker; }

    // Chat.
    void chatUiOperation(bool open);
    void receiveChatMsg(const CSProto::CMD_CHATSC& msg);
    void receiveChatHistoryMsg(const CSProto::CMD_SCENE_HISTORY_CHATMSGSC& msg);
    void showMsgBanner(const ChatHelper::sChatInfo& line);
    void dealDelayMsg();
    void showMsgBannerChat(const ChatHelper::sChatInfo& line);
    void dealDelayMsgChat();
    void dealChatMsg();
    int recordSize() const;
    size_t bannerBacklog() const { return m_system.bannersQueued(); }
    bool topBannerRunning() const { return m_system.bannerBusy(); }

    // Looks a widget up in one of the four panels (direct children first, then depth-first).
    eng::Node* widget(eng::Node* panel, const char* name) const;
    eng::Node* subs() const { return m_subs; }
    eng::Node* top() const { return m_top; }
    eng::Node* middle() const { return m_middle; }
    eng::Node* bottom() const { return m_bottom; }
    eng::ui::Widget* getLayoutRoot() const { return m_root; }

private:
    HBullFightScene();
    void initCommon();
    void initBtns();
    void btnFunc(int id);
    void initPersonal();
    void initQuitUi();
    void initSpecilKey();
    void initEmoji();
    void initChatUi();
    void initMsgCB();
    void initCurCounter();
    void initCardLists();
    void prepareTable();
    // One handler per stage (setStatus; the reveal is dealStage, the round error quits).
    void betStage();
    void deingStage();
    void waitLastRoundStage();
    void betForbiden();
    void waitDeingStage();
    void closingStage();
    bool roundEnded() const;
    void bindAreaButton(eng::ui::Widget* button);
    bool takeItemModel(eng::ui::ListView* list, eng::Node* panel, const char* name, bool shown);
    void beginBet(eng::ui::Widget* button);
    void applyOwnBets(const CSProto::PROPERTY* list, int count, long long total);
    void setStake(int area, long long value) {
        m_book.setBet(area, value, std::numeric_limits<long long>::max());
    }
    void countdownTick();
    void resultRow(eng::Node* row, const std::string& name, const std::string& portrait, long long amount,
                   int vip, int mode);
    void areaFlight(eng::Node* node, int value);
    void coinRain();
    void runSystemBanner(const ChatHelper::sChatInfo& line);
    void systemBannerEnded();
    void sendChat();
    long long now() const;
    HBanker bankerOf(const CSProto::BullBanker& b) const;

    // Round.
    int m_status = -1;
    uint32_t m_roundId = static_cast<uint32_t>(-1);
    int m_secondsLeft = 0;
    time_t m_endTime = 0;
    time_t m_betEndTime = 0;
    long m_initSeconds = 0;
    time_t m_backgroundTime = 0;
    int m_roundsSeen = 0;
    int m_betMaxTime = 0;
    bool m_bettingAllowed = false;
    int m_queuePosition = -1;
    HBanker m_current, m_incoming;
    bool m_iAmBanker = false;
    bool m_systemBanker = false;
    bool m_queued = false;
    bool m_listPending = false;
    long long m_ownTotal = 0;
    std::unique_ptr<CSProto::CMD_BULL_ROUND_ENDSC> m_roundEnd;
    bool m_tablePrepared = false;
    bool m_closedEarly = false;
    bool m_flightRan = false;
    bool m_coinsFly = false;
    bool m_cardRowsBuilt = false;
    bool m_cardTypesBuilt = false;
    bool m_entering = false;
    bool m_chatOpen = false;
    time_t m_lastHeart = 0;

    // Betting.
    banker::ChipTable m_chips;
    banker::Chip m_chip;
    banker::BetLimitTable m_limits;
    int m_betLimit = 0;
    float m_betDt = 0.1f;
    long long m_bankerMinCoin = 0;
    int m_chipsLen = 20;
    int m_totalChipsLen = 40;
    // The stakes, area totals and last bets; its snapshot is the round-start coin and its shown
    // coins the displayed coin.
    banker::BetBook m_book{banker::BetBookConfig{kAreas, false, false, 0, false}};
    // The board's sends, the server's lists of stakes and totals and the round end's check.
    std::unique_ptr<banker::BoardWire> m_wire;
    banker::WidgetTable m_widgets{desc()};
    banker::LastBetStore m_lastBets{desc().lastBetKey, desc().lastBetAsInt,
                                    desc().lastBetKeysChained ? banker::LastBetStore::Keys::Chained
                                                              : banker::LastBetStore::Keys::Indexed};
    long long m_lastTotal = 0;
    int m_chipZ = 0;
    std::vector<bool> m_chipEnabled;

    // Chat: the record queue, the held notices and the system banner's backlog; the room lines
    // for the chat banner.
    room::ChatQueues<ChatHelper::sChatInfo> m_system;
    std::deque<ChatHelper::sChatInfo> m_roomLines;
    room::LineBanner m_chatBanner;
    EmojiUI* m_emoji = nullptr;
    std::function<void()> m_resetChatInput;
    std::function<void(bool)> m_closeEmoji;

    eng::ui::Widget* m_root = nullptr;
    eng::Node* m_subs = nullptr;
    eng::Node* m_top = nullptr;
    eng::Node* m_middle = nullptr;
    eng::Node* m_bottom = nullptr;
    eng::Node* m_deck = nullptr;
    eng::Node* m_rowTemplate = nullptr;
    std::vector<std::unique_ptr<MsgDispatcher::Callback>> m_callbacks;
    // The background and foreground listeners (also dropped with the scene's other listeners).
    uint64_t m_bgListener = 0;
    uint64_t m_fgListener = 0;
};

// Fills the bull fight's slot of the service registry and its requests.
void registerBullFightScene();
