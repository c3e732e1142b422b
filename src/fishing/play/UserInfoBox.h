// The boxes next to each seat's cannon: the info box with the seat's bullets, dragon tokens, pearls
// and the energy bar towards the next guess-pearl chance, and the name box with the name, VIP level
// and wealth badge. Boxes of the seats across and beside the main player are mirrored so that they
// open towards the middle while their texts read normally. UserInfoHall is a hall-style name and
// coin plate (nothing builds one in play).
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace eng {
class Label;
class ProgressTimer;
}  // namespace eng
struct _tSystemGunAttr;

class UserInfoBox : public eng::Sprite {
public:
    static UserInfoBox* create(const std::string& colour);
    using eng::Sprite::init;
    bool init(const std::string& colour);

    // Placed at the layout's info box place and mirrored for the display position.
    void placeFor(int position, const _tSystemGunAttr* layout);
    void setInfo(const rapidjson::Value& record, int position);
    void setBulletInfo(const rapidjson::Value& record);
    void setCoinCount(long long n);
    void addCoinCount(long long n);
    void setLongCount(long long n);
    void setPearlCount(long long n);
    void setEnergyProgress(float percent);
    void setLongSize(int from, int to);
    void setCoinSize(int from, int to);
    void removeInfo() {}

    long long getCoinCount() const { return m_coins; }
    long long getLongCount() const { return m_longs; }
    long long getPearlCount() const { return m_pearls; }
    int coinSizeClass() const { return m_coinSize; }
    int longSizeClass() const { return m_longSize; }
    eng::Label* coinLabel() const { return m_coinLabel; }
    eng::Label* longLabel() const { return m_longLabel; }
    eng::Label* pearlLabel() const { return m_pearlLabel; }
    eng::ProgressTimer* energyBar() const { return m_energy; }
    eng::Sprite* energyMarker() const { return m_marker; }
    int displayPosition() const { return m_position; }

    static const float kCoinScales[4];
    static const float kLongScales[3];

private:
    float energyOf(const rapidjson::Value& record) const;

    eng::Label* m_longLabel = nullptr;
    eng::Label* m_pearlLabel = nullptr;
    eng::ProgressTimer* m_energy = nullptr;
    eng::Label* m_coinLabel = nullptr;
    long long m_coins = 0;
    long long m_longs = 0;
    long long m_pearls = 0;
    eng::Sprite* m_marker = nullptr;
    eng::Sprite* m_dragonIcon = nullptr;
    eng::Sprite* m_pearlIcon = nullptr;
    eng::Sprite* m_goldIcon = nullptr;
    int m_colourIndex = 0;
    int m_position = 0;
    int m_longSize = 0;
    int m_coinSize = 0;
};

class UserInfoVipBox : public eng::Layer {
public:
    static UserInfoVipBox* create(const std::string& colour);
    using eng::Layer::init;
    bool init(const std::string& colour);

    void placeFor(int position, const _tSystemGunAttr* layout);
    void setInfo(const rapidjson::Value& record);
    void setUserName(const std::string& name);
    void setVipLevel(long long level);
    void setRichLevel(int level);
    // The name cut to the budget: one-byte characters cost 1, longer ones 2, "..." after a cut.
    static std::string getNameCB(const std::string& name, int budget);
    void removeInfo() {}

    const std::string& getName() const { return m_name; }
    std::string vipText() const;

private:
    eng::Sprite* m_backdrop = nullptr;
    eng::Sprite* m_levelBg = nullptr;
    eng::Label* m_vipLabel = nullptr;
    eng::Sprite* m_badge = nullptr;
    eng::Sprite* m_star = nullptr;
    eng::Label* m_nameLabel = nullptr;
    std::string m_name;
    int m_colourIndex = 0;
};

class UserInfoHall : public eng::Sprite {
public:
    ENG_CREATE_FUNC(UserInfoHall)
    bool init() override;
    // The plate's name label (the node keeps the name too).
    void setName(const std::string& text) override;
    void setCoin(const std::string& text);

private:
    eng::Label* m_coinLabel = nullptr;
    eng::Label* m_nameLabel = nullptr;
};
