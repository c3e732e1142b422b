/*
 * Runs a betting room with four areas as one scene, from the layout to bets, cards, settlement,
 * banker queue and chat. setStatus() is the hub: server messages and tagged timers move the stage
 * on, and a handler per stage sets up the table. A round end is stored in m_roundEnd and feeds the
 * deal, the reveal and the result; when the result panel has faded, cleanCurRound() starts the
 * next round from the state inside it. Stakes and shown coins live in m_book, and bets leave
 * through m_wire. init() has to succeed before initEnterMsg() supplies the first round.
 */
#include "games/banker/HBullFightScene.h"
#include "games/banker/RoomText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/AccountKey.h"
#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/Log.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/KeyCodes.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/banker/BankerQueue.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/RoomWidgets.h"
#include "games/room/ShopOpener.h"
#include "games/table/TableDialogs.h"
#include "games/table/ThreeCardsWidgets.h"
#include "hall/MallUI.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgHelper.h"
#include "ui/EmojiUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"
#include "ui/UIBase.h"
#include "ui/WebImage.h"

namespace {

using banker::roomtext::text;

constexpr int kProc = 96;
const eng::Color3B kWhite{255, 255, 255};

// The code addresses these by number, so the order is fixed: 0 to 13 are the hand types called out
// in dealStage(), 14 is the press of a chip, 15 a placed bet, 16 the last seconds of the
// countdown, 17 the start of betting, 18 a dealt card, 20 the coin rain and 21 the background
// music. The constructor preloads 0 to 20 as effects and leaves the music out.
const char* kSounds[22] = {
    "n0_1.ogg",     "n1_1.ogg",    "n2_1.ogg",      "n3_1.ogg", "n4_1.ogg",  "n5_1.ogg",
    "n6_1.ogg",     "n7_1.ogg",    "n8_1.ogg",      "n9_1.ogg", "nn_1.ogg",  "niu_wuhua_g.ogg",
    "zd_1.ogg",     "qx_1.ogg",    "btn_click.ogg", "bet.ogg",  "clock.ogg", "kaishixiazhu.ogg",
    "sendcard.ogg", "zhunbei.ogg", "g_cmp_suc.ogg", "bg.mp3"};

std::string fmtInt(const char* key, long long v) {
    return StringHelper::FormatOne(text(key), v);
}

// Cuts the field at its first NUL, so that whatever follows the terminator stays out of labels and
// banners. A field without a NUL is taken whole, which makes a completely filled one legal.
template <class T>
std::string textOf(const T& field) {
    std::string_view v = field.View();
    size_t zero = v.find('\0');
    return std::string(zero == std::string_view::npos ? v : v.substr(0, zero));
}

// Null is accepted here and in setText(), so the result of a layout lookup can be passed straight
// in; a widget that the layout lacks is then skipped.
void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// The cast of a null node gives null again, so a missing label falls through both branches. A node
// that is neither a Text nor a TextAtlas keeps what it shows.
void setText(eng::Node* node, const std::string& value) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node))
        t->setString(value);
    else if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node))
        a->setString(value);
}

// A direct child wins over a deeper node with the same tag. That matters because small tags are
// reused: 1 to 4 number the areas and the bet buttons, and also places in a row of cards.
eng::Node* byTag(eng::Node* node, int tag) {
    if (!node) return nullptr;
    if (eng::Node* c = node->getChildByTag(tag)) return c;
    return NodeHelper::GetChildByTagRecursion(node, tag);
}

using banker::nextRound;

// The shared send timing; a tap goes at once only when more than the window has passed since the
// bet stage began or the last batch went.
banker::SendTiming bullSendTiming() {
    banker::SendTiming t = banker::SendTiming::fromConfig();
    t.afterWindow = true;
    return t;
}

float random01() {
    return static_cast<float>(eng::Random::next01());
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

HBullFightScene::HBullFightScene() {
    GameConfig* cfg = GameConfig::getInstance();
    // The emptiness test tells a missing entry from a configured 0: without an entry m_betDt keeps
    // its default, which is the repeat interval given to the area buttons in bindAreaButton().
    if (!cfg->getValue("hbullfight_bet_dt").empty())
        m_betDt = static_cast<float>(cfg->getDoubleValue("hbullfight_bet_dt"));
    updateDesignResolutionSize(false);
    for (int i = 0; i <= 20; ++i)
        eng::Audio::getInstance().preloadEffect(std::string("music/hBullfight/") + kSounds[i]);
    auto& events = eng::EventDispatcher::getInstance();
    m_bgListener = events.addCustomEventListener(
        "enter_background", [this](eng::EventCustom&) { goToBackground(true); }, this);
    m_fgListener = events.addCustomEventListener(
        "enter_foreground", [this](eng::EventCustom&) { goToBackground(false); }, this);
}

// Construction has two phases. When init() fails the scene is deleted half built, so the
// destructor has to work with members that were not set yet, hence its null checks on m_deck and
// m_rowTemplate.
HBullFightScene* HBullFightScene::create() {
    auto* scene = new (std::nothrow) HBullFightScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

// The dispatcher was given raw pointers to the callbacks owned by m_callbacks, so the observers go
// first, while those objects still exist. m_deck and m_rowTemplate were retained when they were
// taken out of the layout; the releases here give those references back.
HBullFightScene::~HBullFightScene() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    unscheduleUpdate();
    eng::EventDispatcher::getInstance().removeEventListener(m_bgListener);
    eng::EventDispatcher::getInstance().removeEventListener(m_fgListener);
    eng::EventDispatcher::getInstance().removeListenersForOwner(this);
    if (m_deck) m_deck->release();
    if (m_rowTemplate) m_rowTemplate->release();
}

long long HBullFightScene::now() const {
    return static_cast<long long>(eng::Clock::wallSeconds());
}

// The order of the steps matters. The root and its panels come first because the later steps
// search them, and m_widgets needs the root before initBtns() asks it for numbered widgets. The
// shown coins are set before initPersonal() prints them, and initEmoji() runs before initChatUi(),
// which passes m_emoji on.
bool HBullFightScene::init() {
    time_t started = eng::Clock::wallSeconds();
    if (!eng::Scene::init()) return false;
    m_root = NodeHelper::CreateWidgetFromFile(kLayoutFile);
    if (!m_root) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Centres the layout vertically when its height differs from the window's: a layout 1136 high
    // in a window 1280 high is moved up by (1280 - 1136) / 2 = 72. A taller layout gets a negative
    // offset and is cut equally at both ends.
    m_root->setPosition(eng::Vec2(0, (win.height - m_root->getContentSize().height) / 2));
    m_root->setTag(kSceneTag);
    addChild(m_root);
    setTag(kSceneTag);
    m_subs = m_root->getChildByName("Panel_subs");
    m_top = m_root->getChildByName("Panel_top");
    m_middle = m_root->getChildByName("Panel_middle");
    m_bottom = m_root->getChildByName("Panel_bottom");
    m_widgets.setRoot(m_root);
    m_book.setShown(banker::playerFacts().getCoin());
    initCommon();
    initBtns();
    initPersonal();
    initQuitUi();
    initSpecilKey();
    initEmoji();
    initChatUi();
    scheduleUpdate();
    // Whole seconds spent on loading. initEnterMsg() takes them off the time the server reported,
    // because the round went on while the layout was being built.
    m_initSeconds = static_cast<long>(std::difftime(eng::Clock::wallSeconds(), started));
    return true;
}

// Direct children are tried before the whole subtree, so a name used at two levels gives the
// nearer node. A null panel gives null, which lets lookups be nested without a check between them.
eng::Node* HBullFightScene::widget(eng::Node* panel, const char* name) const {
    if (!panel) return nullptr;
    if (eng::Node* direct = panel->getChildByName(name)) return direct;
    return NodeHelper::GetChildByNameRecursion(panel, name);
}

eng::ui::Widget* HBullFightScene::firstAreaButton() const {
    return dynamic_cast<eng::ui::Widget*>(byTag(widget(m_middle, "Panel_betbtns"), 1));
}

// Number 11 is the widget whose release opens the quit panel; number 33, returned by quitButton(),
// is the one inside the room's wiring that calls quit(true). Both meanings come from btnFunc().
eng::ui::Widget* HBullFightScene::wayOut() const {
    return m_widgets.as<eng::ui::Widget>(11);
}

eng::ui::Widget* HBullFightScene::quitButton() const {
    return m_widgets.as<eng::ui::Widget>(33);
}

void HBullFightScene::initCommon() {
    GameConfig* cfg = GameConfig::getInstance();
    m_bankerMinCoin = cfg->getInt64Value("hbullfight_bebanker_mincoin");
    if (!cfg->getValue("hbullfight_chips_len").empty()) m_chipsLen = cfg->getIntValue("hbullfight_chips_len");
    if (!cfg->getValue("hbullfight_total_chips_len").empty())
        m_totalChipsLen = cfg->getIntValue("hbullfight_total_chips_len");
    m_chips.load(eng::FileUtils::getInstance().getDataFromFile("config/HBCounter.csv"));
    // Indexed by chip tag, and the tags start at 1, so one more entry than there are buttons is
    // needed. updateChipStatus() enlarges the vector if a higher id turns up.
    if (eng::Node* chooser = widget(m_middle, "Panel_choosechip"))
        m_chipEnabled.assign(chooser->getChildrenCount() + 1, true);
    m_book.clearBets();
    m_book.clearRoomTotals();
    banker::BoardWire::Hooks hooks;
    // The hooks read the scene at the moment of the call, so a batch goes out with the round and
    // chip that are current then. The unit is the chip id less one: chip 3 is reported as 2, and
    // with no chip chosen, id 0, it is -1.
    hooks.round = [this] { return m_roundId; };
    hooks.unit = [this] { return m_chip.id - 1; };
    hooks.takesBets = [this] { return mayBet(); };
    m_wire = std::make_unique<banker::BoardWire>(desc(), m_book, this, std::move(hooks), bullSendTiming());
    // Observers are registered after m_wire has been created, because receiveRoundEnd() and
    // setBetInfo() use it without testing it. Moving this call up would let a message reach a null
    // pointer.
    initMsgCB();
    m_limits.load(eng::FileUtils::getInstance().getDataFromFile("config/HBetUpperLimit.csv"));
    // Start value only: the handler of command 302 works the limit out again when the player's VIP
    // level changes during the stay.
    m_betLimit = m_limits.limitFor(banker::playerFacts().getVip());
    setText(widget(widget(m_subs, "Panel_banker"), "Labelb_hint"), text("hbullfightui_bebanker_hint"));
    show(widget(m_middle, "Panel_betime"), false);
}

void HBullFightScene::initPersonal() {
    eng::Node* personal = widget(m_bottom, "Panel_personal");
    if (auto* mask = dynamic_cast<eng::ui::Widget*>(widget(personal, "Panel_portaitmask")))
        NodeHelper::InitMinePortaitNode(mask);
    // The negative order puts the default picture behind its siblings, so a portrait drawn at the
    // normal order covers it, and it shows through where there is none.
    if (eng::Node* def = widget(personal, "Panel_portaitdef")) def->setLocalZOrder(-2);
    setText(widget(personal, "Label_name"), banker::playerFacts().getName());
    updateNum(9, displayedCoin());
    updateNum(11, banker::playerFacts().getVip());
    updateNum(10, DataManager::getInstance()->getDiamond());
    // The flying coins' target.
    if (eng::Node* coin = widget(personal, "Image_coinfg")) coin->setVisible(false);
}

void HBullFightScene::initQuitUi() {
    eng::Node* panel = widget(m_subs, "Panel_quit");
    auto& ud = eng::UserDefault::getInstance();
    for (const char* name : {"CheckBox_bgmusic", "CheckBox_effect"}) {
        auto* box = dynamic_cast<eng::ui::CheckBox*>(widget(panel, name));
        if (!box) continue;
        // The two boxes share one loop, and the name decides the key. The key is captured by value
        // because the listener runs long after this iteration has ended. A key that was not stored
        // yet reads as true, so music and effects start switched on.
        const std::string key = std::string(name) == "CheckBox_bgmusic" ? "bBgMusic" : "bEffectMusic";
        box->setSelected(ud.getBoolForKey(key.c_str(), true));
        box->addEventListener([key](eng::Ref*, eng::ui::CheckBox::EventType type) {
            eng::UserDefault::getInstance().setBoolForKey(key.c_str(),
                                                          type == eng::ui::CheckBox::EventType::SELECTED);
            AudioManager::UpdateMusicVolume();
        });
    }
}

void HBullFightScene::initSpecilKey() {
    eng::EventDispatcher::getInstance().addKeyListenerWithSceneGraphPriority(
        [this](eng::KeyCode code, bool pressed) {
            // Acts on the release and ignores the press, so one stroke opens the panel once. The
            // back key does not leave the room by itself; that takes the button inside the panel.
            if (pressed) return;
            if (code == eng::KeyCode::KEY_BACK || code == eng::KeyCode::KEY_ALT_BACK) openSubUi(kQuit, false);
        },
        this);
}

void HBullFightScene::onEnter() {
    updateDesignResolutionSize(false);
    eng::Scene::onEnter();
    playMusic(21, 1);
    // Held for as long as the scene is on stage; onExit() resets it, so the two calls have to stay
    // a pair.
    DataManager::getInstance()->setNeedDealBackDown(true);
}

void HBullFightScene::onExit() {
    eng::Scene::onExit();
    eng::Audio::getInstance().stopAllEffects();
    eng::Audio::getInstance().stopBackgroundMusic();
    DataManager::getInstance()->setNeedDealBackDown(false);
}

// Both calls are made for a frame loop: bankerHeart() limits itself by the clock to one request in
// more than five seconds, and dealChatMsg() moves at most one line, so a burst of chat is spread
// over several frames.
void HBullFightScene::update(float) {
    bankerHeart();
    dealChatMsg();
}

// Mode 0 plays the sound once as an effect and mode 1 loops it as background music. An index
// outside 0 to 21, or another mode, plays nothing.
void HBullFightScene::playMusic(int index, int mode) {
    if (index < 0 || index >= 22) return;
    const std::string file = std::string("music/hBullfight/") + kSounds[index];
    if (mode == 0)
        eng::Audio::getInstance().playEffect(file);
    else if (mode == 1)
        eng::Audio::getInstance().playBackgroundMusic(file, true);
}

// Measures the time away by the wall clock. On return the room is left if the absence reached the
// configured number of seconds: with 60, an absence of 59 stays and one of 60 leaves. A
// m_backgroundTime of 0 means the scene has not been in the background yet, so a lone foreground
// event does nothing.
void HBullFightScene::goToBackground(bool background) {
    if (background) {
        m_backgroundTime = eng::Clock::wallSeconds();
        Log::log(3, "go to background");
        return;
    }
    Log::log(3, "go to foreground");
    int limit = std::atoi(GameConfig::getInstance()->getValue("hbullfight_gotobackground_maxtime").c_str());
    if (m_backgroundTime != 0 && now() - m_backgroundTime >= limit) quit(false);
}

// Asks for the move to the hall and, as a fallback, goes there locally after 8 seconds. The
// fallback is an action of the scene, so it disappears if the scene has been replaced by then.
// fromButton separates a tap from the automatic exits, which leave the button alone.
void HBullFightScene::quit(bool fromButton) {
    banker::roomTrace("room HBullFightScene leaves for the hall");
    auto& req = banker::roomRequests("bull");
    if (req.warp) req.warp(1, 0, "");
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(8.f), eng::CallFunc::create([] { CommonMsgHelper::logoutToMainScene(); })}));
    if (!fromButton) return;
    auto* ok = quitButton();
    if (!ok) return;
    // Dimmed for 4 seconds so that repeated taps do not send a row of requests, then usable again
    // in case nothing has happened. The old timer is stopped by its tag first, or it would light
    // the button too early.
    ok->setBright(false);
    ok->setTouchEnabled(false);
    ok->stopActionByTag(kTagQuitButton);
    // The action runs on the very button it captures, so the raw pointer is valid whenever the
    // callback runs.
    auto* back = eng::Sequence::create({eng::DelayTime::create(4.f), eng::CallFunc::create([ok] {
                                            ok->setBright(true);
                                            ok->setTouchEnabled(true);
                                        })});
    back->setTag(kTagQuitButton);
    ok->runAction(back);
}

// ---- shared display routines --------------------------------------------------------------------

void HBullFightScene::setWidgetStatus(eng::Node* panel, const char* name, int status) {
    // Status 0 shows and enables the widget, 1 shows it dimmed and without touch, 2 hides it, and
    // 3 shows it without altering whether it is enabled. Other numbers do nothing. Hiding does not
    // alter that state either, so a button dimmed with 1, hidden with 2 and shown with 3 comes
    // back dimmed; use 0 to make it usable.
    eng::Node* node = widget(panel, name);
    if (!node) return;
    auto* w = dynamic_cast<eng::ui::Widget*>(node);
    switch (status) {
        case 0:
            node->setVisible(true);
            if (w) {
                w->setTouchEnabled(true);
                w->setBright(true);
            }
            break;
        case 1:
            node->setVisible(true);
            if (w) {
                w->setTouchEnabled(false);
                w->setBright(false);
            }
            break;
        case 2:
            node->setVisible(false);
            break;
        case 3:
            node->setVisible(true);
            break;
        default:
            break;
    }
}

// The kind selects the label: 1 to 4 the player's stake on that area, 5 to 8 the room's total on
// areas 1 to 4, 9 coins, 10 diamonds, 11 the VIP level and 12 the countdown. The first eight also
// store the value, so a change that bypasses this method leaves label and book apart. Kind 6, for
// example, writes to the area tagged 2 and to room total 1, as the book counts from 0.
void HBullFightScene::updateNum(int kind, long long value) {
    if (kind >= 1 && kind <= 4) {
        eng::Node* area = byTag(widget(m_middle, "Panel_chiparea"), kind);
        eng::Node* label = widget(area, "Label_mycoin");
        setText(label, StringHelper::CoinConvert(value));
        show(label, value > 0);
        // The multiplier belongs to the last settlement, in which initWinAndFailed() shows it, so
        // it is hidden as soon as a stake is written again.
        show(widget(area, "Label_multi"), false);
        setStake(kind - 1, value);
    } else if (kind >= 5 && kind <= 8) {
        eng::Node* area = byTag(widget(m_middle, "Panel_chiparea"), kind - 4);
        setText(widget(area, "Label_totalcoin"), StringHelper::CoinConvertBase(value, false));
        m_book.setRoomTotal(kind - 5, value);
    } else if (kind == 9) {
        setText(widget(widget(m_bottom, "Panel_personal"), "Label_coin"), StringHelper::CoinConvert(value));
    } else if (kind == 10) {
        setText(widget(widget(m_bottom, "Panel_personal"), "Label_diamond"), std::to_string(value));
    } else if (kind == 11) {
        setText(widget(widget(m_bottom, "Panel_personal"), "AtlasLabel_vip"), std::to_string(value));
    } else if (kind == 12) {
        setText(widget(widget(m_middle, "Panel_betime"), "AtlasLabel_lbettimes"), std::to_string(value));
    }
}

// The numbered kinds bring their own text, and a kind without a case shows the given string; the
// sign-up reply uses 5 in this way. If the line ends up empty, no toast appears.
void HBullFightScene::showToastUi(int kind, const std::string& given, float offsetY, int fontSize) {
    std::string line;
    switch (kind) {
        case 1:
            line = text("jh_sessionui_massory_hint");
            break;
        case 2:
            line = text("hbullfightui_choose_chip");
            break;
        case 3:
            line = text("hbullfightui_no_enough");
            break;
        case 4:
            line = text("fruit_initiative_quick_banker_noti");
            break;
        case 6:
            line = text("hbullfightui_round_err");
            break;
        case 8:
            line = text("hbullfightui_banker_no_bet");
            break;
        case 9:
            // From 100000 up the minimum is shown in units of ten thousand with the second text:
            // 99999 is printed in full, while 250000 becomes 25.
            line = m_bankerMinCoin / 100000 <= 0
                       ? fmtInt("hbullfightui_nobanker_tips", m_bankerMinCoin)
                       : fmtInt("hbullfightui_nobanker_tips_w", m_bankerMinCoin / 10000);
            break;
        case 10: {
            std::string limit = std::to_string(m_betLimit);
            // Limits above 100000 are shortened too: 100000 stays as it is and 200000 is shown as
            // 20 with the unit. The text comes from a table, so FormatTakes() checks that it
            // accepts one integer before it is used as a format; if not, the bare number is shown.
            if (m_betLimit >= 100001) {
                const char* f = text("unit_wan_format");
                limit = StringHelper::FormatTakes(f, {FormatArg::Int})
                            ? StringHelper::format(f, m_betLimit / 10000)
                            : std::to_string(m_betLimit / 10000);
            }
            int vip = banker::playerFacts().getVip();
            if (vip <= 0) {
                line = StringHelper::FormatOne(text("commom_movethan_bet_limit_alert_not_vip"), limit);
            } else {
                const char* f = text("commom_movethan_bet_limit_alert_vip");
                // A text that does not take a number followed by a string leaves the line empty,
                // and the toast is dropped instead of being formatted with the wrong arguments.
                if (StringHelper::FormatTakes(f, {FormatArg::Int, FormatArg::String}))
                    line = StringHelper::format(f, vip, limit.c_str());
            }
            break;
        }
        case 11:
            line = text("hbullfightui_has_bet");
            break;
        default:
            line = given;
            break;
    }
    if (line.empty()) return;
    ToastUI::getInstance()->addMsg(line.c_str(), eng::Vec2(0, offsetY), fontSize, kWhite);
}

void HBullFightScene::setMask(bool visible, const std::string& title, bool waitDealing, bool swallow,
                              bool backColour, bool waitLastRound) {
    eng::Node* mask = widget(m_bottom, "Panel_mask");
    if (!mask) return;
    mask->setVisible(visible);
    // Hiding switches only the panel itself. Its parts may keep their old state, because the next
    // call that shows the panel sets them again one by one.
    if (!visible) return;
    eng::Node* label = widget(mask, "Label_title");
    setText(label, title);
    show(label, !title.empty());
    show(widget(mask, "Image_waitdealing"), waitDealing);
    show(widget(mask, "Panel_swallow"), swallow);
    show(widget(mask, "Panel_bgcolor"), backColour);
    show(widget(mask, "Image_waitlastround"), waitLastRound);
}

// ---- entry and rounds ---------------------------------------------------------------------------

HBullFightScene::HBanker HBullFightScene::bankerOf(const CSProto::BullBanker& b) const {
    HBanker h(textOf(b.nickname), b.coins, static_cast<int>(b.playerId), b.vipLevel, b.roundsLeft,
              textOf(b.portraitUrl), -1);
    // Id 0 stands for the system banker, whose name comes from the local texts. initCurTurnsData()
    // tests the same id for m_systemBanker.
    if (h.id == 0) h.name = text("hbullfightui_sys_banker_name");
    return h;
}

// Fills in the first round. m_endTime, m_incoming and m_ownTotal must be set before
// initCurTurnsData(), which copies the first two into the running round and subtracts the third
// from the coins. The default chip is chosen after that, since it depends on the coins shown.
bool HBullFightScene::initEnterMsg(const CSProto::CMD_BULL_ENTERDATASC& msg) {
    m_bettingAllowed = msg.bettingAllowed != 0;
    // Corrected by the loading time and kept at 0 or above: 20 seconds reported and 2 spent on
    // loading leave 18.
    m_secondsLeft = static_cast<int>(std::max<long>(0, msg.state.secondsLeft - m_initSeconds));
    m_endTime = eng::Clock::wallSeconds() + m_secondsLeft;
    m_incoming = bankerOf(msg.state.banker);
    m_queuePosition = msg.queuePosition;
    // A total below 0 is refused: it would raise the coins shown above what the player owns.
    m_ownTotal = msg.ownTotal >= 0 ? msg.ownTotal : 0;
    if (msg.ownTotal < 0)
        banker::roomTrace("room HBullFightScene: own total " + std::to_string(msg.ownTotal) + " refused");
    // Set while the first state is applied: simulateOthersBet() then uses no gap between chips, so
    // the stakes already on the table appear together instead of being spread over three seconds.
    // initCurTurnsData() clears the flag.
    m_entering = true;
    initCurTurnsData(msg.state);
    initCurCounter();
    setBetInfo(msg.ownBets.items, std::min<int>(msg.ownBets.count, 4), 0);
    banker::roomTrace("room HBullFightScene enter round " + std::to_string(m_roundId));
    return true;
}

// Starts a round, either from the entry message or from the state carried by the previous round
// end. What was prepared ahead becomes current here: m_endTime goes to m_betEndTime and m_incoming
// to m_current, and the flags of the finished round are reset before setStatus() lets a stage
// handler look at them.
void HBullFightScene::initCurTurnsData(const CSProto::BullAllData& data) {
    ++m_roundsSeen;
    m_roundId = data.roundIndex;
    m_betEndTime = m_endTime;
    m_tablePrepared = m_closedEarly = m_flightRan = m_coinsFly = false;
    m_book.setSnapshot(banker::playerFacts().getCoin());
    // The snapshot holds the coins at the start of the round, and the shown amount is derived from
    // it: 50000 owned with 8000 already staked shows 42000. applyOwnBets() repeats this sum from
    // the same snapshot whenever the server reports new stakes.
    m_book.setShown(core::saturatingSub(m_book.snapshot(), m_ownTotal));
    updateNum(9, displayedCoin());
    m_current = m_incoming;
    // Ids are signed here and unsigned in the player's facts, so negative ones are excluded before
    // the cast, and 0 is excluded because it belongs to the system banker.
    m_iAmBanker = m_current.id >= 0 &&
                  static_cast<uint32_t>(m_current.id) == banker::playerFacts().getObjId() &&
                  m_current.id != 0;
    m_systemBanker = m_current.id == 0;
    // Has to run before setStatus(), because betStage() enables the repeat button according to
    // m_lastTotal.
    getLastBet();
    updateBanker(false);
    if (m_systemBanker && m_listPending) {
        updateBankerList(nullptr, 0, -1);
        m_listPending = false;
    }
    m_betMaxTime = GameConfig::getInstance()->getIntValue("hbullfight_bet_max_time");
    // Applies to the first round seen: if more time is left than the bet stage may last, the room
    // waits for the preceding round to finish. With a maximum of 15 and 25 seconds left it starts
    // in kWaitLastRound, and the poll under kTagWaitFirst opens betting at 15. Otherwise the
    // server's stage is taken as it is.
    int status = m_roundsSeen == 1 && m_betMaxTime > 0 && m_betMaxTime < m_secondsLeft
                     ? static_cast<int>(kWaitLastRound)
                     : static_cast<int>(data.stage);
    // The stage is set before the room's stakes are read, since simulateOthersBet() flies chips
    // only in kBet and otherwise just writes the totals.
    setStatus(status);
    setBetInfo(data.poolBets.items, std::min<int>(data.poolBets.count, 4), 1);
    m_entering = false;
    updateRend(data.trend.items, std::min<int>(data.trend.count, 10));
}

// Readies the table for the deal: card rows built, chips switched off, banker panel closed and the
// repeat button dimmed. The early close of betting does this ahead of time, and m_tablePrepared
// tells the waiting and dealing stages not to do it again.
void HBullFightScene::prepareTable() {
    initCardLists();
    disableChipsByTag(1);
    bankerUiOperateManager(false, true);
    m_tablePrepared = true;
    setWidgetStatus(m_top, "Button_rebet", 1);
}

void HBullFightScene::setStatus(int s) {
    // The end of the bet stage: a send still waiting goes out now, while the server takes bets.
    if (m_status == kBet && s != kBet && m_wire) m_wire->flush();
    // Assigned after the flush, because the takesBets hook demands kBet, and before the handlers,
    // because they and the methods they call test the new stage. A handler may itself call
    // setStatus(), as dealStage() does when there are no hands, so code added after the switch
    // would run with a later stage in place.
    m_status = s;
    banker::roomTrace("room HBullFightScene stage " + std::to_string(s));
    switch (s) {
        case kBet:
            betStage();
            break;
        case kDeal:
            deingStage();
            break;
        case kWaitLastRound:
            waitLastRoundStage();
            break;
        case kBetForbidden:
            betForbiden();
            break;
        case kWaitDeal:
            waitDeingStage();
            break;
        case kReveal:
            // The swallowing panel keeps taps off the table while the cards turn. The watchdog is
            // stopped because the deal has evidently arrived.
            setMask(true, "", false, true, false, false);
            stopActionByTag(kTagWatchdog);
            dealStage();
            break;
        case kClosing:
            closingStage();
            break;
        // Reached from receiveRoundEnd() when a round end does not fit the running round; the room
        // is left without touching the quit button.
        case kRoundError:
            quit(false);
            break;
        default:
            break;
    }
}

// Opens betting for a round: the mask goes, the banker buttons and chips are set for the player's
// role and coins, the send window starts afresh and the countdown begins.
void HBullFightScene::betStage() {
    setMask(false, "", false, false, false, false);
    bankerUiOperate(m_iAmBanker || m_queued, false, true);
    disableChips();
    // The opening sound is skipped when the player enters a bet stage already under way: in the
    // first round with 8 seconds left and a maximum of 15 it stays silent. From the second round
    // on it plays.
    if (m_roundsSeen > 1 || m_secondsLeft - m_betMaxTime > 0) playMusic(17, 0);
    if (m_wire) m_wire->sender().restartWindow(eng::Clock::wallSeconds());
    runAction_(kTagCountdown, m_middle, true, 0);
    // The banker gets a dimmed button. Others can use it only when getLastBet() found something to
    // repeat.
    setWidgetStatus(m_top, "Button_rebet", m_iAmBanker ? 1 : (m_lastTotal != 0 ? 0 : 1));
}

void HBullFightScene::deingStage() {
    setMask(true, "", false, true, false, false);
    if (!m_tablePrepared) prepareTable();
    stopActionByTag(kTagWatchdog);
    show(widget(m_middle, "Panel_betime"), false);
    // Betting is over at this point and the stakes are still in the book; cleanCurRound() sets
    // them to 0 later, so this is the moment to store them for a repeat.
    saveBetInfo();
    delingCards();
}

void HBullFightScene::waitLastRoundStage() {
    setMask(true, "", false, true, true, true);
    disableChipsByTag(1);
    // The poll runs on m_middle and looks twice a second whether the time left has come down to
    // the length of a bet stage; it then stops itself and enters kBet.
    runAction_(kTagWaitFirst, m_middle, true, 0);
    setWidgetStatus(m_top, "Button_rebet", 1);
    bankerUiOperateManager(false, true);
}

void HBullFightScene::betForbiden() {
    setMask(true, "", false, true, false, false);
    prepareTable();
    // Remembered so that the countdown, which calls this stage at 3 seconds, does not enter it
    // again at 2 and 1.
    m_closedEarly = true;
}

void HBullFightScene::waitDeingStage() {
    setMask(true, "", true, true, false, false);
    // A way out if the deal does not come: after 10 seconds in this stage the client returns to
    // the hall. Dealing, revealing and closing stop the timer.
    runAction_(kTagWatchdog, nullptr, true, 0);
    if (!m_tablePrepared) prepareTable();
}

void HBullFightScene::closingStage() {
    setMask(true, "", false, true, false, false);
    stopActionByTag(kTagWatchdog);
    // Must come before the panels are opened: it sets m_flightRan and m_coinsFly, and openSubUi()
    // works out from them how long the bankruptcy and result panels wait for the animations on the
    // table.
    initWinAndFailed();
    if (m_roundEnd && m_roundEnd->bankerReport.kind >= 3 && m_roundEnd->bankerReport.bankrupt != 0)
        openSubUi(kBankruptcy, false);
    openSubUi(kResult, false);
}

void HBullFightScene::countdownTick() {
    // Bounded on both sides: a passed end gives 0, and a device clock that was set back cannot
    // show more than the seconds the server granted.
    long long c = std::min<long long>(m_secondsLeft, std::max<long long>(0, m_betEndTime - now()));
    if (c <= 0) {
        show(widget(m_middle, "Panel_betime"), false);
        m_middle->stopActionByTag(kTagCountdown);
        // The deal has begun: a late close of betting changes nothing.
        if (m_status == kDeal || m_status == kReveal || m_status == kClosing) return;
        // Time is up but no deal has started, so the room waits for it; the watchdog of that stage
        // is the limit.
        setStatus(kWaitDeal);
        return;
    }
    updateNum(12, c);
    if (c <= 3) {
        // At 3 seconds betting is closed ahead of the server's end, which also makes setStatus()
        // flush a send still waiting. The number then pulses and the clock sounds at 3, 2 and 1.
        if (!m_closedEarly) setStatus(kBetForbidden);
        if (eng::Node* label = widget(widget(m_middle, "Panel_betime"), "AtlasLabel_lbettimes"))
            label->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.15f, 1.3f), eng::ScaleTo::create(0.2f, 1.f)}));
        playMusic(16, 0);
    }
}

// Builds the timed actions of the room and files them under a tag, by which they can be found,
// replaced or stopped. With restart the running one is replaced; without it a running one is left
// in peace and the call does nothing. A null node means the scene. The value is a delay for some
// tags, while for kTagMore it chooses the direction.
void HBullFightScene::runAction_(int tag, eng::Node* node, bool restart, float value) {
    eng::Node* target = node ? node : this;
    if (restart)
        target->stopActionByTag(tag);
    else if (target->getActionByTag(tag))
        return;
    eng::Action* action = nullptr;
    switch (tag) {
        case kTagCountdown:
            if (m_betEndTime > now()) setWidgetStatus(m_middle, "Panel_betime", 3);
            action = eng::RepeatForever::create(eng::Sequence::create(
                {eng::CallFunc::create([this] { countdownTick(); }), eng::DelayTime::create(1.f)}));
            break;
        // Besides showing the result this sequence links two rounds: after the delay, half a
        // second of fading in, 5.5 seconds of display and the fade out, it calls cleanCurRound(),
        // which begins the next round. If it were stopped halfway, the room would stay with the
        // finished one.
        case kTagResult: {
            auto* panel = target;
            action = eng::Sequence::create(
                {eng::Hide::create(), eng::DelayTime::create(value), eng::Show::create(),
                 eng::FadeIn::create(0.5f), eng::DelayTime::create(5.5f),
                 eng::CallFunc::create([this] { updateNum(9, banker::playerFacts().getCoin()); }),
                 eng::FadeOut::create(0.5f), eng::CallFunc::create([this, panel] {
                     (void)panel;
                     closeSubUi(kResult);
                     cleanCurRound();
                 })});
            break;
        }
        case kTagBankruptcy:
            action = eng::Sequence::create({eng::DelayTime::create(value), eng::FadeIn::create(0.3f),
                                            eng::DelayTime::create(1.5f), eng::FadeOut::create(0.2f),
                                            eng::CallFunc::create([this] { closeSubUi(kBankruptcy); })});
            break;
        case kTagSending: {
            eng::Node* sending = widget(m_bottom, "Panel_sending");
            action = eng::Sequence::create(
                {eng::DelayTime::create(5.f), eng::CallFunc::create([sending] { show(sending, false); })});
            break;
        }
        case kTagRecordOpen:
            // The first step takes no time and flattens the panel, so it opens from zero height
            // whatever its scale was; it overshoots to 1.1 and settles at 1.
            action = eng::Sequence::create({eng::ScaleTo::create(0.f, 1.f, 0.f),
                                            eng::ScaleTo::create(0.3f, 1.f, 1.1f),
                                            eng::ScaleTo::create(0.1f, 1.f, 1.f)});
            break;
        case kTagRecordClose:
            action = eng::Sequence::create(
                {eng::ScaleTo::create(0.1f, 1.f, 1.1f), eng::ScaleTo::create(0.3f, 1.f, 0.f)});
            break;
        case kTagCoinRain:
            action = eng::Sequence::create(
                {eng::DelayTime::create(value), eng::CallFunc::create([this] { coinRain(); })});
            break;
        case kTagDealTimer: {
            // The round end may arrive before the local countdown is over. The deal waits for the
            // rest: 2 seconds left mean a delay of 2, and a countdown already finished means none.
            float wait = static_cast<float>(
                std::min<long long>(m_secondsLeft, std::max<long long>(0, m_betEndTime - now())));
            action = eng::Sequence::create(
                {eng::DelayTime::create(wait), eng::CallFunc::create([this] { setStatus(kDeal); })});
            break;
        }
        case kTagLight:
            action =
                eng::Sequence::create({eng::DelayTime::create(value), eng::RotateBy::create(5.5f, 360.f)});
            break;
        case kTagMore: {
            auto* button = target;
            // Not 0 brings the button back, sliding to an x of half its own width; 0 slides it to
            // x = 0 and then hides it. Showing must come before the movement and hiding after it,
            // or the slide would not be seen.
            if (value != 0) {
                button->setVisible(true);
                action = eng::MoveTo::create(
                    0.8f, eng::Vec2(button->getContentSize().width / 2, button->getPositionY()));
            } else {
                action = eng::Sequence::create(
                    {eng::MoveTo::create(0.8f, eng::Vec2(0, button->getPositionY())), eng::Hide::create()});
            }
            break;
        }
        case kTagWatchdog:
            action =
                eng::Sequence::create({eng::DelayTime::create(10.f),
                                       eng::CallFunc::create([] { CommonMsgHelper::logoutToMainScene(); })});
            break;
        case kTagWaitFirst:
            action = eng::RepeatForever::create(
                eng::Sequence::create({eng::CallFunc::create([this] {
                                           long long left = std::min<long long>(
                                               m_secondsLeft, std::max<long long>(0, m_betEndTime - now()));
                                           // A maximum of 15 opens betting as soon as 15 seconds
                                           // or fewer remain. The poll is stopped first, because
                                           // it would otherwise enter kBet again half a second
                                           // later.
                                           if (m_betMaxTime >= left) {
                                               m_middle->stopActionByTag(kTagWaitFirst);
                                               setStatus(kBet);
                                           }
                                       }),
                                       eng::DelayTime::create(0.5f)}));
            break;
        default:
            return;
    }
    if (!action) return;
    // Tagged before it runs, so that the next call and the explicit stops elsewhere can find it.
    action->setTag(tag);
    target->runAction(action);
}

void HBullFightScene::receiveRoundEnd(const CSProto::CMD_BULL_ROUND_ENDSC& msg) {
    // The round end carries the next round: it must follow the running one. Taken, it cancels a
    // send still waiting (no bet leaves for the ended round); the same round end again (twice, or
    // late after its round was cleaned) changes nothing.
    const banker::RoundCheck check = m_wire->checkRoundEnd(msg.state.roundIndex, nextRound(m_roundId), false);
    if (check == banker::RoundCheck::Ignore && m_wire->lastEndApplied() == msg.state.roundIndex) return;
    m_wire->cancel();
    // A copy is kept, because the reveal, the settlement and the start of the next round read it
    // seconds after this handler has returned.
    m_roundEnd = std::make_unique<CSProto::CMD_BULL_ROUND_ENDSC>(msg);
    std::string hands;
    for (int i = 0; i < std::min<int>(msg.handTypes.len, 5); ++i)
        hands += " " + std::to_string(static_cast<unsigned char>(msg.handTypes.data[i]));
    banker::roomTrace("room HBullFightScene result round " + std::to_string(m_roundId) + " hands" + hands +
                      " win " + std::to_string(msg.ownResult));
    if (check != banker::RoundCheck::Apply) {
        banker::roomTrace("room HBullFightScene: round end for round " +
                          std::to_string(msg.state.roundIndex) + " after round " + std::to_string(m_roundId));
        setStatus(kRoundError);
    }
    // The order is essential: the timer takes its wait from m_secondsLeft and m_betEndTime of the
    // running round, and the next line overwrites m_secondsLeft with the value for the next one.
    // The new end time goes to m_endTime and stays aside until initCurTurnsData() adopts it.
    runAction_(kTagDealTimer, nullptr, true, 0);
    m_secondsLeft = msg.state.secondsLeft;
    m_endTime = eng::Clock::wallSeconds() + m_secondsLeft;
    // The next banker is held apart from m_current, so the result panel and bankerSwitch() can
    // still name the banker of the round being settled.
    m_incoming = bankerOf(msg.state.banker);
}

// Clears the table and passes on to the next round. bankerSwitch() comes before
// initCurTurnsData(), since it needs the old and the new banker side by side, and m_ownTotal is
// set to 0 before it, since that method subtracts it from the new snapshot. Delayed chat lines are
// let go here, after the result has been seen.
void HBullFightScene::cleanCurRound() {
    if (eng::Node* moving = widget(m_middle, "Panel_cardsmove")) moving->removeAllChildren();
    show(widget(m_middle, "Panel_cards"), false);
    setBetInfo(nullptr, 0, 0);
    if (eng::Node* info = widget(m_middle, "Panel_cardsinfo"))
        for (eng::Node* slot : info->getChildren())
            if (eng::Node* types = widget(slot, "Panel_paixing"))
                for (eng::Node* c : types->getChildren()) c->setVisible(false);
    cleanAllChips();
    bankerSwitch();
    dealDelayMsg();
    m_ownTotal = 0;
    // Without a stored round end there is no next state, so the table is merely cleared.
    if (m_roundEnd) {
        CSProto::BullAllData next = m_roundEnd->state;
        initCurTurnsData(next);
    }
}

// ---- sub-panels and buttons ---------------------------------------------------------------------

void HBullFightScene::openSubUi(int type, bool closeOthers) {
    if (!m_subs) return;
    float bankruptDelay = 0;
    switch (type) {
        case kMore:
            // The menu replaces its own button: opening slides the button away, and closeSubUi()
            // brings it back with the value 1.
            runAction_(kTagMore, widget(m_bottom, "Button_more"), true, 0);
            break;
        case kResult:
            updateResult();
            break;
        case kCardsGroup:
            initCardsType();
            break;
        case kBankruptcy:
            if (eng::Node* p = m_subs->getChildByTag(kBankruptcy)) p->setOpacity(0);
            // The flights over the table begin with a wait of 2 seconds, so the panel normally
            // follows at 2.1. A banker for whom nothing flew has nothing to wait for and gets 0.5.
            bankruptDelay = (!m_iAmBanker || m_flightRan) ? 2.1f : 0.5f;
            break;
        case kMall:
            // Created at the first request and then found by its tag, so later openings reuse it.
            // It starts hidden and is opened by the loop further down, like the panels of the
            // layout; the helper below works in the same way.
            if (!m_subs->getChildByTag(kMall)) {
                const eng::Size size = m_subs->getContentSize();
                if (eng::Node* mall = room::openShop({m_subs, UIBase::kNone, 0, kMall, false})) {
                    mall->setPosition(eng::Vec2(size.width / 2, size.height / 2));
                    mall->setVisible(false);
                }
            }
            break;
        case kHelper:
            if (!m_subs->getChildByTag(kHelper))
                if (ZJHelperUI* helper = ZJHelperUI::create(2, true, true)) {
                    helper->setSwitchAnimType(UIBase::kNone);
                    helper->setName("Panel_helper");
                    helper->setTag(kHelper);
                    m_subs->addChild(helper);
                }
            break;
        default:
            break;
    }
    // The tags are collected first and the panels closed after the loop, so closing a dialog
    // cannot disturb the list of children while it is being walked.
    std::vector<int> others;
    for (eng::Node* child : m_subs->getChildren()) {
        if (child->getTag() == type) {
            // Dialogs derived from UIBase open and close by their own methods; plain layout panels
            // are just shown or hidden.
            if (auto* dialog = dynamic_cast<UIBase*>(child))
                dialog->open();
            else
                child->setVisible(true);
        } else if (closeOthers && child->isVisible() && child->getTag() >= kMore &&
                   child->getTag() <= kHelper) {
            others.push_back(child->getTag());
        }
    }
    for (int t : others) closeSubUi(t);
    if (type == kResult) {
        // The result waits for what happens on the table: 6 seconds when coins fly to the player,
        // 4 after a flight without coins or a bankruptcy, otherwise 1.5 for the banker and 3 for
        // other players.
        float d =
            m_coinsFly ? 6.f
            : (m_roundEnd && m_roundEnd->bankerReport.bankrupt != 0 && m_roundEnd->bankerReport.kind >= 3) ||
                    m_flightRan
                ? 4.f
                : (m_iAmBanker ? 1.5f : 3.f);
        eng::Node* panel = m_subs->getChildByTag(kResult);
        if (panel) {
            // Made transparent first, so that the fade in starts from nothing. The light turns
            // from the moment the panel appears, and the rain follows half a second later, when
            // the fade is complete.
            panel->setOpacity(0);
            runAction_(kTagResult, panel, true, d);
            runAction_(kTagCoinRain, panel, true, d + 0.5f);
            runAction_(kTagLight, widget(panel, "Image_light"), true, d);
        }
    }
    if (type == kBankruptcy)
        if (eng::Node* p = m_subs->getChildByTag(kBankruptcy))
            runAction_(kTagBankruptcy, p, true, bankruptDelay);
}

void HBullFightScene::closeSubUi(int type) {
    if (!m_subs) return;
    if (type == kMore) runAction_(kTagMore, widget(m_bottom, "Button_more"), true, 1);
    // A type whose panel was not created yet has no child with that tag, so closing it does
    // nothing.
    if (eng::Node* child = m_subs->getChildByTag(type)) {
        if (auto* dialog = dynamic_cast<UIBase*>(child))
            dialog->close();
        else
            child->setVisible(false);
    }
}

void HBullFightScene::initBtns() {
    for (int id = 1; id <= 36; ++id) btnFunc(id);
}

// Maps a number to a widget and its action: 1 to 6 are the chips, 7 to 10 the bet buttons of areas
// 1 to 4, and from 11 on the numbers belong to the room's widget table. A number that lacks a
// widget or an action is left unwired, so a layout without one of the buttons still works.
void HBullFightScene::btnFunc(int id) {
    eng::ui::Widget* w = nullptr;
    std::function<void()> release;
    if (id >= 1 && id <= 6) {
        w = dynamic_cast<eng::ui::Widget*>(byTag(widget(m_middle, "Panel_choosechip"), id));
        release = [this, id] { updateChipStatus(id, kSelect); };
    } else if (id >= 7 && id <= 10) {
        // Area buttons need press, hold and move as well as release, so they get their own wiring:
        // number 7 binds the button tagged 1.
        bindAreaButton(dynamic_cast<eng::ui::Widget*>(byTag(widget(m_middle, "Panel_betbtns"), id - 6)));
        return;
    } else {
        // The room's numbered widgets (its description's table).
        w = m_widgets.as<eng::ui::Widget>(id);
        switch (id) {
            case 11:
                release = [this] { openSubUi(kQuit, false); };
                break;
            case 12:
            case 13:
                release = [this] { openSubUi(kMall, true); };
                break;
            case 14:
                release = [this] { showToastUi(1); };
                break;
            case 16:
            case 34:
                release = [this] { chatUiOperation(true); };
                break;
            case 18:
                release = [this] { openSubUi(kHelper, true); };
                break;
            case 19:
                release = [this] { openSubUi(kMore, true); };
                break;
            case 20:
                release = [this] { openSubUi(kCardsGroup, true); };
                break;
            case 21:
                release = [this] { openSubUi(kTrend, true); };
                break;
            case 22:
                release = [this] { openSubUi(kRank, true); };
                break;
            case 23:
            case 24:
                release = [this] { bankerUiOperateManager(true, false); };
                break;
            case 25:
                release = [this] { signupBanker(); };
                break;
            case 26:
                release = [this] { quitBanker(); };
                break;
            case 27:
                release = [this] { closeSubUi(kRank); };
                break;
            case 28:
                release = [this] { bankerUiOperateManager(false, false); };
                break;
            case 29:
                release = [this] { closeSubUi(kTrend); };
                break;
            case 30:
                release = [this] { closeSubUi(kMore); };
                break;
            case 31:
                release = [this] { closeSubUi(kQuit); };
                break;
            case 32:
                release = [this] { closeSubUi(kCardsGroup); };
                break;
            case 33:
                release = [this] { quit(true); };
                break;
            case 35:
                release = [this] { chatUiOperation(false); };
                break;
            case 36:
                release = [this] { reBet(); };
                break;
            default:
                break;  // 15, 17: the chat bar's wiring
        }
    }
    if (!w || !release) return;
    const bool chip = id >= 1 && id <= 6;
    w->setTouchEnabled(true);
    // The action is captured by value, since the local variable is gone when a touch arrives. It
    // runs on a release inside the widget; a press alone makes a sound, and that only for chips.
    w->addTouchEventListener([this, release, chip](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::BEGAN && chip) playMusic(14, 0);
        if (type == eng::ui::Widget::TouchEventType::ENDED) release();
    });
}

// ---- chips and bets -----------------------------------------------------------------------------

void HBullFightScene::initCurCounter() {
    if (m_chips.empty()) return;
    // When the coins exceed the last threshold the table answers with its number of rows, which
    // selects the last chip if the ids run from 1.
    int id = m_chips.defaultChip(displayedCoin());
    updateChipStatus(id, kSelect);
}

// Keeps m_chipEnabled, the look of a chip button and the chosen chip together. The same number
// serves as button tag and, in m_chips.at(), as position in the table, so the rows of the file
// have to be in the order of the tags, counted from 1.
void HBullFightScene::updateChipStatus(int id, int kind) {
    eng::Node* chooser = widget(m_middle, "Panel_choosechip");
    eng::Node* button = byTag(chooser, id);
    if (id >= 0 && static_cast<size_t>(id) >= m_chipEnabled.size())
        m_chipEnabled.resize(static_cast<size_t>(id) + 1, true);
    switch (kind) {
        case kDisable:
            // Acts on a change only, so the grey filter is not applied twice to one button;
            // kEnable mirrors this. The test for a negative id comes first and protects the index.
            if (id < 0 || !m_chipEnabled[static_cast<size_t>(id)]) return;
            m_chipEnabled[static_cast<size_t>(id)] = false;
            if (button) {
                NodeHelper::AddColorGray(button, true);
                if (auto* w = dynamic_cast<eng::ui::Widget*>(button)) w->setTouchEnabled(false);
                // Only the mark disappears. m_chip keeps the chip, so that enabling it later
                // restores the selection by itself.
                if (id == m_chip.id) show(widget(button, "Image_selected"), false);
            }
            break;
        case kEnable:
            if (id < 0 || m_chipEnabled[static_cast<size_t>(id)]) return;
            m_chipEnabled[static_cast<size_t>(id)] = true;
            if (button) {
                NodeHelper::RemoveColorGray(button, true);
                if (auto* w = dynamic_cast<eng::ui::Widget*>(button)) w->setTouchEnabled(true);
            }
            if (id == m_chip.id) updateChipStatus(id, kSelect);
            break;
        case kSelect: {
            // Selecting copies the row into m_chip, and the marks then follow the tag, which
            // leaves one button marked. The enabled state is not consulted, so a greyed chip can
            // still be the chosen one.
            const banker::Chip* row = m_chips.at(id);
            // A chip id without a row selects nothing.
            if (!row) return;
            m_chip = *row;
            if (chooser)
                for (eng::Node* c : chooser->getChildren())
                    show(widget(c, "Image_selected"), c->getTag() == id);
            break;
        }
        default:
            break;
    }
}

// A chip stays usable while the coins cover its value: 5000 coins leave a chip of 1000 on and
// switch one of 10000 off.
void HBullFightScene::disableChipsByCoin(long long coins) {
    for (size_t i = 0; i < m_chips.rows().size(); ++i)
        updateChipStatus(static_cast<int>(i) + 1, coins < m_chips.rows()[i].value ? kDisable : kEnable);
}

// Switches off the chips from the given tag upward and the lower ones on. From 1 this turns the
// whole row off, which is how the stages without betting use it.
void HBullFightScene::disableChipsByTag(int fromId) {
    eng::Node* chooser = widget(m_middle, "Panel_choosechip");
    if (!chooser) return;
    for (eng::Node* c : chooser->getChildren())
        updateChipStatus(c->getTag(), c->getTag() >= fromId ? kDisable : kEnable);
}

void HBullFightScene::disableChips() {
    if (!m_bettingAllowed || m_iAmBanker)
        disableChipsByTag(1);
    else
        disableChipsByCoin(displayedCoin());
}

// The common condition for tapping, repeating and sending; the hook in initCommon() gives m_wire
// the same answer, so a stake that is taken here can also go out.
bool HBullFightScene::mayBet() const {
    return m_bettingAllowed && !m_iAmBanker && m_status == kBet && !roundEnded();
}

// True once the end of the running round has been accepted. The stage may still be kBet then,
// because the deal waits for the local countdown, and this closes that gap.
bool HBullFightScene::roundEnded() const {
    return m_wire && m_wire->lastEndApplied() == nextRound(m_roundId);
}

// The amount is what the stake on one area would become, so the limit holds for an area and not
// for the sum of the four. Without messages the method is a silent question, which beginBet() asks
// for its highlight.
bool HBullFightScene::canBet(long long amount, bool withMessages) {
    // Not in the room, not the banker, only in the bet stage, and no more once the round's end
    // has come (a bet then could not be sent).
    if (!mayBet()) return false;
    if (m_chip.id == 0) {
        if (withMessages) showToastUi(2);
        return false;
    }
    // The missing part is offered for purchase: a chip of 10000 with 4000 coins shown asks for
    // 6000. The chips are greyed anew at the same time, as the coins have evidently fallen below
    // one of them.
    if (displayedCoin() < m_chip.value) {
        if (withMessages) {
            disableChipsByCoin(displayedCoin());
            MsgBoxUI::showQuickRechargeMsgBox(m_chip.value - displayedCoin(), GoodsManager::kMoney);
        }
        return false;
    }
    // A real bet may reach the limit exactly, while the silent question stops just below it. With
    // a limit of 50000, a stake of 50000 is accepted but no longer highlighted.
    const bool within = withMessages ? amount <= m_betLimit : amount < m_betLimit;
    if (!within) {
        if (withMessages) showToastUi(10);
        return false;
    }
    return true;
}

void HBullFightScene::bindAreaButton(eng::ui::Widget* button) {
    if (!button) return;
    button->setTouchEnabled(true);
    // The tag counts areas from 1, as the widgets do; the book counts from 0, hence the area - 1
    // in the calls below.
    const int area = button->getTag();
    banker::HoldCallbacks cb;
    // Outside the bet stage a hold or a release places nothing.
    cb.active = [this] { return m_status == kBet; };
    // Reports to the repeater whether the chip was taken, so a refusal for lack of coins or
    // because of the limit is known to it.
    cb.place = [this, area] { return updateBet(area); };
    banker::HoldOptions touch;
    touch.tapOnEveryRelease = true;
    touch.pressed = [this, button] { beginBet(button); };
    // The glow follows the finger. Touch positions are in world coordinates and have to be
    // converted to the button's space, since the effect is placed inside it.
    touch.moved = [this, button] {
        if (eng::Node* fx = widget(button, "Panel_texiao"))
            fx->setPosition(button->convertToNodeSpace(button->getTouchMovePosition()));
    };
    touch.lifted = [button] { button->stopActionByTag(kTagHighlight); };
    banker::HoldRepeater::attach(button, {0.5f, m_betDt, kTagHold}, std::move(cb), std::move(touch));
}

// Runs on the press and only decorates: the bet itself is placed by updateBet(). The old highlight
// is stopped first, so quick presses do not pile up loops on one button.
void HBullFightScene::beginBet(eng::ui::Widget* button) {
    const int area = button->getTag();
    // The highlight, while a bet on the area would pass.
    button->stopActionByTag(kTagHighlight);
    if (canBet(stake(area - 1) + m_chip.value, false)) {
        eng::Node* fx = widget(button, "Panel_texiao");
        auto* light = eng::RepeatForever::create(eng::Sequence::create(
            {eng::CallFunc::create([this, fx, area, button] {
                 // Asked again on each turn, because a held button keeps adding chips: once the
                 // next one would fail, the loop ends itself while the finger is still down.
                 if (!fx || !canBet(stake(area - 1) + m_chip.value, false)) {
                     button->stopActionByTag(kTagHighlight);
                     return;
                 }
                 std::vector<eng::FiniteTimeAction*> frames;
                 const auto children = fx->getChildren();
                 for (size_t i = 1; i <= children.size(); ++i) {
                     frames.push_back(eng::CallFunc::create([fx, i] {
                         for (eng::Node* c : fx->getChildren())
                             c->setVisible(c->getTag() == static_cast<int>(i));
                     }));
                     // The delay grows with the frame number, so the glow slows towards its end.
                     // Four children last 0.03 + 0.06 + 0.09 + 0.12 = 0.3 seconds, the same as the
                     // pause before the next turn.
                     frames.push_back(eng::DelayTime::create(static_cast<float>(i) * 0.03f));
                 }
                 frames.push_back(eng::CallFunc::create([fx] {
                     for (eng::Node* c : fx->getChildren()) c->setVisible(false);
                 }));
                 fx->runAction(eng::Sequence::create(frames));
             }),
             eng::DelayTime::create(0.3f)}));
        light->setTag(kTagHighlight);
        button->runAction(light);
    }
    if (eng::Node* fx = widget(button, "Panel_texiao"))
        fx->setPosition(button->convertToNodeSpace(button->getTouchBeganPosition()));
}

// Books one chip locally, ahead of the server's answer, so that the table reacts at once: with
// 42000 coins, a chip of 1000 and a stake of 3000, the labels change to 41000 and 4000.
// applyOwnBets() replaces these figures when the answer arrives.
bool HBullFightScene::updateBet(int area) {
    bool taken = false;
    if (area >= 1 && area <= kAreas && canBet(stake(area - 1) + m_chip.value, true)) {
        m_book.setShown(displayedCoin() - m_chip.value);
        updateNum(area, stake(area - 1) + m_chip.value);
        updateNum(9, displayedCoin());
        initChip(m_chip.id, area, 0, true, false);
        playMusic(15, 0);
        taken = true;
    }
    // The send timing runs for a refused tap too, but only while the player may bet: nothing
    // goes out from the banker, outside the bet stage or for a round that has ended.
    if (m_wire) m_wire->requestSend(eng::Clock::wallSeconds(), m_betEndTime);
    return taken;
}

bool HBullFightScene::sendPending() const {
    return m_wire && m_wire->pending();
}

void HBullFightScene::sendBet() {
    // The whole stake of every area, the chip and the round, with its trace line; it starts the
    // window of the next batch.
    if (m_wire && m_wire->send()) m_wire->sender().restartWindow(eng::Clock::wallSeconds());
}

void HBullFightScene::receiveMyBet(const CSProto::CMD_BULL_BET_ONSC& msg) {
    // An answer to an earlier round is dropped; its stakes would otherwise overwrite those of the
    // running one.
    if (banker::checkSameRound(msg.roundIndex, m_roundId) != banker::RoundCheck::Apply) return;
    applyOwnBets(msg.ownBets.items, std::min<int>(msg.ownBets.count, 4), msg.ownTotal);
}

void HBullFightScene::receiveUpMyBet(const CSProto::CMD_BULL_REFRESH_SELF_BETSC& msg) {
    applyOwnBets(msg.ownBets.items, std::min<int>(msg.ownBets.count, 4), msg.ownTotal);
}

// Takes the server's view of the player's stakes. The shown coins are computed from the round's
// snapshot and not from the amount on display, so the same report received twice gives the same
// result, and a bet counted locally is not subtracted again.
void HBullFightScene::applyOwnBets(const CSProto::PROPERTY* list, int count, long long total) {
    setBetInfo(list, count, 0);
    // A total below 0 is refused as the entries are: it would raise the coins shown.
    if (total < 0) {
        banker::roomTrace("room HBullFightScene: own total " + std::to_string(total) + " refused");
    } else {
        m_ownTotal = total;
    }
    m_book.setShown(m_book.snapshot() - m_ownTotal);
    updateNum(9, displayedCoin());
}

void HBullFightScene::receiveOthersBet(const CSProto::CMD_BULL_REFRESHDATASC& msg) {
    if (banker::checkSameRound(msg.roundIndex, m_roundId) != banker::RoundCheck::Apply) return;
    setBetInfo(msg.poolBets.items, std::min<int>(msg.poolBets.count, 4), 1);
}

// Mode 0 writes the player's own stakes and mode 1 the room's totals. A null list sets the four
// areas to 0, which is how a round is cleared; a given list changes the areas it names and leaves
// the others.
void HBullFightScene::setBetInfo(const CSProto::PROPERTY* list, int count, int mode) {
    auto apply = [this, mode](int a, long long v) {
        if (mode == 0) {
            updateNum(a + 1, v);
            return;
        }
        // What the new total has beyond the total on the table and the player's own stake is taken
        // as money of others: 90000 against 60000 and 10000 gives 20000, which is flown in as
        // chips. At 0 or less the label is simply set.
        long long fresh = v - areaTotal(a) - stake(a);
        Log::log(4, "ID:%d; Space:%lld", a, fresh);
        if (fresh > 0)
            simulateOthersBet(a, fresh, v);
        else
            updateNum(a + 5, v);
    };
    if (!list) {
        for (int a = 0; a < kAreas; ++a) apply(a, 0);
        return;
    }
    // Entries of areas outside 0 to 3, and stakes below 0, are refused for their area.
    for (const auto& e : mode == 0 ? m_wire->readOwn(list, count) : m_wire->readTotals(list, count))
        apply(e.area, e.value);
}

// Shows a jump in an area's total as a stream of chips. The total climbs with them in steps, and
// the last chip sets the exact figure. Where no chips can be flown, outside betting or with an
// empty split, the total is written directly.
void HBullFightScene::simulateOthersBet(int a, long long fresh, long long total) {
    if (m_status != kBet) {
        updateNum(a + 5, total);
        return;
    }
    banker::ChipTable::Split split = m_chips.splitOthers(fresh, m_chipsLen);
    if (split.sum <= 0) {
        updateNum(a + 5, total);
        return;
    }
    // Brings the batch down to m_chipsLen and spreads it over 3 seconds. With a maximum of 20, a
    // split of 40 chips is scaled by 0.5 to 20, the gap becomes 0.15 seconds, and 100000 of new
    // stakes raise the total by 5000 per chip.
    const double scale =
        split.sum > m_chipsLen ? static_cast<double>(m_chipsLen) / static_cast<double>(split.sum) : 1.0;
    const double chips = static_cast<double>(split.sum) * scale;
    const float gap = m_entering ? 0.f : static_cast<float>(3.0 / chips);
    const long long step = static_cast<long long>(static_cast<double>(fresh) / chips);
    std::vector<int> order;
    for (const auto& [id, count] : split.counts)
        for (int k = 0; k < static_cast<int>(count * scale); ++k) order.push_back(id);
    // Scaling cuts each count down to a whole number, so small counts can all vanish: one chip at
    // a scale of 0.5 gives none.
    if (order.empty()) {
        updateNum(a + 5, total);
        return;
    }
    // With less than 3 seconds to go, a stream would run on after betting has closed, so the chips
    // are laid down at once and the total is written a single time.
    const bool atOnce = m_betEndTime - now() < 3;
    long long running = areaTotal(a);
    for (size_t j = 0; j < order.size(); ++j) {
        const bool last = j + 1 == order.size();
        // Intermediate totals are rounded down to full hundreds for a calm display: 60000 plus a
        // step of 5030 shows 65000. The last one is the server's figure, so rounding errors do not
        // remain.
        running = last ? total : (running + step) / 100 * 100;
        const int id = order[j];
        if (atOnce) {
            initChip(id, a + 1, 1, false, false);
            if (last) updateNum(a + 5, total);
            continue;
        }
        const long long shown = running;
        runAction(eng::Sequence::create(
            {eng::DelayTime::create(static_cast<float>(j) * gap), eng::CallFunc::create([this, id, a, shown] {
                 updateNum(a + 5, shown);
                 initChip(id, a + 1, 1, true, false);
             })}));
    }
}

int HBullFightScene::chipsIn(int area) const {
    eng::Node* node = byTag(widget(m_middle, "Panel_chiparea"), area);
    eng::Node* inner = widget(node, "Panel_innerarea");
    return inner ? static_cast<int>(inner->getChildrenCount()) : 0;
}

// Puts one chip on an area. The value 0 for who marks the player's own chip, which starts at the
// chip row or at the repeat button; others start somewhere around the area. Without animation it
// lies at its target immediately. A chip id or area that the layout lacks does nothing.
void HBullFightScene::initChip(int chipId, int area, int who, bool animate, bool fromRepeat) {
    eng::Node* tmpl = byTag(widget(m_bottom, "Panel_chipdef"), chipId);
    eng::Node* node = byTag(widget(m_middle, "Panel_chiparea"), area);
    eng::Node* inner = widget(node, "Panel_innerarea");
    auto* source = dynamic_cast<eng::ui::Widget*>(tmpl);
    if (!source || !inner) return;
    eng::ui::Widget* chip = source->clone();
    if (!chip) return;
    chip->setVisible(true);
    // The counter rises with each chip, so a new one lies on top, and the lowest order marks the
    // oldest, which the limit below relies on. cleanAllChips() starts the count over.
    chip->setLocalZOrder(++m_chipZ);
    inner->addChild(chip);
    // The new chip is already counted here: with a limit of 30 the thirtieth pushes the oldest out
    // and 29 remain. This bounds the number of nodes, while the stake in the book is unaffected.
    if (static_cast<int>(inner->getChildrenCount()) >= m_totalChipsLen) {
        eng::Node* oldest = nullptr;
        for (eng::Node* c : inner->getChildren())
            if (c != chip && (!oldest || c->getLocalZOrder() < oldest->getLocalZOrder())) oldest = c;
        if (oldest) oldest->removeFromParent();
    }
    const eng::Size W = inner->getContentSize();
    const eng::Size w = chip->getContentSize();
    // A random place where the whole chip fits: in an area 200 wide, a chip 40 wide has its centre
    // between 20 and 180. If the chip is larger than the area, the range becomes 0 instead of
    // negative.
    eng::Vec2 target(w.width / 2 + random01() * std::max(0.f, W.width - w.width),
                     w.height / 2 + random01() * std::max(0.f, W.height - w.height));
    if (!animate) {
        chip->setPosition(target);
        return;
    }
    eng::Vec2 from;
    if (who == 0) {
        eng::Node* start = fromRepeat ? widget(m_top, "Button_rebet") : tmpl;
        from = start ? inner->convertToNodeSpace(start->convertToWorldSpaceAR(eng::Vec2::ZERO)) : target;
    } else {
        eng::Node* outer = widget(node, "Panel_outterarea");
        const eng::Size O = outer ? outer->getContentSize() : W;
        // The offset between the two panels, needed because the start point is chosen over the
        // outer one but expressed in the inner one's coordinates, in which the chip lives.
        const float dx = inner->getPositionX() - (outer ? outer->getPositionX() : 0.f);
        const float dy = inner->getPositionY() - (outer ? outer->getPositionY() : 0.f);
        float x = -w.width / 2 - dx + random01() * (O.width + w.width / 2 - (-w.width / 2 - dx));
        float y;
        // If x falls over the inner area, y is taken from the strip above or below it, with equal
        // chance; beside the area the full height is open. Chips of others therefore come in from
        // outside.
        if (x >= -w.width / 2 && x <= W.width) {
            if (random01() < 0.5f)
                y = W.height + random01() * (O.height - dy - W.height);
            else
                y = -w.height / 2 - dy + random01() * dy;
        } else {
            y = -w.height / 2 - dy + random01() * (O.height - dy - (-w.height / 2 - dy));
        }
        from = eng::Vec2(x, y);
    }
    chip->setScale(1.f);
    chip->setPosition(from);
    chip->runAction(eng::MoveTo::create(0.3f, target));
}

void HBullFightScene::cleanAllChips() {
    m_chipZ = 0;
    eng::Node* areas = widget(m_middle, "Panel_chiparea");
    if (!areas) return;
    for (eng::Node* node : areas->getChildren())
        if (eng::Node* inner = widget(node, "Panel_innerarea")) inner->removeAllChildren();
}

void HBullFightScene::saveBetInfo() {
    // A round without a stake leaves the stored bets alone, so the repeat offers the last round in
    // which the player took part.
    if (m_ownTotal == 0) return;
    m_lastBets.save(m_book);
}

void HBullFightScene::getLastBet() {
    // An area with a stake keeps it as its last bet; the others read the stored value.
    for (int i = 0; i < kAreas; ++i) m_book.setLast(i, stake(i));
    m_lastBets.load(m_book);
    // Sums only the areas that are still free, because reBet() fills just those. If the stored
    // bets are 1000 and 2000 on two areas and the first already carries 500, its last bet becomes
    // 500 and the total is 2000.
    m_lastTotal = 0;
    for (int i = 0; i < kAreas; ++i) {
        if (stake(i) != 0)
            m_book.setLast(i, stake(i));
        else
            m_lastTotal = core::saturatingAdd(m_lastTotal, lastBet(i));
    }
}

void HBullFightScene::reBet() {
    // Neither the limit nor the stage is checked here (the button is off outside the bet stage and
    // the server holds the limit), but nothing is placed that could not be sent.
    if (m_lastTotal <= 0 || !mayBet()) return;
    long long need = 0;
    for (int i = 0; i < kAreas; ++i)
        if (lastBet(i) > 0 && stake(i) == 0) need = core::saturatingAdd(need, lastBet(i));
    // The repeat is placed completely or not at all: the cost of the free areas is added up first,
    // and if the coins do not cover it nothing is staked and the difference is offered for
    // purchase.
    if (displayedCoin() < need) {
        showToastUi(3);
        MsgBoxUI::showQuickRechargeMsgBox(need - displayedCoin(), GoodsManager::kMoney);
        return;
    }
    for (int i = 0; i < kAreas; ++i) {
        if (lastBet(i) <= 0 || stake(i) != 0) continue;
        // The flying chips are decoration, limited to m_chipsLen per area and possibly none when
        // no chip is chosen. The stake set below is the exact last bet in either case.
        auto [id, n] = m_chips.repeatChips(lastBet(i), m_chip.id != 0 ? &m_chip : nullptr, m_chipsLen);
        for (int k = 0; k < n; ++k) initChip(id, i + 1, 0, true, true);
        setStake(i, lastBet(i));
    }
    m_book.setShown(displayedCoin() - need);
    // A send that was still waiting is dropped, since the batch sent right after carries the whole
    // stake of every area, earlier taps included.
    if (m_wire) m_wire->cancel();
    sendBet();
}

// Adds bought coins in the middle of a round. The book is told as well as the display, because
// applyOwnBets() rebuilds the shown amount from the book's snapshot. During betting the chips are
// checked again, as more of them may now be affordable.
void HBullFightScene::onCredit(long long coins) {
    m_book.setShown(core::saturatingAdd(displayedCoin(), coins));
    m_book.credit(coins);
    updateNum(9, displayedCoin());
    if (m_status == kBet) disableChips();
}

// ---- cards --------------------------------------------------------------------------------------

void HBullFightScene::initCards(eng::Node* row, const std::vector<int>& values) {
    if (!row || values.empty()) return;
    row->removeAllChildren();
    const int n = static_cast<int>(values.size());
    const float rowWidth = row->getContentSize().width;
    int spacing = static_cast<int>(rowWidth / static_cast<float>(n));
    for (int i = 0; i < n; ++i) {
        HBCardUI* card = HBCardUI::create();
        if (!card) return;
        card->setCard(static_cast<char>(values[static_cast<size_t>(i)]));
        card->showFront();
        if (i == 0) {
            const int cardWidth = static_cast<int>(card->getContentSize().width);
            // Cards wider than their share overlap so that the last one ends at the row's edge:
            // five cards of 100 in a row of 300 start with a spacing of 60, which shrinks by 40 /
            // 4 to 50, and the fifth spans 200 to 300.
            if (cardWidth > spacing && n > 1) spacing -= (cardWidth - spacing) / (n - 1);
        }
        card->setPosition(eng::Vec2(static_cast<float>(i * spacing), 0));
        // Tags count from 1 and are how delingCards() and dealStage() find a place in the row; the
        // rising order lets each card cover the one to its left.
        card->setTag(i + 1);
        card->setLocalZOrder(i);
        row->addChild(card);
    }
}

void HBullFightScene::initCardLists() {
    // Done once per scene. The flag is set before the lookups, so a layout without these panels is
    // not searched again in later rounds.
    if (m_cardRowsBuilt) return;
    m_cardRowsBuilt = true;
    eng::Node* cards = widget(m_middle, "Panel_cards");
    auto* tmpl = dynamic_cast<eng::ui::Widget*>(widget(cards, "Panel_default"));
    eng::Node* info = widget(cards, "Panel_cardsinfo");
    if (!tmpl || !info) return;
    initCards(widget(tmpl, "Panel_pai"), std::vector<int>(5, HBCardUI::kBackNum));
    // The placeholders show their backs.
    if (eng::Node* pai = widget(tmpl, "Panel_pai"))
        for (eng::Node* c : pai->getChildren())
            if (auto* card = dynamic_cast<CardUI*>(c)) card->showBack();
    // Retained before it leaves its parent, which would otherwise drop the last reference. The
    // scene keeps the template until the destructor releases it, and the slots receive clones.
    tmpl->retain();
    tmpl->removeFromParent();
    m_rowTemplate = tmpl;
    for (eng::Node* slot : info->getChildren()) {
        eng::ui::Widget* row = tmpl->clone();
        if (!row) continue;
        row->setVisible(true);
        row->setPosition(eng::Vec2::ZERO);
        slot->addChild(row);
    }
    show(cards, false);
}

void HBullFightScene::initCardsType() {
    if (m_cardTypesBuilt) return;
    m_cardTypesBuilt = true;
    eng::Node* panel = m_subs ? m_subs->getChildByTag(kCardsGroup) : nullptr;
    auto* list = dynamic_cast<eng::ui::ListView*>(widget(panel, "ListView_rank"));
    auto* model = dynamic_cast<eng::ui::Widget*>(widget(panel, "Panel_default"));
    if (!list || !model) return;
    model->retain();
    model->removeFromParent();
    list->setItemModel(model);
    model->release();
    for (const auto& row :
         banker::readCsvRows(eng::FileUtils::getInstance().getDataFromFile("config/HBCardsType.csv"))) {
        // Column 1 is the multiple, column 2 the name of the hand and column 3 its example cards,
        // written as numbers separated by bars. A shorter row is skipped, as reading it would run
        // past its end.
        if (row.size() < 4) continue;
        eng::ui::Widget* item = list->pushBackDefaultItem();
        if (!item) continue;
        setText(widget(item, "Label_times"), row[1]);
        setText(widget(item, "Label_type"), row[2]);
        std::vector<int> values;
        for (const auto& v : StringHelper::Split(row[3], "|")) values.push_back(std::atoi(v.c_str()));
        initCards(widget(item, "Panel_cards1"), values);
    }
    list->refreshView();
}

// Deals the cards as moving copies over the table while the real rows stay hidden, then swaps the
// two and goes on to the reveal. The copies travel from the deck to the places of the hidden
// cards, so the swap is hardly noticed.
void HBullFightScene::delingCards() {
    eng::Node* moving = widget(m_middle, "Panel_cardsmove");
    eng::Node* cards = widget(m_middle, "Panel_cards");
    eng::Node* info = widget(cards, "Panel_cardsinfo");
    show(moving, true);
    // The deck picture is taken from the layout in the first deal and kept by the scene; later
    // rounds clone the same one.
    if (!m_deck)
        if (eng::Node* model = widget(cards, "Image_model")) {
            model->retain();
            model->removeFromParent();
            model->setVisible(true);
            model->setLocalZOrder(-1);
            m_deck = model;
        }
    auto* deck = dynamic_cast<eng::ui::Widget*>(m_deck);
    const int c = info ? static_cast<int>(info->getChildrenCount()) : 0;
    eng::Node* firstPai = c > 0 ? widget(byTag(info, 1), "Panel_pai") : nullptr;
    const int b = firstPai ? static_cast<int>(firstPai->getChildrenCount()) : 5;
    float lastStart = 0;
    if (deck && moving && c > 0) {
        // Once removed from its parent, the deck can no longer convert its own position, so the
        // stored coordinates are converted through the panel it came from.
        const eng::Vec2 deckPoint = m_deck->getParent() ? m_deck->convertToWorldSpace(eng::Vec2::ZERO)
                                                        : cards->convertToWorldSpace(m_deck->getPosition());
        int k = 0;
        for (int order = 0; order < c; ++order) {
            // The slot with the highest tag is served first and the others follow in order: with
            // five slots the sequence is 5, 1, 2, 3, 4.
            const int slotTag = order == 0 ? c : order;
            eng::Node* slot = byTag(info, slotTag);
            eng::Node* pai = widget(slot, "Panel_pai");
            for (int place = 1; place <= b; ++place) {
                ++k;
                const int h = k - 1;
                eng::ui::Widget* card = deck->clone();
                if (!card) continue;
                card->setVisible(true);
                // In the pile the next card to leave must lie on top, so the order falls: with 25
                // cards the first gets 24 and the last 0. On landing it is replaced by the running
                // number, so that later cards cover earlier ones in the row.
                moving->addChild(card, b * c - order * b - place);
                eng::Node* target = pai ? pai->getChildByTag(place) : nullptr;
                const eng::Vec2 to = target ? target->convertToWorldSpace(eng::Vec2::ZERO) : deckPoint;
                const float scale = slot ? slot->getScale() : 1.f;
                const int z = k;
                // One card leaves every 0.15 seconds and flies for 0.25. The 25th starts at 24 *
                // 0.15 = 3.6 seconds, so the swap at 3.9 comes after it has landed.
                lastStart = static_cast<float>(h) * 0.15f;
                card->runAction(
                    eng::Sequence::create({eng::DelayTime::create(lastStart),
                                           eng::Spawn::create({eng::MoveBy::create(0.25f, to - deckPoint),
                                                               eng::ScaleTo::create(0.25f, scale)}),
                                           eng::CallFunc::create([this, card, z] {
                                               card->setLocalZOrder(z);
                                               playMusic(18, 0);
                                           })}));
            }
        }
    }
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(lastStart + 0.3f), eng::CallFunc::create([this, moving, cards] {
             show(moving, false);
             show(cards, true);
             // Checked again because the timer is not tied to the stage: if something else has
             // moved the room on in the meantime, the reveal is not started.
             if (m_status == kDeal) setStatus(kReveal);
         })}));
}

// Turns the hands over one second apart and calls out each type half a second after its turn has
// come. Without results or card slots it goes straight to closing, so the round is still settled.
void HBullFightScene::dealStage() {
    eng::Node* info = widget(widget(m_middle, "Panel_cards"), "Panel_cardsinfo");
    const int hands = m_roundEnd ? std::min<int>(m_roundEnd->handTypes.len, 5) : 0;
    if (hands == 0 || !info) {
        setStatus(kClosing);
        return;
    }
    for (int hand = 0; hand < hands; ++hand) {
        eng::Node* slot = byTag(info, hand + 1);
        // Read as unsigned, so a byte above 127 becomes a large number and is refused by the range
        // test, instead of a negative one.
        const int type = static_cast<unsigned char>(m_roundEnd->handTypes.data[hand]);
        eng::Node* types = widget(slot, "Panel_paixing");
        runAction(eng::Sequence::create({eng::DelayTime::create(static_cast<float>(hand) + 0.5f),
                                         eng::CallFunc::create([this, types, type] {
                                             // Hand types outside 0 to 13 show and call nothing.
                                             if (type < 0 || type > 13) return;
                                             show(types ? types->getChildByTag(type + 1) : nullptr, true);
                                             playMusic(type, 0);
                                         })}));
        eng::Node* pai = widget(slot, "Panel_pai");
        for (int j = 1; j <= 5; ++j) {
            auto* card = dynamic_cast<HBCardUI*>(pai ? pai->getChildByTag(j) : nullptr);
            // The last card of the last hand carries the step to kClosing. If its node is missing,
            // a timer takes over that duty, or the room would stay in the reveal.
            const bool lastCard = hand == hands - 1 && j == 5;
            if (!card) {
                if (lastCard)
                    runAction(
                        eng::Sequence::create({eng::DelayTime::create(static_cast<float>(hand) + 0.5f),
                                               eng::CallFunc::create([this] { setStatus(kClosing); })}));
                continue;
            }
            // The message lists the cards hand by hand, five each: the third card of the hand with
            // index 2 is byte 5 * 2 + 3 - 1 = 12.
            const size_t at = static_cast<size_t>(5 * hand + j - 1);
            // A missing card byte shows the back.
            const char byte =
                at < std::min<size_t>(m_roundEnd->cards.len, 25) ? m_roundEnd->cards.data[at] : 0;
            card->setCard(byte);
            card->showBack();
            card->turnover(static_cast<float>(hand), lastCard ? std::function<void()>([this] {
                               if (m_status == kReveal) setStatus(kClosing);
                           })
                                                              : std::function<void()>());
        }
    }
}

// ---- settlement ---------------------------------------------------------------------------------

void HBullFightScene::initWinAndFailed() {
    // Settles the areas on the table: result labels after 2 seconds, and the flights where they
    // apply. It leaves m_flightRan and m_coinsFly behind, which closingStage() depends on.
    if (!m_roundEnd) return;
    const auto& end = *m_roundEnd;
    const CSProto::BullResult* first = end.state.trend.count > 0 ? &end.state.trend.items[0] : nullptr;
    // Gives 1 for a set outcome flag and 0 for a cleared one, taken from the first trend entry of
    // the round end, or -1 if that entry or flag is absent.
    auto flag = [first](int p) {
        // Missing trend flags fly nothing.
        if (!first || p - 1 >= first->outcome.len) return -1;
        return first->outcome.data[p - 1] != 0 ? 1 : 0;
    };
    eng::Node* areas = widget(m_middle, "Panel_chiparea");
    eng::Node* coins = widget(m_middle, "Panel_coinanim");
    for (int p = 1; p <= std::min<int>(end.areaResults.count, 4); ++p) {
        const long long amount = end.areaResults.items[p - 1].value;
        // The type field of the entry carries the multiplier here, and value carries the amount.
        const int multiplier = end.areaResults.items[p - 1].type;
        eng::Node* area = byTag(areas, p);
        std::string line;
        eng::Color3B colour = kWhite;
        // The sign of the amount chooses the text: above 0 is a win with a plus sign, 0 a lost
        // stake, and below 0 means that nothing was staked on the area.
        if (amount > 0) {
            line = std::string(text("com_num_plus_flag")) + StringHelper::CoinConvert(amount);
            colour = eng::Color3B{255, 90, 0};
        } else if (amount < 0) {
            line = text("hbullfightui_no_bet");
        } else {
            line = text("hbullfightui_fail");
            colour = eng::Color3B{108, 255, 0};
        }
        eng::Node* mine = widget(area, "Label_mycoin");
        eng::Node* multi = widget(area, "Label_multi");
        // Both labels change after 2 seconds, the same wait with which areaFlight() begins, so the
        // stake gives way to the result as the area lights up. The banker, who has no stake, does
        // not see the result label.
        if (mine) mine->runAction(eng::Sequence::create({eng::DelayTime::create(2.f), eng::Hide::create()}));
        setText(multi, fmtInt("hbullfightui_multi", multiplier));
        if (eng::Node* win = widget(multi, "Label_wincoin")) {
            setText(win, line);
            win->setColor(colour);
        }
        if (!m_iAmBanker && multi)
            multi->runAction(eng::Sequence::create({eng::DelayTime::create(2.f), eng::Show::create()}));
        eng::Node* coin = byTag(coins, p);
        const int f = flag(p);
        if (f < 0 || !coin) continue;
        // The banker gets a flight on areas with flag 0 and other players on areas with flag 1.
        // Coins fly only for a player who won something there; otherwise the area just blinks.
        if (m_iAmBanker && f == 0) {
            m_flightRan = true;
            areaFlight(coin, 0);
        } else if (!m_iAmBanker && f == 1) {
            m_flightRan = true;
            if (amount > 0) m_coinsFly = true;
            areaFlight(coin, amount > 0 ? 1 : 0);
        }
    }
}

// Plays one area's effect: a pause, a blinking picture and, with a value of 1, a frame sequence
// that ends in coins flying to the player's coin label. It then refreshes the coins from the
// player's facts, so the display no longer depends on the local sum.
void HBullFightScene::areaFlight(eng::Node* node, int value) {
    if (node->getParent()) node->getParent()->setLocalZOrder(0);
    std::vector<eng::FiniteTimeAction*> steps;
    eng::Node* big = widget(node, "Image_big");
    steps.push_back(eng::DelayTime::create(2.f));
    steps.push_back(eng::CallFunc::create([big] {
        if (big)
            big->runAction(
                eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(0.3f), eng::Hide::create(),
                                       eng::DelayTime::create(0.2f), eng::Show::create(),
                                       eng::DelayTime::create(0.5f), eng::Hide::create()}));
    }));
    if (value == 1) {
        steps.push_back(eng::DelayTime::create(1.f));
        steps.push_back(eng::CallFunc::create([node] {
            // Raised above its neighbours only for the frames and the coins; the next flight sets
            // it back to 0 at its start.
            if (node->getParent()) node->getParent()->setLocalZOrder(2);
        }));
        const int n = static_cast<int>(node->getChildrenCount());
        // Frames are the children tagged 2 and up, each held longer than the one before: five
        // children give 0.08 + 0.12 + 0.16 + 0.20 = 0.56 seconds.
        for (int i = 2; i <= n; ++i) {
            steps.push_back(eng::CallFunc::create([node, i] {
                for (eng::Node* c : node->getChildren()) c->setVisible(c->getTag() == i);
            }));
            steps.push_back(eng::DelayTime::create(static_cast<float>(i) * 0.04f));
        }
        steps.push_back(eng::CallFunc::create([this, node] {
            for (eng::Node* c : node->getChildren()) c->setVisible(false);
            eng::Node* from = widget(node, "Image_coin0");
            eng::Node* to = widget(widget(m_bottom, "Panel_personal"), "Image_coinfg");
            if (from && to)
                NodeHelper::ShowCoinAnim(from->convertToWorldSpaceAR(eng::Vec2::ZERO),
                                         to->convertToWorldSpaceAR(eng::Vec2::ZERO));
        }));
        steps.push_back(eng::DelayTime::create(2.f));
    }
    steps.push_back(eng::CallFunc::create([this] { updateNum(9, banker::playerFacts().getCoin()); }));
    auto* seq = eng::Sequence::create(steps);
    seq->setTag(kTagFlight);
    node->stopActionByTag(kTagFlight);
    node->runAction(seq);
}

// Fills one line of the result panel. Mode 0 is the player's own row with the local portrait, 1
// the banker's, which can carry the system mark, and 2 the biggest winner's. Gains get a plus sign
// and their own colour.
void HBullFightScene::resultRow(eng::Node* row, const std::string& name, const std::string& portrait,
                                long long amount, int vip, int mode) {
    if (!row) return;
    if (eng::Node* def = widget(row, "Panel_portaitdef")) def->setLocalZOrder(-2);
    eng::Node* coin = widget(row, "Label_coin");
    std::string shown = StringHelper::CoinConvert(amount);
    if (amount > 0) shown = std::string(text("com_num_plus_flag")) + shown;
    setText(coin, shown);
    if (coin)
        coin->setColor(amount > 0   ? eng::Color3B{255, 255, 22}
                       : amount < 0 ? eng::Color3B{108, 255, 0}
                                    : kWhite);
    show(widget(row, "Image_xitong"), mode == 1 && m_current.id == 0);
    auto* mask = dynamic_cast<eng::ui::Widget*>(widget(row, "Panel_portaitmask"));
    if (mode == 0) {
        if (mask) NodeHelper::InitMinePortaitNode(mask);
    } else if (mask) {
        // The sprite is created once and found by name afterwards, so showing the panel round
        // after round does not stack portraits.
        if (!mask->getChildByName("ImageSprite_portait"))
            if (WebImageSprite* sprite = NodeHelper::CreatePortait(mask))
                sprite->setName("ImageSprite_portait");
        if (!portrait.empty())
            if (auto* sprite = dynamic_cast<WebImageSprite*>(mask->getChildByName("ImageSprite_portait")))
                sprite->startDownload(portrait.c_str());
        // Without an address the mask is hidden, which uncovers the default picture placed behind
        // it.
        mask->setVisible(!portrait.empty());
    }
    setText(widget(row, "Label_name"), StringHelper::DealUTF8StringWithMaxLen(name, 12));
    show(widget(row, "Image_vipbg"), vip > 0);
    setText(widget(row, "AtlasLabel_bankervip"), std::to_string(vip));
}

void HBullFightScene::updateResult() {
    if (!m_roundEnd || !m_subs) return;
    const auto& end = *m_roundEnd;
    eng::Node* panel = m_subs->getChildByTag(kResult);
    eng::Node* info = widget(panel, "Panel_info");
    eng::Node* big = widget(info, "Panel_bigwinner");
    eng::Node* bankerRow = widget(info, "Panel_bankerwin");
    eng::Node* mine = widget(info, "Panel_mywin");
    // Taking no part means a player without a stake or a banker whose result is 0. Then neither
    // the winning nor the losing picture is shown, and the neutral one appears.
    const bool noPart = (m_ownTotal == 0 && !m_iAmBanker) || (m_iAmBanker && end.ownResult == 0);
    show(big, end.bigWinnerWinnings > 0);
    show(mine, !m_iAmBanker);
    show(widget(panel, "Image_win"), !noPart && end.ownResult >= 0);
    show(widget(panel, "Image_failed"), !noPart && end.ownResult < 0);
    show(widget(panel, "Image_no"), noPart);
    // The tags of the three rows hold their heights in the layout. For the banker the own row is
    // hidden, so the other two move along by one place: the banker's row takes the height of the
    // own row, and the big winner's takes the banker's.
    if (big && bankerRow && mine) {
        if (m_iAmBanker) {
            bankerRow->setPositionY(static_cast<float>(mine->getTag()));
            big->setPositionY(static_cast<float>(bankerRow->getTag()));
        } else {
            for (eng::Node* row : {big, bankerRow, mine})
                row->setPositionY(static_cast<float>(row->getTag()));
        }
    }
    resultRow(mine, banker::playerFacts().getName(), "", end.ownResult, banker::playerFacts().getVip(), 0);
    resultRow(bankerRow, m_current.name, m_current.portrait, end.bankerResult, m_current.vip, 1);
    resultRow(big, textOf(end.bigWinnerNickname), textOf(end.bigWinnerPortraitUrl), end.bigWinnerWinnings,
              end.bigWinnerVipLevel, 2);
}

void HBullFightScene::coinRain() {
    // The rain is for a win of the player only; a loss, a zero result or a round without an end
    // message leaves at once.
    if (!m_roundEnd || m_roundEnd->ownResult <= 0 || !m_subs) return;
    eng::Node* panel = m_subs->getChildByTag(kResult);
    eng::Node* rain = widget(panel, "Panel_wincoin");
    if (!panel || !rain) return;
    playMusic(20, 0);
    panel->setVisible(true);
    const eng::Size size = rain->getContentSize();
    std::vector<eng::FiniteTimeAction*> steps;
    // A hundred coins, one every 0.025 seconds, which spreads the rain over 2.5 seconds. They
    // start 100 above the panel at an x at least 20 from either side, and each one removes itself
    // after its fall.
    for (int i = 0; i < 100; ++i) {
        steps.push_back(eng::CallFunc::create([rain, size] {
            // Four frames, 0.05 s each, for ever.
            eng::Sprite* coin =
                NodeHelper::CreateFrameAnim("publish/anim/coin_", 4, 0.05f, nullptr, 0, ".png", false);
            coin->setAnchorPoint(eng::Vec2(0.5f, 1.f));
            coin->setPosition(eng::Vec2(20 + random01() * (size.width - 40), size.height + 100));
            rain->addChild(coin);
            coin->runAction(eng::Sequence::create(
                {eng::EaseIn::create(
                     eng::MoveTo::create(1.f + 0.3f * random01(), eng::Vec2(coin->getPositionX(), 0)), 2.f),
                 eng::RemoveSelf::create()}));
        }));
        steps.push_back(eng::DelayTime::create(0.025f));
    }
    steps.push_back(eng::Hide::create());
    panel->runAction(eng::Sequence::create(steps));
}

// A list's row template becomes its item model once and leaves the tree; later rows are clones
// that carry the template's name, so it is never looked up again. True when taken now.
bool HBullFightScene::takeItemModel(eng::ui::ListView* list, eng::Node* panel, const char* name, bool shown) {
    if (list->getItemModel()) return false;
    auto* model = dynamic_cast<eng::ui::Widget*>(widget(panel, name));
    if (!model) return false;
    if (shown) model->setVisible(true);
    // The extra reference keeps the template alive between leaving its parent and being handed to
    // the list; the release after that balances it.
    model->retain();
    model->removeFromParent();
    list->setItemModel(model);
    model->release();
    return true;
}

// ---- banker, ranks, trend -----------------------------------------------------------------------

void HBullFightScene::updateBanker(bool roundsOnly) {
    eng::Node* bar = widget(m_top, "Panel_bankerinfo");
    // The number shown is one higher than the stored one: 2 rounds left appear as 3.
    std::string lefts = fmtInt("hbullfightui_banker_ltimes", m_current.rounds + 1);
    if (lefts.size() > 63) lefts.resize(63);
    setText(widget(bar, "Label_bankerlefts"), lefts);
    // The update from command 1709 concerns the count alone, so the portrait is not requested
    // again for it.
    if (roundsOnly) return;
    show(widget(bar, "Panel_system"), m_systemBanker);
    show(widget(bar, "Panel_customer"), !m_systemBanker);
    show(widget(bar, "Label_bankerlefts"), !m_systemBanker);
    setText(widget(bar, "Label_bankercoin"), StringHelper::CoinConvert(m_current.coin));
    if (m_systemBanker) return;
    eng::Node* customer = widget(bar, "Panel_customer");
    show(widget(customer, "Image_bankervipbg"), m_current.vip > 1);
    setText(widget(customer, "AtlasLabel_bankervip"), std::to_string(m_current.vip));
    setText(widget(customer, "Label_bankername"), StringHelper::DealUTF8StringWithMaxLen(m_current.name, 12));
    if (eng::Node* def = widget(customer, "Panel_portaitdef")) def->setLocalZOrder(-2);
    if (auto* mask = dynamic_cast<eng::ui::Widget*>(widget(customer, "Panel_portaitmask"))) {
        if (!mask->getChildByName("ImageSprite_portait"))
            if (WebImageSprite* sprite = NodeHelper::CreatePortait(mask))
                sprite->setName("ImageSprite_portait");
        if (!m_current.portrait.empty())
            if (auto* sprite = dynamic_cast<WebImageSprite*>(mask->getChildByName("ImageSprite_portait")))
                sprite->startDownload(m_current.portrait.c_str());
        mask->setVisible(!m_current.portrait.empty());
    }
}

// Shows the banker buttons for the player's role: with b set, as banker or in the queue, those for
// stepping down, otherwise those for signing up. An open panel dims the button at the top. Without
// enable the panel's button gets status 3, so one dimmed after a tap stays so until a reply or the
// next bet stage passes enable as true.
void HBullFightScene::bankerUiOperate(bool b, bool panelOpen, bool enable) {
    eng::Node* bankerPanel = m_subs ? m_subs->getChildByTag(kBankerPanel) : nullptr;
    // A visible panel counts as open even if the caller did not say so; otherwise the top button
    // would light up beside it.
    if (!panelOpen) panelOpen = bankerPanel && bankerPanel->isVisible();
    eng::TimelineAction* anim =
        eng::TimelineManager::getInstance()->getTimeline(kTimelineFile, "bebankerAnim");
    if (b) {
        if (anim) anim->stop();
        setWidgetStatus(m_top, "Button_bebanker", 2);
        setWidgetStatus(m_subs, "Button_upbank", 2);
        setWidgetStatus(m_top, "Button_downbanker", panelOpen ? 1 : 0);
        setWidgetStatus(m_subs, "Button_downbank", enable ? 0 : 3);
        return;
    }
    setWidgetStatus(m_top, "Button_downbanker", 2);
    setWidgetStatus(m_subs, "Button_downbank", 2);
    if (panelOpen) {
        if (anim) anim->stop();
        setWidgetStatus(m_top, "Panel_chipp", 2);
        setWidgetStatus(m_top, "Button_bebanker", 1);
    } else {
        // The animation invites to sign up, so it plays only while that is possible and the panel
        // is closed.
        if (anim) anim->play();
        setWidgetStatus(m_top, "Panel_chipp", 3);
        setWidgetStatus(m_top, "Button_bebanker", 0);
    }
    setWidgetStatus(m_subs, "Button_upbank", enable ? 0 : 3);
}

// Opens or closes the banker panel and then sets the buttons to match. Outside the bet stage
// opening has no effect, and closing leaves the top button dimmed until betStage() enables it
// again.
void HBullFightScene::bankerUiOperateManager(bool open, bool keepTopDisabled) {
    const bool b = m_iAmBanker || m_queued;
    if (open) {
        if (m_status == kBet) openSubUi(kBankerPanel, true);
    } else {
        closeSubUi(kBankerPanel);
        if (m_status != kBet) keepTopDisabled = true;
    }
    bankerUiOperate(b, keepTopDisabled, false);
}

void HBullFightScene::signupBanker() {
    // Too few coins lead to the mall, and no request is sent. Otherwise the button is dimmed at
    // once so that a second tap cannot send the request again while the answer is on its way.
    if (displayedCoin() < m_bankerMinCoin) {
        showToastUi(9);
        openSubUi(kMall, true);
        return;
    }
    auto& req = banker::roomRequests("bull");
    if (req.signUpBanker) req.signUpBanker();
    setWidgetStatus(m_subs, "Button_upbank", 1);
}

void HBullFightScene::quitBanker() {
    auto& req = banker::roomRequests("bull");
    if (req.quitBanker) req.quitBanker();
    setWidgetStatus(m_subs, "Button_downbank", 1);
}

void HBullFightScene::bankerHeart() {
    // The request is needed while the player is the coming banker or holds a place in the queue; a
    // position of -1 means no place.
    const bool holds =
        (m_incoming.id > 0 && static_cast<uint32_t>(m_incoming.id) == banker::playerFacts().getObjId()) ||
        m_queuePosition != -1;
    if (!holds) return;
    const long long t = now();
    // The first one goes out at once, as m_lastHeart is still 0. After that more than 5 seconds
    // must pass: after one at 100, second 105 is refused and 106 sends.
    if (m_lastHeart != 0 && t - m_lastHeart <= 5) return;
    m_lastHeart = static_cast<time_t>(t);
    auto& req = banker::roomRequests("bull");
    if (req.keepAlive) req.keepAlive();
}

// Rebuilds the queue from scratch. The first line is the coming banker, passed with rank -1 so
// that it shows the banker's picture instead of a number; the waiting players follow from 1. A
// null queue is fine as long as the count is 0.
void HBullFightScene::updateBankerList(const CSProto::BullBanker* queue, int count, int place) {
    eng::Node* panel = m_subs ? m_subs->getChildByTag(kBankerPanel) : nullptr;
    auto* list = dynamic_cast<eng::ui::ListView*>(widget(panel, "ListView_brank"));
    if (!list) return;
    takeItemModel(list, panel, "Panel_default", true);
    const bool incomingIsMe =
        m_incoming.id > 0 && static_cast<uint32_t>(m_incoming.id) == banker::playerFacts().getObjId();
    // A place below 1 means that the player is not waiting, which is true both for the coming
    // banker and for everyone outside the queue, so the two get different texts.
    std::string mine =
        place < 1 ? text(incomingIsMe ? "hbullfightui_bankerlist_bebanker" : "hbullfightui_bankerlist_norank")
                  : fmtInt("hbullfightui_bankerlist_ranking", place);
    if (mine.size() > 63) mine.resize(63);
    setText(widget(panel, "Label_myranking"), mine);
    list->removeAllItems();
    auto addRow = [list](int rank, int vip, const std::string& name, long long coin) {
        eng::ui::Widget* item = list->pushBackDefaultItem();
        if (!item) return;
        eng::Node* r = NodeHelper::GetChildByNameRecursion(item, "AtlasLabel_brank");
        show(r, rank > 0);
        setText(r, std::to_string(rank));
        show(NodeHelper::GetChildByNameRecursion(item, "Image_banker"), rank < 1);
        show(NodeHelper::GetChildByNameRecursion(item, "Image_vip"), vip > 0);
        setText(NodeHelper::GetChildByNameRecursion(item, "AtlasLabel_bvip"), std::to_string(vip));
        setText(NodeHelper::GetChildByNameRecursion(item, "Label_bname"), name);
        setText(NodeHelper::GetChildByNameRecursion(item, "Label_bcoin"), StringHelper::CoinConvert(coin));
    };
    addRow(-1, m_incoming.vip, m_incoming.name, m_incoming.coin);
    for (int i = 0; i < count; ++i) {
        HBanker b = bankerOf(queue[i]);
        addRow(i + 1, b.vip, b.name, b.coin);
    }
    list->refreshView();
}

// Announces a change of banker at the end of a round. It has to run while m_current is still the
// banker who is leaving and m_incoming the one who follows; initCurTurnsData() makes them equal.
void HBullFightScene::bankerSwitch() {
    if (!m_roundEnd) return;
    const auto& end = *m_roundEnd;
    banker::BankerChange change;
    // Kind 3 (the banker leaves) and kind 4 (the next takes over) read the same here.
    change.kind = end.bankerReport.kind == 3 ? 4 : end.bankerReport.kind;
    change.a = end.bankerResult;
    change.b = end.bankerReport.termResult;
    change.c = end.termSecondAmount;
    change.bankrupt = end.bankerReport.bankrupt != 0;
    change.summary = true;
    // Still describes the round just settled, so the text can address the player as the one who
    // held the bank.
    const bool playerWasBanker = m_iAmBanker;
    banker::Banner b = banker::makeBanner(change, m_incoming.name, m_current.name, playerWasBanker,
                                          banker::BannerKeys{}, &text);
    if (!b.any) return;
    if (b.toast && !b.firstLine.empty())
        ToastUI::getInstance()->addMsg(b.firstLine.c_str(), eng::Vec2(0, b.offsetY), 42, kWhite);
    m_system.pushChat(ChatHelper::sChatInfo(static_cast<ChatHelper::ChatType>(0), 0,
                                            text("fruit_sysmsg_prefix"), b.text, 0, 0));
    banker::roomTrace("room HBullFightScene banker banner " + b.key);
}

void HBullFightScene::updateRank(const CSProto::OneRankData* rows, int count) {
    eng::Node* panel = m_subs ? m_subs->getChildByTag(kRank) : nullptr;
    auto* list = dynamic_cast<eng::ui::ListView*>(widget(panel, "ListView_rank"));
    if (!list) return;
    // The margin is set together with the template, hence a single time, and not on later updates.
    if (takeItemModel(list, panel, "Panel_default", false)) list->setItemsMargin(5);
    list->removeAllItems();
    for (int i = 0; i < count; ++i) {
        const auto& r = rows[i];
        eng::ui::Widget* item = list->pushBackDefaultItem();
        if (!item) continue;
        auto f = [item](const char* n) { return NodeHelper::GetChildByNameRecursion(item, n); };
        // Places 1 to 3 have pictures, and the number appears from 4 on.
        show(f("AtlasLabel_rank"), r.position > 3);
        setText(f("AtlasLabel_rank"), std::to_string(r.position));
        show(f("Image_one"), r.position == 1);
        show(f("Image_two"), r.position == 2);
        show(f("Image_three"), r.position == 3);
        show(f("Image_vip"), r.value11 > 0);
        setText(f("AtlasLabel_vip"), std::to_string(r.value11));
        setText(f("Label_name"), StringHelper::DealUTF8StringWithMaxLen(textOf(r.nickname), 12));
        setText(f("Label_coin"), StringHelper::CoinConvert(r.firstValue));
    }
    list->refreshView();
}

void HBullFightScene::updateRend(const CSProto::BullResult* results, int count) {
    eng::Node* panel = m_subs ? m_subs->getChildByTag(kTrend) : nullptr;
    auto* list = dynamic_cast<eng::ui::ListView*>(widget(panel, "ListView_trend"));
    if (!list) return;
    takeItemModel(list, panel, "Panel_default", false);
    list->removeAllItems();
    for (int i = 0; i < count; ++i) {
        eng::ui::Widget* item = list->pushBackDefaultItem();
        if (!item) continue;
        // Two backgrounds alternate by row, so neighbouring results are easy to tell apart.
        show(NodeHelper::GetChildByNameRecursion(item, "Image_bg1"), i % 2 == 0);
        show(NodeHelper::GetChildByNameRecursion(item, "Image_bg2"), i % 2 == 1);
        eng::Node* flags = NodeHelper::GetChildByNameRecursion(item, "Panel_subflags");
        const int len = std::min<int>(results[i].outcome.len, 5);
        for (int j = 0; j < len; ++j) {
            // The first four flags are laid out in reverse and the fifth has a cell of its own:
            // with five flags, 0 to 3 go to the tags 4, 3, 2, 1 and flag 4 goes to 5.
            const int tag = j == 4 ? 5 : len - 1 - j;
            eng::Node* cell = flags ? flags->getChildByTag(tag) : nullptr;
            const bool won = results[i].outcome.data[j] != 0;
            show(NodeHelper::GetChildByNameRecursion(cell, "Image_win"), won);
            show(NodeHelper::GetChildByNameRecursion(cell, "Image_failed"), !won);
        }
    }
    list->refreshView();
}

// ---- chat ---------------------------------------------------------------------------------------

namespace {

// The room's channels: 1 and 3 the system banner, 6 the banner and the record, 2 the room line
// (record and chat banner), 5 held for the round's end.
room::ChatRouter bullRouter() {
    using room::ChatDest;
    // An entry reads channel, line type, destination and, if present, a second destination.
    // receiveChatHistoryMsg() repeats the same channels and types by hand, so a change here has to
    // be made there as well.
    return room::ChatRouter({{1, 2, ChatDest::Banner},
                             {3, 1, ChatDest::Banner},
                             {6, 1, ChatDest::Banner, ChatDest::Chat},
                             {2, 3, ChatDest::Chat},
                             {5, 1, ChatDest::Delayed}},
                            true);
}

ChatHelper::sChatInfo lineOf(int type, long long sender, const std::string& name, const std::string& body,
                             int vip, int attribute) {
    // Only the chat's own line types name a ChatType.
    const ChatHelper::ChatType chatType = type >= ChatHelper::kPlayer && type <= ChatHelper::kPlayerBracket
                                              ? static_cast<ChatHelper::ChatType>(type)
                                              : ChatHelper::kPlayer;
    return ChatHelper::sChatInfo(chatType, sender, name, body, static_cast<unsigned>(vip),
                                 static_cast<unsigned>(attribute));
}

}  // namespace

void HBullFightScene::initEmoji() {
    auto* field = dynamic_cast<eng::ui::TextField*>(widget(m_bottom, "TextField_chat"));
    auto* panel = dynamic_cast<eng::ui::Layout*>(widget(m_bottom, "Panel_emoji"));
    if (!field || !panel) return;
    // Bound to the text field it writes into. If the field or the panel is missing, m_emoji keeps
    // its initial value and initChatUi() passes that on.
    m_emoji = EmojiUI::createNormal(field);
    if (m_emoji) {
        m_emoji->setName("UI_emoji");
        panel->addChild(m_emoji);
    }
}

void HBullFightScene::initChatUi() {
    std::vector<eng::Node*> movers;
    if (eng::Node* chat = widget(m_bottom, "Panel_chat")) movers.push_back(chat);
    // Connects the parts of the input bar. m_resetChatInput and m_closeEmoji are handed over here
    // and called later by sendChat() and receiveChatMsg(), which test them first.
    NodeHelper::BindingChatWidgets(
        movers, dynamic_cast<eng::ui::ScrollView*>(widget(m_bottom, "ScrollView_input")),
        dynamic_cast<eng::ui::Widget*>(widget(m_bottom, "Panel_detach")),
        dynamic_cast<eng::ui::TextField*>(widget(m_bottom, "TextField_chat")),
        dynamic_cast<eng::ui::Button*>(widget(m_bottom, "Button_send")),
        dynamic_cast<eng::ui::Button*>(widget(m_bottom, "Button_emoji")),
        dynamic_cast<eng::ui::Layout*>(widget(m_bottom, "Panel_emoji")), m_emoji,
        dynamic_cast<eng::ui::Layout*>(widget(m_bottom, "Panel_emojimask1")),
        dynamic_cast<eng::ui::Layout*>(widget(m_bottom, "Panel_emojimask2")), [this] { sendChat(); },
        m_resetChatInput, m_closeEmoji, [this] { chatUiOperation(true); }, nullptr, eng::Color3B::WHITE);
    show(widget(m_bottom, "Panel_sending"), false);
    m_chatBanner.setPanel(widget(m_bottom, "Panel_msgbanner"));
    if (eng::Node* cursor = widget(m_bottom, "Layout_cursor"))
        cursor->setOnVisibilityChangedCallback([this](bool shown) {
            // The input opens: the chat banner is hidden, stopped and cleared; it closes: the
            // waiting room lines show.
            if (shown)
                m_chatBanner.stop();
            else
                dealDelayMsgChat();
        });
}

// Sends the text of the field, unless it is empty. If the request reports success the input is
// reset at once. Otherwise the sending panel appears and goes away when the player's own line
// comes back, when command 101 arrives, or after 5 seconds.
void HBullFightScene::sendChat() {
    auto* field = dynamic_cast<eng::ui::TextField*>(widget(m_bottom, "TextField_chat"));
    if (!field || field->getString().empty()) return;
    if (m_closeEmoji) m_closeEmoji(false);
    field->detachWithIME();
    auto& req = banker::roomRequests("bull");
    if (req.chat && req.chat(field->getString())) {
        if (m_resetChatInput) m_resetChatInput();
        return;
    }
    setWidgetStatus(m_bottom, "Panel_sending", 3);
    runAction_(kTagSending, nullptr, true, 0);
}

void HBullFightScene::chatUiOperation(bool open) {
    // Repeating the present state would replay the unfolding or folding of the record, so it is
    // ignored.
    if (open == m_chatOpen) return;
    setWidgetStatus(m_bottom, "Button_chat", open ? 2 : 3);
    setWidgetStatus(m_bottom, "Button_send", open ? 3 : 2);
    setWidgetStatus(m_bottom, "Panel_detachat", open ? 3 : 2);
    runAction_(open ? kTagRecordOpen : kTagRecordClose, widget(m_bottom, "Panel_record"), true, 0);
    m_chatOpen = open;
}

void HBullFightScene::receiveChatMsg(const CSProto::CMD_CHATSC& m) {
    room::ChatRoute route = bullRouter().route(m.channel, m.tableLine != 0);
    if (route.dest == room::ChatDest::Ignore) return;
    ChatHelper::sChatInfo line =
        lineOf(route.lineType, m.senderId, textOf(m.name), textOf(m.text), m.vipLevel, m.attribute);
    // One line can have two destinations: channel 6 runs in the banner and is written to the
    // record too. Where a route has no second one, Ignore does nothing.
    for (room::ChatDest dest : {route.dest, route.also}) {
        switch (dest) {
            case room::ChatDest::Banner:
                showMsgBanner(line);
                break;
            case room::ChatDest::Chat:
                m_system.pushChat(line);
                if (m.channel == 2) {
                    // Room lines go two ways: through the queue into the record, and into
                    // m_roomLines for the chat banner, which holds them back while the input is
                    // open.
                    m_roomLines.push_back(line);
                    dealDelayMsgChat();
                    // The player's own line has come back, so it was delivered: the input is
                    // cleared, and the sending panel and its timer are taken away.
                    if (m.ownLine != 0) {
                        if (m_resetChatInput) m_resetChatInput();
                        show(widget(m_bottom, "Panel_sending"), false);
                        stopActionByTag(kTagSending);
                    }
                }
                break;
            case room::ChatDest::Delayed:
                m_system.pushDelayed(line);
                dealDelayMsg();
                break;
            case room::ChatDest::Ignore:
                break;
        }
    }
}

// Replays older lines by the same channels as the live ones, but skips lines with the table flag
// and does not feed the chat banner, so entering a room does not start a long scroll of old talk.
void HBullFightScene::receiveChatHistoryMsg(const CSProto::CMD_SCENE_HISTORY_CHATMSGSC& msg) {
    for (const auto& r : msg.lines) {
        if (r.tableLine != 0) continue;
        const std::string name = textOf(r.name), body = textOf(r.text);
        switch (r.channel) {
            case 2:
                m_system.pushChat(lineOf(3, r.senderId, name, body, r.vipLevel, r.attribute));
                break;
            case 5:
                m_system.pushDelayed(lineOf(1, r.senderId, name, body, r.vipLevel, r.attribute));
                if (m_status == kBet) dealDelayMsg();
                break;
            case 1:
            case 3:
            case 6: {
                auto line = lineOf(r.channel == 1 ? 2 : 1, r.senderId, name, body, r.vipLevel, r.attribute);
                showMsgBanner(line);
                if (r.channel == 6) m_system.pushChat(line);
                break;
            }
            default:
                break;
        }
    }
}

void HBullFightScene::dealDelayMsg() {
    for (auto& line : m_system.takeDelayed()) showMsgBanner(line);
}

void HBullFightScene::showMsgBanner(const ChatHelper::sChatInfo& line) {
    // One system banner runs at a time. If the offer is refused, the line is left to the queue,
    // and systemBannerEnded() asks for it later.
    if (!m_system.offerBanner(line)) return;
    runSystemBanner(line);
}

void HBullFightScene::runSystemBanner(const ChatHelper::sChatInfo& line) {
    eng::Node* bg = widget(m_top, "Panel_msgbannerbg");
    eng::Node* panel = widget(bg, "Panel_msgbanner_sys");
    RichTextUI* label = panel ? ChatHelper::getInstance()->createRichText(line, 100000) : nullptr;
    if (!label) {
        // Without a panel or a label nothing would run that reports the end, so it is reported
        // here; the next waiting line then gets its turn and the queue does not stall.
        systemBannerEnded();
        return;
    }
    const float w = label->getRealitySize().width;
    const eng::Size size = panel->getContentSize();
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    label->setPosition(eng::Vec2(size.width, size.height / 2));
    label->setTouchEnabled(false);
    panel->addChild(label);
    // The label scrolls from the right edge until it is completely out on the left. The time
    // follows the wider of label and panel, divided by 80: a label of 640 in a panel of 400 takes
    // 8 seconds. The end is reported before the label removes itself.
    label->runAction(eng::Sequence::create(
        {eng::MoveTo::create(std::max(w, size.width) / 80.f, eng::Vec2(-w, size.height / 2)),
         eng::CallFunc::create([this] { systemBannerEnded(); }), eng::RemoveSelf::create()}));
    // The tag of the background holds its resting height. While lines run it sits lower by its own
    // height less 6: a tag of 700 and a height of 60 give 646.
    if (bg)
        bg->runAction(eng::MoveTo::create(
            0.4f, eng::Vec2(bg->getPositionX(),
                            static_cast<float>(bg->getTag()) - bg->getContentSize().height + 6)));
}

void HBullFightScene::systemBannerEnded() {
    auto next = m_system.bannerEnded();
    // The background stays down between two lines and returns to its resting height only when no
    // further one is waiting.
    if (next) {
        runSystemBanner(*next);
        return;
    }
    if (eng::Node* bg = widget(m_top, "Panel_msgbannerbg"))
        bg->runAction(
            eng::MoveTo::create(0.4f, eng::Vec2(bg->getPositionX(), static_cast<float>(bg->getTag()))));
}

void HBullFightScene::showMsgBannerChat(const ChatHelper::sChatInfo& line) {
    m_chatBanner.show(line);
}

void HBullFightScene::dealDelayMsgChat() {
    eng::Node* cursor = widget(m_bottom, "Layout_cursor");
    // While the input is open the room lines wait.
    if (cursor && cursor->isVisible()) return;
    while (!m_roomLines.empty()) {
        showMsgBannerChat(m_roomLines.front());
        m_roomLines.pop_front();
    }
}

// Moves one queued line into the record, newest at the top. The oldest entries at the bottom are
// removed first, which keeps the list at kRecordCap and with it the number of nodes.
void HBullFightScene::dealChatMsg() {
    auto line = m_system.frame();
    if (!line) return;
    auto* list =
        dynamic_cast<eng::ui::ListView*>(widget(widget(m_bottom, "Panel_chat"), "ListView_chatrecord"));
    if (!list) return;
    takeItemModel(list, m_bottom, "Panel_recordef", true);
    while (static_cast<int>(list->getItems().size()) >= kRecordCap) list->removeLastItem();
    eng::ui::Widget* item = list->insertDefaultItem(0);
    if (!item) return;
    if (RichTextUI* rich = ChatHelper::getInstance()->createRichText(*line, item->getContentSize().width)) {
        rich->setTouchEnabled(false);
        rich->setAnchorPoint(eng::Vec2(0, 0));
        rich->setPosition(eng::Vec2(0, 6));
        item->addChild(rich);
        const float h = rich->getRealitySize().height;
        // A text taller than the template stretches its row and adds 10 of space: a height of 48
        // in a row of 40 makes the row 58. Shorter texts keep the height of the template.
        if (h > item->getContentSize().height)
            item->setContentSize(eng::Size(item->getContentSize().width, h + 10));
    }
    list->refreshView();
    list->scrollToTop(0.1f, false);
}

int HBullFightScene::recordSize() const {
    auto* list =
        dynamic_cast<eng::ui::ListView*>(widget(widget(m_bottom, "Panel_chat"), "ListView_chatrecord"));
    return list ? static_cast<int>(list->getItems().size()) : 0;
}

// ---- messages -----------------------------------------------------------------------------------

void HBullFightScene::initMsgCB() {
    MsgDispatcher* d = MsgDispatcher::getInstance();
    auto add = [this, d](int cmd, std::function<void(const CSProto::packs&)> fn) {
        // The dispatcher keeps a plain pointer to the callback. Owned through unique_ptr, the
        // object stays at its address when m_callbacks grows; stored by value, it would move and
        // the pointer would dangle.
        auto cb = std::make_unique<MsgDispatcher::Callback>(
            [fn = std::move(fn)](const KConnectProto::packs&, const CSProto::packs& p) { fn(p); });
        d->addObserver(this, cb.get(), kProc, cmd);
        m_callbacks.push_back(std::move(cb));
    };
    add(1706, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_BULL_CURBANKERLISTSC>();
        m_queuePosition = m.queuePosition;
        // Any place from 1 up counts as queued and switches the banker buttons at their next
        // update. The pending mark makes initCurTurnsData() empty the list when the system banker
        // takes over.
        m_queued = m.queuePosition > 0;
        m_listPending = true;
        updateBankerList(m.queue.items, std::min<int>(m.queue.count, 10), m.queuePosition);
    });
    add(302, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_ATT_CHANGESC>();
        // Attribute changes of other players arrive here too and are not for this display. Of the
        // player's own, type 7 is handled: it sets the VIP label and the bet limit that depends on
        // it.
        if (m.objId != banker::playerFacts().getObjId()) return;
        for (int i = 0; i < m.attributes.count; ++i)
            if (m.attributes.items[i].type == 7) {
                updateNum(11, m.attributes.items[i].value);
                m_betLimit = m_limits.limitFor(static_cast<int>(m.attributes.items[i].value));
            }
    });
    add(1703, [this](const CSProto::packs& p) { receiveMyBet(p.Body<CSProto::CMD_BULL_BET_ONSC>()); });
    add(1702, [this](const CSProto::packs& p) { receiveRoundEnd(p.Body<CSProto::CMD_BULL_ROUND_ENDSC>()); });
    add(1708,
        [this](const CSProto::packs& p) { receiveOthersBet(p.Body<CSProto::CMD_BULL_REFRESHDATASC>()); });
    add(1704, [this](const CSProto::packs& p) {
        bankerUiOperate(true, false, true);
        // Kind 5 has no text of its own, so the server's reply is shown as it stands.
        showToastUi(5, textOf(p.Body<CSProto::CMD_BULL_SIGNUP_BANKERSC>().message));
    });
    add(1705, [this](const CSProto::packs&) {
        // Leaving the queue restores the sign-up buttons. A banker who steps down is still in
        // office, so the buttons stay as they are and a notice is shown instead.
        bankerUiOperate(m_iAmBanker, false, true);
        if (m_iAmBanker) showToastUi(4);
    });
    add(1709, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_BULL_UPDATE_CURBANKERSC>();
        // The count applies to the banker it names; for someone else it is dropped. Both copies
        // are updated, since m_current is shown now and m_incoming is what later replaces it.
        if (static_cast<int>(m.banker.playerId) != m_incoming.id) return;
        m_incoming.rounds = m_current.rounds = m.banker.roundsLeft;
        updateBanker(true);
    });
    add(1710, [this](const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_BULL_BIGWINNERRANKSC>();
        updateRank(m.winners.items, std::min<int>(m.winners.count, 10));
    });
    add(904, [this](const CSProto::packs& p) { receiveChatMsg(p.Body<CSProto::CMD_CHATSC>()); });
    add(101, [this](const CSProto::packs&) { show(widget(m_bottom, "Panel_sending"), false); });
    add(207, [this](const CSProto::packs& p) {
        receiveChatHistoryMsg(p.Body<CSProto::CMD_SCENE_HISTORY_CHATMSGSC>());
    });
    add(910, [this](const CSProto::packs& p) {
        onCredit(p.Body<CSProto::CMD_NOTIFY_CHARGESUCCSC>().coinsCredited);
    });
    add(1603, [this](const CSProto::packs& p) {
        onCredit(p.Body<CSProto::CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC>().coinsCredited);
    });
    add(1713,
        [this](const CSProto::packs& p) { receiveUpMyBet(p.Body<CSProto::CMD_BULL_REFRESH_SELF_BETSC>()); });
}

// ---- registration -------------------------------------------------------------------------------

void registerBullFightScene() {
    auto& req = banker::roomRequests("bull");
    // The requests are filled in only if no bet request has been set, so functions installed
    // earlier stay in force and a second call changes nothing there. The entry handler is assigned
    // in either case.
    if (!req.bet) {
        req.bet = &MsgHelper::SendBetOnBull;
        req.signUpBanker = &MsgHelper::SendBFSignupBanker;
        req.quitBanker = &MsgHelper::SendBFQiutBanker;
        req.keepAlive = &MsgHelper::SendBFHeart;
        banker::fillCommonRequests(req);
    }
    ServiceRegistry::get().games.enterBullFight =
        banker::enterHandler<HBullFightScene, CSProto::CMD_BULL_ENTERDATASC>();
}
