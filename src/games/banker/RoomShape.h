// The shape of the four betting rooms that share one round model (the fruit machine, the shark, the
// car and the big wheel): an eng::Scene and BettingRoom that owns the shared parts and their glue —
// the betting board and its wire, the round clock, the widget table, the chat feed, the banker
// queue and its panel and the settlement — and the scene's life (create, observers off in the
// destructor, entering and leaving with the room's music, the back-key flag and the tutorial, the
// frame, back to the hall, the mall, the room's timelines, the round-id error path). A room derives
// from it with its description and keeps what is its own: its status enum and state table with a
// handler a status, the decoding of its messages, its result show and its own panels. The shape
// runs the room's table (setStatus) and asks the description which statuses bet, close, settle
// and release delayed chat lines.
//
//   class SharkScene : public banker::RoomShape {
//       SharkScene() : RoomShape(banker::roomDescription(banker::RoomId::Shark), {12, true}, 16) {
//           handleStatuses<SharkScene>({{kWaiting, &SharkScene::enterWaiting}, ...});
//       }
//       bool enterWaiting();
//       ...
//   };
//   SharkScene* room = banker::RoomShape::make<SharkScene>();
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "games/banker/BankerPanel.h"
#include "games/banker/BankerQueue.h"
#include "games/banker/BetBook.h"
#include "games/banker/BetTables.h"
#include "games/banker/BettingRoom.h"
#include "games/banker/BoardWire.h"
#include "games/banker/ChatFeed.h"
#include "games/banker/LastBets.h"
#include "games/banker/RoomControls.h"
#include "games/banker/RoomDescription.h"
#include "games/banker/RoomNodes.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/RoundClock.h"
#include "games/banker/Settlement.h"
#include "games/banker/WidgetTable.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"

namespace eng {
class TimelineAction;
}
namespace eng::ui {
class Button;
class Widget;
}  // namespace eng::ui

namespace banker {

class RoomShape : public eng::Scene, public BettingRoom {
public:
    ~RoomShape() override;

    // create(): a room of type Room, initialised and autoreleased, or null.
    template <class Room>
    static Room* make() {
        auto* room = new (std::nothrow) Room();
        if (room && room->init()) {
            room->autorelease();
            return room;
        }
        delete room;
        return nullptr;
    }

    const RoomDescription& desc() const { return m_desc; }
    std::string getDescription() const override { return m_desc.name; }

    // The road's view of the room.
    std::string roomName() const override { return m_desc.name; }
    int roomStatus() const override { return m_status; }
    int bettingStatus() const override { return m_desc.statuses.betting; }
    uint32_t roomRound() const override { return m_roundId; }

    // The room enters status: the common start (beginStatus), the room's step before every status
    // (statusBegun), then the status's handler from the room's state table (handleStatuses); the
    // buttons follow the status unless the handler has moved the room on.
    void setStatus(int status);
    // The round opens for bets; by default the room enters its betting status.
    virtual void startRound() { setStatus(m_desc.statuses.betting); }
    // The closing countdown's seconds, never below 0.
    virtual void setCountDownSecond(int seconds) = 0;
    // A frame: the room's round step (roundFrame), the banker's keep-alive when due (banker or queued), the
    // tutorial refresh asked for the frame after and the chat's frame.
    void update(float dt) override;
    // Entering: the room's music and the back-key flag, the room's own step (roomEntered), then
    // the tutorial. Leaving: the sounds stop, the flag drops, the room's own step (roomLeft).
    void onEnter() override;
    void onExit() override;
    int getStatus() const { return m_status; }
    uint32_t getRoundId() const { return m_roundId; }
    uint32_t getNextRoundId() const { return m_nextRoundId; }
    // The map the room was entered on (a round-id report carries it where the description gives
    // no code).
    uint16_t getMapId() const { return m_mapId; }
    time_t betDeadline() const { return m_clock.betEnd(); }
    const BetBook& book() const { return m_book; }
    bool sendPending() const { return m_wire.pending(); }
    const BoardWire& wire() const { return m_wire; }
    eng::ui::Widget* getLayoutRoot() const { return m_root; }
    // A widget of the layout by name, looked up once.
    eng::Node* named(const char* name) const { return m_widgets.named(name); }
    const WidgetTable& widgets() const { return m_widgets; }
    // The buttons of the betting board, in the board's order.
    const std::vector<eng::ui::Button*>& betButtons() const { return m_betButtons; }

    // The bet unit and its coins, and the player's limit per area from the room's limit table.
    int getBetUnit() const { return m_betUnitId; }
    long long getBetCoinNum() const { return m_units.coinsOf(m_betUnitId); }
    int getBetLimit() const;
    long long minCoins() const { return m_minCoins; }
    virtual void setBetUnit(int id) = 0;
    virtual void setAutoBetTimes(int rounds) = 0;
    virtual void setBetCoinByLastData() = 0;
    // The board's own bets cleared.
    virtual void clearBetCoin() = 0;
    // The coins left shown (when updateCoin) and a send asked for.
    virtual void updateBetSum(bool updateCoin) = 0;
    // The auto-bet choice 1, 2 or 3 (5, 10 or 50 rounds, this one included).
    void chooseAutoBet(int choice) { setAutoBetTimes(AutoBet::leftAfterChoice(choice)); }
    int autoBetLeft() const { return m_autoBet.left(); }
    long long win() const { return m_win; }
    // The tutorial overlay shows only while the room takes bets.
    void updateGuideStatus();
    // The player's coins on the top label ("Label_minecoin"), never below 0; the book keeps them as
    // shown. Left alone while a payment result is being shown.
    virtual void setCoin(long long coins);
    // The coins at the bottom of the board ("AtlasLabel_coin"), never below 0.
    void setCoinBottom(long long coins);
    // The auto-bet chooser: opening it ends a running auto-bet, an option chooses it (and repeats
    // the last bets on an empty board), a tap beside the options or the cancel button ends it.
    void bindAutoBetChooser(std::function<void()> opened = nullptr, std::function<void()> closed = nullptr,
                            std::initializer_list<const char*> openButtons = {"Button_autobet"});
    void closeAutoBetChooser() { m_autoChooser.close(); }

    // Credits from a charge or a payment (910, 1603).
    virtual void onCredit(long long coins) = 0;
    // A chat line of the room's kind; echo: the player's own line came back.
    void routeChat(int kind, bool skip, bool echo, const RoomChatLine& line);
    const room::TopWinner& topWinner() const { return m_topWinner.kept(); }

    // The player-banker queue and its panel (rooms without a player banker leave the queue empty):
    // the sign-up buttons, the rank label, the current banker, the list and the balance banner.
    const BankerQueue& bankerQueue() const { return m_banker; }
    void updateBankerButton();
    void setBeBankerRank(int rank);
    virtual void updateCurBankerInfo() {}
    void updateBankerList();
    void updateBankerBalance();

    // Chat of the room: a line on the banner now, and the delayed lines released.
    void showMsgBanner(const RoomChatLine& line) { m_chat.showBanner(line); }
    void dealDelayMsg() { m_chat.releaseDelayed(); }
    int chatListSize() const { return m_chat.listSize(); }
    size_t chatQueued() const { return m_chat.chatQueued(); }
    size_t bannersQueued() const { return m_chat.bannersQueued(); }
    size_t delayedQueued() const { return m_chat.delayedQueued(); }

protected:
    // The action tag of the current banker's coin count-up.
    static constexpr int kBankerCoinTag = 14;

    RoomShape(const RoomDescription& desc, BetBookConfig bookConfig, int countUpTag);

    // The room's handler of each status: it returns true when the room stays in the status (the
    // buttons then follow), false when it has moved on. A status without a handler takes the
    // buttons only.
    //   handleStatuses<SharkScene>({{kWaiting, &SharkScene::enterWaiting}, ...});
    template <class Room>
    void handleStatuses(std::initializer_list<std::pair<int, bool (Room::*)()>> table) {
        Room* room = static_cast<Room*>(this);
        for (const auto& [status, enter] : table)
            m_handlers[status] = [room, enter = enter] { return (room->*enter)(); };
    }
    // Runs on entering any status, before its handler.
    virtual void statusBegun(int) {}
    // The bet buttons and the room's controls follow the status.
    virtual void updateButtonStatus() = 0;
    // The frame's round step: while betting, the closing countdown and the local close at its end;
    // in the settlement, the next round at its deadline.
    virtual void roundFrame(time_t now);
    // The sign-up button shows (a room with a player banker).
    virtual bool bankerSignUpShown() const { return true; }
    // The tutorial follows the status again on the next frame.
    void refreshGuideNextFrame() { m_guideRefreshNextFrame = true; }
    // The room's own steps of entering (before the tutorial) and of leaving.
    virtual void roomEntered() {}
    virtual void roomLeft() {}
    // The tutorial over the bet buttons until its step (the description's bit) is done, once a
    // scene: the pass-through buttons stay usable and the hint stands at guideHintY.
    void initNewGuide();
    // By default the back and the mall buttons pass through, and the hint stands 5 above the
    // first bet button's centre plus half its height.
    virtual std::vector<eng::ui::Button*> guidePassThrough() const;
    virtual float guideHintY() const;

    // The player at entry: the board empty, the last bets read, the coins taken as the round's
    // snapshot and shown, the name (12 characters) and vip level, no win.
    virtual void initData();
    // The room's requests (its description's set).
    RoomRequests& requests() const { return roomRequests(m_desc.requestsKey); }
    // A table file of the bundle, whole (empty when missing).
    static std::string readTable(const char* path);
    // A timeline of the room's layout, or null.
    eng::TimelineAction* timeline(const char* name) const;
    // The close countdown's animation put into "Panel_countdown", which hides until the close.
    void initCountdownPanel();
    // The chat bar: its line goes out as the room's chat request, "Panel_sending" shows while it
    // waits (under sendingTag).
    void bindChatBar(int sendingTag);
    // The layout of the description, centred vertically and added; false when it cannot be read.
    bool loadLayout();
    // Entering and leaving the scene: the room's music and the back-key flag.
    void enterRoom();
    void exitRoom();
    void backToHall();
    // The back key, released while the room is the running scene, runs leave.
    void listenBackKey(std::function<void()> leave);
    // The exit box: its OK stops the named timelines of the layout, leaves the trace line, stops a
    // delayed opening, sends the warp to the hall (map 1) and runs after.
    void openExitBox(std::initializer_list<const char*> stopTimelines, std::function<void()> after = nullptr);
    void openMall();
    // A timeline of the room's layout; done runs at its end, or at once when the layout lacks it.
    void playTimeline(const char* name, std::function<void()> done);
    // The round-id error: the room's error status, the report, the toast and the hall.
    void roundIdError();
    // The round-end rule for a round end of round: true when the room applies it; one the rule
    // calls an error goes to roundEndError.
    bool roundEndApplies(uint32_t round);
    // By default the room goes to its result-missing status.
    virtual void roundEndError(uint32_t) { setStatus(m_desc.statuses.resultMissing); }
    // The start of an enter answer: the room's map, the round it shows and the message taken.
    void enterRound(uint16_t map, uint32_t round, int cmd);
    // The player's place in the banker queue: kept for the next round's rank label (queueNext),
    // and shown now (queueAt).
    void queueNext(int position);
    void queueAt(int position);
    // The banker list's opening and closing, the banker's portrait and the no-banker tip.
    void initBanker();
    // The current banker from a message's banker record; the panel follows when showNow.
    template <class Banker>
    void takeCurrentBanker(const Banker& b, bool showNow) {
        m_banker.setCurrent(b.playerId, nodes::protoText(b.nickname), b.vipLevel, b.roundsLeft, b.coins,
                            nodes::protoText(b.portraitUrl));
        if (showNow) updateCurBankerInfo();
    }
    // Betting opens: the covers go, the room takes the next round and the settlement ends.
    bool enterBetting();
    // The local close: the pending send goes out now (the server still takes bets), the last bets
    // are kept, the auto-bet chooser closes, the countdown plays under the roll mask with its
    // sound three times, and the room goes on to next at its end.
    bool closeBetting(int next, int endTag, int beepTag, const char* countSound);
    // The bet units of the room's map from the table file (a tap is 1 coin without a row).
    void loadMapUnits(const char* file);
    // The answers to the banker queue's requests from firstCmd on (the sign-up, the quit, a change of
    // the player's state, the list): the panel takes them, the rank shows at once while waiting or
    // betting and the list when listNow.
    template <class SignUp, class Quit, class StateChange, class List>
    void observeBankerQueue(int firstCmd, std::function<bool()> listNow) {
        observe(firstCmd, [this](const CSProto::packs& p) {
            m_pendingRank = m_bankerPanel.signedUp(p.Body<SignUp>(), bankerSignUpShown());
        });
        observe(firstCmd + 1, [this](const CSProto::packs& p) {
            m_pendingRank = m_bankerPanel.quit(p.Body<Quit>(), bankerSignUpShown());
        });
        observe(firstCmd + 2, [this](const CSProto::packs& p) {
            m_pendingRank = m_bankerPanel.stateChanged(
                p.Body<StateChange>(), bankerSignUpShown(),
                m_status == m_desc.statuses.waiting || m_status == m_desc.statuses.betting);
        });
        observe(firstCmd + 3, [this, listNow = std::move(listNow)](const CSProto::packs& p) {
            m_bankerPanel.listed(p.Body<List>(), listNow());
        });
    }
    // The round's betting starts: the book learns whether the player banks, a running auto-bet
    // counts the round and repeats the last bets on the cleared board, the auto-bet panel follows.
    void startBetting();
    // The light runs to the round's result: the room rolls and, when the result has come and it
    // still rolls, knows it.
    void rollTo(int rolling, int known);
    // A round end the room applies: a room still betting closes now (the wire has dropped what
    // waited to go out), a rolling room knows its result, and a room that waited through the round
    // rolls to it at once (opening the round first where openFirst).
    void closeOnRoundEnd(int rolling, int known, bool openFirst);
    // The handlers of the banker's balance and of the settlement in the rooms with a player
    // banker: the bankruptcy panel ("Panel_bankruptcy") during its timeline, then the settlement;
    // the settlement (settle) under the roll mask. Each is true while the room stays in it.
    bool enterBankerBalance();
    bool enterSettlement();
    virtual void settle() {}
    // No result came: the toast, and back to the hall.
    void leaveWithoutResult();
    // The own bets an enter answer listed count as staked, and the board shows them.
    void countEnteredBets();
    void setLastMessage(int cmd, uint32_t round) {
        m_lastMsgId = cmd;
        m_lastMsgRound = round;
    }
    bool takesBetsNow() const { return m_status == m_desc.statuses.betting; }
    // The close of betting: the panel shows while the countdown animation plays (3 s under endTag
    // when it is missing), then hides; next runs when the room is still in its closed status.
    void playCloseCountdown(eng::Node* panel, int endTag, std::function<void()> next);
    // The server says the round takes bets: at once when the open window has come (openNow), else
    // openLater after the delay, under tag; never when the bet end has passed.
    void openBettingWhenDue(int tag, const std::function<void()>& openNow, std::function<void()> openLater);
    // A delayed opening belongs to its round: a round end the room applies, or leaving, stops it.
    void stopDelayedOpening();
    // The count sound three times, a second apart, under the tag (a count still running stops).
    void beepThreeTimes(const char* sound, int tag);
    // A server message of the room's process: fn runs with its body while the room lives.
    void observe(int cmd, std::function<void(const CSProto::packs&)> fn);
    // The messages every room takes alike: credits, the round's top winner, chat lines and the
    // chat history, and the refusal of a chat line.
    void observeCommonMessages();
    // The player's own chat line came back, or the server refused it: the chat bar by default.
    virtual void ownLineEchoed() { m_chatBar.echoed(); }
    virtual void chatRefused() { m_chatBar.failed(); }
    // The unit the player's coins select, and the chip button that steps through the units.
    void initSelBetNumButton();
    // The toasts of a refused tap (an auto-bet then ends) and of a bet capped at the limit.
    void showBetToast(BetBook::AddOutcome outcome, long long amount);
    void showLimitToast();
    // The roll mask ("Panel_rollmask") and the wait-for-the-last-round panel ("Panel_waitlastround").
    void showCover(bool rollMask, bool waitPanel);
    // The common start of setStatus: false while leaving; else the status is taken, the tutorial
    // follows it and the trace line "room <name> status <s>" is left.
    bool beginStatus(int status);
    // The run of the result show has started: the coins staked this round go to the statistics.
    void reportCoinsUsed();
    // The result guard under tag: without a result within the guard's seconds the room goes to
    // its result-missing status.
    void armResultGuard(int tag);
    // The round's win (a loss shows its size on the loss label): at once, or counted up from the
    // label's number on whichever of the two shows, done at its end.
    void setWinCoin(long long value, bool animate, std::function<void()> done);
    // The settlement's count-up: the coins label up to the player's coins and the win down to 0;
    // at its end the settlement hears of it and showCoins gets the player's coins.
    void countUpWin(std::function<void(long long)> showCoins);
    // The end-of-round banker balance: a bankrupt banker's panel shows during its timeline, then
    // hides; the balance is updated and the room goes on to next (at once without a bankruptcy).
    // True while the panel shows (the room stays in its status until the timeline ends).
    bool showBankerBalance(bool bankrupt, eng::Node* panel, std::function<void()> updateBalance, int next);

    const RoomDescription& m_desc;
    int m_status = -1;
    uint16_t m_mapId = 0;
    uint32_t m_roundId = 0;
    uint32_t m_nextRoundId = 0;
    int m_lastMsgId = 0;
    uint32_t m_lastMsgRound = 0;
    bool m_leaving = false;
    eng::ui::Widget* m_root = nullptr;
    WidgetTable m_widgets;
    BetBook m_book;
    LastBetStore m_lastStore;
    RoundClock m_clock;
    BoardWire m_wire;
    ChatFeed m_chat;
    Settlement m_settle;
    room::TopWinnerKeeper m_topWinner;
    RoomChatBar m_chatBar;
    BankerQueue m_banker;
    BankerPanel m_bankerPanel;
    BankerChange m_bankerChange;
    // The queue position the rank label shows from the next round.
    int m_pendingRank = 0;
    AutoBet m_autoBet;
    AutoBetChooser m_autoChooser;
    BetUnitTable m_units;
    BetLimitTable m_limits;
    int m_betUnitId = 0;
    long long m_minCoins = 0;
    int m_openTag = -1;
    // The round's result has come, and the player's win in it.
    bool m_resultArrived = false;
    long long m_win = 0;
    bool m_guideRefreshNextFrame = false;
    // The board's bet buttons, and every control that takes bets (enabled only while betting).
    std::vector<eng::ui::Button*> m_betButtons;
    std::vector<eng::ui::Widget*> m_betControls;
    std::map<int, std::function<bool()>> m_handlers;
    std::vector<std::unique_ptr<MsgDispatcher::Callback>> m_callbacks;
};

}  // namespace banker
