// The progress timer: shows a part of a sprite by a percentage (0..100), as a bar or a radial sweep.
// It is a ProgressTarget for ProgressTo / ProgressFromTo. Bar: along each axis the shown fraction is
// 1 - rate + rate x percent / 100 (a rate of 0 shows the whole axis), and the shown span grows from
// the midpoint (0 at the lower edge, 1 at the upper edge, 0.5 from the middle); getBarRect() gives
// it in the sprite's space. Radial: a sweep of percent x 3.6 degrees around the midpoint, clockwise
// (counter-clockwise when reversed).
#pragma once

#include "engine/Node.h"
#include "engine/ProgressTarget.h"
#include "engine/Sprite.h"

namespace eng {

class ProgressTimer : public Node, public ProgressTarget {
public:
    enum class Type { RADIAL, BAR };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;
    std::string getDescription() const override { return "ProgressTimer"; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }
    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    float getPercentage() const override { return _percentage; }
    // Cut into 0..100.
    void setPercentage(float percentage) override;
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }
    bool isReverseDirection() const { return _reverseDirection; }

    Rect getBarRect() const;
    float getRadialAngle() const { return _percentage * 3.6f; }

    void onEnter() override;
    void onExit() override;
    ProgressTimer() = default;

private:
    Sprite* _sprite = nullptr;  // retained; shown through this node, not a child
    Type _type = Type::RADIAL;
    float _percentage = 0.f;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.f, 1.f};
    bool _reverseDirection = false;
};

}  // namespace eng
