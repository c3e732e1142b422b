/*
 * Places the ball and stretches the progress picture from one stored whole number, the percent,
 * held in 0 to the maximum. Touches, new sizes, a new maximum and a new progress picture all end
 * in setPercent, which redoes the layout from the current content size, so no pixel position is
 * stored. The touch handlers run the Widget handler first, then read the touch point it keeps,
 * then tell the listener. The press state handlers only switch which of three stacked ball sprites
 * is visible.
 */
#include "engine/ui/Slider.h"

#include <cmath>

namespace eng::ui {

Slider* Slider::create() {
    return createRef<Slider>();
}

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType) {
    Slider* s = create();
    if (!s) return nullptr;
    s->loadBarTexture(barTextureName, resType);
    s->loadSlidBallTextureNormal(normalBallTextureName, resType);
    return s;
}

// The five sprites must exist before the first size change or setPercent, since both use them
// without a null check.
bool Slider::init() {
    if (!Widget::init()) return false;
    _barRenderer = Sprite::create();
    _progressBarRenderer = Sprite::create();
    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    _slidBallDisabledRenderer = Sprite::create();
    for (Sprite* s : {_barRenderer, _progressBarRenderer, _slidBallNormalRenderer, _slidBallPressedRenderer,
                      _slidBallDisabledRenderer})
        addProtectedChild(s);
    // Anchored at its left middle, the progress picture grows to the right from x = 0 when
    // setPercent scales it.
    _progressBarRenderer->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    _ignoreSize = true;
    setTouchEnabled(true);
    onPressStateChangedToNormal();
    return true;
}

// An empty name leaves the sprite and the kept name as they were. The kept names let the press
// state handlers tell whether a picture was given, and let a clone load the same pictures.
void Slider::load(Sprite* sprite, std::string& keep, const std::string& file, TextureResType resType) {
    if (file.empty()) return;
    keep = file;
    _resType = resType;
    if (resType == TextureResType::PLIST)
        sprite->setSpriteFrame(file);
    else
        sprite->setTexture(file);
}

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType) {
    load(_barRenderer, _barFile, fileName, resType);
    if (!fileName.empty()) updateContentSizeWithTextureSize(_barRenderer->getContentSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType) {
    load(_progressBarRenderer, _progressFile, fileName, resType);
    // The scale depends on the width of the picture, so a new picture needs it worked out again
    // for the same percent.
    setPercent(_percent);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType resType) {
    loadSlidBallTextureNormal(normal, resType);
    loadSlidBallTexturePressed(pressed, resType);
    loadSlidBallTextureDisabled(disabled, resType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType) {
    load(_slidBallNormalRenderer, _ballNormalFile, normal, resType);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType) {
    load(_slidBallPressedRenderer, _ballPressedFile, pressed, resType);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType) {
    load(_slidBallDisabledRenderer, _ballDisabledFile, disabled, resType);
}

void Slider::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    ignoreContentAdaptWithSize(!enabled);
}

void Slider::setMaxPercent(int maxPercent) {
    // At least 1, because getBallPositionX divides by it.
    _maxPercent = maxPercent > 0 ? maxPercent : 1;
    // Cuts the percent to the new maximum and moves the ball: 80 with a new maximum of 50 becomes
    // 50, at the right end, while 50 with the maximum raised from 100 to 200 moves from the middle
    // to a quarter of the width.
    setPercent(_percent);
}

void Slider::setPercent(int percent) {
    _percent = percent < 0 ? 0 : (percent > _maxPercent ? _maxPercent : percent);
    float x = getBallPositionX();
    float y = _contentSize.height / 2.f;
    // All three balls move together, so a change of press state never makes the ball jump.
    for (Sprite* ball : {_slidBallNormalRenderer, _slidBallPressedRenderer, _slidBallDisabledRenderer})
        ball->setPosition(x, y);
    _progressBarRenderer->setPosition(0.f, y);
    // Scales the picture to end at the ball's centre: with a slider 200 wide at 25 of 100, x is
    // 50, and a picture 80 wide gets the scale 0.625. A picture without width gets 1, which avoids
    // a division by zero.
    _progressBarRenderer->setScaleX(_progressBarRenderer->getContentSize().width > 0.f
                                        ? x / _progressBarRenderer->getContentSize().width
                                        : 1.f);
}

float Slider::getBallPositionX() const {
    return _contentSize.width * static_cast<float>(_percent) / static_cast<float>(_maxPercent);
}

int Slider::percentAt(const Vec2& worldPoint) const {
    if (_contentSize.width <= 0.f) return 0;
    float x = convertToNodeSpace(worldPoint).x;
    // Rounds down: at x = 51 on a width of 200 with maximum 100, 25.5 gives 25, so the maximum is
    // reached only at the right end. The limits are checked while the value is still a float, so a
    // touch far outside is cut before the conversion to int.
    float p = std::floor(x / _contentSize.width * static_cast<float>(_maxPercent));
    return p < 0.f ? 0 : (p > static_cast<float>(_maxPercent) ? _maxPercent : static_cast<int>(p));
}

void Slider::report(EventType type) {
    if (_eventCallback) {
        // Calls a copy, so a listener that sets another listener does not destroy the function
        // while it runs.
        auto callback = _eventCallback;
        callback(this, type);
    }
}

bool Slider::onTouchBegan(Touch* touch, EventTouch* event) {
    // Holds the slider until the handler returns, since a listener may drop the last other
    // reference to it between two reports.
    RefPtr<Slider> keep(this);
    bool taken = Widget::onTouchBegan(touch, event);
    if (taken) {
        setPercent(percentAt(_touchBeganPosition));
        report(EventType::ON_SLIDEBALL_DOWN);
        report(EventType::ON_PERCENTAGE_CHANGED);
    }
    return taken;
}

void Slider::onTouchMoved(Touch* touch, EventTouch* event) {
    RefPtr<Slider> keep(this);
    Widget::onTouchMoved(touch, event);
    setPercent(percentAt(_touchMovePosition));
    // Sent for each move, even when the percent stays the same.
    report(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::onTouchEnded(Touch* touch, EventTouch* event) {
    RefPtr<Slider> keep(this);
    // The percent stays where the last began or moved touch put it; the release point is not read.
    Widget::onTouchEnded(touch, event);
    report(EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, EventTouch* event) {
    RefPtr<Slider> keep(this);
    Widget::onTouchCancelled(touch, event);
    report(EventType::ON_SLIDEBALL_CANCEL);
}

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    _barRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
    // The ball and progress positions come from the width and height, so the same percent is laid
    // out again.
    setPercent(_percent);
}

void Slider::onPressStateChangedToNormal() {
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToPressed() {
    // Without a pressed picture the normal ball stays visible, so the ball does not vanish during
    // a touch. The disabled state falls back in the same way.
    bool pressed = !_ballPressedFile.empty();
    _slidBallNormalRenderer->setVisible(!pressed);
    _slidBallPressedRenderer->setVisible(pressed);
    _slidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToDisabled() {
    bool disabled = !_ballDisabledFile.empty();
    _slidBallNormalRenderer->setVisible(!disabled);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(disabled);
}

void Slider::copySpecialProperties(const Widget* model) {
    auto* s = dynamic_cast<const Slider*>(model);
    if (!s) return;
    _scale9Enabled = s->_scale9Enabled;
    _capInsets = s->_capInsets;
    loadBarTexture(s->_barFile, s->_resType);
    loadProgressBarTexture(s->_progressFile, s->_resType);
    loadSlidBallTextures(s->_ballNormalFile, s->_ballPressedFile, s->_ballDisabledFile, s->_resType);
    // The maximum goes first because setPercent cuts to it: 150 of 200 would become 100 under the
    // default maximum of 100.
    _maxPercent = s->_maxPercent;
    setPercent(s->_percent);
    _eventCallback = s->_eventCallback;
}

}  // namespace eng::ui
