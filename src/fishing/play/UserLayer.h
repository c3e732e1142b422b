// The seats of the play scene (z-order 8): for each of the four seats a cannon (UserBox), an info box
// and a name box, placed by the seat layout of the main player's viewpoint, plus the guess-pearl box
// and the turtle of a seat.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace eng {
class Action;
class Label;
class Menu;
class MenuItemSprite;
}  // namespace eng
class UserInfoBox;
class UserInfoVipBox;
class TURTLE;

// A seat's cannon: four guns (one shown, by gun type), their muzzle flames, the gun value with plus
// and minus (main seat only) and the luck halo.
class UserBox : public eng::Sprite {
public:
    static UserBox* create(const std::string& colour);
    using eng::Sprite::init;
    bool init(const std::string& colour);
    ~UserBox() override;

    // Turns the current gun and flame to the angle (radians, counter-clockwise from the x axis).
    void fireGun(float angle);
    void fireAction();
    eng::Sprite* getNowGunSprite() const;
    // The current gun's place in the cannon's own space.
    eng::Vec2 getFireGunFlamePosition() const;
    int getGunValue() const;
    bool hasGunValues() const { return !m_gunValues.empty(); }
    // The last index holding the value (0 when none); the change callback hears it when notify.
    void setGunValue(int value, bool notify);
    void gunPlus();
    void gunMinus();
    void changeGunTower();
    void setButtonStatus(bool on);
    void setMainBoatFlag(bool on) { m_mainSeat = on; }
    void toggleAngel(bool on);
    void onTouchBtn(eng::Ref*, int) {}
    void setGunChangeCallback(std::function<void(int)> callback) { m_gunChange = std::move(callback); }

    int getGunType() const { return m_gunType; }
    int getGunIndex() const { return m_gunIndex; }
    const std::string& getColour() const { return m_colour; }
    bool isMainSeat() const { return m_mainSeat; }
    bool isLuckShown() const { return m_luckShown; }
    bool getButtonStatus() const { return m_buttonsOn; }
    const std::string& valueText() const;
    eng::Sprite* flame() const { return m_flame; }
    eng::Menu* menu() const { return m_menu; }
    eng::Sprite* luckHalo() const { return m_luck; }
    const std::vector<int>& gunValues() const { return m_gunValues; }

    static constexpr int kLuckTag = 77;

private:
    std::vector<eng::Sprite*> m_guns;
    std::vector<eng::Sprite*> m_flames;
    eng::Sprite* m_flame = nullptr;
    std::vector<int> m_gunValues;
    eng::Sprite* m_base = nullptr;
    eng::MenuItemSprite* m_plus = nullptr;
    eng::MenuItemSprite* m_minus = nullptr;
    eng::Sprite* m_typeBadge = nullptr;
    eng::Label* m_valueLabel = nullptr;
    std::string m_colour;
    int m_gunIndex = 0;
    int m_gunType = 1;
    bool m_mainSeat = false;
    eng::Menu* m_menu = nullptr;
    eng::Sprite* m_luck = nullptr;
    bool m_luckShown = false;
    bool m_buttonsOn = false;
    std::function<void(int)> m_gunChange;
};

class UserLayer : public eng::Sprite {
public:
    ENG_CREATE_FUNC(UserLayer)
    bool init() override { return eng::Sprite::init(); }
    void setMainBoat(int seat);
    int getUserPosition(int seat) const;
    std::string getUserColor(int position) const;
    UserBox* addUserBoad(int seat);
    UserInfoBox* addUserInfo(int seat);
    UserInfoVipBox* addUserVip(int seat);
    // The guess-pearl roller at the seat's second point.
    void showGuessPearlBox(int a, int b, int seat, std::function<void()> done);
    // A turtle along the seat's turtle route, then the action (if any), then its removal.
    void generateTurtle(int seat, eng::Action* then);
    void onTurtleDone();
    int getGunColorSet(int i) const { return i; }
    void addGuessTreasure() {}
    void mainUserGunChange(int value);
    TURTLE* turtle() const { return m_turtle; }

private:
    TURTLE* m_turtle = nullptr;
};

// The main cannon's gun change: the current bullet value, stored for the account.
void menuGunValueCallback(int value);
