/*
 * Builds and updates the plates that show a player's amounts, energy, name, level and badge. init
 * lays each plate out unmirrored, placeFor then moves and flips it for its display position, and
 * the setInfo methods read a JSON record and pass the values to the single setters. The amount
 * setters keep the number beside the label and shrink the label for long numbers. Scales and
 * offsets are changed relative to their current values, so placeFor belongs once after init, and
 * the stored size class must match the scale in effect.
 */
#include "fishing/play/UserInfoBox.h"

#include <cstdio>

#include "core/Saturate.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

eng::Sprite* frameSprite(const std::string& name) {
    eng::Sprite* s = eng::Sprite::create();
    s->setSpriteFrame(name);
    return s;
}

// Any other colour, red included, gives 0. The numbers index kBackdrops in UserInfoVipBox::init,
// so both orders must change together.
int colourIndex(const std::string& colour) {
    if (colour == "green") return 1;
    if (colour == "yellow") return 2;
    if (colour == "blue") return 3;
    return 0;
}

// Multiplies the current scale instead of replacing it, so a negative scale set for mirroring
// keeps its sign when the size changes later.
void scaleBy(eng::Node* node, float x, float y) {
    if (node) node->setScale(node->getScaleX() * x, node->getScaleY() * y);
}

}  // namespace

// Indexed by size class, not sorted by size: 0 is full size, 1 is the smallest and serves the
// longest numbers, 2 and 3 lie between. kLongScales follows the same pattern with three classes.
const float UserInfoBox::kCoinScales[4] = {1.f, 0.7f, 0.8f, 0.9f};
const float UserInfoBox::kLongScales[3] = {1.f, 0.6f, 0.8f};

// ---- UserInfoBox ----

UserInfoBox* UserInfoBox::create(const std::string& colour) {
    return eng::createRef<UserInfoBox>(colour);
}

bool UserInfoBox::init(const std::string& colour) {
    if (!eng::Sprite::init()) return false;
    m_colourIndex = colourIndex(colour);
    eng::Sprite* ui2a = frameSprite(colour + "_ui2.png");
    eng::Sprite* ui2b = frameSprite(colour + "_ui2.png");
    eng::Sprite* ui3 = frameSprite(colour + "_ui3.png");
    eng::Sprite* ui4 = frameSprite(colour + "_ui4.png");
    const eng::Size s2 = ui2a->getContentSize(), s3 = ui3->getContentSize(), s4 = ui4->getContentSize();
    // Centre of the upper row, which rests on top of ui3 with its 5 point margin. With s3 30 high
    // and s2 40 high, ui3 spans 5 to 35 and the row is centred at 30 + 5 + 20 = 55.
    const float rowY = s3.height + 5 + s2.height / 2;
    ui3->setPosition({s3.width / 2 + 10, s3.height / 2 + 5});
    ui2a->setPosition({s2.width / 2 + 10, rowY});
    ui2b->setPosition({1.5f * s2.width + 10, rowY});
    ui4->setPosition({2 * s2.width + 10 + s4.width / 2, rowY});
    for (eng::Sprite* frame : {ui3, ui2a, ui2b, ui4}) addChild(frame, 0);
    m_dragonIcon = frameSprite("long.png");
    m_dragonIcon->setPosition(ui2a->getPosition());
    m_pearlIcon = frameSprite("pearl.png");
    m_pearlIcon->setPosition(ui2b->getPosition());
    m_goldIcon = frameSprite("gold.png");
    m_goldIcon->setAnchorPoint({0, 0.5f});
    m_goldIcon->setPosition({m_goldIcon->getContentSize().width / 2 + 10, s3.height / 2 + 5});
    for (eng::Sprite* icon : {m_dragonIcon, m_pearlIcon, m_goldIcon}) addChild(icon, 1);
    // These counters are anchored at their right edge, so longer numbers grow to the left and stay
    // inside their frame. The coin label below is anchored at the left and grows to the right.
    auto counter = [](eng::Vec2 at) {
        eng::Label* l = eng::Label::createWithCharMap("res/fonts/num05.png", 17, 20, '0');
        l->setString("0");
        l->setAnchorPoint({1, 0.5f});
        l->setPosition(at);
        return l;
    };
    m_longLabel = counter({s2.width + 10, s3.height + 15});
    m_pearlLabel = counter({2 * s2.width + 10, s3.height + 15});
    m_coinLabel = eng::Label::createWithCharMap("res/fonts/fishdeadcoin1.png", 11, 15, '0');
    m_coinLabel->setString("0");
    m_coinLabel->setAnchorPoint({0, 0.5f});
    m_coinLabel->setPosition({m_goldIcon->getContentSize().width + 25, s3.height / 2 + 5});
    for (eng::Label* l : {m_longLabel, m_pearlLabel, m_coinLabel}) addChild(l, 2);
    eng::Sprite* bar = frameSprite("energy.png");
    m_energy = eng::ProgressTimer::create(bar);
    m_energy->setType(eng::ProgressTimer::Type::BAR);
    // A midpoint at the bottom and a change rate in y alone make the bar fill upwards.
    m_energy->setMidpoint({0, 0});
    m_energy->setBarChangeRate({0, 1});
    m_energy->setPosition(ui4->getPosition());
    addChild(m_energy, 3);
    m_marker = frameSprite("energy-02.png");
    m_marker->setPosition(ui4->getPosition());
    // Stays transparent until setEnergyProgress gets a value above 4.
    m_marker->setOpacity(0);
    addChild(m_marker, 4);
    return true;
}

// Call this once per box: the children's scales are multiplied and their places shifted, so a
// second call for positions 1 to 3 would turn the texts back into mirror writing. Position 0 keeps
// the layout's place without mirroring.
void UserInfoBox::placeFor(int position, const _tSystemGunAttr* layout) {
    m_position = position;
    if (layout) {
        setPosition(layout->infoPos);
        setAnchorPoint(layout->infoAnchor);
    }
    // Position 1 flips top to bottom, 2 flips left to right, and 3 does both.
    const bool vertical = position == 1 || position == 3;
    const bool horizontal = position == 2 || position == 3;
    if (!vertical && !horizontal) return;
    const eng::Vec2 p = getPosition();
    setPosition({p.x + (horizontal ? 150.f : 0.f), p.y + (vertical ? 82.f : 0.f)});
    setScale(horizontal ? -1.f : 1.f, vertical ? -1.f : 1.f);
    const float sx = horizontal ? -1.f : 1.f, sy = vertical ? -1.f : 1.f;
    // Flipping these children again cancels the box's own flip, since -1 times -1 is 1, so digits
    // and icons read normally. The marker is not in the list; it is placed by setEnergyProgress,
    // which allows for the flip.
    for (eng::Node* n : std::initializer_list<eng::Node*>{m_dragonIcon, m_pearlIcon, m_longLabel,
                                                          m_pearlLabel, m_coinLabel, m_goldIcon, m_energy})
        scaleBy(n, sx, sy);
    // Once flipped back, a right-anchored label extends to the opposite side of its anchor in the
    // box's coordinates. Shifting it by its width plus 30 brings it back over its frame.
    for (eng::Label* l : {m_longLabel, m_pearlLabel}) {
        const eng::Size size = l->getContentSize();
        l->setPosition({l->getPositionX() - (horizontal ? size.width + 30 : 0.f),
                        l->getPositionY() + (vertical ? m_longLabel->getContentSize().height + 5 : 0.f)});
    }
    // The same effect for the coin row: the label changes its anchor to the other edge, and the
    // icon moves by its own width so that it covers the same stretch of the box as before.
    if (horizontal) {
        m_coinLabel->setAnchorPoint({1, 0.5f});
        m_goldIcon->setPositionX(m_goldIcon->getPositionX() + m_goldIcon->getContentSize().width);
    }
}

// The energy is the part of the current round already used. With a limit of 1000 and 3250 bullets
// used, 250 remain and the result is 25. A limit of zero or less gives 0, which also avoids the
// division by zero, and a negative remainder counts as 0.
float UserInfoBox::energyOf(const rapidjson::Value& record) const {
    const long long limit = GameCenter::getInstance()->getGuessPearLimit();
    const long long used = COMMON::getInt64(record, "use_bullet");
    if (limit <= 0) return 0.f;
    const long long left = used % limit;
    return static_cast<float>(static_cast<double>(left < 0 ? 0 : left) / static_cast<double>(limit) * 100.0);
}

void UserInfoBox::setInfo(const rapidjson::Value& record, int position) {
    // Stored before the energy is set, because the marker's height depends on the position.
    m_position = position;
    setCoinCount(COMMON::getInt64(record, "bullet"));
    setLongCount(COMMON::getInt64(record, "ex"));
    setPearlCount(COMMON::getInt64(record, "pearls"));
    setEnergyProgress(energyOf(record));
}

// The coin count changes only if the record yields an amount under "value"; the energy is
// refreshed either way. Dragon tokens and pearls are left alone.
void UserInfoBox::setBulletInfo(const rapidjson::Value& record) {
    long long value = 0;
    if (COMMON::getAmount(record, "value", value)) setCoinCount(value);
    setEnergyProgress(energyOf(record));
}

void UserInfoBox::setCoinCount(long long n) {
    // Nine digits give class 3, ten give 2, eleven or more give 1. So 2500000000 is drawn at scale
    // 0.8 and 12000000000 at 0.7.
    const int size = n >= 10000000000LL ? 1 : n >= 1000000000LL ? 2 : n >= 100000000LL ? 3 : 0;
    // The old class is needed to work out the change of scale, so it is overwritten only
    // afterwards.
    setCoinSize(m_coinSize, size);
    m_coinSize = size;
    char text[32];
    std::snprintf(text, sizeof text, "%lld", n);
    m_coinLabel->setString(text);
    m_coins = n;
}

// The sum stops at the limit of the type, since plain signed addition could overflow.
void UserInfoBox::addCoinCount(long long n) {
    setCoinCount(core::saturatingAdd(m_coins, n));
}

void UserInfoBox::setLongCount(long long n) {
    // 99 keeps full size, 150 gets class 2 at scale 0.8, and 1000 or more gets class 1 at 0.6.
    const int size = n >= 1000 ? 1 : n < 100 ? 0 : 2;
    setLongSize(m_longSize, size);
    m_longSize = size;
    m_longLabel->setString(std::to_string(n));
    m_longs = n;
}

void UserInfoBox::setPearlCount(long long n) {
    m_pearls = n;
    m_pearlLabel->setString(std::to_string(n));
}

// Applies the ratio of the two scales: from class 2 to 1 it multiplies by 0.7 / 0.8 = 0.875, which
// takes 0.8 to 0.7. Both arguments must be valid indexes into kCoinScales, and from must be the
// class now in effect.
void UserInfoBox::setCoinSize(int from, int to) {
    if (from == to) return;
    const float f = kCoinScales[to] / kCoinScales[from];
    scaleBy(m_coinLabel, f, f);
}

void UserInfoBox::setLongSize(int from, int to) {
    if (from == to) return;
    const float f = kLongScales[to] / kLongScales[from];
    scaleBy(m_longLabel, f, f);
}

void UserInfoBox::setEnergyProgress(float p) {
    // A full bar is shown as empty, in line with energyOf, where a completed round starts again at
    // 0.
    if (p == 100.f) p = 0.f;
    // Ends a tween still running from an earlier update, which would otherwise compete with the
    // new one for the bar.
    m_energy->stopAllActions();
    m_energy->runAction(eng::ProgressTo::create(0.1f, p));
    const eng::Size bar = m_energy->getContentSize();
    const float y0 = m_energy->getPositionY();
    // Height of the fill's edge, measured from the bar's centre. For a bar 105 high at 50 percent
    // this is y0 - 52.5 + 1 + 50 = y0 - 1.5. In boxes flipped top to bottom, up on the screen is
    // down in box coordinates, so the signs swap and the result is y0 + 1.5.
    const float y = m_position == 1 || m_position == 3 ? y0 + bar.height / 2 - 1 - (bar.height - 5) * p / 100
                                                       : y0 - bar.height / 2 + 1 + (bar.height - 5) * p / 100;
    m_marker->setPositionY(y);
    m_marker->setOpacity(p > 4.f ? 175 : 0);
}

// ---- UserInfoVipBox ----

UserInfoVipBox* UserInfoVipBox::create(const std::string& colour) {
    return eng::createRef<UserInfoVipBox>(colour);
}

bool UserInfoVipBox::init(const std::string& colour) {
    if (!eng::Layer::init()) return false;
    static const char* kBackdrops[4] = {"res/UI/red_ui6.png", "res/UI/green_ui6.png", "res/UI/yellow_ui6.png",
                                        "res/UI/blue_ui6.png"};
    m_colourIndex = colourIndex(colour);
    m_backdrop = eng::Sprite::create(kBackdrops[m_colourIndex]);
    m_backdrop->setPosition({10, 10});
    addChild(m_backdrop, 1);
    m_levelBg = eng::Sprite::create("res/catch_fish_playgame_lv_bg.png");
    m_levelBg->setPosition({16, 30});
    addChild(m_levelBg, 4);
    m_vipLabel = eng::Label::createWithSystemFont("L00", "Arial", 18);
    m_vipLabel->setColor({255, 255, 0});
    m_vipLabel->setPosition({42, 18});
    m_vipLabel->setAnchorPoint({0.5f, 0.5f});
    // A child of the level plate, so it moves along when placeFor shifts the plate.
    m_levelBg->addChild(m_vipLabel);
    m_badge = frameSprite("Wealth-01.png");
    m_badge->setPosition({-45, 12});
    addChild(m_badge, 4);
    m_star = frameSprite("Wealthstar-01.png");
    m_star->setPosition({-45, 12});
    addChild(m_star, 4);
    m_nameLabel = eng::Label::createWithSystemFont("User", "Arial", 13);
    m_nameLabel->setPosition({-10, 3});
    m_nameLabel->setAnchorPoint({0, 0.5f});
    addChild(m_nameLabel, 4);
    return true;
}

void UserInfoVipBox::placeFor(int position, const _tSystemGunAttr* layout) {
    if (layout) {
        setPosition(layout->namePos);
        setAnchorPoint(layout->nameAnchor);
        // Scaling both axes by -1 equals a half turn, so with a layout rotation of 180 degrees the
        // two cancel and the text stays upright.
        if (layout->rotation != 0.f) {
            setRotation(layout->rotation);
            setScale(-1.f);
        }
    }
    // Read before the plate is moved, because the badge and star offsets count from its original
    // place. After init this is (16, 30), so position 1 puts the badge at (-34, 18) and then the
    // plate at y = -10.
    const eng::Vec2 L = m_levelBg->getPosition();
    switch (position) {
        case 1:
            setPositionY(getPositionY() - 10);
            m_backdrop->setScaleY(-1.f);
            m_badge->setPosition({L.x - 50, L.y - 12});
            m_star->setPosition({L.x - 50, L.y - 12});
            m_nameLabel->setPositionY(m_nameLabel->getPositionY() + 15);
            m_levelBg->setPositionY(L.y - 40);
            break;
        case 2:
            m_backdrop->setScaleX(-1.f);
            m_badge->setPosition({L.x + 58, L.y - 8});
            m_star->setPosition({L.x + 58, L.y - 8});
            m_levelBg->setPositionX(L.x - 10);
            m_nameLabel->setPositionX(m_nameLabel->getPositionX() - 35);
            break;
        case 3:
            setPositionY(getPositionY() - 10);
            m_backdrop->setScale(-1.f);
            m_badge->setPosition({L.x + 58, L.y - 12});
            m_star->setPosition({L.x + 58, L.y - 12});
            m_levelBg->setPosition({L.x - 10, L.y - 40});
            m_nameLabel->setPosition({m_nameLabel->getPositionX() - 35, m_nameLabel->getPositionY() + 15});
            break;
        default:
            break;
    }
}

void UserInfoVipBox::setInfo(const rapidjson::Value& record) {
    // The type test must come first, since HasMember may be asked only of a JSON object. Without a
    // user name the label reads "null" and the level stays as it was.
    if (record.IsObject() && record.HasMember("user_name")) {
        setUserName(getNameCB(COMMON::getStrValue(record, "user_name"), 12));
        if (record.HasMember("level")) setVipLevel(COMMON::getInt64(record, "level"));
    } else {
        setUserName("null");
    }
}

void UserInfoVipBox::setUserName(const std::string& name) {
    // Names coming from setInfo have already been cut, so getName returns the shortened form.
    m_name = name;
    m_nameLabel->setString(name);
}

void UserInfoVipBox::setVipLevel(long long level) {
    char text[32];
    // Pads to two digits: 7 becomes "L07", while 123 is written in full as "L123".
    std::snprintf(text, sizeof text, "L%02lld", level);
    m_vipLabel->setString(text);
}

std::string UserInfoVipBox::vipText() const {
    return m_vipLabel->getString();
}

// Three levels share a badge, and the star counts within them. Level 7 gives badge 7 / 3 = 2 and
// star 1 + 1 = 2. The badge is held within 1 to 5, and the second modulo keeps the star within 1
// to 3 for negative levels too: -1 gives 3.
void UserInfoVipBox::setRichLevel(int level) {
    int badge = level / 3;
    if (badge < 1) badge = 1;
    if (badge > 5) badge = 5;
    const int star = (level % 3 + 3) % 3 + 1;
    char name[32];
    // Both sprites are replaced, and removing them may destroy them, so their places are saved
    // first. That also preserves what placeFor has set.
    const eng::Vec2 badgeAt = m_badge->getPosition(), starAt = m_star->getPosition();
    m_badge->removeFromParent();
    m_star->removeFromParent();
    std::snprintf(name, sizeof name, "Wealth-0%d.png", badge);
    m_badge = frameSprite(name);
    m_badge->setPosition(badgeAt);
    addChild(m_badge, 5);
    std::snprintf(name, sizeof name, "Wealthstar-0%d.png", star);
    m_star = frameSprite(name);
    m_star->setPosition(starAt);
    addChild(m_star, 5);
}

std::string UserInfoVipBox::getNameCB(const std::string& name, int budget) {
    // This test counts bytes, whereas the loop below counts display cost. With a budget of 12,
    // eight 3-byte characters (24 bytes) are cut to six, each costing 2, followed by the dots.
    if (static_cast<int>(name.size()) <= budget) return name;
    std::string out;
    size_t i = 0;
    while (budget > 0 && i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        size_t length = 1;
        // No UTF-8 character can begin with 0xFE or 0xFF, so copying ends there.
        if (lead >= 0xFE) break;
        if (lead >= 0xFC)
            length = 6;
        else if (lead >= 0xF8)
            length = 5;
        else if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0x80)
            length = 2;
        // A last character whose bytes are incomplete is left out instead of being copied in part.
        if (i + length > name.size()) break;
        out.append(name, i, length);
        budget -= length == 1 ? 1 : 2;
        i += length;
    }
    return out + "...";
}

// ---- UserInfoHall ----

bool UserInfoHall::init() {
    if (!eng::Sprite::init()) return false;
    setSpriteFrame("roombottom-02.png");
    // The width comes from the frame set just above, and the user icon and name are placed by it,
    // so the frame has to be set first.
    const float w = getContentSize().width;
    eng::Sprite* user = frameSprite("user.png");
    user->setAnchorPoint({0, 0.5f});
    user->setPosition({-w / 2 + 25, 0});
    addChild(user);
    eng::Sprite* gold = frameSprite("gold.png");
    gold->setAnchorPoint({0, 0.5f});
    gold->setScale(1.3f);
    gold->setPosition({25, 0});
    addChild(gold);
    m_coinLabel = eng::Label::createWithCharMap("res/fonts/fishdeadcoin.png", 56, 75, '0');
    m_coinLabel->setString("0");
    m_coinLabel->setAnchorPoint({0, 0.5f});
    m_coinLabel->setPosition({100, 0});
    addChild(m_coinLabel, 2);
    // The text box has a fixed size of 350 by 50; the text given here stands until setName
    // replaces it.
    m_nameLabel = eng::Label::createWithSystemFont("用户昵称长度测试199是", "FZY4JW_0", 50, {350, 50});
    m_nameLabel->setAnchorPoint({0, 0.5f});
    m_nameLabel->setPosition({-w / 2 + 100, 0});
    addChild(m_nameLabel, 2);
    return true;
}

void UserInfoHall::setName(const std::string& text) {
    eng::Sprite::setName(text);
    // The check lets the name be set on a node whose label has not been created yet.
    if (m_nameLabel) m_nameLabel->setString(text);
}

// The label's character map starts at '0', so the text should consist of digits.
void UserInfoHall::setCoin(const std::string& text) {
    if (m_coinLabel) m_coinLabel->setString(text);
}
