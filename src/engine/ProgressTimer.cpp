/*
 * Holds a retained sprite and works out how much of it a percentage shows. The sprite is not a
 * child, so this node passes enter and exit on to it and takes over its content size. The setters
 * clamp their input, which keeps getBarRect() within the content size.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

namespace eng {

namespace {

float clamp01(float v) {
    return std::min(1.f, std::max(0.f, v));
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new (std::nothrow) ProgressTimer();
    if (p && p->initWithSprite(sprite)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (_sprite) _sprite->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == _sprite) return;
    // The new sprite is retained before the old one is released, in case the old one held the last
    // reference to it.
    if (sprite) sprite->retain();
    if (_sprite) {
        if (_sprite->isRunning()) _sprite->onExit();
        _sprite->release();
    }
    _sprite = sprite;
    if (_sprite) {
        setContentSize(_sprite->getContentSize());
        if (_running) _sprite->onEnter();
    }
}

void ProgressTimer::setPercentage(float percentage) {
    _percentage = std::min(100.f, std::max(0.f, percentage));
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y));
}

Rect ProgressTimer::getBarRect() const {
    float alpha = _percentage / 100.f;
    float fx = 1.f - _barChangeRate.x + _barChangeRate.x * alpha;
    float fy = 1.f - _barChangeRate.y + _barChangeRate.y * alpha;
    const Size& s = _contentSize;
    float x = _midpoint.x * (1.f - fx) * s.width;
    float y = _midpoint.y * (1.f - fy) * s.height;
    return Rect(x, y, fx * s.width, fy * s.height);
}

void ProgressTimer::onEnter() {
    Node::onEnter();
    if (_sprite && !_sprite->isRunning()) _sprite->onEnter();
}

void ProgressTimer::onExit() {
    // The sprite leaves before its holder, the reverse of onEnter().
    if (_sprite && _sprite->isRunning()) _sprite->onExit();
    Node::onExit();
}

}  // namespace eng
