/*
 * Runs a fruit-machine betting room: it builds the widgets, takes bets, sends a light round the
 * ring to the server's result and shows the outcome. Server messages and finished animations both
 * drive setStatus, whose handlers do the work of a phase and may move on at once. A round goes
 * from betting through closed, rolling, result known, light stopped and result shown to banker
 * banners and settlement, then back to betting. m_book holds the bets and coin figures, and the
 * bet widgets are redrawn from it. onRoundEnd stores the result before it changes the status,
 * because the rolling step checks for it.
 */
#include "games/banker/SlotScene.h"
#include "games/banker/RoomText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "games/banker/HoldRepeater.h"
#include "games/banker/RoomControls.h"
#include "games/banker/RoomNodes.h"
#include "games/banker/RoomPorts.h"
#include "net/MsgHelper.h"
#include "ui/CustomParticleWidget.h"
#include "ui/NodeHelper.h"

using banker::BetBook;

using namespace banker::nodes;

namespace {

using banker::roomtext::fmtInt;
using banker::roomtext::now;
using banker::roomtext::text;

std::string fmtInt64(const char* key, long long v) {
    return StringHelper::FormatOne(text(key), v);
}

}  // namespace

SlotScene::SlotScene()
    : RoomShape(banker::roomDescription(banker::RoomId::Fruit), banker::BetBookConfig{}, kTagCountUp),
      m_runner(this, kTagLight, m_ring, banker::LightRunTiming::fruit(), banker::LightStopTiming::fruit()) {
    // Pairs each status with its handler. Every status that setStatus is given here has a row, so
    // a new status needs one too. A handler that moves the room on itself returns false, because
    // by then another status is in force.
    handleStatuses<SlotScene>({{kWaiting, &SlotScene::enterWaiting},
                               {kBetting, &SlotScene::enterBetting},
                               {kBetClosed, &SlotScene::enterBetClosed},
                               {kRolling, &SlotScene::enterRolling},
                               {kResultKnown, &SlotScene::enterResultKnown},
                               {kLightStopped, &SlotScene::enterLightStopped},
                               {kResultShown, &SlotScene::enterResultShown},
                               {kBankerBanners, &SlotScene::enterBankerBalance},
                               {kSettlement, &SlotScene::enterSettlement},
                               {kResultMissing, &SlotScene::enterResultMissing}});
}

SlotScene* SlotScene::create() {
    return make<SlotScene>();
}

// The looped effect is played through the shared audio engine, so it has to be stopped before the
// scene goes.
SlotScene::~SlotScene() {
    m_show.stopLoop();
}

// Gives false when the base scene or the layout fails. Widgets are bound after loadLayout, which
// supplies m_root, and before setStatus(kWaiting), whose handler already uses the room's nodes.
// The start time is kept so that m_initSeconds can tell the round clock how long the building
// took.
bool SlotScene::init() {
    if (!eng::Scene::init()) return false;
    time_t started = now();
    updateDesignResolutionSize(false);
    for (const char* s :
         {"music/com_addcoin.ogg", "music/com_coinstop.ogg", "music/sgj_count.ogg", "music/sgj_start.ogg",
          "music/sgj_loop.ogg", "music/sgj_end.ogg", "music/sgj_hit.ogg", "music/sjg_xh.ogg"})
        eng::Audio::getInstance().preloadEffect(s);
    if (!loadLayout()) return false;
    setTag(kSceneTag);
    bindWidgets();
    initBetLimitCfg();
    for (int id = 0; id <= 2; ++id) getNode(id);
    m_show.collect(find<eng::Node>(m_root, "Panel_items"));
    initBouns();
    initBetButton();
    initOtherButtons();
    bindChatBar(kTagSending);
    initSelAutoBetTimebutton();
    initBonusRecord();
    initBanker();
    initCountdownPanel();
    show(getNode(57), false);
    initMsg();
    initData();
    m_chat.bind(find<eng::Node>(m_root, "Panel_msgbanner"),
                find<eng::ui::ListView>(m_root, "ListView_chatrecord"), kTagChatScroll);
    scheduleUpdate();
    setStatus(kWaiting);
    setBeBankerRank(0);
    m_initSeconds = static_cast<long>(std::difftime(now(), started));
    return true;
}

// The widgets the room writes during its rounds, found once: taps, refreshes and round steps then
// reach them without a search.
void SlotScene::bindWidgets() {
    m_w.betUnit = find<eng::Node>(m_root, "AtlasLabel_betunit");
    // Both lists get their full length first, so an area without a cell holds null and an index
    // stays equal to its area number.
    m_w.mine.assign(kAreas, nullptr);
    m_w.sum.assign(kAreas, nullptr);
    if (eng::Node* cells = find<eng::Node>(m_root, "Panel_betnum"))
        for (int area = 0; area < kAreas; ++area)
            if (eng::Node* cell = cells->getChildByTag(area)) {
                m_w.mine[area] = find<eng::Node>(cell, "AtlasLabel_mine");
                m_w.sum[area] = find<eng::Node>(cell, "AtlasLabel_sum");
            }
    m_w.autoPanel = find<eng::Node>(m_root, "Panel_autobet");
    m_w.autoLeft = find<eng::Node>(m_w.autoPanel, "Label_autobetsurplustimes");
    m_w.autoAlert = find<eng::Node>(m_root, "AtlasLabel_autobetalert");
    m_w.bingo = find<eng::Node>(m_root, "Panel_eff_bingo");
    m_w.chat = find<eng::Node>(m_root, "Panel_chat");
    m_w.bonusItems = find<eng::Node>(m_w.bingo, "Panel_bonusitem");
    m_w.bingoLogo = find<eng::Node>(m_w.bingo, "Panel_eff_bingo_logo");
    m_w.particles = find<eng::Node>(m_w.bingo, "Panel_pes");
    m_w.recordNew = find<eng::Node>(m_root, "Image_new");
}

eng::ui::Widget* SlotScene::firstAreaButton() const {
    return betButton(0);
}

// Looks a button up by its tag, which is the area number, and gives null when none carries it. The
// list is in the panel's child order, so its index must not be taken for the area.
eng::ui::Button* SlotScene::betButton(int area) const {
    for (auto* b : m_betButtons)
        if (b->getTag() == area) return b;
    return nullptr;
}

// ---- tables and chip -----------------------------------------------------------------------------

void SlotScene::initBetLimitCfg() {
    m_limits.load(readTable("config/VelkoBetUpperLimit.csv"));
}

void SlotScene::initBetUnitCfg() {
    loadMapUnits("config/VelkoBetUnits.csv");
}

// Besides the chip text this goes through updateBetSum(true), so a change of chip refreshes the
// coin figures and asks for a send although no bet has changed.
void SlotScene::setBetUnit(int id) {
    m_betUnitId = id;
    setText(m_w.betUnit, fmtInt64("fruit_num_per_bet_format1_64", getBetCoinNum()));
    updateBetSum(true);
}

// ---- betting -------------------------------------------------------------------------------------

bool SlotScene::addBetCoin(long long amount, int area, bool sync) {
    m_book.setBanker(m_banker.isBanker());
    auto outcome = m_book.addBet(area, amount, m_canBet, getBetLimit());
    showBetToast(outcome, amount);
    if (outcome == BetBook::AddOutcome::BelowMinimum || outcome == BetBook::AddOutcome::NeedsRecharge)
        return false;
    // The area is checked because it indexes the widget list directly.
    if (m_book.validArea(area)) setText(m_w.mine[area], StringHelper::GetBetTextFormat(m_book.bet(area)));
    if (sync) updateBetSum(true);
    return true;
}

// Replaces an area's bet instead of adding to it. True means the book kept the value as given; a
// value cut to the limit is still stored and drawn but gives false, and a banker's bet is refused
// before anything is drawn. The area has to be a valid index.
bool SlotScene::setBetCoin(long long value, int area, bool sync) {
    m_book.setBanker(m_banker.isBanker());
    auto outcome = m_book.setBet(area, value, getBetLimit());
    if (outcome == BetBook::SetOutcome::RefusedBanker) return false;
    if (outcome == BetBook::SetOutcome::CappedAtLimit) showLimitToast();
    setText(m_w.mine[area], StringHelper::GetBetTextFormat(m_book.bet(area)));
    if (sync) updateBetSum(true);
    return outcome == BetBook::SetOutcome::Kept;
}

// The areas are cleared without a sync, so the total is worked out once at the end. The coin
// figures are left alone; a caller that wants them fresh calls updateBetSum(true) afterwards, as
// setBetData does.
void SlotScene::clearBetCoin() {
    for (int i = 0; i < kAreas; ++i) setBetCoin(0, i, false);
    updateBetSum(false);
}

// Redraws the total from the book, and the two coin figures only when updateCoin is set. The
// banker flag is passed to the book first, since the player may have become or ceased to be banker
// since the last call.
void SlotScene::updateBetSum(bool updateCoin) {
    m_book.setBanker(m_banker.isBanker());
    long long total = m_book.total();
    setBetTotal(total);
    if (updateCoin) {
        long long coins = m_book.coinsLeft();
        setCoin(coins);
        setCoinBottom(coins);
    }
    // The fruit machine schedules its board even when it is empty, while it takes bets.
    m_wire.requestSend(now(), m_clock.betEnd());
}

void SlotScene::setBetTotal(long long total) {
    setText(getNode(5), std::to_string(BetBook::displayedTotal(total)));
}

// The server's list replaces the local board, so all areas are cleared first; one that is absent
// from the list would otherwise keep its old bet. A list whose round fails checkBets changes
// nothing.
void SlotScene::setBetData(uint32_t round, const CSProto::PROPERTY* bets, int count) {
    if (!m_wire.checkBets(round)) return;
    clearBetCoin();
    for (const auto& e : m_wire.readOwn(bets, count)) setBetCoin(e.value, e.area, false);
    updateBetSum(true);
}

// Texts are set to zero before the entries are read, because the list need not name each area. A
// null list with count 0 therefore just blanks the board, which is how enterBetting uses it.
void SlotScene::setBetSumData(uint32_t round, const CSProto::PROPERTY* totals, int count) {
    if (!m_wire.checkBets(round)) return;
    m_book.clearRoomTotals();
    for (int i = 0; i < kAreas; ++i) setText(m_w.sum[i], StringHelper::GetBetTextFormat(0));
    for (const auto& e : m_wire.readTotals(totals, count)) {
        m_book.setRoomTotal(e.area, e.value);
        setText(m_w.sum[e.area], StringHelper::GetBetTextFormat(e.value));
    }
}

void SlotScene::setBetCoinByLastData() {
    m_book.setBanker(m_banker.isBanker());
    auto outcome = m_book.repeatLast(m_canBet, getBetLimit());
    showBetToast(outcome, m_book.lastSum());
    if (outcome == BetBook::AddOutcome::BelowMinimum || outcome == BetBook::AddOutcome::NeedsRecharge) return;
    // repeatLast has already put the bets in the book. Setting each area to its own value again
    // redraws its text and puts it through the limit check once more.
    for (int i = 0; i < kAreas; ++i) setBetCoin(m_book.bet(i), i, false);
    updateBetSum(true);
}

// The remaining-rounds label sits in the panel and is written only while auto betting is on; the
// alert text is written in both cases so that it cannot keep an old count.
void SlotScene::setAutoBetTimes(int rounds) {
    m_autoBet.set(rounds);
    show(m_w.autoPanel, m_autoBet.on());
    if (m_autoBet.on()) setText(m_w.autoLeft, fmtInt("autobet_alert", m_autoBet.left()));
    setText(m_w.autoAlert, fmtInt("fruit_auto_bet_format", m_autoBet.left()));
}

// Coins credited outside waiting and betting are not booked here; enterBetting takes a fresh
// snapshot of the player's coins and so picks them up for the next round.
void SlotScene::onCredit(long long coins) {
    if (m_status != kWaiting && m_status != kBetting) return;
    m_book.credit(coins);
    long long left = m_book.coinsLeft();
    // The right to bet is worked out again from the new balance. Exactly m_minCoins is enough.
    m_canBet = left >= m_minCoins;
    setCoin(left);
    setCoinBottom(left);
    m_book.setShown(left);
}

// ---- widgets and buttons ------------------------------------------------------------------------

void SlotScene::initBetButton() {
    eng::Node* panel = find<eng::Node>(m_root, "Panel_betbuttons");
    if (!panel) return;
    for (eng::Node* child : panel->getChildren()) {
        auto* button = dynamic_cast<eng::ui::Button*>(child);
        if (!button) continue;
        int area = button->getTag();
        m_betButtons.push_back(button);
        // The same button goes into two lists: m_betButtons serves the lookup by area,
        // m_betControls the common switching on and off.
        m_betControls.push_back(button);
        button->setTouchEnabled(true);
        // A held button repeats its bet, and the first callback ties this to the betting status,
        // so a finger still down when betting closes adds nothing more. The area is captured by
        // value because the callbacks outlive this loop.
        banker::HoldRepeater::attach(
            button, {0.5f, 0.08f, kTagHold},
            {[this] { return m_status == kBetting; },
             [this, area] { return addBetCoin(getBetCoinNum(), area, true); },
             [area] {
                 // Sound numbers start at 1 and areas at 0, so area 0 plays sgj_bt1.ogg.
                 eng::Audio::getInstance().playEffect("music/sgj_bt" + std::to_string(area + 1) + ".ogg");
             },
             [this] { updateBetSum(true); }});
    }
}

// Nodes 49 to 51 join the bet controls and follow the betting status with them. Nodes 52 to 54,
// which quit or sign up as banker, stay out of that list because updateButtonStatus treats them by
// another rule.
void SlotScene::initOtherButtons() {
    if (auto* chip = find<eng::ui::Widget>(m_root, "Button_switchbetunit")) m_betControls.push_back(chip);
    for (int id : {49, 50, 51})
        if (auto* w = dynamic_cast<eng::ui::Widget*>(getNode(id))) m_betControls.push_back(w);
    m_backButton = find<eng::ui::Widget>(m_root, "Button_back");
    onRelease(m_backButton, [this] { popExitMsgBox(); });
    onRelease(find<eng::Node>(m_root, "Button_recharge"), [this] { openMall(); });
    onRelease(getNode(49), [this] { setBetCoinByLastData(); });
    onRelease(getNode(52), [this] {
        // The request hooks are std::function members and calling an empty one throws, hence the
        // test before each call.
        if (requests().quitBanker) requests().quitBanker();
    });
    for (int id : {53, 54})
        onRelease(getNode(id), [this] {
            if (requests().signUpBanker) requests().signUpBanker();
        });
    listenBackKey([this] { popExitMsgBox(); });
}

void SlotScene::popExitMsgBox() {
    openExitBox({});
}

void SlotScene::initSelAutoBetTimebutton() {
    bindAutoBetChooser([this] { enable(getNode(50), false); },
                       [this] {
                           // Betting may have ended by the time this callback runs. Without the
                           // status test the two buttons would come back to life in a closed
                           // phase.
                           if (m_status == kBetting)
                               for (int id : {50, 51}) enable(getNode(id), true);
                       },
                       {"Button_autobet", "Button_autobet1"});
    setAutoBetTimes(0);
}

// Bet controls need the betting status and a player who is not the shown banker. The banker
// buttons depend on the status alone, so that a banker can still quit while betting is open.
void SlotScene::updateButtonStatus() {
    bool betting = m_status == kBetting && !m_banker.playerIsShownBanker();
    for (auto* w : m_betControls) enable(w, betting);
    for (int id : {52, 53, 54}) enable(getNode(id), m_status == kBetting);
    if (betting) {
        bool last = m_book.hasLastBets();
        // These three are also in m_betControls and were switched on above. This later pass
        // narrows them to the case where there are last bets to repeat, so the two loops must keep
        // their order.
        for (int id : {49, 50, 51}) enable(getNode(id), last);
    }
}

// Depends on the map, so it runs from initEnterMsg after enterRound and not from init. The unit
// table is loaded first, because roomHasBanker decides both the minimum coins and whether the
// banker panels are taken away.
void SlotScene::initRoomSpecifial() {
    initBetUnitCfg();
    initSelBetNumButton();
    m_minCoins = GameConfig::getInstance()->getInt64Value(m_units.roomHasBanker() ? "slot_min_bet_coin_vip"
                                                                                  : "slot_min_bet_coin");
    if (!m_units.roomHasBanker()) {
        show(find<eng::Node>(m_root, "Panel_bankerbtnbg"), false);
        for (const char* name : {"Panel_nobanker", "Panel_bankerlist", "Panel_banker"}) {
            auto* panel = find<eng::ui::Widget>(m_root, name);
            if (!panel) continue;
            panel->setVisible(false);
            for (eng::Node* child : panel->getChildren()) child->setVisible(false);
            panel->setTouchEnabled(false);
        }
        if (auto* alert = find<eng::Node>(m_root, "AtlasLabel_autobetalert")) alert->setPositionX(521);
        if (auto* list = find<eng::ui::Widget>(m_root, "ListView_chatrecord")) {
            if (eng::Node* parent = list->getParent()) {
                // Without the banker panels the chat list grows to the top of its parent. With
                // anchor 0, a list at y 60 in a parent 300 high has its bottom at 60 and gets a
                // height of 240.
                float h = parent->getContentSize().height;
                float bottom =
                    list->getPositionY() - list->getAnchorPoint().y * list->getContentSize().height;
                list->setContentSize(eng::Size(list->getContentSize().width, h - bottom));
                // Puts the banner's top edge on the parent's top edge whatever its anchor. With a
                // parent 300 high, a banner 40 high and anchor 0.5, y becomes 300 - 40 + 20 = 280,
                // and the upper half reaches 300.
                if (auto* banner = find<eng::Node>(m_root, "Panel_msgbanner"))
                    banner->setPositionY(h - banner->getContentSize().height +
                                         banner->getAnchorPoint().y * banner->getContentSize().height);
            }
        }
    }
}

// ---- entering and the round ---------------------------------------------------------------------

bool SlotScene::initEnterMsg(const CSProto::CMD_VELKORA_ENTERDATASC& msg) {
    enterRound(msg.mapId, msg.state.roundIndex, 701);
    m_banker.setState(msg.bankerState);
    updateBankerButton();
    setDataWithFruitAllData(m_roundId, msg.state, m_initSeconds);
    setText(getNode(8), fmtInt("fruit_online_num_format", msg.online));
    updateBonusRecord();
    // The cast makes the total an unsigned 32-bit number before it is widened, so -1 would read as
    // 4294967295 and no negative total reaches the text.
    setBetTotal(static_cast<uint32_t>(msg.ownTotal));
    // At most ten entries are read, whatever count the message gives.
    setBetData(m_roundId, msg.ownBets.items, std::min<int>(msg.ownBets.count, 10));
    m_canBet = msg.bettingAllowed != 0;
    queueAt(msg.queuePosition);
    initRoomSpecifial();
    if (msg.betUnit != 0) setBetUnit(msg.betUnit);
    countEnteredBets();
    banker::roomTrace("room SlotScene enter map " + std::to_string(m_mapId) + " round " +
                      std::to_string(m_roundId));
    return true;
}

// Shared by entering and by the round end. On entry the round is the current one and elapsed is
// the time spent in init; after a round end it is the following round with elapsed 0.
void SlotScene::setDataWithFruitAllData(uint32_t round, const CSProto::VelkoraAllData& data, long elapsed) {
    m_nextRoundId = round;
    // The clock is set before the status, because setStatusByServer may schedule the opening of
    // betting. A countdown counts only with server status 1; with any other status it is taken as
    // 0.
    m_clock.setCountdown(now(), data.status == 1 ? data.countdown : 0, elapsed);
    setStatusByServer(data.status);
    // Once a result has arrived these totals are held back, so the finished round's figures stay
    // on the board until enterBetting clears the flag.
    if (!m_resultArrived)
        setBetSumData(round, data.poolBets.areaTotals.items,
                      std::min<int>(data.poolBets.areaTotals.count, 10));
    // Only stores the history. Drawing waits for updateBonusRecord, which a running round calls in
    // enterResultShown; drawn here, the strip would give away the result while the light still
    // runs.
    updateBonusRecordInfo(data.resultHistory.data, std::min<int>(data.resultHistory.len, 6));
    m_banker.setPresent(data.bankerPresent != 0);
    if (data.bankerPresent != 0) setCurrentBanker(data.banker);
}

// Server status 1 opens betting only for a room that is waiting or has missed its result. A room
// in the middle of its own round ignores it and reaches betting through settle.
void SlotScene::setStatusByServer(int serverStatus) {
    if (serverStatus != 1 || (m_status != kWaiting && m_status != kResultMissing)) return;
    openBettingWhenDue(
        kTagOpen, [this] { setStatus(kBetting); }, [this] { setStatus(kBetting); });
}

void SlotScene::setDataWithTimerData(const CSProto::VelkoraTimerData& data) {
    setLastMessage(702, data.roundIndex);
    setStatusByServer(data.status);
    setText(getNode(8), fmtInt("fruit_online_num_format", data.online));
    if (!m_resultArrived)
        setBetSumData(data.roundIndex, data.poolBets.areaTotals.items,
                      std::min<int>(data.poolBets.areaTotals.count, 10));
}

// The order matters: the result and winnings are stored first, then the status moves, and only
// then does the data of the next round come in. A round end that roundEndApplies turns down leaves
// the room untouched.
void SlotScene::onRoundEnd(const CSProto::CMD_VELKORA_ROUND_ENDSC& msg) {
    uint32_t a = msg.state.roundIndex;
    if (!roundEndApplies(a)) return;
    // A delayed opening of betting belongs to the round that has just ended.
    stopDelayedOpening();
    const auto& sw = msg.bankerReport;
    m_bankerChange = {sw.kind,          sw.roundResult,  sw.termResult, sw.termSecondAmount,
                      sw.bankrupt != 0, sw.showTerm != 0};
    // Sets m_resultArrived, which enterRolling reads. If the status moved first, the rolling step
    // would arm its guard for a result that is already there.
    setRetByServerIdx(msg.result);
    m_roundResult = msg.winnings;
    banker::roomTrace("room SlotScene result round " + std::to_string(a) + " byte " +
                      std::to_string(msg.result) + " index " + std::to_string(m_resultIndex) + " win " +
                      std::to_string(m_roundResult));
    // The server has closed the round: a room still betting on it closes now, so that the next
    // round's countdown does not stretch this betting phase (the wire has dropped what still
    // waited to go out for it).
    closeOnRoundEnd(kRolling, kResultKnown, false);
    setLastMessage(703, a);
    // The state in this message is booked under the next round, so its countdown belongs to the
    // coming betting phase.
    setDataWithFruitAllData(banker::nextRound(a), msg.state, 0);
    queueNext(msg.queuePosition);
}

// Negative values are shown as 0, and the text is written only when the second changes, so this
// can be called often at little cost.
void SlotScene::setCountDownSecond(int second) {
    if (second < 0) second = 0;
    if (second == m_lastShownSecond) return;
    setText(getNode(4), std::to_string(second));
    m_lastShownSecond = second;
}

bool SlotScene::enterWaiting() {
    showCover(true, true);
    updateCurBankerInfo();
    refreshGuideNextFrame();
    show(getNode(61), false);
    return true;
}

// Resets what the last round left: the win figure, the round result, the arrived flag and the room
// totals. The coin snapshot is taken anew from the player's coins and is the base for this round's
// balance.
bool SlotScene::enterBetting() {
    RoomShape::enterBetting();
    setWinCoin(0, false, nullptr);
    m_roundResult = 0;
    m_resultArrived = false;
    m_book.setSnapshot(banker::playerFacts().getCoin());
    setCoin(m_book.snapshot());
    startBetting();
    updateCurBankerInfo();
    updateBankerList();
    setBeBankerRank(m_pendingRank);
    m_book.clearRoomTotals();
    setBetSumData(m_roundId, nullptr, 0);
    show(getNode(61), false);
    stopAllLightAction();
    playLightGroups({{1}, {9}, {13}, {17}});
    return true;
}

bool SlotScene::enterBetClosed() {
    return closeBetting(kRolling, kTagEnd, kTagBeep, "music/sgj_count.ogg");
}

// The light starts before the result is looked at, so a result that came early still gets its run.
// In that case the room goes straight on to kResultKnown and false is returned.
bool SlotScene::enterRolling() {
    showCover(true, false);
    startRooling();
    reportCoinsUsed();
    // A result that came before the light started needs no guard; the rest of the step runs.
    if (!m_resultArrived) {
        armResultGuard(kTagTimeout);
    }
    show(getNode(61), true);
    stopAllLightAction();
    playLightGroups({{0}, {4}, {8}, {12}, {16}});
    if (m_resultArrived) {
        setStatus(kResultKnown);
        return false;
    }
    return true;
}

bool SlotScene::enterResultKnown() {
    showCover(true, false);
    // The guard set in enterRolling must not fire once the result is in, or the room would go to
    // the missing-result status in spite of it.
    stopActionByTag(kTagTimeout);
    return true;
}

// A step without a stay of its own: it keeps the cover up and hands on to kResultShown.
bool SlotScene::enterLightStopped() {
    showCover(true, false);
    setStatus(kResultShown);
    return false;
}

// Messages held back during the run are dealt with now, and the record strip is drawn now that the
// light has stopped. showResultEffect may change the status at once when the result has no effect,
// so false is returned in each case.
bool SlotScene::enterResultShown() {
    dealDelayMsg();
    showCover(true, false);
    updateBonusRecord();
    showResultEffect();
    return false;
}

bool SlotScene::enterResultMissing() {
    eng::Node* rollMask = getNode(55);
    show(rollMask, true);
    // With no result to go by, the light still needs a place to stop, so a fixed index is used.
    // stopRoutine sees kResultMissing at the end and returns to kWaiting instead of showing an
    // effect.
    m_resultIndex = 1;
    toStopRooling();
    leaveWithoutResult();
    return true;
}

// Starts the settlement clock and shows the top winner, which take() hands over. Only a round
// result of exactly 0 goes on to betting at once; otherwise the win is counted up first.
void SlotScene::settle() {
    m_settle.start(now());
    m_settle.showBigWinner(m_topWinner.take());
    if (m_roundResult != 0) {
        countUpWin([this](long long coins) { setCoin(coins); });
    } else {
        setStatus(kBetting);
    }
}

// ---- messages -----------------------------------------------------------------------------------

void SlotScene::initMsg() {
    observeCommonMessages();
    auto add = [this](int cmd, std::function<void(const CSProto::packs&)> fn) {
        observe(cmd, std::move(fn));
    };
    add(700, [this](const CSProto::packs& p) {
        setBetTotal(static_cast<uint32_t>(p.Body<CSProto::CMD_VELKORA_BET_ONSC>().ownTotal));
    });
    add(702, [this](const CSProto::packs& p) {
        setDataWithTimerData(p.Body<CSProto::CMD_VELKORA_REFRESHDATASC>().data);
    });
    add(703, [this](const CSProto::packs& p) { onRoundEnd(p.Body<CSProto::CMD_VELKORA_ROUND_ENDSC>()); });
    // The total from the message is shown at once, even when its bet list is then refused. If the
    // list is accepted, setBetData writes the total again from the book.
    add(704, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_REFRESH_SELF_BETSC>();
        setBetTotal(static_cast<uint32_t>(m.ownTotal));
        setLastMessage(704, m.roundIndex);
        setBetData(m.roundIndex, m.ownBets.items, std::min<int>(m.ownBets.count, 10));
    });
    observeBankerQueue<CSProto::CMD_VELKORA_SIGNUP_BANKERSC, CSProto::CMD_VELKORA_QUIT_BANKERSC,
                       CSProto::CMD_VELKORA_UPDATE_BANKER_STATSC, CSProto::CMD_VELKORA_CURBANKERLISTSC>(
        706, [this] { return m_status == kWaiting || m_status == kBetting; });
    add(710, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_UPDATE_CURBANKERSC>();
        // Presence is recorded even when no banker is there; the banker's data is read only when
        // the message says there is one.
        m_banker.setPresent(m.bankerPresent != 0);
        if (m.bankerPresent != 0) setCurrentBanker(m.banker);
    });
}

// ---- banker -------------------------------------------------------------------------------------

void SlotScene::setCurrentBanker(const CSProto::VelkoraBanker& b) {
    takeCurrentBanker(b, m_status == kWaiting || m_status == kBetting);
}

void SlotScene::updateCurBankerInfo() {
    // A room without a banker (its unit row says so, or its map has no row) hid these at entry.
    m_bankerPanel.updateCurrent(m_units.roomHasBanker(), banker::playerFacts().getObjId(),
                                [](long long coins) { return StringHelper::CoinConvert(coins); });
}

// ---- chat ---------------------------------------------------------------------------------------

// ---- entering and leaving -----------------------------------------------------------------------

void SlotScene::roomEntered() {
    banker::placeCoinTarget(this, m_root);
}

void SlotScene::roomLeft() {
    m_show.forgetLoop();
}

// Gives a height 10 above the top edge of the first button, reckoned from a centred anchor: y 100
// and height 60 give 140. The button list must not be empty.
float SlotScene::guideHintY() const {
    const eng::ui::Button* first = m_betButtons.front();
    return first->getPositionY() + first->getContentSize().height / 2 + 10;
}

// ---- light ring ---------------------------------------------------------------------------------

void SlotScene::startRooling() {
    m_show.startRun([this] { return m_status == kResultKnown; }, [this] { toStopRooling(); });
}

// An unknown byte is logged and the former index kept, but the result still counts as arrived, so
// the round can go on to its end.
void SlotScene::setRetByServerIdx(int resultByte) {
    banker::FruitResult r = banker::fruitResultOfByte(resultByte);
    if (r.known)
        m_resultIndex = r.index;
    else
        banker::roomTrace("room SlotScene: result byte " + std::to_string(resultByte) +
                          " unknown, index kept");
    m_resultArrived = true;
}

// Starts a fresh series of stops. The index becomes a list of target codes, and the count and both
// stop lists are emptied, since stopRoutine goes by them alone to know where it is.
void SlotScene::toStopRooling() {
    m_targets = banker::fruitResultOfIndex(m_resultIndex);
    m_stopsDone = 0;
    m_usedStops.clear();
    m_stopWasCode.clear();
    stopRoutine();
}

// Makes one stop of the light and is called again after each arrival, so the list of targets is
// walked by repeated calls and not by a loop. m_stopsDone carries the place in the list between
// calls.
void SlotScene::stopRoutine() {
    int k = m_stopsDone;
    const auto& list = m_targets.targets;
    // Ends the series or pauses it. With three targets, the first arrival returns here with k = 1
    // under kResultKnown, so the light halts and the effect is shown. showResultEffect then calls
    // again under kResultShown, which lets the second stop run. After the third, k is 3 and the
    // banker banners follow.
    if (k >= static_cast<int>(list.size()) || (k == 1 && m_status != kResultShown)) {
        m_runner.stop();
        if (m_status == kResultMissing) {
            setStatus(kWaiting);
        } else if (k <= 1) {
            setStatus(kLightStopped);
        } else {
            setStatus(kBankerBanners);
        }
        return;
    }
    // The direction alternates: stops 0, 2, 4 run with -1 and stops 1, 3 with 1.
    int dir = k % 2 == 0 ? -1 : 1;
    int t = list[k];
    // Positions already used are passed along, so that two equal codes in the list light two
    // different items.
    int target = m_ring.findTarget(t, dir, m_usedStops);
    if (target < 0)
        banker::roomTrace("room SlotScene: no free item carries code " + std::to_string(t) + ", light stays");
    int distance = m_ring.stopDistance(target, dir, k == 0);
    auto onStep = [this, k](int i, int distance, int pos) {
        // The last argument is the distance to the nearer end of the run. For 10 steps it is 2 at
        // step 2, 5 at step 5 and 1 at step 9.
        m_show.highlight(pos, k % 2 == 0, std::min(i, distance - i));
        if (k > 0) {
            // The moving light changes the items it passes, so the earlier stops are lit again at
            // each step. Stops made for codes 100 and 101 are left out.
            std::vector<std::pair<int, int>> earlier;
            for (size_t s = 0; s < m_usedStops.size(); ++s)
                if (m_stopWasCode[s]) earlier.emplace_back(m_usedStops[s], 255);
            m_show.light(earlier, false);
        }
    };
    auto arrived = [this, k, size = list.size()] {
        setWinCoin(m_roundResult, false, nullptr);
        if (eng::Node* panel = m_show.panelAt(m_ring.position())) {
            for (const char* name : {"Image_hl", "Image_hlbg"})
                if (eng::Node* img = panel->getChildByName(name)) {
                    // Three rounds of 0.15 s shown and 0.15 s hidden make 0.9 s. The sequence ends
                    // with Show, so the pictures stay visible afterwards.
                    auto* blink = eng::Repeat::create(
                        eng::Sequence::create({eng::DelayTime::create(0.15f), eng::Hide::create(),
                                               eng::DelayTime::create(0.15f), eng::Show::create()}),
                        3);
                    blink->setTag(kTagBlink);
                    img->runAction(blink);
                }
        }
        // Applies to results with several targets. With three, stop 0 ends the loop, stop 1 plays
        // the hit and starts the loop again because a stop is still to come, and stop 2 plays the
        // hit alone.
        if (size >= 2) {
            m_show.stopLoop();
            if (k > 0) eng::Audio::getInstance().playEffect("music/sgj_hit.ogg");
            if (k > 0 && k < static_cast<int>(size) - 1) m_show.playLoop("music/sjg_xh.ogg");
        }
    };
    m_runner.runStop(distance, dir, onStep, arrived, 1.05f, [this, t] {
        // The count goes up before the next call, which picks its target by it. m_usedStops and
        // m_stopWasCode are read by the same index and have to grow together.
        ++m_stopsDone;
        m_usedStops.push_back(m_ring.position());
        m_stopWasCode.push_back(t != 100 && t != 101);
        stopRoutine();
    });
    if (k == 0) {
        runAction(eng::Sequence::create({eng::DelayTime::create(0.15f), eng::CallFunc::create([this] {
                                             // The loop may have been stopped during the delay;
                                             // the end sound is then left out.
                                             if (!m_show.looping()) return;
                                             m_show.stopLoop();
                                             eng::Audio::getInstance().playEffect("music/sgj_end.ogg");
                                         })}));
    } else {
        // The countdown timelines are stopped before the one for this direction starts: normal for
        // even stops, reverse for odd ones.
        for (int id : {4, 5, 7, 6}) {
            static const char* names[] = {
                "eff_machinelight_countdown_normal", "eff_machinelight_countdown_reverse",
                "eff_machinelight_countdown_bingo_short", "eff_machinelight_countdown_bingo_long"};
            if (auto* tl = timeline(names[id - 4])) tl->stop();
        }
        playLightGroups({{k % 2 == 0 ? 4 : 5}});
    }
    if (m_status == kResultShown) {
        m_show.playLoop("music/sjg_xh.ogg");
    }
}

// Shows the picture, lights and sound of the result, then decides how the round goes on. A
// negative effect kind means there is nothing to show, and the room goes to the banker banners at
// once.
void SlotScene::showResultEffect() {
    const banker::FruitResult& r = banker::fruitResultOfIndex(m_resultIndex);
    if (r.effectKind < 0) {
        setStatus(kBankerBanners);
        return;
    }
    eng::Node* bingo = m_w.bingo;
    eng::Node* chat = m_w.chat;
    if (eng::Node* items = m_w.bonusItems)
        for (eng::Node* c : items->getChildren()) c->setVisible(c->getTag() == r.effectKind);
    // Only the logo children tagged 100 and 101 are switched; the others keep their visibility,
    // unlike the bonus items, where just the matching one shows.
    if (eng::Node* logo = m_w.bingoLogo)
        for (eng::Node* c : logo->getChildren())
            if (c->getTag() == 100 || c->getTag() == 101) c->setVisible(c->getTag() == r.effectKind);
    show(bingo, true);
    show(chat, false);
    stopAllLightAction();
    if (r.longTimelines)
        playLightGroups({{3}, {7}, {11}, {15}, {16}});
    else
        playLightGroups({{2}, {6}, {10}, {14}, {16}});
    if (r.bonus) eng::Audio::getInstance().playEffect(std::string("music/") + r.sound + ".ogg");
    runAction(
        eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([pes = m_w.particles] {
                                   if (!pes) return;
                                   for (eng::Node* c : pes->getChildren())
                                       if (auto* p = dynamic_cast<CustomParticleWidget*>(c))
                                           p->playParticle();
                               })}));
    banker::roomTrace("room SlotScene effect " + std::to_string(r.effectKind));
    // The end of the timeline comes after this method has returned, so the callback keeps copies
    // of what it needs instead of the local reference r.
    bool bonus = r.bonus;
    playTimeline("eff_bingo_logo", [this, bonus, bingo, chat] {
        show(bingo, false);
        show(chat, true);
        if (bonus) {
            // stopRoutine lets the second stop through only under kResultShown, so the status may
            // change back to kResultKnown only after this call. The test that follows covers the
            // case where stopRoutine has already moved the room elsewhere.
            stopRoutine();
            if (m_status == kResultShown) setStatus(kResultKnown);
        } else {
            setStatus(kBankerBanners);
        }
    });
}

// The index in this table is the id used by playLightGroups: 0 to 3 top, 4 to 7 countdown, 8 to 11
// center, 12 to 15 side, 16 and 17 control panel. The order must stay as it is, since the callers
// pass bare numbers.
static const char* kLightNames[18] = {"eff_machinelight_top_start",
                                      "eff_machinelight_top_normal_loop",
                                      "eff_machinelight_top_bingo_short",
                                      "eff_machinelight_top_bingo_long",
                                      "eff_machinelight_countdown_normal",
                                      "eff_machinelight_countdown_reverse",
                                      "eff_machinelight_countdown_bingo_short",
                                      "eff_machinelight_countdown_bingo_long",
                                      "eff_machine_center_start",
                                      "eff_machine_center_loop",
                                      "eff_machine_center_bingo_short",
                                      "eff_machine_center_bingo_long",
                                      "eff_machine_side_start",
                                      "eff_machine_side_normal",
                                      "eff_machine_side_bingo_short",
                                      "eff_machine_side_bingo_long",
                                      "eff_machine_controlpanel_start",
                                      "eff_machine_controlpanel_normal"};

// Groups run side by side, while the ids inside a group run one after another: {{0, 1}, {4}}
// starts 0 and 4 together and 1 when 0 ends. An id out of range or a timeline that is not found
// ends its group there.
void SlotScene::playLightGroups(const std::vector<std::vector<int>>& groups) {
    for (const auto& group : groups) {
        // Within a group each timeline starts when the one before it ends.
        auto chain = std::make_shared<std::function<void(size_t)>>();
        // The stored function refers to itself through a weak pointer, as a strong one would form
        // a cycle and never be freed. The end callback given to a timeline holds the strong
        // pointer, which keeps the chain alive until its next step.
        std::weak_ptr<std::function<void(size_t)>> weak = chain;
        *chain = [group, weak, file = m_desc.timeline](size_t i) {
            if (i >= group.size()) return;
            int id = group[i];
            if (id < 0 || id >= 18) return;
            auto* tl = eng::TimelineManager::getInstance()->getTimeline(file, kLightNames[id]);
            if (!tl) return;
            auto self = weak.lock();
            tl->play(i + 1 < group.size() && self ? std::function<void()>([self, i] { (*self)(i + 1); })
                                                  : std::function<void()>());
        };
        (*chain)(0);
    }
}

void SlotScene::stopAllLightAction() {
    for (const char* name : kLightNames)
        if (auto* tl = timeline(name)) tl->stop();
}

// Makes a strip of six cells from the one in the layout: the child tagged 0 is the first, and five
// clones follow. Without that child the list stays empty and updateBonusRecord has no cells to
// fill.
void SlotScene::initBonusRecord() {
    eng::Node* grids = find<eng::Node>(find<eng::Node>(m_root, "Panel_bonusrecord"), "Panel_grids");
    auto* tmpl = grids ? dynamic_cast<eng::ui::Widget*>(grids->getChildByTag(0)) : nullptr;
    if (!tmpl) return;
    m_recordCells.push_back(tmpl);
    float x0 = tmpl->getPositionX();
    float w = grids->getContentSize().width;
    for (int i = 1; i <= 5; ++i) {
        auto* cell = tmpl->clone();
        if (!cell) continue;
        cell->setTag(i);
        // Cells are spaced by a sixth of the width between the margins. With a width of 620 and x0
        // at 10 the step is 100, which puts the clones at 110, 210 and so on up to 510.
        cell->setPosition(eng::Vec2(x0 + i * (w - 2 * x0) / 6, tmpl->getPositionY()));
        grids->addChild(cell);
        m_recordCells.push_back(cell);
    }
}

void SlotScene::updateBonusRecordInfo(const char* codes, int count) {
    m_history.assign(codes, codes + count);
    // A plain char may be signed, so a byte of 200 could arrive as -56 and match no tag. The cast
    // brings each code into 0 to 255.
    for (int& c : m_history) c = static_cast<unsigned char>(c);
}

void SlotScene::updateBonusRecord() {
    show(m_w.recordNew, !m_history.empty());
    for (size_t i = 0; i < m_recordCells.size(); ++i) {
        // -1 stands for a cell without a history entry; stored codes lie in 0 to 255 and cannot
        // equal it.
        int code = i < m_history.size() ? m_history[i] : -1;
        for (eng::Node* c : m_recordCells[i]->getChildren()) c->setVisible(c->getTag() == code);
    }
}

void SlotScene::initBouns() {
    eng::Node* bingo = find<eng::Node>(m_root, "Panel_eff_bingo");
    // Only an additive copy of each picture of the effect's glow shows.
    if (eng::Node* add = find<eng::Node>(bingo, "Panel_add")) {
        std::vector<eng::ui::ImageView*> images;
        for (eng::Node* c : add->getChildren())
            if (auto* image = dynamic_cast<eng::ui::ImageView*>(c)) images.push_back(image);
        for (auto* image : images) {
            eng::Sprite* copy = NodeHelper::CreateSprite(image);
            if (!copy) continue;
            copy->setBlendFunc(eng::BlendFunc::ADDITIVE);
            copy->setPosition(eng::Vec2(0, 0));
            copy->setAnchorPoint(eng::Vec2(0, 0));
            image->addChild(copy);
            // The copy is a child of the image, so hiding the image would hide the copy too. Its
            // own picture is cut to an empty rectangle instead.
            if (eng::Sprite* own = image->getImageRenderer()) own->setTextureRect(eng::Rect(0, 0, 0, 0));
        }
    }
    show(bingo, false);
}

// ---- count-ups ----------------------------------------------------------------------------------

// ---- registration -------------------------------------------------------------------------------

void registerSlotScene() {
    auto& facts = banker::playerFacts();
    // These facts are shared by the rooms of this folder, so they are filled only when nobody has
    // done so yet. The coins entry alone is tested and stands for the whole set.
    if (!facts.coins) {
        facts.coins = [] { return DataManager::getInstance()->getCoin(); };
        facts.vipLevel = [] { return DataManager::getInstance()->getVip(); };
        facts.objectId = [] { return static_cast<uint32_t>(DataManager::getInstance()->getObjId()); };
        facts.name = [] { return DataManager::getInstance()->getName(); };
        facts.waitPaySuccEnd = [] { return DataManager::getInstance()->getWaitPaySuccEnd(); };
    }
    auto& req = banker::fruitRequests();
    // Hooks that are already set are kept, with the bet hook standing for all of them; a caller
    // that installs its own must therefore supply the full set.
    if (!req.bet) {
        req.bet = &MsgHelper::SendBetOnVelkor;
        req.keepAlive = &MsgHelper::SendHeartVelkor;
        req.signUpBanker = &MsgHelper::SendSignupBankerVelkor;
        req.quitBanker = &MsgHelper::SendQuitBankerVelkor;
        banker::fillCommonRequests(req);
    }
    ServiceRegistry::get().games.enterSlot =
        banker::enterHandler<SlotScene, CSProto::CMD_VELKORA_ENTERDATASC>();
}
