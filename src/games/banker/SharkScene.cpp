/*
 * Runs one betting room as a chain of statuses driven by server messages, timers and animation
 * callbacks. startRound opens the prize choice or betting; after betting closes the light runs,
 * stops on the result's item, and the picture, the jackpot, the record and the settlement follow
 * before the next round. A round-end message may arrive before or during the run, so the result is
 * stored first and the statuses pick it up. m_result, m_resultArrived, m_prizeArea and the
 * wall-clock deadlines are shared by these steps. init has to finish before initEnterMsg, which
 * uses its widgets and its measured loading time.
 */
#include "games/banker/SharkScene.h"
#include "games/banker/RoomText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
#include "games/banker/PoolFigures.h"
#include "games/banker/RoomControls.h"
#include "games/banker/RoomNodes.h"
#include "games/banker/RoomPorts.h"
#include "net/MsgHelper.h"
#include "ui/BlendAnim.h"
#include "ui/NodeHelper.h"

using namespace banker::nodes;

namespace {

using banker::roomtext::fmtInt;
using banker::roomtext::now;
using banker::roomtext::text;

}  // namespace

// Returns a reference to the one stored function, so assigning to it replaces the source for the
// prize pick and the light's stop alike. lrand48 yields values from 0 to 2^31 - 1, so the top bit
// of the default source's numbers is 0.
std::function<uint32_t()>& SharkScene::randomSource() {
    static std::function<uint32_t()> source = [] { return static_cast<uint32_t>(lrand48()); };
    return source;
}

// Maps a result kind from 53 to 60 to the wider area that wins with it: 53 gives 62 and 54 gives
// 61. 0 means no such area, and splashBonus relies on that to skip its second flash.
int SharkScene::groupAreaOf(int kind) {
    switch (kind) {
        case 53:
        case 55:
        case 57:
        case 60:
            return 62;
        case 54:
        case 56:
        case 58:
        case 59:
            return 61;
        default:
            return 0;
    }
}

int SharkScene::betSoundOf(int place) {
    return betSoundNumber(place);
}

std::string SharkScene::bankerCoinText(long long coins) {
    if (coins < 0) return "0";
    // Amounts above 100000 are shown in units of 10000, so 250000 goes into the format as 25.0,
    // while exactly 100000 is still written out in full.
    if (coins > 100000) {
        const char* f = text("fruit_banker_coin_format");
        // The format comes from the text table, so its argument type is tested before use; a
        // format that does not take one double falls through to the plain number below.
        if (StringHelper::FormatTakes(f, {FormatArg::Double})) {
            char out[32];
            std::snprintf(out, sizeof out, "%s", StringHelper::format(f, coins / 10000.0).c_str());
            return out;
        }
    }
    return std::to_string(coins);
}

SharkScene::SharkScene()
    : TaggedBoardRoom(banker::roomDescription(banker::RoomId::Shark),
                      banker::BetBookConfig{kAreas, true, false, 0, false}, kTagCountUp, kTagHold),
      m_runner(this, kTagLight, m_ring, banker::LightRunTiming::shark(), banker::LightStopTiming::shark()) {
    m_minCoins = kDefaultMinCoins;
    // Ties each status to the function run on entering it. Functions here that have already moved
    // the room on to another status return false, as enterRolling does with a result in hand and
    // enterRecord does at its end.
    handleStatuses<SharkScene>({{kWaiting, &SharkScene::enterWaiting},
                                {kPrizeChoice, &SharkScene::enterPrizeChoice},
                                {kBetting, &SharkScene::enterBetting},
                                {kBetClosed, &SharkScene::enterBetClosed},
                                {kRolling, &SharkScene::enterRolling},
                                {kResultKnown, &SharkScene::enterResultKnown},
                                {kResultShown, &SharkScene::enterResultShown},
                                {kRecord, &SharkScene::enterRecord},
                                {kBankerBalance, &SharkScene::enterBankerBalance},
                                {kSettlement, &SharkScene::enterSettlement},
                                {kResultMissing, &SharkScene::enterResultMissing}});
}

SharkScene* SharkScene::create() {
    return make<SharkScene>();
}

SharkScene::~SharkScene() {
    m_show.stopLoop();
}

// The order matters: the layout is loaded before anything is looked up in it, and the widgets are
// bound and the message handlers registered before the first setStatus, because enterWaiting
// already works on the cover and the banker panel. A failed base init or layout ends it with
// false.
bool SharkScene::init() {
    if (!eng::Scene::init()) return false;
    time_t started = now();
    updateDesignResolutionSize(false);
    for (const char* s : {"music/sgj_count.ogg", "music/sgj_start.ogg", "music/sgj_loop.ogg",
                          "music/sgj_end.ogg", "music/com_addcoin.ogg", "music/com_coinstop.ogg"})
        eng::Audio::getInstance().preloadEffect(s);
    if (!loadLayout()) return false;
    setTag(kSceneTag);
    m_chat.bind(named("Panel_msgbanner"), find<eng::ui::ListView>(m_root, "ListView_chatrecord"),
                kTagChatScroll);
    initBetLimitCfg();
    bindChatBar(kTagSending);
    m_show.collect(named("Panel_items"));
    initBetButton();
    initOtherButtons();
    initSelAutoBetTimebutton();
    initBanker();
    if (auto* portrait = find<eng::ui::Widget>(m_root, "Panel_portait"))
        NodeHelper::InitMinePortaitNode(portrait);
    if (auto* def = named("Panel_portaitdef")) def->setLocalZOrder(-2);
    initSideLights();
    initCountdownPanel();
    initBankerSelReult();
    show(getNode(23), false);
    initMsg();
    initData();
    initBonusCfgs();
    listenBackKey([this] { lightOff(); });
    m_record.bind(named("Panel_bonusrecord"), this);
    scheduleUpdate();
    m_banker.setList({});
    updateBankerList();
    setStatus(kWaiting);
    setBeBankerRank(0);
    // The loading time is kept for initEnterMsg, which takes it off the server's countdown: a
    // countdown of 30 after 2 seconds of loading leaves 28.
    m_initSeconds = static_cast<long>(std::difftime(now(), started));
    eng::Node* pool = named("Panel_pool");
    eng::Node* hint = find(pool, "Panel_pool_hint");
    setText(find(hint, "Label_pool_hint"), text("shark_pool_hint"));
    // A release on the pool opens the hint and plays its timeline; a release on the hint itself
    // closes it.
    onRelease(pool, [this, hint] {
        show(hint, true);
        playTimeline("poolHint", nullptr);
    });
    onRelease(hint, [hint] { show(hint, false); });
    return true;
}

eng::ui::Widget* SharkScene::wayOut() const {
    return find<eng::ui::Widget>(m_root, "Button_back");
}

// ---- tables and chip -----------------------------------------------------------------------------

void SharkScene::initBetLimitCfg() {
    m_limits.load(readTable("config/SharkBetUpperLimit.csv"));
}

void SharkScene::initBetUnitCfg() {
    loadMapUnits("config/SharkBetUnits.csv");
}

void SharkScene::setBetUnit(int id) {
    m_betUnitId = id;
    char out[64];
    const char* f = text("shark_num_per_bet_format_64");
    // A table format that does not take one 64-bit integer is passed over and the bare number is
    // shown instead.
    if (StringHelper::FormatTakes(f, {FormatArg::Int64}))
        std::snprintf(out, sizeof out, "%s", StringHelper::format(f, getBetCoinNum()).c_str());
    else
        std::snprintf(out, sizeof out, "%lld", getBetCoinNum());
    setText(named("Label_betunit"), out);
    updateBetSum(true);
}

void SharkScene::initBonusCfgs() {
    m_bonus.load(readTable("config/SharkBonus.csv"));
}

// Draws through randomSource, so a replaced source also decides this pick.
int SharkScene::getRandBonus() const {
    return m_bonus.pick(randomSource()());
}

// ---- betting -------------------------------------------------------------------------------------

void SharkScene::setBetData(uint32_t round, const CSProto::PROPERTY* bets, int count) {
    if (!m_wire.checkBets(round)) return;
    clearBetCoin();
    // The message counts areas from 0 while the board's tags start at kFirstArea, so area 0 lands
    // on the button tagged kFirstArea.
    for (const auto& e : m_wire.readOwn(bets, count)) setBetCoin(e.value, e.area + kFirstArea, false);
    updateBetSum(true);
}

void SharkScene::setDataWithPoolBetDetail(uint32_t round, const CSProto::SharkPoolBetDetail& pool) {
    // Once the result is in, the totals on the board stay as they are until startRound clears the
    // flag.
    if (m_resultArrived || !m_wire.checkBets(round)) return;
    m_book.clearRoomTotals();
    eng::Node* board = named("Panel_betnum");
    // Zeroing every label first matters because the message may leave an area out; such an area
    // then shows 0 and not its earlier total.
    for (int id = kFirstArea; id <= kLastArea; ++id)
        setText(find(board ? board->getChildByTag(id) : nullptr, "AtlasLabel_sum"),
                StringHelper::GetBetTextFormat(0));
    for (const auto& e :
         m_wire.readTotals(pool.areaTotals.items, std::min<int>(pool.areaTotals.count, kAreas))) {
        m_book.setRoomTotal(e.area, e.value);
        setText(find(board ? board->getChildByTag(e.area + kFirstArea) : nullptr, "AtlasLabel_sum"),
                StringHelper::GetBetTextFormat(e.value));
    }
}

// m_autoBet turns a negative number into 0, so 0 and anything below it switch auto-bet off and
// hide the panel.
void SharkScene::setAutoBetTimes(int rounds) {
    m_autoBet.set(rounds);
    eng::Node* panel = named("Panel_autobet");
    show(panel, m_autoBet.on());
    if (m_autoBet.on())
        setText(find(panel, "Label_autobetsurplustimes"), fmtInt("autobet_alert", m_autoBet.left()));
}

void SharkScene::onCredit(long long coins) {
    // A credit in the later phases changes nothing here; startRound takes a new snapshot of the
    // player's coins and shows that.
    if (m_status != kWaiting && m_status != kPrizeChoice && m_status != kBetting) return;
    m_book.credit(coins);
    long long left = m_book.coinsLeft();
    // This works both ways: a credit that lifts the coins to m_minCoins allows betting, and a
    // remainder below it forbids betting.
    m_canBet = left >= m_minCoins;
    setCoin(left);
    setCoinBottom(left);
}

// ---- widgets and buttons ------------------------------------------------------------------------

void SharkScene::initOtherButtons() {
    // The controls collected here are switched together by updateButtonStatus. A missing button is
    // left out of the list, so the list holds no null.
    if (auto* chip = find<eng::ui::Widget>(m_root, "Button_switchbetunit")) m_betControls.push_back(chip);
    for (int id : {16, 17})
        if (auto* w = dynamic_cast<eng::ui::Widget*>(getNode(id))) m_betControls.push_back(w);
    onRelease(named("Button_back"), [this] { lightOff(); });
    onRelease(named("Button_recharge"), [this] { openMall(); });
    onRelease(getNode(16), [this] { setBetCoinByLastData(); });
    onRelease(getNode(18), [this] {
        // The request is tested at the moment of the press, so a press does nothing where no such
        // request is registered.
        if (requests().quitBanker) requests().quitBanker();
    });
    for (int id : {19, 20})
        onRelease(getNode(id), [this] {
            if (requests().signUpBanker) requests().signUpBanker();
        });
}

void SharkScene::lightOff() {
    openExitBox({"lightnormal", "lighttwinkle"}, [this] { stopLightAction(); });
}

void SharkScene::initSelAutoBetTimebutton() {
    bindAutoBetChooser();
    setAutoBetTimes(0);
}

// Sets the controls from the status and the banker role: the player bets in the betting phase
// unless shown as banker, while the banker buttons 18 to 20 follow the phase alone.
void SharkScene::updateButtonStatus() {
    const bool betting = m_status == kBetting && !m_banker.playerIsShownBanker();
    const bool bankerPrize = m_banker.playerIsShownBanker() && m_prizeArea >= 0;
    for (auto* w : m_betControls) {
        // The banker's chosen prize area stays bright although it cannot be pressed. Other
        // controls in the list have tags too, so a matching tag counts only when the control is
        // one of the bet buttons.
        bool keepBright = bankerPrize && w->getTag() == m_prizeArea &&
                          std::find(m_betButtons.begin(), m_betButtons.end(), w) != m_betButtons.end();
        enable(w, betting, betting || keepBright);
    }
    for (int id : {18, 19, 20}) enable(getNode(id), m_status == kBetting);
    if (betting) {
        // This has to follow the loop above, which has just enabled 16 and 17 with the other
        // controls; they are switched off again when there are no last bets to repeat.
        bool last = m_book.hasLastBets();
        for (int id : {16, 17}) enable(getNode(id), last);
    }
}

// Adapts the room to its map. The unit table is loaded first, because the choice of the minimum,
// the bet buttons and the layout below depend on it.
void SharkScene::initRoomSpecifial() {
    initBetUnitCfg();
    initSelBetNumButton();
    const char* key = m_units.roomHasBanker() ? "shark_min_bet_coin_vip" : "shark_min_bet_coin";
    m_minCoins = GameConfig::getInstance()->getInt64Value(key, kDefaultMinCoins);
    // An empty unit table is treated like a room with a banker, so the layout stays as it was
    // loaded.
    if (m_units.roomHasBanker() || m_units.units().empty()) return;
    // A room without banker.
    eng::Node* bebanker = getNode(20);
    if (bebanker) {
        bebanker->setVisible(false);
        // The repeat button moves to the height of the hidden banker button.
        if (eng::Node* rebet = getNode(16)) rebet->setPositionY(bebanker->getPositionY());
    }
    show(named("Image_bottomrebetbg"), false);
    if (auto* list = find<eng::ui::Widget>(m_root, "ListView_chatrecord")) {
        // The chat list becomes 270 high and the banner goes to 260, just under the list's new
        // top.
        list->setContentSize(eng::Size(list->getContentSize().width, 270));
        if (eng::Node* banner = named("Panel_msgbanner")) banner->setPositionY(270 - 10);
    }
    for (const char* name : {"Panel_nobanker", "Panel_bankerlist", "Panel_banker"}) {
        auto* panel = find<eng::ui::Widget>(m_root, name);
        if (!panel) continue;
        panel->setVisible(false);
        if (std::string(name) != "Panel_banker")
            for (eng::Node* child : panel->getChildren()) child->setVisible(false);
        if (std::string(name) != "Panel_nobanker") panel->setEnabled(false);
    }
}

// ---- entering and the round ---------------------------------------------------------------------

bool SharkScene::initEnterMsg(const CSProto::CMD_SHARK_ENTERDATASC& msg) {
    enterRound(msg.mapId, msg.state.roundIndex, 801);
    m_banker.setState(msg.bankerState);
    updateBankerButton();
    // This may already start the round when the server is betting, so the own bets from the
    // message are laid on the board afterwards.
    setDataWithSharkAllData(m_roundId, msg.state, m_initSeconds);
    fmtInt("fruit_online_num_format", msg.online);  // the room shows no online count
    m_record.fill();
    setLastMessage(801, m_roundId);
    setBetData(m_roundId, msg.ownBets.items, std::min<int>(msg.ownBets.count, kAreas));
    m_canBet = msg.bettingAllowed != 0;
    queueAt(msg.queuePosition);
    initRoomSpecifial();
    // A unit of 0 means the server names none, and the one chosen with the buttons stays.
    if (msg.betUnit != 0) setBetUnit(msg.betUnit);
    countEnteredBets();
    updatePoolInfo();
    banker::roomTrace("room SharkScene enter map " + std::to_string(m_mapId) + " round " +
                      std::to_string(m_roundId));
    return true;
}

void SharkScene::setCountdownTime(int seconds) {
    m_clock.setCountdown(now(), seconds, 0);
}

// Keeps a wall-clock deadline and not a counter, so a late or skipped tick does not stretch the
// choice. With 0 seconds the deadline is now, which startRound no longer accepts as time to
// choose.
void SharkScene::setSelRetCountdownTime(int seconds) {
    m_selectDeadline = now() + seconds;
}

void SharkScene::setDataWithSharkAllData(uint32_t next, const CSProto::SharkAllData& data, long elapsed) {
    m_nextRoundId = next;
    // A countdown has meaning only while the server is betting (status 1); otherwise the bet end
    // is set to now.
    m_clock.setCountdown(now(), data.status == 1 ? data.countdown : 0, elapsed);
    setSelRetCountdownTime(data.status == 1 ? data.choiceCountdown : 0);
    setDataWithPoolBetDetail(data.roundIndex, data.poolBets);
    m_record.setRecord(reinterpret_cast<const unsigned char*>(data.resultHistory.data),
                       std::min<int>(data.resultHistory.len, 8));
    // Presence is set before the status, because startRound asks for it when deciding whether to
    // show the other players the banker's countdown.
    m_banker.setPresent(data.bankerPresent != 0);
    setStatusByServer(data.status);
    m_poolCoins = data.poolCoins;
    m_poolRate = static_cast<uint32_t>(data.poolRate);
    m_poolSeconds = static_cast<uint32_t>(data.poolTime);
    // This follows the status change, since setCurrentBanker looks at the status the room is in by
    // then.
    if (data.bankerPresent != 0) setCurrentBanker(data.banker);
}

// Starts a round only from waiting or from a missing result. In a running round a betting status
// changes nothing, so the repeated refresh messages are harmless there, while a room that was
// waiting joins with the next one.
void SharkScene::setStatusByServer(int serverStatus) {
    if (serverStatus == 1 && (m_status == kWaiting || m_status == kResultMissing)) startRound();
}

void SharkScene::setDataWithTimerData(const CSProto::SharkTimerData& data) {
    setLastMessage(802, data.roundIndex);
    // The status goes before the totals: it may start a round, which clears the totals and
    // m_resultArrived. In the other order the fresh totals would be wiped or refused.
    setStatusByServer(data.status);
    setDataWithPoolBetDetail(data.roundIndex, data.poolBets);
    m_poolCoins = data.poolCoins;
    m_poolRate = static_cast<uint32_t>(data.poolRate);
    m_poolSeconds = static_cast<uint32_t>(data.poolTime);
    // With a result in, the new pool figures are stored but not shown; settle shows them.
    if (!m_resultArrived) updatePoolInfo();
}

// Opens the next round: the last result's traces are cleared, then the phase is chosen, then the
// coins are read afresh. A room that is being left starts nothing.
void SharkScene::startRound() {
    if (m_leaving) return;
    m_win = 0;
    m_resultArrived = false;
    updateCurBankerInfo();
    updateBankerList();
    setBeBankerRank(m_pendingRank);
    m_book.clearRoomTotals();
    eng::Node* board = named("Panel_betnum");
    for (int id = kFirstArea; id <= kLastArea; ++id)
        setText(find(board ? board->getChildByTag(id) : nullptr, "AtlasLabel_sum"),
                StringHelper::GetBetTextFormat(0));
    // -1 means no prize area chosen. It is reset before the status changes, so the last round's
    // area does not keep a button bright.
    m_prizeArea = -1;
    // A banker with choosing time left picks the prize area first; without time the room goes
    // straight to betting. Other players bet at once and see how long the banker may still choose.
    if (m_banker.playerIsShownBanker() && m_selectDeadline > now()) {
        setStatus(kPrizeChoice);
    } else {
        setStatus(kBetting);
        if (m_banker.present() && !m_banker.playerIsShownBanker()) {
            showBankerSelReultCountdown();
            tickPrizeCountdown();
        }
    }
    m_book.setSnapshot(banker::playerFacts().getCoin());
    setWinCoin(0, false, nullptr);
    setCoin(m_book.snapshot());
    setCoinBottom(m_book.snapshot());
    startBetting();
}

// Takes in the result of a round. The kinds, the winnings and the jackpot are stored before the
// room is closed and moved on, because the statuses that follow read them.
void SharkScene::onRoundEnd(const CSProto::CMD_SHARK_ROUND_ENDSC& msg) {
    uint32_t r = msg.state.roundIndex;
    if (!roundEndApplies(r)) return;
    setRetByServerIdx(msg.result, msg.secondResult);
    setWinCoinRet(msg.winnings, msg.secondWinnings);
    const auto& sw = msg.bankerReport;
    m_bankerChange = {sw.kind,          sw.roundResult,  sw.termResult, sw.termSecondAmount,
                      sw.bankrupt != 0, sw.showTerm != 0};
    m_jackpotWon = msg.poolWinnings;
    banker::roomTrace("room SharkScene result round " + std::to_string(r) + " kind " +
                      std::to_string(m_result) + " extra " +
                      std::to_string(m_extraResults.empty() ? 0 : m_extraResults.front()) + " win " +
                      std::to_string(m_win));
    // The server has closed the round: a room still betting on it (or choosing its prize) closes
    // now; the wire has dropped what still waited to go out for it.
    if (m_status == kPrizeChoice) {
        hideBankerSelReult();
        setStatus(kBetting);
    }
    closeOnRoundEnd(kRolling, kResultKnown, true);
    setLastMessage(803, r);
    // The state in this message belongs to the round after r, and nextRound carries 0xFFFFFFFF
    // over to 0. Nothing is taken off its countdown, unlike on entering, where loading took time.
    setDataWithSharkAllData(banker::nextRound(r), msg.state, 0);
    queueNext(msg.queuePosition);
}

// Shows the countdown and skips a value that is already on the label, which also keeps the blink
// at 5 from being restarted by repeated calls within the same second.
void SharkScene::setCountDownSecond(int seconds) {
    int v = std::max(seconds, 0);
    if (v == m_lastShownSecond) return;
    eng::Node* label = getNode(4);
    if (seconds == 5 && label) {
        // A blink left over is stopped before the new one starts, so two do not hide and show the
        // label against each other. One cycle lasts 1 second, half hidden and half shown, so five
        // cycles fill the last 5 seconds and end with the label shown.
        label->stopActionByTag(kTagCountdownBlink);
        auto* blink =
            eng::Repeat::create(eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(0.5f),
                                                       eng::Show::create(), eng::DelayTime::create(0.5f)}),
                                5);
        blink->setTag(kTagCountdownBlink);
        label->runAction(blink);
        banker::roomTrace("room SharkScene countdown blinks at 5");
    }
    setText(label, std::to_string(v));
    m_lastShownSecond = v;
}

bool SharkScene::enterWaiting() {
    showCover(true, true);
    updateCurBankerInfo();
    refreshGuideNextFrame();
    return true;
}

bool SharkScene::enterPrizeChoice() {
    showCover(false, false);
    showBankerSelReult();
    return true;
}

bool SharkScene::enterBetClosed() {
    return closeBetting(kRolling, kTagEnd, kTagBeep, "music/sgj_count.ogg");
}

// The light starts running whether or not the result is known. With the result already in, the
// room moves on at once and no guard is armed; otherwise the guard waits for it until
// enterResultKnown stops it.
bool SharkScene::enterRolling() {
    showCover(true, false);
    startRooling();
    reportCoinsUsed();
    if (m_resultArrived) {
        setStatus(kResultKnown);
        return false;
    }
    armResultGuard(kTagTimeout);
    return true;
}

// Nothing here stops the light: the run begun by startRooling watches for this status and turns to
// the stop by itself.
bool SharkScene::enterResultKnown() {
    showCover(true, false);
    stopActionByTag(kTagTimeout);
    return true;
}

bool SharkScene::enterResultShown() {
    showResultPicture();
    return true;
}

// A status passed through at once: it deals with the held-back messages, refills the record, lets
// the lights twinkle three times and goes on to the banker's balance.
bool SharkScene::enterRecord() {
    dealDelayMsg();
    showCover(true, false);
    m_record.fill();
    lighttwinkle(3);
    setStatus(kBankerBalance);
    return false;
}

// Brings the light to a stop although no result came. kMissingKind takes the place of the result,
// and m_missingStop has to be set before the stop begins, since stopRoutine uses it to end in
// waiting and not in the result picture.
bool SharkScene::enterResultMissing() {
    eng::Node* mask = getNode(21);
    show(mask, true);
    m_result = kMissingKind;
    m_missingStop = true;
    toStopRooling();
    leaveWithoutResult();
    return true;
}

// Without a win the next round starts from here at once. With a win it does not: the coin label
// counts up first, under the deadline just set.
void SharkScene::settle() {
    m_settle.start(now());
    if (m_win != 0) {
        countUpWin([this](long long coins) { setCoin(coins); });
    }
    m_settle.showBigWinner(m_topWinner.take());
    updatePoolInfo();
    if (m_win == 0) startRound();
}

// ---- messages -----------------------------------------------------------------------------------

void SharkScene::initMsg() {
    observeCommonMessages();
    auto add = [this](int cmd, std::function<void(const CSProto::packs&)> fn) {
        observe(cmd, std::move(fn));
    };
    // 800: the room total it carries has no label in this room.
    add(800, [](const CSProto::packs&) {});
    add(802, [this](const CSProto::packs& p) {
        setDataWithTimerData(p.Body<CSProto::CMD_SHARK_REFRESHDATASC>().data);
    });
    add(803, [this](const CSProto::packs& p) { onRoundEnd(p.Body<CSProto::CMD_SHARK_ROUND_ENDSC>()); });
    add(804, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_SHARK_REFRESH_SELF_BETSC>();
        setLastMessage(804, m.roundIndex);
        setBetData(m.roundIndex, m.ownBets.items, std::min<int>(m.ownBets.count, kAreas));
    });
    observeBankerQueue<CSProto::CMD_SHARK_SIGNUP_BANKERSC, CSProto::CMD_SHARK_QUIT_BANKERSC,
                       CSProto::CMD_SHARK_UPDATE_BANKER_STATSC, CSProto::CMD_SHARK_CURBANKERLISTSC>(
        806, [this] { return m_status == kWaiting || m_status == kPrizeChoice || m_status == kBetting; });
    add(810, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_SHARK_UPDATE_CURBANKERSC>();
        m_banker.setPresent(m.bankerPresent != 0);
        // Without a banker present, the banker part of the message is not read.
        if (m.bankerPresent != 0) setCurrentBanker(m.banker);
    });
}

// ---- banker -------------------------------------------------------------------------------------

void SharkScene::setCurrentBanker(const CSProto::SharkBanker& b) {
    takeCurrentBanker(b, m_status == kPrizeChoice || m_status == kBetting);
}

void SharkScene::updateCurBankerInfo() {
    // Uses the same rule as initRoomSpecifial: an empty unit table counts as a room with a banker.
    m_bankerPanel.updateCurrent(m_units.roomHasBanker() || m_units.units().empty(),
                                banker::playerFacts().getObjId(), &bankerCoinText);
}

// ---- prize choice -------------------------------------------------------------------------------

void SharkScene::initBankerSelReult() {
    eng::Node* panel = named("Panel_selresult");
    if (auto* marker = named("Panel_bankerselect")) marker->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    show(panel, false);
    show(named("Panel_selresultcountdown"), false);
    if (eng::Node* items = find(panel, "Panel_items"))
        for (eng::Node* option : items->getChildren()) {
            const int tag = option->getTag();
            // The option's tag is its area id, and it is copied into the callback because the loop
            // variable is gone by the time of the press.
            onRelease(find(option, "Button_sel"), [this, tag] { selectPrize(tag); });
        }
    onRelease(find(panel, "Button_ok"), [this] { confirmPrize(); });
    onRelease(find(panel, "Button_rand"), [this] { selectRandomPrize(); });
    if (eng::Node* label = find(panel, "AtlasLabel_countdown")) {
        // One tick a second for as long as the label exists; tickPrizeCountdown decides from the
        // status and the deadline whether there is anything to do. It is also called directly when
        // a display opens, so the first text does not wait a second.
        auto* tick = eng::RepeatForever::create(
            eng::Sequence::create({eng::DelayTime::create(1.f), eng::CallFunc::create([this, label] {
                                       if (label->isVisible()) tickPrizeCountdown();
                                   })}));
        tick->setTag(kTagPrizeTick);
        label->runAction(tick);
    }
}

// Opens the choice with no option selected. The highlight of a button is where the selection is
// kept, so one left from an earlier round would be confirmed as this round's choice.
void SharkScene::showBankerSelReult() {
    eng::Node* panel = named("Panel_selresult");
    if (eng::Node* items = find(panel, "Panel_items"))
        for (eng::Node* option : items->getChildren())
            if (auto* sel = find<eng::ui::Widget>(option, "Button_sel")) {
                sel->setHighlighted(false);
                sel->setEnabled(true);
            }
    show(panel, true);
    tickPrizeCountdown();
}

void SharkScene::hideBankerSelReult() {
    show(named("Panel_selresult"), false);
}

void SharkScene::showBankerSelReultCountdown() {
    show(named("Panel_selresultcountdown"), true);
}

void SharkScene::hideBankerSelReultCountdown() {
    show(named("Panel_selresultcountdown"), false);
}

// Marks one option as selected; confirmPrize later finds it by its highlight. The chosen button is
// disabled and the others are enabled, so exactly one stays selected. An area without an option
// leaves the current selection alone.
void SharkScene::selectPrize(int areaId) {
    eng::Node* panel = named("Panel_selresult");
    eng::Node* items = find(panel, "Panel_items");
    eng::Node* chosen = items ? items->getChildByTag(areaId) : nullptr;
    if (!chosen) return;
    for (eng::Node* option : items->getChildren())
        if (auto* sel = find<eng::ui::Widget>(option, "Button_sel")) {
            sel->setHighlighted(option == chosen);
            sel->setEnabled(option != chosen);
        }
    if (eng::Node* marker = named("Panel_bankerselect"))
        marker->setPosition(eng::Vec2(chosen->getPositionX() + items->getPositionX(),
                                      chosen->getPositionY() + items->getPositionY()));
    playTimeline("bankerselect", nullptr);
}

void SharkScene::selectRandomPrize() {
    selectPrize(getRandBonus());
}

// Sends the highlighted option as the prize area. False means nothing usable was selected and
// nothing was sent, which tickPrizeCountdown takes as the sign to pick at random.
bool SharkScene::confirmPrize() {
    eng::Node* items = find(named("Panel_selresult"), "Panel_items");
    eng::Node* chosen = nullptr;
    if (items)
        for (eng::Node* option : items->getChildren())
            if (auto* sel = find<eng::ui::Widget>(option, "Button_sel"); sel && sel->isHighlighted())
                chosen = option;
    // A tag of -1 is refused because m_prizeArea uses -1 for no choice.
    if (!chosen || chosen->getTag() == -1) return false;
    const int tag = chosen->getTag();
    // Stored before the status changes, because updateButtonStatus reads it to keep the chosen
    // button bright during betting.
    m_prizeArea = tag;
    if (requests().setPrize) requests().setPrize(static_cast<uint8_t>(tag));
    banker::roomTrace("room SharkScene prize area " + std::to_string(tag));
    if (m_status != kPrizeChoice) return true;
    setStatus(kBetting);
    hideBankerSelReult();
    eng::Node* fg = find(chosen, "Image_fg");
    // A copy of the option's picture flies to the bet button, since the original goes out of sight
    // with the panel. The flight needs both the picture and the button; without either the choice
    // still stands.
    auto* copy = dynamic_cast<eng::ui::Widget*>(fg) ? dynamic_cast<eng::ui::Widget*>(fg)->clone() : nullptr;
    eng::ui::Button* target = betButton(tag);
    if (copy && target) {
        copy->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // The picture and the button have different parents, so both centres are taken in world
        // space and converted to the scene's own space.
        copy->setPosition(convertToNodeSpace(worldCentre(fg)));
        addChild(copy, 109);
        copy->runAction(
            eng::Sequence::create({eng::MoveTo::create(0.25f, convertToNodeSpace(worldCentre(target))),
                                   eng::CallFunc::create([this, target] {
                                       // Betting may have closed during the quarter second of
                                       // flight, and the button is then left as it is.
                                       if (m_status == kBetting) target->setBright(true);
                                   }),
                                   eng::RemoveSelf::create()}));
    }
    return true;
}

// Shows the seconds left to choose, to the banker in the choice panel and to others in a separate
// line, and ends the choice when time is up. The deadline second still counts: with a deadline of
// 100, second 98 shows 2, second 100 shows 0 and second 101 is too late.
void SharkScene::tickPrizeCountdown() {
    if (m_status != kPrizeChoice && m_status != kBetting && !m_banker.present()) return;
    const double s = std::difftime(m_selectDeadline, now());
    const bool banker = m_banker.playerIsShownBanker();
    eng::Node* countdown = named("Panel_selresultcountdown");
    if (s >= 0) {
        if (banker) {
            setText(find(named("Panel_selresult"), "AtlasLabel_countdown"),
                    std::to_string(static_cast<int>(s)));
            show(countdown, false);
        } else {
            const char* f = text("shark_sel_ret_countdown_format");
            setText(find(countdown, "Label_selresultcountdownnotbanker"),
                    StringHelper::FormatTakes(f, {FormatArg::Int})
                        ? StringHelper::format(f, static_cast<int>(s))
                        : std::to_string(static_cast<int>(s)));
        }
        return;
    }
    if (banker && m_status == kPrizeChoice) {
        // When time is up the banker's selected option is confirmed; with none selected, a random
        // one is chosen and confirmed.
        if (!confirmPrize()) {
            selectRandomPrize();
            confirmPrize();
        }
        // confirmPrize leaves this status when it succeeds, so being here still means that the
        // random pick found no option either. The room then goes on to betting without a prize
        // area and does not get stuck.
        if (m_status == kPrizeChoice) {
            hideBankerSelReult();
            setStatus(kBetting);
        }
    }
    show(countdown, false);
}

// ---- light ring ---------------------------------------------------------------------------------

void SharkScene::startRooling() {
    m_show.startRun([this] { return m_status == kResultKnown; }, [this] { toStopRooling(); });
}

// Clears what the last stop left behind before stopRoutine begins; with m_stopsDone still at 1 it
// would end at once without moving the light.
void SharkScene::toStopRooling() {
    m_fixedStops.clear();
    m_stopsDone = 0;
    stopRoutine();
}

// Runs one stop and then calls itself from the closing callback. On that second call m_stopsDone
// is 1, so it changes the status and ends.
void SharkScene::stopRoutine() {
    if (m_stopsDone >= 1) {
        if (m_missingStop) {
            m_missingStop = false;
            setStatus(kWaiting);
        } else {
            setStatus(kResultShown);
        }
        return;
    }
    const int t = m_result;
    // The possible places are those that carry the result's kind, less the ones already used in
    // m_fixedStops; one of them is drawn at random.
    const std::vector<int> candidates = m_ring.candidates(t, -1, m_fixedStops);
    const int chosen = banker::LightRing::pickUniform(candidates, randomSource()());
    // There is no return here: the status changes through the closing callback of runStop, so
    // leaving early would hold the room in this status.
    if (chosen < 0)
        banker::roomTrace("room SharkScene: no free item carries kind " + std::to_string(t) +
                          ", light stays");
    const int steps = m_ring.stopDistance(chosen, -1, true);
    m_lastStopSteps = steps;
    m_lastStopDelays = m_runner.stopDelays(steps);
    m_runner.runStop(
        steps, -1,
        [this](int i, int distance, int pos) {
            const int remaining = distance - i;
            m_show.highlight(pos, true, remaining);
            // The end sound replaces the loop six steps before the stop: at step 24 of 30, for
            // example. A stop that never has six steps left plays no end sound, and endOfStop then
            // ends the loop.
            if (remaining == 6 && m_show.looping()) {
                m_show.stopLoop();
                eng::Audio::getInstance().playEffect("music/sgj_end.ogg");
            }
        },
        [this] { endOfStop(); }, 0.f,
        [this] {
            ++m_stopsDone;
            m_fixedStops.push_back(m_ring.position());
            stopRoutine();
        });
}

void SharkScene::endOfStop() {
    m_show.stopLoop();
    setWinCoin(m_win, false, nullptr);
    m_show.splash(m_ring.position(), 0.5f, 3, kTagBlink);
    splashBonus(0.5f, 3);
    // The place and the result are read when the 3 seconds are over, not when the action is made.
    // Without a panel at that place nothing is added to the record.
    runAction(eng::Sequence::create({eng::DelayTime::create(3.f), eng::CallFunc::create([this] {
                                         eng::Node* item = m_show.panelAt(m_ring.position());
                                         if (!item) return;
                                         m_record.push(worldCentre(item), item->getScale(), m_result);
                                     })}));
}

// Flashes the result's own area, the wider area if it has one, and the win labels. A result of 55
// flashes areas 55 and 62.
void SharkScene::splashBonus(float seconds, int times) {
    flashArea(m_result, seconds, times, kTagBlink);
    if (int group = groupAreaOf(m_result)) flashArea(group, seconds, times, kTagBlink);
    flashWinLabels(seconds, times, kTagBlink);
}

void SharkScene::showResultPicture() {
    eng::Node* panel = named("Panel_givelight");
    // While an extra result is still waiting, 1000 is added to the number, so kind 55 shows the
    // picture tagged 1055 and plays the sound numbered 1055.
    const int v = m_result + (m_extraResults.empty() ? 0 : 1000);
    m_shownPicture = v;
    if (eng::Node* pictures = find(panel, "Panel_lightitems"))
        for (eng::Node* c : pictures->getChildren()) c->setVisible(c->getTag() == v);
    show(panel, true);
    const std::string sound = "music/jsys_bonus_effect_" + std::to_string(v) + ".mp3";
    runAction(eng::Sequence::create({eng::DelayTime::create(0.25f), eng::CallFunc::create([sound] {
                                         eng::Audio::getInstance().playEffect(sound);
                                     })}));
    banker::roomTrace("room SharkScene picture " + std::to_string(v));
    playTimeline("givelight", [this, panel] {
        // The panel is closed before the status is tested, so it does not stay open when the room
        // has moved on during the timeline.
        show(panel, false);
        if (m_status != kResultShown) return;
        // A waiting extra result becomes the current one and sends the light round again; the
        // jackpot and the record come after the last picture.
        if (!takeExtraResult()) {
            showHitPoolAnim();
            return;
        }
        rollTo(kRolling, kResultKnown);
    });
}

// Shows a jackpot win if there is one and then goes on to the record. Both ways end with the same
// three steps, the first one after its timeline has finished.
void SharkScene::showHitPoolAnim() {
    if (m_jackpotWon > 0) {
        eng::Node* panel = named("Panel_pool_result");
        show(panel, true);
        setText(find(panel, "AtlasLabel_winpool"), std::to_string(m_jackpotWon));
        banker::roomTrace("room SharkScene jackpot " + std::to_string(m_jackpotWon));
        // Cleared once the amount is on the label and in the trace, so it is not shown a second
        // time.
        m_jackpotWon = 0;
        playTimeline("winpool", [this, panel] {
            show(panel, false);
            show(getNode(21), true);
            show(getNode(24), false);
            setStatus(kRecord);
        });
        return;
    }
    show(getNode(21), true);
    show(getNode(24), false);
    setStatus(kRecord);
}

void SharkScene::updatePoolInfo() {
    eng::Node* pool = named("Panel_pool");
    auto clip = [pool](const char* name) {
        // A direct child is preferred to a deeper node of the same name; the deep search is the
        // fallback.
        eng::Node* direct = pool ? pool->getChildByName(name) : nullptr;
        return direct ? direct : find(pool, name);
    };
    setText(
        find(clip("Panel_clip"), "Label_pool"),
        banker::PoolFigures::poolText(m_poolCoins, banker::PoolFigures::showMax("shark_jackpot_show_max")));
    setText(find(clip("Panel_clip_1"), "Label_pool_last_time"),
            banker::PoolFigures::hoursMinutesText(text("common_time_hour_min"), m_poolSeconds));
    setText(find(clip("Panel_clip_0"), "Label_pool_rate"), banker::PoolFigures::rateText(m_poolRate));
}

void SharkScene::initSideLights() {
    // Each side light becomes an endless sweep of the colour light along y over a copy of itself.
    eng::Node* bg = named("Panel_bg1");
    for (const char* name : {"Image_lightl", "Image_lightr"}) {
        auto* image = find<eng::ui::ImageView>(bg, name);
        if (!image || !image->getParent()) continue;
        eng::Sprite* stencil = NodeHelper::CreateSprite(image);
        eng::Sprite* shown = NodeHelper::CreateSprite(image);
        eng::Sprite* light = eng::Sprite::create("publish/UI_new/light_color.png");
        // If a sprite or the sweep cannot be made, the loop goes on to the next light and the
        // plain picture stays in place.
        if (!stencil || !shown || !light) continue;
        BlendAnim2* sweep = NodeHelper::CreateBlendAnim(stencil, light, false);
        if (!sweep) continue;
        shown->setPosition(eng::Vec2(0, 0));
        shown->setAnchorPoint(eng::Vec2(0, 0));
        sweep->addChild(shown);
        // The sweep takes over the picture's name, parent and z-order, so a search by name still
        // finds a node. The picture is removed last because its parent and order are read just
        // before.
        sweep->setName(name);
        sweep->setType(BlendAnim2::kUpJump);
        image->getParent()->addChild(sweep, image->getLocalZOrder());
        sweep->runBrendAction(0);
        image->removeFromParent();
    }
    lightNormal(0);
}

// Plays the twinkle the given number of times and then returns to the normal light. With 3, the
// counter falls to 2, 1 and 0 at the ends of the plays, so the third end starts the normal light.
// With 0 just the counter is set.
void SharkScene::lighttwinkle(int times) {
    m_twinkles = times;
    if (times == 0) return;
    if (eng::Node* light = named("light")) light->stopAllActions();
    if (auto* normal = timeline("lightnormal")) normal->stop();
    auto* tl = timeline("lighttwinkle");
    if (!tl) return;
    // The function replays the timeline with itself as the callback. It holds itself weakly,
    // because a strong hold would be a cycle that is never freed; the callback given to play keeps
    // it alive between two plays.
    auto again = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weak = again;
    *again = [this, tl, weak] {
        if (--m_twinkles > 0) {
            if (auto self = weak.lock()) tl->play([self] { (*self)(); });
        } else {
            lightNormal(0);
        }
    };
    tl->play([again] { (*again)(); });
}

// The counter is cleared as well, so a twinkle callback that still arrives finds nothing left to
// play and does not start another round of it.
void SharkScene::lightNormal(int) {
    m_twinkles = 0;
    if (auto* tl = timeline("lightnormal")) tl->play(nullptr);
    if (auto* tl = timeline("lighttwinkle")) tl->stop();
}

void SharkScene::stopLightAction() {
    if (eng::Node* light = named("light")) light->stopAllActions();
}

// ---- count-ups ----------------------------------------------------------------------------------

// ---- chat ---------------------------------------------------------------------------------------

void SharkScene::routeChat(int kind, bool echo, const ChatLine& in) {
    RoomShape::routeChat(kind, false, echo, in);
}

// ---- entering and leaving -----------------------------------------------------------------------

void SharkScene::roomEntered() {
    setCoin(m_book.coinsLeft());
}

void SharkScene::roomLeft() {
    // The loop is forgotten and not stopped, in the way CountUp::forgetSound treats its own sound
    // once the room has stopped every effect.
    m_show.forgetLoop();
}

// Puts the hint 5 above the button's upper edge, taking the button's position as its centre: a
// button at 100 with a height of 60 gives 135. Without Button_bet8 the first bet button serves, so
// the list must not be empty.
float SharkScene::guideHintY() const {
    const eng::ui::Widget* hint = find<eng::ui::Widget>(m_root, "Button_bet8");
    if (!hint) hint = m_betButtons.front();
    return hint->getPositionY() + hint->getContentSize().height / 2 + 5;
}

// ---- registration -------------------------------------------------------------------------------

void registerSharkScene() {
    auto& req = banker::roomRequests("shark");
    // The requests are filled in only while bet is unset, so a set that is already in place
    // survives another call. The enter handler below is assigned on every call.
    if (!req.bet) {
        req.bet = &MsgHelper::SendBetOnShark;
        req.keepAlive = &MsgHelper::SendHeartShark;
        req.signUpBanker = &MsgHelper::SendSignupBankerShark;
        req.quitBanker = &MsgHelper::SendQuitBankerShark;
        req.setPrize = &MsgHelper::SendSetPrizeShark;
        banker::fillCommonRequests(req);
    }
    ServiceRegistry::get().games.enterShark =
        banker::enterHandler<SharkScene, CSProto::CMD_SHARK_ENTERDATASC>();
}
