/*
 * Keeps the text of an input field and links it to the keyboard through the IME dispatcher. A
 * touch released on the box opens the keyboard; typed text then arrives in insertText and
 * deletions in deleteBackward, which edit _text and tell the delegate. Text is UTF-8 and its limit
 * counts characters, not bytes, so cuts are made at character starts. Methods that call out and go
 * on using the box hold a reference to it, since a delegate may release it.
 */
#include "engine/ui/EditBox.h"

#include "engine/ui/Text.h"

namespace eng::ui {

namespace {

// Gives the byte offset just after the first chars characters, skipping UTF-8 continuation bytes
// (10xxxxxx). For "aéb" (4 bytes) and 2 it returns 3, the start of "b". A shorter text gives its
// full size, and so does a negative count, so callers pass zero or more.
size_t bytesOfFirstChars(const std::string& text, int chars) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (n == chars) return i;
            ++n;
        }
    }
    return text.size();
}

}  // namespace

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
    return create(size, normalImage, "", "", texType);
}

EditBox* EditBox::create(const Size& size, const std::string& normalImage, const std::string& pressedImage,
                         const std::string& disabledImage, TextureResType texType) {
    auto* box = new (std::nothrow) EditBox();
    if (box &&
        box->initWithSizeAndBackgroundSprite(size, normalImage, pressedImage, disabledImage, texType)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool EditBox::init() {
    return initWithSizeAndBackgroundSprite(Size::ZERO, "", "", "", TextureResType::LOCAL);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                              const std::string& pressedImage,
                                              const std::string& disabledImage, TextureResType texType) {
    if (!Widget::init()) return false;
    _normalFile = normalImage;
    _pressedFile = pressedImage;
    _disabledFile = disabledImage;
    _texType = texType;
    _background = Sprite::create();
    if (!normalImage.empty()) {
        if (texType == TextureResType::PLIST)
            _background->setSpriteFrame(normalImage);
        else
            _background->setTexture(normalImage);
    }
    addProtectedChild(_background);
    // Comes after the background is created, so onSizeChanged can centre it.
    setContentSize(size);
    setTouchEnabled(true);
    return true;
}

void EditBox::onTouchEnded(Touch* touch, EventTouch* event) {
    RefPtr<EditBox> keep(this);
    // Read before the base call, which may clear the highlight as it ends the touch.
    bool released = _highlight;
    Widget::onTouchEnded(touch, event);
    if (released) openKeyboard();
}

EditBox::~EditBox() {
    // Set before the reset, so a detach notice arriving during destruction does not hand the
    // delegate a half-destroyed box.
    _dying = true;
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    if (ime->getAttachedDelegate() == this) ime->reset();
}

// Cuts to the limit when one is set (zero or less means none). The delegate is not told, unlike
// for typed text.
void EditBox::setText(const std::string& text) {
    _text = _maxLength > 0 ? text.substr(0, bytesOfFirstChars(text, _maxLength)) : text;
}

void EditBox::textChanged() {
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

void EditBox::insertText(const std::string& typed) {
    RefPtr<EditBox> keep(this);
    size_t lineFeed = typed.find('\n');
    // Only the part before the first line feed is inserted; without one, substr takes the whole
    // text. With a limit of 5 and "abc" present, typing "defg" and a line feed leaves room for 2:
    // the text becomes "abcde", then the return is handled.
    std::string text = typed.substr(0, lineFeed);
    if (_maxLength > 0) {
        int room = _maxLength - utf8Length(_text);
        text = room > 0 ? text.substr(0, bytesOfFirstChars(text, room)) : std::string();
    }
    if (!text.empty()) {
        _text += text;
        textChanged();
    }
    if (lineFeed != std::string::npos) keyboardReturn();
}

void EditBox::deleteBackward() {
    if (_text.empty()) return;
    RefPtr<EditBox> keep(this);
    size_t start = _text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(_text[start]) & 0xC0) == 0x80) --start;
    // start is now at the last character's first byte, so the whole character goes: "aé" has 3
    // bytes, start moves from 2 to 1, and "a" remains.
    _text.erase(start);
    textChanged();
}

void EditBox::keyboardReturn() {
    RefPtr<EditBox> keep(this);
    // Detaches before reporting the return, so the delegate may open the keyboard again from its
    // handler without this call closing it.
    detachWithIME();
    if (_delegate) _delegate->editBoxReturn(this);
}

void EditBox::didAttachWithIME() {
    _editing = true;
    if (_delegate) _delegate->editBoxEditingDidBegin(this);
}

void EditBox::didDetachWithIME() {
    _editing = false;
    if (!_dying && _delegate) _delegate->editBoxEditingDidEnd(this);
}

void EditBox::onSizeChanged() {
    Widget::onSizeChanged();
    if (_background) _background->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

// Passes size and pictures here because copySpecialProperties does not load the background.
Widget* EditBox::createCloneInstance() const {
    return EditBox::create(_contentSize, _normalFile, _pressedFile, _disabledFile, _texType);
}

void EditBox::copySpecialProperties(const Widget* model) {
    auto* box = dynamic_cast<const EditBox*>(model);
    if (!box) return;
    _delegate = box->_delegate;
    // Assigned directly, not through setText, so the copy's own limit, replaced further down,
    // cannot cut it.
    _text = box->_text;
    _placeHolder = box->_placeHolder;
    _fontName = box->_fontName;
    _fontSize = box->_fontSize;
    _fontColor = box->_fontColor;
    _placeholderFontName = box->_placeholderFontName;
    _placeholderFontSize = box->_placeholderFontSize;
    _placeholderFontColor = box->_placeholderFontColor;
    _maxLength = box->_maxLength;
    _inputMode = box->_inputMode;
    _inputFlag = box->_inputFlag;
    _returnType = box->_returnType;
}

}  // namespace eng::ui
