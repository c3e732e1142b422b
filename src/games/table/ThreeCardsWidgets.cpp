/*
 * Builds the cards, chips and seats of the table from layout files and animates them; the callers
 * decide what is shown and when. Card and chip layouts are loaded into one shared map, and the
 * pieces put on screen are clones of nodes found there. A card holds a back and, after setCard, a
 * hidden face, both looked up by tag, and showing or turning it switches between the two. A seat
 * loads its own layout and looks nodes up by name; its flags for ready, looked and folded keep a
 * repeated call from repeating the bubble or sound. A seat's tag has to be set before
 * placeForPanel and say, which read it to choose the side.
 */
#include "games/table/ThreeCardsWidgets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/DebugHelper.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "games/table/ThreeCardsRules.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/WebImage.h"

namespace {

// The card and chip layouts, read once and kept for the process's life (never destroyed, as the
// other process-wide singletons).
std::map<std::string, eng::ui::Widget*>& keptTemplates() {
    static auto* kept = new std::map<std::string, eng::ui::Widget*>;
    return *kept;
}

// Returns the shared template itself, so callers clone from it and do not add it to a scene or
// change it. A failed load is stored as null, and the test of it->second makes the next call try
// the file again.
eng::Node* keptTemplate(const char* file) {
    std::map<std::string, eng::ui::Widget*>* kept = &keptTemplates();
    auto it = kept->find(file);
    if (it != kept->end() && it->second) return it->second;
    eng::ui::Widget* root = NodeHelper::CreateWidgetFromFile(file);
    // The map stores a plain pointer, so this reference is what keeps the layout alive between
    // calls. releaseDefNode gives it back for the chip layout.
    if (root) root->retain();
    (*kept)[file] = root;
    return root;
}

// Gives null for a null node as well as for one that is not a widget, so the result of a failed
// search can be passed straight in. The copy is made visible because the template node may be
// hidden.
eng::Node* cloneShown(eng::Node* node) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(node);
    if (!widget) return nullptr;
    eng::ui::Widget* copy = widget->clone();
    if (copy) copy->setVisible(true);
    return copy;
}

// An empty name or a picture that does not load falls back to an empty sprite, so the seat still
// gets a ring whose percentage runs, though nothing is drawn.
eng::ProgressTimer* makeRing(const std::string& picture) {
    eng::Sprite* sprite = picture.empty() ? nullptr : eng::Sprite::create(picture);
    if (!sprite) sprite = eng::Sprite::create();
    eng::ProgressTimer* ring = eng::ProgressTimer::create(sprite);
    if (!ring) return nullptr;
    ring->setType(eng::ProgressTimer::Type::RADIAL);
    ring->setPercentage(0);
    // Mirroring the ring makes the radial sweep run the opposite way round.
    ring->setScaleX(-1);
    return ring;
}

}  // namespace

// Centres icon, gap and amount as one row, using their displayed widths. In a panel 200 wide with
// parts of 30, 10 and 60, the total is 100, x starts at 50 and the left edges fall at 50, 80 and
// 90. A missing part takes no room; a hidden one still does.
void zjh::layoutBetGroup(eng::Node* panel) {
    if (!panel) return;
    std::vector<eng::Node*> parts;
    float total = 0;
    for (const char* name : {"Image_icon", "Panel_space", "Label_betcoin"})
        if (eng::Node* part = NodeHelper::GetChildByNameRecursion(panel, name)) {
            parts.push_back(part);
            total += part->getContentSize().width * std::fabs(part->getScaleX());
        }
    const eng::Size size = panel->getContentSize();
    // Goes negative when the parts are wider than the panel, so the row then sticks out equally on
    // both sides.
    float x = (size.width - total) / 2;
    for (eng::Node* part : parts) {
        const float w = part->getContentSize().width * std::fabs(part->getScaleX());
        const float h = part->getContentSize().height * std::fabs(part->getScaleY());
        const eng::Vec2 anchor = part->getAnchorPoint();
        // A position refers to the anchor point, so the anchor's share of the size is added to the
        // left edge and to the vertical centre. With anchor y 0, height 40 and a panel 60 high, y
        // is 30 - 20 = 10 and the part covers 10 to 50.
        part->setPosition(eng::Vec2(x + anchor.x * w, size.height / 2 + (anchor.y - 0.5f) * h));
        x += w;
    }
}

// ---- card ----

CardUI* CardUI::create() {
    return eng::createRef<CardUI>();
}

bool CardUI::init() {
    if (!Layout::init()) return false;
    eng::Node* back = makeFace(0);
    // An empty node stands in for a missing picture, so lookups by kBackTag still succeed; the
    // card then has the size of that empty node.
    if (!back) back = eng::Node::create();
    back->setTag(kBackTag);
    // The back sets the card's size, and setCard later centres the face in it, so this has to come
    // before both positions are worked out.
    setContentSize(back->getContentSize());
    back->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    back->setPosition(eng::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    addChild(back);
    return true;
}

// The clone is pinned to the lower left corner of a holder of the same size, so callers can set
// the holder's anchor and position whatever anchor the layout gave the picture. Returns null when
// the layout or the named node is missing.
eng::Node* CardUI::createCardByte(int byte) {
    eng::Node* layout = keptTemplate("publish/CardUi_1.csb");
    if (!layout) return nullptr;
    eng::Node* source = NodeHelper::GetChildByNameRecursion(layout, zjh::cardNodeName(byte));
    eng::Node* copy = cloneShown(source);
    if (!copy) return nullptr;
    eng::Node* holder = eng::Node::create();
    holder->setContentSize(copy->getContentSize());
    copy->setPosition(eng::Vec2::ZERO);
    copy->setAnchorPoint(eng::Vec2::ZERO);
    holder->addChild(copy);
    holder->setName(zjh::cardNodeName(byte));
    return holder;
}

// Suits are numbered from 1 and num runs from 0 to 12, thirteen bytes to a suit: suit 2 with num 0
// gives 13 + 0 + 1 = 14, and suit 4 with num 12 gives 52. The jokers take 53 and 54. kBack is
// tested first, so it gives 0 with any suit, as do values out of range.
int CardUI::cardByte(Suit suit, int num) {
    if (num == kBack) return 0;
    if (suit == kJoker) return num == kFirstJoker ? 53 : num == kSecondJoker ? 54 : 0;
    if (suit < kDiamonds || suit > kSpades || num < 0 || num > 12) return 0;
    return (suit - 1) * 13 + num + 1;
}

eng::Node* CardUI::createCard(Suit suit, int num) {
    return createCardByte(cardByte(suit, num));
}

// Replaces the face and leaves the new one hidden, without touching the back. On a card that was
// face up the back is still hidden, so showFront, showBack or turnover has to follow before
// anything is seen.
void CardUI::setCard(int byte) {
    removeChildByTag(kFaceTag);
    m_byte = byte;
    eng::Node* face = makeFace(byte);
    if (!face) face = eng::Node::create();
    face->setTag(kFaceTag);
    face->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    face->setPosition(eng::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    face->setVisible(false);
    addChild(face);
}

// Actions are stopped on both sides so that a turn in progress cannot change the visibility
// afterwards. A turn cut short this way does not call its done callback, because that callback is
// one of the stopped steps.
void CardUI::showBack() {
    if (eng::Node* face = getChildByTag(kFaceTag)) {
        face->stopAllActions();
        face->setVisible(false);
    }
    if (eng::Node* back = getChildByTag(kBackTag)) {
        back->stopAllActions();
        back->setVisible(true);
    }
}

void CardUI::showFront() {
    eng::Node* face = getChildByTag(kFaceTag);
    // Without a face the back stays up, so a card that was given no byte does not vanish.
    if (!face) return;
    face->stopAllActions();
    face->setVisible(true);
    if (eng::Node* back = getChildByTag(kBackTag)) {
        back->stopAllActions();
        back->setVisible(false);
    }
}

bool CardUI::isFrontShown() const {
    eng::Node* face = getChildByTag(kFaceTag);
    return face && face->isVisible();
}

// Back and face are skipped here because the copy makes its own back in init and its face is
// rebuilt below from the model's byte; copying them would double them. Other children are copied
// when they are widgets. A model that is not a card has just its widget children copied.
void CardUI::copyClonedWidgetChildren(const eng::ui::Widget* model) {
    auto* card = dynamic_cast<const CardUI*>(model);
    for (eng::Node* child : model->getChildren()) {
        if (card && (child->getTag() == kBackTag || child->getTag() == kFaceTag)) continue;
        if (auto* w = dynamic_cast<eng::ui::Widget*>(child))
            if (eng::ui::Widget* copy = w->clone()) addChild(copy);
    }
    if (!card) return;
    // Tests for the face child and not for the byte, since HBCardUI can remove the face while
    // m_byte keeps its old value.
    if (card->getChildByTag(kFaceTag)) CardUI::setCard(card->m_byte);
    if (card->isFrontShown())
        showFront();
    else
        showBack();
}

// The turn takes two halves of 0.25 s after the delay: with a delay of 0.2, done runs at 0.7 s.
// The direction is chosen when the method is called, not when the delay is over. Without a back
// there is nothing to turn, and done runs at once, ignoring the delay.
void CardUI::turnover(float delay, std::function<void()> done) {
    eng::Node* face = getChildByTag(kFaceTag);
    eng::Node* back = getChildByTag(kBackTag);
    if (!back) {
        if (done) done();
        return;
    }
    // Without a face the back turns away and back again, in the time of any turn.
    const bool toFace = face && !face->isVisible();
    // A hidden face means back to face, and a shown face means face to back. With no face both
    // pointers are the back, which hides at the halfway point and is shown again.
    eng::Node* from = toFace || !face ? back : face;
    eng::Node* to = toFace ? face : back;
    std::vector<eng::FiniteTimeAction*> steps;
    if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
    // The first half ends at 90 degrees, where the picture is edge-on, so the swap that follows is
    // not noticed. The second half starts at 270 and covers another 90, ending upright at 360.
    steps.push_back(eng::OrbitCamera::create(0.25f, 1, 0, 0, 90, 0, 0));
    steps.push_back(eng::Hide::create());
    steps.push_back(eng::CallFunc::create([to, done] {
        to->setVisible(true);
        // The second half has to run on the other node, since an action moves the node that runs
        // it. That is why done hangs on this inner sequence and not on the outer one.
        to->runAction(eng::Sequence::create(
            {eng::OrbitCamera::create(0.25f, 1, 0, 270, 90, 0, 0), eng::CallFunc::create([done] {
                 if (done) done();
             })}));
    }));
    from->runAction(eng::Sequence::create(steps));
}

// ---- bull-fight card ----

HBCardUI* HBCardUI::create() {
    return eng::createRef<HBCardUI>();
}

// Undoes the numbering of cardByte: 27 gives suit 26 / 13 + 1 = 3 and num 26 % 13 = 0, and 52
// gives suit 4 and num 12. Zero and values above 54 become the back, which carries the joker suit
// with kBackNum.
std::pair<CardUI::Suit, int> HBCardUI::suitAndNum(int byte) {
    if (byte >= 1 && byte <= 52) return {static_cast<Suit>((byte - 1) / 13 + 1), (byte - 1) % 13};
    if (byte == 53) return {kJoker, kSmallJoker};
    if (byte == 54) return {kJoker, kBigJoker};
    return {kJoker, kBackNum};
}

// One panel serves for any card: it is cloned and its parts are switched on or off, where CardUI
// looks up a separate node per card. The back passes as a joker here, so the tests on kBackNum
// keep the king panel hidden for it.
eng::Node* HBCardUI::createCard(Suit suit, int num) {
    eng::Node* layout = keptTemplate(kLayoutFile);
    eng::Node* source = layout ? NodeHelper::GetChildByNameRecursion(layout, "Panel_default") : nullptr;
    eng::Node* copy = cloneShown(source);
    if (!copy) return nullptr;
    auto* holder = eng::ui::Layout::create();
    holder->setContentSize(copy->getContentSize());
    copy->setPosition(eng::Vec2::ZERO);
    copy->setAnchorPoint(eng::Vec2::ZERO);
    holder->addChild(copy);
    auto find = [copy](const char* name) { return NodeHelper::GetChildByNameRecursion(copy, name); };
    auto show = [](eng::Node* n, bool v) {
        if (n) n->setVisible(v);
    };
    show(find("Image_black"), num == kBackNum);
    show(find("Image_front"), num != kBackNum);
    show(find("Image_bking"), num == kBigJoker);
    show(find("Image_sking"), num == kSmallJoker);
    const bool joker = suit == kJoker;
    show(find("Panel_king"), joker && num != kBackNum);
    show(find("Panel_comm"), !joker);
    // The label takes one character per picture, so ranks past nine use the characters after '9'
    // and not two digits: num 0 gives '1', num 9 gives ':' and num 12 gives '='.
    const std::string digit = joker ? "0" : std::string(1, static_cast<char>(49 + num));
    if (auto* colour = dynamic_cast<eng::ui::TextAtlas*>(find("AtlasLabel_colour")))
        colour->setString(joker ? "0" : std::to_string(static_cast<int>(suit)));
    auto* red = dynamic_cast<eng::ui::TextAtlas*>(find("AtlasLabel_rednum"));
    auto* black = dynamic_cast<eng::ui::TextAtlas*>(find("AtlasLabel_blacknum"));
    for (auto* label : {red, black})
        if (label) label->setString(digit);
    // A joker matches neither test, so both number labels are hidden for it.
    show(red, suit == kDiamonds || suit == kHearts);
    show(black, suit == kClubs || suit == kSpades);
    return holder;
}

eng::Node* HBCardUI::makeFace(int byte) const {
    auto [suit, num] = suitAndNum(byte);
    return createCard(suit, num);
}

// The value passes through unsigned char because plain char may be signed, and a byte above 127
// would otherwise turn negative and miss the comparison. With kNoFront the face is removed, and
// turnover then just turns the back.
void HBCardUI::setCard(char value) {
    const int byte = static_cast<unsigned char>(value);
    if (byte == kNoFront) {
        removeChildByTag(kFaceTag);
        return;
    }
    CardUI::setCard(byte);
}

// ---- chip ----

eng::Node* CounterUI::getDefNode() {
    return keptTemplate("publish/CounterUi_1.csb");
}

// Erasing the entry makes the next getDefNode load the layout again. Chips already cloned are
// separate nodes and stay as they are.
void CounterUI::releaseDefNode() {
    auto& kept = keptTemplates();
    auto it = kept.find("publish/CounterUi_1.csb");
    if (it == kept.end()) return;
    if (it->second) it->second->release();
    kept.erase(it);
}

// The kind is the tag of a node in the chip layout. Gives null when the layout is missing or has
// no widget with that tag.
eng::Node* CounterUI::createCounter(int kind) {
    eng::Node* layout = getDefNode();
    if (!layout) return nullptr;
    return cloneShown(NodeHelper::GetChildByTagRecursion(layout, kind));
}

// ---- seat ----

ZJHPlayerUI* ZJHPlayerUI::create() {
    return eng::createRef<ZJHPlayerUI>();
}

ZJHPlayerUI::~ZJHPlayerUI() {
    // The observer added in init captures this, so it has to be gone before the seat is; otherwise
    // a later message would call into a destroyed object.
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

// Searches the loaded layout, not the children added beside it, so a speech bubble is not found
// here. Gives null until init has loaded the layout, which is why init does that first.
eng::Node* ZJHPlayerUI::findNode(const std::string& name) const {
    return m_root ? NodeHelper::GetChildByNameRecursion(m_root, name) : nullptr;
}

bool ZJHPlayerUI::init() {
    if (!Layout::init()) return false;
    m_root = NodeHelper::CreateWidgetFromFile("publish/ZJHPlayerUi_1.csb");
    if (!m_root) return false;
    setContentSize(m_root->getContentSize());
    addChild(m_root);
    if (auto* select = dynamic_cast<eng::ui::Widget*>(findNode("Panel_select"))) {
        select->setTouchEnabled(true);
        select->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            // The callback is read at the moment of the tap, so the owner may set or replace
            // onSelect after init.
            if (type == eng::ui::Widget::TouchEventType::ENDED && onSelect) onSelect();
        });
    }
    m_root->setTouchEnabled(true);
    m_root->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED && onTouch) onTouch(this);
    });
    if (eng::Node* panel = findNode("Panel_countdown")) {
        // The rings reuse the picture named by the layout's own image node. If that node is
        // missing the name is empty, and makeRing falls back to an empty sprite.
        auto picture = [this](const char* name) {
            auto* image = dynamic_cast<eng::ui::ImageView*>(findNode(name));
            return image ? image->getFileName() : std::string();
        };
        m_ring = makeRing(picture("Image_countdown"));
        m_warnRing = makeRing(picture("Image_countdownred"));
        for (eng::ProgressTimer* ring : {m_ring, m_warnRing}) {
            if (!ring) continue;
            ring->setPosition(
                eng::Vec2(panel->getContentSize().width / 2, panel->getContentSize().height / 2));
            ring->setVisible(false);
            panel->addChild(ring);
        }
    }
    initPortait();
    initSelectAnim();
    for (const char* name : {"Image_player_ready", "Image_player_state_1", "Image_player_state_2",
                             "Image_player_state_3", "Panel_select", "Image_offline"})
        if (eng::Node* node = findNode(name)) node->setVisible(false);
    if (auto* state = dynamic_cast<eng::ui::Widget*>(findNode("Panel_player_state")))
        state->setTouchEnabled(false);
    reset();
    setVip(0);
    // The server's notice 136 naming this player's born id resets his portrait.
    m_onError = std::make_unique<MsgDispatcher::Callback>(
        [this](const KConnectProto::packs&, const CSProto::packs& p) {
            const auto& error = p.Body<CSProto::CMD_ERRORSC>();
            if (error.code != 136 || m_bornId < 0) return;
            if (std::string(error.message.View()).find(std::to_string(m_bornId)) == std::string::npos) return;
            // Without clearing the flag, setPlayerPortait would return early when the remembered
            // name is already empty.
            m_portraitSet = false;
            setPlayerPortait("");
        });
    MsgDispatcher::sObserver record(this, m_onError.get(), 96, 101);
    record.callback = *m_onError;
    MsgDispatcher::getInstance()->addObserver(record);
    // Has to follow reset, which clears m_portraitSet; the empty name then gets past the early
    // return and hides the portrait's frame.
    setPlayerPortait("");
    return true;
}

void ZJHPlayerUI::initPortait() {
    // The negative order draws the default picture before siblings of order 0 and above, so what
    // lies over it covers it.
    if (eng::Node* def = findNode("Image_portaitdef")) def->setLocalZOrder(-2);
    auto* panel = dynamic_cast<eng::ui::Widget*>(findNode("Panel_portait"));
    if (!panel) return;
    m_portrait = NodeHelper::CreatePortait(panel);
    panel->setTouchEnabled(true);
    // In moderator mode a tap on the portrait opens the console on this player.
    panel->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type != eng::ui::Widget::TouchEventType::ENDED || !DebugHelper::getInstance()->isGM()) return;
        callService(ServiceRegistry::get().hall.createGMUI, m_bornId, m_fullName, m_vip, std::string());
    });
}

// The animation is a child of the select panel, so setSelectable shows and hides the two together.
// If its pictures do not load, the panel still takes taps.
void ZJHPlayerUI::initSelectAnim() {
    auto* select = findNode("Panel_select");
    if (!select) return;
    eng::Sprite* anim =
        NodeHelper::CreateFrameAnim("publish/threecards/bipai/pic0", 8, 0.1f, nullptr, 0, ".png", false);
    if (!anim) return;
    anim->setName("Sprite_selectanim");
    anim->setPosition(eng::Vec2(select->getContentSize().width / 2, select->getContentSize().height / 2));
    select->addChild(anim);
}

// Moves the state panel 200 to the left for seats with a tag above 2. The flag stops a second call
// from moving it another 200; it stays unset for lower tags, so a call made before the tag is
// assigned does no harm to a later one.
void ZJHPlayerUI::placeForPanel() {
    if (m_placed || getTag() <= 2) return;
    m_placed = true;
    if (eng::Node* state = findNode("Panel_player_state")) state->setPositionX(state->getPositionX() - 200);
}

void ZJHPlayerUI::showReady() {
    if (m_ready) return;
    if (eng::Node* mark = findNode("Image_player_ready")) mark->setVisible(true);
    m_ready = true;
    eng::Audio::getInstance().playEffect("music/f_ready.ogg");
}

void ZJHPlayerUI::hideReady() {
    if (eng::Node* mark = findNode("Image_player_ready")) mark->setVisible(false);
    m_ready = false;
}

void ZJHPlayerUI::setOffline(bool offline) {
    if (eng::Node* mark = findNode("Image_offline")) mark->setVisible(offline);
}

namespace {
// While no card group is set the call does nothing, yet check and discard still change their
// flags.
void groupChild(eng::Node* group, const char* name, bool on) {
    if (!group) return;
    if (eng::Node* node = NodeHelper::GetChildByNameRecursion(group, name)) node->setVisible(on);
}
}  // namespace

// Switches the picture alone and leaves m_looked as it is; check and unCheck keep the two in step.
// A mark shown through this method directly is not taken down by unCheck, which returns early
// while the flag is false. setDiscard and m_folded relate in the same way.
void ZJHPlayerUI::setCheck(bool on) {
    groupChild(m_cardGroup, "Image_view", on);
}
void ZJHPlayerUI::setDiscard(bool on) {
    groupChild(m_cardGroup, "Image_discard", on);
}
void ZJHPlayerUI::setCompareFairVisibel(bool on) {
    groupChild(m_cardGroup, "Image_fail", on);
}
void ZJHPlayerUI::setCardsVisible(bool on) {
    groupChild(m_cardGroup, "Panel_cards", on);
}

// The bubble, mark and sound come once; further calls do nothing until unCheck, which reset also
// calls.
void ZJHPlayerUI::check() {
    if (m_looked) return;
    say(GameText::getInstance()->getText("jh_scene_look_cards"));
    setCheck(true);
    m_looked = true;
    eng::Audio::getInstance().playEffect("music/f_watch.ogg");
}

void ZJHPlayerUI::unCheck() {
    if (!m_looked) return;
    setCheck(false);
    m_looked = false;
}

// Returns true just when the seat was not folded before, so a caller can tell a new fold from a
// repeated one. With sayIt false the mark appears without bubble or sound.
bool ZJHPlayerUI::discard(bool sayIt) {
    if (m_folded) return false;
    if (sayIt) {
        say(GameText::getInstance()->getText("jh_scene_giveup"));
        eng::Audio::getInstance().playEffect("music/f_giveup.ogg");
    }
    setDiscard(true);
    m_folded = true;
    return true;
}

void ZJHPlayerUI::unDiscard() {
    if (!m_folded) return;
    setDiscard(false);
    m_folded = false;
}

void ZJHPlayerUI::setSelectable(bool on) {
    if (eng::Node* select = findNode("Panel_select")) select->setVisible(on);
}

// Both chip positions are read in world coordinates on the first call and kept, so that call has
// to wait until the seat stands in its final place; later moves are not followed. A missing node
// leaves its position at the initial value, and it is not looked up again.
eng::Vec2 ZJHPlayerUI::getCounterStartPos() {
    if (!m_chipPosKnown) {
        m_chipPosKnown = true;
        if (eng::Node* n = findNode("Panel_counterspos"))
            m_chipStart = n->convertToWorldSpace(eng::Vec2::ZERO);
        if (eng::Node* n = findNode("Panel_counterepos")) m_chipEnd = n->convertToWorldSpace(eng::Vec2::ZERO);
    }
    return m_chipStart;
}

eng::Vec2 ZJHPlayerUI::getCounterEndPos() {
    // Called for its side effect: it fills both positions if they are not known yet.
    getCounterStartPos();
    return m_chipEnd;
}

void ZJHPlayerUI::setPlayerName(const std::string& name) {
    // The full name is kept for the console opened from the portrait, while the label gets a
    // version cut to 12.
    m_fullName = name;
    if (auto* label = dynamic_cast<eng::ui::Text*>(findNode("Label_username")))
        label->setString(StringHelper::DealUTF8StringWithMaxLen(name, 12));
}

void ZJHPlayerUI::setPlayerGold(long long coins) {
    if (auto* label = dynamic_cast<eng::ui::Text*>(findNode("Label_usergold")))
        label->setString(StringHelper::CoinConvertBase(std::max(coins, 0LL), true));
}

void ZJHPlayerUI::setVip(int level) {
    m_vip = level;
    if (eng::Node* bg = findNode("Image_vipbg")) bg->setVisible(level > 0);
    if (auto* atlas = dynamic_cast<eng::ui::TextAtlas*>(findNode("AtlasLabel_vip")))
        atlas->setString(std::to_string(level));
}

void ZJHPlayerUI::setBetCoint(long long bet) {
    eng::Node* panel = findNode("Panel_betcoin");
    if (!panel) return;
    panel->setVisible(bet > 0);
    if (auto* label = dynamic_cast<eng::ui::Text*>(findNode("Label_betcoin")))
        label->setString(StringHelper::CoinConvertBase(bet, true));
    // Comes after the text is set, because the row is centred by the label's width and that
    // changes with the amount.
    zjh::layoutBetGroup(panel);
}

// The same name again is skipped, so a repeated update does not start another download. The
// comparison ignores mine, so switching that flag alone takes effect after reset has cleared
// m_portraitSet. An empty name for another player hides the portrait's frame.
void ZJHPlayerUI::setPlayerPortait(const std::string& name, bool mine) {
    if (m_portraitSet && name == m_portraitName) return;
    if (m_portrait) {
        if (mine) {
            NodeHelper::SetMinePortait(m_portrait, nullptr, false);
        } else {
            if (eng::Node* frame = m_portrait->getParent()) frame->setVisible(!name.empty());
            if (!name.empty()) m_portrait->startDownload(name.c_str());
        }
    }
    m_portraitSet = true;
    m_portraitName = name;
}

// The text is laid out in a 300 by 300 box to find its real size, then the picture grows to that
// size plus 30 but not below its own. With a picture of 80 by 60, text of 120 by 24 gives a bubble
// of 150 by 60, and the text starts at x = 15.
eng::Node* ZJHPlayerUI::createBubble(const std::string& text, bool alt, bool mirrored) {
    constexpr float kMaxSide = 300.f;
    RichTextUI* view = RichTextUI::create();
    eng::ui::ImageView* bubble =
        eng::ui::ImageView::create(alt ? "publish/threecards/playInterface/air_bubbles_2.png"
                                       : "publish/threecards/playInterface/chat_bg.png");
    if (!view || !bubble) return nullptr;
    view->setContentSize(eng::Size(kMaxSide, kMaxSide));
    view->setLineSpacing(5);
    view->setFitHeight(true);
    eng::Color3B colour = eng::Color3B::BLACK;
    int tag = 0;
    NodeHelper::getInstance()->DecodeRichText(view, text.c_str(), colour, 24, tag, false, 1.0f);
    // The size read next is a result of this layout step, so the order matters.
    view->formatText();
    const eng::Size real = view->getRealitySize();
    const eng::Size textSize(std::min(real.width, kMaxSide), std::min(real.height, kMaxSide));
    // The width stays at the full 300 so the line breaks do not change; the height shrinks to the
    // text. Centring below therefore uses the measured text width, not the view's.
    view->setContentSize(eng::Size(kMaxSide, textSize.height));
    view->setName("RichText_say");

    const eng::Size picture = bubble->getContentSize();
    bubble->setScale9Enabled(true);
    // Just the middle pixel may stretch, so the corners of the picture keep their shape at any
    // bubble size.
    bubble->setCapInsets(eng::Rect(picture.width / 2, picture.height / 2, 1, 1));
    const eng::Size size(std::max(picture.width, textSize.width + 30),
                         std::max(picture.height, textSize.height + 30));
    bubble->setContentSize(size);
    bubble->setName("Image_bubble");
    bubble->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    bubble->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    // Flips the picture alone, around its centre; the text is a sibling in the group and stays
    // readable.
    if (mirrored) bubble->setScaleX(-1);

    eng::Node* group = eng::Node::create();
    group->setName("Node_say");
    group->setContentSize(size);
    // A mirrored bubble hangs by its lower right corner, so longer text extends it to the left of
    // the point chosen in say.
    group->setAnchorPoint(mirrored ? eng::Vec2(1, 0) : eng::Vec2(0, 0));
    view->setAnchorPoint(eng::Vec2(0, 0));
    view->setPosition(eng::Vec2((size.width - textSize.width) / 2, 20));
    group->addChild(bubble);
    group->addChild(view, 1);
    // Both sequences wait 1.5 s, then rise and fade together for 0.5 s, and the group removes
    // itself at 2 s. The caller need not clean up.
    group->runAction(eng::Spawn::create(
        {eng::Sequence::create({eng::DelayTime::create(1.5f), eng::MoveBy::create(0.5f, eng::Vec2(0, 100)),
                                eng::RemoveSelf::create()}),
         eng::Sequence::create({eng::DelayTime::create(1.5f), FadeAllChildrenOut::create(0.5f)})}));
    return group;
}

void ZJHPlayerUI::say(const std::string& text, bool alt) {
    // Removes the previous bubble first, so quick messages replace one another and do not pile up
    // on the seat.
    removeChildByName("Node_say");
    eng::Node* group = createBubble(text, alt, getTag() > 2);
    if (!group) return;
    group->setPosition(eng::Vec2(40, 80));
    addChild(group, 100);
}

// The number is padded to two digits, so 7 asks for face07.png, and a number without a picture
// does nothing. The sprite is not added here: onEmoji receives it and has to place it in the
// scene, where it rises for 0.5 s and removes itself.
void ZJHPlayerUI::emoji(int n) {
    const std::string file = StringHelper::format("publish/threecards/face/face%02d.png", n);
    if (!eng::FileUtils::getInstance().isFileExist(file)) return;
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) return;
    sprite->setPosition(eng::Vec2(50, 100));
    sprite->runAction(
        eng::Sequence::create({eng::MoveBy::create(0.5f, eng::Vec2(0, 100)), eng::RemoveSelf::create()}));
    if (onEmoji) onEmoji(sprite);
}

// Swaps the normal ring for the warning one. setCountDown runs both at the same pace, so the fill
// does not jump at the swap.
void ZJHPlayerUI::warningStep() {
    if (m_ring) m_ring->setVisible(false);
    if (!m_warnRing) return;
    m_warnRing->setVisible(true);
    auto* blink = eng::RepeatForever::create(
        eng::Sequence::create({eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f)}));
    // The tag lets setCountDown stop the endless blinking without touching the ring's other
    // actions.
    blink->setTag(kBlinkTag);
    m_warnRing->runAction(blink);
}

// Restarts the seat's timer, or hides it when left is 0 or less. With same set, the rings keep
// their present fill and run from there to empty in the new time, so a refresh of the same turn
// does not make them jump.
void ZJHPlayerUI::setCountDown(float left, float total, bool same) {
    const bool on = left > 0;
    // The delayed warning of an earlier countdown runs on the seat, not on a ring, so it is
    // stopped separately; otherwise it would fire in the middle of the new one.
    stopActionByTag(kWarnStartTag);
    for (eng::ProgressTimer* ring : {m_ring, m_warnRing}) {
        if (!ring) continue;
        ring->stopActionByTag(kRunTag);
        ring->stopActionByTag(kBlinkTag);
        // A blink may have been stopped halfway through a fade, which would leave the ring partly
        // transparent.
        ring->setOpacity(255);
        ring->setVisible(on);
        if (!same) ring->setPercentage(zjh::turnPercent(left, total));
    }
    if (!on) return;
    for (eng::ProgressTimer* ring : {m_ring, m_warnRing}) {
        if (!ring) continue;
        // Both rings run, including the one about to be hidden, so that the warning ring has the
        // right fill when it takes over.
        auto* run = eng::ProgressTo::create(left, 0);
        run->setTag(kRunTag);
        ring->runAction(run);
    }
    // The warning covers the last 5 seconds: with 12 left it starts after 7, and with exactly 5 or
    // fewer it starts at once.
    if (left > 5) {
        if (m_warnRing) m_warnRing->setVisible(false);
        auto* later = eng::Sequence::create(
            {eng::DelayTime::create(left - 5), eng::CallFunc::create([this] { warningStep(); })});
        later->setTag(kWarnStartTag);
        runAction(later);
    } else {
        warningStep();
    }
}

float ZJHPlayerUI::getRingPercent() const {
    return m_ring ? m_ring->getPercentage() : 0.f;
}
bool ZJHPlayerUI::isWarningShown() const {
    return m_warnRing && m_warnRing->isVisible();
}
bool ZJHPlayerUI::areRingsShown() const {
    return (m_ring && m_ring->isVisible()) || isWarningShown();
}

// Returns the seat to its state before a hand. The looked and folded marks come down through their
// flags, without sound. The portrait's picture and name stay, but clearing the flag makes the next
// setPlayerPortait apply even the same name again.
void ZJHPlayerUI::reset() {
    unCheck();
    unDiscard();
    hideReady();
    hideOffline();
    hideSelectUI();
    hideCompareFair();
    hideCards();
    setBetCoint(0);
    m_portraitSet = false;
}
