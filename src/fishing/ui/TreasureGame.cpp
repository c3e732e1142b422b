/*
 * Shows the betting round of the treasure game: a button with a countdown at the edge of the
 * screen, a six-section wheel with a turning pointer, and the panel where stakes are placed. A
 * phase from 0 to 3 enters through the button's timing(), which starts the countdown and passes
 * the phase and the seconds on to the panel while that is open. Taps on the panel become bet
 * messages to the server, and goRotate() turns a result index into a spin, a flashing light and
 * then the count of nets and fish. The parts meet through GameCenter, which holds the room
 * settings, histories and player, and through SystemConst's flags for what is on screen and
 * whether a bet is still unanswered. A panel is built once by init() and then set up for an
 * opening by init(phase), so a pooled panel needs only the second call.
 */
#include "fishing/ui/TreasureGame.h"

#include <cstdio>
#include <cstdlib>

#include "core/GameText.h"
#include "core/Saturate.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/net/PostOfficeCB.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"
#include "fishing/ui/UiPanels.h"

namespace {
constexpr const char* kFont = "FZY4JW_0";

// The sheet's first glyph is '0' and the rest follow in character order, so the picture after '9'
// is reached with ':'. The wheel and the earnings label use that for the sign in front of their
// number.
eng::Label* charMap(const std::string& font, int w, int h, const std::string& text) {
    eng::Label* label = eng::Label::createWithCharMap(font, w, h, '0');
    label->setString(text);
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

// One flash lasts 0.3 + 0.5 + 0.3 = 1.1 s, so the whole action takes 3.3 s and ends faded out.
eng::FiniteTimeAction* threeFlashes() {
    return eng::Repeat::create(eng::Sequence::create(eng::FadeIn::create(0.3f), eng::DelayTime::create(0.5f),
                                                     eng::FadeOut::create(0.3f)),
                               3);
}

// The room's round status is the betting one only as the text "2".
bool bettingOpen() {
    const rapidjson::Value& settings = GameCenter::getInstance()->m_roomSettings;
    // FindMember may only be called on a JSON object, so settings of another type count as betting
    // closed.
    if (!settings.IsObject()) return false;
    const auto it = settings.FindMember("cb_status");
    return it != settings.MemberEnd() && it->value.IsString() && std::string(it->value.GetString()) == "2";
}

// Null unless the flag says the button is on screen and the effect layer exists, so callers must
// test the result.
guessButton* onScreenButton() {
    EffectLayer* effect = GameCenter::getInstance()->m_effectLayer;
    return SystemConst::getInstance()->m_guessButtonOnScreen && effect ? effect->m_guessButton : nullptr;
}

// The main player's "bullet" as a 64-bit number, 0 when absent.
long long mainBullets() {
    return GameCenter::getInstance()->playerBullet();
}

TURNTABLEFONTCOLOR faceColour(int face, int n) {
    if (face == 2) {
        return n == 100 || n == 200 ? TURNTABLE_BLUE : n == 300 || n == 400 ? TURNTABLE_GREEN : TURNTABLE_RED;
    }
    if (face == 3) return n == 1000 ? TURNTABLE_RED : TURNTABLE_BLUE;
    if ((face >= 4 && face <= 8) || (face >= 10 && face <= 14)) {
        return n == 100 || n == 200 ? TURNTABLE_BLUE : n == 300 ? TURNTABLE_RED : TURNTABLE_YELLOW;
    }
    if (face == 9) return n == 100 ? TURNTABLE_BLUE : n == 150 ? TURNTABLE_GREEN : TURNTABLE_RED;
    return n == 50 || n == 100 ? TURNTABLE_BLUE : n == 200 || n == 400 ? TURNTABLE_GREEN : TURNTABLE_RED;
}

// Indexed by face number, then by section. Rows 0 and 1 stay empty because init(face) rejects 0
// and draws face 1 from pictures; their null entries must not reach the std::string made there. An
// entry is a plain number, an "x" with a multiplier, or "up" for the arrow picture.
const char* const kFaces[21][6] = {
    {},
    {},
    {"100", "400", "200", "500", "300", "600"},
    {"100", "400", "200", "500", "300", "600"},
    {"150", "150", "150", "150", "150", "1000"},
    {"100", "300", "100", "300", "100", "x3"},
    {"100", "300", "100", "300", "100", "x6"},
    {"100", "300", "100", "300", "100", "x9"},
    {"100", "300", "100", "300", "100", "x12"},
    {"100", "400", "200", "500", "300", "300"},
    {"100", "100", "150", "150", "200", "200"},
    {"200", "300", "200", "x2", "300", "x2"},
    {"200", "300", "200", "x3", "300", "x3"},
    {"200", "300", "200", "x4", "300", "x4"},
    {"200", "300", "200", "x5", "300", "x5"},
    {"200", "300", "200", "200", "300", "300"},
    {"50", "up", "up", "up", "up", "up"},
    {"100", "up", "100", "up", "up", "up"},
    {"200", "up", "200", "up", "200", "up"},
    {"400", "400", "400", "up", "400", "up"},
    {"800", "800", "800", "800", "800", "up"},
};
}  // namespace

namespace treasure {
// Starting seconds of a phase. Phase 3 has no countdown, and a number out of range gives 0 as
// well.
int countdown(int phase) {
    static const int kSeconds[kPhases] = {4, 24, 19, 0};
    return phase >= 0 && phase < kPhases ? kSeconds[phase] : 0;
}
const char* statePicture(int phase) {
    static const char* const kPictures[kPhases] = {"res/UI/time1.png", "res/UI/time2.png", "res/UI/time3.png",
                                                   "res/UI/time0.png"};
    // A phase out of range falls back to the entry of phase 3, the one without a countdown;
    // digitFont() does the same.
    return kPictures[phase >= 0 && phase < kPhases ? phase : 3];
}
const char* digitFont(int phase) {
    static const char* const kFonts[kPhases] = {"res/UI/timenum-01.png", "res/UI/timenum-02.png",
                                                "res/UI/timenum-03.png", "res/UI/timenum-01.png"};
    return kFonts[phase >= 0 && phase < kPhases ? phase : 3];
}
// Null while the panel is closed, even if the object still exists: closing only hides it and
// clears the flag. The round's updates go through here so that they skip a hidden panel.
guessTreasureLayer* openPanel() {
    return SystemConst::getInstance()->m_treasurePanelOpen ? GameCenter::getInstance()->m_treasurePanel
                                                           : nullptr;
}
}  // namespace treasure

// ---- Guess button ----

bool guessButton::init() {
    if (!eng::Sprite::init()) return false;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    m_buttonItem = eng::MenuItemImage::create("res/UI/TurntablePointer.png", "res/UI/TurntablePointer.png",
                                              [this](eng::Ref* sender) { menuShowGTCallback(sender); });
    m_buttonItem->setAnchorPoint({0.5f, 0.5f});
    m_buttonItem->setPosition(
        {win.width - m_buttonItem->getContentSize().width / 2 - 10, win.height / 2 + 50});
    m_button = eng::Menu::create(m_buttonItem);
    m_button->setPosition({0, 0});
    addChild(m_button, 1);
    m_label = charMap("res/UI/Turntable.png", 50, 50, "");
    m_label->setPosition({win.width - 60, win.height / 2 + 28});
    addChild(m_label, 2);
    // Phase 3 creates the state picture and the timer label without starting a countdown, so both
    // members are set before the first running phase arrives.
    timing(3);
    // Set last, since onScreenButton() hands the button to the panel only once this flag is true.
    SystemConst::getInstance()->m_guessButtonOnScreen = true;
    return true;
}

// Enters a phase: sets the seconds, changes the picture and digits, brings an open panel to the
// same phase and starts the one-second tick. Phase 0, for instance, shows 4 at once, while phase 3
// only hides both timers.
void guessButton::timing(int phase) {
    if (phase < 0 || phase >= treasure::kPhases) {
        fishing_ui::warnOnce("a treasure round phase outside 0-3 is ignored");
        return;
    }
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    m_phase = phase;
    m_seconds = treasure::countdown(phase);
    guessTreasureLayer* panel = treasure::openPanel();
    if (!m_state) {
        m_state = eng::Sprite::create(treasure::statePicture(phase));
        m_state->setAnchorPoint({0.5f, 0.5f});
        m_state->setPosition({win.width - 60, win.height / 2 + 88});
        addChild(m_state, 2);
    } else {
        m_state->setTexture(treasure::statePicture(phase));
    }
    const bool visible = m_timer ? m_timer->isVisible() : true;
    // A label keeps the digit sheet it was made with, and the sheet depends on the phase, so the
    // timer is replaced instead of changed.
    if (m_timer) m_timer->removeFromParent();
    m_timer = charMap(treasure::digitFont(phase), 11, 14, "");
    m_timer->setPosition({win.width - 25, win.height / 2 + 86});
    m_timer->setVisible(visible);
    addChild(m_timer, 2);
    // Must come before the panel's timer label is touched below: the panel replaces that label
    // here, and text or visibility set on the old one would be lost.
    if (panel) panel->timing(phase);
    if (phase == 3) {
        m_timer->setVisible(false);
        if (panel && panel->timerLabel()) panel->timerLabel()->setVisible(false);
        return;
    }
    m_timer->setString(std::to_string(m_seconds));
    m_timer->setVisible(true);
    m_state->setPosition({win.width - 70, win.height / 2 + 88});
    if (panel && panel->timerLabel()) {
        panel->timerLabel()->setString(std::to_string(m_seconds));
        panel->timerLabel()->setVisible(true);
    }
    // The key lets runTime() stop this schedule by itself once the count has run out.
    schedule([this](float) { runTime(); }, 1.f, static_cast<unsigned>(m_seconds), 1.f, kTimingKey);
}

// Writes the seconds first and lowers them afterwards. From 4, the first tick writes the 4 that
// timing() already shows, then come 3, 2, 1 and 0; after that m_seconds is -1 and a further tick
// would unschedule itself.
void guessButton::runTime() {
    if (m_seconds < 0) {
        unschedule(kTimingKey);
        return;
    }
    if (m_timer) m_timer->setString(std::to_string(m_seconds));
    if (guessTreasureLayer* panel = treasure::openPanel()) {
        if (eng::Label* timer = panel->timerLabel()) {
            timer->setString(std::to_string(m_seconds));
            // Ends the previous tick's show-wait-hide sequence, whose late Hide could otherwise
            // blank the new number. The panel's timer thus blinks, visible for 0.8 s after a tick,
            // while the button's own timer stays lit.
            timer->stopAllActions();
            timer->runAction(eng::Sequence::create(eng::Show::create(), eng::DelayTime::create(0.8f),
                                                   eng::Hide::create()));
        }
    }
    m_seconds -= 1;
}

void guessButton::setStr() {
    const std::vector<int>& history = GameCenter::getInstance()->m_history1;
    // History entries are one higher than the number on display: a front entry of 7 shows as 6. An
    // empty history leaves the old text.
    if (!history.empty() && m_label) m_label->setString(std::to_string(history.front() - 1));
}

void guessButton::menuShowGTCallback(eng::Ref*) {
    // Passing the current phase lets the panel open in step with the button.
    GameCenter::getInstance()->showGTLayer(m_phase);
}

// ---- Wheel ----

bool guessTreasureTurnTable::init() {
    if (!eng::Sprite::init()) return false;
    // The section positions must be ready before init(face) places numbers or pictures on them.
    setPosBaseAttr();
    addChild(eng::Sprite::create("res/UI/GuessTurntable.png"));
    m_pointer = eng::Sprite::createWithSpriteFrameName("ppointer.png");
    // A missing sprite frame gives null; an empty sprite takes its place so that the wheel can
    // still turn m_pointer and run the steps that follow the spin.
    if (!m_pointer) m_pointer = eng::Sprite::create();
    addChild(m_pointer, 4);
    m_light = eng::Sprite::create("res/UI/dddiallight1.png");
    m_light->setAnchorPoint({0.5f, 0.5f});
    // Invisible until showSign() fades it in over the winning section.
    m_light->setOpacity(0);
    addChild(m_light);
    return true;
}

// Places the sections on a circle, 60 degrees apart, using the sine and cosine of 60 degrees. With
// a radius of 100, section 0 lies at about (-86.6, 50), section 1 at (0, 100) and section 2 at
// (86.6, 50); sections 3 to 5 mirror them below the centre.
void guessTreasureTurnTable::setPosBaseAttr() {
    const float s = static_cast<float>(m_radius * 0.8660254);
    const float c = static_cast<float>(m_radius * 0.5);
    const float r = static_cast<float>(m_radius);
    const eng::Vec2 xy[kSections] = {{-s, c}, {0, r}, {s, c}, {s, -c}, {0, -r}, {-s, -c}};
    for (int i = 0; i < kSections; ++i) m_positions[i] = xy[i];
}

// Translates a result index into the section where it is drawn: 0 is section 5, 1 is section 3, 5
// is section 0. Each index has its own section, and one out of range gives -1, which goRotate()
// takes as no spin.
int guessTreasureTurnTable::sectionOf(int resultIndex) {
    static const int kMap[kSections] = {5, 3, 1, 4, 2, 0};
    return resultIndex >= 0 && resultIndex < kSections ? kMap[resultIndex] : -1;
}

// Null when the wheel's parent is not a betting panel, so the wheel can also stand elsewhere;
// callers check before using it.
guessTreasureLayer* guessTreasureTurnTable::panel() const {
    return dynamic_cast<guessTreasureLayer*>(getParent());
}

// Draws the six sections of a face. It can be called again for the next face, because setNumber()
// and setImage() remove what a section held before. A face outside 1 to 20, such as the -1 the
// panel passes when the settings have no "cb_seq", leaves the wheel as it is.
void guessTreasureTurnTable::init(int face) {
    if (face < 1 || face > 20) return;
    for (int i = 0; i < kSections; ++i) {
        if (face == 1) {
            char file[32];
            std::snprintf(file, sizeof file, "res/UI/JP-0%d.png", i + 1);
            setImage(i, file);
            continue;
        }
        const std::string text = kFaces[face][i];
        if (text[0] == 'x') {
            // The sheet has no letter x; its sign is the glyph after '9'. "x12" is therefore
            // written as ":12".
            setNumber(i, ":" + text.substr(1), TURNTABLE_YELLOW);
        } else if (text == "up") {
            setImage(i, "res/fonts/redup.png");
        } else {
            setNumber(i, text, faceColour(face, std::atoi(text.c_str())));
        }
    }
}

void guessTreasureTurnTable::setNumber(int section, const std::string& text, TURNTABLEFONTCOLOR colour) {
    if (section < 0 || section >= kSections) return;
    // The wheel keeps one node per section; the old one has to go before its pointer is
    // overwritten, or it would stay visible underneath.
    if (m_sectionNodes[section]) m_sectionNodes[section]->removeFromParent();
    eng::Label* label = charMap(getColorResource(colour), 22, 25, text);
    label->setPosition(m_positions[section]);
    label->setRotation(static_cast<float>(m_angles[section]));
    addChild(label, 2);
    m_sectionNodes[section] = label;
}

void guessTreasureTurnTable::setImage(int section, const std::string& file) {
    if (section < 0 || section >= kSections) return;
    if (m_sectionNodes[section]) m_sectionNodes[section]->removeFromParent();
    eng::Sprite* picture = eng::Sprite::create(file);
    picture->setPosition(m_positions[section]);
    picture->setRotation(static_cast<float>(m_angles[section]));
    addChild(picture, 2);
    m_sectionNodes[section] = picture;
}

// Changes the face after 2.5 s. The face is kept in the member and not in the callback, so if this
// is called twice within that time, both callbacks draw the later face.
void guessTreasureTurnTable::delayInit(int face) {
    m_face = face;
    runAction(
        eng::Sequence::create(eng::DelayTime::create(2.5f), eng::CallFunc::create([this] { callFunC(); })));
}

// The panel's earnings and money labels are refreshed together with the new face, so they keep
// their old text during the delay.
void guessTreasureTurnTable::callFunC() {
    if (guessTreasureLayer* p = panel()) {
        p->setEarningsNumber();
        p->setMoneyTable();
    }
    init(m_face);
}

// Turns the pointer to the section of a result, slowly at the start and the end, over 13 s. The
// chain goes on by itself through showSign() to showFishNetContext().
void guessTreasureTurnTable::goRotate(int resultIndex) {
    const int section = sectionOf(resultIndex);
    if (section < 0 || !m_pointer) return;
    // Stored before the spin starts, because showSign() reads it when the spin ends.
    m_resultSection = section;
    // 10800 degrees are 30 full turns, so they add motion without changing the direction in which
    // the pointer stops.
    m_pointer->runAction(eng::Sequence::create(eng::EaseSineInOut::create(eng::RotateTo::create(
                                                   13.f, static_cast<float>(m_angles[section] + 10800))),
                                               eng::CallFunc::create([this] { showSign(); })));
}

void guessTreasureTurnTable::showSign() {
    if (!m_light) return;
    m_light->setRotation(static_cast<float>(m_angles[m_resultSection]));
    m_light->runAction(
        eng::Sequence::create(threeFlashes(), eng::CallFunc::create([this] { showFishNetContext(); })));
}

// Shows how many nets were cast and fish caught, once the light has finished flashing. Without a
// panel or without a net cast there is no board.
void guessTreasureTurnTable::showFishNetContext() {
    guessTreasureLayer* p = panel();
    if (!p || p->m_netsCast == 0) return;
    // The board has no timer of its own; it stays until the next result replaces it here.
    if (m_netResult) m_netResult->removeFromParent();
    eng::Sprite* board = eng::Sprite::create("res/UI/Castbg.png");
    addChild(board, 10);
    m_netResult = board;
    // The first picture needs more fish than nets: 5 nets with 6 fish give it, 5 with 5 give the
    // second.
    eng::Sprite* verdict = eng::Sprite::create(p->m_netsCast < p->m_fishCaught ? "res/UI/Castbg-01.png"
                                                                               : "res/UI/Castbg-02.png");
    verdict->setAnchorPoint({0.5f, 0.5f});
    verdict->setPosition({100, 120});
    board->addChild(verdict);
    auto line = [&](const char* key, long long value, eng::Vec2 at) {
        const char* format = GameText::getInstance()->getText(key);
        std::string text = StringHelper::FormatOne(format, value);
        // If formatting yields nothing, the bare number is still shown.
        if (text.empty()) text = std::to_string(value);
        eng::Label* label = eng::Label::createWithSystemFont(text, kFont, 16);
        label->setHorizontalAlignment(eng::TextHAlignment::CENTER);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(at);
        board->addChild(label, 3);
    };
    line("fishing_treasure_nets", p->m_netsCast, {100, 80});
    line("fishing_treasure_fish", p->m_fishCaught, {100, 50});
}

// ---- Betting panel ----

guessTreasureLayer* guessTreasureLayer::create() {
    // Reuses a pooled panel if there is one. Its init() does not run again, so labels, chips and
    // the chosen target are those of its last use until init(phase) and the other setters renew
    // them. A pooled object of another type leads to a new panel.
    Pool* pool = Pool::getInstance();
    if (pool->hasObject(kPoolKey)) {
        if (auto* panel = dynamic_cast<guessTreasureLayer*>(pool->getFromPool(kPoolKey))) {
            // Needed because the close button hides the panel and the pool does not show it again.
            panel->setVisible(true);
            return panel;
        }
    }
    return eng::createRef<guessTreasureLayer>();
}

// Builds the parts that last as long as the panel. The state picture and the timer are missing
// here, since their look depends on the phase; timing() makes them.
bool guessTreasureLayer::init() {
    if (!eng::LayerColor::init()) return false;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    auto picture = [this](const char* file, eng::Vec2 at, int z) {
        eng::Sprite* sprite = eng::Sprite::create(file);
        sprite->setPosition(at);
        addChild(sprite, z);
        return sprite;
    };
    picture("res/UI/s03.png", {w / 2, h / 2}, 0)->setAnchorPoint({0.5f, 0.5f});
    picture("res/UI/usercoin.png", {w / 2, 50}, 0);
    const std::string name =
        COMMON::getNameCB(COMMON::getStrValue(GameCenter::getInstance()->m_player, "name"));
    eng::Label* player = eng::Label::createWithSystemFont(name, "Arial", 10);
    player->setAnchorPoint({0, 0.5f});
    player->setPosition({w / 2 - 90, 50});
    addChild(player, 0);
    m_money = charMap("res/UI/timenum-03.png", 11, 14, "");
    m_money->setPosition({w / 2 + 65, 50});
    addChild(m_money, 3);
    m_earningsLabel = charMap("res/fonts/profit-01.png", 15, 23, "");
    m_earningsLabel->setPosition({w / 2 - 220, 90});
    addChild(m_earningsLabel, 3);
    picture("res/UI/Bettingbotton.png", {w / 2 + 210, h / 2 + 10}, 0);
    for (int k = 0; k < kTargets; ++k) {
        m_betLabels[k] = charMap("res/UI/timenum-03.png", 11, 14, "");
        // Rows lie 52 apart, the same step setImage() uses for chips, so a target's total and its
        // chips stay in line.
        m_betLabels[k]->setPosition({w / 2 + 210, h - 113 - 52.f * static_cast<float>(k)});
        addChild(m_betLabels[k], 3);
    }
    static const char* const kTargetPictures[kTargets][2] = {
        {"res/UI/Betting06-01.png", "res/UI/Betting06-02.png"},
        {"res/UI/Betting05-01.png", "res/UI/Betting05-02.png"},
        {"res/UI/Betting04-01.png", "res/UI/Betting04-02.png"},
        {"res/UI/Betting03-01.png", "res/UI/Betting03-02.png"},
        {"res/UI/Betting02-01.png", "res/UI/Betting02-02.png"},
        {"res/UI/Betting01-01.png", "res/UI/Betting01-02.png"},
        {"res/UI/Cast-01.png", "res/UI/Cast-02.png"}};
    std::vector<eng::MenuItem*> targets;
    for (int t = 0; t < kTargets; ++t) {
        // Targets are numbered from 1 in bets and in the lookups below, while the arrays start at
        // 0. The callback captures its own copy of the number.
        const int target = t + 1;
        m_targetButtons[t] = eng::MenuItemImage::create(kTargetPictures[t][0], kTargetPictures[t][1],
                                                        [this, target](eng::Ref*) { chooseTarget(target); });
        // Targets stay disabled until init(phase) or a later setTargetsEnabled() finds that
        // betting is possible.
        m_targetButtons[t]->setEnabled(false);
        targets.push_back(m_targetButtons[t]);
    }
    eng::Menu* targetMenu = eng::Menu::createWithArray(targets);
    targetMenu->alignItemsVerticallyWithPadding(0);
    targetMenu->setPosition({w / 2 + 210, h / 2 - 22});
    addChild(targetMenu, 2);
    static const char* const kUnitPictures[kUnits][2] = {{"res/UI/Bait01-01.png", "res/UI/Bait01-02.png"},
                                                         {"res/UI/Bait02-01.png", "res/UI/Bait02-02.png"},
                                                         {"res/UI/Bait03-01.png", "res/UI/Bait03-02.png"},
                                                         {"res/UI/Bait04-01.png", "res/UI/Bait04-02.png"}};
    std::vector<eng::MenuItem*> units;
    for (int u = 0; u < kUnits; ++u) {
        m_unitButtons[u] = eng::MenuItemImage::create(kUnitPictures[u][0], kUnitPictures[u][1],
                                                      [this, u](eng::Ref*) { chooseUnit(u); });
        units.push_back(m_unitButtons[u]);
    }
    m_repeat = eng::MenuItemImage::create("res/UI/Repeat-01.png", "res/UI/Repeat-02.png",
                                          [this](eng::Ref* sender) { menuButton11Callback(sender); });
    // The repeat button joins the units' menu as its last item so that the row is aligned as a
    // whole.
    units.push_back(m_repeat);
    eng::Menu* unitMenu = eng::Menu::createWithArray(units);
    unitMenu->alignItemsHorizontallyWithPadding(7);
    unitMenu->setPosition({w / 2, h / 2 - 150});
    addChild(unitMenu, 2);
    picture("res/UI/Record.png", {w / 2 - 220, h / 2 + 30}, 1);
    picture("res/UI/Profit.png", {w / 2 - 220, h / 2 - 130}, 1);
    for (int i = 0; i < 24; ++i) {
        m_history[i] = charMap("res/UI/Record-01.png", 33, 16, "");
        // Three columns and eight rows, filled from left to right. Cell 4 is column 1 of row 1, at
        // w / 2 - 220 and h / 2 + 98.
        m_history[i]->setPosition(
            {w / 2 - 255 + 35.f * static_cast<float>(i % 3), h / 2 + 115 - 17.f * static_cast<float>(i / 3)});
        addChild(m_history[i], 2);
    }
    for (int k = 0; k < 6; ++k) {
        // The text only holds the place until updateImage() writes the real counts.
        m_percent[k] = eng::Label::createWithSystemFont("1\n%", "Arial", 13);
        m_percent[k]->setPosition({w / 2 - 270 + 20.f * static_cast<float>(m_percentOffsets[k]), h / 2 - 65});
        addChild(m_percent[k], 3);
    }
    eng::MenuItemImage* close = eng::MenuItemImage::create(
        "res/UI/X.png", "res/UI/X.png", [this](eng::Ref* sender) { menuXCallback(sender); });
    eng::Menu* closeMenu = eng::Menu::create(close);
    closeMenu->setPosition({w - 70, h - 22});
    // One level above the wheel and the flash of changeSceneAnimation(), both at 30, so the close
    // button is drawn over them.
    addChild(closeMenu, 31);
    m_wheel = guessTreasureTurnTable::create();
    m_wheel->setPosition({w / 2, h / 2});
    addChild(m_wheel, 30);
    const rapidjson::Value& settings = GameCenter::getInstance()->m_roomSettings;
    const int face =
        settings.IsObject() && settings.HasMember("cb_seq") ? COMMON::getIntValue(settings, "cb_seq") : -1;
    m_wheel->init(face);
    m_pendingStake = 0;
    return true;
}

void guessTreasureLayer::onEnter() {
    eng::LayerColor::onEnter();
    m_dimmer.enter(this);
}

void guessTreasureLayer::onExit() {
    // After a close by the button this is a second call, since menuXCallback() stops the listening
    // when it hides the panel.
    m_dimmer.stopListening();
    eng::LayerColor::onExit();
}

// Sets the panel up for an opening in the given phase: marks it active, picks the default unit,
// fills the histories, decides whether targets can be tapped and refreshes the amounts. init()
// must have run before, as it creates the labels and buttons used here.
void guessTreasureLayer::init(int phase) {
    SystemConst::getInstance()->m_treasurePanelActive = true;
    // The same choice in two countings: setCostGray() takes an index from 0, m_unit a number from
    // 1, so index 1 is unit 2.
    setCostGray(1);
    m_unit = 2;
    updateImage();
    guessButton* button = onScreenButton();
    // The button's timer is hidden in phase 3, so its visibility tells whether a countdown runs.
    // Without a button on screen, the room's status alone decides.
    const bool counting = !button || (button->getTimerLabel() && button->getTimerLabel()->isVisible());
    setTargetsEnabled(bettingOpen() && counting);
    timing(phase);
    setEarningsNumber();
    setMoneyTable();
}

// Changes the picture and the digit sheet for a phase but counts nothing itself; the seconds come
// from the guess button.
void guessTreasureLayer::timing(int phase) {
    if (phase < 0 || phase >= treasure::kPhases) return;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    if (!m_state) {
        m_state = eng::Sprite::create(treasure::statePicture(phase));
        m_state->setPosition({win.width / 2 - 10, win.height - 40});
        addChild(m_state, 2);
    } else {
        m_state->setTexture(treasure::statePicture(phase));
    }
    // The text is carried over because a new sheet means a new label.
    const std::string text = m_timer ? m_timer->getString() : std::string();
    if (m_timer) m_timer->removeFromParent();
    m_timer = charMap(treasure::digitFont(phase), 11, 14, text);
    m_timer->setPosition({win.width / 2 + 35, win.height - 41});
    addChild(m_timer, 2);
    // Hidden until the guess button shows it, either in its own timing() or with its next tick.
    m_timer->setVisible(false);
}

void guessTreasureLayer::setTargetsEnabled(bool on) {
    m_targetsEnabled = on;
    for (eng::MenuItemImage* button : m_targetButtons) {
        if (button) button->setEnabled(on);
    }
}

// Leaves the unit with this index in full colour and greys the others; an index that matches none
// greys them all.
void guessTreasureLayer::setCostGray(int unitIndex) {
    for (int u = 0; u < kUnits; ++u) {
        if (!m_unitButtons[u]) continue;
        m_unitButtons[u]->setColor(u == unitIndex ? eng::Color3B(255, 255, 255)
                                                  : eng::Color3B(125, 125, 125));
    }
}

void guessTreasureLayer::setRepeatColor(bool on) {
    if (!m_repeat) return;
    m_repeat->setEnabled(on);
    m_repeat->setColor(on ? eng::Color3B(255, 255, 255) : eng::Color3B(125, 125, 125));
}

void guessTreasureLayer::setMoneyTable() {
    if (m_money) m_money->setString(std::to_string(mainBullets()));
}

// Mode 0 takes the amount off, mode 1 adds it, and another mode empties the balance whatever the
// amount. The result goes to the player record, the seat and the seat's info box, which must
// agree. The panel's own money label is not touched; setMoneyTable() has to follow for that.
void guessTreasureLayer::updateMoney(int mode, long long amount) {
    long long bullets = mainBullets();
    if (mode == 0) {
        bullets = core::saturatingSub(bullets, amount);
    } else if (mode == 1) {
        bullets = core::saturatingAdd(bullets, amount);
    } else {
        bullets = 0;
    }
    GameCenter* gc = GameCenter::getInstance();
    gc->setPlayerBullet(bullets);
    if (_tRoomUser* seat = gc->getMainUserItem()) {
        seat->balance = bullets;
        if (seat->infoBox) seat->infoBox->setCoinCount(bullets);
    }
}

// Takes a target number from 1, as the bets do, and gives null for one out of range; changNumber()
// relies on that.
eng::Label* guessTreasureLayer::betLabel(int target) const {
    return target >= 1 && target <= kTargets ? m_betLabels[target - 1] : nullptr;
}

eng::MenuItemImage* guessTreasureLayer::targetButton(int target) const {
    return target >= 1 && target <= kTargets ? m_targetButtons[target - 1] : nullptr;
}

// The label's text is itself the running total. After initNumber() it is empty and reads as 0, so
// adding 500 shows "500" and adding 200 more shows "700".
void guessTreasureLayer::changNumber(int target, long long amount) {
    eng::Label* label = betLabel(target);
    if (!label) return;
    const long long current = std::strtoll(label->getString().c_str(), nullptr, 10);
    label->setString(std::to_string(core::saturatingAdd(current, amount)));
}

// Empty text instead of "0" keeps unused targets blank, and changNumber() still reads it as zero.
void guessTreasureLayer::initNumber() {
    for (eng::Label* label : m_betLabels) {
        if (label) label->setString("");
    }
}

// Gains and losses use different digit sheets, so the label is rebuilt at the same place. The sign
// is the glyph for ':', drawn in front of the magnitude: -250 becomes ":250" in the second sheet.
void guessTreasureLayer::setEarningsNumber() {
    if (!m_earningsLabel) return;
    const eng::Vec2 at = m_earningsLabel->getPosition();
    m_earningsLabel->removeFromParent();
    const bool negative = m_earnings < 0;
    // Negating the lowest signed value would overflow. Unsigned subtraction wraps instead and
    // gives its true magnitude, 9223372036854775808.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(m_earnings)
                                                  : static_cast<unsigned long long>(m_earnings);
    m_earningsLabel = charMap(negative ? "res/fonts/profit-02.png" : "res/fonts/profit-01.png", 15, 23,
                              ":" + std::to_string(magnitude));
    m_earningsLabel->setPosition(at);
    addChild(m_earningsLabel, 3);
}

void guessTreasureLayer::updateImage() {
    GameCenter* gc = GameCenter::getInstance();
    // The grid is filled only from a full 24 entries; with fewer, the cells keep their text. The
    // order is reversed, so cell 0 shows entry 23 and the last cell shows the front one, less 1 as
    // in the button's setStr().
    if (gc->m_history1.size() >= 24) {
        for (int i = 0; i < 24; ++i) m_history[i]->setString(std::to_string(gc->m_history1[23 - i] - 1));
    }
    for (int k = 0; k < 6; ++k) {
        int count = 0;
        // Counts the entries equal to k + 1. The count is printed directly as the percentage,
        // which presumes a list of 100 entries.
        for (int v : gc->m_history2) count += v == k + 1;
        m_percent[k]->setString(std::to_string(count) + "\n%");
    }
}

eng::Vec2 guessTreasureLayer::getPosRandom() {
    return {static_cast<float>(COMMON::randomNumber(80)), static_cast<float>(COMMON::randomNumber(26))};
}

// Drops a chip of the given unit near a target, both numbered from 1; other numbers are ignored.
// The random offset spreads the chips so that they do not all cover one another. For target 3 the
// height starts at h / 2 + 125 - 104 = h / 2 + 21.
void guessTreasureLayer::setImage(int unit, int target) {
    if (unit < 1 || unit > kUnits || target < 1 || target > kTargets) return;
    static const char* const kChips[kUnits] = {"res/UI/Cost01.png", "res/UI/Cost02.png", "res/UI/Cost03.png",
                                               "res/UI/Cost04.png"};
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 d = getPosRandom();
    eng::Sprite* chip = eng::Sprite::create(kChips[unit - 1]);
    chip->setPosition(
        {win.width / 2 + 180 + d.x, win.height / 2 + 125 - 52.f * static_cast<float>(target - 1) + d.y});
    addChild(chip, 3);
    std::deque<eng::Sprite*>& chips = m_chips[target - 1];
    chips.push_back(chip);
    // Keeps the chips on a target within the limit: the one that goes over it pushes out the
    // oldest.
    if (chips.size() > kChipsPerTarget) setImage1(chips);
}

void guessTreasureLayer::setImage1(std::deque<eng::Sprite*>& chips) {
    if (chips.empty()) return;
    eng::Sprite* oldest = chips.front();
    // The queue holds plain pointers while the panel owns the sprites, so a chip has to leave
    // both; one removed from the panel alone would leave a dangling entry.
    chips.pop_front();
    if (oldest) oldest->removeFromParent();
}

void guessTreasureLayer::chooseTarget(int target) {
    m_target = target;
    // The last target accepts only unit 4. With another unit a tip appears and nothing is sent,
    // though the target stays chosen.
    if (target == kTargets && m_unit != 4) {
        GameCenter::getInstance()->showTips(3);
        return;
    }
    betMsg();
}

void guessTreasureLayer::chooseUnit(int index) {
    setCostGray(index);
    // From the button's index to the unit number used in bets: index 3 is unit 4, the one the last
    // target asks for.
    m_unit = index + 1;
}

// Sends the chosen target and unit as one bet. A closed round shows a tip, while a missing choice
// or a bet still waiting for its answer ends the call silently.
void guessTreasureLayer::betMsg() {
    SystemConst* sc = SystemConst::getInstance();
    if (!bettingOpen()) {
        GameCenter::getInstance()->showTips(7);
        return;
    }
    if (m_target < 1 || m_unit < 1 || !sc->m_treasureBetAnswered) return;
    // Cleared before sending, so further taps are dropped until the flag is true again and single
    // bets go out one at a time.
    sc->m_treasureBetAnswered = false;
    POSTOFFICECB::Send_cb_bet(m_target, m_unit);
}

// Sends the recorded bets again, one message per count: a count of 3 for target 2 and unit 1 sends
// (2, 1) three times. It goes past betMsg(), whose answer flag would let only the first through.
void guessTreasureLayer::betMsgs() {
    for (int t = 1; t <= kTargets; ++t) {
        for (int u = 1; u <= kUnits; ++u) {
            for (int n = 0; n < m_betCounts[t - 1][u - 1]; ++n) POSTOFFICECB::Send_cb_bet(t, u);
        }
    }
}

void guessTreasureLayer::menuButton11Callback(eng::Ref*) {
    m_repeatUsed = true;
    // Disabled before the bets go out, so a second tap cannot send the whole set again.
    setRepeatColor(false);
    betMsgs();
}

void guessTreasureLayer::changeSceneAnimation() {
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    eng::ClippingNode* clip = eng::ClippingNode::create(eng::Sprite::create("res/UI/Mask-03.png"));
    clip->setPosition({win.width / 2, win.height / 2});
    eng::Sprite* white = eng::Sprite::create("res/white.png");
    white->setOpacity(0);
    clip->addChild(white);
    addChild(clip, 30);
    eng::FiniteTimeAction* flash =
        eng::Sequence::create(eng::FadeIn::create(0.03f), eng::DelayTime::create(0.2f),
                              eng::FadeOut::create(0.03f), eng::DelayTime::create(0.2f));
    white->runAction(eng::Sequence::create(eng::Repeat::create(flash, 2),
                                           eng::CallFunc::create([clip] { clip->removeFromParent(); })));
}

void guessTreasureLayer::removeTarget() {}

void guessTreasureLayer::actionVisibleT() {
    if (m_timer) m_timer->setVisible(true);
}

void guessTreasureLayer::actionVisibleF() {
    if (m_timer) m_timer->setVisible(false);
}

// Closes the panel by hiding it, not by removing it, and tells the server. With the open flag
// cleared, openPanel() returns null and the countdown no longer reaches the panel.
void guessTreasureLayer::menuXCallback(eng::Ref*) {
    NetWorkWorker::postMessage("{\"jobType\":\"GuessBox\",\"jobData\":{\"flag\":\"false\"}}");
    SystemConst* sc = SystemConst::getInstance();
    sc->m_treasurePanelOpen = false;
    sc->m_treasurePanelActive = false;
    setVisible(false);
    POSTOFFICECB::Send_cb_status(false);
    // A hidden panel is still in the scene, so onExit() does not run at this point and the
    // listening has to be stopped here.
    m_dimmer.stopListening();
}

void guessTreasureLayer::onRemove() {
    // The parent may hold the last reference. Without this one, removeFromParent() could destroy
    // the panel before its actions are stopped and it is put in the pool.
    eng::RefPtr<guessTreasureLayer> keep(this);
    removeFromParent();
    stopAllActions();
    Pool::getInstance()->putInPool(this, m_poolKey);
}
