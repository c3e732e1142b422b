/*
 * Runs the part of a betting room that its scenes share: loading, entering and leaving, the
 * round's course, chat, coins and the banker panel. Control goes through setStatus, which server
 * messages, the clock read in update and finished animations call; it records the status, then
 * runs the handler registered for it, which may move on to a further status. The round id, the map
 * id and the bet book are shared by the helpers for sending, storing and settling bets. Once
 * backToHall has set m_leaving, no further status is begun.
 */
#include "games/banker/RoomShape.h"

#include <algorithm>

#include "core/DataManager.h"
#include "core/GameText.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "core/TalkingDataHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "games/banker/BetToasts.h"
#include "games/banker/RoomNodes.h"
#include "games/banker/RoomPorts.h"
#include "games/room/ShopOpener.h"
#include "net/MsgDispatcher.h"
#include "ui/MsgBoxUI.h"
#include "ui/NewGuide.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace banker {

// The wire is given functions and not values, so it sees the round id, the bet unit and the open
// state as they are at the moment it asks, not as they were at construction.
RoomShape::RoomShape(const RoomDescription& desc, BetBookConfig bookConfig, int countUpTag)
    : m_desc(desc),
      m_widgets(desc),
      m_book(bookConfig),
      m_lastStore(desc.lastBetKey, desc.lastBetAsInt),
      m_wire(desc, m_book, this,
             {[this] { return m_roundId; }, [this] { return m_betUnitId; }, [this] { return takesBetsNow(); },
              [this] { roundIdError(); }}),
      m_chat(desc),
      m_settle(desc, countUpTag),
      m_bankerPanel(desc, m_banker, m_widgets, kBankerCoinTag) {}

// The dispatcher was given raw pointers to callbacks that m_callbacks owns, and those callbacks
// capture this. They must be deregistered before the members are destroyed.
RoomShape::~RoomShape() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    eng::EventDispatcher::getInstance().removeListenersForOwner(this);
}

std::string RoomShape::readTable(const char* path) {
    return eng::FileUtils::getInstance().getDataFromFile(path);
}

eng::TimelineAction* RoomShape::timeline(const char* name) const {
    return eng::TimelineManager::getInstance()->getTimeline(m_desc.timeline, name);
}

// The panel is hidden even when the animation file yields no widget; playCloseCountdown shows it
// again when betting closes.
void RoomShape::initCountdownPanel() {
    eng::Node* panel = named("Panel_countdown");
    if (!panel) return;
    if (eng::ui::Widget* anim =
            eng::ui::LayoutReader::getInstance()->widgetFromFile("publish/CountdownAnim_1.csb"))
        panel->addChild(anim);
    panel->setVisible(false);
}

// The line counts as taken without an echo only when a chat request is set and returns true; with
// an empty request the result is false.
void RoomShape::bindChatBar(int sendingTag) {
    m_chatBar.bind(m_root, this, named("Panel_sending"), sendingTag, [this](const std::string& line) {
        auto& req = requests();
        return req.chat && req.chat(line);
    });
}

// The layout is centred vertically: 640 high in a window of 720 it sits at y 40, and at 800 high
// it sits at -40, cut equally at top and bottom. On failure m_root stays null and the widget table
// gets no root.
bool RoomShape::loadLayout() {
    m_root = NodeHelper::CreateWidgetFromFile(m_desc.layout);
    if (!m_root) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_root->setPosition(eng::Vec2(0, (win.height - m_root->getContentSize().height) / 2));
    addChild(m_root);
    m_widgets.setRoot(m_root);
    return true;
}

// The guide comes last because initNewGuide gives up when m_betButtons is empty; the buttons have
// to be collected by the time roomEntered returns.
void RoomShape::onEnter() {
    updateDesignResolutionSize(false);
    eng::Scene::onEnter();
    enterRoom();
    roomEntered();
    initNewGuide();
}

void RoomShape::onExit() {
    eng::Scene::onExit();
    exitRoom();
    m_settle.countUp().forgetSound();
    roomLeft();
}

void RoomShape::initNewGuide() {
    // The tag test keeps a second guide from being made when the scene is entered again. The test
    // for empty buttons also covers guideHintY, which takes the first button without checking.
    if (m_desc.tutorialBit < 0 || NewGuide::isStepDone(m_desc.tutorialBit) || m_betButtons.empty() ||
        getChildByTag(NewGuide::kTag))
        return;
    NewGuide* guide = NewGuide::create();
    if (!guide) return;
    guide->setCanClickBtn(m_betButtons);
    guide->setCanClickBtnOt(guidePassThrough());
    guide->setHintPositionY(guideHintY());
    guide->createMode();
    updateGuideStatus();
}

std::vector<eng::ui::Button*> RoomShape::guidePassThrough() const {
    std::vector<eng::ui::Button*> buttons;
    for (const char* name : {"Button_back", "Button_recharge"})
        if (auto* b = nodes::find<eng::ui::Button>(m_root, name)) buttons.push_back(b);
    return buttons;
}

// Places the hint 5 above half the first button's height over its position: a button at y 100 and
// 60 high gives 135. The list must not be empty.
float RoomShape::guideHintY() const {
    const eng::ui::Button* first = m_betButtons.front();
    return first->getPositionY() + first->getContentSize().height / 2 + 5;
}

void RoomShape::enterRoom() {
    eng::Audio::getInstance().playBackgroundMusic(m_desc.music, true);
    DataManager::getInstance()->setNeedDealBackDown(true);
}

void RoomShape::exitRoom() {
    eng::Audio::getInstance().stopAllEffects();
    eng::Audio::getInstance().stopBackgroundMusic();
    DataManager::getInstance()->setNeedDealBackDown(false);
}

// The flag makes a second call do nothing and is set first, so status changes asked for from here
// on are refused. stopAllActions also ends the close countdown's fallback, the beeps, the result
// guard and a delayed opening, which all run on this scene.
void RoomShape::backToHall() {
    if (m_leaving) return;
    m_leaving = true;
    stopAllActions();
    auto& lobby = ServiceRegistry::get().lobby;
    eng::Scene* hall = lobby.createHallScene ? lobby.createHallScene() : nullptr;
    if (hall) eng::Director::getInstance()->replaceScene(hall);
}

// Reacts to the release of the key, and only while this scene is the running one, so a room lying
// under another scene ignores it. Passing this as owner lets the destructor remove the listener.
void RoomShape::listenBackKey(std::function<void()> leave) {
    eng::EventDispatcher::getInstance().addKeyListener(
        [this, leave = std::move(leave)](eng::KeyCode code, bool pressed) {
            if (!pressed && code == eng::KeyCode::KEY_BACK &&
                eng::Director::getInstance()->getRunningScene() == this)
                leave();
        },
        this);
}

void RoomShape::openExitBox(std::initializer_list<const char*> stopTimelines, std::function<void()> after) {
    MsgBoxUI* box = MsgBoxUI::createExitMsgBox();
    if (!box) return;
    // The names are copied into strings because the array behind an initializer_list ends with the
    // caller's expression, while the button callback runs later.
    std::vector<std::string> timelines(stopTimelines.begin(), stopTimelines.end());
    box->setButtonCallback([this, timelines, after = std::move(after)](MsgBoxUI::ButtonIndex button) {
        if (button != MsgBoxUI::kOk) return;
        for (const auto& name : timelines)
            if (auto* tl = eng::TimelineManager::getInstance()->getTimeline(m_desc.timeline, name.c_str()))
                tl->stop();
        roomTrace(std::string("room ") + m_desc.name + " leaves for the hall");
        // Leaving: a delayed opening of betting no longer runs.
        stopDelayedOpening();
        // Leaving by the box only sends the warp request and runs after; the change of scene is
        // not made here.
        auto& req = roomRequests(m_desc.requestsKey);
        if (req.warp) req.warp(1, 0, "");
        if (after) after();
    });
    if (!box->getParent()) addChild(box, box->getLocalZOrder());
    box->open();
}

void RoomShape::openMall() {
    room::openShop({this, UIBase::kNone, 100, -1, true});
}

// A missing timeline counts as one that has finished, so done still runs and a chain of steps does
// not stall. In that case done runs before this call returns.
void RoomShape::playTimeline(const char* name, std::function<void()> done) {
    if (auto* tl = eng::TimelineManager::getInstance()->getTimeline(m_desc.timeline, name)) {
        tl->play(std::move(done));
        return;
    }
    if (done) done();
}

// The order matters: the status is set while m_leaving is still false, as setStatus would
// otherwise refuse it, and backToHall comes last.
void RoomShape::roundIdError() {
    if (m_leaving) return;
    setStatus(m_desc.statuses.roundIdError);
    m_wire.reportRoundIdError(m_mapId, m_clock.secondsLeftByte(eng::Clock::wallSeconds()),
                              static_cast<uint32_t>(m_lastMsgId), m_lastMsgRound);
    nodes::toast(GameText::getInstance()->getText("return_hall_tip"));
    backToHall();
}

void RoomShape::enterRound(uint16_t map, uint32_t round, int cmd) {
    m_mapId = map;
    m_roundId = round;
    setLastMessage(cmd, round);
}

// Stores the rank without touching the panel; queueAt does the same and refreshes the shown rank
// too.
void RoomShape::queueNext(int position) {
    m_pendingRank = position;
    m_banker.setRank(position);
}

void RoomShape::queueAt(int position) {
    queueNext(position);
    setBeBankerRank(position);
}

void RoomShape::initBanker() {
    m_bankerPanel.bindList(m_root, [this](const char* name, std::function<void()> done) {
        playTimeline(name, std::move(done));
    });
}

// The next round's id must be in m_nextRoundId before this runs, because from here on it is the id
// that bets and round ends are checked against. Returning true from a status handler lets
// setStatus refresh the buttons.
bool RoomShape::enterBetting() {
    showCover(false, false);
    m_roundId = m_nextRoundId;
    m_settle.clear();
    return true;
}

// Expects the status to be closed already, since playCloseCountdown goes on to next only if it
// still is when the countdown ends. Bets still waiting in the wire are flushed before the book is
// stored as the last bets.
bool RoomShape::closeBetting(int next, int endTag, int beepTag, const char* countSound) {
    showCover(true, false);
    m_wire.flush();
    m_lastStore.save(m_book);
    closeAutoBetChooser();
    playCloseCountdown(named("Panel_countdown"), endTag, [this, next] { setStatus(next); });
    beepThreeTimes(countSound, beepTag);
    return true;
}

// Looks up the row for m_mapId, so enterRound has to have set the map first. A missing row is only
// traced and the room carries on.
void RoomShape::loadMapUnits(const char* file) {
    if (!m_units.loadMapRow(readTable(file), m_mapId))
        roomTrace(std::string("room ") + m_desc.name + ": no bet units for map " + std::to_string(m_mapId) +
                  ", a tap is 1 coin");
}

// The book learns who is banker before any bet is repeated, and the old bets are cleared before
// the last ones are put back; the other way round the clearing would wipe the repeated bets.
void RoomShape::startBetting() {
    m_book.setBanker(m_banker.isBanker());
    const bool repeat = m_autoBet.startBetting(m_banker.isBanker());
    setAutoBetTimes(m_autoBet.left());
    clearBetCoin();
    if (repeat) setBetCoinByLastData();
}

void RoomShape::rollTo(int rolling, int known) {
    setStatus(rolling);
    // The handler for rolling may itself have moved the room on, or the room may be leaving; known
    // is set only if rolling still stands, so a later status is not overwritten.
    if (m_status == rolling) setStatus(known);
}

// A room that was still betting is closed first and normally stays closed here, as the end of the
// close countdown takes it further. A room already rolling goes straight to known, and one that
// was waiting passes through rolling on the way, after startRound if openFirst is set.
void RoomShape::closeOnRoundEnd(int rolling, int known, bool openFirst) {
    if (m_status == m_desc.statuses.betting) setStatus(m_desc.statuses.closed);
    if (m_status == rolling) {
        setStatus(known);
    } else if (m_status == m_desc.statuses.waiting) {
        if (openFirst) startRound();
        rollTo(rolling, known);
    }
}

bool RoomShape::enterBankerBalance() {
    return showBankerBalance(
        m_bankerChange.bankrupt, named("Panel_bankruptcy"), [this] { updateBankerBalance(); },
        m_desc.statuses.settlement);
}

// settle may change the status before it returns. The result is then false, so setStatus does not
// refresh the buttons a second time for a status already left.
bool RoomShape::enterSettlement() {
    showCover(true, false);
    settle();
    return m_status == m_desc.statuses.settlement;
}

void RoomShape::leaveWithoutResult() {
    nodes::toast(GameText::getInstance()->getText("commom_getrelmsg_timeout"));
    backToHall();
}

void RoomShape::countEnteredBets() {
    m_book.credit(m_book.totalCoins());
    updateBetSum(true);
}

void RoomShape::updateBankerButton() {
    m_bankerPanel.updateButton(bankerSignUpShown());
}

void RoomShape::setBeBankerRank(int rank) {
    m_bankerPanel.setRank(rank);
}

void RoomShape::updateBankerList() {
    m_bankerPanel.updateList();
}

void RoomShape::updateBankerBalance() {
    m_bankerPanel.updateBalance(m_bankerChange, m_chat);
}

// Only Apply lets the caller use the result; Ignore drops it silently, and Error is passed to
// roundEndError before false is returned.
bool RoomShape::roundEndApplies(uint32_t round) {
    switch (m_wire.checkRoundEnd(round, m_roundId, m_status == m_desc.statuses.waiting)) {
        case RoundCheck::Ignore:
            return false;
        case RoundCheck::Error:
            roundEndError(round);
            return false;
        case RoundCheck::Apply:
            return true;
    }
    return false;
}

// The dispatcher gets a raw pointer while m_callbacks keeps ownership. Each callback is allocated
// on its own, so its address holds when the list grows, and it lives until the destructor has
// deregistered it.
void RoomShape::observe(int cmd, std::function<void(const CSProto::packs&)> fn) {
    constexpr int kProc = 96;
    auto cb = std::make_unique<MsgDispatcher::Callback>(
        [fn = std::move(fn)](const KConnectProto::packs&, const CSProto::packs& p) { fn(p); });
    MsgDispatcher::getInstance()->addObserver(this, cb.get(), kProc, cmd);
    m_callbacks.push_back(std::move(cb));
}

void RoomShape::playCloseCountdown(eng::Node* panel, int endTag, std::function<void()> next) {
    nodes::show(panel, true);
    auto done = [this, panel, next = std::move(next)] {
        nodes::show(panel, false);
        // A round end may have moved the status on during the countdown; next is then skipped, so
        // the room is not pulled back.
        if (m_status == m_desc.statuses.closed && next) next();
    };
    if (auto* tl = eng::TimelineManager::getInstance()->getTimeline("CountdownAnim_1.csb", "showCountdown")) {
        tl->play(done);
        return;
    }
    // Without the timeline a wait of 3 seconds stands in for it, as long as the three beeps last,
    // and the tag lets the wait be stopped.
    auto* seq = eng::Sequence::create({eng::DelayTime::create(3.f), eng::CallFunc::create(done)});
    seq->setTag(endTag);
    runAction(seq);
}

// A negative delay schedules nothing, 0 calls openNow before returning, and a delay of 2.5 runs
// openLater after 2.5 seconds. An earlier opening under the same tag is replaced, and m_openTag
// remembers the tag for stopDelayedOpening.
void RoomShape::openBettingWhenDue(int tag, const std::function<void()>& openNow,
                                   std::function<void()> openLater) {
    const double delay = m_clock.openDelay(eng::Clock::wallSeconds());
    if (delay < 0) return;
    if (delay == 0) {
        if (openNow) openNow();
        return;
    }
    m_openTag = tag;
    stopActionByTag(tag);
    auto* seq = eng::Sequence::create(
        {eng::DelayTime::create(static_cast<float>(delay)), eng::CallFunc::create(std::move(openLater))});
    seq->setTag(tag);
    runAction(seq);
}

void RoomShape::stopDelayedOpening() {
    if (m_openTag >= 0) stopActionByTag(m_openTag);
}

// Plays at 0, 1 and 2 seconds; a run still going under the tag is stopped first, so beeps do not
// overlap. The name is copied because the action outlives this call.
void RoomShape::beepThreeTimes(const char* sound, int tag) {
    stopActionByTag(tag);
    const std::string file = sound;
    auto* beep = eng::Repeat::create(
        eng::Sequence::create({eng::CallFunc::create([file] { eng::Audio::getInstance().playEffect(file); }),
                               eng::DelayTime::create(1.f)}),
        3);
    beep->setTag(tag);
    runAction(beep);
}

void RoomShape::observeCommonMessages() {
    observe(910, [this](const CSProto::packs& p) {
        onCredit(p.Body<CSProto::CMD_NOTIFY_CHARGESUCCSC>().coinsCredited);
    });
    observe(1603, [this](const CSProto::packs& p) {
        onCredit(p.Body<CSProto::CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC>().coinsCredited);
    });
    observe(209, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_NOTIFY_TOPWINNERSC>();
        m_topWinner.offer(m.roundId, m_roundId,
                          {m.winner.vipLevel, nodes::protoText(m.winner.nickname), m.winner.coinsWon,
                           nodes::protoText(m.winner.portraitUrl), true});
    });
    observe(904, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_CHATSC>();
        routeChat(
            m.channel, m.tableLine != 0, m.ownLine != 0,
            {0, m.senderId, nodes::protoText(m.name), nodes::protoText(m.text), m.vipLevel, m.attribute});
    });
    // History lines have echo fixed to false, so an old line of the player's own is not passed on
    // as the reply to one just sent.
    observe(207, [this](const CSProto::packs& p) {
        for (const auto& line : p.Body<CSProto::CMD_SCENE_HISTORY_CHATMSGSC>().lines)
            routeChat(line.channel, line.tableLine != 0, false,
                      {0, line.senderId, nodes::protoText(line.name), nodes::protoText(line.text),
                       line.vipLevel, line.attribute});
    });
    observe(101, [this](const CSProto::packs&) { chatRefused(); });
}

void RoomShape::routeChat(int kind, bool skip, bool echo, const RoomChatLine& line) {
    m_chat.route(kind, skip, echo, line, m_status, [this] { ownLineEchoed(); });
}

void RoomShape::updateGuideStatus() {
    if (auto* guide = dynamic_cast<NewGuide*>(getChildByTag(NewGuide::kTag)))
        guide->setVisible(takesBetsNow());
}

int RoomShape::getBetLimit() const {
    return m_limits.limitFor(playerFacts().getVip());
}

void RoomShape::initSelBetNumButton() {
    int picked = m_units.pickForCoins(playerFacts().getCoin());
    // An answer of 0 is ambiguous: it can be the unit with id 0 or no unit at all. It is used only
    // when a unit 0 exists; otherwise the current unit stays.
    if (picked != 0 || m_units.find(0)) setBetUnit(picked);
    nodes::onRelease(named("Button_switchbetunit"), [this] { setBetUnit(m_units.nextId(m_betUnitId)); });
}

void RoomShape::showBetToast(BetBook::AddOutcome outcome, long long amount) {
    if (showBetOutcome(outcome, amount, m_minCoins, getBetLimit(), playerFacts().getVip()))
        setAutoBetTimes(0);
}

void RoomShape::showLimitToast() {
    banker::showLimitToast(getBetLimit(), playerFacts().getVip());
}

// While a payment result is shown, both the label and the book's shown amount stay as they are.
// Negative amounts become 0.
void RoomShape::setCoin(long long coins) {
    if (playerFacts().getWaitPaySuccEnd()) return;
    if (coins < 0) coins = 0;
    nodes::setText(named("Label_minecoin"), StringHelper::Lltoa(coins));
    m_book.setShown(coins);
}

// The book is emptied before the stored last bets are loaded into it. The snapshot and the bottom
// coin label are set even when setCoin holds back during a payment result.
void RoomShape::initData() {
    m_book.clearBets();
    m_book.clearRoomTotals();
    m_lastStore.load(m_book);
    m_book.setSnapshot(playerFacts().getCoin());
    nodes::setText(named("Label_minename"),
                   StringHelper::DealUTF8StringWithMaxLen(playerFacts().getName(), 12));
    const long long coins = playerFacts().getCoin();
    setCoin(coins);
    setCoinBottom(coins);
    nodes::setText(named("AtlasLabel_minevip"), std::to_string(playerFacts().getVip()));
    setWinCoin(0, false, nullptr);
}

void RoomShape::setCoinBottom(long long coins) {
    nodes::setText(named("AtlasLabel_coin"), std::to_string(std::max(coins, 0LL)));
}

void RoomShape::bindAutoBetChooser(std::function<void()> opened, std::function<void()> closed,
                                   std::initializer_list<const char*> openButtons) {
    m_autoChooser.bind(
        m_root,
        {[this, opened = std::move(opened)] {
             setAutoBetTimes(0);
             if (opened) opened();
         },
         [this](int choice) {
             // Choosing a count repeats the last bets at once only if this round has none yet, so
             // they are not added on top of bets already placed.
             chooseAutoBet(choice);
             closeAutoBetChooser();
             if (!m_book.hasBetThisRound()) setBetCoinByLastData();
         },
         [this] {
             setAutoBetTimes(0);
             closeAutoBetChooser();
         },
         [this] { setAutoBetTimes(0); },
         [this](const char* name, std::function<void()> done) { playTimeline(name, std::move(done)); },
         std::move(closed)},
        openButtons);
}

// A handler returns true to have the buttons refreshed, and so does a status without a handler. A
// handler that has called setStatus itself can return false, because the inner call has already
// dealt with the newer status; showBankerBalance does so when the banker is not bankrupt.
void RoomShape::setStatus(int status) {
    if (!beginStatus(status)) return;
    statusBegun(status);
    auto handler = m_handlers.find(status);
    if (handler == m_handlers.end() || handler->second()) updateButtonStatus();
}

void RoomShape::update(float) {
    const time_t t = eng::Clock::wallSeconds();
    roundFrame(t);
    if (m_banker.keepAliveDue(t)) {
        auto& req = roomRequests(m_desc.requestsKey);
        if (req.keepAlive) req.keepAlive();
    }
    if (m_guideRefreshNextFrame) {
        m_guideRefreshNextFrame = false;
        updateGuideStatus();
    }
    m_chat.frame();
}

// The countdown is updated before the closing test, so the last second is shown before the room
// closes. The second test reads the status anew, as closing may have changed it in the same frame.
void RoomShape::roundFrame(time_t t) {
    if (m_status == m_desc.statuses.betting && m_clock.hasBetEnd()) {
        setCountDownSecond(m_clock.shownSecond(t));
        if (m_clock.closesAt(t)) setStatus(m_desc.statuses.closed);
    }
    if (m_status == m_desc.statuses.settlement && m_settle.due(t)) startRound();
}

bool RoomShape::beginStatus(int status) {
    if (m_leaving) return false;
    // Set before the guide, the trace and the handler run, so that they work with the new status.
    m_status = status;
    updateGuideStatus();
    roomTrace(std::string("room ") + m_desc.name + " status " + std::to_string(status));
    return true;
}

void RoomShape::showCover(bool rollMask, bool waitPanel) {
    nodes::show(named("Panel_rollmask"), rollMask);
    nodes::show(named("Panel_waitlastround"), waitPanel);
}

// The amount is capped before the cast to int: 3000000000 is reported as 2147483647. With no bet
// nothing is reported.
void RoomShape::reportCoinsUsed() {
    if (m_book.total() > 0)
        TalkingDataHelper::getInstance()->onUseCoin(
            static_cast<int>(std::min<long long>(m_book.totalCoins(), 2147483647LL)));
}

// The action does not look at the status when it fires, so it has to be stopped by its tag once
// the result is there; otherwise it would move the room to resultMissing.
void RoomShape::armResultGuard(int tag) {
    const int missing = m_desc.statuses.resultMissing;
    auto* guard = eng::Sequence::create({eng::DelayTime::create(m_clock.config().resultGuard),
                                         eng::CallFunc::create([this, missing] { setStatus(missing); })});
    guard->setTag(tag);
    runAction(guard);
}

// Without animation the sign picks the label: -250 shows 250 on the lose label and hides the win
// label, and 0 counts as a win. done is run only by way of the animated branch.
void RoomShape::setWinCoin(long long value, bool animate, std::function<void()> done) {
    auto* win = dynamic_cast<eng::ui::TextAtlas*>(named("AtlasLabel_wincoin"));
    auto* lose = dynamic_cast<eng::ui::TextAtlas*>(named("AtlasLabel_losecoin"));
    if (!animate) {
        eng::ui::TextAtlas* shown = value < 0 ? lose : win;
        nodes::show(shown, true);
        nodes::show(value < 0 ? static_cast<eng::Node*>(win) : lose, false);
        if (shown) shown->setString(std::to_string(magnitude(value)));
        return;
    }
    // The animated branch goes by which label is visible and not by the sign of value, so a plain
    // call has to have chosen the label before; countUpWin relies on this when it passes 0.
    m_settle.countUp().run(win && win->isVisible() ? win : lose, value, std::move(done));
}

void RoomShape::countUpWin(std::function<void(long long)> showCoins) {
    m_settle.countUp().run(dynamic_cast<eng::ui::TextAtlas*>(named("AtlasLabel_coin")),
                           playerFacts().getCoin(), nullptr);
    // Only this second count-up reports its end. The player's coins are read again at that moment,
    // so a credit that came in meanwhile is included.
    setWinCoin(0, true, [this, showCoins = std::move(showCoins)] {
        m_settle.countedUp(eng::Clock::wallSeconds());
        showCoins(playerFacts().getCoin());
    });
}

// Without bankruptcy the balance is updated before the status changes, and false is returned
// because setStatus has already refreshed the buttons. With it, the status and then the balance
// wait for the timeline, and true lets the current status refresh its buttons in the meantime. If
// the timeline is missing, both steps happen before this returns.
bool RoomShape::showBankerBalance(bool bankrupt, eng::Node* panel, std::function<void()> updateBalance,
                                  int next) {
    if (!bankrupt) {
        updateBalance();
        setStatus(next);
        return false;
    }
    nodes::show(panel, true);
    playTimeline("showBankruptcy", [this, panel, next, updateBalance = std::move(updateBalance)] {
        nodes::show(panel, false);
        setStatus(next);
        updateBalance();
    });
    return true;
}

}  // namespace banker
