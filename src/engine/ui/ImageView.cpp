/*
 * Wraps one protected sprite in a widget and keeps the widget's size in step with it. Loading a
 * picture and cutting it to a rectangle end alike: the sprite's new content size is stored and
 * offered to the widget. A size change comes back through onSizeChanged, which centres the sprite
 * again. init has to run first, since it makes the sprite that the other methods use.
 */
#include "engine/ui/ImageView.h"

namespace eng::ui {

ImageView* ImageView::create() {
    return createRef<ImageView>();
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* v = new (std::nothrow) ImageView();
    if (v && v->init(imageFileName, texType)) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

bool ImageView::init() {
    return init("", TextureResType::LOCAL);
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!Widget::init()) return false;
    _imageRenderer = Sprite::create();
    addProtectedChild(_imageRenderer);
    _ignoreSize = true;
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    // An empty name leaves the present picture alone; init() relies on this to build a view
    // without one.
    if (fileName.empty()) return;
    _textureFile = fileName;
    _imageTexType = texType;
    if (texType == TextureResType::PLIST)
        _imageRenderer->setSpriteFrame(fileName);
    else
        _imageRenderer->setTexture(fileName);
    _imageTextureSize = _imageRenderer->getContentSize();
    updateContentSizeWithTextureSize(_imageTextureSize);
}

void ImageView::setTextureRect(const Rect& rect) {
    if (_scale9Enabled) return;
    _imageRenderer->setTextureRect(rect);
    _imageTextureSize = _imageRenderer->getContentSize();
    updateContentSizeWithTextureSize(_imageTextureSize);
}

void ImageView::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    // A stretchable view must keep the size it is given, so adapting to the picture is switched
    // off with it and back on afterwards.
    ignoreContentAdaptWithSize(!enabled);
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    _imageRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

void ImageView::copySpecialProperties(const Widget* model) {
    auto* v = dynamic_cast<const ImageView*>(model);
    if (!v) return;
    _scale9Enabled = v->_scale9Enabled;
    _capInsets = v->_capInsets;
    loadTexture(v->_textureFile, v->_imageTexType);
    _imageRenderer->setGLProgram(v->_imageRenderer->getGLProgramName());
}

}  // namespace eng::ui
