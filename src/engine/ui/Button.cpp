/*
 * Draws a button with three sprites stacked at the same centre and a title label made on demand.
 * init creates the sprites and must run first, because the loaders and press-state handlers use
 * them unchecked. The loaders record each file name, its type and a loaded flag; the handlers read
 * those flags to choose a sprite, and showRenderer makes that one visible and hides the other two.
 * Title setters store their value before calling ensureTitle, so a label built late starts with
 * the current settings. Copying replays the stored names and settings through the same loaders and
 * setters.
 */
#include "engine/ui/Button.h"

#include "engine/FileUtils.h"

namespace eng::ui {

Button* Button::create() {
    return createRef<Button>();
}

// The nothrow new gives null when memory runs out, and the delete below accepts that null.
// autorelease is called only after init has succeeded, so a failed button is deleted directly and
// is never in the autorelease pool as well.
Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* b = new (std::nothrow) Button();
    if (b && b->init(normalImage, selectedImage, disableImage, texType)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

// Empty names make each loader return early, so the button starts with three sprites that have no
// picture; the loaders can fill them later.
bool Button::init() {
    return init("", "", "", TextureResType::LOCAL);
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    if (!Widget::init()) return false;
    _buttonNormalRenderer = Sprite::create();
    _buttonClickedRenderer = Sprite::create();
    _buttonDisabledRenderer = Sprite::create();
    addProtectedChild(_buttonNormalRenderer);
    addProtectedChild(_buttonClickedRenderer);
    addProtectedChild(_buttonDisabledRenderer);
    // Set before loadTextures, so the flag is already in place when the normal picture passes its
    // size to updateContentSizeWithTextureSize.
    _ignoreSize = true;
    setTouchEnabled(true);
    loadTextures(normalImage, selectedImage, disableImage, texType);
    showRenderer(Renderer::NORMAL);
    return true;
}

// With PLIST the name is that of a sprite frame; with the other type it goes to setTexture as a
// texture file.
void Button::loadInto(Sprite* sprite, const std::string& file, TextureResType texType) {
    if (texType == TextureResType::PLIST)
        sprite->setSpriteFrame(file);
    else
        sprite->setTexture(file);
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    // An empty name leaves the former picture, its name and its loaded flag as they were, so it
    // cannot be used to remove a picture. The other two loaders keep the same rule.
    if (normal.empty()) return;
    _normalFileName = normal;
    _normalTexType = texType;
    loadInto(_buttonNormalRenderer, normal, texType);
    _normalLoaded = true;
    // Read after loading, since the sprite has the new picture's size only then. The normal
    // picture alone sets the button's size; the pressed and disabled loaders leave it unchanged.
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    updateContentSizeWithTextureSize(_normalTextureSize);
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    if (selected.empty()) return;
    _clickedFileName = selected;
    _pressedTexType = texType;
    loadInto(_buttonClickedRenderer, selected, texType);
    // Sets the flag without changing what is shown: a picture loaded while the button is held
    // appears at the next change to the pressed state.
    _pressedLoaded = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty()) return;
    _disabledFileName = disabled;
    _disabledTexType = texType;
    loadInto(_buttonDisabledRenderer, disabled, texType);
    _disabledLoaded = true;
}

void Button::setScale9Enabled(bool enabled) {
    // A repeated call with the same value stops here, so it does not overwrite a size mode chosen
    // through ignoreContentAdaptWithSize in the meantime.
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    ignoreContentAdaptWithSize(!enabled);
}

// The size does not depend on the state shown: with a 100x40 normal picture and a 120x50 pressed
// one it stays 100x40. The title's size counts only while no normal picture is loaded and the text
// is not empty.
Size Button::getVirtualRendererSize() const {
    if (_normalLoaded) return _normalTextureSize;
    if (_titleRenderer && !_titleText.empty()) return _titleRenderer->getContentSize();
    return Size::ZERO;
}

Node* Button::getVirtualRenderer() {
    switch (_shown) {
        case Renderer::PRESSED:
            return _buttonClickedRenderer;
        case Renderer::DISABLED:
            return _buttonDisabledRenderer;
        default:
            return _buttonNormalRenderer;
    }
}

void Button::showRenderer(Renderer which) {
    _shown = which;
    _buttonNormalRenderer->setVisible(which == Renderer::NORMAL);
    _buttonClickedRenderer->setVisible(which == Renderer::PRESSED);
    _buttonDisabledRenderer->setVisible(which == Renderer::DISABLED);
}

void Button::onPressStateChangedToNormal() {
    showRenderer(Renderer::NORMAL);
    // Undoes the zoom that the pressed state may have left on this sprite.
    _buttonNormalRenderer->setScale(1.f);
    if (_pressStateListener) _pressStateListener(true);
}

void Button::onPressStateChangedToPressed() {
    if (_pressedLoaded) {
        showRenderer(Renderer::PRESSED);
    } else {
        showRenderer(Renderer::NORMAL);
        // The zoom is added to a base scale of 1: the default 0.1 gives 1.1. It applies to the
        // normal sprite alone, so the title and the button's content size keep their scale, and a
        // button with a pressed picture is not zoomed.
        if (_pressedActionEnabled) _buttonNormalRenderer->setScale(1.f + _zoomScale);
    }
    if (_pressStateListener) _pressStateListener(false);
}

void Button::onPressStateChangedToDisabled() {
    showRenderer(_disabledLoaded ? Renderer::DISABLED : Renderer::NORMAL);
    // The button can be disabled while held, without passing through the normal state, so the zoom
    // has to be reset here too.
    _buttonNormalRenderer->setScale(1.f);
    if (_pressStateListener) _pressStateListener(false);
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    Vec2 centre(_contentSize.width / 2.f, _contentSize.height / 2.f);
    _buttonNormalRenderer->setPosition(centre);
    _buttonClickedRenderer->setPosition(centre);
    _buttonDisabledRenderer->setPosition(centre);
    // The title may not exist yet; ensureTitle centres it itself when it is created later.
    if (_titleRenderer) _titleRenderer->setPosition(centre);
}

// ---- Title ----

void Button::ensureTitle() {
    if (_titleRenderer) return;
    // An empty font name skips the file lookup. A name that is no existing file, or a file from
    // which no TTF label can be made, ends in a system-font label.
    bool isFile = !_titleFontName.empty() && FileUtils::getInstance().isFileExist(_titleFontName);
    _titleRenderer = isFile ? Label::createWithTTF(_titleText, _titleFontName, _titleFontSize) : nullptr;
    if (!_titleRenderer)
        _titleRenderer = Label::createWithSystemFont(_titleText, _titleFontName, _titleFontSize);
    _titleRenderer->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    _titleRenderer->setColor(_titleColor);
    _titleRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
    addProtectedChild(_titleRenderer);
}

void Button::setTitleText(const std::string& text) {
    _titleText = text;
    ensureTitle();
    _titleRenderer->setString(text);
    // Without a normal picture the title determines the size, so new text has to resize the
    // button. With a picture loaded the text leaves the size alone.
    if (!_normalLoaded) updateContentSizeWithTextureSize(getVirtualRendererSize());
}

std::string Button::getTitleText() const {
    return _titleText;
}

void Button::setTitleColor(const Color3B& color) {
    _titleColor = color;
    ensureTitle();
    _titleRenderer->setColor(color);
}

Color3B Button::getTitleColor() const {
    return _titleColor;
}

void Button::setTitleFontSize(float size) {
    _titleFontSize = size;
    ensureTitle();
    _titleRenderer->setFontSize(size);
}

float Button::getTitleFontSize() const {
    return _titleFontSize;
}

void Button::setTitleFontName(const std::string& fontName) {
    _titleFontName = fontName;
    if (_titleRenderer) {
        // The alignment is read before the label is removed, because removal may free it and
        // ensureTitle centres the new one.
        TextHAlignment h = _titleRenderer->getHorizontalAlignment();
        TextVAlignment v = _titleRenderer->getVerticalAlignment();
        removeProtectedChild(_titleRenderer);
        // Has to be null before ensureTitle, which returns at once while a label is set and so
        // would not build one with the new font.
        _titleRenderer = nullptr;
        ensureTitle();
        _titleRenderer->setAlignment(h, v);
    } else {
        ensureTitle();
    }
}

std::string Button::getTitleFontName() const {
    return _titleFontName;
}

void Button::setTitleAlignment(TextHAlignment h, TextVAlignment v) {
    ensureTitle();
    _titleRenderer->setAlignment(h, v);
}

// ---- Copy ----

void Button::copySpecialProperties(const Widget* model) {
    auto* b = dynamic_cast<const Button*>(model);
    if (!b) return;
    _scale9Enabled = b->_scale9Enabled;
    _capInsets = b->_capInsets;
    if (b->_normalLoaded) loadTextureNormal(b->_normalFileName, b->_normalTexType);
    if (b->_pressedLoaded) loadTexturePressed(b->_clickedFileName, b->_pressedTexType);
    if (b->_disabledLoaded) loadTextureDisabled(b->_disabledFileName, b->_disabledTexType);
    if (b->_titleRenderer) {
        // These fields are set directly, before setTitleText creates the label from them. This
        // relies on the target having no label yet, as with a new instance from
        // createCloneInstance.
        _titleFontName = b->_titleFontName;
        _titleFontSize = b->_titleFontSize;
        _titleColor = b->_titleColor;
        setTitleText(b->_titleText);
        // Comes after setTitleText, since a newly made label is centred. The press-state listener
        // is not among the copied properties.
        _titleRenderer->setAlignment(b->_titleRenderer->getHorizontalAlignment(),
                                     b->_titleRenderer->getVerticalAlignment());
    }
    _pressedActionEnabled = b->_pressedActionEnabled;
    _zoomScale = b->_zoomScale;
}

}  // namespace eng::ui
