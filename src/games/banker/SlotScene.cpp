#include "games/banker/SlotScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/DataManager.h"
#include "core/GameConfig.h"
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
#include "engine/KeyCodes.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/banker/HoldRepeater.h"
#include "games/banker/RoomPorts.h"
#include "games/room/ShopOpener.h"
#include "net/MsgHelper.h"
#include "ui/ChatHelper.h"
#include "ui/CustomActions.h"
#include "ui/CustomParticleWidget.h"
#include "ui/EmojiUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NewGuide.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"
#include "ui/UIBase.h"
#include "ui/WebImage.h"

using banker::BetBook;
using banker::RoundCheck;

namespace {

constexpr int kProc = 96;
const eng::Color3B kWhite{255, 255, 255};

const char* text(const char* key) { return GameText::getInstance()->getText(key); }

void toast(const std::string& line, float y = 0) {
    if (line.empty()) return;
    ToastUI::getInstance()->addMsg(line.c_str(), eng::Vec2(0, y), 42, kWhite);
}

std::string fmtInt64(const char* key, long long v) { return StringHelper::FormatOne(text(key), v); }

std::string fmtInt(const char* key, int v) {
    const char* f = text(key);
    if (!StringHelper::FormatTakes(f, {FormatArg::Int})) return std::to_string(v);
    return StringHelper::format(f, v);
}

time_t now() { return eng::Clock::wallSeconds(); }

ChatHelper::sChatInfo chatInfo(const SlotScene::ChatLine& line) {
    return ChatHelper::sChatInfo(static_cast<ChatHelper::ChatType>(line.type), line.senderId, line.name, line.text,
                                 static_cast<unsigned>(line.vip), static_cast<unsigned>(line.attribute));
}

// A protocol text up to its first zero (the server's texts count their terminating zero).
template <class T>
std::string textOf(const T& field) {
    std::string_view v = field.View();
    size_t zero = v.find('\0');
    return std::string(zero == std::string_view::npos ? v : v.substr(0, zero));
}

const char* kWidgetNames[] = {
    "Label_minename", "AtlasLabel_minevip", "Label_minecoin", "AtlasLabel_coin", "AtlasLabel_countdown",
    "AtlasLabel_betsum", "AtlasLabel_wincoin", "AtlasLabel_losecoin", "Label_onlinesum"};

const char* widgetName(int id) {
    if (id >= 0 && id <= 8) return kWidgetNames[id];
    switch (id) {
        case 10: return "Label_bankername";
        case 11: return "AtlasLabel_bankervip";
        case 12: return "Label_bankercoin";
        case 13: return "Label_bankersurplus";
        case 49: return "Button_rebet";
        case 50: return "Button_autobet";
        case 51: return "Button_autobet1";
        case 52: return "Button_letbanker";
        case 53: return "Button_bebankersmall";
        case 54: return "Button_bebanker";
        case 55: return "Panel_rollmask";
        case 57: return "Panel_sending";
        case 58: return "Panel_waitlastround";
        case 59: return "Panel_bankruptcy";
        case 60: return "Panel_countdown";
        case 61: return "Panel_eff_machine_countdown";
        default: return nullptr;
    }
}

eng::Node* findByName(eng::Node* node, const std::string& name) {
    if (!node) return nullptr;
    for (eng::Node* child : node->getChildren()) {
        if (child->getName() == name) return child;
        if (eng::Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

template <class T>
T* find(eng::Node* node, const char* name) {
    return dynamic_cast<T*>(findByName(node, name));
}

void setText(eng::Node* node, const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) t->setString(value);
    else if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node)) a->setString(value);
}

void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void enableWidget(eng::Node* node, bool enabled) {
    if (auto* w = dynamic_cast<eng::ui::Widget*>(node)) {
        w->setEnabled(enabled);
        w->setBright(enabled);
    }
}

void onRelease(eng::Node* node, std::function<void()> fn) {
    auto* w = dynamic_cast<eng::ui::Widget*>(node);
    if (!w) return;
    w->setTouchEnabled(true);
    w->addTouchEventListener([fn = std::move(fn)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) fn();
    });
}

std::string readTable(const char* path) {
    return eng::FileUtils::getInstance().getDataFromFile(path);
}

}  // namespace

SlotScene::SlotScene()
    : m_book(banker::BetBookConfig{}),
      m_banner(m_chat,
               [](const ChatLine& line, float& width) -> eng::Node* {
                   RichTextUI* label = ChatHelper::getInstance()->createRichText(chatInfo(line), 100000);
                   if (label) width = label->getRealitySize().width;
                   return label;
               }),
      m_runner(this, kTagLight, m_ring, banker::LightRunTiming{0.35f, 0.18f, 0.03f, 2},
               banker::LightStopTiming{0.03f, 0.18f, 0.35f, 4}) {}

SlotScene* SlotScene::create() {
    auto* scene = new (std::nothrow) SlotScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

SlotScene::~SlotScene() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    eng::EventDispatcher::getInstance().removeListenersForOwner(this);
    stopLoopSound();
}

bool SlotScene::init() {
    if (!eng::Scene::init()) return false;
    time_t started = now();
    updateDesignResolutionSize(false);
    for (const char* s : {"music/com_addcoin.ogg", "music/com_coinstop.ogg", "music/sgj_count.ogg", "music/sgj_start.ogg",
                          "music/sgj_loop.ogg", "music/sgj_end.ogg", "music/sgj_hit.ogg", "music/sjg_xh.ogg"})
        eng::Audio::getInstance().preloadEffect(s);
    m_root = NodeHelper::CreateWidgetFromFile(kLayoutFile);
    if (!m_root) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_root->setPosition(eng::Vec2(0, (win.height - m_root->getContentSize().height) / 2));
    addChild(m_root);
    setTag(kSceneTag);
    bindWidgets();
    m_sender = std::make_unique<banker::BetSender>(this, kTagSend, banker::SendTiming::fromConfig(),
                                                   [this] { return sendBets(); });
    initBetLimitCfg();
    for (int id = 0; id <= 2; ++id) getNode(id);
    initItem();
    initBouns();
    initBetButton();
    initOtherButtons();
    initEmoji();
    initEditView();
    initSelAutoBetTimebutton();
    initBonusRecord();
    initBanker();
    initCountdownPanel();
    show(getNode(57), false);
    initMsg();
    initData();
    m_banner.setPanel(find<eng::Node>(m_root, "Panel_msgbanner"));
    m_chatList.setList(find<eng::ui::ListView>(m_root, "ListView_chatrecord"), kChatCap, kTagChatScroll);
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
    m_w.rank = find<eng::Node>(m_root, "Label_tobebankerrank");
    m_w.bankerList = find<eng::Node>(m_root, "Panel_bankerlist");
    m_w.bankerPanel = find<eng::Node>(m_w.bankerList, "Panel_banker");
    m_w.noBanker = find<eng::Node>(m_w.bankerList, "Panel_nobanker");
    for (int i = 1;; ++i) {
        eng::Node* cell =
            find<eng::Node>(m_w.bankerList, StringHelper::format("Panel_rankcell%d", i).c_str());
        if (!cell) break;
        m_w.rankCells.push_back(
            {cell, find<eng::Node>(cell, "Label_name"), find<eng::Node>(cell, "Label_coin")});
    }
    m_w.portraitSlot = find<eng::Node>(m_root, "Panel_portaitbank");
    m_w.chatField = find<eng::ui::TextField>(m_root, "TextField");
    m_w.bingo = find<eng::Node>(m_root, "Panel_eff_bingo");
    m_w.chat = find<eng::Node>(m_root, "Panel_chat");
    m_w.bonusItems = find<eng::Node>(m_w.bingo, "Panel_bonusitem");
    m_w.bingoLogo = find<eng::Node>(m_w.bingo, "Panel_eff_bingo_logo");
    m_w.particles = find<eng::Node>(m_w.bingo, "Panel_pes");
    m_w.recordNew = find<eng::Node>(m_root, "Image_new");
}

eng::Node* SlotScene::getNode(int id) {
    auto it = m_nodes.find(id);
    if (it != m_nodes.end()) return it->second;
    const char* name = widgetName(id);
    eng::Node* node = name ? findByName(m_root, name) : nullptr;
    m_nodes[id] = node;
    return node;
}

eng::ui::Widget* SlotScene::firstAreaButton() const {
    return betButton(0);
}

eng::ui::Button* SlotScene::betButton(int area) const {
    for (auto* b : m_betButtons)
        if (b->getTag() == area) return b;
    return nullptr;
}

// ---- tables and chip -----------------------------------------------------------------------------

void SlotScene::initBetLimitCfg() { m_limits.load(readTable("config/VelkoBetUpperLimit.csv")); }

void SlotScene::initBetUnitCfg() {
    if (!m_units.loadMapRow(readTable("config/VelkoBetUnits.csv"), m_mapId))
        banker::roomTrace("room SlotScene: no bet units for map " + std::to_string(m_mapId) + ", a tap is 1 coin");
}

void SlotScene::initSelBetNumButton() {
    int picked = m_units.pickForCoins(banker::playerFacts().getCoin());
    if (picked != 0 || m_units.find(0)) setBetUnit(picked);
    onRelease(find<eng::Node>(m_root, "Button_switchbetunit"), [this] { setBetUnit(m_units.nextId(m_betUnitId)); });
}

void SlotScene::setBetUnit(int id) {
    m_betUnitId = id;
    setText(m_w.betUnit, fmtInt64("fruit_num_per_bet_format1_64", getBetCoinNum()));
    updateBetSum(true);
}

int SlotScene::getBetLimit() const { return m_limits.limitFor(banker::playerFacts().getVip()); }

// ---- betting -------------------------------------------------------------------------------------

void SlotScene::showBetToast(BetBook::AddOutcome outcome, long long amount) {
    switch (outcome) {
        case BetBook::AddOutcome::BelowMinimum:
            if (m_minCoins > 99999)
                toast(fmtInt64("bet_coin_not_enough_alert_w", m_minCoins / 10000));
            else
                toast(fmtInt64("bet_coin_not_enough_alert", m_minCoins));
            break;
        case BetBook::AddOutcome::NeedsRecharge:
            MsgBoxUI::showQuickRechargeMsgBox(amount, GoodsManager::kMoney);
            setAutoBetTimes(0);
            break;
        case BetBook::AddOutcome::PlacedAtLimit: showLimitToast(); break;
        default: break;
    }
}

void SlotScene::showLimitToast() {
    int limit = getBetLimit();
    std::string limitText = limit > 100000 ? fmtInt("unit_wan_format", limit / 10000) : std::to_string(limit);
    int vip = banker::playerFacts().getVip();
    if (vip < 1) {
        toast(StringHelper::FormatOne(text("commom_movethan_bet_limit_alert_not_vip"), limitText));
    } else {
        const char* f = text("commom_movethan_bet_limit_alert_vip");
        if (StringHelper::FormatTakes(f, {FormatArg::Int, FormatArg::String}))
            toast(StringHelper::format(f, vip, limitText.c_str()));
    }
}

bool SlotScene::addBetCoin(long long amount, int area, bool sync) {
    m_book.setBanker(m_banker.isBanker());
    auto outcome = m_book.addBet(area, amount, m_canBet, getBetLimit());
    showBetToast(outcome, amount);
    if (outcome == BetBook::AddOutcome::BelowMinimum || outcome == BetBook::AddOutcome::NeedsRecharge) return false;
    if (m_book.validArea(area)) setText(m_w.mine[area], StringHelper::GetBetTextFormat(m_book.bet(area)));
    if (sync) updateBetSum(true);
    return true;
}

bool SlotScene::setBetCoin(long long value, int area, bool sync) {
    m_book.setBanker(m_banker.isBanker());
    auto outcome = m_book.setBet(area, value, getBetLimit());
    if (outcome == BetBook::SetOutcome::RefusedBanker) return false;
    if (outcome == BetBook::SetOutcome::CappedAtLimit) showLimitToast();
    setText(m_w.mine[area], StringHelper::GetBetTextFormat(m_book.bet(area)));
    if (sync) updateBetSum(true);
    return outcome == BetBook::SetOutcome::Kept;
}

void SlotScene::clearBetCoin() {
    for (int i = 0; i < kAreas; ++i) setBetCoin(0, i, false);
    updateBetSum(false);
}

void SlotScene::updateBetSum(bool updateCoin) {
    m_book.setBanker(m_banker.isBanker());
    long long total = m_book.total();
    setBetTotal(total);
    if (updateCoin) {
        long long coins = m_book.coinsLeft();
        setCoin(coins);
        setCoinBottom(coins);
    }
    if (m_sender) m_sender->request(now(), m_clock.betEnd());
}

bool SlotScene::sendBets() {
    auto bets = m_book.positiveBets();
    if (bets.empty()) return false;
    int ids[kAreas];
    long long amounts[kAreas];
    int n = 0;
    std::string line = "room SlotScene bet round " + std::to_string(m_roundId) + " unit " + std::to_string(m_betUnitId);
    for (const auto& [area, amount] : bets) {
        ids[n] = getServerBetIndex(area);
        amounts[n] = amount;
        line += " " + std::to_string(ids[n]) + ":" + std::to_string(amount);
        ++n;
    }
    auto& req = banker::fruitRequests();
    if (req.bet) req.bet(ids, amounts, n, static_cast<uint8_t>(m_betUnitId), m_roundId);
    banker::roomTrace(line);
    return true;
}

void SlotScene::setBetTotal(long long total) {
    setText(getNode(5), std::to_string(BetBook::displayedTotal(total)));
}

void SlotScene::setBetData(uint32_t round, const CSProto::PROPERTY* bets, int count) {
    switch (banker::checkBetRound(round, m_roundId)) {
        case RoundCheck::Error: roundIdError(); return;
        case RoundCheck::Ignore: return;
        case RoundCheck::Apply: break;
    }
    clearBetCoin();
    for (int i = 0; i < count; ++i) {
        int area = bets[i].type - 31;
        if (!m_book.validArea(area)) {
            banker::roomTrace("room SlotScene: own bet on unknown area " + std::to_string(bets[i].type) + " ignored");
            continue;
        }
        setBetCoin(bets[i].value, area, false);
    }
    updateBetSum(true);
}

void SlotScene::setBetSumData(uint32_t round, const CSProto::PROPERTY* totals, int count) {
    switch (banker::checkBetRound(round, m_roundId)) {
        case RoundCheck::Error: roundIdError(); return;
        case RoundCheck::Ignore: return;
        case RoundCheck::Apply: break;
    }
    m_book.clearRoomTotals();
    for (int i = 0; i < kAreas; ++i) setText(m_w.sum[i], StringHelper::GetBetTextFormat(0));
    for (int i = 0; i < count; ++i) {
        int area = totals[i].type - 31;
        if (!m_book.validArea(area)) continue;
        m_book.setRoomTotal(area, totals[i].value);
        setText(m_w.sum[area], StringHelper::GetBetTextFormat(totals[i].value));
    }
}

void SlotScene::setBetCoinByLastData() {
    m_book.setBanker(m_banker.isBanker());
    auto outcome = m_book.repeatLast(m_canBet, getBetLimit());
    showBetToast(outcome, m_book.lastSum());
    if (outcome == BetBook::AddOutcome::BelowMinimum || outcome == BetBook::AddOutcome::NeedsRecharge) return;
    for (int i = 0; i < kAreas; ++i) setBetCoin(m_book.bet(i), i, false);
    updateBetSum(true);
}

void SlotScene::setAutoBetTimes(int rounds) {
    m_autoBet.set(rounds);
    show(m_w.autoPanel, m_autoBet.on());
    if (m_autoBet.on()) setText(m_w.autoLeft, fmtInt("autobet_alert", m_autoBet.left()));
    setText(m_w.autoAlert, fmtInt("fruit_auto_bet_format", m_autoBet.left()));
}

void SlotScene::chooseAutoBet(AutoBetTimes choice) { setAutoBetTimes(banker::AutoBet::leftAfterChoice(choice)); }

void SlotScene::onCredit(long long coins) {
    if (m_status != kWaiting && m_status != kBetting) return;
    m_book.credit(coins);
    long long left = m_book.coinsLeft();
    m_canBet = left >= m_minCoins;
    setCoin(left);
    setCoinBottom(left);
    m_book.setShown(left);
}

void SlotScene::setCoin(long long coins) {
    if (banker::playerFacts().getWaitPaySuccEnd()) return;
    if (coins < 0) coins = 0;
    setText(getNode(2), StringHelper::Lltoa(coins));
    m_book.setShown(coins);
}

void SlotScene::setCoinBottom(long long coins) { setText(getNode(3), std::to_string(std::max(coins, 0LL))); }

// ---- widgets and buttons ------------------------------------------------------------------------

void SlotScene::initBetButton() {
    eng::Node* panel = find<eng::Node>(m_root, "Panel_betbuttons");
    if (!panel) return;
    for (eng::Node* child : panel->getChildren()) {
        auto* button = dynamic_cast<eng::ui::Button*>(child);
        if (!button) continue;
        int area = button->getTag();
        m_betButtons.push_back(button);
        m_betControls.push_back(button);
        button->setTouchEnabled(true);
        banker::HoldRepeater::attach(
            button, {0.5f, 0.08f, kTagHold},
            {[this] { return m_status == kBetting; }, [this, area] { return addBetCoin(getBetCoinNum(), area, true); },
             [area] { eng::Audio::getInstance().playEffect("music/sgj_bt" + std::to_string(area + 1) + ".ogg"); },
             [this] { updateBetSum(true); }});
    }
}

void SlotScene::initOtherButtons() {
    if (auto* chip = find<eng::ui::Widget>(m_root, "Button_switchbetunit")) m_betControls.push_back(chip);
    for (int id : {49, 50, 51})
        if (auto* w = dynamic_cast<eng::ui::Widget*>(getNode(id))) m_betControls.push_back(w);
    m_backButton = find<eng::ui::Widget>(m_root, "Button_back");
    onRelease(m_backButton, [this] { popExitMsgBox(); });
    onRelease(find<eng::Node>(m_root, "Button_recharge"), [this] { openMall(); });
    onRelease(getNode(49), [this] { setBetCoinByLastData(); });
    onRelease(getNode(52), [] {
        if (banker::fruitRequests().quitBanker) banker::fruitRequests().quitBanker();
    });
    for (int id : {53, 54})
        onRelease(getNode(id), [] {
            if (banker::fruitRequests().signUpBanker) banker::fruitRequests().signUpBanker();
        });
    eng::EventDispatcher::getInstance().addKeyListener(
        [this](eng::KeyCode code, bool pressed) {
            if (!pressed && code == eng::KeyCode::KEY_BACK && eng::Director::getInstance()->getRunningScene() == this)
                popExitMsgBox();
        },
        this);
}

void SlotScene::popExitMsgBox() {
    MsgBoxUI* box = MsgBoxUI::createExitMsgBox();
    if (!box) return;
    box->setButtonCallback([](MsgBoxUI::ButtonIndex button) {
        if (button != MsgBoxUI::kOk) return;
        banker::roomTrace("room SlotScene leaves for the hall");
        if (banker::fruitRequests().warp) banker::fruitRequests().warp(1, 0, "");
    });
    if (!box->getParent()) addChild(box, box->getLocalZOrder());
    box->open();
}

void SlotScene::openMall() {
    room::openShop({this, UIBase::kNone, 100, -1, true});
}

void SlotScene::initSelAutoBetTimebutton() {
    eng::Node* chooser = find<eng::Node>(m_root, "Panel_selautobettimes");
    show(chooser, false);
    show(m_w.autoPanel, false);
    setAutoBetTimes(0);
    m_closeAutoChooser = [this, chooser] {
        if (!chooser || !chooser->isVisible()) return;
        playTimeline("hideSelbettimes", [this, chooser] {
            if (m_status == kBetting)
                for (int id : {50, 51}) enableWidget(getNode(id), true);
            chooser->setVisible(false);
        });
    };
    auto open = [this, chooser] {
        setAutoBetTimes(0);
        show(chooser, true);
        enableWidget(getNode(50), false);
        playTimeline("showSelbettimes", nullptr);
    };
    onRelease(getNode(50), open);
    onRelease(getNode(51), open);
    eng::Node* bg = find<eng::Node>(chooser, "Panel_bg");
    // The options' highlights, found once (null where missing).
    auto highlights = std::make_shared<std::vector<eng::Node*>>();
    for (int k = 1; k <= 3; ++k)
        highlights->push_back(find<eng::Node>(bg ? bg->getChildByTag(k) : nullptr, "Image_highlight"));
    for (int t = 1; t <= 3; ++t) {
        eng::Node* option = bg ? bg->getChildByTag(t) : nullptr;
        onRelease(option, [this, highlights, t] {
            for (int k = 1; k <= 3; ++k) show((*highlights)[k - 1], k == t);
            chooseAutoBet(static_cast<AutoBetTimes>(t));
            closeAutoBetChooser();
            if (!m_book.hasBetThisRound()) setBetCoinByLastData();
        });
    }
    onRelease(bg, [this, highlights] {
        for (eng::Node* h : *highlights) show(h, false);
        setAutoBetTimes(0);
        closeAutoBetChooser();
    });
    onRelease(find<eng::Node>(m_root, "Button_autobetcancel"), [this] {
        show(m_w.autoPanel, false);
        setAutoBetTimes(0);
    });
}

void SlotScene::closeAutoBetChooser() {
    if (m_closeAutoChooser) m_closeAutoChooser();
}

void SlotScene::updateButtonStatus() {
    bool betting = m_status == kBetting && !m_banker.playerIsShownBanker();
    for (auto* w : m_betControls) enableWidget(w, betting);
    for (int id : {52, 53, 54}) enableWidget(getNode(id), m_status == kBetting);
    if (betting) {
        bool last = m_book.hasLastBets();
        for (int id : {49, 50, 51}) enableWidget(getNode(id), last);
    }
}

void SlotScene::initData() {
    m_book.clearBets();
    m_book.clearRoomTotals();
    m_lastStore.load(m_book);
    m_book.setSnapshot(banker::playerFacts().getCoin());
    setText(getNode(0), StringHelper::DealUTF8StringWithMaxLen(banker::playerFacts().getName(), 12));
    long long coins = banker::playerFacts().getCoin();
    setCoin(coins);
    setCoinBottom(coins);
    setText(getNode(1), std::to_string(banker::playerFacts().getVip()));
    setWinCoin(0, false, nullptr);
    if (auto* portrait = find<eng::ui::Widget>(m_root, "Panel_portait")) NodeHelper::InitMinePortaitNode(portrait);
    if (auto* def = find<eng::Node>(m_root, "Panel_portaitdef")) def->setLocalZOrder(-2);
}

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
                float h = parent->getContentSize().height;
                float bottom = list->getPositionY() - list->getAnchorPoint().y * list->getContentSize().height;
                list->setContentSize(eng::Size(list->getContentSize().width, h - bottom));
                if (auto* banner = find<eng::Node>(m_root, "Panel_msgbanner"))
                    banner->setPositionY(h - banner->getContentSize().height +
                                         banner->getAnchorPoint().y * banner->getContentSize().height);
            }
        }
    }
}

// ---- entering and the round ---------------------------------------------------------------------

bool SlotScene::initEnterMsg(const CSProto::CMD_VELKORA_ENTERDATASC& msg) {
    m_mapId = msg.mapId;
    m_roundId = msg.state.roundIndex;
    m_banker.setState(msg.bankerState);
    updateBankerButton();
    setLastMessage(701, m_roundId);
    setDataWithFruitAllData(m_roundId, msg.state, m_initSeconds);
    setText(getNode(8), fmtInt("fruit_online_num_format", msg.online));
    updateBonusRecord();
    setBetTotal(static_cast<uint32_t>(msg.ownTotal));
    setBetData(m_roundId, msg.ownBets.items, std::min<int>(msg.ownBets.count, 10));
    m_canBet = msg.bettingAllowed != 0;
    m_pendingRank = msg.queuePosition;
    m_banker.setRank(msg.queuePosition);
    setBeBankerRank(msg.queuePosition);
    initRoomSpecifial();
    if (msg.betUnit != 0) setBetUnit(msg.betUnit);
    m_book.credit(m_book.totalCoins());
    updateBetSum(true);
    banker::roomTrace("room SlotScene enter map " + std::to_string(m_mapId) + " round " + std::to_string(m_roundId));
    return true;
}

void SlotScene::setDataWithFruitAllData(uint32_t round, const CSProto::VelkoraAllData& data, long elapsed) {
    m_nextRoundId = round;
    m_clock.setCountdown(now(), data.status == 1 ? data.countdown : 0, elapsed);
    setStatusByServer(data.status);
    if (!m_resultArrived) setBetSumData(round, data.poolBets.areaTotals.items, std::min<int>(data.poolBets.areaTotals.count, 10));
    updateBonusRecordInfo(data.resultHistory.data, std::min<int>(data.resultHistory.len, 6));
    m_banker.setPresent(data.bankerPresent != 0);
    if (data.bankerPresent != 0) setCurrentBanker(data.banker);
}

void SlotScene::setStatusByServer(int serverStatus) {
    if (serverStatus != 1 || (m_status != kWaiting && m_status != kResultMissing)) return;
    double delay = m_clock.openDelay(now());
    if (delay < 0) return;
    if (delay == 0) {
        setStatus(kBetting);
        return;
    }
    stopActionByTag(kTagOpen);
    auto* seq = eng::Sequence::create(
        {eng::DelayTime::create(static_cast<float>(delay)), eng::CallFunc::create([this] { setStatus(kBetting); })});
    seq->setTag(kTagOpen);
    runAction(seq);
}

void SlotScene::setDataWithTimerData(const CSProto::VelkoraTimerData& data) {
    setLastMessage(702, data.roundIndex);
    setStatusByServer(data.status);
    setText(getNode(8), fmtInt("fruit_online_num_format", data.online));
    if (!m_resultArrived) setBetSumData(data.roundIndex, data.poolBets.areaTotals.items, std::min<int>(data.poolBets.areaTotals.count, 10));
}

void SlotScene::onRoundEnd(const CSProto::CMD_VELKORA_ROUND_ENDSC& msg) {
    uint32_t a = msg.state.roundIndex;
    switch (banker::checkRoundEnd(a, m_roundId, m_status == kWaiting)) {
        case RoundCheck::Ignore:
            banker::roomTrace("room SlotScene: round end of earlier round " + std::to_string(a) + " ignored");
            return;
        case RoundCheck::Error: setStatus(kResultMissing); return;
        case RoundCheck::Apply: break;
    }
    const auto& sw = msg.bankerReport;
    m_bankerChange = {sw.kind, sw.roundResult, sw.termResult, sw.termSecondAmount, sw.bankrupt != 0, sw.showTerm != 0};
    setRetByServerIdx(msg.result);
    m_roundResult = msg.winnings;
    banker::roomTrace("room SlotScene result round " + std::to_string(a) + " byte " + std::to_string(msg.result) +
                      " index " + std::to_string(m_resultIndex) + " win " + std::to_string(m_roundResult));
    // The server has closed the round: a room still betting on it closes now, so that no bet goes
    // out for an ended round and the next round's countdown does not stretch this betting phase.
    if (m_status == kBetting) setStatus(kBetClosed);
    if (m_status == kRolling) {
        setStatus(kResultKnown);
    } else if (m_status == kWaiting) {
        setStatus(kRolling);
        if (m_status == kRolling) setStatus(kResultKnown);
    }
    setLastMessage(703, a);
    setDataWithFruitAllData(a + 1, msg.state, 0);
    m_pendingRank = msg.queuePosition;
    m_banker.setRank(msg.queuePosition);
}

void SlotScene::setCountDownSecond(int second) {
    if (second < 0) second = 0;
    if (second == m_lastShownSecond) return;
    setText(getNode(4), std::to_string(second));
    m_lastShownSecond = second;
}

void SlotScene::update(float) {
    if (m_status == kBetting && m_clock.hasBetEnd()) {
        setCountDownSecond(m_clock.shownSecond(now()));
        if (m_clock.closesAt(now())) setStatus(kBetClosed);
    }
    if (m_status == kSettlement && m_settleDeadline != 0 && now() >= m_settleDeadline) setStatus(kBetting);
    if (m_banker.keepAliveDue(now()) && banker::fruitRequests().keepAlive) banker::fruitRequests().keepAlive();
    if (m_guideRefreshNextFrame) {
        m_guideRefreshNextFrame = false;
        updateGuideStatus();
    }
    dealChatMsg();
}

void SlotScene::setStatus(int s) {
    if (m_leaving) return;
    m_status = s;
    updateGuideStatus();
    banker::roomTrace("room SlotScene status " + std::to_string(s));
    eng::Node* rollMask = getNode(55);
    eng::Node* wait = getNode(58);
    switch (s) {
        case kWaiting:
            show(rollMask, true);
            show(wait, true);
            updateCurBankerInfo();
            m_guideRefreshNextFrame = true;
            show(getNode(61), false);
            break;
        case kBetting: {
            m_roundId = m_nextRoundId;
            m_settleDeadline = 0;
            show(rollMask, false);
            show(wait, false);
            setWinCoin(0, false, nullptr);
            m_roundResult = 0;
            m_resultArrived = false;
            m_book.setSnapshot(banker::playerFacts().getCoin());
            setCoin(m_book.snapshot());
            m_book.setBanker(m_banker.isBanker());
            bool repeat = m_autoBet.startBetting(m_banker.isBanker());
            setAutoBetTimes(m_autoBet.left());
            clearBetCoin();
            if (repeat) setBetCoinByLastData();
            updateCurBankerInfo();
            updateBankerList();
            setBeBankerRank(m_pendingRank);
            m_book.clearRoomTotals();
            setBetSumData(m_roundId, nullptr, 0);
            show(getNode(61), false);
            stopAllLightAction();
            playLightGroups({{1}, {9}, {13}, {17}});
            break;
        }
        case kBetClosed: {
            show(rollMask, true);
            show(wait, false);
            m_lastStore.save(m_book);
            closeAutoBetChooser();
            eng::Node* panel = getNode(60);
            show(panel, true);
            eng::TimelineAction* tl = eng::TimelineManager::getInstance()->getTimeline("CountdownAnim_1.csb", "showCountdown");
            auto next = [this, panel] {
                show(panel, false);
                if (m_status == kBetClosed) setStatus(kRolling);
            };
            if (tl) {
                tl->play(next);
            } else {
                auto* seq = eng::Sequence::create({eng::DelayTime::create(3.f), eng::CallFunc::create(next)});
                seq->setTag(kTagEnd);
                runAction(seq);
            }
            stopActionByTag(kTagBeep);
            auto* beep = eng::Repeat::create(
                eng::Sequence::create({eng::CallFunc::create([] { eng::Audio::getInstance().playEffect("music/sgj_count.ogg"); }),
                                       eng::DelayTime::create(1.f)}),
                3);
            beep->setTag(kTagBeep);
            runAction(beep);
            break;
        }
        case kRolling:
            show(rollMask, true);
            show(wait, false);
            startRooling();
            if (m_book.total() > 0)
                TalkingDataHelper::getInstance()->onUseCoin(
                    static_cast<int>(std::min<long long>(m_book.totalCoins(), 2147483647LL)));
            // A result that came before the light started needs no guard; the rest of the step runs.
            if (!m_resultArrived) {
                auto* guard = eng::Sequence::create({eng::DelayTime::create(m_clock.config().resultGuard),
                                                     eng::CallFunc::create([this] { setStatus(kResultMissing); })});
                guard->setTag(kTagTimeout);
                runAction(guard);
            }
            show(getNode(61), true);
            stopAllLightAction();
            playLightGroups({{0}, {4}, {8}, {12}, {16}});
            if (m_resultArrived) {
                setStatus(kResultKnown);
                return;
            }
            break;
        case kResultKnown:
            show(rollMask, true);
            show(wait, false);
            stopActionByTag(kTagTimeout);
            break;
        case kLightStopped:
            show(rollMask, true);
            show(wait, false);
            setStatus(kResultShown);
            return;
        case kResultShown:
            dealDelayMsg();
            show(rollMask, true);
            show(wait, false);
            updateBonusRecord();
            showResultEffect();
            return;
        case kBankerBanners:
            if (m_bankerChange.bankrupt) {
                eng::Node* panel = getNode(59);
                show(panel, true);
                playTimeline("showBankruptcy", [this, panel] {
                    show(panel, false);
                    setStatus(kSettlement);
                    updateBankerBalance();
                });
            } else {
                updateBankerBalance();
                setStatus(kSettlement);
                return;
            }
            break;
        case kSettlement:
            show(rollMask, true);
            show(wait, false);
            settle();
            if (m_status != kSettlement) return;
            break;
        case kResultMissing:
            show(rollMask, true);
            m_resultIndex = 1;
            toStopRooling();
            toast(text("commom_getrelmsg_timeout"));
            backToHall();
            break;
        case kRoundIdError: break;
        default: break;
    }
    updateButtonStatus();
}

void SlotScene::settle() {
    m_settleDeadline = now() + 7;
    room::TopWinner winner = m_topWinner.take();
    MsgBoxUI::BigWinnerInfo info;
    info.vipLevel = static_cast<uint16_t>(winner.vip);
    info.name = winner.name;
    info.coins = winner.coins;
    info.portraitUrl = winner.portraitUrl;
    info.show = winner.show;
    if (MsgBoxUI* box = MsgBoxUI::createBigWinnerBox(&info)) {
        box->setPositionY(box->getPositionY() + 30);
        banker::roomTrace("room SlotScene top winner " + winner.name + " " + std::to_string(winner.coins));
    }
    if (m_roundResult != 0) {
        m_countUp.run(dynamic_cast<eng::ui::TextAtlas*>(getNode(3)), banker::playerFacts().getCoin(),
                      nullptr);
        setWinCoin(0, true, [this] {
            m_settleDeadline = now() + 3;
            setCoin(banker::playerFacts().getCoin());
        });
    } else {
        setStatus(kBetting);
    }
}

void SlotScene::roundIdError() {
    if (m_leaving) return;
    setStatus(kRoundIdError);
    auto& req = banker::fruitRequests();
    if (req.roundIdError)
        req.roundIdError(m_mapId, m_roundId, m_clock.secondsLeftByte(now()), 0, 0, m_lastMsgId, m_lastMsgRound);
    banker::roomTrace("room SlotScene round-id error: last message " + std::to_string(m_lastMsgId) + " round " +
                      std::to_string(m_lastMsgRound) + ", room round " + std::to_string(m_roundId));
    toast(text("return_hall_tip"));
    backToHall();
}

void SlotScene::backToHall() {
    if (m_leaving) return;
    m_leaving = true;
    stopAllActions();
    auto& lobby = ServiceRegistry::get().lobby;
    eng::Scene* hall = lobby.createHallScene ? lobby.createHallScene() : nullptr;
    if (hall) eng::Director::getInstance()->replaceScene(hall);
}

// ---- messages -----------------------------------------------------------------------------------

void SlotScene::initMsg() {
    MsgDispatcher* d = MsgDispatcher::getInstance();
    auto add = [this, d](int cmd, std::function<void(const CSProto::packs&)> fn) {
        auto cb = std::make_unique<MsgDispatcher::Callback>(
            [fn = std::move(fn)](const KConnectProto::packs&, const CSProto::packs& p) { fn(p); });
        d->addObserver(this, cb.get(), kProc, cmd);
        m_callbacks.push_back(std::move(cb));
    };
    add(700, [this](const CSProto::packs& p) {
        setBetTotal(static_cast<uint32_t>(p.Body<CSProto::CMD_VELKORA_BET_ONSC>().ownTotal));
    });
    add(702, [this](const CSProto::packs& p) { setDataWithTimerData(p.Body<CSProto::CMD_VELKORA_REFRESHDATASC>().data); });
    add(703, [this](const CSProto::packs& p) { onRoundEnd(p.Body<CSProto::CMD_VELKORA_ROUND_ENDSC>()); });
    add(704, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_REFRESH_SELF_BETSC>();
        setBetTotal(static_cast<uint32_t>(m.ownTotal));
        setLastMessage(704, m.roundIndex);
        setBetData(m.roundIndex, m.ownBets.items, std::min<int>(m.ownBets.count, 10));
    });
    add(706, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_SIGNUP_BANKERSC>();
        m_banker.setState(m.bankerState);
        updateBankerButton();
        m_banker.setRank(m.queuePosition);
        m_pendingRank = m.queuePosition;
        setBeBankerRank(m.queuePosition);
        toast(textOf(m.message), 100);
    });
    add(707, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_QUIT_BANKERSC>();
        if (m_banker.isBanker()) toast(StringHelper::FormatOne(text("fruit_initiative_quick_banker_noti"), std::string()), 100);
        m_banker.setState(m.bankerState);
        updateBankerButton();
        m_banker.setRank(0);
        m_pendingRank = 0;
        setBeBankerRank(0);
    });
    add(708, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_UPDATE_BANKER_STATSC>();
        m_banker.setState(m.bankerState);
        updateBankerButton();
        int rank = static_cast<uint16_t>(m.queuePosition);
        m_banker.setRank(rank);
        m_pendingRank = rank;
        if (m_status == kWaiting || m_status == kBetting) setBeBankerRank(rank);
    });
    add(709, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_CURBANKERLISTSC>();
        std::vector<banker::BankerQueue::Entry> entries;
        for (const auto& b : m.queue) entries.push_back(banker::BankerQueue::Entry{textOf(b.nickname), b.coins});
        m_banker.setList(std::move(entries));
        if (m_status == kWaiting || m_status == kBetting) updateBankerList();
    });
    add(710, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_VELKORA_UPDATE_CURBANKERSC>();
        m_banker.setPresent(m.bankerPresent != 0);
        if (m.bankerPresent != 0) setCurrentBanker(m.banker);
    });
    add(910, [this](const CSProto::packs& p) { onCredit(p.Body<CSProto::CMD_NOTIFY_CHARGESUCCSC>().coinsCredited); });
    add(1603, [this](const CSProto::packs& p) {
        onCredit(p.Body<CSProto::CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC>().coinsCredited);
    });
    add(209, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_NOTIFY_TOPWINNERSC>();
        m_topWinner.offer(m.roundId, m_roundId,
                          {m.winner.vipLevel, textOf(m.winner.nickname), m.winner.coinsWon,
                           textOf(m.winner.portraitUrl), true});
    });
    add(904, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_CHATSC>();
        routeChat(m.channel, m.tableLine != 0, m.ownLine != 0,
                  {0, m.senderId, textOf(m.name), textOf(m.text), m.vipLevel, m.attribute});
    });
    add(207, [this](const CSProto::packs& p) {
        for (const auto& line : p.Body<CSProto::CMD_SCENE_HISTORY_CHATMSGSC>().lines)
            routeChat(line.channel, line.tableLine != 0, false,
                      {0, line.senderId, textOf(line.name), textOf(line.text), line.vipLevel,
                       line.attribute});
    });
    add(101, [this](const CSProto::packs&) {
        show(getNode(57), false);
        stopActionByTag(kTagSending);
    });
}

// ---- banker -------------------------------------------------------------------------------------

void SlotScene::initBanker() {
    auto* list = find<eng::Node>(m_root, "Panel_bankerlist");
    if (auto* def = find<eng::Node>(m_root, "Panel_portaitbankerdef")) def->setLocalZOrder(-2);
    auto* mask = find<eng::ui::Widget>(m_root, "Panel_bankerlistmask");
    auto* bankerPanel = find<eng::ui::Widget>(list, "Panel_banker");
    auto* noBanker = find<eng::ui::Widget>(list, "Panel_nobanker");
    auto setTouch = [bankerPanel, noBanker](bool on) {
        if (bankerPanel) bankerPanel->setTouchEnabled(on);
        if (noBanker) noBanker->setTouchEnabled(on);
    };
    auto show = [this, setTouch, mask] {
        setTouch(false);
        playTimeline("showBankerlist", [setTouch, mask] {
            setTouch(true);
            if (mask) mask->setVisible(true);
        });
    };
    onRelease(bankerPanel, show);
    onRelease(noBanker, show);
    onRelease(mask, [this, setTouch, mask] {
        setTouch(false);
        mask->setVisible(false);
        playTimeline("hideBankerlist", [setTouch] { setTouch(true); });
    });
    if (auto* slot = find<eng::ui::Widget>(m_root, "Panel_portaitbank"))
        if (WebImageSprite* sprite = NodeHelper::CreatePortait(slot)) {
            sprite->setName("ImageSprite_portait");
            m_w.bankerPortrait = sprite;
        }
    long long v = std::atoi(GameConfig::getInstance()->getValue("bebanker_minimum_coin").c_str());
    setText(find<eng::Node>(m_root, "Label_nobankeralert"),
            v <= 100000 ? fmtInt("slot_nobanker_tips", static_cast<int>(v)) : fmtInt("slot_nobanker_tips_w", static_cast<int>(v / 10000)));
}

void SlotScene::setCurrentBanker(const CSProto::VelkoraBanker& b) {
    m_banker.setCurrent(b.playerId, textOf(b.nickname), b.vipLevel, b.roundsLeft, b.coins,
                        textOf(b.portraitUrl));
    if (m_status == kWaiting || m_status == kBetting) updateCurBankerInfo();
}

void SlotScene::updateBankerButton() {
    bool in = m_banker.bankerOrQueued();
    show(getNode(52), in);
    show(getNode(54), !in);
    enableWidget(getNode(53), !in);
}

void SlotScene::setBeBankerRank(int rank) {
    int r = banker::BankerQueue::shownRank(rank);
    show(m_w.rank, r != 0);
    if (r != 0) setText(m_w.rank, fmtInt("toberank_format", r));
}

void SlotScene::updateCurBankerInfo() {
    // A room without a banker (its unit row says so, or its map has no row) hid these at entry.
    bool present = m_banker.present();
    bool rewrite = m_banker.takeCurrentForDisplay(banker::playerFacts().getObjId());
    if (m_units.roomHasBanker()) {
        show(m_w.bankerList, true);
        show(m_w.bankerPanel, present);
        show(m_w.noBanker, !present);
    }
    if (!rewrite) return;
    const auto& cur = m_banker.current();
    setText(getNode(10), StringHelper::DealUTF8StringWithMaxLen(cur.name, 12));
    if (eng::Node* coin = getNode(12)) coin->stopActionByTag(kTagBankerCoin);
    setText(getNode(12), StringHelper::CoinConvert(cur.coins));
    setText(getNode(11), std::to_string(cur.vip));
    setText(getNode(13), fmtInt("fruit_banker_surplus_format", cur.terms));
    eng::Node* slot = m_w.portraitSlot;
    if (!cur.portraitUrl.empty())
        if (WebImageSprite* sprite = m_w.bankerPortrait) sprite->startDownload(cur.portraitUrl.c_str());
    show(slot, !cur.portraitUrl.empty());
}

void SlotScene::updateBankerList() {
    if (!m_banker.takeListForDisplay()) return;
    const auto& entries = m_banker.list();
    for (size_t k = 0; k < m_w.rankCells.size(); ++k) {
        const int i = static_cast<int>(k) + 1;
        const auto& cell = m_w.rankCells[k];
        bool shown = i <= static_cast<int>(entries.size());
        cell.cell->setVisible(shown);
        if (!shown) continue;
        const auto& e = entries[k];
        setText(cell.name,
                StringHelper::format("%d.%s", i, StringHelper::DealUTF8StringWithMaxLen(e.name, 12).c_str()));
        std::string coins = e.coins > 99999 ? StringHelper::FormatOne(text("fruit_banker_coin_format"), e.coins / 10000.0)
                                            : std::to_string(e.coins);
        setText(cell.coin, coins);
    }
}

void SlotScene::updateBankerBalance() {
    const auto& cur = m_banker.current();
    banker::Banner b = banker::makeBanner(m_bankerChange, cur.name, cur.previousName, m_banker.playerIsShownBanker(),
                                          banker::BannerKeys{}, &text);
    if (!b.any) return;
    if (b.toast) toast(b.firstLine, b.offsetY);
    m_chat.pushChat({0, 0, text("fruit_sysmsg_prefix"), b.text, 0, 0});
    banker::roomTrace("room SlotScene banker banner " + b.key);
}

// ---- chat ---------------------------------------------------------------------------------------

void SlotScene::initEmoji() {
    auto* field = find<eng::ui::TextField>(m_root, "TextField");
    auto* panel = find<eng::ui::Layout>(m_root, "Panel_emoji");
    if (!field || !panel) return;
    m_emoji = EmojiUI::createNormal(field);
    if (m_emoji) panel->addChild(m_emoji);
}

void SlotScene::initEditView() {
    auto* field = find<eng::ui::TextField>(m_root, "TextField");
    // The whole bar moves up with the keyboard or the emoji panel.
    std::vector<eng::Node*> movers;
    if (auto* chat = find<eng::Node>(m_root, "Panel_chat")) movers.push_back(chat);
    NodeHelper::BindingChatWidgets(movers, find<eng::ui::ScrollView>(m_root, "ScrollView_input"),
                                   find<eng::ui::Widget>(m_root, "Panel_detach"), field,
                                   find<eng::ui::Button>(m_root, "Button_send"),
                                   find<eng::ui::Button>(m_root, "Button_biaoqing"),
                                   find<eng::ui::Layout>(m_root, "Panel_emoji"), m_emoji,
                                   find<eng::ui::Layout>(m_root, "Panel_emojimask1"),
                                   find<eng::ui::Layout>(m_root, "Panel_emojimask2"), [this] { sendChat(); },
                                   m_resetChatInput, m_closeEmoji, nullptr, nullptr, eng::Color3B::WHITE);
}

// A moderator command handled without an echo clears the bar; any other line shows the sending
// indicator until its echo, an error or 5 s.
void SlotScene::sendChat() {
    auto* field = m_w.chatField;
    if (!field || field->getString().empty()) return;
    const std::string line = field->getString();
    auto& req = banker::fruitRequests();
    if (req.chat && req.chat(line)) {
        if (m_resetChatInput) m_resetChatInput();
        return;
    }
    eng::Node* sending = getNode(57);
    show(sending, true);
    stopActionByTag(kTagSending);
    auto* hide =
        eng::Sequence::create({eng::DelayTime::create(5.f), eng::CallFunc::create([sending] { show(sending, false); })});
    hide->setTag(kTagSending);
    runAction(hide);
}

void SlotScene::routeChat(int kind, bool skip, bool echo, const ChatLine& in) {
    room::ChatRoute route = m_router.route(kind, skip);
    ChatLine line = in;
    line.type = route.lineType;
    switch (route.dest) {
        case room::ChatDest::Ignore:
            return;
        case room::ChatDest::Banner:
            showMsgBanner(line);
            return;
        case room::ChatDest::Chat:
            m_chat.pushChat(std::move(line));
            if (echo) {
                if (m_resetChatInput) m_resetChatInput();
                show(getNode(57), false);
                stopActionByTag(kTagSending);
            }
            return;
        case room::ChatDest::Delayed:
            m_chat.pushDelayed(std::move(line));
            if (m_status == kBetting) dealDelayMsg();
            return;
    }
}

void SlotScene::dealChatMsg() {
    auto line = m_chat.frame();
    if (!line || !m_chatList.list()) return;
    m_chatList.add(ChatHelper::getInstance()->createRichText(chatInfo(*line),
                                                             m_chatList.list()->getContentSize().width));
}

int SlotScene::chatListSize() const {
    return m_chatList.size();
}

void SlotScene::showMsgBanner(const ChatLine& line) {
    m_banner.show(line);
}

void SlotScene::dealDelayMsg() {
    for (auto& line : m_chat.takeDelayed()) showMsgBanner(line);
}

// ---- tutorial -----------------------------------------------------------------------------------

void SlotScene::initNewGuide() {
    if (NewGuide::isStepDone(kGuideBit) || m_betButtons.empty()) return;
    NewGuide* guide = NewGuide::create();
    if (!guide) return;
    std::vector<eng::ui::Button*> passThrough;
    for (const char* name : {"Button_back", "Button_recharge"})
        if (auto* b = find<eng::ui::Button>(m_root, name)) passThrough.push_back(b);
    guide->setCanClickBtn(m_betButtons);
    guide->setCanClickBtnOt(passThrough);
    eng::ui::Button* first = m_betButtons.front();
    guide->setHintPositionY(first->getPositionY() + first->getContentSize().height / 2 + 10);
    guide->createMode();
    updateGuideStatus();
}

void SlotScene::updateGuideStatus() {
    if (eng::Node* guide = getChildByTag(NewGuide::kTag))
        if (dynamic_cast<NewGuide*>(guide)) guide->setVisible(m_status == kBetting);
}

void SlotScene::onEnter() {
    eng::Scene::onEnter();
    updateDesignResolutionSize(false);
    eng::Audio::getInstance().playBackgroundMusic("music/sgj_bg1.mp3", true);
    DataManager::getInstance()->setNeedDealBackDown(true);
    banker::placeCoinTarget(this, m_root);
    initNewGuide();
}

void SlotScene::onExit() {
    eng::Audio::getInstance().stopAllEffects();
    eng::Audio::getInstance().stopBackgroundMusic();
    DataManager::getInstance()->setNeedDealBackDown(false);
    m_loopSound = -1;
    m_countUp.forgetSound();
    eng::Scene::onExit();
}

// ---- light ring ---------------------------------------------------------------------------------

void SlotScene::initItem() {
    eng::Node* items = find<eng::Node>(m_root, "Panel_items");
    std::vector<int> codes;
    if (items)
        for (eng::Node* panel : items->getChildren()) {
            eng::Node* image = panel->getChildByName("Image_item");
            codes.push_back(image ? image->getTag() : -1);
            m_itemPanels.push_back(panel);
            show(panel->getChildByName("Image_hlbg"), false);
            if (eng::Node* hl = panel->getChildByName("Image_hl")) hl->setOpacity(m_itemPanels.size() == 1 ? 255 : 0);
        }
    m_ring.setCodes(std::move(codes));
    hightItem(0, true, 1);
}

void SlotScene::lightPositions(const std::vector<std::pair<int, int>>& lit, bool hideOthers) {
    for (eng::Node* panel : m_itemPanels) {
        eng::Node* hl = panel->getChildByName("Image_hl");
        eng::Node* bg = panel->getChildByName("Image_hlbg");
        auto it = std::find_if(lit.begin(), lit.end(), [panel](const auto& p) { return p.first == panel->getTag(); });
        if (it != lit.end()) {
            if (hl) {
                hl->setVisible(true);
                hl->setOpacity(static_cast<uint8_t>(it->second));
            }
            show(bg, true);
        } else if (hideOthers) {
            show(hl, false);
            show(bg, false);
        }
    }
}

void SlotScene::hightItem(int position, bool trailForward, int length) {
    lightPositions(m_ring.trail(position, trailForward, length), true);
}

void SlotScene::startRooling() {
    m_runner.startRun([this] { return m_status == kResultKnown; },
                      [this](int head, int steps) { hightItem(head, true, steps); },
                      [this] { toStopRooling(); });
    eng::Audio::getInstance().playEffect("music/sgj_start.ogg");
    auto* loop = eng::Sequence::create({eng::DelayTime::create(1.25f), eng::CallFunc::create([this] {
                                            m_loopSound = static_cast<int>(
                                                eng::Audio::getInstance().playEffect("music/sgj_loop.ogg", true));
                                        })});
    loop->setTag(kTagLoopStart);
    runAction(loop);
}

void SlotScene::setRetByServerIdx(int resultByte) {
    banker::FruitResult r = banker::fruitResultOfByte(resultByte);
    if (r.known)
        m_resultIndex = r.index;
    else
        banker::roomTrace("room SlotScene: result byte " + std::to_string(resultByte) + " unknown, index kept");
    m_resultArrived = true;
}

void SlotScene::toStopRooling() {
    m_targets = banker::fruitResultOfIndex(m_resultIndex);
    m_stopsDone = 0;
    m_usedStops.clear();
    m_stopWasCode.clear();
    stopRoutine();
}

void SlotScene::stopRoutine() {
    int k = m_stopsDone;
    const auto& list = m_targets.targets;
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
    int dir = k % 2 == 0 ? -1 : 1;
    int t = list[k];
    int target = m_ring.findTarget(t, dir, m_usedStops);
    if (target < 0) banker::roomTrace("room SlotScene: no free item carries code " + std::to_string(t) + ", light stays");
    int distance = m_ring.stopDistance(target, dir, k == 0);
    auto onStep = [this, k](int i, int distance, int pos) {
        hightItem(pos, k % 2 == 0, std::min(i, distance - i));
        if (k > 0) {
            std::vector<std::pair<int, int>> earlier;
            for (size_t s = 0; s < m_usedStops.size(); ++s)
                if (m_stopWasCode[s]) earlier.emplace_back(m_usedStops[s], 255);
            lightPositions(earlier, false);
        }
    };
    auto arrived = [this, k, size = list.size()] {
        setWinCoin(m_roundResult, false, nullptr);
        int pos = m_ring.position();
        if (pos >= 0 && pos < static_cast<int>(m_itemPanels.size())) {
            eng::Node* panel = m_itemPanels[pos];
            for (const char* name : {"Image_hl", "Image_hlbg"})
                if (eng::Node* img = panel->getChildByName(name)) {
                    auto* blink = eng::Repeat::create(
                        eng::Sequence::create({eng::DelayTime::create(0.15f), eng::Hide::create(),
                                               eng::DelayTime::create(0.15f), eng::Show::create()}),
                        3);
                    blink->setTag(kTagBlink);
                    img->runAction(blink);
                }
        }
        if (size >= 2) {
            stopLoopSound();
            if (k > 0) eng::Audio::getInstance().playEffect("music/sgj_hit.ogg");
            if (k > 0 && k < static_cast<int>(size) - 1)
                m_loopSound =
                    static_cast<int>(eng::Audio::getInstance().playEffect("music/sjg_xh.ogg", true));
        }
    };
    m_runner.runStop(distance, dir, onStep, arrived, 1.05f, [this, t] {
        ++m_stopsDone;
        m_usedStops.push_back(m_ring.position());
        m_stopWasCode.push_back(t != 100 && t != 101);
        stopRoutine();
    });
    if (k == 0) {
        runAction(eng::Sequence::create({eng::DelayTime::create(0.15f), eng::CallFunc::create([this] {
                                             if (m_loopSound < 0) return;
                                             stopLoopSound();
                                             eng::Audio::getInstance().playEffect("music/sgj_end.ogg");
                                         })}));
    } else {
        for (int id : {4, 5, 7, 6}) {
            static const char* names[] = {"eff_machinelight_countdown_normal", "eff_machinelight_countdown_reverse",
                                          "eff_machinelight_countdown_bingo_short", "eff_machinelight_countdown_bingo_long"};
            if (auto* tl = eng::TimelineManager::getInstance()->getTimeline(kTimelineFile, names[id - 4])) tl->stop();
        }
        playLightGroups({{k % 2 == 0 ? 4 : 5}});
    }
    if (m_status == kResultShown) {
        stopLoopSound();
        m_loopSound = static_cast<int>(eng::Audio::getInstance().playEffect("music/sjg_xh.ogg", true));
    }
}

void SlotScene::stopLoopSound() {
    if (m_loopSound >= 0) eng::Audio::getInstance().stopEffect(static_cast<unsigned>(m_loopSound));
    m_loopSound = -1;
}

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
    bool bonus = r.bonus;
    playTimeline("eff_bingo_logo", [this, bonus, bingo, chat] {
        show(bingo, false);
        show(chat, true);
        if (bonus) {
            stopRoutine();
            if (m_status == kResultShown) setStatus(kResultKnown);
        } else {
            setStatus(kBankerBanners);
        }
    });
}

void SlotScene::playTimeline(const char* name, std::function<void()> onEnd) {
    eng::TimelineAction* tl = eng::TimelineManager::getInstance()->getTimeline(kTimelineFile, name);
    if (tl) {
        tl->play(std::move(onEnd));
        return;
    }
    if (onEnd) onEnd();
}

static const char* kLightNames[18] = {
    "eff_machinelight_top_start", "eff_machinelight_top_normal_loop", "eff_machinelight_top_bingo_short",
    "eff_machinelight_top_bingo_long", "eff_machinelight_countdown_normal", "eff_machinelight_countdown_reverse",
    "eff_machinelight_countdown_bingo_short", "eff_machinelight_countdown_bingo_long", "eff_machine_center_start",
    "eff_machine_center_loop", "eff_machine_center_bingo_short", "eff_machine_center_bingo_long",
    "eff_machine_side_start", "eff_machine_side_normal", "eff_machine_side_bingo_short",
    "eff_machine_side_bingo_long", "eff_machine_controlpanel_start", "eff_machine_controlpanel_normal"};

void SlotScene::playLightGroups(const std::vector<std::vector<int>>& groups) {
    for (const auto& group : groups) {
        // Within a group each timeline starts when the one before it ends.
        auto chain = std::make_shared<std::function<void(size_t)>>();
        std::weak_ptr<std::function<void(size_t)>> weak = chain;
        *chain = [group, weak](size_t i) {
            if (i >= group.size()) return;
            int id = group[i];
            if (id < 0 || id >= 18) return;
            auto* tl = eng::TimelineManager::getInstance()->getTimeline(kTimelineFile, kLightNames[id]);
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
        if (auto* tl = eng::TimelineManager::getInstance()->getTimeline(kTimelineFile, name)) tl->stop();
}

void SlotScene::initBonusRecord() {
    eng::Node* grids = find<eng::Node>(find<eng::Node>(m_root, "Panel_bonusrecord"), "Panel_grids");
    auto* tmpl = grids ? dynamic_cast<eng::ui::Widget*>(grids->getChildByTag(0)) : nullptr;
    if (!tmpl) return;
    m_recordCells.push_back(tmpl);
    float x0 = tmpl->getPositionX();
    float w = grids->getContentSize().width;
    for (int i = 1; i <= 5; ++i) {
        auto* cell = tmpl->clone();
        cell->setTag(i);
        cell->setPosition(eng::Vec2(x0 + i * (w - 2 * x0) / 6, tmpl->getPositionY()));
        grids->addChild(cell);
        m_recordCells.push_back(cell);
    }
}

void SlotScene::updateBonusRecordInfo(const char* codes, int count) {
    m_history.assign(codes, codes + count);
    for (int& c : m_history) c = static_cast<unsigned char>(c);
}

void SlotScene::updateBonusRecord() {
    show(m_w.recordNew, !m_history.empty());
    for (size_t i = 0; i < m_recordCells.size(); ++i) {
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
            if (eng::Sprite* own = image->getImageRenderer()) own->setTextureRect(eng::Rect(0, 0, 0, 0));
        }
    }
    show(bingo, false);
}

void SlotScene::initCountdownPanel() {
    eng::Node* panel = getNode(60);
    if (!panel) return;
    if (eng::ui::Widget* anim = eng::ui::LayoutReader::getInstance()->widgetFromFile(kCountdownFile)) panel->addChild(anim);
    panel->setVisible(false);
}

// ---- count-ups ----------------------------------------------------------------------------------

void SlotScene::setWinCoin(long long value, bool animate, std::function<void()> done) {
    auto* win = dynamic_cast<eng::ui::TextAtlas*>(getNode(6));
    auto* lose = dynamic_cast<eng::ui::TextAtlas*>(getNode(7));
    if (!animate) {
        eng::ui::TextAtlas* shown = value < 0 ? lose : win;
        show(shown, true);
        show(value < 0 ? static_cast<eng::Node*>(win) : lose, false);
        if (shown) shown->setString(std::to_string(banker::magnitude(value)));
        return;
    }
    m_countUp.run(win && win->isVisible() ? win : lose, value, std::move(done));
}

// ---- registration -------------------------------------------------------------------------------

void registerSlotScene() {
    auto& facts = banker::playerFacts();
    if (!facts.coins) {
        facts.coins = [] { return DataManager::getInstance()->getCoin(); };
        facts.vipLevel = [] { return DataManager::getInstance()->getVip(); };
        facts.objectId = [] { return static_cast<uint32_t>(DataManager::getInstance()->getObjId()); };
        facts.name = [] { return DataManager::getInstance()->getName(); };
        facts.waitPaySuccEnd = [] { return DataManager::getInstance()->getWaitPaySuccEnd(); };
    }
    auto& req = banker::fruitRequests();
    if (!req.bet) {
        req.bet = &MsgHelper::SendBetOnVelkor;
        req.keepAlive = &MsgHelper::SendHeartVelkor;
        req.signUpBanker = &MsgHelper::SendSignupBankerVelkor;
        req.quitBanker = &MsgHelper::SendQuitBankerVelkor;
        req.warp = [](uint16_t map, uint16_t value, const char* t) {
            MsgHelper::SendWarpMsg(static_cast<int16_t>(map), static_cast<int16_t>(value), t);
        };
        req.chat = &MsgHelper::SendRoomChatMsg;
        req.roundIdError = [](uint16_t code, uint32_t round, uint8_t left, uint8_t a, uint8_t b, uint32_t cmd,
                              uint32_t lastRound) {
            MsgHelper::SendRoundIdErrMsg(static_cast<int16_t>(code), static_cast<int32_t>(round), left, a, b,
                                         static_cast<int32_t>(cmd), static_cast<int32_t>(lastRound));
        };
    }
    ServiceRegistry::get().games.enterSlot = [](const CSProto::CMD_VELKORA_ENTERDATASC& m) -> eng::Scene* {
        SlotScene* scene = SlotScene::create();
        if (!scene) return nullptr;
        scene->initEnterMsg(m);
        return scene;
    };
}
