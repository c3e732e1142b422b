/*
 * Runs a betting round in which a light travels round a ring of items and stops on the badge the
 * server has drawn. Server messages set the clock, totals and result, while the status handlers
 * drive the show: betting, close, rolling, stopping, win animation, settle and pay-out, then
 * betting again. A further result sends the room from the win animation back to rolling, and a
 * missing result leads through the timeout to leaving. The handlers share m_result, m_win and
 * m_resultArrived, which must be set before the status that reads them. The rest of the code keeps
 * the jackpot labels and the sliding two-page list of big winners.
 */
#include "games/banker/CarScene.h"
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
#include "engine/ClippingNode.h"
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
#include "ui/NodeHelper.h"

using namespace banker::nodes;

namespace {

using banker::roomtext::fmtInt;
using banker::roomtext::now;
using banker::roomtext::text;

// snprintf into 64 bytes of a text-table format taking one 64-bit value.
std::string fmt64(const char* key, long long v) {
    // The format comes from a text table, so it is used only if it takes exactly one 64-bit value;
    // otherwise the plain number is shown. The result is cut to 63 characters.
    const char* f = text(key);
    char out[64];
    if (StringHelper::FormatTakes(f, {FormatArg::Int64}))
        std::snprintf(out, sizeof out, "%s", StringHelper::format(f, v).c_str());
    else
        std::snprintf(out, sizeof out, "%lld", v);
    return out;
}

}  // namespace

CarScene::CarScene()
    : TaggedBoardRoom(banker::roomDescription(banker::RoomId::Car),
                      banker::BetBookConfig{kAreas, false, false, 0, false}, kTagCountUp, kTagHold),
      m_runner(this, kTagLight, m_ring, banker::LightRunTiming::car(), banker::LightStopTiming::car()) {
    updateDesignResolutionSize(false);
    // A handler returns true when the room stays in its status and false when it has already set
    // another one.
    handleStatuses<CarScene>({{kStart, &CarScene::enterStart},
                              {kBetting, &CarScene::enterBetting},
                              {kBetClosed, &CarScene::enterBetClosed},
                              {kRolling, &CarScene::enterRolling},
                              {kStopping, &CarScene::enterStopping},
                              {kWinAnimation, &CarScene::enterWinAnimation},
                              {kSettle, &CarScene::enterSettle},
                              {kPayOut, &CarScene::enterPayOut},
                              {kResultTimeout, &CarScene::enterResultTimeout}});
    m_minCoins = GameConfig::getInstance()->getInt64Value("car_min_bet_coin", kDefaultMinCoins);
    // Loaded ahead so that the first play of each sound does not wait for the file.
    for (const char* s : {"music/bcbm_count.ogg", "music/bcbm_start.ogg", "music/bcbm_loop.ogg",
                          "music/bcbm_stop.ogg", "music/com_addcoin.ogg", "music/com_coinstop.ogg"})
        eng::Audio::getInstance().preloadEffect(s);
}

CarScene* CarScene::create() {
    return make<CarScene>();
}

CarScene::~CarScene() {
    // The looping sound would otherwise go on after the room is gone.
    m_show.stopLoop();
}

// Fails only when the base scene or the layout fails. The layout must come first, because the
// later steps look up its widgets by name.
bool CarScene::init() {
    if (!eng::Scene::init()) return false;
    // Taken before the layout loads, so that m_initSeconds covers the whole build. initEnterMsg
    // hands it to the clock as seconds to subtract from the server's countdown.
    time_t started = now();
    if (!loadLayout()) return false;
    setTag(kSceneTag);
    m_chat.bind(find("Panel_msgbanner"), dynamic_cast<eng::ui::ListView*>(find("ListView_chatrecord")),
                kTagChatScroll);
    m_units.loadPlain(readTable("config/CarBetUnit.csv"));
    m_limits.load(readTable("config/CarBetUpperLimit.csv"));
    initGlows();
    bindChatBar(kTagSending);
    m_show.collect(find("Panel_items"));
    initBetButton();
    initOtherButtons();
    initSelBetNumButton();
    initSelAutoBetTimebutton();
    if (auto* mask = dynamic_cast<eng::ui::Widget*>(find("Panel_portaitmask")))
        NodeHelper::InitMinePortaitNode(mask);
    if (eng::Node* def = find("Panel_portaitdef")) def->setLocalZOrder(-2);
    initCountdownPanel();
    show(find("Panel_sending"), false);
    initMsg();
    initData();
    listenBackKey([this] { popExitMsgBox(); });
    initBigWinnerListInfo();
    m_record.bind(find("Panel_bonusrecord"), this);
    scheduleUpdate();
    // Set once the widgets, the message handlers and the bet controls are in place, since a status
    // handler may use them.
    setStatus(kStart);
    setAutoBetTimes(0);
    playOnly("eff_countdown_normal", {"eff_countdown_bingo"});
    playOnly("carlight_normal", {"carlight_bingo1", "carlight_bingo2"});
    m_initSeconds = static_cast<long>(std::difftime(now(), started));
    return true;
}

eng::ui::Widget* CarScene::wayOut() const {
    return dynamic_cast<eng::ui::Widget*>(find("Button_back"));
}

// Stops the listed timelines before starting the wanted one, so that two of them do not drive the
// same widgets together. Names without a timeline are skipped.
void CarScene::playOnly(const char* play, std::initializer_list<const char*> stop) {
    for (const char* name : stop)
        if (auto* tl = timeline(name)) tl->stop();
    if (auto* tl = timeline(play)) tl->play(nullptr);
}

// ---- chip, limits, betting -----------------------------------------------------------------------

void CarScene::setBetUnit(int id) {
    m_betUnitId = id;
    setText(find("Label_betunit"), fmt64("car_num_per_bet_format_64", getBetCoinNum()));
    updateBetSum(true);
}

// Replaces the whole own board by the server's list. The round check comes before the clearing, so
// an ignored list leaves the board as it was.
void CarScene::setBetData(uint32_t round, const CSProto::PROPERTY* bets, int count) {
    if (!m_wire.checkBets(round)) return;
    // The list may leave areas out, and those must fall to 0 rather than keep an old bet.
    for (int id = kFirstArea; id <= kLastArea; ++id) setBetCoin(0, id, false);
    // The wire counts areas from 0 while setBetCoin takes ids from kFirstArea, hence the added
    // offset.
    for (const auto& e : m_wire.readOwn(bets, count)) setBetCoin(e.value, e.area + kFirstArea, false);
    updateBetSum(true);
}

// Works like setBetData, but for the room's totals: book and labels are zeroed first, then filled
// from the list. The book takes the area counted from 0; the label's parent is found by a tag
// counted from kFirstArea.
void CarScene::setBetSumData(uint32_t round, const CSProto::PROPERTY* totals, int count) {
    if (!m_wire.checkBets(round)) return;
    m_book.clearRoomTotals();
    eng::Node* board = find("Panel_betnum");
    for (int id = kFirstArea; id <= kLastArea; ++id)
        setText(banker::nodes::find(board ? board->getChildByTag(id) : nullptr, "AtlasLabel_sum"),
                StringHelper::GetBetTextFormat(0));
    for (const auto& e : m_wire.readTotals(totals, count)) {
        m_book.setRoomTotal(e.area, e.value);
        setText(banker::nodes::find(board ? board->getChildByTag(e.area + kFirstArea) : nullptr,
                                    "AtlasLabel_sum"),
                StringHelper::GetBetTextFormat(e.value));
    }
}

void CarScene::setDataWithPoolBetDetail(uint32_t round, const CSProto::CarPoolBetDetail& pool) {
    // Once the result is in, the totals on show stay until startRound clears them.
    if (m_resultArrived) return;
    // The message's own count is capped at kAreas, so a larger one cannot extend the read.
    setBetSumData(round, pool.areaTotals.items, std::min<int>(pool.areaTotals.count, kAreas));
}

// The panel is shown only while automatic rounds are left, but Label_autobetalert is also written
// at 0.
void CarScene::setAutoBetTimes(int rounds) {
    m_autoBet.set(rounds);
    eng::Node* panel = find("Panel_autobet");
    show(panel, m_autoBet.on());
    if (m_autoBet.on())
        setText(banker::nodes::find(panel, "Label_autobetsurplustimes"),
                fmtInt("autobet_alert", m_autoBet.left()));
    setText(find("Label_autobetalert"), fmtInt("car_auto_bet_format", m_autoBet.left()));
}

void CarScene::onCredit(long long coins) {
    // In the other statuses the credit is not added here; the next startRound takes a fresh
    // snapshot of the player's coins instead.
    if (m_status != kStart && m_status != kBetting) return;
    m_book.credit(coins);
    long long left = m_book.coinsLeft();
    setCoin(left);
    setCoinBottom(left);
}

// ---- widgets and buttons ------------------------------------------------------------------------

void CarScene::initOtherButtons() {
    for (const char* name : {"Button_switchbetunit", "Button_rebet", "Button_autobet"})
        if (auto* w = dynamic_cast<eng::ui::Widget*>(find(name))) m_betControls.push_back(w);
    onRelease(find("Button_back"), [this] { popExitMsgBox(); });
    onRelease(find("Button_recharge"), [this] { openMall(); });
    onRelease(find("Button_rebet"), [this] { setBetCoinByLastData(); });
}

void CarScene::popExitMsgBox() {
    // With m_twinkles at 0, a twinkle pass that still completes ends in lightNormal instead of
    // playing again.
    openExitBox({"lightnormal", "lighttwinkle"}, [this] {
        m_twinkles = 0;
        stopLightAction();
    });
}

void CarScene::initSelAutoBetTimebutton() {
    bindAutoBetChooser();
}

// Outside betting all the collected controls are off. During betting the loop switches them all
// on, and the second pass then switches rebet and autobet off again if there are no last bets to
// repeat.
void CarScene::updateButtonStatus() {
    const bool betting = m_status == kBetting;
    for (auto* w : m_betControls) enable(w, betting);
    if (betting) {
        const bool last = m_book.hasLastBets();
        for (const char* name : {"Button_rebet", "Button_autobet"}) enable(find(name), last);
    }
}

namespace {
// An additive copy of the picture (blend factors one and one), centred in it at scale 1.
eng::Sprite* additiveCopy(eng::ui::ImageView* image) {
    eng::Sprite* glow = NodeHelper::CreateSprite(image);
    if (!glow) return nullptr;
    glow->setBlendFunc(eng::BlendFunc{eng::BlendFunc::ONE, eng::BlendFunc::ONE});
    glow->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    glow->setScale(1.f);
    const eng::Size size = image->getContentSize();
    glow->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    return glow;
}
}  // namespace

void CarScene::initGlows() {
    // The car lights glow additively over a blank picture.
    eng::Node* lights = find("carlight");
    for (const char* name : {"carlight_fx_left", "carlight_fx_right"}) {
        auto* image = banker::nodes::find<eng::ui::ImageView>(lights, name);
        // The copy is made from the picture, so it must exist before the picture's texture is
        // replaced by space.png.
        eng::Sprite* glow = image ? additiveCopy(image) : nullptr;
        if (!glow) continue;
        image->addChild(glow);
        // Passes the opacity of the now blank picture on to the glow, so that fading the picture
        // still fades what is seen.
        image->setCascadeOpacityEnabled(true);
        image->loadTexture("publish/UI_new/space.png");
    }
    // Each result picture: an additive star streak, and the glow clipped to the picture's mask.
    if (eng::Node* items = banker::nodes::find(find("Panel_bonus"), "Panel_items"))
        for (eng::Node* child : items->getChildren()) {
            eng::Node* anim = banker::nodes::find(child, "Panel_anim");
            if (auto* streak = banker::nodes::find<eng::ui::ImageView>(anim, "starstreak")) {
                if (eng::Sprite* glow = additiveCopy(streak)) {
                    // Here the copy hangs under the image's inner sprite, not under the widget as
                    // with the car lights, so the cascade is switched on for that sprite.
                    if (eng::Sprite* own = streak->getImageRenderer()) {
                        own->addChild(glow);
                        own->setCascadeOpacityEnabled(true);
                    }
                    streak->loadTexture("publish/UI_new/space.png");
                }
            }
            auto* mask = banker::nodes::find<eng::ui::ImageView>(anim, "Image_mask");
            auto* glowImage = banker::nodes::find<eng::ui::ImageView>(anim, "Image_glow");
            if (mask && glowImage) {
                eng::Sprite* stencil = NodeHelper::CreateSprite(mask);
                if (stencil) stencil->setOpacity(255);
                eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
                clip->setPosition(eng::Vec2(0, 0));
                clip->setAnchorPoint(eng::Vec2(0, 0));
                // The glow is drawn only where the mask's alpha is above 0.05, which cuts off its
                // almost transparent rim.
                clip->setAlphaThreshold(0.05f);
                // Removing the picture from its parent may drop the last reference to it; the
                // extra one keeps it alive until the clipping node holds it.
                glowImage->retain();
                glowImage->removeFromParent();
                clip->addChild(glowImage);
                glowImage->release();
                anim->addChild(clip);
            }
            // The pictures stay hidden until enterWinAnimation shows the one whose tag is the
            // result.
            child->setVisible(false);
        }
    show(find("Panel_bonus"), false);
}

// ---- entering and the round ---------------------------------------------------------------------

bool CarScene::initEnterMsg(const CSProto::CMD_CAR_ENTERDATASC& msg) {
    // Set first, because the lists applied below are checked against the room's round.
    m_roundId = msg.state.roundIndex;
    setLastMessage(1001, m_roundId);
    setDataWithCarAllData(m_roundId, msg.state, m_initSeconds);
    m_record.fill();
    // A unit of 0 means none was sent, and the current one is kept.
    if (msg.betUnit != 0) setBetUnit(msg.betUnit);
    setLastMessage(1001, m_roundId);
    setBetData(m_roundId, msg.ownBets.items, std::min<int>(msg.ownBets.count, kAreas));
    updatePondInfo();
    countEnteredBets();
    m_noMinimum = msg.noMinimum != 0;
    banker::roomTrace("room CarScene enter round " + std::to_string(m_roundId));
    return true;
}

void CarScene::setCountdownTime(int seconds) {
    m_clock.setCountdown(now(), seconds, 0);
}

// Shared by entering and by the round end. roundId is the round to be played next, which need not
// be data.roundIndex: entering passes the same number, the round end the one after it.
void CarScene::setDataWithCarAllData(uint32_t roundId, const CSProto::CarAllData& data,
                                     long secondsToSubtract) {
    m_nextRoundId = roundId;
    // Only status 1 carries a betting countdown; any other status sets the clock to 0. This
    // precedes setStatusByServer, which may open betting.
    m_clock.setCountdown(now(), data.status == 1 ? data.countdown : 0, secondsToSubtract);
    setDataWithPoolBetDetail(data.roundIndex, data.poolBets);
    m_record.setRecord(reinterpret_cast<const unsigned char*>(data.resultHistory.data),
                       std::min<int>(data.resultHistory.len, 8));
    setStatusByServer(data.status);
    m_pond = data.jackpotCoins;
    m_pondTime1 = static_cast<uint32_t>(data.jackpotTime1);
    m_pondTime2 = static_cast<uint32_t>(data.jackpotTime2);
}

// The server's status can only open betting, and only from the start or the result timeout. During
// rolling, stopping or pay-out the show goes on, and the local statuses lead to the next round.
void CarScene::setStatusByServer(int s) {
    if (s != 1 || (m_status != kStart && m_status != kResultTimeout)) return;
    openBettingWhenDue(
        kTagOpen, [this] { startRound(); }, [this] { setStatus(kBetting); });
}

void CarScene::setDataWithTimerData(const CSProto::CarTimerData& data) {
    setLastMessage(1002, data.roundIndex);
    // Comes before the totals: an opening runs startRound, which clears them, so the figures of
    // this message have to be written afterwards.
    setStatusByServer(data.status);
    setDataWithPoolBetDetail(data.roundIndex, data.poolBets);
    m_pond = data.jackpotCoins;
    // After a result the new jackpot is only stored; enterSettle then rolls it in through
    // updatePondInfo, so the figure does not change ahead of the show.
    if (!m_resultArrived)
        setText(find("AtlasLabel_totalbonus"),
                banker::PoolFigures::poolText(m_pond, banker::PoolFigures::showMax("car_jackpot_show_max")));
}

// Opens the next round: clears the win, the result and the room's totals, enters betting and takes
// the coin snapshot that later bets are counted against. It is reached from a server opening and
// from a pay-out without a win.
void CarScene::startRound() {
    // A delayed opening can still fire while the room is being left.
    if (m_leaving) return;
    m_win = 0;
    m_resultArrived = false;
    m_book.clearRoomTotals();
    eng::Node* board = find("Panel_betnum");
    for (int id = kFirstArea; id <= kLastArea; ++id)
        setText(banker::nodes::find(board ? board->getChildByTag(id) : nullptr, "AtlasLabel_sum"),
                StringHelper::GetBetTextFormat(0));
    setStatus(kBetting);
    m_book.setSnapshot(banker::playerFacts().getCoin());
    setWinCoin(0, false, nullptr);
    setCoin(m_book.snapshot());
    setCoinBottom(m_book.snapshot());
    // Called after the snapshot and the coin labels, so that bets made from here on work with this
    // round's coins.
    startBetting();
    playOnly("eff_countdown_normal", {"eff_countdown_bingo"});
    playOnly("carlight_normal", {"carlight_bingo1", "carlight_bingo2"});
}

// Stores result and winnings first, because closing may lead straight to the stopping light, which
// reads m_result. The state for the coming round is applied last, once the room has closed the old
// one.
void CarScene::onRoundEnd(const CSProto::CMD_CAR_ROUND_ENDSC& msg) {
    const uint32_t r = msg.state.roundIndex;
    if (!roundEndApplies(r)) return;
    setRetByServerIdx(msg.result, msg.secondResult);
    setWinCoinRet(msg.winnings, msg.secondWinnings);
    banker::roomTrace("room CarScene result round " + std::to_string(r) + " badge " +
                      std::to_string(m_result) + " extra " +
                      std::to_string(m_extraResults.empty() ? 0 : m_extraResults.front()) + " win " +
                      std::to_string(m_win));
    // A delayed opening of betting belongs to the round that has just ended.
    stopDelayedOpening();
    // The server has closed the round: a room still betting on it closes now (the wire has dropped
    // what still waited to go out).
    closeOnRoundEnd(kRolling, kStopping, false);
    setLastMessage(1003, r);
    // The next round's number is passed along with the ended round's state, and nothing is
    // subtracted because no loading time lies in between.
    setDataWithCarAllData(banker::nextRound(r), msg.state, 0);
}

// Negative seconds show as 0, and a repeated value changes nothing, so frequent calls do not
// restart the blinking.
void CarScene::setCountDownSecond(int seconds) {
    const int v = std::max(seconds, 0);
    if (v == m_lastShownSecond) return;
    eng::Node* label = find("AtlasLabel_countdown");
    // Starts only when exactly 5 is shown. Five passes of 0.5 s hidden and 0.5 s visible last 5 s,
    // up to the end of the countdown. A room that first shows 3 does not blink.
    if (v == 5 && label) {
        // Removes a blink left from before, or two of them would show and hide the label against
        // each other.
        label->stopActionByTag(kTagCountdownBlink);
        auto* blinks =
            eng::Repeat::create(eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(0.5f),
                                                       eng::Show::create(), eng::DelayTime::create(0.5f)}),
                                5);
        blinks->setTag(kTagCountdownBlink);
        label->runAction(blinks);
        playOnly("eff_countdown_bingo", {"eff_countdown_normal"});
        banker::roomTrace("room CarScene countdown blinks at 5");
    }
    setText(label, std::to_string(v));
    m_lastShownSecond = v;
}

void CarScene::statusBegun(int s) {
    // The start status is not listed because enterStart raises the cover itself with the second
    // flag set.
    if (s == kBetClosed || s == kRolling || s == kStopping || s == kSettle || s == kPayOut)
        showCover(true, false);
}

bool CarScene::enterStart() {
    showCover(true, true);
    refreshGuideNextFrame();
    return true;
}

bool CarScene::enterBetClosed() {
    return closeBetting(kRolling, kTagEnd, kTagBeep, "music/bcbm_count.ogg");
}

bool CarScene::enterRolling() {
    // The light starts even when the result is already known, so the player sees a run in either
    // case; the kStopping status then tells it to stop.
    startRooling();
    reportCoinsUsed();
    if (m_resultArrived) {
        setStatus(kStopping);
        return false;
    }
    // Waits for a result that has not come yet; enterStopping removes this guard by its tag.
    armResultGuard(kTagTimeout);
    return true;
}

bool CarScene::enterStopping() {
    stopActionByTag(kTagTimeout);
    return true;
}

// Shows the result's picture while the logo timeline plays, then either rolls again for a further
// result or settles. With two results the path is rolling, stopping and win animation twice, then
// one settle.
bool CarScene::enterWinAnimation() {
    eng::Node* bonus = find("Panel_bonus");
    show(bonus, true);
    m_shownBadge = m_result;
    if (eng::Node* items = banker::nodes::find(bonus, "Panel_items"))
        for (eng::Node* c : items->getChildren()) c->setVisible(c->getTag() == m_result);
    banker::roomTrace("room CarScene logo " + std::to_string(m_result));
    playTimeline("logo", [this, bonus] {
        show(bonus, false);
        // The room may have changed status while the timeline ran, and must not be pulled back
        // into the show.
        if (m_status != kWinAnimation) return;
        if (!takeExtraResult()) {
            setStatus(kSettle);
            return;
        }
        rollTo(kRolling, kStopping);
    });
    return true;
}

// Passes straight through to the pay-out, hence the false at the end.
bool CarScene::enterSettle() {
    // Cleared before updatePondInfo, so that from now on changed figures roll in instead of being
    // written directly.
    m_pondFirstFill = false;
    dealDelayMsg();
    m_record.fill();
    updatePondInfo();
    lighttwinkle(3);
    setStatus(kPayOut);
    return false;
}

bool CarScene::enterPayOut() {
    payOut();
    // Without a win payOut has already opened the next round, so the status differs and the answer
    // is false. With a win the room stays here while the coins count up.
    return m_status == kPayOut;
}

// Brings the light to rest without a real result and takes the room out.
bool CarScene::enterResultTimeout() {
    eng::Node* mask = find("Panel_rollmask");
    show(mask, true);
    // Both values are read by toStopRooling or its callbacks, so they are set before it runs; the
    // flag makes the stop end in kStart instead of the win animation.
    m_result = kMissingBadge;
    m_timeoutStop = true;
    toStopRooling();
    leaveWithoutResult();
    return true;
}

void CarScene::payOut() {
    if (m_win != 0) {
        countUpWin([this](long long coins) { setCoin(coins); });
        // The settle timer runs only for a win, where time is needed for the count-up; without one
        // the next round opens at once.
        m_settle.start(now());
    } else {
        startRound();
    }
    // Outside the branch, so the big winner is handed over with or without an own win.
    m_settle.showBigWinner(m_topWinner.take());
}

// ---- messages -----------------------------------------------------------------------------------

void CarScene::initMsg() {
    observeCommonMessages();
    auto add = [this](int cmd, std::function<void(const CSProto::packs&)> fn) {
        observe(cmd, std::move(fn));
    };
    // Observed without any action.
    add(1000, [](const CSProto::packs&) {});
    add(1002, [this](const CSProto::packs& p) {
        setDataWithTimerData(p.Body<CSProto::CMD_CAR_REFRESHDATASC>().data);
    });
    add(1004, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_CAR_REFRESH_SELF_BETSC>();
        setLastMessage(1004, m.roundIndex);
        setBetData(m.roundIndex, m.ownBets.items, std::min<int>(m.ownBets.count, kAreas));
    });
    add(1003, [this](const CSProto::packs& p) { onRoundEnd(p.Body<CSProto::CMD_CAR_ROUND_ENDSC>()); });
    add(1012, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_CAR_BIGWINNERRANKSC>();
        updateWinnerList(m.winners.items, m.winners.count);
    });
}

// ---- light ring ---------------------------------------------------------------------------------

void CarScene::startRooling() {
    m_show.startRun([this] { return m_status == kStopping; }, [this] { toStopRooling(); });
}

// Works out how many steps lead from the light's position to the item with the result's badge,
// then slows the light over them. The steps and delays are also kept in members.
void CarScene::toStopRooling() {
    const int stop = m_ring.findTarget(m_result, -1, {});
    if (stop < 0)
        banker::roomTrace("room CarScene: no item carries badge " + std::to_string(m_result) +
                          ", light stays");
    const int steps = m_ring.stopDistance(stop, -1, true);
    m_lastStopSteps = steps;
    m_lastStopDelays = m_runner.stopDelays(steps);
    // The stop sound replaces the loop, so it plays only if the loop was running.
    if (m_show.looping()) {
        m_show.stopLoop();
        eng::Audio::getInstance().playEffect("music/bcbm_stop.ogg");
    }
    m_runner.runStop(
        steps, -1, [this](int i, int distance, int pos) { m_show.highlight(pos, true, distance - i); },
        [this] { arrive(); }, 0.f,
        [this] {
            if (m_timeoutStop) {
                // Reset here, so that the stop of a later round leads to the win animation again.
                m_timeoutStop = false;
                setStatus(kStart);
            } else {
                setStatus(kWinAnimation);
            }
        });
}

// Runs when the light reaches its item: shows the win, flashes the item, the area and the win
// labels, and adds the result to the record later.
void CarScene::arrive() {
    stopActionByTag(kTagLoopStart);
    setWinCoin(m_win, false, nullptr);
    m_show.splash(m_ring.position(), 0.5f, 3, kTagBlink);
    splashBonus(0.5f, 3);
    // The values are read when the 3 s have passed.
    auto* later = eng::Sequence::create({eng::DelayTime::create(3.f), eng::CallFunc::create([this] {
                                             eng::Node* item = m_show.panelAt(m_ring.position());
                                             // Without an item there is no place to start from, so
                                             // nothing is pushed to the record.
                                             if (!item) return;
                                             m_record.push(worldCentre(item), item->getScale(), m_result);
                                         })});
    runAction(later);
    // Badges 75 to 78 light one side effect and 71 to 74 the other, so 76 plays carlight_bingo1
    // and 72 plays carlight_bingo2. Other badges leave the normal light running.
    if (m_result >= 75 && m_result <= 78)
        playOnly("carlight_bingo1", {"carlight_bingo2", "carlight_normal"});
    else if (m_result >= 71 && m_result <= 74)
        playOnly("carlight_bingo2", {"carlight_bingo1", "carlight_normal"});
}

void CarScene::splashBonus(float interval, int times) {
    flashArea(m_result, interval, times, kTagBlink);
    flashWinLabels(interval, times, kTagBlink);
}

// Plays the twinkle the given number of times and then returns to the normal light; -1 repeats
// until m_twinkles is changed. For 3, the passes complete with the counter at 3, 2 and 1: the
// first two lower it and play again, the third ends. With 0 nothing starts, and a running pass
// becomes the last.
void CarScene::lighttwinkle(int times) {
    m_twinkles = times;
    if (times == 0) return;
    stopLightAction();
    if (auto* normal = timeline("lightnormal")) normal->stop();
    auto* tl = timeline("lighttwinkle");
    if (!tl) return;
    auto again = std::make_shared<std::function<void()>>();
    // The function holds itself only weakly, since a strong reference would form a cycle and never
    // be freed. The timeline's callback holds the strong one while a pass plays.
    std::weak_ptr<std::function<void()>> weak = again;
    *again = [this, tl, weak] {
        if (m_twinkles != -1 && m_twinkles < 2) {
            lightNormal(0);
            return;
        }
        if (m_twinkles != -1) --m_twinkles;
        if (auto self = weak.lock()) tl->play([self] { (*self)(); });
    };
    tl->play([again] { (*again)(); });
}

void CarScene::lightNormal(int) {
    m_twinkles = 0;
    playOnly("lightnormal", {"lighttwinkle"});
}

void CarScene::stopLightAction() {
    // Stops the actions of the light node only; lighttwinkle and playOnly stop timelines by name.
    if (eng::Node* light = find("light")) light->stopAllActions();
}

// ---- pond and big winners -----------------------------------------------------------------------

void CarScene::rollLabel(eng::Node* label, const std::string& value, int tag) {
    if (!label) return;
    if (m_pondFirstFill) {
        setText(label, value);
        return;
    }
    // An unchanged figure does not move.
    if (textOfLabel(label) == value) return;
    // A roll under way is replaced. Its target is not lost, because the resting height is read
    // from the label's tag and not from its current position.
    label->stopActionByTag(tag);
    eng::Node* clip = label->getParent();
    const float x = label->getPositionX();
    const float restY = static_cast<float>(label->getTag());
    const float topY = (clip ? clip->getContentSize().height : 0.f) + label->getContentSize().height;
    auto* roll = eng::Sequence::create({eng::MoveTo::create(0.3f, eng::Vec2(x, 0)),
                                        eng::CallFunc::create([label, x, topY, value] {
                                            label->setPosition(eng::Vec2(x, topY));
                                            setText(label, value);
                                        }),
                                        eng::MoveTo::create(0.5f, eng::Vec2(x, restY))});
    roll->setTag(tag);
    label->runAction(roll);
}

void CarScene::updatePondInfo() {
    const char* format = text("common_time_hour_min");
    rollLabel(find("AtlasLabel_totalbonus"),
              banker::PoolFigures::poolText(m_pond, banker::PoolFigures::showMax("car_jackpot_show_max")),
              kTagRollTotal);
    rollLabel(find("AtlasLabel_time1"), banker::PoolFigures::hoursMinutesText(format, m_pondTime1),
              kTagRollTime1);
    rollLabel(find("AtlasLabel_time2"), banker::PoolFigures::hoursMinutesText(format, m_pondTime2),
              kTagRollTime2);
}

void CarScene::initBigWinnerListInfo() {
    m_lastTouch = now();
    // Text that does not begin with a number gives 0, and the open panel then closes at the next
    // check.
    m_winnerWait = std::atoi(text("car_bigwinner_waittime"));
    eng::Node* panel = find("Panel_bigwinnerlist");
    if (!panel) return;
    // The panel's tag holds its x when closed; closeWinnerPanel returns to the same value.
    panel->setPositionX(static_cast<float>(panel->getTag()));
    m_winnerOpen = false;
    m_winnerPage = 0;
    show(find("Button_winnerrollleft"), false);
    show(find("Button_winnerrolright"), false);
    eng::Node* lists[2] = {find("Panel_list1"), find("Panel_list2")};
    for (int i = 0; i < 2; ++i)
        if (lists[i]) m_listX[i] = lists[i]->getPositionX();
    for (eng::Node* list : lists) {
        if (auto* tab = dynamic_cast<eng::ui::Widget*>(banker::nodes::find(list, "Button_bigwinner")))
            onRelease(tab, [this] {
                m_lastTouch = now();
                if (m_winnerOpen)
                    closeWinnerPanel();
                else
                    openWinnerPanel();
            });
    }
    onRelease(find("Button_winnerrollleft"), [this] { turnWinnerPage(false); });
    onRelease(find("Button_winnerrolright"), [this] { turnWinnerPage(true); });
    if (auto* swipe = dynamic_cast<eng::ui::Widget*>(find("Panel_winnerlists"))) {
        swipe->setTouchEnabled(true);
        swipe->addTouchEventListener([this, swipe](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            // A cancelled touch counts too, so a swipe that ends outside the panel still works.
            if (type != eng::ui::Widget::TouchEventType::ENDED &&
                type != eng::ui::Widget::TouchEventType::CANCELED)
                return;
            // Start minus end, so a positive value is a swipe to the left.
            swipeWinnerList(swipe->getTouchBeganPosition().x - swipe->getTouchEndPosition().x);
        });
    }
    if (auto* pond = dynamic_cast<eng::ui::Widget*>(find("Panel_pondinfo"))) {
        pond->setTouchEnabled(true);
        pond->addTouchEventListener([this, pond](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED &&
                type != eng::ui::Widget::TouchEventType::CANCELED)
                return;
            swipePond(pond->getTouchBeganPosition().x - pond->getTouchEndPosition().x);
        });
    }
    // Twice a second, an open panel that has not been touched for m_winnerWait seconds is closed.
    // With a wait of 10 and a last touch at second 100, it closes at the first check from 110 on.
    auto* check = eng::RepeatForever::create(
        eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
                                   if (m_winnerOpen && std::difftime(now(), m_lastTouch) >= m_winnerWait) {
                                       closeWinnerPanel();
                                       m_lastTouch = now();
                                   } else if (!m_winnerOpen) {
                                       // While the panel is closed the time keeps being renewed,
                                       // so the wait begins at about the moment it opens.
                                       m_lastTouch = now();
                                   }
                               })}));
    check->setTag(kTagWinnerCheck);
    runAction(check);
}

void CarScene::openWinnerPanel() {
    eng::Node* panel = find("Panel_bigwinnerlist");
    if (!panel) return;
    // The second flag picks the target: the tab itself, or the Button_left inside it.
    auto tabs = [this](bool on, bool lefts) {
        for (const char* list : {"Panel_list1", "Panel_list2"}) {
            eng::Node* tab = banker::nodes::find(find(list), "Button_bigwinner");
            if (!lefts) enable(tab, on);
            if (lefts) enable(banker::nodes::find(tab, "Button_left"), on);
        }
    };
    // Both are off during the slide, so that a tap on the tab cannot start another movement.
    tabs(false, false);
    tabs(false, true);
    panel->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.2f, eng::Vec2(-1, panel->getPositionY())), eng::CallFunc::create([this, tabs] {
             // Only the tab comes back; Button_left stays disabled until closeWinnerPanel has
             // finished.
             tabs(true, false);
             // Set on arrival, so the panel counts as closed while it is still sliding in.
             m_winnerOpen = true;
         })}));
}

void CarScene::closeWinnerPanel() {
    eng::Node* panel = find("Panel_bigwinnerlist");
    if (!panel) return;
    for (const char* list : {"Panel_list1", "Panel_list2"})
        enable(banker::nodes::find(find(list), "Button_bigwinner"), false);
    panel->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.2f, eng::Vec2(static_cast<float>(panel->getTag()), panel->getPositionY())),
         eng::CallFunc::create([this] {
             for (const char* list : {"Panel_list1", "Panel_list2"}) {
                 eng::Node* tab = banker::nodes::find(find(list), "Button_bigwinner");
                 enable(tab, true);
                 enable(banker::nodes::find(tab, "Button_left"), true);
             }
             m_winnerOpen = false;
         })}));
}

// Moves both lists by one list width in 0.4 s; with a width of 400, turning right moves them by
// -400.
void CarScene::turnWinnerPage(bool right) {
    // Right is accepted only on the first page and left only on the second, so the lists cannot
    // leave their two positions.
    if (right != (m_winnerPage == 0)) return;
    // Both arrows are hidden during the slide; afterwards only the one that leads back is shown.
    show(find("Button_winnerrollleft"), false);
    show(find("Button_winnerrolright"), false);
    m_lastTouch = now();
    eng::Node* first = find("Panel_list1");
    const float w = first ? first->getContentSize().width : 0.f;
    const float offset = right ? -w : w;
    eng::Node* lists[2] = {first, find("Panel_list2")};
    for (int i = 0; i < 2; ++i) {
        if (!lists[i]) continue;
        const bool last = i == 1;
        auto* move = eng::Sequence::create(
            {eng::MoveBy::create(0.4f, eng::Vec2(offset, 0)), eng::CallFunc::create([this, right, last] {
                 // The lists move together, so only the second one's callback completes the turn
                 // and it is done once.
                 if (!last) return;
                 show(find(right ? "Button_winnerrollleft" : "Button_winnerrolright"), true);
                 m_winnerPage = right ? 1 : 0;
             })});
        lists[i]->runAction(move);
    }
}

// On the first page a swipe to the right closes the panel and one to the left turns the page, if
// more than four winners exist. On the second page only a swipe to the right acts. A touch without
// movement just renews the idle time.
void CarScene::swipeWinnerList(float dx) {
    m_lastTouch = now();
    if (!m_winnerOpen) return;
    if (m_winnerPage == 0) {
        if (dx < 0)
            closeWinnerPanel();
        else if (dx > 0 && m_winnerCount > 4)
            turnWinnerPage(true);
    } else if (dx < 0) {
        turnWinnerPage(false);
    }
}

void CarScene::swipePond(float dx) {
    if (!m_winnerOpen && dx > 0) openWinnerPanel();
}

// Rebuilds both pages from the server's rows and returns to the first. Without the template or the
// first container the lists stay empty.
void CarScene::updateWinnerList(const CSProto::OneRankData* rows, int count) {
    eng::Node* lists[2] = {find("Panel_list1"), find("Panel_list2")};
    eng::Node* containers[2] = {banker::nodes::find(lists[0], "Panel_itemlist"),
                                banker::nodes::find(lists[1], "Panel_itemlist")};
    for (int i = 0; i < 2; ++i) {
        if (containers[i]) containers[i]->removeAllChildren();
        if (lists[i]) {
            // A page turn may be under way. Stopping it also drops its callback, so the page
            // number, positions and arrows are all reset here.
            lists[i]->stopAllActions();
            lists[i]->setPositionX(m_listX[i]);
        }
    }
    m_winnerPage = 0;
    show(find("Button_winnerrollleft"), false);
    show(find("Button_winnerrolright"), false);
    m_winnerCount = std::max(count, 0);
    if (m_winnerCount > 4) show(find("Button_winnerrolright"), true);
    auto* tmpl = dynamic_cast<eng::ui::Widget*>(find("Panel_defaultmode"));
    if (!tmpl || !containers[0]) return;
    const int W = static_cast<int>(containers[0]->getContentSize().width);
    const int H = static_cast<int>(tmpl->getContentSize().height);
    // Rows 0 to 3 go on the first page and the rest on the second, up to kWinnerRows;
    // m_winnerCount keeps the full number.
    for (int i = 0; i < std::min(m_winnerCount, kWinnerRows); ++i) {
        eng::Node* container = containers[i < 4 ? 0 : 1];
        if (!container) continue;
        const CSProto::OneRankData& row = rows[i];
        eng::ui::Widget* copy = tmpl->clone();
        if (!copy) continue;
        setText(banker::nodes::find(copy, "Label_rank"), std::to_string(std::min<int>(row.position, 999)));
        setText(banker::nodes::find(copy, "Label_name"),
                StringHelper::DealUTF8StringWithMaxLen(protoText(row.nickname), 12));
        // From 100000 on the amount is shown in units of ten thousand, rounded down: 123456 gives
        // 12, while 99999 is printed in full.
        setText(banker::nodes::find(copy, "Label_wincoin"),
                row.firstValue > 99999 ? fmt64("car_bigwinner_coinwan", row.firstValue / 10000)
                                       : fmt64("car_bigwinner_coin", row.firstValue));
        // Each page is a grid of two by two, filled from the top left along the rows. With W 400
        // and H 60 the columns start at 0 and 202 and the rows at 58 and 5, so row 5 (k 1) sits at
        // the top right of the second page.
        const int k = i % 4;
        const int x = (k == 0 || k == 2) ? 0 : static_cast<int>(W * 0.5 + 2);
        const int y = (k == 0 || k == 1) ? H - 7 + 5 : 5;
        copy->setPosition(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
        copy->setVisible(true);
        container->addChild(copy);
    }
}

// ---- chat ---------------------------------------------------------------------------------------

// ---- entering and leaving -----------------------------------------------------------------------

void CarScene::roomEntered() {
    banker::placeCoinTarget(this, m_root);
}

void CarScene::roomLeft() {
    updateDesignResolutionSize(false);
    m_show.forgetLoop();
}

// Five units above the bet button panel: a height of 120 at y 40 gives 165. Without the panel it
// is 0.
float CarScene::guideHintY() const {
    eng::Node* panel = find("Panel_betbuttons");
    return panel ? panel->getContentSize().height + panel->getPositionY() + 5 : 0.f;
}

// ---- registration -------------------------------------------------------------------------------

void registerCarScene() {
    auto& req = banker::roomRequests("car");
    // Requests that are already filled stay as they are, so registering again does not overwrite
    // them; the enter handler below is set each time.
    if (!req.bet) {
        req.bet = &MsgHelper::SendBetOnCar;
        banker::fillCommonRequests(req);
    }
    ServiceRegistry::get().games.enterCar = banker::enterHandler<CarScene, CSProto::CMD_CAR_ENTERDATASC>();
}
