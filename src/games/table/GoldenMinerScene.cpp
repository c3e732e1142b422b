/*
 * Plays the mining round: the rope swings, a tap lowers the clip, and the clip brings an item back
 * or returns empty. The server's round data fills m_field with items and m_records with the data
 * behind each node; update compares the lowered clip with those items, and the result of a grab
 * goes back to the server. m_round ties the delayed steps together: they keep the number they
 * began with and drop their effect on the game once it has changed. The nodes are looked up in
 * init, so round data has to be applied after it.
 */
#include "games/table/GoldenMinerScene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/DataManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "net/MsgHelper.h"
#include "ui/ActionHelper.h"
#include "ui/NodeHelper.h"

namespace {

// Travel time per unit of depth, used for the way down and the way up: 700 units take 1.225 s.
constexpr float kSecondsPerUnit = 0.00175f;
constexpr const char* kLayout = "GoldenMinerUi_1.csb";
constexpr const char* kCrank = "music/GoldenMiner/crank.ogg";

// The position in this array is the index showSubUi takes, so the order has to agree with the
// constants its callers pass.
const char* const kSubPanels[] = {"Panel_exit", "Panel_gamestart", "Panel_gamecontinue", "Panel_balance"};

using table::onRelease;
using table::random01;
using table::setText;

// Converts the middle of the node's own content area, so anchor, scale and the parents' transforms
// are accounted for and nodes under different parents can be compared.
eng::Vec2 centreInWorld(eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

}  // namespace

GoldenMinerScene* GoldenMinerScene::create() {
    return eng::createRef<GoldenMinerScene>();
}

GoldenMinerScene::GoldenMinerScene() {
    updateDesignResolutionSize(false);
}

GoldenMinerScene::~GoldenMinerScene() {
    unscheduleUpdate();
}

bool GoldenMinerScene::init() {
    if (!initShape("publish/GoldenMinerUi_1.csb", SceneTag::kGoldenMiner, "music/GoldenMiner/bg.mp3"))
        return false;
    setName("GoldenMinerScene");
    initPortait();
    initButtons();
    initSubUis();
    initGameUi();
    initActions();
    initMsg();
    initData();
    initEvent();
    hideGameInfo();
    scheduleUpdate();
    return true;
}

bool GoldenMinerScene::initEnterMsg(const CSProto::CMD_GOLDMINER_ENTERDATASC& msg) {
    // Entering may land in a round already begun, so a start panel is asked for and the data
    // decides between start and continue.
    setGoldMinerGameData(msg.game, true, true);
    return true;
}

void GoldenMinerScene::onEnter() {
    TableGameScene::onEnter();
    initCoin();
}

// ---- set-up ----

void GoldenMinerScene::initPortait() {
    if (eng::Node* def = findNode("Panel_portaitdef")) def->setLocalZOrder(-2);
    if (auto* portrait = dynamic_cast<eng::ui::Widget*>(findNode("Panel_portait"))) {
        portrait->setLocalZOrder(-1);
        NodeHelper::InitMinePortaitNode(portrait);
    }
}

void GoldenMinerScene::initButtons() {
    eng::Node* top = findNode("Panel_top");
    auto sub = [top](const char* name) {
        return top ? NodeHelper::GetChildByNameRecursion(top, name) : nullptr;
    };
    onRelease(sub("Button_back"), [this] { openExitUi(); });
    onRelease(sub("Button_recharge"), [this] { openMall(this, -1, 100); });
}

void GoldenMinerScene::initSubUis() {
    eng::Node* panel = findNode("Panel_subui");
    if (panel) panel->setVisible(false);
    // Kept as a member because showSubUi's timer and the buttons share it; it has to be set before
    // the first round data opens a panel.
    m_hidePanel = [panel] {
        if (panel) panel->setVisible(false);
    };
    auto start = [this] {
        m_hidePanel();
        startRotateRope();
        showGameInfo();
        // Without this the timer from showSubUi would fire later and restart the swing in the
        // middle of play.
        stopActionByTag(kAutoStartTag);
    };
    onRelease(findNode("gamestart"), start);
    onRelease(findNode("continue"), start);
    onRelease(findNode("Button_agin"), [this] {
        m_hidePanel();
        // The round does not restart here: message 1902 brings the new field and starts the swing.
        MsgHelper::SendGMAgin();
    });
    for (const char* name : {"Button_backtohall", "Button_confirm"})
        onRelease(findNode(name), [] { MsgHelper::SendWarpMsg(1, 0, ""); });
    for (const char* name : {"Button_close", "Button_cancel"})
        onRelease(findNode(name), [this] { m_hidePanel(); });
    bindSoundSwitches(findNode("CheckBox_bg"), findNode("CheckBox_effect"));
}

void GoldenMinerScene::initGameUi() {
    m_field = findNode("Panel_area");
    m_ropePanel = findNode("Panel_rope");
    m_rope = findNode("Image_rope");
    m_clip = findNode("Image_clip");
    m_fullClip = findNode("Image_clipok");
    eng::Node* hud = findNode("Panel_hud");
    m_pointsLabel = dynamic_cast<eng::ui::Text*>(
        hud ? NodeHelper::GetChildByNameRecursion(hud, "Label_integral") : nullptr);
    m_gainLabel = dynamic_cast<eng::ui::Text*>(
        hud ? NodeHelper::GetChildByNameRecursion(hud, "Label_gainintegral") : nullptr);
    if (m_gainLabel) m_gainLabel->setVisible(false);
    if (m_fullClip) {
        m_fullClip->setVisible(false);
        m_clipRadius = m_fullClip->getTag();
        for (eng::Node* child : m_fullClip->getChildren()) {
            // A child's tag packs kind and radius: 4503 gives kind 3 (4503 % 100) and radius 45
            // ((4503 - 3) / 100). Digits above the fifth are ignored.
            const int tag = child->getTag();
            m_radiusByKind[tag % 100] = (tag % 100000 - tag % 100) / 100;
        }
    }
    if (m_rope) {
        m_ropeScaleX = m_rope->getScaleX();
        m_ropeScaleY = m_rope->getScaleY();
    }
    if (m_clip) m_clipRest = m_clip->getPosition();
    if (eng::Node* girl = findNode("Image_gril"))
        if (eng::Action* blink = NodeHelper::CreateSplashEyeAnim(girl)) girl->runAction(blink);
    onRelease(findNode("Panel_toucharea"), [this] { onTap(); });
}

void GoldenMinerScene::initActions() {
    playTimeline("splasheye");
}

void GoldenMinerScene::initMsg() {
    observe(302, table::ownAttributes([this](int vip) { setVip(vip); },
                                      [this](long long coins) { setCoin(coins); }));
    observe(1902, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        setGoldMinerGameData(p.Body<CSProto::CMD_GOLDMINER_GAME_AGAINSC>().game, true, false);
    });
    observe(1903, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        const auto& msg = p.Body<CSProto::CMD_GOLDMINER_ONEGRAB_RETSC>();
        // Updates the labels alone: the server's points and grabs replace the local count, and the
        // field stays as it is.
        setGoldMinerGameData(msg.game, false, true);
        if (msg.gameOver == 0) return;
        // Has to come before the panel: otherwise the catch still in progress could start the
        // swing again behind it.
        endRound();
        openBalanceUi(msg.reward, msg.game.points);
    });
}

void GoldenMinerScene::initData() {
    DataManager* me = DataManager::getInstance();
    setCoin(me->getCoin());
    setVip(me->getVip());
    setPName(me->getName().c_str());
}

void GoldenMinerScene::initEvent() {
    onBackKey([this] { openExitUi(); });
}

void GoldenMinerScene::initCoin() {
    // onEnter can run more than once for a scene; the name shows that the copy exists already.
    if (NodeHelper::GetChildByNameRecursion(this, "Image_coinfg")) return;
    auto* icon = dynamic_cast<eng::ui::Widget*>(findNode("Image_coin"));
    if (!icon) return;
    eng::ui::Widget* copy = icon->clone();
    if (!copy) return;
    const eng::Size size = icon->getContentSize();
    copy->setPosition(icon->convertToWorldSpace(eng::Vec2::ZERO) +
                      eng::Vec2(size.width / 2, size.height / 2));
    copy->setName("Image_coinfg");
    copy->setVisible(false);
    addChild(copy, 110);
}

// ---- labels ----

void GoldenMinerScene::setVip(int level) {
    setText(findNode("AtlasLabel_minevip"), std::to_string(level));
}

void GoldenMinerScene::setCoin(long long coins) {
    setText(findNode("Label_minecoin"), StringHelper::Lltoa(coins, true, true));
}

void GoldenMinerScene::setPName(const char* name) {
    setText(findNode("Label_minename"), StringHelper::DealUTF8StringWithMaxLen(name ? name : "", 12));
}

void GoldenMinerScene::setIntegral(int points) {
    m_points = points;
    if (m_pointsLabel) m_pointsLabel->setString(StringHelper::Lltoa(points, true, true));
}

void GoldenMinerScene::setSurplusTimes(int grabs) {
    m_grabsLeft = grabs;
    setText(findNode("AtlasLabel_surplustimes"), std::to_string(grabs));
}

void GoldenMinerScene::showGameInfo() {
    if (eng::Node* hud = findNode("Panel_hud")) hud->setVisible(true);
}

void GoldenMinerScene::hideGameInfo() {
    if (eng::Node* hud = findNode("Panel_hud")) hud->setVisible(false);
}

// ---- panels ----

void GoldenMinerScene::showSubUi(int which) {
    eng::Node* panel = findNode("Panel_subui");
    if (!panel) return;
    const char* wanted = which >= 0 && which <= 3 ? kSubPanels[which] : "";
    bool matched = false;
    for (eng::Node* child : panel->getChildren()) {
        const bool shown = child->getName() == wanted;
        child->setVisible(shown);
        matched = matched || shown;
    }
    panel->setVisible(matched);
    if (which == kGameStart || which == kGameContinue) {
        // One timer at a time: an earlier one is stopped before a new one begins. If the player
        // does not press start within 3.5 s, the round begins by itself.
        stopActionByTag(kAutoStartTag);
        eng::Action* autoStart = runAction(NodeHelper::createDtCallback(3.5f, [this] {
            m_hidePanel();
            startRotateRope();
            showGameInfo();
        }));
        if (autoStart) autoStart->setTag(kAutoStartTag);
        playEffect("music/GoldenMiner/gamestart.ogg");
    }
}

void GoldenMinerScene::openBalanceUi(long long coinsWon, int points) {
    setText(findNode("Label_rewardcoin"), std::to_string(coinsWon));
    setText(findNode("Label_integration"), std::to_string(points));
    showSubUi(kBalance);
    hideGameInfo();
    playEffect("music/GoldenMiner/win.ogg");
    TableGameScene::trace(StringHelper::format("miner: balance coins %lld points %d", coinsWon, points));
    if (points > 0)
        if (eng::Node* shower = findNode("Panel_wincoin"))
            if (eng::Action* drop =
                    NodeHelper::CreateDropCoinAnim(findNode("Panel_balance"), 0.025f, nullptr))
                shower->runAction(drop);
}

// ---- rope ----

void GoldenMinerScene::endRound() {
    // What the round's grab still has under way belongs to a round that is over: its steps run out
    // without a grab taken, a report or a new swing.
    ++m_round;
    // Blocks onTap until setGoldMinerGameData lays out the next round.
    m_roundOver = true;
    if (m_ropePanel) m_ropePanel->stopActionByTag(kSwingTag);
}

void GoldenMinerScene::startRotateRope() {
    if (!m_ropePanel) return;
    m_ropePanel->stopActionByTag(kSwingTag);
    // Time to reach -60 from the present angle at the same 60 degrees a second as the later swing:
    // from 0 it is 1 s, from 60 it is 2 s.
    const float first = (m_ropePanel->getRotation() + 60.f) / 60.f;
    eng::Node* rope = m_ropePanel;
    eng::Action* swing = m_ropePanel->runAction(eng::Sequence::create(
        eng::RotateTo::create(first, -60.f), eng::CallFunc::create([rope] {
            // The lead-in carries the same tag, so it is stopped before the endless swing takes
            // the tag over; onTap recognises a swinging rope by that tag.
            rope->stopActionByTag(kSwingTag);
            eng::Action* forever = rope->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::RotateTo::create(2.f, 60.f), eng::RotateTo::create(2.f, -60.f))));
            if (forever) forever->setTag(kSwingTag);
        })));
    if (swing) swing->setTag(kSwingTag);
}

// Depth the clip reaches for a rope angle, the same on both sides: -40 becomes 320 and then 40.
// The depth gains 4 per degree, and beyond 20 degrees another 25 per degree is taken off: 0 gives
// 700, 20 gives 780, 40 gives 700 + 160 - 500 = 360.
int GoldenMinerScene::reachAt(float rotation) {
    int a = static_cast<int>(std::fmod(rotation, 360.f));
    a = ((a % 360) + 360) % 360;
    if (a > 180) a = 360 - a;
    int reach = 700 + a * 80 / 20;
    if (a > 20) reach -= (a - 20) * 1000 / 40;
    // Past 57 degrees the formula goes negative: the clip then stays at its rest point.
    return reach < 0 ? 0 : reach;
}

void GoldenMinerScene::playCrank() {
    // The handle lets stopCrank end this one sound. A second play overwrites it, so a running
    // crank has to be stopped first.
    m_crank = eng::Audio::getInstance().playEffect(kCrank);
}

void GoldenMinerScene::stopCrank() {
    if (m_crank != kNoSound) eng::Audio::getInstance().stopEffect(m_crank);
}

void GoldenMinerScene::playTimeline(const char* name) {
    if (eng::TimelineAction* action = ActionHelper::GetActionByName(kLayout, name)) action->play();
}

void GoldenMinerScene::onTap() {
    if (m_grabbing || m_roundOver || !m_ropePanel) return;
    eng::Action* swing = m_ropePanel->getActionByTag(kSwingTag);
    if (!swing) return;
    m_ropePanel->stopActionByTag(kSwingTag);
    if (m_grabsLeft > 0) grab();
}

// Lowers rope and clip together and, if update catches nothing, brings them back and counts a
// miss. For a reach of 700 this takes 1.225 s down, a pause of 0.5 s and 1.225 s up, 2.95 s in
// all.
void GoldenMinerScene::grab() {
    if (!m_rope || !m_clip || !m_ropePanel) return;
    const int reach = reachAt(m_ropePanel->getRotation());
    const int round = m_round;
    // update compares this with m_round, so a clip lowered before a new layout cannot catch from
    // the new field.
    m_grabRound = round;
    m_lastReach = reach;
    const float t = static_cast<float>(reach) * kSecondsPerUnit;
    const float height = m_rope->getContentSize().height;
    // Added to the rest scale, so the rope grows by the reach: height 100 at rest scale 1 and
    // reach 700 give 7 + 1 = 8. The test keeps a zero height out of the division.
    const float stretched = (height > 0.f ? static_cast<float>(reach) / height : 0.f) + m_ropeScaleY;
    m_rope->stopActionByTag(kGrabTag);
    eng::Action* ropeDown = m_rope->runAction(eng::Sequence::create(
        eng::ScaleTo::create(t, m_ropeScaleX, stretched), eng::CallFunc::create([this] {
            stopCrank();
            playEffect("music/GoldenMiner/lose.ogg");
        }),
        eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { playCrank(); }),
        eng::ScaleTo::create(t, m_ropeScaleX, m_ropeScaleY), eng::CallFunc::create([this, reach, round] {
            // Sound and m_grabbing are settled before the round check: a stale grab must still
            // fall silent and let the player tap again.
            stopCrank();
            m_grabbing = false;
            if (round != m_round) return;
            setSurplusTimes(m_grabsLeft - 1);
            TableGameScene::trace(StringHelper::format("miner: grab reach %d miss", reach));
            MsgHelper::SendGMGrab(0);
            if (m_grabsLeft != 0) startRotateRope();
        })));
    if (ropeDown) ropeDown->setTag(kGrabTag);
    m_clip->stopActionByTag(kGrabTag);
    eng::Action* clipDown = m_clip->runAction(eng::Sequence::create(
        eng::MoveTo::create(t, eng::Vec2(m_clipRest.x, m_clipRest.y - static_cast<float>(reach))),
        eng::DelayTime::create(0.5f), eng::MoveTo::create(t, m_clipRest)));
    if (clipDown) clipDown->setTag(kGrabTag);
    playCrank();
    // Opens the test in update, which goes on while the empty clip rises, until the rope is back.
    m_grabbing = true;
}

void GoldenMinerScene::update(float) {
    // A clip still out for an ended round catches nothing of the field.
    if (!m_grabbing || m_caught || m_grabRound != m_round || !m_clip || !m_field) return;
    const eng::Vec2 c = centreInWorld(m_clip);
    double best = 100000.0;
    eng::Node* chosen = nullptr;
    for (eng::Node* item : m_field->getChildren()) {
        const eng::Vec2 p = centreInWorld(item);
        const double dx = static_cast<double>(c.x) - p.x, dy = static_cast<double>(c.y) - p.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        auto radius = m_radiusByKind.find(item->getTag());
        // Clip and item are treated as circles: a clip radius of 40 and an item radius of 45 at
        // scale 0.8 touch below 40 + 36 = 76. A kind without a radius counts as a point.
        const double reach =
            m_clipRadius +
            (radius == m_radiusByKind.end() ? 0.0 : radius->second * static_cast<double>(item->getScale()));
        if (d < reach) {
            best = d;
            chosen = item;
        }
    }
    if (best < 100000.0 && chosen) catchItem(chosen);
}

const CSProto::MineHeap* GoldenMinerScene::recordOf(eng::Node* item) const {
    auto it = m_records.find(item);
    return it == m_records.end() ? nullptr : &it->second;
}

// Turns a running grab into a catch: the lowering actions are dropped, the full clip takes the
// item's look, and a timed sequence calls arrive and then resetAfterCatch. m_grabbing stays set
// until that last step.
void GoldenMinerScene::catchItem(eng::Node* item) {
    // Ends the miss branch of grab as well, so its report of 0 is not sent for this grab.
    m_rope->stopActionByTag(kGrabTag);
    m_clip->stopActionByTag(kGrabTag);
    m_clip->setVisible(false);
    if (m_fullClip) {
        m_fullClip->setPosition(m_clip->getPosition());
        m_fullClip->setVisible(true);
        for (eng::Node* child : m_fullClip->getChildren()) {
            const bool shown = child->getTag() % 100 == item->getTag() % 100;
            child->setVisible(shown);
            if (!shown) continue;
            child->setScale(item->getScale());
            eng::Node* turned = child->getChildByTag(child->getTag());
            if (!turned) continue;
            turned->setRotation(item->getRotation());
            if (eng::Node* splash = turned->getChildByName("Image_splash")) {
                auto flash = [] {
                    return eng::Sequence::create(eng::Show::create(), eng::FadeOut::create(0.f),
                                                 eng::FadeIn::create(0.15f), eng::FadeOut::create(0.15f),
                                                 eng::Hide::create());
                };
                splash->runAction(eng::Sequence::create(flash(), flash()));
            }
        }
    }
    // Time for the way back from the present depth: 400 units below rest give 0.7 s.
    const float back = std::fabs(m_clip->getPositionY() - m_clipRest.y) * kSecondsPerUnit;
    // Read now, because the record is erased below before the sequence runs. Without a record, -1
    // and 0 make arrive add nothing and send no report.
    int64_t id = -1;
    int value = 0;
    if (const CSProto::MineHeap* record = recordOf(item)) {
        id = record->itemId;
        value = record->points;
    }
    const int round = m_round;
    m_rope->stopActionByTag(kPullTag);
    eng::Action* pull = m_rope->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { playCrank(); }),
        eng::ScaleTo::create(back, m_ropeScaleX, m_ropeScaleY),
        eng::CallFunc::create([this, id, value, round] { arrive(id, value, round); }),
        eng::DelayTime::create(1.f), eng::CallFunc::create([this, round] { resetAfterCatch(round); })));
    if (pull) pull->setTag(kPullTag);
    // The plain clip moves up hidden beside the full one, so it is at rest when resetAfterCatch
    // shows it.
    for (eng::Node* clip : {m_clip, m_fullClip}) {
        if (!clip) continue;
        eng::Action* up = clip->runAction(
            eng::Sequence::create(eng::DelayTime::create(0.5f), eng::MoveTo::create(back, m_clipRest)));
        if (up) up->setTag(kGrabTag);
    }
    m_caught = true;
    // Erased before the node goes, since the node's pointer is the key and removeFromParent may
    // free the node.
    m_records.erase(item);
    item->removeFromParent();
    stopCrank();
    playEffect("music/GoldenMiner/target.ogg");
}

// The item has reached the top: the grab is used up now, the points follow 0.8 s later. The sound
// is stopped even for a stale round.
void GoldenMinerScene::arrive(int64_t id, int value, int round) {
    stopCrank();
    if (round != m_round) return;
    setSurplusTimes(m_grabsLeft - 1);
    playEffect("music/GoldenMiner/crystal.ogg");
    const int reach = m_lastReach;
    // The points and the report, 0.8 s after the arrival (when the gain label reaches the points).
    auto report = [this, id, value, reach, round] {
        // Tested again because the round can change during those 0.8 s.
        if (round != m_round) return;
        // Added as 64-bit and clamped, so 2147483640 + 20 gives 2147483647 instead of overflowing.
        setIntegral(static_cast<int>(
            std::clamp<long long>(static_cast<long long>(m_points) + value, INT_MIN, INT_MAX)));
        if (id == -1) return;
        TableGameScene::trace(
            StringHelper::format("miner: grab reach %d item %lld", reach, static_cast<long long>(id)));
        MsgHelper::SendGMGrab(static_cast<uint32_t>(id));
    };
    auto* label = m_gainLabel && m_gainLabel->getParent() ? dynamic_cast<eng::ui::Text*>(m_gainLabel->clone())
                                                          : nullptr;
    if (label) {
        label->setString(std::to_string(value));
        label->setVisible(true);
        eng::Node* parent = m_gainLabel->getParent();
        parent->addChild(label);
        // The points label may hang under another parent, so its position goes through world space
        // into the parent of the gain label.
        eng::Vec2 target = m_pointsLabel && m_pointsLabel->getParent()
                               ? parent->convertToNodeSpace(m_pointsLabel->getParent()->convertToWorldSpace(
                                     m_pointsLabel->getPosition()))
                               : label->getPosition();
        // A wait of 0.5 s and a flight of 0.3 s make the 0.8 s; the shrinking runs beside the
        // flight. The report is a step of the label's own sequence and comes before RemoveSelf,
        // which ends that sequence.
        label->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.5f),
            eng::CallFunc::create([label] { label->runAction(eng::ScaleTo::create(0.5f, 0.5f)); }),
            eng::MoveTo::create(0.3f, target), eng::CallFunc::create(report), eng::RemoveSelf::create()));
    } else {
        runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create(report)));
    }
    playTimeline("grabgoods");
}

// Runs 1 s after arrive, thus after the report at 0.8 s. Clip and flags are restored for a stale
// round too, or taps would stay blocked; the swing restarts just for the current round with grabs
// left.
void GoldenMinerScene::resetAfterCatch(int round) {
    if (m_clip) m_clip->setVisible(true);
    if (m_fullClip) m_fullClip->setVisible(false);
    m_grabbing = false;
    m_caught = false;
    if (round == m_round && m_grabsLeft > 0) startRotateRope();
}

// ---- round data ----

void GoldenMinerScene::setGoldMinerGameData(const CSProto::GoldMinerGameData& data, bool layOut,
                                            bool showStartPanel) {
    // Points and grabs are taken over in both uses; without layOut the field, m_round and
    // m_records stay untouched.
    setIntegral(data.points);
    setSurplusTimes(data.grabsLeft);
    if (!layOut) return;
    // A new round: what the last one left under way no longer counts.
    ++m_round;
    m_roundOver = false;
    const int n = static_cast<int>(std::min<unsigned>(data.items.count, 5));
    // The keys are nodes of the field, so the records go together with the nodes.
    m_records.clear();
    if (m_field) m_field->removeAllChildren();
    const eng::Size area = m_field ? m_field->getContentSize() : eng::Size();
    int largest = 0;
    for (const auto& [kind, radius] : m_radiusByKind) largest = std::max(largest, radius);
    // Two circles of the largest unscaled radius do not overlap at this distance: 45 gives 90.
    const int spacing = 2 * largest;
    const int draws = 8 * n;
    std::vector<eng::Vec2> candidates, places;
    for (int attempt = 0; attempt < 3 && n > 0; ++attempt) {
        candidates.clear();
        places.clear();
        for (int i = 0; i < draws; ++i) {
            const double rx = random01();
            const double ry = random01();
            candidates.emplace_back(static_cast<float>(rx * area.width),
                                    static_cast<float>(ry * area.height));
        }
        for (int i = 0; i < draws; ++i) {
            int j = static_cast<int>(random01() * draws);
            if (j > draws - 1) j = draws - 1;
            std::swap(candidates[static_cast<size_t>(i)], candidates[static_cast<size_t>(j)]);
        }
        // Takes candidates greedily: one is kept if it lies at least the spacing away from those
        // kept before, until n are found.
        for (const eng::Vec2& c : candidates) {
            bool apart = true;
            for (const eng::Vec2& p : places) {
                const double dx = static_cast<double>(c.x) - p.x, dy = static_cast<double>(c.y) - p.y;
                if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) < spacing) {
                    apart = false;
                    break;
                }
            }
            if (apart) places.push_back(c);
            if (static_cast<int>(places.size()) == n) break;
        }
        if (static_cast<int>(places.size()) == n) break;
    }
    // The items could not be spaced: the missing places are random candidates (they may overlap).
    while (static_cast<int>(places.size()) < n) {
        int j = static_cast<int>(random01() * draws);
        if (j > draws - 1) j = draws - 1;
        places.push_back(candidates[static_cast<size_t>(j)]);
    }
    bool continued = false;
    for (int i = 0; i < n; ++i) {
        const CSProto::MineHeap& heap = data.items[static_cast<size_t>(i)];
        if (heap.caught == 1) {
            // An item already caught is not laid out, but it marks the round as one to continue;
            // its place stays unused.
            continued = true;
            continue;
        }
        eng::ui::Widget* picture = nullptr;
        if (m_fullClip)
            for (eng::Node* child : m_fullClip->getChildren())
                if (child->getTag() % 100 == heap.kind) {
                    // The children of the full clip double as the pictures of the field; kind is
                    // matched against the last two digits of the tag.
                    picture = dynamic_cast<eng::ui::Widget*>(child);
                    break;
                }
        if (!picture || !m_field) continue;
        eng::ui::Widget* item = picture->clone();
        if (!item) continue;
        item->setPosition(places[static_cast<size_t>(i)]);
        // Replaces the packed tag with the bare kind, which is the key update uses in
        // m_radiusByKind.
        item->setTag(heap.kind);
        item->setVisible(true);
        float scale = 0.8f;
        if (heap.kind == 1) {
            // Size 5 gives 0.9 and then 0.8; size 6 gives 1.0, which is left as it is. Other kinds
            // keep 0.8.
            scale = static_cast<float>(heap.size) * 0.1f + 0.4f;
            if (std::fabs(scale - 1.f) > 0.0001f) scale -= 0.1f;
        }
        item->setScale(scale);
        item->setRotation(static_cast<float>(random01() * 360.0));
        item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        m_field->addChild(item);
        m_records[item] = heap;
    }
    if (showStartPanel) {
        showSubUi(continued ? kGameContinue : kGameStart);
    } else {
        startRotateRope();
        showGameInfo();
    }
}
