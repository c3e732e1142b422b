/*
 * Holds a percent, a direction and a sprite with the picture, and works out from them which part
 * of the bar shows. loadTexture fills the sprite and hands its size to the widget, and
 * onSizeChanged keeps the sprite centred. The setters for percent and direction only store,
 * because getShownRect computes its result afresh on each call.
 */
#include "engine/ui/LoadingBar.h"

namespace eng::ui {

LoadingBar* LoadingBar::create() {
    return createRef<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
    return create(textureName, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage) {
    LoadingBar* bar = create();
    if (!bar) return nullptr;
    bar->loadTexture(textureName, texType);
    bar->setPercent(percentage);
    return bar;
}

bool LoadingBar::init() {
    if (!Widget::init()) return false;
    _barRenderer = Sprite::create();
    addProtectedChild(_barRenderer);
    _ignoreSize = true;
    return true;
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    // An empty name keeps the present picture, so copying a bar that has no texture skips the
    // load.
    if (texture.empty()) return;
    _textureFile = texture;
    _texType = texType;
    if (texType == TextureResType::PLIST)
        _barRenderer->setSpriteFrame(texture);
    else
        _barRenderer->setTexture(texture);
    _barRendererTextureSize = _barRenderer->getContentSize();
    updateContentSizeWithTextureSize(_barRendererTextureSize);
}

void LoadingBar::setDirection(Direction direction) {
    _direction = direction;
}

void LoadingBar::setPercent(float percent) {
    _percent = percent < 0.f ? 0.f : (percent > 100.f ? 100.f : percent);
}

void LoadingBar::setScale9Enabled(bool enabled) {
    // An unchanged value stops here and leaves the ignore-size setting as it is.
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    ignoreContentAdaptWithSize(!enabled);
}

Rect LoadingBar::getShownRect() const {
    // With width 200 and 25 percent, w is 50: LEFT starts at x 0, RIGHT at x 150.
    float w = _contentSize.width * _percent / 100.f;
    float x = _direction == Direction::LEFT ? 0.f : _contentSize.width - w;
    return Rect(x, 0.f, w, _contentSize.height);
}

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    _barRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

void LoadingBar::copySpecialProperties(const Widget* model) {
    auto* bar = dynamic_cast<const LoadingBar*>(model);
    if (!bar) return;
    _scale9Enabled = bar->_scale9Enabled;
    _capInsets = bar->_capInsets;
    loadTexture(bar->_textureFile, bar->_texType);
    setPercent(bar->_percent);
    setDirection(bar->_direction);
}

}  // namespace eng::ui
