/*
 * Creates the cannon, info box and name box of a seat, handles changes of the cannon's value, and
 * starts the guess-pearl box and the turtle. A seat number is first turned into a display
 * position, which selects the colour and the layout; the finished boxes are entered in SystemConst
 * under the seat number. Inside UserBox a change of value moves an index into the value list, and
 * changeGunTower then brings the label, gun and flame into line. The box at position 0 also
 * reports its changes to GameCenter.
 */
#include "fishing/play/UserLayer.h"

#include <cstdio>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/UserChatBox.h"
#include "fishing/play/UserInfoBox.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr int kFireFlashTag = 78;

// A sprite showing the frame (empty when the frame is not loaded).
eng::Sprite* frameSprite(const std::string& name) {
    eng::Sprite* s = eng::Sprite::create();
    s->setSpriteFrame(name);
    return s;
}

// A square window counts as landscape.
bool landscape() {
    const eng::Size s = eng::Director::getInstance()->getWinSize();
    return s.width >= s.height;
}

// Gives null for a position outside the table, which the callers must check. The pointer refers
// into SystemConst's own list, so it should not be kept.
const _tSystemGunAttr* layoutOf(int position) {
    const auto& layout = SystemConst::getInstance()->m_seatLayout;
    return position >= 0 && position < static_cast<int>(layout.size()) ? &layout[position] : nullptr;
}

}  // namespace

// ---- UserBox ----

UserBox* UserBox::create(const std::string& colour) {
    return eng::createRef<UserBox>(colour);
}

bool UserBox::init(const std::string& colour) {
    if (!eng::Sprite::init()) return false;
    m_colour = colour;
    // Guns and flames are filled in step, so the same index, the gun type minus 1, fits both
    // lists.
    for (int i = 1; i <= 4; ++i) {
        eng::Sprite* gun = frameSprite("gun" + std::to_string(i) + ".png");
        gun->setPosition({0, 15});
        gun->setVisible(i == 1);
        addChild(gun, 1);
        m_guns.push_back(gun);
        eng::Sprite* flame = frameSprite("Flame" + std::to_string(i) + ".png");
        flame->setPosition({0, 15});
        flame->setOpacity(0);
        addChild(flame, 2);
        m_flames.push_back(flame);
    }
    m_flame = m_flames[0];
    const auto& values = SystemConst::getInstance()->m_setting._valueList;
    m_gunValues.assign(values.begin(), values.end());
    m_base = frameSprite(colour + "_ui1.png");
    addChild(m_base, 0);
    auto item = [](const std::string& normal, const std::string& selected, const std::string& disabled,
                   eng::MenuItem::ccMenuCallback callback) {
        return eng::MenuItemSprite::create(frameSprite(normal), frameSprite(selected), frameSprite(disabled),
                                           std::move(callback));
    };
    m_plus = item(colour + "_button2.png", colour + "_button22.png", colour + "_button1.png",
                  [this](eng::Ref*) { gunPlus(); });
    m_minus = item(colour + "_button1.png", colour + "_button12.png", colour + "_button2.png",
                   [this](eng::Ref*) { gunMinus(); });
    m_typeBadge = frameSprite("bulletType.png");
    addChild(m_typeBadge, 3);
    m_valueLabel = eng::Label::createWithCharMap("res/fonts/num05.png", 17, 20, '0');
    // Relies on the value list copied above; with an empty list it shows 0.
    m_valueLabel->setString(std::to_string(getGunValue()));
    m_valueLabel->setAnchorPoint({0.5f, 0.5f});
    m_valueLabel->setScale(0.6f);
    addChild(m_valueLabel, 3);
    m_menu = eng::Menu::create(m_minus, m_plus);
    m_menu->alignItemsHorizontallyWithPadding(32);
    m_menu->setPosition({0, 0});
    m_menu->setAnchorPoint({0, 0});
    addChild(m_menu, 4);
    m_luck = eng::Sprite::create("res/UI/luck.png");
    m_luck->setPosition({0, 30});
    m_luck->setOpacity(0);
    addChild(m_luck, 5);
    return true;
}

UserBox::~UserBox() = default;

// Takes radians and turns gun and flame together. An angle of pi/2 gives 90 - 90 = 0 degrees in
// landscape and -90 in portrait.
void UserBox::fireGun(float angle) {
    const float d = angle * kDegreesPerRadian;
    const float rotation = landscape() ? 90.f - d : -d;
    if (eng::Sprite* gun = getNowGunSprite()) gun->setRotation(rotation);
    if (m_flame) m_flame->setRotation(rotation);
}

void UserBox::fireAction() {
    if (!m_flame) return;
    // During rapid fire the previous flash may still be running, so it is stopped and each shot
    // starts its own fade in and out of 0.1 s each.
    m_flame->stopAllActions();
    eng::Action* flash = eng::Sequence::create({eng::FadeIn::create(0.1f), eng::FadeOut::create(0.1f)});
    flash->setTag(kFireFlashTag);
    m_flame->runAction(flash);
}

eng::Sprite* UserBox::getNowGunSprite() const {
    // The gun type counts from 1 and the list from 0. A type outside the list yields null, which
    // the callers check.
    const int i = m_gunType - 1;
    return i >= 0 && i < static_cast<int>(m_guns.size()) ? m_guns[i] : nullptr;
}

eng::Vec2 UserBox::getFireGunFlamePosition() const {
    eng::Sprite* gun = getNowGunSprite();
    return gun ? gun->getPosition() : eng::Vec2{0, 15};
}

int UserBox::getGunValue() const {
    return m_gunIndex >= 0 && m_gunIndex < static_cast<int>(m_gunValues.size()) ? m_gunValues[m_gunIndex] : 0;
}

const std::string& UserBox::valueText() const {
    return m_valueLabel->getString();
}

// Selects the entry equal to the value, or the first entry if none matches: with 10, 20 and 50,
// asking for 30 selects 10. If a value occurs twice, the last one wins. The callback receives the
// value actually selected, not the one asked for.
void UserBox::setGunValue(int value, bool notify) {
    m_gunIndex = 0;
    for (size_t i = 0; i < m_gunValues.size(); ++i)
        if (m_gunValues[i] == value) m_gunIndex = static_cast<int>(i);
    if (notify && m_gunChange) m_gunChange(getGunValue());
    changeGunTower();
}

void UserBox::gunPlus() {
    if (!m_mainSeat || m_gunValues.empty()) return;
    // Wraps from the last value to the first: with three values, index 2 goes to 0. gunMinus wraps
    // the other way, from 0 to 2.
    m_gunIndex = m_gunIndex + 1 >= static_cast<int>(m_gunValues.size()) ? 0 : m_gunIndex + 1;
    if (m_gunChange) m_gunChange(getGunValue());
    changeGunTower();
}

void UserBox::gunMinus() {
    if (!m_mainSeat || m_gunValues.empty()) return;
    m_gunIndex = m_gunIndex == 0 ? static_cast<int>(m_gunValues.size()) - 1 : m_gunIndex - 1;
    if (m_gunChange) m_gunChange(getGunValue());
    changeGunTower();
}

void UserBox::changeGunTower() {
    // The current flame is put out first, because m_flame may point to another sprite at the end
    // and the old one would stay lit.
    if (m_flame) {
        m_flame->stopAllActions();
        m_flame->setOpacity(0);
    }
    const int value = getGunValue();
    m_valueLabel->setString(std::to_string(value));
    int t = GameCenter::getInstance()->getGunTypeByValue(value);
    // Buttons 0 to 3 only, whatever the thresholds say.
    if (t < 0) t = 0;
    if (t > 3) t = 3;
    // t counts from 0 and m_gunType from 1. When the gun stays the same, the new label text is all
    // that was needed.
    if (t + 1 == m_gunType) return;
    eng::Sprite* old = getNowGunSprite();
    // Read from the old gun before the type changes, so that the new gun appears pointing the same
    // way.
    const float rotation = old ? old->getRotation() : 0.f;
    if (old) old->setVisible(false);
    m_guns[t]->setVisible(true);
    m_guns[t]->setRotation(rotation);
    m_gunType = t + 1;
    m_flame = m_flames[t];
}

void UserBox::setButtonStatus(bool on) {
    m_buttonsOn = on;
    m_menu->setVisible(on);
    // Visibility is switched here and opacity in toggleAngel, so the luck picture shows only when
    // both allow it.
    m_luck->setVisible(on);
    const auto& values = SystemConst::getInstance()->m_setting._valueList;
    m_valueLabel->setString(values.empty() ? std::string("0") : std::to_string(values.front()));
    if (!on && m_flame) m_flame->setRotation(0.f);
}

void UserBox::toggleAngel(bool on) {
    // Repeated calls with the same state are ignored, so a running pulse is not restarted.
    if (on == m_luckShown) return;
    m_luckShown = on;
    m_luck->stopActionByTag(kLuckTag);
    if (on) {
        m_luck->setOpacity(255);
        // One pulse lasts 1.6 s: the picture shrinks to 0.5 and fades to 150, then grows to 0.8
        // and returns to full opacity.
        eng::Action* pulse = eng::RepeatForever::create(eng::Sequence::create(
            {eng::Spawn::create({eng::ScaleTo::create(0.8f, 0.5f), eng::FadeTo::create(0.8f, 150)}),
             eng::Spawn::create({eng::ScaleTo::create(0.8f, 0.8f), eng::FadeTo::create(0.8f, 255)})}));
        pulse->setTag(kLuckTag);
        m_luck->runAction(pulse);
    } else {
        m_luck->setOpacity(0);
    }
}

// ---- UserLayer ----

void menuGunValueCallback(int value) {
    // Besides setting the current bullet value this saves it as the last one used, which
    // mainUserGunChange does not do.
    GameCenter* gc = GameCenter::getInstance();
    gc->m_curBulletValue = value;
    gc->saveLastGunValue(value);
}

void UserLayer::setMainBoat(int seat) {
    COMMON::getGunColorSet(seat);
}

int UserLayer::getUserPosition(int seat) const {
    return GameCenter::getInstance()->getUserPosition(seat);
}

std::string UserLayer::getUserColor(int position) const {
    const auto& colours = SystemConst::getInstance()->m_seatColours;
    // A position outside the table gives an empty colour name.
    return position >= 0 && position < static_cast<int>(colours.size()) ? colours[position] : std::string();
}

UserBox* UserLayer::addUserBoad(int seat) {
    SystemConst* sc = SystemConst::getInstance();
    const int position = getUserPosition(seat);
    UserBox* box = UserBox::create(getUserColor(position));
    // Without a layout the box keeps its default place, and its main-seat flag is not set here.
    // That flag decides whether gunPlus and gunMinus react.
    if (const _tSystemGunAttr* layout = layoutOf(position)) {
        box->setPosition(layout->cannonPos);
        box->setAnchorPoint(layout->cannonAnchor);
        box->setRotation(layout->rotation);
        box->setScale(layout->scale);
        box->setMainBoatFlag(layout->isMain);
    }
    if (position == 0) {
        sc->m_mainUserBox = box;
        box->setGunChangeCallback(menuGunValueCallback);
    }
    addChild(box, 2);
    while (static_cast<int>(sc->m_seatBoxes.size()) <= seat) sc->m_seatBoxes.push_back(nullptr);
    // The loop above has padded the list with nulls as far as this seat: seat 2 in an empty list
    // makes three entries. Code reading the list must therefore expect null for seats without a
    // box.
    sc->m_seatBoxes[seat] = box;
    return box;
}

UserInfoBox* UserLayer::addUserInfo(int seat) {
    const int position = getUserPosition(seat);
    UserInfoBox* box = UserInfoBox::create(getUserColor(position));
    box->placeFor(position, layoutOf(position));
    // Starts hidden, like the name box in addUserVip, so showing it is a separate step.
    box->setVisible(false);
    addChild(box, 2);
    SystemConst::getInstance()->m_seatInfoBoxes[seat] = box;
    return box;
}

UserInfoVipBox* UserLayer::addUserVip(int seat) {
    SystemConst* sc = SystemConst::getInstance();
    const int position = getUserPosition(seat);
    UserInfoVipBox* box = UserInfoVipBox::create(getUserColor(position));
    box->placeFor(position, layoutOf(position));
    box->setVisible(false);
    addChild(box, 2);
    while (static_cast<int>(sc->m_seatNameBoxes.size()) <= seat) sc->m_seatNameBoxes.push_back(nullptr);
    sc->m_seatNameBoxes[seat] = box;
    return box;
}

void UserLayer::showGuessPearlBox(int a, int b, int seat, std::function<void()> done) {
    AndroidGuessPearl* box = AndroidGuessPearl::create();
    if (const _tSystemGunAttr* layout = layoutOf(getUserPosition(seat)))
        box->setPosition(layout->secondPoint);
    addChild(box);
    box->onGenerate(a, b, std::move(done));
}

// The order is route, then the given action, then onTurtleDone, and last the turtle's own removal
// step. Without a layout the route is empty, so the given action starts without a swim.
void UserLayer::generateTurtle(int seat, eng::Action* then) {
    m_turtle = TURTLE::create();
    // A turtle from the pool may still be attached to a parent, and a node must not be added
    // twice.
    if (!m_turtle->getParent()) addChild(m_turtle, 1);
    const _tSystemGunAttr* layout = layoutOf(getUserPosition(seat));
    std::vector<eng::Vec2> route = layout ? layout->turtleRoute : std::vector<eng::Vec2>{};
    std::vector<eng::FiniteTimeAction*> steps;
    if (auto* step = dynamic_cast<eng::FiniteTimeAction*>(then)) steps.push_back(step);
    steps.push_back(eng::CallFunc::create([this] { onTurtleDone(); }));
    m_turtle->onGenerate(route, eng::Sequence::create(steps));
}

// Hands the turtle back and forgets it, since the pool may give it to someone else afterwards.
void UserLayer::onTurtleDone() {
    if (m_turtle) m_turtle->onRemove();
    m_turtle = nullptr;
}

void UserLayer::mainUserGunChange(int value) {
    GameCenter::getInstance()->m_curBulletValue = value;
}
