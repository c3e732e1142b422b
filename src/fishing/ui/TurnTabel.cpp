/*
 * Plays a server draw on a six-section wheel and, separately, runs a pooled number roller.
 * initMsgType picks the wheel kind, getMsgInfo splits the message's lists, and initTurnTable fills
 * the sections for round m_round and starts goRotate. The end of a spin returns through
 * funCtionCB, which steps m_round and calls initTurnTable again until the results run out and the
 * prize box opens. Kind 3 may fly dragons first and stops after one spin. The roller queues
 * numbers in onGenerate, shows them in changePic and reports back from onRemove.
 */
#include "fishing/ui/TurnTabel.h"

#include <cmath>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"
#include "fishing/ui/PrizeBox.h"
#include "fishing/ui/UiPanels.h"

using fishing_ui::frameSprite;

namespace {
constexpr const char* kDragonPalaceSound = "res/sound/ne16.ogg";
constexpr const char* kFlashSound = "res/sound/p09.ogg";

std::string member(const rapidjson::Value& msg, const char* name) {
    return COMMON::getStrValue(msg, name);
}
// IsObject has to be tested first: RapidJSON allows HasMember on objects only and asserts on other
// values.
bool has(const rapidjson::Value& msg, const char* name) {
    return msg.IsObject() && msg.HasMember(name);
}

// The wheel kind of a dragon-palace draw, 0 for an unknown one.
int palaceType(const std::string& dragonType) {
    // Names must match exactly, including case. Kind 3 is absent because initMsgType sets it
    // without this table.
    static const std::pair<const char*, int> kTypes[] = {
        {"max1000", 1}, {"max600", 2}, {"hands", 4},           {"x3", 5},
        {"xx", 6},      {"up", 7},     {"bigplutusAndimp", 8}, {"plutusAndimp", 9}};
    for (const auto& [name, type] : kTypes) {
        if (dragonType == name) return type;
    }
    return 0;
}

// The font of a section number by wheel kind.
TURNTABLEFONTCOLOR numberColour(int type, int n) {
    // The same number changes colour with the kind: 200 is blue on kinds 2, 5 and 6, green on 7
    // and red on 8 and 9. In each case a number that is not named takes the last colour of the
    // expression.
    switch (type) {
        case 5:
        case 6:
            return n == 100 || n == 200 ? TURNTABLE_BLUE : n == 300 ? TURNTABLE_RED : TURNTABLE_YELLOW;
        case 7:
            return n == 50 || n == 100    ? TURNTABLE_BLUE
                   : n == 200 || n == 400 ? TURNTABLE_GREEN
                                          : TURNTABLE_RED;
        case 2:
            return n == 100 || n == 200   ? TURNTABLE_BLUE
                   : n == 300 || n == 400 ? TURNTABLE_GREEN
                                          : TURNTABLE_RED;
        case 1:
            return n == 1000 ? TURNTABLE_RED : TURNTABLE_BLUE;
        case 4:
            return n == 100 ? TURNTABLE_BLUE : n == 150 ? TURNTABLE_GREEN : TURNTABLE_RED;
        default:  // 8 and 9
            return n == 100 ? TURNTABLE_BLUE : TURNTABLE_RED;
    }
}

// One flash lasts 0.3 + 0.5 + 0.3 = 1.1 seconds, so three take 3.3. That fits into the 5 seconds
// goRotate waits after pointSign, so the light is out again before the next round starts.
eng::FiniteTimeAction* threeFlashes() {
    eng::FiniteTimeAction* one = eng::Sequence::create(
        eng::FadeIn::create(0.3f), eng::DelayTime::create(0.5f), eng::FadeOut::create(0.3f));
    return eng::Repeat::create(one, 3);
}
}  // namespace

// ---- Wheel ----

bool TurnTabel::init() {
    if (!eng::Sprite::init()) return false;
    // The radius has to be set before setPosBaseAttr, which derives the section centres from it.
    m_radius = SystemConst::getInstance()->m_wheelRadius;
    setPosBaseAttr();
    // All slots exist from here on, so the section setters need a range check on the index but
    // none on the vector's size.
    m_sectionNodes.resize(kSections, nullptr);
    m_lastOffset = 90;
    m_lastSection = 0;
    m_dial = frameSprite("dial.png");
    m_dial->setAnchorPoint({0.5f, 0.5f});
    addChild(m_dial, 1);
    m_pointer = frameSprite("ppointer.png");
    m_pointer->setAnchorPoint({0.5f, 0.5f});
    addChild(m_pointer, 4);
    m_light = frameSprite("dddiallight.png");
    m_light->setAnchorPoint({0.5f, 0.5f});
    // The light, the prize board and its label are created once at opacity 0; pointSign and
    // showPrize fade them in later.
    m_light->setOpacity(0);
    addChild(m_light, 5);
    m_prizeBoard = eng::Sprite::create("res/UI/handrect.png");
    m_prizeBoard->setAnchorPoint({0.5f, 0.5f});
    m_prizeBoard->setOpacity(0);
    addChild(m_prizeBoard, 5);
    m_prizeLabel = eng::Label::createWithSystemFont(" ", "FZY4JW_0", 30);
    m_prizeLabel->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    m_prizeLabel->setAnchorPoint({0.5f, 0.5f});
    m_prizeLabel->setOpacity(0);
    const eng::Size board = m_prizeBoard->getContentSize();
    m_prizeLabel->setPosition({board.width / 2, board.height / 2});
    m_prizeBoard->addChild(m_prizeLabel, 5, kPrizeLabelTag);
    return true;
}

void TurnTabel::setPosBaseAttr() {
    // The centres lie on a circle, 60 degrees apart, from the upper left over the top and on
    // clockwise. The factors are the sine and cosine of 60 degrees, and the casts drop the
    // fraction: a radius of 100 gives s = 86 and c = 50, so section 0 sits at (-86, 50) and
    // section 3 at (86, -50).
    const int s = static_cast<int>(m_radius * 0.8660253965);
    const int c = static_cast<int>(m_radius * 0.5000000126);
    const float xy[kSections][2] = {{static_cast<float>(-s), static_cast<float>(c)},
                                    {0, static_cast<float>(m_radius)},
                                    {static_cast<float>(s), static_cast<float>(c)},
                                    {static_cast<float>(s), static_cast<float>(-c)},
                                    {0, static_cast<float>(-m_radius)},
                                    {static_cast<float>(-s), static_cast<float>(-c)}};
    for (int i = 0; i < kSections; ++i) m_centers[i] = {xy[i][0], xy[i][1], 0.5f, 0.5f};
}

eng::Node* TurnTabel::getSection(int i) const {
    return i >= 0 && i < static_cast<int>(m_sectionNodes.size()) ? m_sectionNodes[static_cast<size_t>(i)]
                                                                 : nullptr;
}

void TurnTabel::setPrize(int prize) {
    if (m_prizeLabel) m_prizeLabel->setString(std::to_string(prize));
}

void TurnTabel::initMsgType(const rapidjson::Value& msg) {
    const std::string type = member(msg, "type");
    const int scene = COMMON::getIntValue(msg, "scene");
    // Both draws can arrive as "into_ship", so the scene number decides: 2 gives kind 3, and 3
    // gives a palace kind. With another scene the message becomes kind 0, for which initTurnTable
    // has no case and starts no spin.
    if (type == "dd_step1" || (type == "into_ship" && scene == 2)) {
        m_type = 3;
    } else if (type == "dp_step1" || (type == "into_ship" && scene == 3)) {
        m_type = palaceType(member(msg, "dragon_type"));
        if (m_type == 0) {
            fishing_ui::warnOnce("a dragon-palace draw of an unknown kind removes its wheel");
            removeFromParent();
            // Leaves at once, because removeFromParent may have released the last reference to
            // this wheel.
            return;
        }
    } else {
        m_type = 0;
    }
    addCover("dial.png");
    getMsgInfo(msg);
}

void TurnTabel::getMsgInfo(const rapidjson::Value& msg) {
    m_round = 0;
    m_average = COMMON::getIntValue(msg, "avg_mf");
    m_prize = COMMON::getIntValue(msg, "prize");
    if (m_type == 4) addCover("handdialbgr.png");
    // Splitting "result" and "results" in the same way turns a single draw into a list of one, so
    // the later code handles both as rounds.
    m_results = has(msg, "result") ? getMsgArray(member(msg, "result"), ",")
                                   : getMsgArray(member(msg, "results"), ",");
    const std::vector<std::string> local =
        has(msg, "seq") ? getMsgArray(member(msg, "seq"), ",") : getMsgArray(member(msg, "seqs"), ",");
    m_rounds.clear();
    // "seqs" holds rounds split by commas and, within a round, sections split by bars:
    // "10|20,30|40" becomes the rounds {10, 20} and {30, 40}. Without "seqs" the comma list is
    // itself the one round.
    if (has(msg, "seqs") && !m_results.empty() && !local.empty()) {
        for (const std::string& item : local) {
            const size_t bar = item.find('|');
            // An item without a bar is stored as an empty round, not dropped, which keeps
            // m_rounds[k] in step with m_results[k].
            m_rounds.push_back(bar != std::string::npos && bar > 0 ? getMsgArray(item, "|")
                                                                   : std::vector<std::string>());
        }
    } else {
        m_rounds.push_back(local);
    }
    if (has(msg, "seq1") && m_type == 3) {
        m_seq1 = getMsgArray(member(msg, "seq1"), ",");
        // A plain text comparison decides whether dragons moved. initTurnTable reads the flag to
        // choose between flights and a direct spin.
        if (has(msg, "seq") && member(msg, "seq1") != member(msg, "seq")) m_dragonsMoved = true;
    }
    if (GameCenter::getInstance()->m_sceneState == 7) {
        eng::Audio::getInstance().playEffect(kDragonPalaceSound, false, 1.f, 0.f, 1.f);
    }
    initTurnTable();
}

// Returns -1 for text that names no section, and the callers then start no spin. The check matters
// because pointSign uses the section goRotate stored as an index into m_angles without testing it
// again.
int TurnTabel::sectionIndex(const std::string& text) {
    const int section = fishing_ui::parseIndex(text);
    if (section < 0 || section >= kSections) {
        fishing_ui::warnOnce("a prize wheel section outside 0-5 (\"" + text.substr(0, 16) +
                             "\") spins nothing");
        return -1;
    }
    return section;
}

void TurnTabel::initTurnTable() {
    // Reached after the last round, and also straight away when the message held no results.
    if (m_round >= static_cast<int>(m_results.size())) {
        funcPrizeBox();
        return;
    }
    static const std::vector<std::string> kNoRound;
    // A round without a section list borrows a static empty one, so the reference stays valid and
    // the spin can still go ahead.
    const std::vector<std::string>& round =
        m_round < static_cast<int>(m_rounds.size()) ? m_rounds[static_cast<size_t>(m_round)] : kNoRound;
    const int result = sectionIndex(m_results[static_cast<size_t>(m_round)]);
    auto endOfSpin = [this] { funCtionCB(); };
    switch (m_type) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: {
            // Entries past the sixth are ignored. A shorter list leaves the remaining sections as
            // they were.
            for (size_t i = 0; i < round.size() && i < kSections; ++i) {
                const std::string& text = round[i];
                const int section = static_cast<int>(i);
                if (text.find('x') != std::string::npos) {
                    // The character map starts at '0', and ':' follows '9' in ASCII, so ':' draws
                    // the cell after the ten digits. It replaces the first character of the text:
                    // "x3" is shown as ":3".
                    setSectionWithText(":" + text.substr(1), section, TURNTABLE_YELLOW);
                } else if (text == "up") {
                    setSectionWithImage("redup.png", section);
                } else {
                    if (m_type == 8 || m_type == 9) {
                        addCover("padialbgr.png");
                        addPic(m_type == 8 ? "padialbgr1.png" : "padialbgr2.png");
                    }
                    setSectionWithText(text, section, numberColour(m_type, fishing_ui::parseIndex(text)));
                }
            }
            if (m_type == 1 || m_type == 2) setPrize(m_prize);
            if (result >= 0) goRotate(result, endOfSpin, m_type);
            break;
        }
        case 3: {
            const rapidjson::Value& settings = GameCenter::getInstance()->m_roomSettings;
            const std::vector<std::string>& items =
                member(settings, "scene") == "2" ? m_seq1 : (m_rounds.empty() ? kNoRound : m_rounds.front());
            for (size_t j = 0; j < items.size() && j < kSections; ++j) {
                setSectionWithImage(items[j] == "0" ? "BackFont.png" : "InDoorFont.png", static_cast<int>(j));
            }
            EffectLayer* effect = GameCenter::getInstance()->m_effectLayer;
            // Flights come first only if the dragons moved and the effect layer's entry scene is
            // already "1"; changImgAction then starts the spin itself. In the other cases, a
            // missing effect layer included, the spin starts here.
            if (m_dragonsMoved && effect && effect->m_entryScene == "1") {
                changImgAction();
            } else {
                if (effect) effect->m_entryScene = "1";
                if (result >= 0) goRotate(result, endOfSpin, 3);
            }
            // Cleared after use, so a later pass does not start the same flights again.
            m_dragonsMoved = false;
            break;
        }
        case 4: {
            for (size_t j = 0; j < round.size() && j < kSections; ++j) {
                addPic("handdialbgr1.png");
                setSectionWithText(round[j], static_cast<int>(j),
                                   numberColour(4, fishing_ui::parseIndex(round[j])));
            }
            // Adds up what the rounds so far have won. With results 1,2 and rounds 10|20|30 and
            // 40|50|60, the first round gives 20 and the second 20 + 60 = 80. Starting from zero
            // each time keeps earlier rounds from being counted twice.
            long long sum = 0;
            for (int k = 0; k <= m_round && k < static_cast<int>(m_results.size()); ++k) {
                const int won = fishing_ui::parseIndex(m_results[static_cast<size_t>(k)]);
                if (k >= static_cast<int>(m_rounds.size())) continue;
                const std::vector<std::string>& r = m_rounds[static_cast<size_t>(k)];
                // Both lists come from the message, so a result that points outside its round adds
                // nothing instead of reading past the end.
                if (won < 0 || won >= static_cast<int>(r.size())) continue;
                const int value = fishing_ui::parseIndex(r[static_cast<size_t>(won)]);
                if (value > 0) sum += value;
            }
            // The sum is kept in 64 bits and capped at INT_MAX, so the cast cannot overflow. It
            // replaces the prize from the message, and funcPrizeBox later passes this total on.
            m_prize = static_cast<int>(std::min<long long>(sum, INT_MAX));
            setPrize(m_prize);
            if (result >= 0) goRotate(result, endOfSpin, 4);
            break;
        }
        default:
            break;
    }
}

void TurnTabel::goRotate(int section, std::function<void()> done, int type) {
    // For a random value from 0 to 1, k is 0 to 4, so k - 2 adds up to two full turns in either
    // direction. Whole turns vary the spin but not the place where it stops.
    const int k = static_cast<int>(std::lround(eng::Random::next01() * 4));
    const int offset = getRandomPointOffset(static_cast<float>(section));
    const int base = SystemConst::getInstance()->m_wheelSpinBase;
    // RotateBy turns from the present angle, so the previous offset is taken out before the new
    // one goes in. Going from an offset of 90 to one of 150 adds 60 to the base and the whole
    // turns.
    const float angle = static_cast<float>((base - m_lastOffset) + 360 * (k - 2) + offset);
    m_lastOffset = offset;
    m_lastSection = section;
    if (type < 1 || type > 9 || !m_pointer) return;
    // From here to the callback takes 1 + 60 + 5 = 66 seconds, with the light starting at second
    // 61. The callback is moved into the action, so it must not be used after this statement.
    m_pointer->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.f), eng::EaseSineInOut::create(eng::RotateBy::create(60.f, angle)),
        eng::CallFunc::create([this] { pointSign(); }), eng::DelayTime::create(5.f),
        eng::CallFunc::create(std::move(done))));
}

void TurnTabel::pointSign() {
    if (!m_light) return;
    // Depends on m_lastSection, which goRotate stores before the spin. The light is turned while
    // still transparent, so the jump to the new angle is not seen.
    m_light->setRotation(static_cast<float>(m_angles[m_lastSection]));
    m_light->runAction(threeFlashes());
}

void TurnTabel::funCtionCB() {
    // Kind 3 is a single spin: the round is not stepped, so neither another round nor the prize
    // box follows.
    if (m_type == 3) return;
    // Has to be stepped before initTurnTable runs, or the same round would be played again without
    // end.
    ++m_round;
    if (m_type == 4) {
        setPrize(m_prize);
        // Kind 4 shows its running total between rounds, and the next round waits until that has
        // faded out.
        showPrize([this] { initTurnTable(); }, 4);
    } else {
        initTurnTable();
    }
}

void TurnTabel::showPrize(std::function<void()> done, int type) {
    // Builds a new sequence for each call, because the label and the board each need an action of
    // their own. One takes 0.1 + 3 + 0.1 = 3.2 seconds.
    auto fade = [] {
        return eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(3.f),
                                     eng::FadeOut::create(0.1f));
    };
    if (m_prizeLabel) {
        // The callback hangs on the label's sequence alone. For kind 3, or without a label, it is
        // not called, so nothing that must happen may depend on it there.
        if (type == 3) {
            m_prizeLabel->runAction(fade());
        } else {
            m_prizeLabel->runAction(eng::Sequence::create(fade(), eng::CallFunc::create(std::move(done))));
        }
    }
    if (m_prizeBoard) m_prizeBoard->runAction(fade());
}

void TurnTabel::funcPrizeBox() {
    EffectLayer* effect = GameCenter::getInstance()->m_effectLayer;
    if (!effect) return;
    PrizeBox* box = PrizeBox::create();
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    // The place depends on the window's orientation. A window taller than it is wide moves the box
    // left by half its height and 267 more: a height of 1000 gives x = -767.
    box->setPosition(win.height <= win.width ? eng::Vec2(133, 83) : eng::Vec2(-win.height / 2 - 267, 83));
    effect->addChild(box, 20);
    box->addScrollAnimation(m_average, m_prize);
}

// Flies one dragon per call and calls itself again when it lands, so the dragons go one after
// another, with m_dragonsFlown as the place in m_seq1. For a list of 2, 9, 4 and a record with a
// user id, one flies to section 2, the 9 is passed over, one flies to section 4, and then the
// wheel spins.
void TurnTabel::changImgAction() {
    GameCenter* gc = GameCenter::getInstance();
    const int index = gc->getUserIndex(gc->m_dragonUser);
    if (index < 0) return;
    // Flights to a section outside 0-5 are skipped, in a loop: the list comes from the server.
    int target = -1;
    while (m_dragonsFlown < static_cast<int>(m_seq1.size())) {
        target = fishing_ui::parseIndex(m_seq1[static_cast<size_t>(m_dragonsFlown)]);
        if (target >= 0 && target < kSections) break;
        fishing_ui::warnOnce("a dragon flight to a section outside 0-5 is skipped");
        ++m_dragonsFlown;
    }
    if (m_dragonsFlown < static_cast<int>(m_seq1.size())) {
        eng::Sprite* dragon = frameSprite("InDoorFont.png");
        const std::deque<_tSystemGunAttr>& layout = SystemConst::getInstance()->m_seatLayout;
        const int position = gc->getUserPosition(index);
        if (position >= 0 && position < static_cast<int>(layout.size())) {
            dragon->setPosition(layout[static_cast<size_t>(position)].firstPoint);
        }
        addChild(dragon, 20);
        const _tCenterAttr& c = m_centers[target];
        dragon->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(1.5f, {c.x, c.y}),
                               eng::RotateTo::create(1.5f, static_cast<float>(m_angles[target]))),
            eng::CallFunc::create([this] {
                // This call has to come first: it advances m_dragonsFlown, and without that
                // changImgAction would fly to the same section again.
                removeChildLong();
                changImgAction();
            })));
        return;
    }
    // The list is used up, so the spin that initTurnTable held back for the flights starts now.
    const int result = m_round < static_cast<int>(m_results.size())
                           ? sectionIndex(m_results[static_cast<size_t>(m_round)])
                           : -1;
    if (result >= 0)
        goRotate(
            result, [this] { funCtionCB(); }, m_type);
}

void TurnTabel::removeChildLong() {
    GameCenter* gc = GameCenter::getInstance();
    EffectLayer* effect = gc->m_effectLayer;
    const rapidjson::Value* record = &gc->m_ddPrize;
    // On entry scene "2" the owner is read from the room settings instead of m_ddPrize. Setting
    // the scene to "1" makes the following flights use m_ddPrize.
    if (effect && effect->m_entryScene == "2") {
        effect->m_entryScene = "1";
        record = &gc->m_roomSettings;
    }
    const std::string userId = record->IsObject() ? COMMON::getStrValue(*record, "user_id") : std::string();
    if (userId.empty()) {
        // Without a user id there is no count to lower. Jumping to 100 ends the flights for a list
        // of up to 100 entries, and the next changImgAction call goes on to the spin.
        m_dragonsFlown = 100;
        return;
    }
    if (_tRoomUser* user = gc->getUserItem(userId)) {
        // Held at 0, so more flights than counted dragons cannot make the count negative.
        user->ex = user->ex > 0 ? user->ex - 1 : 0;
        if (user->infoBox) user->infoBox->setLongCount(user->ex);
    }
    ++m_dragonsFlown;
}

// Overwrites the slot without removing the node that was in it, so an old node has to be removed
// before the call, as setSectionWithText does.
void TurnTabel::setSectionAttr(eng::Node* node, int section) {
    if (!node || section < 0 || section >= kSections) return;
    const _tCenterAttr& c = m_centers[section];
    node->setPosition({c.x, c.y});
    node->setAnchorPoint({c.anchorX, c.anchorY});
    node->setRotation(static_cast<float>(m_angles[section]));
    addChild(node, 5);
    m_sectionNodes[static_cast<size_t>(section)] = node;
}

void TurnTabel::setSectionWithText(const std::string& text, int section, TURNTABLEFONTCOLOR colour) {
    if (section < 0 || section >= kSections) return;
    eng::Label* label = eng::Label::createWithCharMap(getColorResource(colour), 22, 25, '0');
    label->setString(text);
    if (eng::Node* old = m_sectionNodes[static_cast<size_t>(section)]) old->removeFromParent();
    // Emptied as soon as the old node is removed, so the slot does not point to a removed node
    // until setSectionAttr fills it.
    m_sectionNodes[static_cast<size_t>(section)] = nullptr;
    setSectionAttr(label, section);
}

void TurnTabel::setSectionWithImage(const std::string& frame, int section) {
    if (section < 0 || section >= kSections) return;
    eng::Sprite* sprite = frameSprite(frame);
    if (eng::Node* old = m_sectionNodes[static_cast<size_t>(section)]) old->removeFromParent();
    m_sectionNodes[static_cast<size_t>(section)] = nullptr;
    setSectionAttr(sprite, section);
}

std::string TurnTabel::getColorResource(TURNTABLEFONTCOLOR colour) {
    switch (colour) {
        case TURNTABLE_RED:
            return "res/fonts/snumred.png";
        case TURNTABLE_GREEN:
            return "res/fonts/snumgreen.png";
        case TURNTABLE_YELLOW:
            return "res/fonts/snumyellow.png";
        case TURNTABLE_BLUE:
            return "res/fonts/snumblue.png";
    }
    // Reached when the value is none of the four colours; red then keeps the path usable for the
    // label.
    return "res/fonts/snumred.png";
}

void TurnTabel::addCover(const std::string& frame) {
    eng::Sprite* cover = frameSprite(frame);
    cover->setAnchorPoint({0.5f, 0.5f});
    // 200 out of 255 leaves the cover slightly transparent, so the dial one layer below still
    // shows through.
    cover->setOpacity(200);
    addChild(cover, 2);
    m_cover = cover;
}

void TurnTabel::addPic(const std::string& frame) {
    eng::Sprite* picture = frameSprite(frame);
    picture->setAnchorPoint({0.5f, 0.5f});
    addChild(picture, 2);
    m_picture = picture;
}

// Adds a picture beside the section's own node, 12 to the right of the centre and 33 below it. It
// goes into m_extraPictures and not into the slot, so the section keeps its number or image.
void TurnTabel::setSectionMultipleWithImage(const std::string& frame, int section) {
    if (section < 0 || section >= kSections) return;
    eng::Sprite* sprite = frameSprite(frame);
    const _tCenterAttr& c = m_centers[section];
    sprite->setAnchorPoint({c.anchorX, c.anchorY});
    sprite->setPosition({c.x + 12, c.y - 33});
    sprite->setRotation(static_cast<float>(m_angles[section]));
    addChild(sprite, 5);
    m_extraPictures.push_back(sprite);
}

void TurnTabel::changSectionWithImage(const std::string& file, int section) {
    if (section < 0 || section >= kSections) return;
    setSectionAttr(eng::Sprite::create(file), section);
}

void TurnTabel::changeSectionWithText(const std::string& text, int section, TURNTABLEFONTCOLOR colour) {
    if (section < 0 || section >= kSections) return;
    eng::Label* label = eng::Label::createWithCharMap(getColorResource(colour), 25, 28, '0');
    label->setString(text);
    if (eng::Node* old = m_sectionNodes[static_cast<size_t>(section)]) old->removeFromParent();
    m_sectionNodes[static_cast<size_t>(section)] = nullptr;
    setSectionAttr(label, section);
}

void TurnTabel::addTitleWithAnimation(const std::string& file, eng::FiniteTimeAction* action, int section) {
    if (section < 0 || section >= kSections) return;
    // Moves the title 20 outward from the section's centre. The four side sections move on both
    // axes, the top and bottom ones vertically only.
    static const float kShift[kSections][2] = {{-20, 20}, {0, 20}, {20, 20}, {20, -20}, {0, -20}, {-20, -20}};
    eng::Sprite* title = eng::Sprite::create(file);
    const _tCenterAttr& c = m_centers[section];
    title->setPosition({c.x + kShift[section][0], c.y + kShift[section][1]});
    title->setAnchorPoint({0.5f, 0});
    title->setRotation(static_cast<float>(m_angles[section]));
    if (action) title->runAction(action);
    addChild(title, 2);
}

void TurnTabel::addTopTitle(eng::Sprite* sprite) {
    if (!sprite) return;
    sprite->setPosition({0, static_cast<float>(SystemConst::getInstance()->m_wheelRadius)});
    // Anchored at the middle of its lower edge, the title stands on the rim and extends upward.
    // addBottomTitle mirrors this with the upper edge.
    sprite->setAnchorPoint({0.5f, 0});
    addChild(sprite, 3);
    m_topTitle = sprite;
}

void TurnTabel::addBottomTitle(const std::string& file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    sprite->setPosition({0, static_cast<float>(-SystemConst::getInstance()->m_wheelRadius)});
    sprite->setAnchorPoint({0.5f, 1});
    addChild(sprite, 3);
    m_bottomTitle = sprite;
}

void TurnTabel::addTopTitleWithAnimation(const std::string& file, eng::FiniteTimeAction* action) {
    SystemConst* sc = SystemConst::getInstance();
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (file == "supersky_30.png") {
        sprite->setRotation(25);
        sc->m_wheelRadius -= 5;
        sc->m_wheelTitleOffset += 5;
    }
    sprite->setPosition({static_cast<float>(sc->m_wheelTitleOffset), static_cast<float>(sc->m_wheelRadius)});
    sprite->setAnchorPoint({0.5f, 0});
    if (action) sprite->runAction(action);
    addChild(sprite, 3);
    m_topTitle = sprite;
}

void TurnTabel::addBottomTitleWithAnimation(const std::string& file, eng::FiniteTimeAction* action) {
    SystemConst* sc = SystemConst::getInstance();
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (file == "superhell_30.png") {
        sprite->setRotation(25);
        sc->m_wheelRadius -= 5;
        sc->m_wheelTitleOffset += 5;
    }
    sprite->setPosition({static_cast<float>(sc->m_wheelTitleOffset), static_cast<float>(-sc->m_wheelRadius)});
    sprite->setAnchorPoint({0.5f, 1});
    // The action is optional: with null the title is placed and stays still.
    if (action) sprite->runAction(action);
    addChild(sprite, 3);
    m_bottomTitle = sprite;
}

// Recomputes the centres first and then moves the nodes already placed. Rotations stay as they
// are, since a section's angle does not depend on the radius. Titles and extra pictures are not
// moved.
void TurnTabel::setTableOffset(int radius) {
    m_radius = radius;
    setPosBaseAttr();
    for (int i = 0; i < kSections; ++i) {
        if (eng::Node* node = m_sectionNodes[static_cast<size_t>(i)]) {
            node->setPosition({m_centers[i].x, m_centers[i].y});
            node->setAnchorPoint({m_centers[i].anchorX, m_centers[i].anchorY});
        }
    }
}

std::vector<std::string> TurnTabel::getMsgArray(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    // Empty text gives an empty list, not a list with one empty item. An empty separator returns
    // the text whole, because find would match it at the same position on each pass.
    if (text.empty() || separator.empty()) {
        if (!text.empty()) out.push_back(text);
        return out;
    }
    size_t from = 0;
    // The cap bounds the list whatever length the text has; the part after the last accepted item
    // is dropped with a warning.
    while (out.size() < kMaxListItems) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            out.push_back(text.substr(from));
            return out;
        }
        out.push_back(text.substr(from, at - from));
        // Skips just one separator, so empty items are kept and positions stay true: "a,,b" gives
        // "a", "" and "b", and "a," gives "a" and "".
        from = at + separator.size();
    }
    fishing_ui::warnOnce("a wheel list longer than " + std::to_string(kMaxListItems) + " items is cut there");
    return out;
}

// ---- Jackpot roller ----

AndroidDPAction* AndroidDPAction::create() {
    Pool* pool = Pool::getInstance();
    // A pooled roller of the right type is preferred to a new one. Nothing here runs init on it,
    // so onGenerate has to set the roll length and build the pictures again.
    if (pool->hasObject(kPoolKey)) {
        if (auto* roller = dynamic_cast<AndroidDPAction*>(pool->getFromPool(kPoolKey))) {
            roller->reuse();
            return roller;
        }
    }
    return eng::createRef<AndroidDPAction>();
}

bool AndroidDPAction::init() {
    m_rollLength = 40;
    return eng::Sprite::init();
}

void AndroidDPAction::onGenerate(int number, std::function<void()> done) {
    m_done = std::move(done);
    m_rollLength = 15;
    // Removes the pictures of an earlier roll, so they do not pile up when the same roller is
    // started again.
    removeAllChildren();
    auto add = [this](const std::string& file, int z) {
        eng::Sprite* sprite = eng::Sprite::create(file);
        sprite->setAnchorPoint({0.5f, 0.5f});
        addChild(sprite, z);
        return sprite;
    };
    add("res/UI/JPreward-02.png", 1);
    add("res/UI/JPreward-03.png", 2);
    add("res/UI/JPrewardArrow.png", 4)->setPosition({100, 0});
    eng::Sprite* left = add("res/UI/JPrewardArrow.png", 4);
    left->setPosition({-100, 0});
    left->setRotation(180);
    m_flash = add("res/UI/JPreward-04.png", 5);
    m_flash->setOpacity(0);
    m_number = eng::Label::createWithCharMap("res/UI/JPreward-06.png", 197, 60, '0');
    m_number->setString("0");
    m_number->setAnchorPoint({0.5f, 0.5f});
    addChild(m_number, 3);
    m_numbers.clear();
    for (int i = 0; i < m_rollLength; ++i) m_numbers.push_back(COMMON::randomNumber(8));
    // The real number goes in last, behind 15 random ones, so the roll ends on it.
    m_numbers.push_back(number);
    // The 16 queued numbers use 16 ticks, and one more tick with an empty queue is needed to start
    // the ending. A different roll length therefore needs a different repeat count here.
    schedule([this](float) { changePic(); }, 0.2f, 16, 0.5f, kScheduleKey);
}

void AndroidDPAction::changePic() {
    // Shows the front number and then drops it, so the last one stays on the label when the queue
    // is empty and the ending begins.
    if (!m_numbers.empty()) {
        if (m_number) m_number->setString(std::to_string(m_numbers.front()));
        m_numbers.pop_front();
        return;
    }
    beforeRemove();
}

void AndroidDPAction::beforeRemove() {
    if (m_flash) {
        m_flash->setOpacity(255);
        // The roller finishes after one second of blinking. Without a flash picture there is
        // nothing to wait for, and it finishes at once.
        m_flash->runAction(
            eng::Sequence::create(eng::Blink::create(1.f, 5), eng::CallFunc::create([this] { onRemove(); })));
    } else {
        onRemove();
    }
    eng::Audio::getInstance().playEffect(kFlashSound, false, 1.f, 0.f, 1.f);
}

void AndroidDPAction::onRemove() {
    unschedule(kScheduleKey);
    // The callback is moved to a local and called last, after the schedule and the actions have
    // stopped. It may then start a new roll, and the m_done stored by that roll is not wiped out
    // here.
    std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    stopAllActions();
    if (done) done();
}

void AndroidDPAction::onRemove_1() {
    // Holds a reference of its own, because removeFromParent drops the parent's and the roller
    // must still exist when it is handed to the pool.
    eng::RefPtr<AndroidDPAction> keep(this);
    removeAllChildren();
    // These pointed to children that are now removed. changePic, beforeRemove and shownText test
    // for null, so they still work on an emptied roller.
    m_flash = nullptr;
    m_number = nullptr;
    removeFromParent();
    Pool::getInstance()->putInPool(this, m_poolKey);
}

// The counterpart of reuse: a roller at rest is hidden and runs no actions, so a leftover blink
// cannot reach onRemove.
void AndroidDPAction::unuse() {
    setVisible(false);
    stopAllActions();
}

void AndroidDPAction::reuse() {
    setVisible(true);
}

const std::string& AndroidDPAction::shownText() const {
    // Static, because the method returns a reference, which has to stay valid after the call when
    // there is no label.
    static const std::string kNone;
    return m_number ? m_number->getString() : kNone;
}
