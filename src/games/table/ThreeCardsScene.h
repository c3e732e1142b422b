// The five-seat three-card table: the server seats, deals, compares and pays; the scene shows the
// seats, cards, chips and timers, sends the player's actions and animates the answers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ProgressTimer.h"
#include "games/room/ChatPanels.h"
#include "games/table/TableGameScene.h"
#include "games/table/ThreeCardsRules.h"
#include "games/table/ThreeCardsWidgets.h"
#include "proto/CSProto.h"
#include "ui/ChatHelper.h"

class ThreeCardsScene : public TableGameScene {
public:
    enum Status { kWaitNext = 0, kNotReady = 1, kReady = 2, kPlaying = 3, kWatching = 4, kChoosing = 5 };
    // The two prop frames of the item buttons.
    enum PropType { kPropFrame1 = 1, kPropFrame2 = 2 };
    static constexpr int kOwnTimerTag = 259;
    static constexpr int kOwnWarnTag = 260;
    static constexpr int kFoldWaitTag = 261;
    static constexpr int kResultWaitTag = 257;
    static constexpr int kBalanceTag = 258;
    static constexpr int kRecordMoveTag = 256;
    static constexpr uint16_t kNoSeat = 0xFFFF;

    struct PlayerInfo {
        uint32_t objId = 0;
        uint8_t state = 0;
        uint32_t flags = 0;
        CSProto::ENTERVIEW_PLAYER player{};
        ZJHPlayerUI* widget = nullptr;
        double updateTime = 0;
        uint16_t turnLeft = 0, turnTotal = 0;
        int64_t bet = 0;
        int callCount = 0;
        bool canCompare() const {
            return state == 3 && !(flags & (zjh::kFolded | zjh::kNoCompare | zjh::kLost));
        }
    };

    static ThreeCardsScene* create();
    ThreeCardsScene();
    bool init() override;
    bool initEnterMsg(const CSProto::CMD_ZJH_ENTERDATASC& msg);
    std::string getDescription() const override { return "ThreeCardsScene"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Roster.
    void enterPlayer(uint32_t id, const CSProto::ENTERVIEW_PLAYER& player);
    void leavePlayer(uint32_t id);
    void initAllData(const CSProto::CMD_ZJH_PLAYER_ALLDATASC& msg);
    // Takes the own object id from the record and applies the record as a player update.
    void setPalyerUptData(const CSProto::ZjhPlayerUptData& record);
    void updatePlayerInfo();
    void updatePlayerCoin(uint32_t id);
    uint16_t getPosXByObjectId(uint32_t id) const;

    // The own display: name (12 characters), coins, VIP badge and diamonds, given or from the
    // player's data.
    void setPlayerName(const std::string& name);
    void setCoin(long long coins);
    void setVip(int level);
    void setMassory(long long diamonds);
    void updateName();
    void updateCoin();
    void updateVip();
    void updateInfo();
    const std::map<uint32_t, PlayerInfo>& getPlayers() const { return m_players; }

    // Hand flow.
    void setStatus(Status status);
    void setPlayerStatusByServer(uint8_t state, bool fromFullData);
    void setTabStatus(uint8_t status, uint16_t param);
    void setAllData(const CSProto::ZjhAllData& data);
    void setCurTurn(unsigned round, bool redraw);
    void setMaxTurn(unsigned rounds, bool redraw);
    // "current/limit", with the last-round sound when the current round is the limit.
    void updateTurn();
    void setActPlayerPosX(uint16_t seat) { m_activeSeat = seat; }
    void setSelfPosX(uint16_t seat) { m_selfSeat = seat; }
    void setCountdownTime(int seconds);
    void setCountDownSecond(int seconds);
    void showCountDownFrame(int seconds);
    void hideCountDownFrame();
    void setBetUnit(long long unit);
    void setTotalBetGold(long long pot);
    void setBetCoint(long long bet);
    void deal();
    void setActivePlayer(int seat, float left, float total, bool force);
    void updateActivePlayer();
    void setMineCountDown(float left, float total, bool same);
    int setCallTimes(uint32_t id, bool isCall);
    int getCallTimes(uint32_t id) const;
    bool setSubMaskStatus(uint8_t mask);
    void discard(bool say);
    void setDiscard(bool folded);
    void unDiscard();
    // The own cards take the bytes (each asked to turn), then turn once more (flip) or show their
    // faces at once.
    void check(const unsigned char* bytes, unsigned count, bool flip);
    void setCard(const unsigned char* bytes, unsigned count);
    void check(bool flip);
    void showMineCard() { setMineCardVisible(true); }
    void hideMineCard() { setMineCardVisible(false); }
    void setMineCardVisible(bool visible);
    void showJinbi();
    void hideJinbi();
    void showWaitNextMatch();
    void hideWaitNextMatch();
    void showTopHud() { setTopHudVisible(true); }
    void hideTopHud() { setTopHudVisible(false); }
    void unCheck();
    void showReady();
    void hideReady();
    void hideCard();

    // Buttons.
    void updateBottomBtnsStatus();
    void setBtnVisible(const std::vector<int>& ids, bool visible);
    void showOperationBtns() { setBtnVisible({2, 3, 4, 5, 6, 7}, true); }
    void hideOperationBtns() { setBtnVisible({2, 3, 4, 5, 6, 7}, false); }
    void showItemBtns() { setBtnVisible({0, 1}, true); }
    void hideItemBtns() { setBtnVisible({0, 1}, false); }
    void showChatBtn() { setBtnVisible({8}, true); }
    void hideChatBtn() { setBtnVisible({8}, false); }
    void showReadyBtn() { setBtnVisible({9}, true); }
    void hideReadyBtn() { setBtnVisible({9}, false); }
    // Hides every button of the map.
    void setAllBtnsInVisible();
    zjh::ButtonFacts buttonFacts() const;
    eng::ui::Widget* getButton(int id) const;
    void showRaiseUI();
    void hideRaiseUI();
    // Shows "Panel_prop" with the frame of the type (the other one hidden); nothing is sent.
    void showPropFrame(PropType type);
    void showExitFrame();
    bool needShowSecondExitAlert() const;

    // Chips.
    void betCoin(uint32_t id, int64_t value, unsigned count);
    // Every child of node becomes a card at the child's place, anchor and displayed size (with the
    // child's name and tag when keepNameAndTag).
    void replaceCardUI(eng::Node* node, bool keepNameAndTag = false);
    void showPlayerWinCoinAnim(long long bornId, std::function<void()> done);
    const std::map<int64_t, zjh::CounterCfg>& getCounterConfig() const { return m_counterConfig; }

    // Comparison and result.
    void showCompareUI(uint32_t challenger, uint32_t opponent, bool challengerWon);
    bool isCompareUIShow() const;
    void updateBalance(const CSProto::ZjhFinalMatchStat& stat);
    void showBalance(long long winnerBornId, float delay, float duration);
    void showWinAnim(float delay, std::function<void()> done);
    void closeBalance();
    void reset();

    // Chat.
    void sendEmoji(uint32_t id, int n);
    void sendPreMessage(uint32_t id, const std::string& text);
    // The phrase of that id over the sender (nothing for an id not loaded).
    void sendPreMessage(uint32_t id, unsigned char phraseId);
    void showChatFrame();
    void closeChatFrame();
    void switchChatButtons();
    void refreashChatList(float delay);
    int getChatTab() const { return m_chatTab; }
    void selectChatTab(int tab);
    void addChatMsgToRecord(bool mine, const std::string& name, const std::string& text);
    size_t getChatRecordCount() const;
    // The record's rows, newest first: (mine, text).
    std::vector<std::pair<bool, std::string>> getChatRecord() const;
    void showMsgBanner(const ChatHelper::sChatInfo& line);
    size_t getBannerQueueSize() const { return m_banner.queued(); }
    bool isBannerBusy() const { return m_banner.busy(); }
    void sendChatInput();
    // Empties the chat input line and its preview.
    void clearChatInput();
    const std::map<int, std::string>& getPreWords() const { return m_preWords; }

    // State for the road's trace and for tests.
    int getPhase() const { return m_phase; }
    Status getStatus() const { return m_status; }
    uint8_t getSelfState() const { return m_selfState; }
    uint8_t getSelfFlags() const { return m_selfFlags; }
    uint16_t getSelfSeat() const { return m_selfSeat; }
    uint16_t getActiveSeat() const { return m_activeSeat; }
    int32_t getTableId() const { return m_tableId; }
    bool isHandRunning() const { return m_handRunning; }
    bool isDealing() const { return m_dealing; }
    bool isFoldPending() const { return m_foldPending; }
    bool isActiveOutDuringTurn() const { return m_activeOutDuringTurn; }
    bool isAutoCall() const { return m_autoCall; }
    bool isPrivate() const { return m_isPrivate; }
    int64_t getBetUnit() const { return m_betUnit; }
    int64_t getPotTotal() const { return m_potTotal; }
    int64_t getPendingRaise() const { return m_pendingRaise; }
    unsigned getCurRound() const { return m_curRound; }
    float getOwnTimerPercent() const { return m_ownTimer ? m_ownTimer->getPercentage() : 0.f; }
    bool isOwnTimerShown() const { return m_ownTimer && m_ownTimer->isVisible(); }
    ZJHPlayerUI* getSeatWidget(int tag) const;
    std::vector<CardUI*> getOwnCards() const;
    const std::vector<std::string>& getBalanceOrder() const { return m_balanceNames; }
    bool isBalanceShown() const;
    // A short line of the table's state: phase, own status and state.
    std::string describe() const;
    // A node of the table's layout by name; the seat widgets' own nodes are not searched.
    eng::Node* findNode(const std::string& name) const;

private:
    void initUI();
    void initFunctionsBtn();
    void initPlayersFrame();
    void initProgress();
    void initPortait();
    void setTopHudVisible(bool visible);
    void initInputText();
    void refreshInputPreview();
    // Keeps a node's first position and scale (the versus cards and marks go back to them).
    void rememberHome(eng::Node* node);
    void initCard();
    void initCounterCfg();
    void initCounterAreas();
    void initRaiseUI();
    void initMsg();
    void initBalanceUI();
    void initCompareUI();
    void initPreWords();
    void initChatFrame();
    void initChatPreText(eng::Node* page);
    void initChatEmoji(eng::Node* page);
    void onChatHistory(const CSProto::CMD_SCENE_HISTORY_CHATMSGSC& msg);
    void setMedium();
    void showOwnInfo();
    // The raise being composed at a private table: its amount, and the own coins less it.
    void updatePrivateBetCoin();
    void onHandStart(const CSProto::CMD_ZJH_BEGIN_ONEGAMESC& msg);
    void onPlayerUpdate(const CSProto::CMD_ZJH_UPT_PLAYER_DATASC& msg);
    void onTableUpdate(const CSProto::CMD_ZJH_UPT_TABLE_DATASC& msg);
    void onBet(const CSProto::CMD_ZJH_DO_BETSC& msg);
    void onCompare(const CSProto::CMD_ZJH_DO_COMPARESC& msg);
    void onResult(const CSProto::CMD_ZJH_END_ONEGAMESC& msg);
    void onChat(const CSProto::CMD_CHATSC& msg);
    void onKick(const CSProto::CMD_ZJH_DO_KICKPLAYERSC& msg);
    void onAttChange(const CSProto::CMD_ATT_CHANGESC& msg);
    void pressCompare();
    void pressFold();
    void uncheckAutoCall();
    void runLater(float seconds, std::function<void()> fn, int tag = -1);
    // runLater for a step of the current hand: dropped when the hand has ended by then.
    void runForHand(float seconds, std::function<void()> fn, int tag = -1);
    PlayerInfo* playerAtSeat(int seat);
    PlayerInfo* playerByBornId(long long bornId);
    int comparableCount() const;
    static double now();

    std::map<uint32_t, PlayerInfo> m_players;
    std::vector<ZJHPlayerUI*> m_seatWidgets;
    int32_t m_tableId = 0;
    int32_t m_roomNumber = 0;
    bool m_isPrivate = false;
    int m_lastMapId = 0;
    uint32_t m_selfObjectId = 0;
    uint16_t m_selfSeat = 0;
    uint16_t m_activeSeat = 0;
    uint16_t m_lastActiveSeat = kNoSeat;
    int m_phase = 1;
    Status m_status = kWaitNext;
    uint8_t m_selfState = 0;
    uint8_t m_selfFlags = 0;
    int m_tableStatus = 0;
    double m_countdownEnd = 0;
    int m_shownSecond = -1;
    unsigned m_curRound = 0, m_maxRound = 0;
    int64_t m_betUnit = 0;
    int64_t m_potTotal = 0;
    double m_selfUpdateTime = 0;
    uint16_t m_selfTurnLeft = 0, m_selfTurnTotal = 0;
    int m_selfCallCount = 0;
    int64_t m_selfCoins = 0;
    int64_t m_pendingRaise = 0;
    bool m_autoCall = false;
    bool m_handRunning = false;
    // Counts hand starts and ends; a delayed step of the hand runs only while it is unchanged.
    unsigned m_hand = 0;
    bool m_dealing = false;
    bool m_selfFolded = false;
    bool m_foldPending = false;
    bool m_readyShown = false;
    bool m_activeOutDuringTurn = false;
    bool m_enterApplied = false;
    eng::Vec2 m_chipsStart, m_chipsEnd;
    std::map<int, eng::ui::Widget*> m_buttons;
    std::map<int64_t, zjh::CounterCfg> m_counterConfig;
    std::vector<zjh::CounterArea> m_counterAreas;
    std::set<eng::Node*> m_areaNodes;
    std::map<int, std::string> m_preWords;
    int m_chatTab = 1;
    size_t m_chatRecordCap = 25;
    room::LineBanner m_banner;
    std::function<void()> m_clearChatInput;
    std::map<eng::Node*, eng::Vec2> m_cardHomePosition;
    std::map<eng::Node*, std::pair<float, float>> m_cardHomeScale;
    eng::ProgressTimer* m_ownTimer = nullptr;
    std::vector<std::string> m_balanceNames;
    double m_balanceStart = 0;
    long long m_balanceWinner = 0;
    bool m_balanceClosing = false;
};
