/*
 * Shows the play scene's overlay: coins and win boards, the light, wave and turtle transitions
 * between backgrounds, and the buttons and panels around the edges. Seat layout, background and
 * user layer are reached through SystemConst, while the room, seats and prizes come from
 * GameCenter. Timed steps are mostly action sequences run on a sprite of this layer, so removing
 * that sprite also cancels the steps still waiting in it; the wave reveal is driven by update
 * instead. Sprites are held in raw member pointers that the removal methods reset to null. init
 * must run first, because placement relies on the window size it stores.
 */
#include "fishing/play/EffectLayer.h"

#include <cmath>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "fishing/net/PostOfficeCB.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Rewards.h"
#include "fishing/play/Scenes.h"
#include "fishing/play/UserChatBox.h"
#include "fishing/play/UserInfoBox.h"
#include "fishing/play/UserLayer.h"
#include "fishing/play/UserTradeBox.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

constexpr int kBigCoinZ = 9;
constexpr int kPanelZ = 30;

eng::Sprite* frameSprite(const std::string& name) {
    eng::Sprite* s = eng::Sprite::create();
    s->setSpriteFrame(name);
    return s;
}

// Null for a position outside the layout, which callers turn into the origin or the sprite's
// default place. The pointer leads into the vector itself, so don't keep it across a change of
// m_seatLayout.
const _tSystemGunAttr* layoutOf(int position) {
    const auto& layout = SystemConst::getInstance()->m_seatLayout;
    return position >= 0 && position < static_cast<int>(layout.size()) ? &layout[position] : nullptr;
}

GameBgLayer* background() {
    return SystemConst::getInstance()->m_bgLayer;
}

// Without a background layer this does nothing, so callers can still set their scene state.
void setBackground(int index) {
    if (GameBgLayer* bg = background()) bg->changeBackground(index);
}

eng::MenuItemImage* imageItem(const std::string& normal, const std::string& selected,
                              std::function<void()> fn) {
    return eng::MenuItemImage::create(normal, selected, [fn = std::move(fn)](eng::Ref*) { fn(); });
}

// A seat's display position when the seat is taken by someone, else -1.
int seatedPosition(const std::string& userId) {
    GameCenter* gc = GameCenter::getInstance();
    if (userId.empty()) return -1;
    const int index = gc->getUserIndex(userId);
    // The index is not enough by itself: the seat must still carry the same user id, otherwise a
    // seat with another occupant would count as this user's.
    if (index < 0 || index >= static_cast<int>(gc->m_seats.size()) || gc->m_seats[index]->userId != userId)
        return -1;
    return gc->getUserPosition(index);
}

}  // namespace

bool EffectLayer::init() {
    if (!eng::Layer::init()) return false;
    // Read once; portrait(), centre() and the panel positions all work from this copy and do not
    // follow a later change of window size.
    m_win = eng::Director::getInstance()->getWinSize();
    return true;
}

EffectLayer::~EffectLayer() {
    GameCenter* gc = GameCenter::getInstance();
    // The shared pointers are cleared only while they still name this layer, so destroying an old
    // layer cannot wipe out the registration of one that has replaced it.
    if (gc->m_effectLayer == this) gc->m_effectLayer = nullptr;
    SystemConst* sc = SystemConst::getInstance();
    if (sc->m_effectLayer == this) sc->m_effectLayer = nullptr;
}

bool EffectLayer::portrait() const {
    return m_win.width < m_win.height;
}

eng::Vec2 EffectLayer::centre() const {
    // In portrait the layer's coordinates are a quarter turn from the window's: window point (x,
    // y) becomes (-y, x). A 480 x 800 window has its middle at (240, 400), which gives (-400, 240)
    // here.
    return portrait() ? eng::Vec2{-m_win.height / 2, m_win.width / 2}
                      : eng::Vec2{m_win.width / 2, m_win.height / 2};
}

// ---- rewards ----

int EffectLayer::getCoinCount(int realCoin) {
    return SystemConst::getCount(realCoin);
}

// Lays n coins in a row centred on where, working outwards from the middle. An odd n puts the
// first coin at the centre: with s = 40 and n = 3 the offsets are 0, +40, -40. An even n leaves
// the centre free: n = 4 gives -20, +20, -60, +60. Zero or a negative n gives no places.
std::vector<eng::Vec2> EffectLayer::coinPlaces(int n, eng::Vec2 where, bool portrait) {
    const int s = static_cast<int>(SystemConst::getInstance()->m_coinSpacing * 100);
    std::vector<eng::Vec2> places;
    for (int i = 0; i < n; ++i) {
        int offset = 0;
        if (n % 2 == 1) {
            const int k = (i + 1) / 2;
            offset = i == 0 ? 0 : (i % 2 == 1 ? k * s : -k * s);
        } else {
            const int k = i / 2;  // -s/2, +s/2, -3s/2, +3s/2, ...
            offset = (i % 2 == 0 ? -1 : 1) * ((2 * k + 1) * s / 2);
        }
        // The row runs along x in landscape and along y, turned into layer coordinates, in
        // portrait. For where (300, 200) and offset 40 the results are (340, 190) and (-240, 290).
        if (!portrait)
            places.push_back({std::trunc(where.x + static_cast<float>(offset)), where.y - 10});
        else
            places.push_back({std::trunc(-(where.y + static_cast<float>(offset))), where.x - 10});
    }
    return places;
}

// The two amounts have separate uses: coins is the number written on the label, realCoin decides
// through getCoinCount how many coins are drawn. The label sits 20 above the spot, by the same
// quarter turn in portrait as centre().
void EffectLayer::addCoin(long long coins, int realCoin, eng::Vec2 where, int position) {
    const eng::Vec2 labelAt =
        portrait() ? eng::Vec2{-where.y, where.x + 20} : eng::Vec2{where.x, where.y + 20};
    CoinLabel* label = CoinLabel::create(labelAt);
    if (label) {
        // create may hand back a label that is already in a layer, so it is attached only when it
        // has no parent; a node must not be added twice.
        if (!label->getParent()) addChild(label, 1);
        label->onGenerate(coins);
        m_lastReward.label = label->getString();
    }
    const int n = getCoinCount(realCoin);
    for (const eng::Vec2& p : coinPlaces(n, where, portrait())) creatOneCoin(p, position);
    m_lastReward.coins = n;
    m_lastReward.position = position;
}

void EffectLayer::creatOneCoin(eng::Vec2 point, int position) {
    Coin* coin = Coin::create(point, position);
    if (!coin) return;
    if (!coin->getParent()) addChild(coin, 1);
    coin->onGenerate();
}

// Shows one big win at a time, at the seat's third layout point. The label's sequence is the clock
// for both sprites: 5 s of waiting, a 0.2 s fade, then removeBigCoin takes away label and coin
// together.
void EffectLayer::addBigCoin(long long coins, int position) {
    removeBigCoin();
    const _tSystemGunAttr* layout = layoutOf(position);
    const eng::Vec2 p = layout ? layout->thirdPoint : eng::Vec2{};
    m_bigCoin = frameSprite("getcoinhit2.png");
    m_bigCoin->setPosition({p.x - 50, p.y});
    addChild(m_bigCoin, kBigCoinZ);
    m_bigCoin->runAction(eng::RotateBy::create(5.f, 200.f));
    m_bigCoinLabel = eng::Label::createWithCharMap("res/fonts/bigfishcoinnum.png", 34, 43, '0');
    char text[32];
    // The character map starts at '0', and ':' follows '9' in ASCII, so the colon picks the
    // eleventh glyph of the picture. 250 becomes ":250"; 32 bytes hold even the longest long long
    // with its colon.
    std::snprintf(text, sizeof text, ":%lld", coins);
    m_bigCoinLabel->setString(text);
    m_bigCoinLabel->setAnchorPoint({0, 0});
    const eng::Size size = m_bigCoinLabel->getContentSize();
    // The anchor is the lower left corner, so half the text size is taken off to centre the label
    // on the coin. With p = (400, 300) and a 100 x 43 text it starts at (300, 278.5), and its
    // middle is (350, 300), where the coin is.
    m_bigCoinLabel->setPosition({p.x - size.width / 2 - 50, p.y - size.height / 2});
    addChild(m_bigCoinLabel, kBigCoinZ);
    m_bigCoinLabel->runAction(eng::Sequence::create({eng::DelayTime::create(5.f), eng::FadeOut::create(0.2f),
                                                     eng::CallFunc::create([this] { removeBigCoin(); })}));
}

void EffectLayer::removeBigCoin() {
    // This can be called from the label's own sequence. Holding the layer and the label keeps both
    // alive until the method returns, although stopping the action and detaching the label may
    // drop their last other references.
    eng::RefPtr<EffectLayer> keep(this);
    if (m_bigCoin) {
        m_bigCoin->stopAllActions();
        m_bigCoin->removeFromParent();
        m_bigCoin = nullptr;
    }
    if (m_bigCoinLabel) {
        eng::RefPtr<eng::Label> label(m_bigCoinLabel);
        m_bigCoinLabel = nullptr;
        label->stopAllActions();
        label->removeFromParent();
    }
}

void EffectLayer::addEX(eng::Vec2 where, int seat) {
    EX* token = EX::create(where, GameCenter::getInstance()->getUserPosition(seat));
    if (!token) return;
    if (!token->getParent()) addChild(token, 1);
    // The callback carries the seat index, not the display position used for create, because
    // updateUserEx is called with the seat.
    token->onGenerate(nullptr, [this, seat] { onExGenerateCallback(seat); });
}

void EffectLayer::onExGenerateCallback(int seat) {
    GameCenter::getInstance()->updateUserEx(seat);
}

// Upper bounds are inclusive: 999 still gives the first board, 1000 the second, and 50000 or more
// the sixth. Zero and negative amounts fall into the first.
std::string EffectLayer::goldBoardFrame(long long amount) {
    if (amount <= 999) return "getcoinsp1.png";
    if (amount <= 1999) return "getcoinsp2.png";
    if (amount <= 4999) return "getcoinsp3.png";
    if (amount <= 9999) return "getcoinsp4.png";
    if (amount <= 49999) return "getcoinsp5.png";
    return "getcoinsp6.png";
}

// Shows a wheel and, added after it at the same depth and so drawn over it, a board with the title
// and the amount. The glyphs are children of the board and disappear with it. The wheel's 3 s turn
// ends in removeGoldAnimation, which removes both.
void EffectLayer::goldAnimation(long long amount, int seat) {
    removeGoldAnimation();
    const _tSystemGunAttr* layout = layoutOf(GameCenter::getInstance()->getUserPosition(seat));
    const eng::Vec2 p = layout ? layout->thirdPoint : eng::Vec2{};
    m_goldWheel = frameSprite("getcoinhit2.png");
    m_goldWheel->setPosition(p);
    addChild(m_goldWheel, 19);
    m_goldBoard = frameSprite(goldBoardFrame(amount));
    m_goldBoard->setPosition(p);
    addChild(m_goldBoard, 19);
    static const char* kTitle[4] = {"huo_coinfont", "de_coinfont", "jin_coinfont", "bi_coinfont"};
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* glyph = frameSprite(std::string(kTitle[i]) + "20.png");
        glyph->setPosition({i * 40.f - 70, -30});
        m_goldBoard->addChild(glyph);
        if (eng::Action* a = COMMON::getAnimation(kTitle[i], 20)) glyph->runAction(a);
    }
    const std::string digits = std::to_string(amount);
    for (size_t k = 0; k < digits.size(); ++k) {
        const std::string name = std::string(1, digits[k]) + "_coinfont";
        eng::Sprite* digit = frameSprite(name + "20.png");
        // Digits run to the right in steps of 25 from x = 80, clear of the title glyphs at -70,
        // -30, 10 and 50. The amount 1250 puts its digits at 80, 105, 130 and 155.
        digit->setPosition({static_cast<float>(k) * 25 + 80, -30});
        m_goldBoard->addChild(digit, 2);
        if (eng::Action* a = COMMON::getAnimation(name, 20)) digit->runAction(a);
    }
    m_goldWheel->runAction(eng::Sequence::create(
        {eng::RotateBy::create(3.f, 360.f), eng::CallFunc::create([this] { removeGoldAnimation(); })}));
}

void EffectLayer::removeGoldAnimation() {
    eng::RefPtr<EffectLayer> keep(this);
    // Walks over the addresses of the members so that each can be reset before its node is
    // detached. The wheel's own sequence calls this, hence the reference held on the node.
    for (eng::Sprite** s : {&m_goldWheel, &m_goldBoard}) {
        if (!*s) continue;
        eng::RefPtr<eng::Sprite> node(*s);
        *s = nullptr;
        node->stopAllActions();
        node->removeFromParent();
    }
}

// ---- scenes ----

void EffectLayer::intoShip() {
    // The light starts fully transparent and carries the entry steps: after 0.1 s its sequence
    // picks the scene, builds the buttons and finally removes the light itself through
    // removeTarget.
    m_entryLight = frameSprite("ddchangelight.png");
    m_entryLight->setOpacity(0);
    addChild(m_entryLight, kPanelZ);
    GameCenter* gc = GameCenter::getInstance();
    const std::string code = COMMON::getStrValue(gc->m_room, "scene");
    m_entryScene = code;
    m_entryLight->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.1f), eng::CallFunc::create([this] {
                                   // Any code other than "1", "2" or "4", an empty one included,
                                   // leads to sceneGoDP.
                                   if (m_entryScene == "1")
                                       sceneGo();
                                   else if (m_entryScene == "2")
                                       sceneGoDD();
                                   else if (m_entryScene == "4")
                                       sceneDragon();
                                   else
                                       sceneGoDP();
                                   initButton();
                                   removeTarget();
                               })}));
}

void EffectLayer::sceneGo() {
    setBackground(1);
    GameCenter* gc = GameCenter::getInstance();
    gc->m_inPlayScene = true;
    gc->m_sceneNumber = 1;
}

void EffectLayer::sceneDragon() {
    setBackground(4);
    GameCenter* gc = GameCenter::getInstance();
    gc->m_inPlayScene = true;
    gc->m_sceneNumber = 4;
}

void EffectLayer::sceneGoDD() {
    GameCenter* gc = GameCenter::getInstance();
    gc->m_inPlayScene = true;
    // The turntable is built from the room data, so without a JSON object the background and
    // m_dragonUser stay as they were; m_inPlayScene is set either way.
    if (gc->m_room.IsObject()) {
        gc->m_dragonUser = COMMON::getStrValue(gc->m_room, "user_id");
        setBackground(2);
        if (GameBgLayer* bg = background()) bg->generateTurnTable(gc->m_room);
    }
    m_entryScene = "1";
}

void EffectLayer::sceneGoDP() {
    GameCenter* gc = GameCenter::getInstance();
    gc->m_inPlayScene = true;
    if (gc->m_room.IsObject()) {
        gc->m_dragonUser = COMMON::getStrValue(gc->m_room, "user_id");
        setBackground(3);
        if (GameBgLayer* bg = background()) bg->generateTurnTable(gc->m_room);
    }
    m_entryScene = "1";
}

void EffectLayer::gotoDd() {
    GameCenter::getInstance()->m_sceneNumber = 2;
    setBackground(2);
}

void EffectLayer::gotoDp() {
    GameCenter::getInstance()->m_sceneNumber = 3;
    setBackground(3);
}

void EffectLayer::gotoFunc() {
    if (GameBgLayer* bg = background()) bg->removeTurnTable();
    setBackground(1);
}

// Uncovers a new background picture from bottom to top with two waves riding on its edge. This
// only sets the start at 0 percent; update does the movement, and removeDragonPalaceLayer finishes
// it.
void EffectLayer::changeLayerAnimation() {
    GameBgLayer* bg = background();
    m_reveal = eng::ProgressTimer::create(eng::Sprite::create("res/bg/ditu06_800.png"));
    m_reveal->setType(eng::ProgressTimer::Type::BAR);
    m_reveal->setMidpoint({1, 0});
    m_reveal->setBarChangeRate({0, 1});
    m_reveal->setPercentage(0);
    m_reveal->setPosition(centre());
    if (bg)
        bg->addChild(m_reveal, 11);
    else
        addChild(m_reveal, 11);
    // The picture is placed by its middle, so half its height below that is the edge where the
    // reveal, and therefore the waves, begin.
    const float bottom = m_reveal->getPositionY() - m_reveal->getContentSize().height / 2;
    m_wave1 = frameSprite("wave.png");
    m_wave2 = frameSprite("wave.png");
    const float w = m_wave1->getContentSize().width;
    m_wave1->setPosition({m_win.width / 2, bottom});
    // The second wave overlaps the first by a thirteenth of its width to hide the seam: waves 650
    // wide are set 600 apart.
    m_wave2->setPosition({m_win.width / 2 + w - w / 13, bottom});
    addChild(m_wave1, 2);
    addChild(m_wave2, 2);
    scheduleUpdate();
}

// Advances by frames and ignores the time step: one percent per call makes 100 calls, about 1.7 s
// at 60 frames a second. The waves rise by one percent of the picture's height in the same call,
// which keeps them level with the reveal's edge.
void EffectLayer::update(float) {
    if (!m_reveal) {
        unscheduleUpdate();
        return;
    }
    m_reveal->setPercentage(m_reveal->getPercentage() + 1);
    const float rise = m_reveal->getContentSize().height * 0.01f;
    for (eng::Sprite* wave : {m_wave1, m_wave2}) {
        if (!wave) continue;
        const float w = wave->getContentSize().width;
        float x = wave->getPositionX() - 8;
        // A wave that has drifted far enough left re-enters on the right. With a window 800 wide
        // and a wave 1000 wide, passing -400 sends it to 640 + 500 = 1140.
        if (x < -0.4f * w) x = 0.8f * m_win.width + w / 2;
        wave->setPosition({x, wave->getPositionY() + rise});
    }
    if (m_reveal->getPercentage() >= 100.f) {
        unscheduleUpdate();
        removeDragonPalaceLayer();
    }
}

void EffectLayer::removeDragonPalaceLayer() {
    // The real background is switched while the revealed picture still covers it; removing the
    // picture first would let the old background show for a moment.
    gotoFunc();
    for (eng::Node** n : std::initializer_list<eng::Node**>{reinterpret_cast<eng::Node**>(&m_reveal),
                                                            reinterpret_cast<eng::Node**>(&m_wave1),
                                                            reinterpret_cast<eng::Node**>(&m_wave2)}) {
        if (*n) (*n)->removeFromParent();
        *n = nullptr;
    }
}

// Plays a spinning, growing light over the scene while callers swap the background beneath it.
// They wait 3 s after starting it, when it is well grown but not yet fading. It lasts 2 + 1.6 +
// 0.6 + 0.4 + 1 = 5.6 s.
void EffectLayer::changeSceneAnimation() {
    if (m_changeLight) m_changeLight->removeFromParent();
    m_changeLight = frameSprite("ddchangelight.png");
    m_changeLight->setPosition(centre());
    m_changeLight->setScale(0.3f);
    addChild(m_changeLight, 50);
    auto spin = [](float seconds, unsigned times) {
        return eng::Repeat::create(
            eng::Spawn::create({eng::RotateBy::create(seconds, 360.f), eng::ScaleBy::create(seconds, 2.f)}),
            times);
    };
    // ScaleBy multiplies the current scale, so the six turns double it six times: 0.3 x 64 = 19.2
    // at the end. The closing removeTarget also stops m_target's sequence, so what that sequence
    // still has to do after starting the light must take less than 5.6 s; at present it needs 3 s.
    m_changeLight->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::FadeIn::create(1.5f), spin(1.f, 2)}), spin(0.8f, 2), spin(0.6f, 1),
         spin(0.4f, 1), eng::FadeOut::create(1.f), eng::CallFunc::create([this] { removeTarget(); })}));
}

// Clears the target and both lights, whichever exist. It is called from the lights' own sequences,
// so each node is held until its removal is complete.
void EffectLayer::removeTarget() {
    eng::RefPtr<EffectLayer> keep(this);
    for (eng::Sprite** s : {&m_target, &m_entryLight, &m_changeLight}) {
        if (!*s) continue;
        eng::RefPtr<eng::Sprite> node(*s);
        *s = nullptr;
        node->stopAllActions();
        node->removeFromParent();
    }
}

void EffectLayer::turtleAction() {
    GameCenter* gc = GameCenter::getInstance();
    const int position = seatedPosition(gc->m_dragonUser);
    if (position < 0) return;
    eng::Audio::getInstance().playEffect("res/sound/e03.ogg");
    // The steps that follow the swim: start the light, give it 3 s to cover the scene, change the
    // background, then settle the prize. gotoDd comes before RemoveTurtle so that the turntable is
    // generated with the new background in place.
    eng::FiniteTimeAction* after = eng::Sequence::create(
        {eng::CallFunc::create([this] { changeSceneAnimation(); }), eng::DelayTime::create(3.f),
         eng::CallFunc::create([this] { gotoDd(); }), eng::CallFunc::create([this] { RemoveTurtle(); })});
    // In portrait the user layer shows the turtle and is handed the closing steps to run; the rest
    // of this method is for landscape.
    if (portrait()) {
        if (UserLayer* users = SystemConst::getInstance()->m_userLayer)
            users->generateTurtle(gc->getUserIndex(gc->m_dragonUser), after);
        return;
    }
    // Landscape: the turtle's three legs towards the middle, turning as it goes.
    const std::vector<BezierConfigPoint3> legs = COMMON::getTurtleBezierPoint();
    const int p = position;
    // Positions 0 and 1 start on the left, 2 and 3 on the right; even ones enter from the bottom,
    // odd ones from the top. In an 800 x 480 window position 3 starts at (560, 480) and first
    // swims down to y = 380.
    const float startX = p < 2 ? 0.3f * m_win.width : m_win.width - 0.3f * m_win.width;
    const float startY = p % 2 == 0 ? 0.f : m_win.height;
    const float stopY = p % 2 == 0 ? 100.f : m_win.height - 100.f;
    // One row of headings in degrees per display position 0 to 3. The first leg uses entries 0 to
    // 2, the second entry 3, and the third entries 0 and 1 again.
    static const float kTurns[4][4] = {
        {-45, 0, 90, 270}, {225, 180, 90, -90}, {45, 0, -90, -270}, {135, 180, 270, 450}};
    const float* r = kTurns[p];
    if (m_turtle) m_turtle->removeFromParent();
    m_turtle = frameSprite("turtle20.png");
    m_turtle->setPosition({startX, startY});
    m_turtle->setRotation(p % 2 == 0 ? 0.f : 180.f);
    addChild(m_turtle, 20);
    if (eng::Action* a = COMMON::getAnimation("turtle", 20)) m_turtle->runAction(a);
    std::vector<eng::FiniteTimeAction*> steps{eng::MoveTo::create(1.f, {startX, stopY})};
    if (p < static_cast<int>(legs.size())) {
        const BezierConfigPoint3& l = legs[p];
        // The turns in a leg add up to its curve's time, here 0.4 + 0.8 + 1.2 = 2.4 s, so turning
        // and moving end together. Change them as a pair. With the 1 s entry the whole swim takes
        // 1 + 2.4 + 2.5 + 1.6 = 7.5 s.
        steps.push_back(eng::Spawn::create(
            {eng::BezierTo::create(2.4f, l.legs[0]),
             eng::Sequence::create({eng::RotateTo::create(0.4f, r[0]), eng::RotateTo::create(0.8f, r[1]),
                                    eng::RotateTo::create(1.2f, r[2])})}));
        steps.push_back(
            eng::Spawn::create({eng::BezierTo::create(2.5f, l.legs[1]), eng::RotateTo::create(2.5f, r[3])}));
        steps.push_back(eng::Spawn::create(
            {eng::BezierTo::create(1.6f, l.legs[2]),
             eng::Sequence::create({eng::RotateTo::create(0.8f, r[0]), eng::RotateTo::create(0.8f, r[1])})}));
    }
    steps.push_back(after);
    m_turtle->runAction(eng::Sequence::create(steps));
}

void EffectLayer::RemoveTurtle() {
    GameCenter* gc = GameCenter::getInstance();
    const std::string user = COMMON::getStrValue(gc->m_ddPrize, "user_id");
    if (seatedPosition(user) >= 0 && seatedPosition(gc->m_dragonUser) >= 0) {
        // Indexing without a check is possible because seatedPosition has just confirmed that this
        // user's index is within m_seats.
        _tRoomUser& seat = *gc->m_seats[gc->getUserIndex(user)];
        // Full tens of pearls are used up and the remainder stays with the seat: 13 leaves 3, 10
        // leaves 0, and 7 is unchanged.
        seat.pearls = seat.pearls % 10;
        if (seat.infoBox) seat.infoBox->setPearlCount(seat.pearls);
        if (m_turtle) {
            m_turtle->removeFromParent();
            m_turtle = nullptr;
        }
        if (GameBgLayer* bg = background()) bg->generateTurnTable(gc->m_ddPrize);
    }
}

// The kind is the name's place in the table, so the order of the names matters: "max600" gives 6.
// An unknown name gives 0, the same as "bigplutusAndimp".
int EffectLayer::dpKind(const std::string& name) {
    static const char* kNames[8] = {"bigplutusAndimp", "up",     "plutusAndimp", "x3", "xx",
                                    "hands",           "max600", "max1000"};
    for (int i = 0; i < 8; ++i)
        if (name == kNames[i]) return i;
    return 0;
}

void EffectLayer::sorllActionDP(const std::string& name) {
    if (m_dpAction) m_dpAction->removeFromParent();
    m_dpAction = AndroidDPAction::create();
    m_dpAction->setPosition(centre());
    addChild(m_dpAction, 7);
    // The reward picture takes over when this animation reports back. m_dpAction stays on screen
    // behind it until the blinking there has ended.
    m_dpAction->onGenerate(dpKind(name), [this] { activeSpriteCallBackFunc(); });
}

void EffectLayer::activeSpriteCallBackFunc() {
    if (m_target) m_target->removeFromParent();
    m_target = eng::Sprite::create("res/UI/JPreward-04.png");
    m_target->setPosition(centre());
    m_target->setOpacity(0);
    addChild(m_target, 10);
    eng::FiniteTimeAction* blink = eng::Sequence::create(
        {eng::FadeIn::create(0.3f), eng::DelayTime::create(0.5f), eng::FadeOut::create(0.3f)});
    // Three blinks of 1.1 s take 3.3 s; then the animation gives way to the light, and 3 s later
    // the turntable and background 3 are set. All of this runs on m_target, so replacing that
    // sprite drops the remaining steps.
    m_target->runAction(
        eng::Sequence::create({eng::Repeat::create(blink, 3), eng::CallFunc::create([this] {
                                   if (m_dpAction) {
                                       m_dpAction->removeFromParent();
                                       m_dpAction = nullptr;
                                   }
                                   changeSceneAnimation();
                               }),
                               eng::DelayTime::create(3.f), eng::CallFunc::create([this] { DPCallBack(); }),
                               eng::CallFunc::create([this] { gotoDp(); })}));
}

void EffectLayer::activeSpriteCallBackFunc1() {
    if (m_target) m_target->removeFromParent();
    m_target = eng::Sprite::create("res/UI/Turntable.png");
    // Off the window and fully transparent, this sprite serves only to run the sequence: the same
    // change as activeSpriteCallBackFunc makes, without the blinking.
    m_target->setPosition({-500, -500});
    m_target->setOpacity(0);
    addChild(m_target, 10);
    m_target->runAction(eng::Sequence::create(
        {eng::CallFunc::create([this] { changeSceneAnimation(); }), eng::DelayTime::create(3.f),
         eng::CallFunc::create([this] { DPCallBack(); }), eng::CallFunc::create([this] { gotoDp(); })}));
}

void EffectLayer::DPCallBack() {
    GameCenter* gc = GameCenter::getInstance();
    // A prize without a user_id generates no turntable; the callers' next step, gotoDp, changes
    // the background regardless.
    if (gc->m_dpPrize.IsObject() && gc->m_dpPrize.HasMember("user_id"))
        if (GameBgLayer* bg = background()) bg->generateTurnTable(gc->m_dpPrize);
}

// ---- panels and the side menu ----

void EffectLayer::initButton() {
    SystemConst* sc = SystemConst::getInstance();
    // On the preset server none of the requests, buttons or panels below are made.
    if (sc->m_setting.server == sc->presetServer()) return;
    POSTOFFICECB::Send_cb_last_open();
    addButtonMenu();
    initMenuButton();
    addBGTipAround();
    addTopLayer();
    addBuyButton();
}

// Builds the toggle anew instead of altering it: picture and action are both fixed by the value of
// m_menuOpen at this moment. Set the flag before calling. A badge on the old item is lost with it,
// which is why menuMusicCloseCallback adds it again afterwards.
void EffectLayer::addButtonMenu() {
    if (m_toggleMenu) m_toggleMenu->removeFromParent();
    const bool open = GameCenter::getInstance()->m_menuOpen;
    const std::string picture = open ? "res/UI/openbuttom-01.png" : "res/UI/openbuttom-02.png";
    m_toggleItem = imageItem(picture, picture, [this, open] {
        if (open)
            menuMusicCloseCallback();
        else
            menuMusicOpenCallback();
    });
    m_toggleMenu = eng::Menu::create(m_toggleItem);
    m_toggleMenu->setPosition({m_win.width * 0.95f, m_win.height / 2 - 110});
    m_toggleMenu->setAnchorPoint({0.5f, 0.5f});
    addChild(m_toggleMenu, kPanelZ);
}

void EffectLayer::initMenuButton() {
    if (m_sideMenu) m_sideMenu->removeFromParent();
    m_menuItems.clear();
    eng::MenuItem* help =
        imageItem("res/UI/helpbuttom-01.png", "res/UI/helpbuttom-02.png", [this] { menuHelpCallback(); });
    m_chatItem =
        imageItem("res/UI/chatbuttom-01.png", "res/UI/chatbuttom-02.png", [this] { menuChatCallback(); });
    m_soundItem = eng::MenuItemSprite::create(eng::Sprite::create("res/UI/voicebuttom-01.png"),
                                              eng::Sprite::create("res/UI/voicebuttom-01.png"),
                                              [this](eng::Ref*) { menuSetMusicCallback(); });
    // The item starts as a tap turning sound on leaves it: nothing is stopped, sound stays on.
    m_soundItem->setNormalImage(eng::Sprite::create("res/UI/voicebuttom-02.png"));
    m_soundOff = false;
    eng::MenuItem* quit =
        imageItem("res/UI/outbuttom-01.png", "res/UI/outbuttom-02.png", [this] { menuQuitCallback(); });
    const bool withQuit = SystemConst::getInstance()->m_setting.quitButton;
    if (withQuit) m_menuItems.push_back(quit);
    for (eng::MenuItem* item : {help, m_chatItem, static_cast<eng::MenuItem*>(m_soundItem)})
        m_menuItems.push_back(item);
    m_sideMenu = eng::Menu::createWithArray(m_menuItems);
    m_sideMenu->alignItemsHorizontallyWithPadding(10);
    // A quit item makes the row one longer, so the centred menu moves 30 to the left to make room:
    // x = 620 instead of 650 in a window 800 wide.
    m_sideMenu->setPosition({m_win.width / 2 + (withQuit ? 220.f : 250.f), m_win.height / 2 - 110});
    m_sideMenu->setAnchorPoint({0.5f, 0.5f});
    // The row is built hidden; menuMusicOpenCallback makes it visible.
    for (eng::MenuItem* item : m_menuItems) item->setVisible(false);
    addChild(m_sideMenu, kPanelZ);
}

void EffectLayer::menuMusicOpenCallback() {
    GameCenter::getInstance()->m_menuOpen = true;
    addButtonMenu();
    for (eng::MenuItem* item : m_menuItems) item->setVisible(true);
}

void EffectLayer::menuMusicCloseCallback() {
    GameCenter* gc = GameCenter::getInstance();
    gc->m_menuOpen = false;
    addButtonMenu();
    // Must follow addButtonMenu, because the badge belongs on the new toggle item and not on the
    // one just removed.
    const bool badge = checkMenuButton();
    if (badge) addSignSprite(m_toggleItem);
    gc->m_menuSignShown = badge;
    for (eng::MenuItem* item : m_menuItems) item->setVisible(false);
}

void EffectLayer::menuSetMusicCallback() {
    if (!m_soundItem) return;
    // Picture 02 stands for sound on and 01 for sound off. Picture and flag change together, so
    // the next tap takes the other branch.
    if (m_soundOff) {
        m_soundItem->setNormalImage(eng::Sprite::create("res/UI/voicebuttom-02.png"));
        m_soundOff = false;
    } else {
        m_soundItem->setNormalImage(eng::Sprite::create("res/UI/voicebuttom-01.png"));
        eng::Audio::getInstance().stopBackgroundMusic();
        eng::Audio::getInstance().stopAllEffects();
        m_soundOff = true;
    }
}

bool EffectLayer::checkMenuButton() const {
    // Closing the menu hides the chat item along with its badge, so the toggle shows a badge for
    // as long as the chat one is due.
    return GameCenter::getInstance()->m_chatSignShown;
}

void EffectLayer::addSignSprite(eng::Node* item) {
    // The tag marks a badge already present, so repeated calls do not stack them; addChatLayer
    // finds the badge to remove by the same tag.
    if (!item || item->getChildByTag(kSignTag)) return;
    eng::Sprite* badge = eng::Sprite::create("res/UI/news.png");
    badge->setPosition({40, 42});
    badge->setAnchorPoint({0.5f, 0.5f});
    badge->setTag(kSignTag);
    item->addChild(badge, 1);
}

void EffectLayer::addChatSign() {
    addSignSprite(m_chatItem);
}

void EffectLayer::addMenuSign() {
    addSignSprite(m_toggleItem);
}

void EffectLayer::addChatLayer() {
    GameCenter* gc = GameCenter::getInstance();
    if (gc->m_chatOpen || m_chatBox) return;
    m_chatBox = UserChatBox::create();
    m_chatBox->setPosition({400, 225});
    m_chatBox->setAnchorPoint({0.5f, 0.5f});
    addChild(m_chatBox, kPanelZ);
    if (m_chatItem)
        if (eng::Node* badge = m_chatItem->getChildByTag(kSignTag)) badge->removeFromParent();
    // Opening the chat settles its notice: with this flag cleared, the next closing of the menu
    // puts no badge on the toggle.
    gc->m_chatSignShown = false;
    gc->m_chatOpen = true;
}

void EffectLayer::addTopLayer() {
    if (m_topBoard) m_topBoard->removeFromParent();
    m_topBoard = TopsLayer::create();
    m_topBoard->setPosition({75, m_win.height / 2 + 70});
    m_topBoard->setAnchorPoint({0.5f, 0.5f});
    addChild(m_topBoard, kPanelZ);
}

void EffectLayer::addBGTipAround() {
    m_tipsRing = BGTipsAround::create();
    m_tipsRing->setAnchorPoint({0.5f, 0.5f});
    addChild(m_tipsRing, 100);
}

void EffectLayer::addBuyButton() {
    eng::MenuItem* shop =
        imageItem("res/UI/shopbuttom-01.png", "res/UI/shopbuttom-02.png", [this] { addBuyLayer(); });
    eng::Menu* menu = eng::Menu::create(shop);
    menu->setPosition({m_win.width * 0.05f, m_win.height / 2 - 110});
    menu->setAnchorPoint({0.5f, 0.5f});
    addChild(menu, kPanelZ);
    // The trade box is opened at once along with its button; a tap on the shop does nothing while
    // m_tradeBox is still set.
    addBuyLayer();
}

void EffectLayer::addBuyLayer() {
    if (m_tradeBox) return;
    m_tradeBox = UserTradeBox::create();
    if (!portrait())
        m_tradeBox->setPosition({m_win.width * 0.25f, m_win.height * 0.35f});
    else
        m_tradeBox->setPosition({-m_win.height * 0.68f, m_win.width * 0.3f});
    // The portrait place above is already in turned coordinates: a 480 x 800 window gives (-544,
    // 144).
    m_tradeBox->setAnchorPoint({0.5f, 0.5f});
    addChild(m_tradeBox, 40);
}

void EffectLayer::addGuessButton() {
    SystemConst* sc = SystemConst::getInstance();
    if (!sc->m_setting.guessBox) return;
    // The button is made once and kept; later calls only refresh its text through setStr.
    if (!m_guessButton) {
        m_guessButton = guessButton::create();
        addChild(m_guessButton, 101);
    }
    m_guessButton->setStr();
    sc->m_guessButtonOnScreen = true;
}

void EffectLayer::setDragonPic(int position, bool palace) {
    // Only one symbol is shown at a time, so the previous one goes even when the new one is for
    // another seat.
    removeDragonPic();
    m_dragonPic = eng::Sprite::create(palace ? "res/UI/dpsymbol.png" : "res/UI/ddsymbol.png");
    if (const _tSystemGunAttr* layout = layoutOf(position)) {
        m_dragonPic->setPosition(layout->pearlPos);
        m_dragonPic->setAnchorPoint(layout->pearlAnchor);
    }
    addChild(m_dragonPic, 5);
}

void EffectLayer::removeDragonPic() {
    if (!m_dragonPic) return;
    m_dragonPic->removeFromParent();
    m_dragonPic = nullptr;
}

// Returns a hidden marker at the seat's second layout point. The layer holds it as a child but
// keeps no pointer, so showing and removing it is up to the caller. A jump with no displacement,
// repeated forever, makes it bob in place by 20.
eng::Node* EffectLayer::addGuessTurntableLog(int seat) {
    eng::Sprite* marker = eng::Sprite::create("res/UI/playJP-01.png");
    const _tSystemGunAttr* layout = layoutOf(GameCenter::getInstance()->getUserPosition(seat));
    const eng::Vec2 p = layout ? layout->secondPoint : eng::Vec2{};
    marker->setPosition({p.x - 10, p.y});
    marker->runAction(eng::RepeatForever::create(eng::JumpBy::create(2.f, {0, 0}, 20.f, 1)));
    marker->setVisible(false);
    addChild(marker, kPanelZ);
    return marker;
}

void EffectLayer::onRemoveSchedule() {
    if (m_tipsRing) m_tipsRing->unscheduleAllCallbacks();
    // This also halts a wave reveal in progress, since update drives it; action sequences already
    // running are not stopped by this.
    unscheduleUpdate();
}
