/*
 * Runs one three-card table from entry to settlement. Building the scene sets up the layout,
 * seats, cards and observers; the server's enter data is applied once after that. Button presses
 * send requests, and the table changes when the server's messages return: a hand start deals,
 * table and player updates move the turn timers and buttons, and a result waits for the comparison
 * view, shows the balance and ends in a reset. The player records, the own player's fields, the
 * phase and the running-hand flag are shared by these steps. Delayed steps of a hand carry its
 * number and lapse when that number changes.
 */
#include "games/table/ThreeCardsScene.h"

#include <algorithm>
#include <cmath>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GameText.h"
#include "core/Saturate.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/table/TableDialogs.h"
#include "net/MsgHelper.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"
#include "ui/UIBase.h"
#include "ui/WebImage.h"

namespace {

using TouchType = eng::ui::Widget::TouchEventType;

// The position in this list is the button id used in the rest of the scene: 2 call, 3 raise, 4
// look, 5 compare, 6 fold, 7 the auto-call box, 8 chat, 9 ready. Reordering the names would
// connect presses and enabled states to the wrong buttons.
const char* const kButtonNames[] = {
    "Button_zjh_jinzhi", "Button_zjh_jiabei", "Button_zjh_genzhu", "Button_zjh_jiazhu", "Button_zjh_kanpai",
    "Button_zjh_bisai",  "Button_zjh_qipai",  "Button_zjh_auto",   "Button_zjh_chat",   "Button_zjh_ready"};

using table::onRelease;

// Null is accepted so that a lookup can be passed in unchecked; a layout without the node then
// merely lacks that one change.
void showNode(eng::Node* node, bool on) {
    if (node) node->setVisible(on);
}

using table::gameText;
using table::setText;
using table::textOf;

}  // namespace

ThreeCardsScene* ThreeCardsScene::create() {
    return eng::createRef<ThreeCardsScene>();
}

ThreeCardsScene::ThreeCardsScene() {
    // Loading the effects while the scene is made keeps their first playback from waiting on the
    // disk in the middle of a hand.
    for (const char* effect : {"music/cmp_lose_tip.ogg", "music/f_add.ogg",         "music/f_add_0.ogg",
                               "music/f_add_1.ogg",      "music/f_add_2.ogg",       "music/f_add_3.ogg",
                               "music/f_add_4.ogg",      "music/f_cmp.ogg",         "music/f_follow1.ogg",
                               "music/f_follow2.ogg",    "music/f_follow3.ogg",     "music/f_giveup.ogg",
                               "music/f_ready.ogg",      "music/f_watch.ogg",       "music/fp.ogg",
                               "music/g_addchip.ogg",    "music/g_cmp_light.ogg",   "music/menu.ogg",
                               "music/self_time.ogg",    "music/tool_f_no.ogg",     "music/wait_time_tip.ogg",
                               "music/winner_tip.ogg",   "music/wrslot_popcoin.ogg"})
        eng::Audio::getInstance().preloadEffect(effect);
}

// Seconds of the wall clock, with a fraction. The countdown's end, the receipt times of player
// updates and the moment the balance opened are all taken from it, so they can be subtracted from
// one another.
double ThreeCardsScene::now() {
    return static_cast<double>(eng::Clock::wallMillis()) / 1000.0;
}

// Several steps depend on their order. initPreWords comes before initChatFrame, which makes one
// row per phrase. initCounterAreas comes before reset, which removes every child of the chip panel
// that is not in m_areaNodes and would otherwise take the landing areas with it. initPlayersFrame
// and initCard come before reset too, because reset hides and turns the cards they set up.
bool ThreeCardsScene::init() {
    if (!initShape("publish/ZJHUi_1.csb", SceneTag::kThreeCards, "music/back2.mp3")) return false;
    setName("ThreeCardsScene");
    // The enter message has not been applied yet, so the map id comes from the account's stored
    // setting. The chip table and the dealer pictures are chosen by it, so it must be stored
    // before the scene is created; without a stored value it is 0.
    m_lastMapId = eng::UserDefault::getInstance().getIntegerForKey(getAccountKey("iLastMapID").c_str(), 0);
    // The marker is kept as a world position because betCoin converts it into the chip panel's own
    // space when a chip is thrown.
    if (eng::Node* n = findNode("Panel_counterspos")) m_chipsStart = n->convertToWorldSpace(eng::Vec2::ZERO);
    if (eng::Node* n = findNode("Panel_counterepos")) m_chipsEnd = n->convertToWorldSpace(eng::Vec2::ZERO);
    initUI();
    initPreWords();
    initCounterCfg();
    initFunctionsBtn();
    initPlayersFrame();
    initProgress();
    initPortait();
    initChatFrame();
    m_banner.setPanel(findNode("Panel_msgbanner"));
    initCompareUI();
    initBalanceUI();
    hideCountDownFrame();
    initCard();
    initCounterAreas();
    initMsg();
    onBackKey([this] { showExitFrame(); });
    setMassory(DataManager::getInstance()->getMasonry());
    m_selfObjectId = static_cast<uint32_t>(DataManager::getInstance()->getObjId());
    reset();
    showOwnInfo();
    updatePlayerInfo();
    setMedium();
    initInputText();
    m_selfCoins = DataManager::getInstance()->getCoin();
    // Starts the per-frame update, which draws the countdown before a hand.
    scheduleUpdate();
    return true;
}

eng::Node* ThreeCardsScene::findNode(const std::string& name) const {
    // Depth first in layout order, as the layout's own look-up, but never inside a seat widget: the
    // seats carry names of the table's own nodes (VIP badge, bet panel, chip markers).
    std::function<eng::Node*(eng::Node*)> walk = [&](eng::Node* node) -> eng::Node* {
        // A child is compared before its own subtree is entered, and the first match ends the
        // search. Of two nodes with the same name, the one met first in layout order is returned.
        for (eng::Node* child : node->getChildren()) {
            if (dynamic_cast<ZJHPlayerUI*>(child)) continue;
            if (child->getName() == name) return child;
            if (eng::Node* found = walk(child)) return found;
        }
        return nullptr;
    };
    return m_rootWidget ? walk(m_rootWidget) : nullptr;
}

void ThreeCardsScene::initPortait() {
    eng::Node* info = findNode("Panel_info");
    if (!info) return;
    // At z-order -2 the default pictures lie behind siblings at 0, so a portrait that has loaded
    // covers them.
    for (const char* name : {"Image_portaitminedef", "Image_portaitdef"})
        if (eng::Node* def = NodeHelper::GetChildByNameRecursion(info, name)) def->setLocalZOrder(-2);
    for (const char* name : {"Panel_portait", "Panel_portait_mine"})
        if (auto* panel = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(info, name)))
            NodeHelper::InitMinePortaitNode(panel);
}

void ThreeCardsScene::initUI() {
    if (eng::Node* kick = findNode("Panel_kick")) {
        kick->setVisible(false);
        // A tap on the overlay closes it again; a seat's onTouch opens it with that seat's button
        // showing.
        onRelease(kick, [kick] { kick->setVisible(false); });
    }
    for (const char* name : {"Panel_exit_1", "Panel_exit_private", "Panel_tips", "Panel_vs", "Panel_balance",
                             "Panel_raisebg", "Panel_raisebg_private", "Panel_chat", "Panel_prop",
                             "Image_ready", "Image_jinbi", "Panel_winanim", "Panel_msgbanner"})
        showNode(findNode(name), false);
    onRelease(findNode("Button_recharge"), [this] { openMall(findNode("Panel_sub")); });
    onRelease(findNode("Button_add_jinbi"), [this] { openMall(findNode("Panel_sub")); });
    onRelease(findNode("Button_add_zuanshi"), [] {
        if (ToastUI* toast = ToastUI::getInstance())
            toast->addMsg(gameText("jh_sessionui_massory_hint").c_str(), eng::Vec2::ZERO, 30,
                          eng::Color3B::WHITE);
    });
    // Exit frames.
    for (const char* frameName : {"Panel_exit_1", "Panel_exit_private"}) {
        eng::Node* frame = findNode(frameName);
        if (!frame) continue;
        auto sub = [frame](const char* name) { return NodeHelper::GetChildByNameRecursion(frame, name); };
        // Turns the frame to its second page and leaves the choice in the frame's tag: 1 for
        // changing the room, 0 for going to the hall. Button_exit_ok reads the tag, so nothing
        // else may use it while the page is open.
        auto second = [frame, sub](bool change) {
            showNode(sub("Image_exit_frame_2_1"), false);
            showNode(sub("Image_exit_frame_2_2"), true);
            frame->setTag(change ? 1 : 0);
        };
        onRelease(sub("Button_exit_hall"), [this, second] {
            // Without a hand at stake the request goes out at once; otherwise the second page asks
            // first and its OK button sends it.
            if (needShowSecondExitAlert())
                second(false);
            else
                MsgHelper::SendWarpMsg(1, 0, "");
        });
        onRelease(sub("Button_exit_change"), [this, second] {
            if (needShowSecondExitAlert())
                second(true);
            else
                MsgHelper::SendZjhChangeRoom();
        });
        // Both frames have their own cancel button.
        for (const char* part : {"Image_exit_frame_2_1", "Image_exit_frame_2_2"}) {
            // Each page is searched on its own, because a search of the whole frame would stop at
            // the first button with the name and leave the other page's button without a handler.
            eng::Node* inner = sub(part);
            if (!inner) continue;
            for (const char* close : {"Button_exit_close", "Button_exit_cancel"})
                onRelease(NodeHelper::GetChildByNameRecursion(inner, close),
                          [frame] { frame->setVisible(false); });
        }
        onRelease(sub("Button_exit_ok"), [frame] {
            frame->setVisible(false);
            if (frame->getTag() == 1)
                MsgHelper::SendZjhChangeRoom();
            else
                MsgHelper::SendWarpMsg(1, 0, "");
        });
    }
    onRelease(findNode("Button_zjh_exit"), [this] { showExitFrame(); });
    onRelease(findNode("Button_add_help"), [this] {
        eng::Node* host = findNode("Panel_sub");
        if (!host) return;
        auto* helper = dynamic_cast<UIBase*>(host->getChildByName("Panel_helper"));
        // The help view is created on the first press and found by its name afterwards, so
        // repeated presses reopen the same one instead of stacking new ones.
        if (!helper) {
            helper = ZJHelperUI::create(1, true, true);
            if (!helper) return;
            helper->setName("Panel_helper");
            host->addChild(helper);
        }
        helper->open();
    });
    // Dealer pictures: those not above the room's map id are shown.
    if (eng::Node* girls = findNode("Panel_girls"))
        for (eng::Node* girl : girls->getChildren()) {
            // The picture's z-order in the layout doubles as the lowest map id it belongs to: with
            // map id 3, pictures at 1 to 3 show and one at 4 stays hidden.
            const bool shown = girl->getLocalZOrder() <= m_lastMapId;
            girl->setVisible(shown);
            if (shown)
                if (eng::Action* blink = NodeHelper::CreateSplashEyeAnim(girl)) girl->runAction(blink);
        }
}

void ThreeCardsScene::showExitFrame() {
    eng::Node* frame = findNode(m_isPrivate ? "Panel_exit_private" : "Panel_exit_1");
    if (!frame) return;
    frame->setVisible(true);
    // Each opening starts on the first page, since an earlier visit may have left the second one
    // showing.
    showNode(NodeHelper::GetChildByNameRecursion(frame, "Image_exit_frame_2_1"), true);
    showNode(NodeHelper::GetChildByNameRecursion(frame, "Image_exit_frame_2_2"), false);
}

bool ThreeCardsScene::needShowSecondExitAlert() const {
    // After folding there is nothing left to forfeit in the hand, so the player may go without the
    // second question.
    return m_status == kPlaying && !m_selfFolded;
}

void ThreeCardsScene::setMedium() {
    eng::Node* frame = findNode("Panel_exit_1");
    if (!frame) return;
    bindSoundSwitches(NodeHelper::GetChildByNameRecursion(frame, "CheckBox_bmusic"),
                      NodeHelper::GetChildByNameRecursion(frame, "CheckBox_beffect"));
}

void ThreeCardsScene::initPreWords() {
    // The file is read once per scene; an empty result is read again on the next call.
    if (!m_preWords.empty()) return;
    m_preWords =
        zjh::parsePreWords(eng::FileUtils::getInstance().getStringFromFile("config/ZJHprewords.csv"));
}

void ThreeCardsScene::initCounterCfg() {
    if (!m_counterConfig.empty()) return;
    // Rows of other rooms are dropped while parsing, so m_lastMapId has to be set before this
    // runs. The map is keyed by chip value, which betCoin looks up directly and buttonFacts
    // compares with the stake.
    m_counterConfig = zjh::parseCounterTable(
        eng::FileUtils::getInstance().getStringFromFile("config/ZjhCounter.csv"), m_lastMapId);
}

void ThreeCardsScene::initCounterAreas() {
    m_counterAreas.clear();
    eng::Node* panel = findNode("Panel_counterarea");
    if (!panel) return;
    int sum = 0;
    for (eng::Node* child : panel->getChildren()) {
        zjh::CounterArea area;
        area.rect = {child->getPositionX(), child->getPositionY(), child->getContentSize().width,
                     child->getContentSize().height};
        // The tag given in the layout is the area's share of the chips in percent.
        area.weight = child->getTag();
        sum += area.weight;
        // Chips become children of the same panel later. This set tells the layout's areas from
        // the chips when the winner collects them and when reset clears the table.
        m_areaNodes.insert(child);
        m_counterAreas.push_back(area);
    }
    zjh::CounterArea whole;
    whole.rect = {0, 0, panel->getContentSize().width, panel->getContentSize().height};
    // The whole panel takes what the named areas leave: areas of 40 and 30 give it 30. It stands
    // last, so pickArea gets to it after the named ones.
    whole.weight = 100 - sum;
    m_counterAreas.push_back(whole);
}

// ---- seats ----

void ThreeCardsScene::initPlayersFrame() {
    eng::Node* cards = findNode("Panel_playercards");
    for (int i = 1; i <= zjh::kPanels; ++i) {
        eng::Node* panel = findNode(StringHelper::format("Panel_player_%d", i));
        ZJHPlayerUI* seat = ZJHPlayerUI::create();
        if (!seat) continue;
        // Two numberings meet here. The loop and the seat widget's tag run from 1 to 4, while the
        // panel numbers of the rules, the card groups and the kick buttons run from 0 to 3; hence
        // the i - 1 below.
        seat->setTag(i);
        seat->setName("Panel_player");
        seat->placeForPanel();
        if (panel) panel->addChild(seat);
        m_seatWidgets.push_back(seat);
        if (cards) seat->setCardGroup(cards->getChildByTag(i - 1));
        seat->onEmoji = [this, panel](eng::Node* sprite) {
            eng::Node* layer = findNode("Panel_msg");
            if (!layer) return;
            // The sprite arrives with a position relative to its seat. Adding the panel's position
            // carries it over to the message layer, which is drawn apart from the seats; this fits
            // as long as the panel's parent and that layer share an origin.
            if (panel) sprite->setPosition(sprite->getPosition() + panel->getPosition());
            layer->addChild(sprite);
        };
        seat->onTouch = [this, i](ZJHPlayerUI*) {
            eng::Node* kick = findNode("Panel_kick");
            if (!kick) return;
            kick->setVisible(true);
            // One kick button per panel: touching seat widget 2 shows the child with tag 1 and
            // hides the rest.
            for (eng::Node* child : kick->getChildren()) child->setVisible(child->getTag() == i - 1);
        };
        if (eng::Node* kick = findNode("Panel_kick"))
            if (eng::Node* parent = kick->getChildByTag(i - 1))
                onRelease(NodeHelper::GetChildByNameRecursion(parent, "Button_kick"), [this, i] {
                    // The occupant is looked up at the moment of the press. When the seats are
                    // built neither the own seat nor the players are known, and both decide who
                    // sits at a panel.
                    PlayerInfo* p = playerAtSeat(zjh::seatForPanel(i - 1, m_selfSeat));
                    if (p && p->player.playerId > 0) MsgHelper::SendZjhKickOff(p->player.playerId, 0);
                });
    }
}

ZJHPlayerUI* ThreeCardsScene::getSeatWidget(int tag) const {
    // The tag here is the panel number from 0, used as an index into the list; it is one less than
    // the widget's own tag. A number outside the list gives null.
    return tag >= 0 && tag < static_cast<int>(m_seatWidgets.size()) ? m_seatWidgets[tag] : nullptr;
}

ThreeCardsScene::PlayerInfo* ThreeCardsScene::playerAtSeat(int seat) {
    // Null for an empty seat and also for the own seat, because enterPlayer keeps the own player
    // out of m_players.
    for (auto& [id, p] : m_players)
        if (p.player.seat == seat) return &p;
    return nullptr;
}

ThreeCardsScene::PlayerInfo* ThreeCardsScene::playerByBornId(long long bornId) {
    // Result rows name a player by born id, which the player record holds as playerId, while the
    // map is keyed by object id. So the records are searched one by one.
    for (auto& [id, p] : m_players)
        if (p.player.playerId == bornId) return &p;
    return nullptr;
}

void ThreeCardsScene::enterPlayer(uint32_t id, const CSProto::ENTERVIEW_PLAYER& player) {
    // A record at the own seat, outside the five seats, or of the player himself has no panel.
    std::optional<int> tag = zjh::panelForSeat(player.seat, m_selfSeat);
    // The panel depends on m_selfSeat, so the enter message has to be applied before players come
    // into view.
    if (!tag || id == m_selfObjectId) return;
    PlayerInfo info;
    info.objId = id;
    info.player = player;
    info.widget = getSeatWidget(*tag);
    // A record for an id that is already present is replaced as a whole: state, flags, bet and
    // call count fall back to their defaults until the next player update.
    m_players[id] = info;
    updatePlayerInfo();
}

void ThreeCardsScene::leavePlayer(uint32_t id) {
    auto it = m_players.find(id);
    if (it == m_players.end()) return;
    // If the kick overlay is showing the leaver's button it is closed, so that the button cannot
    // hit whoever sits down next. The leaver's seat is needed for this, so it happens before the
    // erase.
    if (eng::Node* kick = findNode("Panel_kick"); kick && kick->isVisible()) {
        std::optional<int> tag = zjh::panelForSeat(it->second.player.seat, m_selfSeat);
        eng::Node* button = tag ? kick->getChildByTag(*tag) : nullptr;
        if (button && button->isVisible()) kick->setVisible(false);
    }
    m_players.erase(it);
    updatePlayerInfo();
}

void ThreeCardsScene::updatePlayerInfo() {
    // The comparison view flies its cards from and back to the seats' card groups, so the seats
    // are left alone while it is up. Its last step calls this method again, which catches up on
    // whatever changed meanwhile.
    if (isCompareUIShow()) return;
    // All panels are first drawn as empty, then each record fills its own. A player who has left
    // therefore disappears without a step of his own.
    for (int i = 1; i <= zjh::kPanels; ++i) {
        eng::Node* panel = findNode(StringHelper::format("Panel_player_%d", i));
        if (!panel) continue;
        showNode(NodeHelper::GetChildByNameRecursion(panel, "Image_bg"), true);
        showNode(getSeatWidget(i - 1), false);
        if (ZJHPlayerUI* seat = getSeatWidget(i - 1)) showNode(seat->getCardGroup(), false);
    }
    for (auto& [id, p] : m_players) {
        ZJHPlayerUI* seat = p.widget;
        if (!seat) continue;
        std::optional<int> tag = zjh::panelForSeat(p.player.seat, m_selfSeat);
        if (eng::Node* panel = tag ? findNode(StringHelper::format("Panel_player_%d", *tag + 1)) : nullptr)
            showNode(NodeHelper::GetChildByNameRecursion(panel, "Image_bg"), false);
        seat->setVisible(true);
        seat->setBornId(p.player.playerId);
        seat->setPlayerName(textOf(p.player.name.View()));
        seat->setPlayerGold(p.player.coins);
        seat->setPlayerPortait(textOf(p.player.portraitUrl.View()));
        seat->setVip(p.player.vipLevel);
        // The flags are tested in the order folded, lost, looked. A player who looked and then
        // folded has both bits and is drawn as folded, not with open cards.
        if (p.state == 3) {
            if (p.flags & zjh::kFolded) {
                seat->setCardsVisible(false);
                seat->unCheck();
                seat->discard(false);
                seat->setCompareFairVisibel(false);
            } else if (p.flags & zjh::kLost) {
                seat->setCardsVisible(false);
                seat->unCheck();
                seat->unDiscard();
                seat->setCompareFairVisibel(true);
            } else {
                const bool looked = p.flags & zjh::kLooked;
                seat->setCardsVisible(!looked);
                if (looked)
                    seat->setCheck(true);
                else
                    seat->unCheck();
                seat->unDiscard();
                seat->setCompareFairVisibel(false);
            }
        }
        seat->setReady(p.state == 2);
        seat->setOffline(p.flags & zjh::kOffline);
        showNode(seat->getCardGroup(), p.state == 3);
        seat->setBetCoint(p.bet);
    }
}

void ThreeCardsScene::updatePlayerCoin(uint32_t id) {
    // Id 0 stands for the own player. His label is filled from DataManager, not from m_selfCoins,
    // which serves the raise calculations.
    if (id == 0 || id == m_selfObjectId) {
        updateCoin();
        return;
    }
    auto it = m_players.find(id);
    if (it != m_players.end() && it->second.widget) it->second.widget->setPlayerGold(it->second.player.coins);
}

uint16_t ThreeCardsScene::getPosXByObjectId(uint32_t id) const {
    if (id == m_selfObjectId) return m_selfSeat;
    auto it = m_players.find(id);
    // kNoSeat is the answer for an id that is not in view; the caller must not treat it as a seat.
    return it == m_players.end() ? kNoSeat : static_cast<uint16_t>(it->second.player.seat);
}

void ThreeCardsScene::setPlayerName(const std::string& name) {
    const std::string shown = StringHelper::DealUTF8StringWithMaxLen(name, 12);
    setText(findNode("Label_name"), shown);
    setText(findNode("Label_infoname"), shown);
}

void ThreeCardsScene::setCoin(long long coins) {
    const std::string text = StringHelper::CoinConvert(coins);
    setText(findNode("Label_coin"), text);
    setText(findNode("Label_functions_coin"), text);
}

void ThreeCardsScene::setVip(int level) {
    setText(findNode("AtlasLabel_vip"), std::to_string(level));
    if (eng::Node* info = findNode("Panel_info")) {
        if (eng::Node* badge = NodeHelper::GetChildByNameRecursion(info, "Image_vipbg")) {
            badge->setVisible(level > 0);
            setText(NodeHelper::GetChildByNameRecursion(badge, "AtlasLabel_vip1"), std::to_string(level));
        }
    }
}

void ThreeCardsScene::setMassory(long long diamonds) {
    setText(findNode("Label_zuanshi"), StringHelper::Lltoa(diamonds));
}

void ThreeCardsScene::updateName() {
    setPlayerName(DataManager::getInstance()->getName());
}
void ThreeCardsScene::updateCoin() {
    setCoin(DataManager::getInstance()->getCoin());
}
void ThreeCardsScene::updateVip() {
    setVip(DataManager::getInstance()->getVip());
}
void ThreeCardsScene::updateInfo() {
    updateName();
    updateCoin();
    updateVip();
    setMassory(DataManager::getInstance()->getMasonry());
}

void ThreeCardsScene::showOwnInfo() {
    updateName();
    updateCoin();
    updateVip();
}

// ---- entry and observers ----

bool ThreeCardsScene::initEnterMsg(const CSProto::CMD_ZJH_ENTERDATASC& msg) {
    // The message is applied once and a second one is refused with false. Running on would make
    // initRaiseUI add another chip picture to each raise button.
    if (m_enterApplied) return false;
    m_enterApplied = true;
    m_tableId = msg.tableId;
    m_roomNumber = msg.roomNumber;
    // The own seat has to be in place before any player is entered, since each one's panel is
    // counted from it.
    setSelfPosX(static_cast<uint16_t>(msg.ownSeat));
    setAllData(msg.table);
    // Map 704 is the private room. The flag picks the exit frame and the raise panel, and decides
    // whether chips are sent one at a time or added up first.
    m_isPrivate = msg.mapId == 704;
    const std::string password = textOf(msg.password.View());
    const std::string roomFormat = gameText("zjh_pricate_roomid");
    std::string roomText;
    // The format is a text from the text table, so its placeholders are checked before it is used:
    // it has to take one int. With any other format the room text stays empty instead of reading
    // an argument that was never passed.
    if (StringHelper::FormatTakes(roomFormat.c_str(), {FormatArg::Int}))
        roomText = StringHelper::format(roomFormat.c_str(), static_cast<int>(m_roomNumber));
    if (roomText.size() > 511) roomText = StringHelper::CutUTF8(roomText, 511);
    if (eng::Node* tips = findNode("Panel_tips")) {
        tips->setVisible(!password.empty());
        onRelease(NodeHelper::GetChildByNameRecursion(tips, "Button_ok"),
                  [tips] { tips->setVisible(false); });
        if (!password.empty()) {
            setText(NodeHelper::GetChildByNameRecursion(tips, "Label_roomid"), roomText);
            setText(NodeHelper::GetChildByNameRecursion(tips, "Label_roompwd"),
                    StringHelper::FormatOne(gameText("zjh_pricate_roompwd").c_str(), password));
        }
    }
    if (eng::Node* label = findNode("Label_roomid1")) {
        label->setVisible(m_isPrivate);
        setText(label, roomText);
    }
    // This waits until m_isPrivate is known, because only the panel that matches it gets its chips
    // and handlers. The chip table was already loaded in init.
    initRaiseUI();
    return true;
}

// Each observer takes the body of one game command and hands it on. Commands 1504, 1517, 1514 and
// 1506 are compared with m_tableId here and 1505 inside onResult, while 1501 sets m_tableId. All
// are registered for the scene itself, so they are removed with it.
void ThreeCardsScene::initMsg() {
    observe(205, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        for (const auto& o : p.Body<CSProto::CMD_NTF_ENTERVIEWSC>().objects) enterPlayer(o.objId, o.player);
    });
    observe(206, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        for (const auto& o : p.Body<CSProto::CMD_NTF_LEAVEVIEWSC>().objects) leavePlayer(o.objId);
    });
    observe(1501, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onHandStart(p.Body<CSProto::CMD_ZJH_BEGIN_ONEGAMESC>());
    });
    observe(1511, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onBet(p.Body<CSProto::CMD_ZJH_DO_BETSC>());
    });
    observe(1503, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onPlayerUpdate(p.Body<CSProto::CMD_ZJH_UPT_PLAYER_DATASC>());
    });
    observe(1504, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_ZJH_UPT_TABLE_DATASC>();
        if (m.tableId == m_tableId) onTableUpdate(m);
    });
    observe(1517, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_ZJH_DO_VIEWCARDSC>();
        if (m.tableId != m_tableId) return;
        // The length comes out of the message and is capped at the three cards a hand holds.
        check(reinterpret_cast<const unsigned char*>(m.cards.data), std::min<unsigned>(m.cards.len, 3), true);
    });
    observe(1505, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onResult(p.Body<CSProto::CMD_ZJH_END_ONEGAMESC>());
    });
    observe(1514, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_ZJH_DO_COMPARESC>();
        if (m.tableId == m_tableId) onCompare(m);
    });
    observe(1506, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        const auto& m = p.Body<CSProto::CMD_ZJH_PLAYER_ALLDATASC>();
        if (m.tableId == m_tableId) initAllData(m);
    });
    observe(302, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onAttChange(p.Body<CSProto::CMD_ATT_CHANGESC>());
    });
    observe(904, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onChat(p.Body<CSProto::CMD_CHATSC>());
    });
    observe(207, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onChatHistory(p.Body<CSProto::CMD_SCENE_HISTORY_CHATMSGSC>());
    });
    observe(1518, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onKick(p.Body<CSProto::CMD_ZJH_DO_KICKPLAYERSC>());
    });
}

// Stores a new coin amount (attribute type 2) without drawing it. The label follows at the next
// redraw, for example 0.1 s after betCoin has thrown a chip. A change without coins in it leaves
// the stored amount untouched.
void ThreeCardsScene::onAttChange(const CSProto::CMD_ATT_CHANGESC& msg) {
    bool found = false;
    const int count = std::min<int>(msg.attributes.count, 255);
    const long long coins = ProtoHelper::GetPropValue(msg.attributes.items, count, 2, found);
    if (!found) return;
    if (msg.objId == m_selfObjectId) {
        m_selfCoins = coins;
        return;
    }
    auto it = m_players.find(msg.objId);
    if (it != m_players.end()) it->second.player.coins = coins;
}

// The answer to a kick request. Result 1 needs no box. With 0 the notice asks for confirmation and
// OK repeats the request with the confirming 1; with 2 the OK button is relabelled and opens the
// shop. Any other result shows the notice, and OK does nothing more.
void ThreeCardsScene::onKick(const CSProto::CMD_ZJH_DO_KICKPLAYERSC& msg) {
    showNode(findNode("Panel_kick"), false);
    if (msg.result == 1) return;
    const std::string notice = textOf(msg.notice.View());
    MsgBoxUI* box = MsgBoxUI::showRichMessage(0, notice, 28, 0);
    if (!box) return;
    if (eng::ui::Layout* theme = box->getCurShowTheme())
        if (eng::Node* content = NodeHelper::GetChildByNameRecursion(theme, "Panel_content"))
            content->setPositionY(content->getPositionY() + 30);
    // Copied out of the message, because the box's callback runs on a later press, when msg no
    // longer exists.
    const uint8_t result = msg.result;
    const int64_t target = msg.player;
    if (result == 2)
        if (eng::ui::Layout* theme = box->getCurShowTheme())
            if (eng::Node* ok = NodeHelper::GetChildByNameRecursion(theme, "Panel_ok"))
                setText(NodeHelper::GetChildByNameRecursion(ok, "Label_title"), gameText("mall_btn_title"));
    box->setButtonCallback([result, target](MsgBoxUI::ButtonIndex index) {
        if (index != MsgBoxUI::kOk) return;
        if (result == 0) MsgHelper::SendZjhKickOff(target, 1);
        if (result == 2) MsgBoxUI::alertMall();
    });
}

// ---- hand flow ----

void ThreeCardsScene::setStatus(Status status) {
    m_status = status;
    // Each part of the table is shown or hidden from the new status alone, without looking at the
    // old one. A status may therefore be set twice or reached from any other; a new part of the
    // table needs both its show and its hide here.
    status == kWaitNext ? showWaitNextMatch() : hideWaitNextMatch();
    status == kWaitNext || status >= kPlaying ? showTopHud() : hideTopHud();
    status == kPlaying ? showOperationBtns() : hideOperationBtns();
    hideItemBtns();
    showChatBtn();
    status == kNotReady ? showReadyBtn() : hideReadyBtn();
    if (status == kReady)
        showReady();
    else
        hideReady();
    // Seats can be picked only while an opponent is being chosen. Setting any other status
    // withdraws that again, so no seat stays selectable by accident.
    for (auto& [id, p] : m_players)
        if (p.widget) p.widget->setSelectable(status == kChoosing && p.canCompare());
}

void ThreeCardsScene::setPlayerStatusByServer(uint8_t state, bool fromFullData) {
    // State 1 in an ordinary update is dropped before it is stored, so the own display keeps its
    // last state. It is accepted from the full data and from closeBalance, which both pass true.
    if (state == 1 && !fromFullData) return;
    m_selfState = state;
    // The server's states 0 to 3 have the same numbers as the Status values. kChoosing has no
    // server state; pressCompare sets it locally. A state above 3 is stored but does not change
    // the display.
    if (state <= 3) setStatus(static_cast<Status>(state));
}

void ThreeCardsScene::showWaitNextMatch() {
    showNode(findNode("Label_waitnextmatch"), true);
}
void ThreeCardsScene::hideWaitNextMatch() {
    showNode(findNode("Label_waitnextmatch"), false);
}
void ThreeCardsScene::setTopHudVisible(bool visible) {
    for (const char* name :
         {"AtlasLabel_danzhu", "Label_bettotaltop", "AtlasLabel_lunshu", "Image_bettotalbottombg"})
        showNode(findNode(name), visible);
}
void ThreeCardsScene::showJinbi() {
    showNode(findNode("Image_jinbi"), true);
}
void ThreeCardsScene::hideJinbi() {
    showNode(findNode("Image_jinbi"), false);
}

void ThreeCardsScene::setCountdownTime(int seconds) {
    // The end is kept as a moment in time instead of counting seconds down, so slow or skipped
    // frames do not stretch the countdown. A negative duration counts as 0.
    m_countdownEnd = now() + std::max(0, seconds);
    // No real second equals -1, so the next update draws the label even if the number is the same
    // as before.
    m_shownSecond = -1;
}

void ThreeCardsScene::setCountDownSecond(int seconds) {
    setText(findNode("AtlasLabel_count_down"), StringHelper::format("%02d", std::max(0, seconds)));
}

void ThreeCardsScene::showCountDownFrame(int seconds) {
    showNode(findNode("Image_count_down_frame"), true);
    setCountDownSecond(seconds);
}

void ThreeCardsScene::hideCountDownFrame() {
    showNode(findNode("Image_count_down_frame"), false);
}

void ThreeCardsScene::setTabStatus(uint8_t status, uint16_t param) {
    // Table status 0 gives phase 1, status 1 gives phase 2 with a countdown of param seconds, and
    // status 2 gives phase 4, in which bets are made. Phase 3, the deal, is set by onHandStart.
    // setActivePlayer refuses unforced timers up to phase 3, so the values must keep their order.
    // An unknown status leaves the phase as it is.
    switch (status) {
        case 0:
            hideCountDownFrame();
            m_phase = 1;
            break;
        case 1:
            setCountdownTime(param);
            m_phase = 2;
            break;
        case 2:
            hideCountDownFrame();
            setCountdownTime(param);
            m_phase = 4;
            break;
        default:
            break;
    }
    m_tableStatus = status;
}

void ThreeCardsScene::update(float) {
    if (m_tableStatus != 1 || m_countdownEnd <= 0) return;
    // The fraction is cut off: 4.9 seconds left show as 04, and 00 stands during the last second.
    const int seconds = std::max(0, static_cast<int>(m_countdownEnd - now()));
    // The method runs every frame, but the label is written once per second.
    if (seconds == m_shownSecond) return;
    m_shownSecond = seconds;
    showCountDownFrame(seconds);
}

void ThreeCardsScene::setAllData(const CSProto::ZjhAllData& data) {
    // The round is set without a redraw, because setMaxTurn draws both numbers right after. A
    // negative number becomes 0 first; converted to unsigned as it is, it would show as a huge
    // round.
    setCurTurn(static_cast<unsigned>(std::max<int16_t>(data.currentTurn, 0)), false);
    setMaxTurn(static_cast<unsigned>(std::max<int16_t>(data.lastTurn, 0)), true);
    setTotalBetGold(data.tableBets);
    setActPlayerPosX(static_cast<uint16_t>(data.activeSeat));
    setBetUnit(data.betUnit);
}

void ThreeCardsScene::setCurTurn(unsigned round, bool redraw) {
    m_curRound = round;
    if (redraw) updateTurn();
}

void ThreeCardsScene::setMaxTurn(unsigned rounds, bool redraw) {
    m_maxRound = rounds;
    if (redraw) updateTurn();
}

void ThreeCardsScene::updateTurn() {
    setText(findNode("AtlasLabel_lunshu"), StringHelper::format("%u/%u", m_curRound, m_maxRound));
    // The sound marks the last round. Round 0 is left out, so a table whose two numbers are both
    // still 0 stays silent.
    if (m_curRound != 0 && m_curRound == m_maxRound)
        eng::Audio::getInstance().playEffect("music/wrslot_popcoin.ogg");
}

void ThreeCardsScene::setBetUnit(long long unit) {
    // Table updates repeat the unit each time. Returning on an unchanged one keeps the label from
    // swelling to 1.3 and back on every message.
    if (unit == m_betUnit) return;
    m_betUnit = unit;
    eng::Node* label = findNode("AtlasLabel_danzhu");
    setText(label, StringHelper::GetBetTextFormat(unit));
    if (label)
        label->runAction(
            eng::Sequence::create({eng::ScaleTo::create(0.15f, 1.3f), eng::ScaleTo::create(0.2f, 1.0f)}));
}

void ThreeCardsScene::setTotalBetGold(long long pot) {
    // One formatted amount serves both labels; the lower one wraps it in a text of the text table
    // and is limited to 63 bytes.
    const std::string text = StringHelper::CoinConvertBase(pot, true);
    setText(findNode("Label_bettotaltop"), text);
    std::string bottom = StringHelper::FormatOne(gameText("zjh_bettotalbottom").c_str(), text);
    if (bottom.size() > 63) bottom = StringHelper::CutUTF8(bottom, 63);
    setText(findNode("Label_bettotalbottom"), bottom);
    m_potTotal = pot;
}

void ThreeCardsScene::setBetCoint(long long bet) {
    eng::Node* panel = findNode("Panel_betcoin");
    // A bet of 0 hides the whole panel, which is how reset clears it.
    showNode(panel, bet > 0);
    if (panel)
        setText(NodeHelper::GetChildByNameRecursion(panel, "Label_betcoin"),
                StringHelper::CoinConvertBase(bet, true));
    zjh::layoutBetGroup(panel);
}

void ThreeCardsScene::runLater(float seconds, std::function<void()> fn, int tag) {
    // The wait is an action of the scene, so no timer of its own has to be cleaned up. A tag of 0
    // or above makes it possible to cancel it with stopActionByTag; a negative one leaves it
    // untagged.
    auto* seq =
        eng::Sequence::create({eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(fn))});
    if (tag >= 0) seq->setTag(tag);
    runAction(seq);
}

void ThreeCardsScene::runForHand(float seconds, std::function<void()> fn, int tag) {
    // The hand's number is remembered with the callback and compared when it fires. onHandStart
    // and onResult both count m_hand up, so a step planned in hand 7 does nothing once the number
    // is 8. The waiting action itself still runs out; only its effect is dropped.
    const unsigned hand = m_hand;
    runLater(
        seconds,
        [this, hand, fn = std::move(fn)] {
            if (hand == m_hand) fn();
        },
        tag);
}

void ThreeCardsScene::onHandStart(const CSProto::CMD_ZJH_BEGIN_ONEGAMESC& msg) {
    // Counted up before anything is scheduled, so that the deal below belongs to the new hand and
    // leftovers of the last one lapse.
    ++m_hand;
    m_phase = 3;
    m_tableId = msg.tableId;
    // This must come before the opening chips are thrown, since they are drawn for m_betUnit,
    // which is updated here.
    setAllData(msg.table);
    hideCountDownFrame();
    m_tableStatus = 2;
    // The deal begins after 0.7 s. By then the opening chips, which fly for 0.2 s, have landed.
    runForHand(0.7f, [this] {
        deal();
        updateBottomBtnsStatus();
    });
    // Players in state 3 take part in the hand, and each throws one chip worth the unit.
    for (auto& [id, p] : m_players)
        if (p.state == 3) betCoin(id, m_betUnit, 1);
    if (m_selfState == 3) betCoin(m_selfObjectId, m_betUnit, 1);
}

void ThreeCardsScene::replaceCardUI(eng::Node* node, bool keepNameAndTag) {
    if (!node) return;
    // A copy of the list, because the loop adds cards to the node and removes the placeholders
    // from it.
    std::vector<eng::Node*> placeholders = node->getChildren();
    for (eng::Node* holder : placeholders) {
        CardUI* card = CardUI::create();
        if (!card) continue;
        const eng::Size size = card->getContentSize();
        card->setPosition(holder->getPosition());
        card->setAnchorPoint(holder->getAnchorPoint());
        // The card is scaled to the size its placeholder had on screen: a placeholder 60 wide at
        // scale 1 and a card 120 wide give 0.5. A card without a size keeps scale 1 instead of
        // dividing by zero.
        const float sx =
            size.width > 0 ? holder->getContentSize().width * holder->getScaleX() / size.width : 1.f;
        const float sy =
            size.height > 0 ? holder->getContentSize().height * holder->getScaleY() / size.height : 1.f;
        card->setScaleX(sx);
        card->setScaleY(sy);
        // The tags matter for table cards: setCard and the comparison view find a card by its tag
        // 0, 1 or 2.
        if (keepNameAndTag) {
            card->setName(holder->getName());
            card->setTag(holder->getTag());
        }
        node->addChild(card);
        holder->removeFromParent();
    }
}

void ThreeCardsScene::initCard() {
    auto replace = [this](eng::Node* group) {
        if (!group) return;
        replaceCardUI(group, true);
        for (eng::Node* card : group->getChildren()) {
            // Position and scale are recorded here, before any deal has moved the card. deal and
            // the comparison view read them from these maps, so a flight that was cut short does
            // not turn its stopping point into the card's place.
            m_cardHomePosition[card] = card->getPosition();
            m_cardHomeScale[card] = {card->getScaleX(), card->getScaleY()};
        }
    };
    replace(findNode("Panel_mycard"));
    if (eng::Node* groups = findNode("Panel_playercards")) {
        for (eng::Node* group : groups->getChildren()) {
            replace(NodeHelper::GetChildByNameRecursion(group, "Panel_cards"));
            // The groups are hidden one by one and their common parent is shown, so deal can
            // uncover the cards of just those seats that play.
            group->setVisible(false);
        }
        groups->setVisible(true);
    }
}

std::vector<CardUI*> ThreeCardsScene::getOwnCards() const {
    std::vector<CardUI*> out;
    if (eng::Node* mine = findNode("Panel_mycard"))
        for (eng::Node* child : mine->getChildren())
            if (auto* card = dynamic_cast<CardUI*>(child)) out.push_back(card);
    return out;
}

void ThreeCardsScene::deal() {
    eng::Node* startNode = findNode("Panel_dealstart");
    const eng::Vec2 start = startNode ? startNode->convertToWorldSpace(eng::Vec2::ZERO) : eng::Vec2::ZERO;
    // The map sorts the groups by seat number, so the cards go round the table in seat order,
    // whichever panels the seats are drawn in.
    std::map<int, eng::Node*> groups;  // by seat
    if (eng::Node* mine = findNode("Panel_mycard")) {
        // In state 0 the own player has no part in the hand: his cards are hidden and he is left
        // out of the round.
        mine->setVisible(m_selfState != 0);
        if (m_selfState != 0) groups[m_selfSeat] = mine;
    }
    if (eng::Node* seats = findNode("Panel_playercards")) {
        for (int t = 0; t < zjh::kPanels; ++t) {
            eng::Node* group = seats->getChildByTag(t);
            if (!group) continue;
            const int seat = zjh::seatForPanel(t, m_selfSeat);
            PlayerInfo* p = playerAtSeat(seat);
            eng::Node* cards = NodeHelper::GetChildByNameRecursion(group, "Panel_cards");
            // Both the outer group and its inner card panel are made visible, since either may
            // have been hidden by the last hand.
            if (p && p->state == 3 && cards) {
                group->setVisible(true);
                cards->setVisible(true);
                groups[seat] = cards;
            }
        }
    }
    const int count = static_cast<int>(groups.size());
    float last = 0;
    int g = 0;
    for (auto& entry : groups) {
        eng::Node* group = entry.second;
        int j = 0;
        for (eng::Node* card : group->getChildren()) {
            // Cards go out one per player and round, 0.15 s apart. With three players the first
            // round starts at 0, 0.15 and 0.3 s and the second at 0.45 s; the last card leaves at
            // (2 + 2 * 3) * 0.15 = 1.2 s.
            const float delay = static_cast<float>(g + j * count) * 0.15f;
            last = std::max(last, delay);
            const eng::Vec2 home =
                m_cardHomePosition.count(card) ? m_cardHomePosition[card] : card->getPosition();
            const auto scale = m_cardHomeScale.count(card) ? m_cardHomeScale[card] : std::make_pair(1.f, 1.f);
            card->stopAllActions();
            // The cards of all groups start from one point on the screen, which has to be
            // expressed in each group's own space.
            card->setPosition(group->convertToNodeSpace(start));
            card->setScale(1.f);
            card->runAction(eng::Sequence::create(
                {eng::DelayTime::create(delay), eng::CallFunc::create([card, group] {
                     // A card is raised as its flight begins, not before, so it passes over those
                     // that are already lying.
                     card->setLocalZOrder(card->getLocalZOrder() + 1);
                     if (group->getParent()) group->setLocalZOrder(group->getLocalZOrder() + 1);
                     eng::Audio::getInstance().playEffect("music/fp.ogg");
                 }),
                 eng::Spawn::create({eng::MoveTo::create(0.15f, home),
                                     eng::ScaleTo::create(0.15f, scale.first, scale.second)})}));
            ++j;
        }
        ++g;
    }
    // The buttons and the turn timer wait for the last card to land, 0.15 s after it left. The
    // step is tied to the hand, so a result that arrives during the deal keeps it from starting
    // the hand again.
    m_dealing = true;
    runForHand(last + 0.15f, [this] {
        m_phase = 4;
        m_dealing = false;
        m_handRunning = true;
        updateActivePlayer();
        updateBottomBtnsStatus();
    });
}

void ThreeCardsScene::onTableUpdate(const CSProto::CMD_ZJH_UPT_TABLE_DATASC& msg) {
    const auto& c = msg.change;
    // This goes first because the pot check on the next line reads the phase it sets.
    setTabStatus(c.tableStatus, static_cast<uint16_t>(std::max<int16_t>(c.countdown, 0)));
    // A pot of 0 in an update is not shown; the total stays until reset sets it to 0.
    if (m_phase == 4 && c.tableBets != 0) setTotalBetGold(c.tableBets);
    setCurTurn(static_cast<unsigned>(std::max<int16_t>(c.currentTurn, 0)), true);
    setActPlayerPosX(static_cast<uint16_t>(c.activeSeat));
    setBetUnit(c.betUnit);
    m_tableStatus = c.tableStatus;
    updateBottomBtnsStatus();
}

// Applies the changes of single players. The own record goes to the own fields, the others to
// m_players, and records of unknown ids are passed over. A player who folds or loses on his own
// turn sets turnLost, which stops the timers and resumes them after a pause. The seats are redrawn
// once at the end, however many records came.
void ThreeCardsScene::onPlayerUpdate(const CSProto::CMD_ZJH_UPT_PLAYER_DATASC& msg) {
    bool turnLost = false;
    bool othersChanged = false;
    for (const auto& r : msg.players) {
        if (r.objId == m_selfObjectId) {
            // The times in the record were true when it arrived. The moment is kept so that
            // setActivePlayer can take off what has passed by the time the bar is drawn.
            m_selfUpdateTime = now();
            m_selfTurnLeft = static_cast<uint16_t>(std::max<int16_t>(r.turnTime, 0));
            m_selfTurnTotal = static_cast<uint16_t>(std::max<int16_t>(r.secondTurnTime, 0));
            setPlayerStatusByServer(r.status, false);
            const bool newlyFolded = setSubMaskStatus(static_cast<uint8_t>(r.flags & 0xFF));
            setBetCoint(r.bet);
            if (newlyFolded && m_selfSeat == m_activeSeat) turnLost = true;
            continue;
        }
        auto it = m_players.find(r.objId);
        if (it == m_players.end()) continue;
        PlayerInfo& p = it->second;
        // The old flags are needed after the new ones are stored, to tell a fresh change from a
        // repeated one.
        const uint32_t before = p.flags;
        p.updateTime = now();
        p.turnLeft = static_cast<uint16_t>(std::max<int16_t>(r.turnTime, 0));
        p.turnTotal = static_cast<uint16_t>(std::max<int16_t>(r.secondTurnTime, 0));
        p.state = r.status;
        p.flags = r.flags;
        p.bet = r.bet;
        if (((before ^ r.flags) & zjh::kOffline) && p.widget) p.widget->setOffline(r.flags & zjh::kOffline);
        // True only when the player drops out with this very update: flags going from 0x01 to 0x03
        // count, a repeated 0x03 does not.
        const bool out = r.status == 3 && (r.flags & (zjh::kFolded | zjh::kLost)) &&
                         !(before & (zjh::kFolded | zjh::kLost));
        if (out && p.player.seat == m_activeSeat) turnLost = true;
        othersChanged = true;
    }
    if (othersChanged) updatePlayerInfo();
    // Counts the other players still in the hand; the own player is not in the map. With none left
    // there is nobody to play against, so no turn is timed any longer.
    int inHand = 0;
    for (auto& [id, p] : m_players)
        if (p.state == 3 && !(p.flags & (zjh::kFolded | zjh::kLost))) ++inHand;
    updateBottomBtnsStatus();
    if (inHand == 0 && m_handRunning) setActivePlayer(-1, 0, 0, true);
    if (turnLost) {
        setActivePlayer(-1, 0, 0, true);
        // For 0.8 s no timer runs, so the drop-out can be seen before the next turn begins.
        // onResult reads the flag and holds the result back by the same time if the drop-out ended
        // the hand.
        m_activeOutDuringTurn = true;
        runForHand(0.8f, [this] {
            m_activeOutDuringTurn = false;
            updateActivePlayer();
        });
    }
}

void ThreeCardsScene::setPalyerUptData(const CSProto::ZjhPlayerUptData& record) {
    // The id is set first, so that onPlayerUpdate recognises the record as the own one. Wrapping
    // it in a message with one entry sends it down the same path as an update from the server.
    m_selfObjectId = static_cast<uint32_t>(record.objId);
    CSProto::CMD_ZJH_UPT_PLAYER_DATASC update{};
    update.tableId = m_tableId;
    update.players.count = 1;
    update.players[0] = record;
    onPlayerUpdate(update);
}

// Applies a full snapshot of the players. Unlike onPlayerUpdate it accepts state 1 for the own
// player, shows known cards without the turning effect, and does not look for a lost turn, as a
// snapshot says nothing about when a player dropped out.
void ThreeCardsScene::initAllData(const CSProto::CMD_ZJH_PLAYER_ALLDATASC& msg) {
    bool othersChanged = false;
    for (const auto& r : msg.players) {
        if (r.objId == m_selfObjectId) {
            setPlayerStatusByServer(r.status, true);
            setSubMaskStatus(static_cast<uint8_t>(r.flags & 0xFF));
            if (r.status == 3) {
                showMineCard();
                // No deal has run to set this flag here; without it buttonStates would keep all
                // five actions off for the rest of the hand.
                m_handRunning = true;
            }
            if (r.status == 0) m_handRunning = true;
            // The own cards come with the snapshot when there are exactly three bytes; they are
            // then laid open at once.
            if (r.cards.len == 3) check(reinterpret_cast<const unsigned char*>(r.cards.data), 3, false);
            m_selfUpdateTime = now();
            m_selfTurnLeft = static_cast<uint16_t>(std::max<int16_t>(r.turnTime, 0));
            m_selfTurnTotal = static_cast<uint16_t>(std::max<int16_t>(r.secondTurnTime, 0));
            setBetCoint(r.bet);
            continue;
        }
        auto it = m_players.find(r.objId);
        if (it == m_players.end()) continue;
        PlayerInfo& p = it->second;
        p.state = r.status;
        p.flags = r.flags;
        p.updateTime = now();
        p.turnLeft = static_cast<uint16_t>(std::max<int16_t>(r.turnTime, 0));
        p.turnTotal = static_cast<uint16_t>(std::max<int16_t>(r.secondTurnTime, 0));
        p.bet = r.bet;
        othersChanged = true;
    }
    if (othersChanged) updatePlayerInfo();
    updatePlayerCoin(0);
    updateBottomBtnsStatus();
}

bool ThreeCardsScene::setSubMaskStatus(uint8_t mask) {
    bool newly = false;
    if (mask & zjh::kFolded) {
        // Worked out before discard, which sets m_selfFolded. Asked afterwards, a first fold would
        // look like a repeated one and the lost turn would go unnoticed.
        newly = !m_selfFolded;
        discard(true);
    } else {
        unDiscard();
    }
    m_selfFlags = mask;
    return newly;
}

void ThreeCardsScene::discard(bool say) {
    // The server repeats the folded bit in later updates. This return keeps the voice and the
    // bubble from coming again each time.
    if (m_selfFolded || !findNode("Panel_mycard")) return;
    // The server has confirmed the fold, so the 3 s wait begun by pressFold is cancelled.
    // m_foldPending then stays set until reset, which does no harm, since the folded flag keeps
    // the buttons off as well.
    stopActionByTag(kFoldWaitTag);
    for (CardUI* card : getOwnCards()) NodeHelper::AddColorGray(card, true);
    if (say) {
        sendPreMessage(m_selfObjectId, gameText("jh_scene_giveup"));
        eng::Audio::getInstance().playEffect("music/f_giveup.ogg");
    }
    m_selfFolded = true;
}

void ThreeCardsScene::setDiscard(bool folded) {
    folded ? discard(false) : unDiscard();
}

void ThreeCardsScene::setMineCardVisible(bool visible) {
    showNode(findNode("Panel_mycard"), visible);
}

void ThreeCardsScene::unDiscard() {
    // Called for every update without the folded bit, so it does nothing unless the cards are
    // grey.
    if (!m_selfFolded) return;
    for (CardUI* card : getOwnCards()) NodeHelper::RemoveColorGray(card, true);
    m_selfFolded = false;
}

void ThreeCardsScene::setCard(const unsigned char* bytes, unsigned count) {
    std::vector<CardUI*> cards = getOwnCards();
    // Byte i belongs to the own card with tag i, the tag taken over from the layout by initCard. A
    // card without a matching byte keeps its face.
    for (unsigned i = 0; i < count; ++i)
        for (CardUI* card : cards)
            if (card->getTag() == static_cast<int>(i)) {
                card->setCard(bytes[i]);
                card->turnover();
            }
}

void ThreeCardsScene::check(const unsigned char* bytes, unsigned count, bool flip) {
    setCard(bytes, count);
    check(flip);
}

void ThreeCardsScene::check(bool flip) {
    // With flip the cards turn over with a sound, as after a look request; without it they lie
    // open immediately, as when a snapshot brings cards seen earlier.
    for (CardUI* card : getOwnCards()) {
        if (flip) {
            card->turnover();
            eng::Audio::getInstance().playEffect("music/f_watch.ogg");
        } else {
            card->showFront();
        }
    }
}

void ThreeCardsScene::unCheck() {
    for (CardUI* card : getOwnCards()) card->showBack();
}

void ThreeCardsScene::showReady() {
    showNode(findNode("Image_ready"), true);
    // The status may be set to ready several times. The sound plays on the first and again only
    // after hideReady has cleared the flag.
    if (!m_readyShown) eng::Audio::getInstance().playEffect("music/f_ready.ogg");
    m_readyShown = true;
}

void ThreeCardsScene::hideReady() {
    showNode(findNode("Image_ready"), false);
    m_readyShown = false;
}

void ThreeCardsScene::hideCard() {
    for (ZJHPlayerUI* seat : m_seatWidgets) showNode(seat->getCardGroup(), false);
    hideMineCard();
}

// Counts how often a player has called in a row. A raise or a comparison passes false and starts
// over at 0. The returned count chooses the voice in onBet; an unknown id gives 0.
int ThreeCardsScene::setCallTimes(uint32_t id, bool isCall) {
    int* count = nullptr;
    if (id == m_selfObjectId) {
        count = &m_selfCallCount;
    } else {
        auto it = m_players.find(id);
        if (it == m_players.end()) return 0;
        count = &it->second.callCount;
    }
    *count = isCall ? *count + 1 : 0;
    return *count;
}

int ThreeCardsScene::getCallTimes(uint32_t id) const {
    if (id == m_selfObjectId) return m_selfCallCount;
    auto it = m_players.find(id);
    return it == m_players.end() ? 0 : it->second.callCount;
}

void ThreeCardsScene::onBet(const CSProto::CMD_ZJH_DO_BETSC& msg) {
    betCoin(msg.player, msg.coins, msg.chips);
    // A bet by someone not in view still runs the turn logic below, but with a count of 0 it has
    // no calling voice.
    const bool known = msg.player == m_selfObjectId || m_players.count(msg.player);
    const int n = known ? setCallTimes(msg.player, msg.raise == 0) : 0;
    if (msg.raise == 1)
        eng::Audio::getInstance().playEffect("music/f_add.ogg");
    else if (n > 0)
        eng::Audio::getInstance().playEffect(n == 1   ? "music/f_follow1.ogg"
                                             : n == 2 ? "music/f_follow2.ogg"
                                                      : "music/f_follow3.ogg");
    // The timers are cleared on the next line, and the new one starts half a second later from
    // whatever m_activeSeat holds by then. That leaves time for the table update naming the next
    // player.
    runForHand(0.5f, [this] { updateActivePlayer(); });
    setActivePlayer(-1, 0, 0, true);
    // A bet by any player ends the raise being put together; in the private room the figures are
    // then drawn again from 0.
    m_pendingRaise = 0;
    if (m_isPrivate) updatePrivateBetCoin();
}

// ---- turn timers ----

void ThreeCardsScene::initProgress() {
    eng::Node* anchor = findNode("Image_selfinfo_bg");
    eng::Sprite* sprite = eng::Sprite::create("publish/threecards/playInterface/count_down_my.png");
    // An empty sprite takes the place of a missing picture, so the timer's logic runs even though
    // nothing is drawn.
    if (!sprite) sprite = eng::Sprite::create();
    m_ownTimer = eng::ProgressTimer::create(sprite);
    if (!m_ownTimer) return;
    m_ownTimer->setType(eng::ProgressTimer::Type::RADIAL);
    // Mirroring the radial bar makes it run in the opposite direction round the circle.
    m_ownTimer->setScaleX(-1);
    m_ownTimer->setPercentage(0);
    m_ownTimer->setVisible(false);
    // The bar shares the info picture's parent, so the same position puts both in one place; the
    // high z-order keeps it on top of its siblings.
    if (anchor && anchor->getParent()) {
        m_ownTimer->setPosition(anchor->getPosition());
        anchor->getParent()->addChild(m_ownTimer, 10000000);
    } else {
        m_rootWidget->addChild(m_ownTimer, 10000000);
    }
}

void ThreeCardsScene::setMineCountDown(float left, float total, bool same) {
    if (!m_ownTimer) return;
    // A time of 0 hides the bar; this is how the other callers stop it.
    m_ownTimer->setVisible(left != 0);
    m_ownTimer->stopActionByTag(kOwnTimerTag);
    // The bar and its warning sound are separate actions, one on the timer and one on the scene.
    // Both must be stopped, or an old turn's warning would sound in the next one.
    stopActionByTag(kOwnWarnTag);
    // For the same seat as before the bar goes on from where it stands and reaches 0 in the new
    // time, without a jump. A new turn sets it first: 15 of 20 seconds give 75 percent.
    if (!same) m_ownTimer->setPercentage(zjh::turnPercent(left, total));
    if (!(left > 0)) return;
    auto* run = eng::ProgressTo::create(left, 0);
    run->setTag(kOwnTimerTag);
    m_ownTimer->runAction(run);
    // The warning sounds 5 s before the end, so after 10 s when 15 are left. A turn with 5 s or
    // less gets none.
    if (left > 5)
        runLater(
            left - 5, [] { eng::Audio::getInstance().playEffect("music/wait_time_tip.ogg"); }, kOwnWarnTag);
}

void ThreeCardsScene::setActivePlayer(int seat, float left, float total, bool force) {
    // Starts the timer of one seat and stops all others; seat -1 stops every one. Up to phase 3
    // calls without force are ignored, so messages that come in during the deal start no timer.
    if (!force && m_phase <= 3) return;
    const bool same = seat == m_lastActiveSeat;
    if (seat >= 0 && seat == m_selfSeat) {
        const float elapsed = std::max(0.f, static_cast<float>(now() - m_selfUpdateTime));
        // The times were valid when the update arrived. Received 2 s ago, 20 of 30 seconds become
        // 18 of 28.
        const float l = std::max(0.f, left - elapsed);
        const float t = std::max(0.f, total - elapsed);
        setMineCountDown(l, t, same);
        if (m_autoCall) {
            // An automatic call waits 1 s plus a random part of up to one more. The box is asked
            // again when the wait is over, since it may have been cleared in the meantime.
            const float wait = 1.f + static_cast<float>(eng::Random::next01());
            runForHand(wait, [this] {
                if (m_autoCall) MsgHelper::SendZjhCall();
            });
        }
        // With no time left the raise panel closes. The sound is for the arrival of the turn, so a
        // refresh of the same own turn, where m_lastActiveSeat already is the own seat, stays
        // silent.
        if (l < 0.0001f)
            hideRaiseUI();
        else if (m_lastActiveSeat != m_selfSeat)
            eng::Audio::getInstance().playEffect("music/self_time.ogg");
    } else {
        setMineCountDown(0, 0, false);
        hideRaiseUI();
    }
    for (auto& [id, p] : m_players) {
        if (!p.widget) continue;
        if (seat >= 0 && p.player.seat == seat) {
            const float elapsed = std::max(0.f, static_cast<float>(now() - p.updateTime));
            p.widget->setCountDown(std::max(0.f, left - elapsed), std::max(0.f, total - elapsed), same);
        } else {
            p.widget->setCountDown(0, 0, false);
        }
    }
    // Remembered for the next call, to tell a refresh from a new turn. Stopping the timers stores
    // kNoSeat, so the following turn counts as new even if it is the same player's.
    m_lastActiveSeat = seat < 0 ? kNoSeat : static_cast<uint16_t>(seat);
}

void ThreeCardsScene::updateActivePlayer() {
    // Reads the seat and the stored times anew, so it can be called after any pause. If nobody is
    // known at the active seat, the timers are left as they are.
    if (PlayerInfo* p = playerAtSeat(m_activeSeat); p && m_activeSeat != m_selfSeat)
        setActivePlayer(m_activeSeat, p->turnLeft, p->turnTotal, false);
    if (m_activeSeat == m_selfSeat) setActivePlayer(m_selfSeat, m_selfTurnLeft, m_selfTurnTotal, false);
}

// ---- buttons ----

eng::ui::Widget* ThreeCardsScene::getButton(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void ThreeCardsScene::initFunctionsBtn() {
    // A name that is missing from the layout, or is no widget, gets no entry. getButton then
    // returns null, which onRelease and showNode accept.
    for (int id = 0; id < 10; ++id)
        if (auto* w = dynamic_cast<eng::ui::Widget*>(findNode(kButtonNames[id]))) m_buttons[id] = w;
    onRelease(getButton(0), [this] { showPropFrame(kPropFrame1); });
    onRelease(getButton(1), [this] { showPropFrame(kPropFrame2); });
    onRelease(findNode("Button_prop_close"), [this] { showNode(findNode("Panel_prop"), false); });
    onRelease(getButton(2), [] { MsgHelper::SendZjhCall(); });
    onRelease(getButton(3), [this] {
        showRaiseUI();
        eng::Audio::getInstance().playEffect("music/f_add_0.ogg");
        // Raising by hand ends automatic calling, so that no call goes out while the player is
        // choosing chips.
        uncheckAutoCall();
    });
    // Looking sends a request; the cards are turned when command 1517 brings them.
    onRelease(getButton(4), [] { MsgHelper::SendZjhViewCard(); });
    onRelease(getButton(5), [this] { pressCompare(); });
    onRelease(getButton(6), [this] { pressFold(); });
    onRelease(getButton(8), [this] { showChatFrame(); });
    onRelease(getButton(9), [] { MsgHelper::SendZjhReady(); });
    if (auto* box = dynamic_cast<eng::ui::CheckBox*>(getButton(7))) {
        m_autoCall = box->isSelected();
        box->addEventListener([this, box](eng::Ref*, eng::ui::CheckBox::EventType) {
            m_autoCall = box->isSelected();
            // The box calls at once where the call button would: on the own turn of a running hand.
            zjh::ButtonFacts facts = buttonFacts();
            // buttonStates switches the call button off while automatic calling is on. Clearing
            // the flag in this copy asks whether a call would be possible at all.
            facts.autoCall = false;
            if (m_autoCall && zjh::buttonStates(facts).call) MsgHelper::SendZjhCall();
            updateBottomBtnsStatus();
        });
    }
}

void ThreeCardsScene::setBtnVisible(const std::vector<int>& ids, bool visible) {
    for (int id : ids) showNode(getButton(id), visible);
}

void ThreeCardsScene::setAllBtnsInVisible() {
    for (auto& [id, button] : m_buttons) showNode(button, false);
}

void ThreeCardsScene::uncheckAutoCall() {
    if (auto* box = dynamic_cast<eng::ui::CheckBox*>(getButton(7))) box->setSelected(false);
    // The flag is cleared together with the box, because a waiting automatic call checks the flag
    // and not the box.
    m_autoCall = false;
    updateBottomBtnsStatus();
}

int ThreeCardsScene::comparableCount() const {
    int n = 0;
    for (const auto& [id, p] : m_players)
        if (p.canCompare()) ++n;
    return n;
}

zjh::ButtonFacts ThreeCardsScene::buttonFacts() const {
    zjh::ButtonFacts f;
    f.handRunning = m_handRunning;
    f.selfState = m_selfState;
    f.foldPending = m_foldPending;
    f.selfFlags = m_selfFlags;
    f.activeSeat = m_activeSeat;
    f.selfSeat = m_selfSeat;
    f.autoCall = m_autoCall;
    f.betUnit = m_betUnit;
    f.selfCoins = m_selfCoins;
    f.isPrivate = m_isPrivate;
    f.curRound = m_curRound;
    // One chip value above the unit is enough. With a unit of 100 and chips of 50, 100 and 200,
    // the 200 allows a raise; at a unit of 200 none does.
    for (const auto& [value, row] : m_counterConfig)
        if (value > m_betUnit) f.anyChipAboveStake = true;
    f.comparable = comparableCount();
    return f;
}

void ThreeCardsScene::updateBottomBtnsStatus() {
    // The buttons keep no rules of their own: their state is worked out from the current fields
    // each time. Whoever changes a field that buttonFacts reads has to call this afterwards, or
    // the buttons show the old state.
    const zjh::ButtonStates s = zjh::buttonStates(buttonFacts());
    const std::pair<int, bool> states[] = {
        {2, s.call}, {3, s.raise}, {4, s.look}, {5, s.compare}, {6, s.fold}};
    for (const auto& [id, on] : states) {
        eng::ui::Widget* button = getButton(id);
        if (!button) continue;
        button->setBright(on);
        button->setTouchEnabled(on);
    }
}

// From round 4 a comparison is possible. A single opponent is challenged at once; with two or more
// the seats become selectable and the tapped one is challenged. With none, or too early, a toast
// explains it and automatic calling stays on.
void ThreeCardsScene::pressCompare() {
    auto toast = [](const char* key) {
        if (ToastUI* t = ToastUI::getInstance())
            t->addMsg(gameText(key).c_str(), eng::Vec2::ZERO, 30, eng::Color3B::WHITE);
    };
    if (m_curRound < 4) return toast("jh_scene_compare_after4");
    const int n = comparableCount();
    if (n == 0) return toast("jh_scene_no_compare");
    if (n == 1) {
        for (const auto& [id, p] : m_players)
            if (p.canCompare()) MsgHelper::SendZjhCompare(id);
    } else {
        // The status goes first, since it makes the seats selectable; the loop then tells each one
        // whom a tap would challenge.
        setStatus(kChoosing);
        for (auto& [id, p] : m_players)
            if (p.widget && p.canCompare()) {
                // A plain copy of the id, because the callback outlives the loop.
                const uint32_t target = id;
                p.widget->onSelect = [target] { MsgHelper::SendZjhCompare(target); };
            }
    }
    // Without this an automatic call could go out while the opponent is still being chosen.
    uncheckAutoCall();
}

// The fold takes effect when the server's update brings the folded flag. Until then m_foldPending
// keeps the action buttons off, so no second request follows. If nothing arrives within 3 s they
// are released again, so a lost answer does not block the player.
void ThreeCardsScene::pressFold() {
    MsgHelper::SendZjhDisCard();
    runLater(
        3.f,
        [this] {
            m_foldPending = false;
            updateBottomBtnsStatus();
        },
        kFoldWaitTag);
    m_foldPending = true;
    uncheckAutoCall();
    updateBottomBtnsStatus();
}

void ThreeCardsScene::initRaiseUI() {
    eng::Node* panel = findNode(m_isPrivate ? "Panel_raisebg_private" : "Panel_raisebg");
    if (!panel) return;
    eng::Node* chips = NodeHelper::GetChildByNameRecursion(panel, "Panel_raise");
    if (chips) {
        for (const auto& [value, row] : m_counterConfig) {
            // A chip value with a button tag below 0 can lie on the table but is not offered for
            // raising.
            if (row.buttonTag < 0) continue;
            auto* button = dynamic_cast<eng::ui::Widget*>(chips->getChildByTag(row.buttonTag));
            if (!button) continue;
            if (eng::Node* chip = CounterUI::createCounter(row.kind)) {
                chip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                chip->setPosition(
                    eng::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
                button->addChild(chip);
            }
            // The whole 64-bit value stays with the action (the widget's user data is 32 bits).
            button->setName(StringHelper::format("Button_chip_%lld", static_cast<long long>(value)));
            const int64_t amount = value;
            onRelease(button, [this, amount] {
                // Outside the private room one tap is the whole raise. In the private room each
                // tap adds a chip, and Button_bet sends the sum.
                if (!m_isPrivate) {
                    MsgHelper::SendZjhRaise(amount);
                    hideRaiseUI();
                    return;
                }
                // The sum stops at the largest value instead of wrapping to a negative one, which
                // would pass the check below. With 800 pending and 1000 coins, a chip of 200 is
                // taken and one of 300 is refused.
                const int64_t pending = core::saturatingAdd(m_pendingRaise, amount);
                if (pending > m_selfCoins) {
                    if (ToastUI* t = ToastUI::getInstance()) t->addMsgByGameText("zjh_coin_no_enough");
                    return;
                }
                m_pendingRaise = pending;
                updatePrivateBetCoin();
            });
        }
    }
    onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_bet"), [this] {
        // After looking, the pending sum is counted at double cost, but the request carries the
        // single amount. With a unit of 100, the start of 200 plus a chip of 500 makes 700, and
        // 350 is sent. An odd coin is dropped by the division.
        const int64_t divisor = (m_selfFlags & zjh::kLooked) ? 2 : 1;
        const int64_t raise = m_pendingRaise / divisor;
        // Nothing goes out for a raise of nothing (a stake of 0 or below with no chip added).
        if (raise > 0) MsgHelper::SendZjhRaise(raise);
        hideRaiseUI();
    });
    onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_cancel"), [this] { hideRaiseUI(); });
}

void ThreeCardsScene::updatePrivateBetCoin() {
    setText(findNode("Label_coin_private"), StringHelper::GetBetTextFormatAddPot(m_pendingRaise, ",", 3));
    // A preview of what would be left: 1000 coins with 300 pending show 700. m_selfCoins stays
    // unchanged until the server reports a new amount.
    setCoin(core::saturatingSub(m_selfCoins, m_pendingRaise));
}

void ThreeCardsScene::showPropFrame(PropType type) {
    eng::Node* panel = findNode("Panel_prop");
    if (!panel) return;
    showNode(panel, true);
    showNode(NodeHelper::GetChildByNameRecursion(panel, "Image_prop_frame_2_1"), type == kPropFrame1);
    showNode(NodeHelper::GetChildByNameRecursion(panel, "Image_prop_frame_2_2"), type == kPropFrame2);
}

void ThreeCardsScene::showRaiseUI() {
    eng::Node* panel = findNode(m_isPrivate ? "Panel_raisebg_private" : "Panel_raisebg");
    if (!panel) return;
    panel->setVisible(true);
    // The private raise begins with the price of a call: 100 for a unit of 100, or 200 after
    // looking. Chips are added on top of that.
    if (m_isPrivate) {
        // A stake the server gave below zero starts the raise at nothing.
        m_pendingRaise =
            std::max<int64_t>(0, core::saturatingMul(m_betUnit, (m_selfFlags & zjh::kLooked) ? 2 : 1));
        updatePrivateBetCoin();
        return;
    }
    for (const auto& [value, row] : m_counterConfig) {
        // initRaiseUI named each button after its value, which is how it is found again here; a
        // value without a button is passed over.
        eng::Node* button = findNode(StringHelper::format("Button_chip_%lld", static_cast<long long>(value)));
        if (!button) continue;
        // With a stake of 100 the chips of 100 and below are grey and 200 is coloured. Each
        // opening works this out anew, since the stake rises during a hand.
        if (value > m_betUnit)
            NodeHelper::RemoveColorGray(button, true);
        else
            NodeHelper::AddColorGray(button, true);
    }
}

void ThreeCardsScene::hideRaiseUI() {
    // Both panels are hidden, so the callers need not know which room this is.
    showNode(findNode("Panel_raisebg"), false);
    showNode(findNode("Panel_raisebg_private"), false);
}

// ---- chips ----

void ThreeCardsScene::betCoin(uint32_t id, int64_t value, unsigned count) {
    // Throws count chips of one value from the player's place to random spots on the table, then
    // plays the sound and redraws his coins. A player who is not in view has no starting point,
    // and nothing is thrown.
    if (count == 0) return;
    eng::Vec2 start;
    if (id == m_selfObjectId) {
        start = m_chipsStart;
    } else {
        auto it = m_players.find(id);
        if (it == m_players.end() || !it->second.widget) return;
        start = it->second.widget->getCounterStartPos();
    }
    eng::Node* area = findNode("Panel_counterarea");
    if (!area) return;
    // Shifted by 1 to match pickArea: with weights adding up to 100, a value over 100 finds no
    // area and falls back to the whole panel below.
    const double r = eng::Random::next01() * 100 + 1;
    const int index = zjh::pickArea(m_counterAreas, r);
    zjh::Rect rect = index >= 0
                         ? m_counterAreas[index].rect
                         : zjh::Rect{0, 0, area->getContentSize().width, area->getContentSize().height};
    // The value has to match an entry of the chip table exactly, because that entry names the
    // picture; otherwise the method ends here.
    auto row = m_counterConfig.find(value);
    if (row == m_counterConfig.end()) return;
    eng::Node* chip = CounterUI::createCounter(row->second.kind);
    if (!chip) return;
    chip->setScale(0.5f);
    const eng::Vec2 from = area->convertToNodeSpace(start);
    for (unsigned i = 0; i < count; ++i) {
        eng::Node* one = chip;
        // The first count - 1 chips are clones and the original is used last. It has no action and
        // no position yet when it is copied, so every clone starts fresh.
        if (i + 1 < count) {
            auto* widget = dynamic_cast<eng::ui::Widget*>(chip);
            one = widget ? widget->clone() : nullptr;
            if (!one) continue;
            one->setScale(0.5f);
        }
        one->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        one->setPosition(from);
        // A random point inside the chosen rectangle: for x = 100 and w = 50 it lies between 100
        // and 150.
        const eng::Vec2 target(rect.x + static_cast<float>(eng::Random::next01()) * rect.w,
                               rect.y + static_cast<float>(eng::Random::next01()) * rect.h);
        one->runAction(eng::EaseOut::create(eng::MoveTo::create(0.2f, target), 2));
        area->addChild(one);
    }
    // The coins are redrawn 0.1 s later, while the chip is still in flight, using the amount that
    // onAttChange may have stored by then.
    runLater(0.1f, [this, id] {
        eng::Audio::getInstance().playEffect("music/g_addchip.ogg");
        updatePlayerCoin(id);
    });
}

void ThreeCardsScene::showPlayerWinCoinAnim(long long bornId, std::function<void()> done) {
    // done is called on every way out: at once when nobody won or the winner has no place on the
    // screen, after the flight otherwise. closeBalance depends on it, as it resets the table from
    // there.
    auto finish = [done] {
        if (done) done();
    };
    if (bornId == 0) return finish();
    eng::Vec2 target;
    if (bornId == DataManager::getInstance()->getBornId()) {
        target = m_chipsEnd;
    } else if (PlayerInfo* p = playerByBornId(bornId); p && p->widget) {
        target = p->widget->getCounterEndPos();
    } else {
        return finish();
    }
    if (eng::Node* area = findNode("Panel_counterarea")) {
        const eng::Vec2 to = area->convertToNodeSpace(target);
        for (eng::Node* chip : area->getChildren()) {
            if (m_areaNodes.count(chip)) continue;  // the landing areas stay
            chip->runAction(
                eng::Sequence::create({eng::EaseOut::create(eng::MoveTo::create(0.5f, to), 2),
                                       eng::DelayTime::create(0.05f), eng::RemoveSelf::create()}));
        }
    }
    // 0.55 s is the flight of 0.5 s and the pause of 0.05 s, so the chips are gone when done runs.
    runLater(0.55f, finish);
}

// ---- comparison and result ----

void ThreeCardsScene::initCompareUI() {
    for (const char* name : {"Panel_vsplayer1", "Panel_vsplayer2"}) {
        eng::Node* panel = findNode(name);
        if (!panel) continue;
        // The default picture goes behind the portrait sprite. The sprite gets a name below, by
        // which showCompareUI finds it for each comparison.
        if (eng::Node* def = NodeHelper::GetChildByNameRecursion(panel, "Image_def")) def->setLocalZOrder(-2);
        if (auto* holder = dynamic_cast<eng::ui::Widget*>(
                NodeHelper::GetChildByNameRecursion(panel, "Panel_vsplayerportait")))
            if (WebImageSprite* sprite = NodeHelper::CreatePortait(holder)) sprite->setName("Sprite_portait");
    }
    showNode(findNode("Panel_vs"), false);
    // The versus frames loop one after another, 0.1 s each.
    if (eng::Node* anim = findNode("Panel_vsanim")) {
        // The frames' endless loops start now and go on while the panel is hidden, so a comparison
        // only has to show it.
        anim->setVisible(false);
        const std::vector<eng::Node*> frames = anim->getChildren();
        const float n = static_cast<float>(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const float before = 0.1f * static_cast<float>(i);
            // The wait afterwards fills the cycle to the same length for all frames. With 4
            // frames, the second waits 0.1 s, shows for 0.1 s and rests for 0.2 s, which makes 0.4
            // s like the others and keeps them in step.
            const float after = std::max(0.f, 0.1f * n - before - 0.1f);
            frames[i]->setVisible(false);
            frames[i]->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::DelayTime::create(before), eng::Show::create(), eng::DelayTime::create(0.1f),
                 eng::Hide::create(), eng::DelayTime::create(after)})));
        }
    }
}

bool ThreeCardsScene::isCompareUIShow() const {
    // The panel's visibility is the sign that a comparison is running. updatePlayerInfo holds back
    // while it is set, and onResult waits for it to clear.
    eng::Node* vs = findNode("Panel_vs");
    return vs && vs->isVisible();
}

void ThreeCardsScene::onCompare(const CSProto::CMD_ZJH_DO_COMPARESC& msg) {
    betCoin(msg.challenger, msg.coins, msg.chips);
    // The view goes up before updatePlayerInfo is called, which then returns early. The seats
    // therefore do not give the outcome away before the animation has shown it.
    showCompareUI(msg.challenger, msg.challenged, msg.challengerWon != 0);
    setCallTimes(msg.challenger, false);
    updateBottomBtnsStatus();
    updatePlayerInfo();
    eng::Audio::getInstance().playEffect("music/f_cmp.ogg");
    // The turn timers stand still during the comparison; its last step starts the next one.
    setActivePlayer(-1, 0, 0, true);
}

namespace {

// The node's centre in world space.
eng::Vec2 worldCentre(eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

// Where node must stand in its parent for its centre to cover target's centre.
eng::Vec2 positionOver(eng::Node* node, eng::Node* target) {
    eng::Node* parent = node->getParent();
    if (!parent || !target) return node->getPosition();
    // The distance between the two centres, measured in the parent's space, is added to the node's
    // position. That way neither node's anchor nor size matters: centres at 100 and 160 move it by
    // 60.
    return node->getPosition() + parent->convertToNodeSpace(worldCentre(target)) -
           parent->convertToNodeSpace(worldCentre(node));
}

// Shows the child at `shown` of a frame panel and hides the others (-1: none).
void showFrame(eng::Node* panel, int shown) {
    if (!panel) return;
    int i = 0;
    for (eng::Node* child : panel->getChildren()) child->setVisible(i++ == shown);
}

}  // namespace

void ThreeCardsScene::showCompareUI(uint32_t challenger, uint32_t opponent, bool challengerWon) {
    // The view runs on a fixed schedule: 0.5 s for the cards to fly in, (2n - 1) * 0.1 s of
    // lightning, m * 0.1 s of explosion, 0.5 s with the loser's mark, and 0.8 s for the way back.
    // With n = 4 and m = 6 frames that makes 0.5 + 0.7 + 0.6 + 0.5 + 0.8 = 3.1 s. The panel stays
    // visible throughout, which holds back the seats and the result.
    eng::Node* vs = findNode("Panel_vs");
    if (!vs) return;
    // 1. Both sides' portraits.
    const std::pair<const char*, uint32_t> players[] = {{"Panel_vsplayer1", challenger},
                                                        {"Panel_vsplayer2", opponent}};
    for (const auto& [panelName, id] : players) {
        eng::Node* panel = findNode(panelName);
        auto* sprite =
            panel
                ? dynamic_cast<WebImageSprite*>(NodeHelper::GetChildByNameRecursion(panel, "Sprite_portait"))
                : nullptr;
        if (!sprite) continue;
        const bool mine = id == m_selfObjectId;
        auto it = m_players.find(id);
        // The own player and one who is not in view get an empty name; mine tells SetPortait which
        // of the two it is.
        const std::string name =
            mine || it == m_players.end() ? std::string() : textOf(it->second.player.portraitUrl.View());
        NodeHelper::SetPortait(sprite, mine, name);
    }
    for (const char* name : {"Panel_vsplayer1", "Panel_vsplayer2", "Panel_vsanim", "Panel_boltanim",
                             "Panel_bombanim", "Image_failleft", "Image_failright"})
        showNode(findNode(name), false);
    showNode(findNode("Panel_vsplayer1cards"), true);
    showNode(findNode("Panel_vsplayer2cards"), true);
    // Each side's cards fly in from that player's own cards.
    auto cardsOf = [this](uint32_t id) -> eng::Node* {
        if (id == m_selfObjectId) return findNode("Panel_mycard");
        auto it = m_players.find(id);
        // Null when the player has no cards to fly from. His cards in the view then start where
        // they stand, and nothing flies back to him at the end.
        if (it == m_players.end() || !it->second.widget || !it->second.widget->getCardGroup()) return nullptr;
        return NodeHelper::GetChildByNameRecursion(it->second.widget->getCardGroup(), "Panel_cards");
    };
    const std::pair<const char*, uint32_t> sides[] = {{"Panel_vsplayer1cards", challenger},
                                                      {"Panel_vsplayer2cards", opponent}};
    for (const auto& [groupName, id] : sides) {
        eng::Node* group = findNode(groupName);
        eng::Node* from = cardsOf(id);
        if (!group) continue;
        // The places are recorded on the first comparison. Later ones read them back, whatever the
        // last animation did to the nodes.
        rememberHome(group);
        std::vector<eng::Node*> vsCards = group->getChildren();
        for (size_t i = 0; i < vsCards.size() && i < 3; ++i) {
            eng::Node* vsCard = vsCards[i];
            rememberHome(vsCard);
            const eng::Vec2 home = m_cardHomePosition[vsCard];
            const auto scale = m_cardHomeScale[vsCard];
            // Card i of the view starts from the player's card with tag i, so the three keep their
            // order.
            eng::Node* source = from ? from->getChildByTag(static_cast<int>(i)) : nullptr;
            vsCard->stopAllActions();
            if (source && vsCard->getContentSize().width > 0 && vsCard->getContentSize().height > 0) {
                const eng::Size size = source->getContentSize();
                vsCard->setPosition(group->convertToNodeSpace(worldCentre(source)));
                // The card starts at the size the player's card has on screen and grows to its
                // own: a source 60 wide and a view card 120 wide start at 0.5. The check above
                // keeps the division from meeting a width or height of 0.
                vsCard->setScaleX(size.width * source->getScaleX() / vsCard->getContentSize().width);
                vsCard->setScaleY(size.height * source->getScaleY() / vsCard->getContentSize().height);
            }
            vsCard->runAction(eng::Spawn::create(
                {eng::MoveTo::create(0.5f, home), eng::ScaleTo::create(0.5f, scale.first, scale.second)}));
        }
    }
    eng::Node* bolt = findNode("Panel_boltanim");
    eng::Node* bomb = findNode("Panel_bombanim");
    const int n = bolt ? static_cast<int>(bolt->getChildrenCount()) : 0;
    const int m = bomb ? static_cast<int>(bomb->getChildrenCount()) : 0;
    const uint32_t loser = challengerWon ? opponent : challenger;
    const uint32_t winner = challengerWon ? challenger : opponent;
    const bool mineInvolved = challenger == m_selfObjectId || opponent == m_selfObjectId;
    const bool iWon = mineInvolved && loser != m_selfObjectId;
    // The challenger is drawn as player 1, on the left. If he won, the right side gets the mark
    // and the left cards fly back.
    const char* loserMark = challengerWon ? "Image_failright" : "Image_failleft";
    const char* winnerCards = challengerWon ? "Panel_vsplayer1cards" : "Panel_vsplayer2cards";
    const char* loserCards = challengerWon ? "Panel_vsplayer2cards" : "Panel_vsplayer1cards";
    if (eng::Node* mark = findNode(loserMark)) rememberHome(mark);
    // A comparison can follow while frames of the last one are still running; their leftover
    // actions would switch frames in the new one.
    if (bolt) bolt->stopAllActions();
    if (bomb)
        for (eng::Node* frame : bomb->getChildren()) frame->stopAllActions();
    vs->setVisible(true);
    vs->stopAllActions();
    // Sends a node to the centre of a player's cards within 0.5 s, leaves it there for 0.3 s, then
    // hides it and puts it back to its recorded place for the next comparison.
    auto fly = [this, cardsOf](const char* name, uint32_t id) {
        eng::Node* node = findNode(name);
        eng::Node* target = cardsOf(id);
        if (!node || !target) return;
        rememberHome(node);
        const eng::Vec2 home = m_cardHomePosition[node];
        node->stopAllActions();
        node->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, positionOver(node, target)),
                                               eng::DelayTime::create(0.3f), eng::Hide::create(),
                                               eng::Place::create(home)}));
    };
    vs->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), eng::CallFunc::create([this, bolt, n] {
             for (const char* name : {"Panel_vsplayer1", "Panel_vsplayer2", "Panel_vsanim", "Panel_boltanim",
                                      "Panel_vsplayer1cards", "Panel_vsplayer2cards"})
                 showNode(findNode(name), true);
             for (const char* name : {"Panel_bombanim", "Image_failleft", "Image_failright"})
                 showNode(findNode(name), false);
             // The lightning: each frame 0.1 s, forward, then back from the next-to-last to the first.
             if (!bolt || n == 0) return;
             std::vector<eng::FiniteTimeAction*> steps;
             for (int k = 0; k < 2 * n - 1; ++k) {
                 // With n = 4, k runs from 0 to 6 and the frames are 0, 1, 2, 3, 2, 1, 0. That is
                 // 2n - 1 steps, the length the delay after this step waits for.
                 const int frame = k < n ? k : 2 * n - 2 - k;
                 steps.push_back(eng::CallFunc::create([bolt, frame] { showFrame(bolt, frame); }));
                 steps.push_back(eng::DelayTime::create(0.1f));
             }
             steps.push_back(eng::CallFunc::create([bolt] { showFrame(bolt, -1); }));
             bolt->runAction(eng::Sequence::create(steps));
         }),
         eng::DelayTime::create(std::max(0, 2 * n - 1) * 0.1f),
         eng::CallFunc::create([this, bomb, loserMark] {
             showNode(findNode("Panel_boltanim"), false);
             for (const char* name :
                  {"Panel_vsanim", "Panel_bombanim", "Panel_vsplayer1cards", "Panel_vsplayer2cards"})
                 showNode(findNode(name), true);
             showNode(findNode("Image_failleft"), false);
             showNode(findNode("Image_failright"), false);
             if (bomb) {
                 // The explosion is centred on the place of the loser's mark, which is still
                 // hidden but already has its position.
                 if (eng::Node* mark = findNode(loserMark)) bomb->setPosition(positionOver(bomb, mark));
                 // The explosion: frame k shows from 0.2 k s for 0.2 s.
                 float at = 0;
                 for (eng::Node* frame : bomb->getChildren()) {
                     frame->setVisible(false);
                     frame->runAction(
                         eng::Sequence::create({eng::DelayTime::create(at), eng::Show::create(),
                                                eng::DelayTime::create(0.2f), eng::Hide::create()}));
                     at += 0.2f;
                 }
             }
             eng::Audio::getInstance().playEffect("music/g_cmp_light.ogg");
         }),
         eng::DelayTime::create(m * 0.1f),
         eng::CallFunc::create([this, loserMark, loserCards, mineInvolved, iWon] {
             // This comes m * 0.1 s after the explosion began. Its m frames last 0.2 s each, so
             // the mark appears halfway through.
             showNode(findNode(loserMark), true);
             showNode(findNode(loserCards), false);
             // A comparison between two others ends without a sound for the own player.
             if (mineInvolved)
                 eng::Audio::getInstance().playEffect(iWon ? "music/winner_tip.ogg"
                                                           : "music/cmp_lose_tip.ogg");
         }),
         eng::DelayTime::create(0.5f),
         eng::CallFunc::create([this, fly, winnerCards, winner, loserMark, loser] {
             for (const char* name :
                  {"Panel_vsplayer1", "Panel_vsplayer2", "Panel_vsanim", "Panel_boltanim", "Panel_bombanim"})
                 showNode(findNode(name), false);
             // The winner's cards and the loser's mark go back onto their players' cards.
             fly(winnerCards, winner);
             fly(loserMark, loser);
         }),
         eng::DelayTime::create(0.8f), eng::CallFunc::create([this] {
             // The panel has to be hidden first; updatePlayerInfo returns at once while it is
             // visible, and the seats would keep their old look.
             showNode(findNode("Panel_vs"), false);
             updateActivePlayer();
             updatePlayerInfo();
         })}));
}

void ThreeCardsScene::rememberHome(eng::Node* node) {
    // The first call wins. A later one may find the node in the middle of a flight, and recording
    // that would shift its place for good.
    if (!node || m_cardHomePosition.count(node)) return;
    m_cardHomePosition[node] = node->getPosition();
    m_cardHomeScale[node] = {node->getScaleX(), node->getScaleY()};
}

void ThreeCardsScene::initBalanceUI() {
    if (eng::Node* girl = findNode("Image_girl"))
        if (eng::Action* blink = NodeHelper::CreateSplashEyeAnim(girl)) girl->runAction(blink);
    // The fail eyes blink for ever.
    eng::Node* eye1 = findNode("Image_faileye1");
    eng::Node* eye2 = findNode("Image_faileye2");
    if (eye1 && eye2) {
        auto eyes = [eye1, eye2](bool one, bool two) {
            return eng::CallFunc::create([eye1, eye2, one, two] {
                eye1->setVisible(one);
                eye2->setVisible(two);
            });
        };
        eye1->setVisible(false);
        eye2->setVisible(false);
        // One cycle takes 1.4 s: neither picture for 1 s, then the first for 0.1 s, the second for
        // 0.2 s and the first again for 0.1 s.
        eye1->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(1.f), eyes(true, false), eng::DelayTime::create(0.1f), eyes(false, true),
             eng::DelayTime::create(0.2f), eyes(true, false), eng::DelayTime::create(0.1f),
             eyes(false, false)})));
    }
    // Every result slot gets its own copy of the row template, with a portrait and cards.
    auto* itemDef = dynamic_cast<eng::ui::Widget*>(findNode("Panel_itemdef"));
    if (itemDef) {
        // Done on the template before it is copied, so each copy has the default picture behind
        // its portrait.
        if (eng::Node* def = NodeHelper::GetChildByNameRecursion(itemDef, "Image_portaitbalancedef"))
            def->setLocalZOrder(-2);
        if (eng::Node* items = findNode("Panel_items")) {
            for (eng::Node* slot : items->getChildren()) {
                eng::ui::Widget* item = itemDef->clone();
                if (!item) continue;
                item->setName("Panel_balanceItem");
                item->setPosition(eng::Vec2::ZERO);
                item->setVisible(true);
                if (auto* holder = dynamic_cast<eng::ui::Widget*>(
                        NodeHelper::GetChildByNameRecursion(item, "Panel_itemportait")))
                    if (WebImageSprite* sprite = NodeHelper::CreatePortait(holder))
                        sprite->setName("Sprite_itemportait");
                // updateBalance fills these cards in the order of the children, so the copies are
                // not looked up by tag.
                replaceCardUI(NodeHelper::GetChildByNameRecursion(item, "Panel_itemcards"));
                slot->addChild(item);
            }
        }
        itemDef->setVisible(false);
    }
    showNode(findNode("Panel_balance"), false);
    eng::Node* balance = findNode("Panel_balance");
    onRelease(balance, [this] {
        // A tap in the first second is ignored, so that one meant for the table does not close the
        // result as it opens. The close button works at once.
        if (now() - m_balanceStart >= 1.0) closeBalance();
    });
    onRelease(findNode("Button_closebalance"), [this] { closeBalance(); });
}

bool ThreeCardsScene::isBalanceShown() const {
    eng::Node* b = findNode("Panel_balance");
    return b && b->isVisible();
}

void ThreeCardsScene::updateBalance(const CSProto::ZjhFinalMatchStat& stat) {
    const long long own = DataManager::getInstance()->getBornId();
    std::vector<zjh::ResultRow> rows;
    for (const auto& r : stat.rows) rows.push_back({r.bornId, r.result});
    // The order holds indexes into stat.rows, so the full rows can be read through it while the
    // rules see just the id and the result.
    const std::vector<size_t> order = zjh::resultOrder(rows, own);
    bool ownRow = false, ownWon = false;
    for (const auto& r : rows)
        if (r.bornId == own) {
            ownRow = true;
            ownWon = ownWon || r.result == 1;
        }
    // Someone who only watched has no row of his own, and then neither the win nor the fail
    // picture is shown.
    showNode(findNode("Panel_win"), ownRow && ownWon);
    showNode(findNode("Panel_fail"), ownRow && !ownWon);
    m_balanceNames.clear();
    eng::Node* items = findNode("Panel_items");
    std::vector<eng::Node*> slots = items ? items->getChildren() : std::vector<eng::Node*>{};
    auto itemOf = [](eng::Node* slot) { return slot->getChildByName("Panel_balanceItem"); };
    // Slots beyond the number of rows are hidden; with 3 rows and 5 slots the last two disappear.
    for (size_t i = 0; i < slots.size(); ++i) showNode(itemOf(slots[i]), i < order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const auto& r = stat.rows[order[k]];
        const bool mine = r.bornId == own;
        m_balanceNames.push_back(textOf(r.nickname.View()));
        // The name above is kept for every row, even for one that has no slot to be drawn in.
        if (k >= slots.size()) continue;
        eng::Node* slot = itemOf(slots[k]);
        if (!slot) continue;
        auto sub = [slot](const char* name) { return NodeHelper::GetChildByNameRecursion(slot, name); };
        showNode(sub("Image_bg"), !mine);
        showNode(sub("Image_bg1"), mine);
        if (auto* name = dynamic_cast<eng::ui::Text*>(sub("Label_itemname"))) {
            name->setString(textOf(r.nickname.View()));
            name->setTextColor(mine ? eng::Color4B(215, 215, 0, 255) : eng::Color4B(255, 255, 255, 255));
        }
        if (auto* portrait = dynamic_cast<WebImageSprite*>(sub("Sprite_itemportait"))) {
            if (mine) {
                NodeHelper::SetMinePortait(portrait, nullptr, false);
            } else {
                const std::string name = textOf(r.portraitUrl.View());
                // Without a portrait address the sprite's parent is hidden, so the picture loaded
                // for this slot in an earlier hand does not stay.
                if (eng::Node* frame = portrait->getParent()) frame->setVisible(!name.empty());
                if (!name.empty()) portrait->startDownload(name.c_str());
            }
        }
        showNode(sub("Image_itemwin"), r.result == 1);
        showNode(sub("Image_itemlose"), r.result == 2);
        showNode(sub("Image_itemdiscard"), r.result == 3);
        const std::string gains = StringHelper::CoinConvertBase(r.coinsWon, true);
        setText(sub("Label_itemgains"), r.coinsWon > 0 ? "+" + gains : gains);
        if (eng::Node* cards = sub("Panel_itemcards")) {
            int i = 0;
            for (eng::Node* child : cards->getChildren()) {
                auto* card = dynamic_cast<CardUI*>(child);
                if (!card) continue;
                // The cards are opened when the row brings exactly three bytes; otherwise they
                // show their backs, which also covers the faces of the last hand.
                if (r.cards.len == 3) {
                    card->setCard(static_cast<unsigned char>(r.cards.data[i]));
                    card->showFront();
                } else {
                    card->showBack();
                }
                ++i;
            }
        }
    }
}

void ThreeCardsScene::onResult(const CSProto::CMD_ZJH_END_ONEGAMESC& msg) {
    m_phase = 1;
    if (msg.tableId != m_tableId) return;
    // The hand is over: what it scheduled is dropped, and no action is taken until the next one.
    ++m_hand;
    m_handRunning = false;
    m_dealing = false;
    // The raise panel is closed because an amount chosen now could no longer be played.
    hideRaiseUI();
    updateBottomBtnsStatus();
    // The flag is read now, because the step that would clear it belongs to the old hand number
    // and no longer runs.
    const bool outDuringTurn = m_activeOutDuringTurn;
    std::vector<zjh::ResultRow> rows;
    for (const auto& r : msg.settlement.rows) rows.push_back({r.bornId, r.result});
    const long long winner = zjh::resultWinner(rows);
    const long long own = DataManager::getInstance()->getBornId();
    bool won = false;
    for (const auto& r : rows) won = won || (r.bornId == own && r.result == 1);
    // The rows are filled at once, while the panel is still hidden, since the message is gone by
    // the time it is shown.
    updateBalance(msg.settlement);
    if (hasTraceSink()) {
        std::string line = won ? "won" : "not won";
        for (const auto& r : msg.settlement.rows)
            line += StringHelper::format(" | %s %+lld", textOf(r.nickname.View()).c_str(),
                                         static_cast<long long>(r.coinsWon));
        trace(line);
    }
    // A wait left by an earlier result would open the balance a second time.
    m_rootWidget->stopActionByTag(kResultWaitTag);
    // If the hand ended because the active player dropped out, the result waits the same 0.8 s
    // that onPlayerUpdate leaves for seeing it.
    const float delay = outDuringTurn ? 0.8f : 0.f;
    auto* wait = eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(0.1f), eng::CallFunc::create([this, won, delay, winner] {
             // Looks every 0.1 s whether the comparison view has closed. The wait stops itself
             // before it goes on, so the result is shown once.
             if (isCompareUIShow()) return;
             m_rootWidget->stopActionByTag(kResultWaitTag);
             if (won) {
                 // A winner first sees the coin animation, which already contains the delay, and
                 // the balance follows without one. Everyone else gets the delay before the
                 // balance.
                 showWinAnim(delay, [this, winner] { showBalance(winner, 0, 5); });
             } else {
                 showBalance(winner, delay, 5);
             }
         })}));
    wait->setTag(kResultWaitTag);
    m_rootWidget->runAction(wait);
}

void ThreeCardsScene::showWinAnim(float delay, std::function<void()> done) {
    runLater(delay, [this, done] {
        eng::Audio::getInstance().playEffect("music/g_cmp_suc.ogg");
        eng::Node* anim = findNode("Panel_winanim");
        eng::Node* coins = findNode("Panel_wincoin");
        // done has to be called even when the animation cannot be played. The balance opens from
        // it, and the table is reset only after the balance closes.
        if (!anim || !coins) {
            if (done) done();
            return;
        }
        anim->setVisible(true);
        eng::Action* drop = NodeHelper::CreateDropCoinAnim(anim, 0.025f, [anim, done] {
            anim->setVisible(false);
            if (done) done();
        });
        if (drop)
            coins->runAction(drop);
        else if (done)
            done();
    });
}

void ThreeCardsScene::showBalance(long long winnerBornId, float delay, float duration) {
    eng::Node* panel = findNode("Panel_balance");
    if (!panel) return;
    m_balanceWinner = winnerBornId;
    m_balanceClosing = false;
    // A sequence still running from the last result would close the new panel too early.
    panel->stopActionByTag(kBalanceTag);
    auto* seq = eng::Sequence::create({eng::DelayTime::create(delay), eng::CallFunc::create([this, panel] {
                                           // The table's cards disappear at the moment the panel
                                           // appears, not when the result arrives, so they can be
                                           // seen during the delay. The time taken here is what
                                           // the one-second guard on taps compares with.
                                           hideCard();
                                           panel->setVisible(true);
                                           m_balanceStart = now();
                                       }),
                                       eng::DelayTime::create(duration),
                                       eng::CallFunc::create([this] { closeBalance(); })});
    seq->setTag(kBalanceTag);
    panel->runAction(seq);
}

void ThreeCardsScene::closeBalance() {
    eng::Node* panel = findNode("Panel_balance");
    // The timer, a tap on the panel and the close button all lead here. The flag lets the first
    // one through, so the chips are collected and the table is reset once; showBalance clears it
    // for the next result.
    if (!panel || m_balanceClosing) return;
    m_balanceClosing = true;
    panel->stopActionByTag(kBalanceTag);
    panel->setVisible(false);
    // The panel goes first, so the chips can be seen flying to the winner. The table is cleared
    // when they have arrived.
    showPlayerWinCoinAnim(m_balanceWinner, [this] {
        // The last stored state is applied again with true, so that even state 1 is accepted and
        // the ready button can come back.
        setPlayerStatusByServer(m_selfState, true);
        reset();
        updateBottomBtnsStatus();
    });
}

// Brings the table back to its look between hands. It runs at the end of init and after each
// balance. The own seat, the players, the stake and the object id stay; only what belongs to one
// hand is cleared.
void ThreeCardsScene::reset() {
    m_dealing = false;
    m_handRunning = false;
    m_activeOutDuringTurn = false;
    m_foldPending = false;
    // This redraws the buttons as well, so it stands after the running and pending flags have been
    // cleared.
    uncheckAutoCall();
    m_selfCallCount = 0;
    hideCard();
    hideReady();
    hideJinbi();
    unCheck();
    unDiscard();
    setBetCoint(0);
    for (auto& [id, p] : m_players)
        if (p.widget) p.widget->reset();
    updatePlayerInfo();
    updatePlayerCoin(0);
    setTotalBetGold(0);
    if (eng::Node* area = findNode("Panel_counterarea")) {
        // The landing areas are the panel's children from the layout; chips are added above them.
        std::vector<eng::Node*> children = area->getChildren();
        for (eng::Node* child : children)
            if (!m_areaNodes.count(child)) child->removeFromParent();
    }
    // Forced, since the phase is usually too low between hands for an unforced call to do
    // anything.
    setActivePlayer(-1, 0, 0, true);
}

// ---- chat ----

void ThreeCardsScene::sendEmoji(uint32_t id, int n) {
    if (id == m_selfObjectId) {
        const std::string file = StringHelper::format("publish/threecards/face/face%02d.png", n);
        eng::Node* layer = findNode("Panel_msgmine");
        // The number comes from a chat message, so the picture may not exist; then nothing is
        // shown.
        if (!layer || !eng::FileUtils::getInstance().isFileExist(file)) return;
        if (eng::Sprite* sprite = eng::Sprite::create(file)) {
            sprite->setPosition(eng::Vec2(50, 100));
            // The picture rises by 100 in half a second and removes itself.
            sprite->runAction(eng::Sequence::create(
                {eng::MoveBy::create(0.5f, eng::Vec2(0, 100)), eng::RemoveSelf::create()}));
            layer->addChild(sprite);
        }
        return;
    }
    auto it = m_players.find(id);
    if (it != m_players.end() && it->second.widget) it->second.widget->emoji(n);
}

void ThreeCardsScene::sendPreMessage(uint32_t id, const std::string& text) {
    if (id == m_selfObjectId) {
        eng::Node* layer = findNode("Panel_msgmine");
        if (!layer) return;
        // One bubble at a time: a new text replaces the last one instead of covering it.
        layer->removeChildByName("Node_say");
        eng::Node* group = ZJHPlayerUI::createBubble(text, false, false);
        if (!group) return;
        group->setPosition(eng::Vec2(20, 40));
        layer->addChild(group);
        return;
    }
    auto it = m_players.find(id);
    if (it != m_players.end() && it->second.widget) it->second.widget->say(text);
}

void ThreeCardsScene::sendPreMessage(uint32_t id, unsigned char phraseId) {
    // A phrase id that this player's phrase file does not have is passed over.
    auto it = m_preWords.find(phraseId);
    if (it != m_preWords.end()) sendPreMessage(id, it->second);
}

void ThreeCardsScene::onChat(const CSProto::CMD_CHATSC& msg) {
    const std::string text(msg.text.View());
    // Line type 0 belongs to the banner and is shown for the five listed channels. Type 1 is table
    // chat, whose first byte tells its kind; other types are ignored.
    if (msg.tableLine == 0) {
        static const int kBannerChannels[] = {1, 3, 4, 5, 6};
        if (std::find(std::begin(kBannerChannels), std::end(kBannerChannels), msg.channel) ==
            std::end(kBannerChannels))
            return;
        ChatHelper::sChatInfo line(ChatHelper::kSystem, msg.senderId, textOf(msg.name.View()), textOf(text),
                                   msg.vipLevel, msg.attribute);
        line.fontSize = 22;
        showMsgBanner(line);
        return;
    }
    if (msg.tableLine != 1) return;
    // Decoded before trailing zeros are stripped. Phrase and emoji bytes are stored with 1 added,
    // so a real value is not a zero.
    const zjh::ChatItem item = zjh::decodeChat(text);
    switch (item.kind) {
        case 1:
            sendPreMessage(msg.senderObjId, static_cast<unsigned char>(item.value));
            break;
        case 2:
            sendEmoji(msg.senderObjId, item.value);
            break;
        case 3:
            // The input is emptied when the own line comes back from the server, not when it is
            // sent, so a text that was not accepted can be tried again.
            if (msg.ownLine) clearChatInput();
            sendPreMessage(msg.senderObjId, textOf(item.text));
            // The record gets the text with its kind byte still in front, since addChatMsgToRecord
            // decodes it itself.
            addChatMsgToRecord(msg.senderObjId == m_selfObjectId, textOf(msg.name.View()), textOf(text));
            break;
        default:
            break;
    }
}

void ThreeCardsScene::onChatHistory(const CSProto::CMD_SCENE_HISTORY_CHATMSGSC& msg) {
    for (const auto& line : msg.lines) {
        const std::string text(line.text.View());
        // Only free texts, kind 3, go into the record, as in onChat; phrases and emoji from the
        // history are left out.
        if (line.tableLine != 1 || text.empty() || text[0] != '\x03') continue;
        addChatMsgToRecord(line.byte4 != 0, textOf(line.name.View()), textOf(text));
    }
}

void ThreeCardsScene::initChatFrame() {
    eng::Node* frame = findNode("Panel_chat");
    if (!frame) return;
    frame->setVisible(false);
    // A tap on the frame itself, outside its controls, closes the chat.
    onRelease(frame, [this] { closeChatFrame(); });
    for (int tab = 1; tab <= 3; ++tab) {
        eng::Node* button = findNode(StringHelper::format("Button_chat_table_%d", tab));
        if (button) {
            button->setTag(tab);
            onRelease(button, [this, tab] { selectChatTab(tab); });
        }
    }
    // The rows are made from m_preWords, which has to be loaded by now.
    if (eng::Node* page = findNode("Panel_chat_data_1")) initChatPreText(page);
    if (eng::Node* page = findNode("Panel_chat_data_2")) initChatEmoji(page);
    if (auto* record = dynamic_cast<eng::ui::ListView*>(findNode("ListView_chat_data_3"))) {
        // The list makes new rows from this model. Its height of 80 is a start; each row gets its
        // real height once its text is known.
        auto* model = eng::ui::Layout::create();
        model->setContentSize(eng::Size(record->getContentSize().width, 80));
        record->setItemModel(model);
    }
    onRelease(findNode("Button_chat_send"), [this] { sendChatInput(); });
    switchChatButtons();
}

void ThreeCardsScene::initChatPreText(eng::Node* page) {
    auto* list =
        dynamic_cast<eng::ui::ListView*>(NodeHelper::GetChildByNameRecursion(page, "ListView_chat_data_1"));
    if (!list) return;
    list->setItemsMargin(10);
    const float width = page->getContentSize().width;
    for (const auto& [id, phrase] : m_preWords) {
        RichTextUI* text = RichTextUI::create();
        if (!text) continue;
        text->setContentSize(eng::Size(width, 100));
        text->setFitHeight(true);
        eng::Color3B colour(254, 198, 115);
        int tag = 0;
        NodeHelper::getInstance()->DecodeRichText(text, phrase.c_str(), colour, 24, tag, false, 1.0f);
        // The text has to be laid out before its height can be read; the row is made 30 higher
        // than that.
        text->formatText();
        const float height = text->getContentSize().height + 30;
        auto* row = eng::ui::Layout::create();
        row->setContentSize(eng::Size(width, height));
        if (auto* bg = eng::ui::ImageView::create("publish/threecards/chat/tt_bg1.png")) {
            const eng::Size picture = bg->getContentSize();
            bg->setScale9Enabled(true);
            // The middle pixel of the picture is the part that stretches, so its corners keep
            // their shape at any row height.
            bg->setCapInsets(eng::Rect(picture.width / 2, picture.height / 2, 1, 1));
            bg->setContentSize(eng::Size(width, height));
            bg->setAnchorPoint(eng::Vec2::ZERO);
            bg->setPosition(eng::Vec2::ZERO);
            bg->setName("Image_phrasebg");
            row->addChild(bg);
        }
        text->setAnchorPoint(eng::Vec2(0, 0.5f));
        text->setPosition(eng::Vec2(10, height / 2));
        text->setName("Label_phrase");
        row->addChild(text, 1);
        row->setTag(id);
        const int phraseId = id;
        auto send = [this, phraseId] {
            closeChatFrame();
            MsgHelper::SendChatMsg(1, 2, zjh::encodePhrase(phraseId));
        };
        // The text lies over the row and would take the touch, so both get the same handler. The
        // closing of the chat comes first, then the phrase is sent by its id.
        onRelease(row, send);
        onRelease(text, send);
        list->pushBackCustomItem(row);
    }
}

void ThreeCardsScene::initChatEmoji(eng::Node* page) {
    float y = 0;
    // The limit is 254 because encodeEmoji adds 1 and the result has to fit in one byte.
    for (int n = 1; n <= 254; ++n) {
        const std::string file = StringHelper::format("publish/threecards/face/face%02d.png", n);
        // The pictures are numbered without gaps, so the first missing file ends the list.
        if (!eng::FileUtils::getInstance().isFileExist(file)) break;
        auto* face = eng::ui::ImageView::create(file);
        if (!face) break;
        const eng::Size size = face->getContentSize();
        const int column = (n - 1) % 6;
        // Six to a row. The first row stands at 360 - (20 + height) and each new one is lower by
        // the same step: with a height of 50 the rows are at 290, 220, 150.
        if (column == 0) y = (n == 1 ? 360.f : y) - (20 + size.height);
        face->setPosition(eng::Vec2(column * size.width + 60, y));
        face->setTag(n);
        face->setName("Image_emoji");
        const int number = n;
        onRelease(face, [this, number] {
            closeChatFrame();
            MsgHelper::SendChatMsg(1, 2, zjh::encodeEmoji(number));
        });
        page->addChild(face);
    }
}

void ThreeCardsScene::showChatFrame() {
    showNode(findNode("Panel_chat"), true);
    switchChatButtons();
}

void ThreeCardsScene::closeChatFrame() {
    showNode(findNode("Panel_chat"), false);
}

void ThreeCardsScene::selectChatTab(int tab) {
    if (tab == m_chatTab) return;
    m_chatTab = tab;
    switchChatButtons();
}

void ThreeCardsScene::switchChatButtons() {
    for (int tab = 1; tab <= 3; ++tab) {
        const bool on = tab == m_chatTab;
        showNode(findNode(StringHelper::format("Panel_chat_data_%d", tab)), on);
        if (auto* picture = dynamic_cast<eng::ui::ImageView*>(
                findNode(StringHelper::format("Button_chat_table_%d", tab))))
            picture->loadTexture(on ? "publish/threecards/chat/lable_bg_select.png"
                                    : "publish/threecards/chat/lable_bg_noselect.png");
    }
    // Called after the pages have been switched, since a record page that is not visible is not
    // refreshed.
    refreashChatList(0.02f);
}

void ThreeCardsScene::sendChatInput() {
    auto* field = dynamic_cast<eng::ui::TextField*>(findNode("TextField_chat_input"));
    if (!field || field->getString().empty()) return;
    // The field keeps its text here; onChat clears it when the server returns the line.
    MsgHelper::SendChatMsg(1, 2, zjh::encodeText(field->getString()));
}

void ThreeCardsScene::addChatMsgToRecord(bool mine, const std::string& name, const std::string& text) {
    auto* record = dynamic_cast<eng::ui::ListView*>(findNode("ListView_chat_data_3"));
    if (!record || !record->getItemModel()) return;
    // New lines go in at the top, index 0, so the oldest is at the end, where the cap below
    // removes it.
    record->insertDefaultItem(0);
    eng::ui::Widget* row = record->getItem(0);
    if (!row) return;
    const float width = row->getContentSize().width;
    auto* nameLabel = eng::ui::Text::create();
    nameLabel->setString(name);
    nameLabel->setFontSize(20);
    nameLabel->setTextColor(eng::Color4B(254, 198, 115, 255));
    nameLabel->setName("Label_name");
    // Read after the text and font size are set, since both change the width; the room left for
    // the message depends on it.
    const float nameWidth = nameLabel->getContentSize().width;
    // The kind byte of a free text is not drawn.
    const zjh::ChatItem item = zjh::decodeChat(text);
    RichTextUI* message = ChatHelper::getInstance()->createRichText(item.kind == 3 ? item.text : text,
                                                                    std::max(1.f, width - nameWidth - 70),
                                                                    eng::Color3B(122, 42, 12), 20);
    if (!message) return;
    message->setName("Label_text");
    // The text view shrinks to the size its content really takes. The bubble and the positions
    // below are worked out from that.
    const eng::Size textSize = message->getRealitySize();
    message->setContentSize(textSize);
    message->formatText();
    const float height = std::max(textSize.height, nameLabel->getContentSize().height) + 30;
    row->setContentSize(eng::Size(width, height));
    const char* picture = mine ? "publish/threecards/chat/chat_bubbles_bg02.png"
                               : "publish/threecards/chat/chat_bubbles_bg01.png";
    auto* bubble = eng::ui::ImageView::create(picture);
    if (bubble) {
        bubble->setName("Image_bubble");
        const eng::Size pic = bubble->getContentSize();
        bubble->setScale9Enabled(true);
        bubble->setCapInsets(eng::Rect(pic.width / 2, pic.height / 2, 1, 1));
        // A text of 100 by 24 asks for a bubble of 140 by 34. The picture's own size is the lower
        // limit, so short texts do not squeeze it.
        bubble->setContentSize(
            eng::Size(std::max(pic.width, textSize.width + 40), std::max(pic.height, textSize.height + 10)));
    }
    const float bubbleWidth = bubble ? bubble->getContentSize().width : 0.f;
    const float textWidth = textSize.width;
    // Own lines are built from the right edge and those of others from the left, so the anchors
    // sit on the matching side and both cases can use plain distances.
    const eng::Vec2 anchor = mine ? eng::Vec2(1, 0.5f) : eng::Vec2(0, 0.5f);
    for (eng::Node* n : std::initializer_list<eng::Node*>{nameLabel, bubble, message})
        if (n) n->setAnchorPoint(anchor);
    if (mine) {
        nameLabel->setPosition(eng::Vec2(width - 10, height / 2));
        const float bx = width - 10 - (nameWidth + 10);
        if (bubble) bubble->setPosition(eng::Vec2(bx, height / 2));
        // Centres the text in the bubble. With a width of 500, a name of 80, a bubble of 140 and a
        // text of 100, the bubble's right edge is at 400 and the text's at 380.
        message->setPosition(eng::Vec2(bx - (bubbleWidth - textWidth) / 2, height / 2 + 5));
    } else {
        nameLabel->setPosition(eng::Vec2(10, height / 2));
        const float bx = nameWidth + 20;
        if (bubble) bubble->setPosition(eng::Vec2(bx, height / 2));
        message->setPosition(eng::Vec2(bx + (bubbleWidth - textWidth) / 2, height / 2 + 5));
    }
    row->addChild(nameLabel);
    if (bubble) row->addChild(bubble);
    row->addChild(message, 1);
    // The user data serves as a flag for an own line; getChatRecord reads it back as null or not
    // null.
    row->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(mine ? 1 : 0)));
    while (record->getItems().size() > m_chatRecordCap) record->removeLastItem();
    refreashChatList(0);
    // The newest row at the top stays in sight: the list goes back to the origin when it stood there
    // (or was on its way).
    eng::ui::Layout* inner = record->getInnerContainer();
    if (!inner) return;
    const float y = inner->getPositionY();
    if (y > -2 || inner->getActionByTag(kRecordMoveTag)) {
        inner->stopActionByTag(kRecordMoveTag);
        // The time grows with the distance: 500 points take 0.05 s, short ways at least 0.02 s.
        // The last step sets the origin exactly.
        auto* move = eng::Sequence::create(
            {eng::MoveTo::create(std::max(0.02f, std::fabs(y) * 0.0001f), eng::Vec2::ZERO),
             eng::Place::create(eng::Vec2::ZERO)});
        move->setTag(kRecordMoveTag);
        inner->runAction(move);
    }
}

void ThreeCardsScene::refreashChatList(float delay) {
    eng::Node* page = findNode("Panel_chat_data_3");
    auto* record = dynamic_cast<eng::ui::ListView*>(findNode("ListView_chat_data_3"));
    // Refreshing is skipped while the record page is hidden; switchChatButtons asks for it when
    // the page is opened.
    if (!record || (page && !page->isVisible())) return;
    runLater(delay, [record] { record->refreshView(); });
}

size_t ThreeCardsScene::getChatRecordCount() const {
    auto* record = dynamic_cast<eng::ui::ListView*>(findNode("ListView_chat_data_3"));
    return record ? record->getItems().size() : 0;
}

namespace {
// The plain text a rich-text view holds.
std::string richPlainText(const RichTextUI* view) {
    std::string out;
    if (!view) return out;
    for (RichItem* item : view->getElements())
        if (auto* text = dynamic_cast<RichItemText*>(item)) out += text->getText();
    return out;
}
}  // namespace

std::vector<std::pair<bool, std::string>> ThreeCardsScene::getChatRecord() const {
    std::vector<std::pair<bool, std::string>> out;
    auto* record = dynamic_cast<eng::ui::ListView*>(findNode("ListView_chat_data_3"));
    if (!record) return out;
    for (eng::ui::Widget* row : record->getItems())
        out.emplace_back(row->getUserData() != nullptr,
                         richPlainText(dynamic_cast<RichTextUI*>(row->getChildByName("Label_text"))));
    return out;
}

void ThreeCardsScene::showMsgBanner(const ChatHelper::sChatInfo& line) {
    m_banner.show(line);
}

// ---- chat input ----

void ThreeCardsScene::initInputText() {
    auto* field = dynamic_cast<eng::ui::TextField*>(findNode("TextField_chat_input"));
    eng::Node* host = findNode("Panel_inputname");
    if (!field) return;
    eng::ui::Layout* cursor = NodeHelper::createCursorText(eng::Size(2, 20));
    if (cursor) {
        cursor->setName("cursor");
        // Raises the cursor by 2, so that it lines up with the text.
        cursor->setPositionY(cursor->getPositionY() + 2);
        field->addChild(cursor);
    }
    RichTextUI* preview = RichTextUI::create();
    if (preview && host) {
        // The name is how refreshInputPreview finds this view again. It stands in the host panel
        // over the field and shows the typed text with its emoji drawn.
        preview->setName("chatcellbg");
        preview->setContentSize(eng::Size(field->getContentSize().width, 100));
        preview->setAnchorPoint(eng::Vec2(0, 0.5f));
        preview->setPosition(eng::Vec2(0, field->getContentSize().height / 2));
        preview->setVisible(false);
        host->addChild(preview);
    }
    field->setTouchEnabled(true);
    field->addTouchEventListener([field](eng::Ref*, TouchType type) {
        if (type == TouchType::ENDED) field->setPlaceHolder("");
    });
    field->addEventListener([this, field, cursor, preview](eng::Ref*, eng::ui::TextField::EventType type) {
        using Event = eng::ui::TextField::EventType;
        switch (type) {
            // The preview and the cursor are visible while the keyboard is attached to the field
            // and hidden when it is released.
            case Event::ATTACH_WITH_IME:
                if (preview) preview->setVisible(true);
                if (cursor) cursor->setVisible(true);
                break;
            case Event::DETACH_WITH_IME:
                if (preview) preview->setVisible(false);
                if (cursor) cursor->setVisible(false);
                break;
            case Event::INSERT_TEXT:
                // The field's tag is its length limit.
                if (field->getTag() > 0 && field->getStringLength() > field->getTag()) {
                    field->refuseInsertion();
                    return;
                }
                refreshInputPreview();
                break;
            case Event::DELETE_BACKWARD:
                refreshInputPreview();
                break;
        }
    });
    // Kept as a function so that clearing needs no lookup. The preview is refreshed by hand, since
    // setting the string here is not typing.
    m_clearChatInput = [this, field] {
        field->setString("");
        refreshInputPreview();
    };
}

void ThreeCardsScene::refreshInputPreview() {
    auto* field = dynamic_cast<eng::ui::TextField*>(findNode("TextField_chat_input"));
    eng::Node* host = findNode("Panel_inputname");
    auto* preview = host ? dynamic_cast<RichTextUI*>(host->getChildByName("chatcellbg")) : nullptr;
    if (!field) return;
    float width = 0;
    if (preview) {
        // The preview is the field's whole text decoded again, so that an emoji deleted as one
        // character leaves the preview as one element too.
        preview->clearAll();
        eng::Color3B colour = eng::Color3B::WHITE;
        int tag = 0;
        NodeHelper::getInstance()->DecodeRichText(preview, field->getString().c_str(), colour,
                                                  static_cast<int>(field->getFontSize()), tag, false, 0.5f);
        preview->formatText();
        // The cursor goes to the end of the drawn text. The width is that of the decoded preview,
        // as an emoji's code is longer than its picture.
        width = preview->getRealitySize().width;
    }
    // Without a preview the width is 0 and the cursor stands at the start.
    if (eng::Node* cursor = field->getChildByName("cursor")) cursor->setPositionX(width);
}

void ThreeCardsScene::clearChatInput() {
    // Empty when the layout has no input field; then there is nothing to clear.
    if (m_clearChatInput) m_clearChatInput();
}

// ---- scene ----

void ThreeCardsScene::onEnter() {
    TableGameScene::onEnter();
    // Toasts use picture type 1 while this scene runs; onExit sets type 0 again for the scenes
    // that follow.
    if (ToastUI* toast = ToastUI::getInstance()) toast->setImgType(1);
}

void ThreeCardsScene::onExit() {
    // Done before the base class leaves the scene, in the reverse order of onEnter.
    if (ToastUI* toast = ToastUI::getInstance()) toast->setImgType(0);
    TableGameScene::onExit();
}

std::string ThreeCardsScene::describe() const {
    // One line with the fields that decide what the table shows, for reading the scene's state
    // from outside.
    return StringHelper::format(
        "phase %d, own status %d, own state %d, seat %d, turn seat %d, round %u, pot %lld", m_phase,
        static_cast<int>(m_status), m_selfState, m_selfSeat, m_activeSeat, m_curRound,
        static_cast<long long>(m_potTotal));
}
