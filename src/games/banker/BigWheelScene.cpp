/*
 * Runs a betting room whose rounds end on a spinning wheel, followed on some results by one or two
 * small wheels. Server messages store the round's data and result, and setStatus takes the room
 * through the handlers listed in the constructor. The wheels move by chained actions whose
 * callbacks advance a SpinWheel model and finally set the next status. Bets are kept in m_book as
 * units and go out through m_wire. roundFrame watches the clock, the arrived result and the settle
 * effects and moves the round on.
 */
#include "games/banker/BigWheelScene.h"
#include "games/banker/RoomText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "games/banker/HoldRepeater.h"
#include "games/banker/RoomNodes.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/RoomWidgets.h"
#include "net/MsgHelper.h"
#include "ui/CustomActions.h"
#include "ui/CustomParticleWidget.h"
#include "ui/EmojiUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

using banker::BetBook;

using namespace banker::nodes;

namespace {

using banker::roomtext::fmtInt;
using banker::roomtext::now;
using banker::roomtext::text;

constexpr int kProc = 96;

// The local area of each of the big wheel's 20 segments, and the two small wheels' 12.
const std::vector<int> kBigSegments = {5, 3, 1, 2, 3, 4, 6, 2, 4, 3, 5, 1, 4, 3, 2, 5, 6, 2, 4, 0};
// The entries are target values: onRoundEnd asks for 0 on result 9 and for 1 on result 10. Both
// occur here, so the wheel has a segment to stop on in either case.
const std::vector<int> kColourSegments = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
// The values 0 to 5 are those getFengcheBetTimes returns. The six repeat in the same order, so
// from any segment the wanted value is at most six segments away.
const std::vector<int> kTimesSegments = {0, 3, 2, 4, 1, 5, 0, 3, 2, 4, 1, 5};

// Indexed by local area, the numbering of kBigSegments and of the book. A change of order here
// must be matched there, in the two index conversions and in the button order of the layout.
const char* kAreaLabels[BigWheelScene::kAreas] = {"AtlasLabel_red7", "AtlasLabel_blue7", "AtlasLabel_tz",
                                                  "AtlasLabel_qz",   "AtlasLabel_xg",    "AtlasLabel_lz",
                                                  "AtlasLabel_fc"};

void playParticles(eng::Node* panel, bool play) {
    if (!panel) return;
    for (eng::Node* c : panel->getChildren())
        if (auto* p = dynamic_cast<CustomParticleWidget*>(c)) {
            if (play)
                p->playParticle();
            else
                p->stopParticle();
        }
}

banker::BetBookConfig bookConfig() {
    banker::BetBookConfig c;
    c.areas = BigWheelScene::kAreas;
    c.totalZeroWhenBanker = false;
    c.areaCap = BigWheelScene::kAreaCap;
    c.addReportsSetResult = true;
    return c;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

BigWheelScene::BigWheelScene()
    : RoomShape(banker::roomDescription(banker::RoomId::BigWheel), bookConfig(), kTagWinCount),
      m_big(kBigSegments),
      m_colourWheel(kColourSegments),
      m_timesWheel(kTimesSegments) {
    // A handler that may move the room on itself returns false or a test on m_status, so the
    // result tells whether the room is still in the status it entered. A new status needs its row
    // here and a place in the chain of setStatus calls.
    handleStatuses<BigWheelScene>({{kWaiting, &BigWheelScene::enterWaiting},
                                   {kBetting, &BigWheelScene::enterBetting},
                                   {kBetClosed, &BigWheelScene::enterBetClosed},
                                   {kWheelOpen, &BigWheelScene::enterWheelOpen},
                                   {kWheelStopping, &BigWheelScene::enterWheelStopping},
                                   {kWheelStopped, &BigWheelScene::enterWheelStopped},
                                   {kTimesWheel, &BigWheelScene::enterTimesWheel},
                                   {kTimesClosed, &BigWheelScene::enterTimesClosed},
                                   {kColourWheel, &BigWheelScene::enterColourWheel},
                                   {kColourClosed, &BigWheelScene::enterColourClosed},
                                   {kSettle, &BigWheelScene::enterSettle},
                                   {kNoResult, &BigWheelScene::enterNoResult}});
}

eng::ui::Widget* BigWheelScene::firstAreaButton() const {
    return betButton(0);
}

BigWheelScene* BigWheelScene::create() {
    return make<BigWheelScene>();
}

BigWheelScene::~BigWheelScene() {
    unscheduleUpdate();
    // Balances the retain in initOnlinePlayer; the template page has no parent that would keep it.
    if (m_pageTemplate) m_pageTemplate->release();
}

int BigWheelScene::getServerWheelIndex(int local) {
    static const int kServer[kAreas] = {5, 6, 1, 2, 4, 3, 8};
    return local >= 0 && local < kAreas ? kServer[local] : -1;
}

// The reverse of getServerWheelIndex, except that results 8, 9 and 10 share local area 6: 9
// becomes 6, and 6 goes back as 8. Result 7 and numbers outside 1 to 10 give -1, which onRoundEnd
// treats as a result without an area.
int BigWheelScene::getLocalWheelIndex(int server) {
    static const int kLocal[10] = {2, 3, 5, 4, 0, 1, -1, 6, 6, 6};
    return server >= 1 && server <= 10 ? kLocal[server - 1] : -1;
}

// Gives the value to look for in kTimesSegments, not the step itself: a step of 6 becomes 3. An
// unlisted step gives 0, which the wheel also carries, so the spin can still end.
int BigWheelScene::getFengcheBetTimes(int m) {
    switch (m) {
        case 3:
            return 1;
        case 4:
            return 2;
        case 6:
            return 3;
        case 8:
            return 4;
        case 10:
            return 5;
        default:
            return 0;
    }
}

bool BigWheelScene::init() {
    // The seconds spent building the scene are kept in m_initSeconds; initEnterMsg takes them off
    // the countdown it is given.
    time_t started = now();
    if (!eng::Scene::init()) return false;
    updateDesignResolutionSize(false);
    for (const char* s :
         {"music/com_addcoin.ogg", "music/com_coinstop.ogg", "music/sgj_count.ogg", "music/dfc_win.ogg",
          "music/dfc_end.ogg", "music/dfc_start.ogg", "music/dfc_loop.ogg"})
        eng::Audio::getInstance().preloadEffect(s);
    if (!loadLayout()) return false;
    setTag(kSceneTag);
    // Both tables are read before initSelBetNumButton picks a unit and before the first bet calls
    // ask for a limit.
    initBetUnitCfg();
    initBetLimitCfg();
    initResultPanel();
    initRecord();
    initOnlinePlayer();
    initHeroRank();
    initEmoji();
    initWheel();
    initBetButton();
    initOtherButtons();
    initSelBetNumButton();
    initSelAutoBetTimebutton();
    initFengchePg();
    if (auto* info = find<eng::ui::Widget>(m_root, "Panel_portaitinfo"))
        if (auto* mask = find<eng::ui::Widget>(info, "Panel_portaitmask"))
            NodeHelper::InitMinePortaitNode(mask);
    if (auto* def = find(m_root, "Panel_portaitdef")) def->setLocalZOrder(-2);
    initPe();
    initData();
    initMsg();
    m_chat.bind(find(m_root, "Panel_msgbanner"),
                find<eng::ui::ListView>(find(m_root, "Panel_recordrank"), "ListView_chatrecord"),
                kTagChatScroll);
    scheduleUpdate();
    lightOn();
    // Comes this late because enterWaiting clears the bets and writes to labels, which needs the
    // layout, the book and the tables in place.
    setStatus(kWaiting);
    m_initSeconds = static_cast<long>(std::difftime(now(), started));
    return true;
}

void BigWheelScene::roomEntered() {
    layoutRecord();
    banker::placeCoinTarget(this, m_root);
}

void BigWheelScene::roomLeft() {
    // The idle values differ: 0 means no loop sound, -1 means no count-up sound. The code that
    // stops a sound tests for the matching one.
    m_loopSound = 0;
    m_countUpSound = -1;
}

eng::ui::Button* BigWheelScene::betButton(int area) const {
    return area >= 0 && area < static_cast<int>(m_betButtons.size()) ? m_betButtons[static_cast<size_t>(area)]
                                                                     : nullptr;
}

// ---- entering and the round ---------------------------------------------------------------------

bool BigWheelScene::initEnterMsg(const CSProto::CMD_LOTTERY_ENTERSC& msg) {
    m_roundId = msg.round.roundId;
    // m_nextRoundId gets the same id as m_roundId here, so betting opened from this message is for
    // the round just entered.
    setDataWithLotteryData(m_roundId, msg.round, m_initSeconds);
    // 0 leaves the unit that initSelBetNumButton chose from the player's coins.
    if (msg.lastBetUnit != 0) setBetUnit(msg.lastBetUnit);
    setLastMessage(601, m_roundId);
    setBetCoinWithServer(m_roundId, msg.ownBets.items, std::min<int>(msg.ownBets.count, 10));
    // If the room is being left, the message counts as handled but the displays are not drawn.
    if (m_leaving) return true;
    updateRecords();
    updateLastRed7Second();
    updatePrizePool();
    updateFengchePg();
    updateHappiness();
    countEnteredBets();
    m_sceneId = msg.roomId;
    banker::roomTrace("room BigWheelScene enter round " + std::to_string(m_roundId));
    return true;
}

// Keeps the data for the coming round. Apart from the status it leaves the displays alone:
// initEnterMsg and settle draw the stored values when their moment comes, so a result message does
// not show the new pool or history while the wheel still turns.
void BigWheelScene::setDataWithLotteryData(uint32_t round, const CSProto::LotteryAllData& data,
                                           long lateSeconds) {
    m_nextRoundId = round;
    m_pool = data.prizePool;
    // Sent in hundredths of a percent: 1234 becomes 12.34, which updateHappiness prints as
    // "12.34%".
    m_happiness = static_cast<float>(data.happiness) / 100.f;
    // The countdown counts only with status 1. With 20 seconds sent and 3 spent loading, 17
    // remain; a delay longer than the countdown gives 0, not a negative time.
    int left = data.status == 1 ? data.countdown : 0;
    setCountdownTime(static_cast<int>(std::max<long>(0, left - lateSeconds)));
    updateRecordsInfo(data.resultHistory.data, std::min<int>(data.resultHistory.len, 6));
    m_red7 = data.red7Seconds;
    // The charge has five bars.
    m_chargeTarget = std::min<int>(data.windmillProgress, 5);
    // Last, because it can open betting, and enterBetting reads the round id and the charge stored
    // above.
    setStatusByServer(data.status);
}

void BigWheelScene::setCountdownTime(int seconds) {
    m_clock.setCountdown(now(), seconds, 0);
}

void BigWheelScene::setStatusByServer(int s) {
    // The server's status opens betting for a room that waits. Once a round runs, the room moves
    // by its own clock and the result, so a repeated status 1 has no effect.
    if (s != 1 || m_status != kWaiting) return;
    openBettingWhenDue(
        kTagOpen, [this] { setStatus(kBetting); }, [this] { setStatus(kBetting); });
}

void BigWheelScene::roundEndError(uint32_t round) {
    setLastMessage(603, round);
    roundIdError();
}

void BigWheelScene::onRoundEnd(const CSProto::CMD_LOTTERY_ROUND_ENDSC& msg) {
    uint32_t i = msg.round.roundId;
    // Everything below changes the state of the round, so a message that does not apply must stop
    // here.
    if (!roundEndApplies(i)) return;
    // A delayed opening of betting belongs to the round that has just ended.
    stopDelayedOpening();
    // Taken as 32 unsigned bits, so a win above 2147483647 does not turn negative before it is
    // widened.
    m_win = static_cast<long long>(static_cast<uint32_t>(msg.winnings));
    int area = getLocalWheelIndex(msg.result);
    // The plan decides what follows the big wheel: 0 goes straight to settling, 1 adds the times
    // wheel, 2 adds the times wheel and then the colour wheel. Result 9 with step 6 gives plan 2,
    // times target 3 and colour target 0.
    m_plan = 0;
    if (msg.result == 9 || msg.result == 10) {
        m_timesTarget = getFengcheBetTimes(msg.windmillStep);
        m_colourTarget = msg.result == 9 ? 0 : 1;
        m_plan = 2;
    } else if (msg.result == 8) {
        m_timesTarget = getFengcheBetTimes(msg.windmillStep);
        m_plan = 1;
    }
    banker::roomTrace("room BigWheelScene result round " + std::to_string(i) + " byte " +
                      std::to_string(msg.result) + " area " + std::to_string(area) + " win " +
                      std::to_string(m_win));
    if (area < 0) {
        // No area shows this result: the wheel cannot stop on it, so the round waits for its
        // result guard and goes back to the hall.
        banker::roomTrace("room BigWheelScene: result " + std::to_string(msg.result) + " has no area");
        m_plan = 0;
    } else {
        m_targetArea = area;
        // Set after the targets and the plan, since this flag lets the wheel begin to stop.
        m_resultArrived = true;
    }
    // The server has closed the round: a room still betting on it closes now (the wire has dropped
    // a send still waiting, which would carry bets of an ended round).
    if (m_status == kBetting) setStatus(kBetClosed);
    // A room that is still waiting spins without having taken bets. If the result has an area,
    // enterWheelOpen sees m_resultArrived and asks for the stop at once.
    if (m_status == kWaiting) setStatus(kWheelOpen);
    if (m_leaving) return;
    // Stored after the status calls: the room has left kWaiting by now, so the status in this data
    // cannot open betting in the middle of the result.
    setDataWithLotteryData(banker::nextRound(i), msg.round, 0);
}

void BigWheelScene::onOwnBetsRefresh(const CSProto::CMD_LOTTERY_REFRESH_SELF_BETSC& m) {
    setLastMessage(606, m.roundId);
    // The server's list replaces the local bets, so an area it does not list goes back to 0.
    setBetCoinWithServer(m.roundId, m.ownBets.items, std::min<int>(m.ownBets.count, 10));
    toast(text("lottery_bet_fail_msg"));
}

void BigWheelScene::setCountDownSecond(int s) {
    int shown = std::max(s, 0);
    // Called on every betting frame, but the label and the close react to a change of the shown
    // second. 75 is written as "01:15"; a negative value counts as 0. enterBetting sets
    // m_lastShown to -1, so even a round that opens with no time left is closed.
    if (shown != m_lastShown) {
        setText(getNode(4), StringHelper::format("%02d:%02d", shown / 60, shown % 60));
        if (s <= 0) {
            // Stored before the status change, so the value is already current while the closing
            // handler runs.
            m_lastShown = shown;
            setStatus(kBetClosed);
            return;
        }
    }
    m_lastShown = shown;
}

void BigWheelScene::update(float dt) {
    if (m_leaving) return;
    RoomShape::update(dt);
}

void BigWheelScene::roundFrame(time_t t) {
    // Covers the result that arrives after the wheel has started; enterWheelOpen covers the one
    // that was there first.
    if (m_status == kWheelOpen && m_resultArrived) setStatus(kWheelStopping);
    // Settling ends when its effects are over, or without waiting for them once 9 seconds or fewer
    // are left until betting ends. The clock already holds the next round's time here, set by
    // onRoundEnd.
    if (m_status == kSettle && (m_settleDone || m_clock.betEnd() - t <= 9)) setStatus(kBetting);
    // closeLead makes the room close that many seconds before the end of betting: with a lead of
    // 2, for example, 30 seconds to go are shown as 00:28.
    if (m_status == kBetting && m_clock.hasBetEnd())
        setCountDownSecond(static_cast<int>(m_clock.betEnd() - t) - m_clock.config().closeLead);
}

void BigWheelScene::statusBegun(int s) {
    show(getNode(20), s != kBetting);
}

bool BigWheelScene::enterWaiting() {
    clearBetCoin();
    setText(getNode(4), text("lottery_alert_wait_prew_round"));
    refreshGuideNextFrame();
    return true;
}

bool BigWheelScene::enterBetting() {
    lightNormal();
    // The id stored with the last data becomes the current round here; until then m_roundId names
    // the round still being shown.
    m_roundId = m_nextRoundId;
    updateFengchePg();
    m_win = 0;
    // Left over from the last round, m_resultArrived would stop the next spin on the old target,
    // and m_settleDone would end the next settling in its first frame.
    m_resultArrived = false;
    m_settleDone = false;
    m_lastShown = -1;
    // The snapshot is the balance this round's bets are measured against; chooseBetUnit compares
    // the whole stake with it.
    m_book.setSnapshot(banker::playerFacts().getCoin());
    startBetting();
    return true;
}

bool BigWheelScene::enterBetClosed() {
    // The local close: what still waits goes out now, while the server takes bets.
    m_wire.flush();
    setText(getNode(4), text("lottery_alert_wait_bonus"));
    // Saved now that the player can no longer change the bets, for a later repeat through
    // setBetCoinByLastData.
    updateLastCoinData();
    closeAutoBetChooser();
    closeSelBetNum();
    eng::Node* panel = getNode(21);
    show(panel, true);
    playTimeline("showCountdown", [this, panel] {
        show(panel, false);
        // The timeline ends later, so the status is tested again before the wheel is started.
        if (m_status == kBetClosed) setStatus(kWheelOpen);
    });
    beepThreeTimes("music/sgj_count.ogg", kTagBeep);
    return m_status == kBetClosed;
}

bool BigWheelScene::enterWheelOpen() {
    setText(getNode(4), text("lottery_alert_open"));
    // The spin must have started before the stop is asked for: startWheel clears m_bigStop and
    // m_bigIdle, and toStopWheel acts when both are false. Even with the result at hand the wheel
    // makes its speeding-up turn first, as stops are tested in the constant phase.
    startWheel();
    reportCoinsUsed();
    if (m_resultArrived) {
        setStatus(kWheelStopping);
        return false;
    }
    stopActionByTag(kTagTimeout);
    // There is no result yet, so the guard watches for one that never comes. enterWheelStopping
    // removes it.
    armResultGuard(kTagTimeout);
    return true;
}

bool BigWheelScene::enterWheelStopping() {
    // This raises a flag; the wheel goes on until bigStopTest finds the target, and bigEndTest
    // sets the next status.
    toStopWheel();
    stopActionByTag(kTagTimeout);
    return m_status == kWheelStopping;
}

bool BigWheelScene::enterWheelStopped() {
    // Plan 2 shows a full charge of five bars at this moment. The target is put back at once, so
    // the next updateFengchePg, in enterBetting, takes the bars to the value the server sent.
    int keep = m_chargeTarget;
    if (m_plan == 2) m_chargeTarget = 5;
    updateFengchePg();
    m_chargeTarget = keep;
    setStatus(m_plan == 1 || m_plan == 2 ? kTimesWheel : kSettle);
    return false;
}

bool BigWheelScene::enterTimesWheel() {
    // The order matters: starSmallWheel clears m_smallStop, so a stop asked for before it would be
    // lost. The target has been known since onRoundEnd, so the wheel may stop at its first chance.
    starSmallWheel(kTimesType);
    toStopSmallWheel();
    return m_status == kTimesWheel;
}

bool BigWheelScene::enterTimesClosed() {
    setStatus(m_plan == 2 ? kColourWheel : kSettle);
    return false;
}

bool BigWheelScene::enterColourWheel() {
    starSmallWheel(kColourType);
    toStopSmallWheel();
    return m_status == kColourWheel;
}

bool BigWheelScene::enterColourClosed() {
    setStatus(kSettle);
    return false;
}

bool BigWheelScene::enterSettle() {
    settle();
    return m_status == kSettle;
}

bool BigWheelScene::enterNoResult() {
    leaveWithoutResult();
    return true;
}

void BigWheelScene::settle() {
    room::TopWinner winner = m_topWinner.take();
    m_settle.showBigWinner(winner);
    dealDelayMsg();
    setText(getNode(4), text("lottery_alert_bonus"));
    // These values came with the result and are drawn now that the wheels stand still.
    updateRecords();
    updateLastRed7Second();
    updatePrizePool();
    updateHappiness();
    if (m_heroRefresh) m_heroRefresh();
    if (m_win > 0) showResultPanel();
    // Sets m_settleDone at once or after three seconds; roundFrame waits for it.
    runSettleEffects();
}

void BigWheelScene::lightOff() {
    openExitBox({"lightnormal", "lighttwinkle"}, [this] {
        // 0 just zeroes the counter, so a twinkle that is still playing neither repeats nor calls
        // lightNormal when it ends during the turn-off timeline.
        lighttwinkle(0);
        playTimeline("lightturnoff", nullptr);
    });
}

// ---- wheels -------------------------------------------------------------------------------------

void BigWheelScene::initWheel() {
    eng::Node* image = find(find(m_root, "Panel_wheel"), "Image_wheel");
    // Reads the start segment from the layout's rotation. -1 stands for an unknown one and is
    // handled in startWheel.
    m_big.setIndex(image ? m_big.indexOfRotation(image->getRotation()) : -1);
    m_big.setTurns(0);
    show(find(m_root, "Panel_smallwheel"), false);
    show(find(m_root, "Panel_color"), false);
}

std::vector<eng::Node*> BigWheelScene::gears() const {
    std::vector<eng::Node*> out;
    if (eng::Node* panel = find(m_root, "Panel_gear"))
        for (eng::Node* g : panel->getChildren()) out.push_back(g);
    return out;
}

// Replaces the motion of the wheel and its gears. A step is a duration and an absolute angle;
// calls[i] runs after step i, and calls beyond the last step run at the end of the sequence, which
// startWheel uses to enter the next phase.
void BigWheelScene::runOnBigWheel(const std::vector<std::pair<float, float>>& steps,
                                  const std::vector<std::function<void()>>& calls, bool forever) {
    eng::Node* wheel = find(find(m_root, "Panel_wheel"), "Image_wheel");
    auto build = [&](float sign, bool withCalls) {
        std::vector<eng::FiniteTimeAction*> list;
        for (size_t i = 0; i < steps.size(); ++i) {
            list.push_back(eng::RotateTo::create(steps[i].first, sign * steps[i].second));
            if (withCalls && i < calls.size() && calls[i]) list.push_back(eng::CallFunc::create(calls[i]));
        }
        if (withCalls)
            for (size_t i = steps.size(); i < calls.size(); ++i)
                if (calls[i]) list.push_back(eng::CallFunc::create(calls[i]));
        eng::ActionInterval* seq = eng::Sequence::create(list);
        if (forever) seq = eng::RepeatForever::create(seq);
        seq->setTag(kTagRotate);
        return seq;
    };
    if (wheel) {
        wheel->stopActionByTag(kTagRotate);
        // The callbacks go into the wheel's sequence alone. If the gears had them too, one segment
        // would advance the model several times.
        wheel->runAction(build(1.f, true));
    }
    for (eng::Node* gear : gears()) {
        gear->stopActionByTag(kTagRotate);
        // Gears with an even tag turn with the wheel, those with an odd tag against it.
        gear->runAction(build(gear->getTag() % 2 == 0 ? 1.f : -1.f, false));
    }
}

void BigWheelScene::startWheel() {
    if (!m_bigIdle) return;
    const float seg = m_big.segmentAngle();
    std::vector<std::pair<float, float>> steps;
    std::vector<std::function<void()>> calls;
    if (m_big.index() == -1) {
        steps.emplace_back(0.11f, 9.f);
        // An empty call keeps calls[i] paired with steps[i]; without it the later callbacks would
        // run one step too early.
        calls.emplace_back(nullptr);
        m_big.setIndex(1);
    }
    const int cur = m_big.index();
    m_big.setTurns(0);
    std::vector<float> times = m_big.accelerating();
    const int n = m_big.size();
    for (int i = 1; i <= n; ++i) {
        // Each step ends in the middle of a segment. With segments of 18 degrees and a start at 1,
        // the first goes to 18 x 2.5 = 45 degrees and the twentieth to 387, one turn on from the
        // start at 27.
        steps.emplace_back(times[static_cast<size_t>(i - 1)], seg * (static_cast<float>(cur + i) + 0.5f));
        calls.emplace_back([this, i, n] { m_big.step(+1, i == n); });
    }
    const float d = m_big.constantStep();
    // One entry more than there are steps, so it runs once the speeding-up turn is complete.
    calls.emplace_back([this, d] { bigConstantPhase(d); });
    runOnBigWheel(steps, calls, false);
    m_bigStop = false;
    m_bigIdle = false;
    eng::Audio::getInstance().playEffect("music/dfc_start.ogg");
    stopActionByTag(kTagLoopSound);
    // The loop starts 1.25 seconds into the spin. The tag lets bigStopTest cancel it if the wheel
    // is stopped sooner.
    auto* loop = eng::Sequence::create(
        {eng::DelayTime::create(1.25f), eng::CallFunc::create([this] {
             m_loopSound = static_cast<int>(eng::Audio::getInstance().playEffect("music/dfc_loop.ogg", true));
         })});
    loop->setTag(kTagLoopSound);
    runAction(loop);
}

void BigWheelScene::bigConstantPhase(float d) {
    const float seg = m_big.segmentAngle();
    const int cur = m_big.index();
    const int n = m_big.size();
    std::vector<std::pair<float, float>> steps;
    std::vector<std::function<void()>> calls;
    // Repeats one turn at even speed until bigStopTest replaces it; i starts again at 1 with each
    // turn.
    for (int i = 1; i <= n; ++i) {
        steps.emplace_back(d, seg * (static_cast<float>(cur + i) + 0.5f));
        calls.emplace_back([this, i, d] { bigStopTest(i, d); });
    }
    runOnBigWheel(steps, calls, true);
}

void BigWheelScene::toStopWheel() {
    // Does nothing for a wheel at rest, so no request is left behind for a later spin, nor when
    // one is already pending.
    if (!m_bigIdle && !m_bigStop) m_bigStop = true;
}

void BigWheelScene::bigStopTest(int step, float) {
    m_big.step(+1, false);
    // Tested at each segment once the model has advanced. Slowing down takes exactly one turn of n
    // steps, so it has to begin on the segment where the wheel is to end.
    if (m_big.stopsHere(m_bigStop, m_targetArea)) {
        stopActionByTag(kTagLoopSound);
        // Without a handle the loop has not begun, so there is nothing to stop and no end sound is
        // played.
        if (m_loopSound != 0) {
            eng::Audio::getInstance().stopEffect(static_cast<unsigned>(m_loopSound));
            eng::Audio::getInstance().playEffect("music/dfc_end.ogg");
            m_loopSound = 0;
        }
        const float seg = m_big.segmentAngle();
        const int cur = m_big.index();
        const int size = static_cast<int>(seg * (static_cast<float>(cur) + 0.5f));
        std::vector<float> times = m_big.decelerating();
        const int n = m_big.size();
        std::vector<std::pair<float, float>> steps;
        std::vector<std::function<void()>> calls;
        for (int i = 1; i <= n; ++i) {
            // The last step names the resting angle without the extra turn. From segment 4 with 18
            // degrees each, the steps go to 99, 117 and so on, and the twentieth to 81, not to
            // 441.
            float angle = i == n ? static_cast<float>(size) : seg * (static_cast<float>(cur + i) + 0.5f);
            steps.emplace_back(times[static_cast<size_t>(i - 1)], angle);
            calls.emplace_back([this, i, size] { bigEndTest(i, size); });
        }
        runOnBigWheel(steps, calls, false);
        return;
    }
    // Reached when the wheel keeps going: counts a full turn at its last step.
    if (step == m_big.size()) m_big.setTurns(m_big.turns() + 1);
}

void BigWheelScene::bigEndTest(int step, int size) {
    m_big.step(+1, false);
    // Steps before the last just move the model. The last one sets the wheel and its dark image to
    // the same final angle, so both show the same position.
    if (step != m_big.size()) return;
    if (eng::Node* wheel = find(find(m_root, "Panel_wheel"), "Image_wheel"))
        wheel->setRotation(static_cast<float>(size));
    if (eng::Node* dark = find(m_root, "Image_dark")) dark->setRotation(static_cast<float>(size));
    // With small wheels to come the lights twinkle until something stops them; a plain result
    // twinkles five times.
    lighttwinkle(m_plan == 1 || m_plan == 2 ? -1 : 5);
    blinkMask(find(m_root, "Panel_wheelmask"), [this] {
        // Must be set before the status changes, because starSmallWheel returns at once while the
        // big wheel is not idle.
        m_bigIdle = true;
        m_big.setTurns(m_big.turns() + 1);
        setStatus(kWheelStopped);
    });
}

void BigWheelScene::blinkMask(eng::Node* mask, std::function<void()> then) {
    // Without a mask the follow-up still has to run, since it carries the round on.
    if (!mask) {
        if (then) then();
        return;
    }
    mask->stopActionByTag(kTagRotate);
    // Three blinks of half a second, then the follow-up after 1.5 seconds.
    auto* blink = eng::Sequence::create(
        {eng::Repeat::create(eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(0.25f),
                                                    eng::Hide::create(), eng::DelayTime::create(0.25f)}),
                             3),
         eng::CallFunc::create(std::move(then))});
    blink->setTag(kTagRotate);
    mask->runAction(blink);
}

void BigWheelScene::starSmallWheel(int type) {
    if (!m_bigIdle) return;
    m_smallType = type == kColourType ? kColourType : kTimesType;
    // The times wheel and the colour wheel turn in opposite directions. The same sign goes into
    // the model and the rotation, which keeps the index true to the picture.
    const int dir = m_smallType == kTimesType ? 1 : -1;
    eng::Node* panel = find(m_root, "Panel_smallwheel");
    show(find(panel, "Image_wheel7"), m_smallType == kColourType);
    show(find(panel, "Image_dark7"), m_smallType == kColourType);
    show(find(panel, "Image_wheeltimes"), m_smallType == kTimesType);
    show(find(panel, "Image_darktimes"), m_smallType == kTimesType);
    show(find(panel, "Panel_wheelmask"), false);
    banker::SpinWheel& w = m_smallType == kColourType ? m_colourWheel : m_timesWheel;
    const int n = w.size();
    const float seg = w.segmentAngle();
    // Each spin starts from the last segment, in the model and in the picture, whatever the
    // previous one ended on.
    w.setIndex(n - 1);
    w.setTurns(0);
    eng::Node* image = find(panel, "Image_wheel");
    if (image) image->setRotation(w.angleOf(static_cast<float>(n - 1)));
    std::vector<eng::FiniteTimeAction*> list;
    std::vector<float> times = w.accelerating();
    for (int i = 1; i <= n; ++i) {
        list.push_back(
            eng::RotateBy::create(times[static_cast<size_t>(i - 1)], seg * static_cast<float>(dir)));
        // w refers to a member of the scene, not to a local object, so the callback may hold the
        // reference after this method has returned.
        list.push_back(eng::CallFunc::create([&w, dir, i, n] { w.step(dir, i == n); }));
    }
    const float d = w.constantStep();
    list.push_back(eng::CallFunc::create([this, d] { smallConstantPhase(d); }));
    // Cleared here, before the caller's toStopSmallWheel, which needs m_smallIdle to be false.
    m_smallStop = false;
    m_smallIdle = false;
    show(panel, true);
    if (image) {
        // The turn is held while the opening timeline plays.
        image->stopActionByTag(kTagRotate);
        eng::TimelineAction* open = timeline("openSmallWheel");
        if (open) open->play();
        // The delay goes in front of the finished list; without the timeline it is 0 and the turn
        // starts at once.
        list.insert(list.begin(), eng::DelayTime::create(open ? open->getDuration() : 0.f));
        auto* seq = eng::Sequence::create(list);
        seq->setTag(kTagRotate);
        image->runAction(seq);
    }
    if (m_smallType == kTimesType) {
        eng::Node* colour = find(m_root, "Panel_color");
        show(colour, true);
        eng::Node* light = find(colour, "Image_colorlight");
        eng::Node* dark = find(colour, "Image_colordark");
        // Both images may still carry actions, an angle and an opacity from an earlier round, so
        // they are reset to invisible before fading in.
        for (eng::Node* img : {light, dark})
            if (img) {
                img->stopAllActions();
                img->setRotation(0);
                img->setOpacity(0);
            }
        if (light) {
            auto* in = eng::FadeIn::create(1.f);
            in->setTag(kTagColourFadeIn);
            light->runAction(in);
            auto* spin = eng::RepeatForever::create(eng::RotateBy::create(4.f, 360.f));
            spin->setTag(kTagColourSpin);
            light->runAction(spin);
        }
        if (dark) {
            auto* spin = eng::RepeatForever::create(eng::RotateBy::create(4.f, -360.f));
            spin->setTag(kTagColourSpin);
            dark->runAction(spin);
            auto* pulse = eng::RepeatForever::create(
                eng::Sequence::create({eng::FadeIn::create(1.f), eng::FadeOut::create(1.f)}));
            // The pulse has its own tag so that smallEndTest can stop it alone, while the spin
            // goes on during the fade-out.
            pulse->setTag(kTagColourPulse);
            dark->runAction(pulse);
        }
    }
}

void BigWheelScene::smallConstantPhase(float d) {
    banker::SpinWheel& w = m_smallType == kColourType ? m_colourWheel : m_timesWheel;
    const int dir = m_smallType == kTimesType ? 1 : -1;
    const int n = w.size();
    const float seg = w.segmentAngle();
    std::vector<eng::FiniteTimeAction*> list;
    // Runs at the head of each repeated turn and puts the picture back on the exact angle of the
    // index, so the rounding of the relative steps does not add up over the turns.
    list.push_back(eng::RotateTo::create(0, w.angleOf(static_cast<float>(w.index()))));
    for (int i = 1; i <= n; ++i) {
        list.push_back(eng::RotateBy::create(d, seg * static_cast<float>(dir)));
        list.push_back(eng::CallFunc::create([this, i, d] { smallStopTest(i, d); }));
    }
    eng::Node* image = find(find(m_root, "Panel_smallwheel"), "Image_wheel");
    if (!image) return;
    image->stopActionByTag(kTagRotate);
    auto* rep = eng::RepeatForever::create(eng::Sequence::create(list));
    rep->setTag(kTagRotate);
    image->runAction(rep);
}

void BigWheelScene::toStopSmallWheel() {
    if (!m_smallIdle && !m_smallStop) m_smallStop = true;
}

void BigWheelScene::smallStopTest(int step, float) {
    banker::SpinWheel& w = m_smallType == kColourType ? m_colourWheel : m_timesWheel;
    const int dir = m_smallType == kTimesType ? 1 : -1;
    w.step(dir, false);
    // The status tells which target counts, while m_smallType tells which wheel is moving;
    // enterTimesWheel and enterColourWheel keep the two in step.
    int target = m_status == kTimesWheel ? m_timesTarget : m_colourTarget;
    if (w.stopsHere(m_smallStop, target)) {
        eng::Node* image = find(find(m_root, "Panel_smallwheel"), "Image_wheel");
        if (!image) return;
        image->stopActionByTag(kTagRotate);
        const float seg = w.segmentAngle();
        const int size = static_cast<int>(w.angleOf(static_cast<float>(w.index())));
        std::vector<eng::FiniteTimeAction*> list;
        // Snaps to the exact angle first, then slows down over one full turn, so the wheel ends on
        // the segment where the stop was found.
        list.push_back(eng::RotateTo::create(0, w.angleOf(static_cast<float>(w.index()))));
        std::vector<float> times = w.decelerating();
        for (int i = 1; i <= w.size(); ++i) {
            list.push_back(
                eng::RotateBy::create(times[static_cast<size_t>(i - 1)], seg * static_cast<float>(dir)));
            list.push_back(eng::CallFunc::create([this, i, size] { smallEndTest(i, size); }));
        }
        auto* seq = eng::Sequence::create(list);
        seq->setTag(kTagRotate);
        image->runAction(seq);
        return;
    }
    if (step == w.size()) w.setTurns(w.turns() + 1);
}

void BigWheelScene::smallEndTest(int step, int size) {
    banker::SpinWheel& w = m_smallType == kColourType ? m_colourWheel : m_timesWheel;
    const int dir = m_smallType == kTimesType ? 1 : -1;
    w.step(dir, false);
    if (step != w.size()) return;
    eng::Node* panel = find(m_root, "Panel_smallwheel");
    // size is the whole-number angle taken before the last turn; setting it removes the turns and
    // fractions the relative steps have built up.
    if (eng::Node* image = find(panel, "Image_wheel")) image->setRotation(static_cast<float>(size));
    if (eng::Node* dark = find(panel, m_smallType == kColourType ? "Image_dark7" : "Image_darktimes"))
        dark->setRotation(static_cast<float>(size));
    // Closing runs in stages: the mask blinks, the wheel's closing timeline plays, and its
    // callback starts the backdrop's fade-out, frees the wheel and sets the next status without
    // waiting for the fade.
    blinkMask(find(panel, "Panel_wheelmask"), [this, panel] {
        playTimeline("closeSmallWheel", [this, panel] {
            show(panel, false);
            eng::Node* colour = find(m_root, "Panel_color");
            eng::Node* light = find(colour, "Image_colorlight");
            eng::Node* dark = find(colour, "Image_colordark");
            // The pulse changes the opacity too and would work against the fade-out.
            if (dark) dark->stopActionByTag(kTagColourPulse);
            if (light)
                light->runAction(
                    eng::Sequence::create({eng::FadeOut::create(1.f), eng::CallFunc::create([colour, light] {
                                               show(colour, false);
                                               light->stopAllActions();
                                           })}));
            if (dark)
                dark->runAction(eng::Sequence::create(
                    {eng::FadeOut::create(1.f), eng::CallFunc::create([dark] { dark->stopAllActions(); })}));
            m_smallIdle = true;
            // Looked up and counted before the status changes: after the times wheel a plan 2
            // round goes on to the colour wheel, which switches m_smallType and marks the small
            // wheel as busy again.
            banker::SpinWheel& wheel = m_smallType == kColourType ? m_colourWheel : m_timesWheel;
            wheel.setTurns(wheel.turns() + 1);
            if (m_status == kTimesWheel)
                setStatus(kTimesClosed);
            else if (m_status == kColourWheel)
                setStatus(kColourClosed);
        });
    });
}

void BigWheelScene::stopLoopSound() {
    if (m_loopSound != 0) eng::Audio::getInstance().stopEffect(static_cast<unsigned>(m_loopSound));
    m_loopSound = 0;
}

// ---- lights, result and effects -----------------------------------------------------------------

void BigWheelScene::stopTimeline(const char* name) {
    if (auto* tl = timeline(name)) tl->stop();
}

// Of the turn-on, normal and twinkle timelines one is meant to play at a time: whichever is
// started stops the other two.
void BigWheelScene::lightOn() {
    playTimeline("lightturnon", [this] { lightNormal(); });
    stopTimeline("lightnormal");
    stopTimeline("lighttwinkle");
}

void BigWheelScene::lightNormal(int) {
    // Tells the end callback of a twinkle neither to repeat nor to call this method again.
    m_twinkle = 0;
    playTimeline("lightnormal", nullptr);
    stopTimeline("lighttwinkle");
    stopTimeline("lightturnon");
}

// -1 twinkles until m_twinkle is changed, 0 just clears the counter, and a positive count gives
// that many plays. With 5 the end callbacks go on to 4, 3, 2 and 1, and after the last the lights
// return to normal.
void BigWheelScene::lighttwinkle(int count) {
    m_twinkle = count;
    if (count == 0) return;
    eng::TimelineAction* tl = timeline("lighttwinkle");
    stopTimeline("lightnormal");
    stopTimeline("lightturnon");
    if (!tl) return;
    tl->setLoop(false);
    tl->play([this] {
        if (m_twinkle == -1) {
            lighttwinkle(-1);
        } else if (m_twinkle < 2) {
            if (m_twinkle != 0) lightNormal();
        } else {
            int next = m_twinkle - 1;
            // The next play is started by a separate action, not from within the timeline's end
            // callback.
            runAction(eng::Sequence::create(
                {eng::DelayTime::create(0), eng::CallFunc::create([this, next] { lighttwinkle(next); })}));
        }
    });
}

void BigWheelScene::initResultPanel() {
    auto* panel = dynamic_cast<eng::ui::Widget*>(getNode(22));
    if (!panel) return;
    panel->setTouchEnabled(true);
    panel->setVisible(false);
}

void BigWheelScene::showResultPanel() {
    auto* label = getNode(7);
    setText(label, "0");
    // The next round may open while the count runs: the panel keeps this round's win.
    const long long win = m_win;
    // Shared by the end of the count and by both touch listeners, so it can run more than once; it
    // therefore removes the count and any earlier hide timer before starting a new one.
    auto finish = [this, label, win] {
        if (label) label->stopActionByTag(kTagWinCount);
        setText(label, StringHelper::FormatOne(text("lottery_get_coin_format"), win));
        stopActionByTag(kTagWinHide);
        auto* hide = eng::Sequence::create(
            {eng::DelayTime::create(2.f), eng::CallFunc::create([this] { hideResultPanel(); })});
        hide->setTag(kTagWinHide);
        runAction(hide);
        // The balance label follows when the count is over, not when the win arrives.
        setCoin(banker::playerFacts().getCoin());
        if (m_countUpSound >= 0) eng::Audio::getInstance().stopEffect(static_cast<unsigned>(m_countUpSound));
        m_countUpSound = -1;
        eng::Audio::getInstance().playEffect("music/com_coinstop.ogg");
    };
    auto* bg = dynamic_cast<eng::ui::Widget*>(getNode(24));
    if (bg) {
        bg->setTouchEnabled(true);
        bg->addTouchEventListener([finish](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) finish();
        });
    }
    if (auto* panel = dynamic_cast<eng::ui::Widget*>(getNode(22))) {
        panel->addTouchEventListener([this, finish](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED) return;
            // While the hide timer runs the count is already finished, so this tap closes the
            // panel; an earlier tap cuts the count short.
            if (getActionByTag(kTagWinHide))
                hideResultPanel();
            else
                finish();
        });
        panel->setVisible(true);
    }
    // 999 counts up for one second, 1000 and 99999 for two, 100000 for three.
    int seconds = win < 1000 ? 1 : (win < 100000 ? 2 : 3);
    if (label) {
        label->stopActionByTag(kTagWinCount);
        auto* count =
            eng::Sequence::create({ScrollNumberTo::create(seconds, win), eng::CallFunc::create(finish)});
        count->setTag(kTagWinCount);
        label->runAction(count);
    }
    eng::Audio::getInstance().playEffect("music/dfc_win.ogg");
    // Loops until finish stops it, so its handle must be kept.
    m_countUpSound = static_cast<int>(eng::Audio::getInstance().playEffect("music/com_addcoin.ogg", true));
    playTimeline("showResult", nullptr);
}

void BigWheelScene::hideResultPanel() {
    eng::Node* panel = getNode(22);
    playTimeline("hideResult", [panel] { show(panel, false); });
    // A tap may close the panel before the timer is due; without this the hide timeline would play
    // a second time.
    stopActionByTag(kTagWinHide);
}

void BigWheelScene::initPe() {
    for (const char* name : {"Panel_effectsmall", "Panel_effectbig", "Panel_fireworks"})
        playParticles(find(m_root, name), false);
}

// Plan 0 has no effect panel and is done at once. Plan 1 plays the small panel, plan 2 the big one
// with a red or blue splash and the fireworks. m_settleDone must be set on both ways out, or
// roundFrame would hold the settling until the clock's 9-second limit.
void BigWheelScene::runSettleEffects() {
    eng::Node* panel = nullptr;
    if (m_plan == 1) panel = find(m_root, "Panel_effectsmall");
    if (m_plan == 2) {
        panel = find(m_root, "Panel_effectbig");
        if (m_colourTarget == 0)
            splashRedLight();
        else
            splashBlueLight();
        eng::Node* fireworks = find(m_root, "Panel_fireworks");
        if (fireworks) {
            fireworks->setVisible(true);
            for (eng::Node* c : fireworks->getChildren()) {
                if (auto* p = dynamic_cast<CustomParticleWidget*>(c)) p->playParticle();
                show(c->getChildByName("Widget_pe"), false);
            }
            // First the children play their own particles with the inner Widget_pe hidden; when
            // the timeline ends the roles change and the inner ones play.
            playTimeline("showFireworks", [fireworks] {
                for (eng::Node* c : fireworks->getChildren()) {
                    if (auto* p = dynamic_cast<CustomParticleWidget*>(c)) p->stopParticle();
                    eng::Node* pe = c->getChildByName("Widget_pe");
                    if (auto* inner = dynamic_cast<CustomParticleWidget*>(pe)) inner->playParticle();
                    show(pe, true);
                }
            });
        }
    }
    if (!panel) {
        m_settleDone = true;
        return;
    }
    panel->setVisible(true);
    playParticles(panel, true);
    stopActionByTag(kTagEffects);
    auto* timer = eng::Sequence::create({eng::DelayTime::create(3.f), eng::CallFunc::create([this, panel] {
                                             playParticles(panel, false);
                                             m_settleDone = true;
                                             // Ends the endless twinkle that bigEndTest started
                                             // for plans 1 and 2.
                                             lightNormal();
                                         })});
    timer->setTag(kTagEffects);
    runAction(timer);
}

void BigWheelScene::splash(const char* name) {
    eng::Node* light = find(m_root, name);
    if (!light) return;
    light->stopActionByTag(kTagSplash);
    // Five blinks of 0.3 seconds, ending hidden.
    auto* blink =
        eng::Repeat::create(eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(0.15f),
                                                   eng::Hide::create(), eng::DelayTime::create(0.15f)}),
                            5);
    blink->setTag(kTagSplash);
    light->runAction(blink);
}

// ---- records, hero list, online players, displays ----------------------------------------------

void BigWheelScene::initRecord() {
    eng::Node* panel = find(m_root, "Panel_record");
    eng::Node* grid = find(panel, "Panel_grid");
    auto* cell = grid ? dynamic_cast<eng::ui::Widget*>(grid->getChildByTag(0)) : nullptr;
    if (cell) {
        m_recordCells.push_back(cell);
        // The layout holds the cell tagged 0; five clones tagged 1 to 5 make up the six that
        // updateRecordsInfo can fill. m_recordCells keeps them in display order.
        for (int i = 1; i <= 5; ++i) {
            eng::ui::Widget* copy = cell->clone();
            if (!copy) continue;
            copy->setTag(i);
            grid->addChild(copy);
            m_recordCells.push_back(copy);
        }
    }
    if (auto* w = dynamic_cast<eng::ui::Widget*>(panel)) {
        w->setTouchEnabled(true);
        w->setVisible(false);
    }
    eng::Node* button = find(m_root, "Button_record");
    onRelease(button, [this, panel, button] {
        playTimeline("showRecord", nullptr);
        show(panel, true);
        if (auto* b = dynamic_cast<eng::ui::Widget*>(button)) b->setBright(false);
    });
    onRelease(panel, [this, panel, button] {
        auto* tl = timeline("hideRecord");
        // A second tap during the closing timeline would start it over.
        if (tl && tl->isPlaying()) return;
        playTimeline("hideRecord", [panel, button] {
            show(panel, false);
            if (auto* b = dynamic_cast<eng::ui::Widget*>(button)) b->setBright(true);
        });
    });
}

void BigWheelScene::layoutRecord() {
    if (m_recordCells.empty()) return;
    eng::Node* grid = m_recordCells.front()->getParent();
    if (!grid) return;
    float x0 = m_recordCells.front()->getPositionX();
    float w = grid->getContentSize().width;
    // Spaces the cells evenly with the same margin on both sides: a width of 600 and a first cell
    // at 50 give steps of 100 and a last cell at 550.
    for (size_t i = 1; i < m_recordCells.size(); ++i)
        m_recordCells[i]->setPositionX(x0 + static_cast<float>(i) * (w - 2 * x0) / 5);
}

void BigWheelScene::updateRecordsInfo(const char* bytes, int count) {
    m_records.clear();
    // The cast keeps bytes of 128 and more positive, so they can be compared with child tags and
    // stay apart from the -1 that updateRecords uses for an empty cell.
    for (int i = 0; i < count && i < 6; ++i) m_records.push_back(static_cast<unsigned char>(bytes[i]));
}

void BigWheelScene::updateRecords() {
    for (size_t i = 0; i < m_recordCells.size(); ++i) {
        int v = i < m_records.size() ? m_records[i] : -1;
        // A cell shows the child whose tag equals the stored result and hides its other children.
        for (eng::Node* c : m_recordCells[i]->getChildren()) c->setVisible(c->getTag() == v);
    }
}

void BigWheelScene::updateLastRed7Second() {
    setText(getNode(8), fmtInt("lottery_last_red7_info_format", m_red7 / 60));
}

void BigWheelScene::updatePrizePool() {
    // From 100000 the pool is shown in ten thousands with its fraction: 125000 is passed as 12.5.
    if (m_pool >= 100000)
        setText(getNode(5), StringHelper::FormatOne(text("lottery_prizepool_mt10000_format"),
                                                    static_cast<double>(m_pool) / 10000.0));
    else
        setText(getNode(5), StringHelper::FormatOne(text("lottery_prizepool_lt10000_format"), m_pool));
}

void BigWheelScene::updateHappiness() {
    setText(getNode(3), StringHelper::format("%.2f%%", static_cast<double>(m_happiness)));
}

void BigWheelScene::setBetTotal(int v) {
    if (v < 100000)
        setText(getNode(6), fmtInt("lottery_betsum_lt10000_format", v));
    else
        setText(getNode(6), StringHelper::FormatOne(text("lottery_betsum_mt10000_format"), v / 10000.0));
}

// Puts a progress bar in place of each of the five images on both sides. The bar takes over tag,
// anchor and position, so updateFengchePg can find it by number; a missing image is passed over.
void BigWheelScene::initFengchePg() {
    eng::Node* panel = find(m_root, "Panel_fengchepg");
    for (const char* holderName : {"Image_l", "Image_r"}) {
        eng::Node* holder = find(panel, holderName);
        if (!holder) continue;
        for (int t = 1; t <= 5; ++t) {
            auto* image = dynamic_cast<eng::ui::ImageView*>(holder->getChildByTag(t));
            if (!image) continue;
            eng::Sprite* sprite = NodeHelper::CreateSprite(image);
            eng::ProgressTimer* bar = sprite ? eng::ProgressTimer::create(sprite) : nullptr;
            if (!bar) continue;
            bar->setType(eng::ProgressTimer::Type::BAR);
            bar->setMidpoint(eng::Vec2(1, 0));
            bar->setAnchorPoint(image->getAnchorPoint());
            bar->setPosition(image->getPosition());
            bar->setTag(t);
            bar->setPercentage(0);
            image->removeFromParent();
            holder->addChild(bar);
        }
    }
}

void BigWheelScene::updateFengchePg() {
    if (m_chargeShown == m_chargeTarget) return;
    eng::Node* panel = find(m_root, "Panel_fengchepg");
    std::vector<std::pair<int, float>> run;  // bar tag, percentage
    // Rising from 2 to 5 fills bars 3, 4 and 5; falling from 5 to 1 empties 5, 4, 3 and 2. Each
    // starts 0.4 seconds after the one before, so they run in turn.
    if (m_chargeTarget > m_chargeShown)
        for (int t = m_chargeShown + 1; t <= m_chargeTarget; ++t) run.emplace_back(t, 100.f);
    else
        for (int t = m_chargeShown; t >= m_chargeTarget + 1; --t) run.emplace_back(t, 0.f);
    for (size_t k = 0; k < run.size(); ++k)
        for (const char* holderName : {"Image_l", "Image_r"}) {
            eng::Node* holder = find(panel, holderName);
            eng::Node* bar = holder ? holder->getChildByTag(run[k].first) : nullptr;
            if (!bar) continue;
            bar->stopActionByTag(kTagBar);
            auto* seq = eng::Sequence::create({eng::DelayTime::create(0.4f * static_cast<float>(k)),
                                               eng::ProgressTo::create(0.4f, run[k].second)});
            seq->setTag(kTagBar);
            bar->runAction(seq);
        }
    // Updated at once, not when the bars have finished, so a repeated call with the same target
    // starts nothing.
    m_chargeShown = m_chargeTarget;
}

void BigWheelScene::initHeroRank() {
    eng::Node* holder = find(m_root, "Panel_recordrank");
    auto* model = find<eng::ui::Widget>(holder, "Panel_rankitemdef");
    auto* list = find<eng::ui::ListView>(m_root, "ListView_rank");
    if (model && list) {
        // removeFromParent could drop the last reference to the model; the retain keeps it alive
        // until the list has been given it.
        model->retain();
        model->removeFromParent();
        list->setItemModel(model);
        model->release();
        list->setItemsMargin(6);
    }
    m_heroRefresh = [this] { refreshHeroRank(); };
    auto cb = std::make_unique<MsgDispatcher::Callback>(
        [this](const KConnectProto::packs&, const CSProto::packs& p) {
            onHeroRank(p.Body<CSProto::CMD_LOTTERY_HERORANKSC>());
        });
    MsgDispatcher::getInstance()->addObserver(this, cb.get(), kProc, 604);
    // addObserver gets a bare pointer, so m_callbacks holds the object to keep that pointer valid.
    m_callbacks.push_back(std::move(cb));
}

void BigWheelScene::onHeroRank(const CSProto::CMD_LOTTERY_HERORANKSC& msg) {
    m_heroes.clear();
    for (int i = 0; i < std::min<int>(msg.heroes.count, 10); ++i) {
        const auto& h = msg.heroes.items[i];
        m_heroes.push_back({protoText(h.nickname), h.position, h.firstValue});
    }
    m_heroChanged = true;
    // The first list is drawn as soon as it comes. Later ones wait for settle, which calls
    // m_heroRefresh, so the list does not change in the middle of a spin.
    if (!m_heroShownOnce) {
        m_heroShownOnce = true;
        if (m_heroRefresh) m_heroRefresh();
    }
}

void BigWheelScene::refreshHeroRank() {
    if (!m_heroChanged) return;
    auto* list = find<eng::ui::ListView>(m_root, "ListView_rank");
    // Returns with m_heroChanged still set, so the next refresh tries again.
    if (!list) return;
    list->removeAllItems();
    for (const auto& h : m_heroes) {
        list->pushBackDefaultItem();
        eng::ui::Widget* item = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
        if (!item) continue;
        // Whole ten thousands above 99999: 123456 gives 12.
        std::string coins = h.coins > 99999
                                ? StringHelper::FormatOne(text("bigwheel_hero_rank_coin_w"), h.coins / 10000)
                                : StringHelper::FormatOne(text("bigwheel_hero_rank_coin"), h.coins);
        if (coins.size() > 255) coins.resize(255);
        eng::Color3B colour = h.rank == 1   ? eng::Color3B{255, 246, 0}
                              : h.rank == 2 ? eng::Color3B{220, 220, 220}
                              : h.rank == 3 ? eng::Color3B{220, 143, 0}
                                            : eng::Color3B{255, 255, 255};
        eng::Node* name = find(item, "Label_name");
        eng::Node* coin = find(item, "Label_coin");
        setText(name, std::to_string(h.rank) + ":" + StringHelper::DealUTF8StringWithMaxLen(h.name, 12));
        setText(coin, coins);
        for (eng::Node* label : {name, coin})
            if (label) {
                label->setColor(colour);
                label->setOpacity(255);
            }
    }
    list->refreshView();
    m_heroChanged = false;
}

void BigWheelScene::initOnlinePlayer() {
    auto* view = find<eng::ui::PageView>(m_root, "PageView_player");
    if (view) {
        view->setClippingEnabled(true);
        eng::ui::Layout* page = view->getPages().empty() ? nullptr : view->getPages().front();
        eng::Node* slot0 = page ? page->getChildByTag(0) : nullptr;
        eng::Node* root = slot0 ? slot0->getChildByName("Panel_root") : nullptr;
        // Slot 0 holds the model entry, which is cloned into slots 1 to 7. The page itself is
        // cloned after that, so m_pageTemplate already has its slots filled and hidden.
        if (auto* rootWidget = dynamic_cast<eng::ui::Widget*>(root))
            for (int k = 1; k <= 7; ++k)
                if (eng::Node* slot = page->getChildByTag(k)) {
                    slot->addChild(rootWidget->clone());
                    slot->setVisible(false);
                }
        show(slot0, false);
        if (page) {
            m_pageTemplate = page->clone();
            // Kept outside the scene tree, so it needs a reference of its own until the
            // destructor.
            if (m_pageTemplate) m_pageTemplate->retain();
        }
        view->addEventListener([this](eng::Ref*, eng::ui::PageView::EventType) { onPageTurned(); });
    }
    auto cb = std::make_unique<MsgDispatcher::Callback>(
        [this](const KConnectProto::packs&, const CSProto::packs& p) {
            onOnlinePage(p.Body<CSProto::CMD_SCENE_ONLINELIST_PAGESC>());
        });
    MsgDispatcher::getInstance()->addObserver(this, cb.get(), kProc, 605);
    m_callbacks.push_back(std::move(cb));
}

void BigWheelScene::onPageTurned() {
    auto* view = find<eng::ui::PageView>(m_root, "PageView_player");
    if (!view) return;
    long long cur = view->getCurPageIndex();
    // Pages are numbered from 1 in messages and from 0 in the view. On index 0 of 3 the request is
    // for page 2; on index 2 there is no next page to ask for.
    if (cur + 1 < m_totalPages && banker::wheelRequests().onlinePage)
        banker::wheelRequests().onlinePage(m_sceneId, static_cast<int16_t>(cur + 2));
}

void BigWheelScene::onOnlinePage(const CSProto::CMD_SCENE_ONLINELIST_PAGESC& msg) {
    int p = msg.paging.page;
    // p - 1 is used as a page index below, so 0 and negative numbers are turned away.
    if (p < 1) {
        banker::roomTrace("room BigWheelScene: online page " + std::to_string(p) + " ignored");
        return;
    }
    auto* view = find<eng::ui::PageView>(m_root, "PageView_player");
    if (!view) return;
    eng::ui::Layout* page = view->getPage(p - 1);
    // A page already in the view is filled again; an absent one is made from the template.
    if (!page && m_pageTemplate) {
        page = dynamic_cast<eng::ui::Layout*>(m_pageTemplate->clone());
        if (page) view->insertPage(page, p - 1);
    }
    if (!page) return;
    int count = std::min<int>(msg.players.count, 8);
    for (int k = 0; k < 8; ++k) {
        eng::Node* slot = page->getChildByTag(k);
        if (!slot) continue;
        // A short page leaves its last slots hidden, also when they showed players before.
        if (k >= count) {
            slot->setVisible(false);
            continue;
        }
        const auto& acc = msg.players.items[k];
        if (eng::Node* portrait = find(slot, "Panel_protrait"))
            for (eng::Node* c : portrait->getChildren()) c->setVisible(c->getTag() == acc.portraitId);
        eng::Node* vip = find(slot, "Panel_vip");
        show(vip, acc.vipLevel != 0);
        setText(find(vip, "AtlasLabel_vipnum"), std::to_string(acc.vipLevel));
        setText(find(slot, "Label_name"),
                StringHelper::DealUTF8StringWithMaxLen(protoText(acc.nickname), 12));
        slot->setVisible(true);
    }
    // onPageTurned uses this to know whether another page can be asked for.
    m_totalPages = static_cast<uint16_t>(msg.paging.pageCount);
}

// ---- betting ------------------------------------------------------------------------------------

void BigWheelScene::initBetUnitCfg() {
    m_units.loadPlain(eng::FileUtils::getInstance().getDataFromFile("config/WindmillBetUnit.csv"));
}

void BigWheelScene::initBetLimitCfg() {
    m_limits.load(eng::FileUtils::getInstance().getDataFromFile("config/WindmillBetUpperLimit.csv"));
}

void BigWheelScene::initSelBetNumButton() {
    eng::Node* panel = find(m_root, "Panel_selbetnum");
    show(panel, false);
    eng::Node* bg = find(panel, "Panel_bg");
    onRelease(getNode(17), [this, panel] {
        show(panel, true);
        enable(getNode(17), false);
        playTimeline("showSelbetnum", nullptr);
    });
    onRelease(panel, [this] { closeSelBetNum(); });
    // Options are found by tags 1, 2, 3 and up; the first missing tag ends the search. The tag is
    // also the unit id.
    for (int t = 1; bg && bg->getChildByTag(t); ++t)
        onRelease(bg->getChildByTag(t), [this, t] { chooseBetUnit(t); });
    int picked = m_units.pickForCoins(banker::playerFacts().getCoin());
    setBetUnit(picked);
}

void BigWheelScene::closeSelBetNum() {
    eng::Node* panel = find(m_root, "Panel_selbetnum");
    if (!panel || !panel->isVisible()) return;
    playTimeline("hideSelbetnum", [this, panel] {
        // Tested when the timeline ends, not when it starts: if betting has closed by then the
        // button stays disabled.
        if (m_status == kBetting) enable(getNode(17), true);
        panel->setVisible(false);
    });
}

void BigWheelScene::chooseBetUnit(int id) {
    long long units = 0;
    // Bets are counted in units, so a new unit reprices those already placed: 3 units at 100 cost
    // 300, at 1000 they cost 3000. The total is compared with the snapshot, as the shown balance
    // already has the bets taken off.
    for (int i = 0; i < kAreas; ++i) units += m_book.bet(i);
    // The own total as if the unit were selected, in 64 bits.
    long long total = units * m_units.coinsOf(id);
    if (m_book.snapshot() < total) {
        // Sets the old unit again to bring its highlight back.
        setBetUnit(m_betUnitId);
        closeSelBetNum();
        toast(text("bigwheel_switch_bet_unit_fail"));
        return;
    }
    setBetUnit(id);
    closeSelBetNum();
}

void BigWheelScene::setBetUnit(int id) {
    if (eng::Node* bg = find(find(m_root, "Panel_selbetnum"), "Panel_bg"))
        for (eng::Node* option : bg->getChildren())
            show(find(option, "Image_highlight"), option->getTag() == id);
    m_betUnitId = id;
    // The book needs the new price before updateBetSum works out the total and the coins left.
    m_book.setCostPerUnit(getBetCoinNum());
    long long coins = getBetCoinNum();
    // The format takes an int, so larger values are held at 2147483647.
    setText(find(getNode(17), "Label_num"),
            fmtInt("lottery_num_per_bet_format", static_cast<int>(std::min<long long>(coins, 2147483647LL))));
    updateBetSum(true);
}

void BigWheelScene::showLimitToast() {
    int limit = getBetLimit();
    std::string limitText = limit > 100000 ? fmtInt("unit_wan_format", limit / 10000) : std::to_string(limit);
    int vip = banker::playerFacts().getVip();
    if (vip < 1) {
        toast(StringHelper::FormatOne(text("commom_movethan_bet_limit_alert_not_vip"), limitText));
    } else {
        const char* f = text("commom_movethan_bet_limit_alert_vip");
        // The text must take an integer and a string in that order; otherwise no toast is shown.
        if (StringHelper::FormatTakes(f, {FormatArg::Int, FormatArg::String}))
            toast(StringHelper::format(f, vip, limitText.c_str()));
    }
}

bool BigWheelScene::addBetCoin(int units, int area, bool sync) {
    if (!m_book.validArea(area)) return false;
    // Checks the cost of the added units alone: the shown balance already has the earlier bets
    // taken off by updateBetSum.
    long long cost = static_cast<long long>(units) * getBetCoinNum();
    if (m_book.shown() < cost) {
        MsgBoxUI::showQuickRechargeMsgBox(cost, GoodsManager::kMoney);
        setAutoBetTimes(0);
        return false;
    }
    long long before = m_book.bet(area);
    bool kept = setBetCoin(before + units, area, sync);
    // At the cap nothing more is placed: the tap fails as at the limit.
    return kept && m_book.bet(area) > before;
}

// units is the new amount for the area, not an addition. The book may cut it to the limit, so the
// label is written from the book and not from the argument. Returns true when the amount was kept
// as given.
bool BigWheelScene::setBetCoin(long long units, int area, bool sync) {
    if (!m_book.validArea(area)) return false;
    auto outcome = m_book.setBet(area, units, getBetLimit());
    if (outcome == BetBook::SetOutcome::CappedAtLimit) showLimitToast();
    setText(find(m_root, kAreaLabels[area]), std::to_string(m_book.bet(area)));
    if (sync) updateBetSum(true);
    return outcome == BetBook::SetOutcome::Kept;
}

void BigWheelScene::clearBetCoin() {
    for (int i = 0; i < kAreas; ++i) setBetCoin(0, i, false);
    // One update after the loop replaces one per area. false leaves the balance label as it is.
    updateBetSum(false);
}

void BigWheelScene::updateBetSum(bool updateCoin) {
    long long total = m_book.totalCoins();
    // setBetTotal takes an int; the clamp keeps a larger total from wrapping.
    setBetTotal(static_cast<int>(std::clamp<long long>(total, INT32_MIN, INT32_MAX)));
    if (updateCoin) setCoin(m_book.coinsLeft());
    m_wire.requestSend(now(), m_clock.betEnd());
}

void BigWheelScene::setBetCoinWithServer(uint32_t round, const CSProto::PROPERTY* bets, int count) {
    // A list that checkBets refuses for its round leaves the bets untouched.
    if (!m_wire.checkBets(round)) return;
    // The last entry of an area counts; an area without one has none.
    std::vector<long long> units(kAreas, 0);
    for (const auto& e : m_wire.readOwn(bets, count)) units[static_cast<size_t>(e.area)] = e.value;
    for (int area = 0; area < kAreas; ++area) setBetCoin(units[static_cast<size_t>(area)], area, false);
    updateBetSum(true);
}

void BigWheelScene::updateLastCoinData() {
    m_lastStore.save(m_book);
}

void BigWheelScene::setBetCoinByLastData() {
    // The last bets are kept in units and priced at the present unit. The check covers the whole
    // sum, even where areas keep their own bet.
    long long cost = m_book.lastSum() * getBetCoinNum();
    if (m_book.shown() < cost) {
        MsgBoxUI::showQuickRechargeMsgBox(cost, GoodsManager::kMoney);
        setAutoBetTimes(0);
        return;
    }
    for (int i = 0; i < kAreas; ++i) {
        long long own = m_book.bet(i);
        // An area with a bet keeps it, an empty one takes the last amount: last bets 2 and 3 with
        // own bets 1 and 0 become 1 and 3.
        setBetCoin(own > 0 ? own : m_book.last(i), i, false);
    }
    updateBetSum(true);
}

void BigWheelScene::setAutoBetTimes(int rounds) {
    m_autoBet.set(rounds);
    eng::Node* panel = find(m_root, "Panel_autobet");
    show(panel, m_autoBet.left() >= 1);
    if (m_autoBet.left() >= 1)
        setText(find(panel, "Label_autobetsurplustimes"), fmtInt("autobet_alert", m_autoBet.left()));
}

void BigWheelScene::setCoin(long long coins) {
    // While this holds, the label and the book's shown balance both stay as they are.
    if (banker::playerFacts().getWaitPaySuccEnd()) return;
    if (coins < 0) coins = 0;
    eng::Node* label = getNode(2);
    // A running count on the label would overwrite the text set here.
    if (label) label->stopActionByTag(kTagCoin);
    setText(label, StringHelper::Lltoa(coins));
    // addBetCoin and setBetCoinByLastData test this value, so their check agrees with what the
    // player sees.
    m_book.setShown(coins);
}

void BigWheelScene::onCredit(long long coins) {
    // In the other statuses the credit is not added to the book; enterBetting picks up the
    // player's balance with a new snapshot.
    if (m_status != kWaiting && m_status != kBetting) return;
    m_book.credit(coins);
    setCoin(m_book.coinsLeft());
}

void BigWheelScene::initBetButton() {
    eng::Node* panel = find(m_root, "Panel_betbuttons");
    if (!panel) return;
    int area = 0;
    for (eng::Node* child : panel->getChildren()) {
        auto* button = dynamic_cast<eng::ui::Button*>(child);
        if (!button) continue;
        // Areas are numbered by the order of the buttons in the panel, and children that are not
        // buttons use up no number. The tag serves just for the sound: tag 0 plays sgj_bt1.
        const int local = area++;
        const int tag = button->getTag();
        m_betButtons.push_back(button);
        m_betControls.push_back(button);
        button->setTouchEnabled(true);
        banker::HoldRepeater::attach(
            button, {0.5f, 0.08f, kTagHold},
            {[this] { return m_status == kBetting; }, [this, local] { return addBetCoin(1, local, true); },
             [tag] {
                 eng::Audio::getInstance().playEffect("music/sgj_bt" + std::to_string(tag + 1) + ".ogg");
             },
             [this] { updateBetSum(true); }});
    }
}

void BigWheelScene::initOtherButtons() {
    // These join the bet buttons in m_betControls, which updateButtonStatus switches together.
    for (int id : {17, 18, 19})
        if (auto* w = dynamic_cast<eng::ui::Widget*>(getNode(id))) m_betControls.push_back(w);
    m_backButton = find<eng::ui::Widget>(find(m_root, "Panel_top"), "Button_back");
    onRelease(m_backButton, [this] { lightOff(); });
    onRelease(find(find(m_root, "Panel_top"), "Button_recharge"), [this] { openMall(); });
    onRelease(getNode(18), [this] { setBetCoinByLastData(); });
    listenBackKey([this] { lightOff(); });
}

void BigWheelScene::initSelAutoBetTimebutton() {
    eng::Node* chooser = find(m_root, "Panel_selautobettimes");
    show(chooser, false);
    setAutoBetTimes(0);
    eng::Node* bg = find(chooser, "Panel_bg");
    onRelease(getNode(19), [this, chooser] {
        // Opening the chooser ends a running auto-bet, so nothing is left of it if no option is
        // picked.
        setAutoBetTimes(0);
        show(chooser, true);
        enable(getNode(19), false);
        playTimeline("showSelbettimes", nullptr);
    });
    for (int t = 1; t <= 3; ++t)
        onRelease(bg ? bg->getChildByTag(t) : nullptr, [this, bg, t] {
            for (int k = 1; k <= 3; ++k) show(find(bg->getChildByTag(k), "Image_highlight"), k == t);
            chooseAutoBet(t);
            closeAutoBetChooser();
            // Auto-bet takes effect in the current round as well, unless the player has already
            // bet in it.
            if (!m_book.hasBetThisRound()) setBetCoinByLastData();
        });
    onRelease(bg, [this, bg] {
        for (int k = 1; k <= 3; ++k) show(find(bg->getChildByTag(k), "Image_highlight"), false);
        setAutoBetTimes(0);
        closeAutoBetChooser();
    });
    onRelease(find(m_root, "Button_autobetcancel"), [this] { setAutoBetTimes(0); });
}

void BigWheelScene::closeAutoBetChooser() {
    eng::Node* chooser = find(m_root, "Panel_selautobettimes");
    if (!chooser || !chooser->isVisible()) return;
    playTimeline("hideSelbettimes", [this, chooser] {
        // The button needs stored last bets as well as the betting status.
        if (m_status == kBetting) enable(getNode(19), m_book.hasLastBets());
        chooser->setVisible(false);
    });
}

void BigWheelScene::updateButtonStatus() {
    bool betting = m_status == kBetting;
    for (auto* w : m_betControls) enable(w, betting);
    if (betting) {
        bool last = m_book.hasLastBets();
        // Corrects the loop above: repeating and auto-bet stay disabled without last bets to
        // place.
        for (int id : {18, 19}) enable(getNode(id), last);
    }
}

void BigWheelScene::initData() {
    m_book.clearBets();
    // Loaded after the clearing, so the stored bets are in the book when the buttons ask for them.
    m_lastStore.load(m_book);
    m_book.setSnapshot(banker::playerFacts().getCoin());
    setText(getNode(0), StringHelper::DealUTF8StringWithMaxLen(banker::playerFacts().getName(), 12));
    setText(getNode(1), std::to_string(banker::playerFacts().getVip()));
    setCoin(banker::playerFacts().getCoin());
}

// ---- messages -----------------------------------------------------------------------------------

void BigWheelScene::initMsg() {
    observeCommonMessages();
    auto add = [this](int cmd, std::function<void(const CSProto::packs&)> fn) {
        observe(cmd, std::move(fn));
    };
    add(600,
        [this](const CSProto::packs& p) { setBetTotal(p.Body<CSProto::CMD_LOTTERY_BET_ONSC>().betTotal); });
    add(602, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_LOTTERY_REFRESHDATASC>().data;
        m_pool = m.prizePool;
        setStatusByServer(m.status);
        // The pool is stored in any status but drawn here while betting; during a spin it waits
        // for settle.
        if (m_status == kBetting) updatePrizePool();
    });
    add(606, [this](const CSProto::packs& p) {
        onOwnBetsRefresh(p.Body<CSProto::CMD_LOTTERY_REFRESH_SELF_BETSC>());
    });
    add(603, [this](const CSProto::packs& p) { onRoundEnd(p.Body<CSProto::CMD_LOTTERY_ROUND_ENDSC>()); });
}

// ---- chat and tutorial --------------------------------------------------------------------------

void BigWheelScene::initEmoji() {
    auto* field = find<eng::ui::TextField>(m_root, "TextField");
    auto* panel = find<eng::ui::Layout>(m_root, "Panel_emoji");
    if (field && panel) {
        m_emoji = EmojiUI::createNormal(field);
        if (m_emoji) panel->addChild(m_emoji);
    }
    std::vector<eng::Node*> movers;
    if (auto* chat = find(m_root, "Panel_chat")) movers.push_back(chat);
    NodeHelper::BindingChatWidgets(
        movers, find<eng::ui::ScrollView>(m_root, "ScrollView_input"),
        find<eng::ui::Widget>(m_root, "Panel_detach"), field, find<eng::ui::Button>(m_root, "Button_send"),
        find<eng::ui::Button>(m_root, "Button_biaoqing"), panel, m_emoji,
        find<eng::ui::Layout>(m_root, "Panel_emojimask1"), find<eng::ui::Layout>(m_root, "Panel_emojimask2"),
        [this] { sendChat(); }, m_resetChatInput, m_closeEmoji, nullptr, nullptr, eng::Color3B::WHITE);
    // The sending sign stays hidden until sendChat needs it.
    show(getNode(23), false);
}

void BigWheelScene::sendChat() {
    auto* field = find<eng::ui::TextField>(m_root, "TextField");
    if (!field || field->getString().empty()) return;
    auto& req = banker::wheelRequests();
    // A true result clears the input at once. Otherwise the text stays and the sending sign shows
    // for at most five seconds, until ownLineEchoed or chatRefused hides it.
    if (req.chat && req.chat(field->getString())) {
        if (m_resetChatInput) m_resetChatInput();
        return;
    }
    eng::Node* sending = getNode(23);
    show(sending, true);
    // The timer of an earlier line would hide the sign too soon for this one.
    stopActionByTag(kTagSending);
    auto* hide = eng::Sequence::create(
        {eng::DelayTime::create(5.f), eng::CallFunc::create([sending] { show(sending, false); })});
    hide->setTag(kTagSending);
    runAction(hide);
}

void BigWheelScene::ownLineEchoed() {
    if (m_resetChatInput) m_resetChatInput();
    show(getNode(23), false);
    stopActionByTag(kTagSending);
}

// Leaves the typed text in place, unlike ownLineEchoed, so it can be sent again.
void BigWheelScene::chatRefused() {
    show(getNode(23), false);
    stopActionByTag(kTagSending);
}

std::vector<eng::ui::Button*> BigWheelScene::guidePassThrough() const {
    std::vector<eng::ui::Button*> buttons;
    if (auto* back = find<eng::ui::Button>(find(m_root, "Panel_top"), "Button_back")) buttons.push_back(back);
    return buttons;
}

// ---- registration -------------------------------------------------------------------------------

void registerBigWheelScene() {
    auto& req = banker::wheelRequests();
    // A table that already has a bet request is kept whole, so requests put in beforehand are not
    // replaced, and registering twice changes nothing in it.
    if (!req.bet) {
        req.bet = &MsgHelper::SendBetOnLottery;
        banker::fillCommonRequests(req);
        req.onlinePage = [](int32_t room, int16_t page) { MsgHelper::SendGetOnlinelistLottery(room, page); };
    }
    ServiceRegistry::get().games.enterBigWheel =
        banker::enterHandler<BigWheelScene, CSProto::CMD_LOTTERY_ENTERSC>();
}
