/*
 * Keeps the text, cursor and settings in fields and treats the label as a view that refreshLabel
 * redraws from them. The cursor and the length limit count characters while std::string works in
 * bytes, so bytesOfChars and utf8Length convert between the two. Keyboard input arrives through
 * insertText and deleteBackward, which edit _text at the cursor, redraw, and then fire an event;
 * onTouchBegan decides when the field attaches to or detaches from the keyboard. Methods that fire
 * an event first hold a RefPtr to the field, because the listener may release it. init has to
 * create the label before the font and layout setters are used.
 */
#include "engine/ui/TextField.h"

#include <cctype>

#include "engine/FileUtils.h"
#include "engine/ui/Text.h"

namespace eng::ui {

// Walks back from the "]" over the digits and then looks for "[em" before them. For "hi[em12]"
// with end 8, i stops at 5, "[em" is found at 2 and the result is 6. The shortest tag, "[em1]",
// has 5 bytes, hence the first test, which also keeps end - 1 in range.
size_t emojiTagEndingAt(const std::string& text, size_t end) {
    if (end < 5 || end > text.size() || text[end - 1] != ']') return 0;
    size_t i = end - 1;
    size_t digits = 0;
    while (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))) {
        --i;
        ++digits;
    }
    if (digits == 0 || i < 3 || text.compare(i - 3, 3, "[em") != 0) return 0;
    return end - (i - 3);
}

namespace {

// Byte length of the first `chars` UTF-8 characters of text (all of it when shorter).
size_t bytesOfChars(const std::string& text, int chars) {
    size_t i = 0;
    int n = 0;
    while (i < text.size()) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Returns at the start of the next character, so the continuation bytes of the last
            // one are included: 2 characters of "aéb" give 3 bytes.
            if (n == chars) return i;
            ++n;
        }
        ++i;
    }
    return text.size();
}

// Keeps at most `room` characters of text, never cutting an emoji tag in two.
std::string cutToRoom(const std::string& text, int room) {
    size_t cut = bytesOfChars(text, room);
    if (cut >= text.size()) return text;
    // A tag "[em...]" that starts before the cut and ends after it is left out.
    size_t open = text.rfind("[em", cut == 0 ? 0 : cut - 1);
    if (open != std::string::npos && open < cut) {
        size_t close = text.find(']', open);
        // Only a real tag that the cut would split moves the cut back. With "ab[em12]" and room
        // for 4, the cut is 4, the tag runs from 2 to 7, and "ab" is left. A "]" before the cut
        // means the tag fits whole.
        if (close != std::string::npos && close >= cut &&
            emojiTagEndingAt(text, close + 1) == close + 1 - open)
            cut = open;
    }
    return text.substr(0, cut);
}

}  // namespace

TextField* TextField::create() {
    return createRef<TextField>();
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    TextField* f = create();
    if (!f) return nullptr;
    // init has already made a label with the default font, so setFontName replaces it. The size
    // must be stored first because setFontName passes _fontSize to the new label.
    f->_fontName = fontName;
    f->_fontSize = fontSize;
    f->setFontName(fontName);
    f->setPlaceHolder(placeholder);
    return f;
}

bool TextField::init() {
    if (!Widget::init()) return false;
    _ignoreSize = true;
    _textFieldRenderer = Label::createWithSystemFont("", _fontName, _fontSize);
    addProtectedChild(_textFieldRenderer);
    setTouchEnabled(true);
    refreshLabel();
    return true;
}

TextField::~TextField() {
    // Set before the reset so that a didDetachWithIME call during destruction returns before it
    // takes a reference to this object or runs the listener.
    _dying = true;
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    if (ime->getAttachedDelegate() == this) ime->reset();
}

int TextField::getStringLength() const {
    return utf8Length(_text);
}

size_t TextField::byteOffsetOfChar(int index) const {
    return bytesOfChars(_text, index);
}

void TextField::setString(const std::string& text) {
    _text = _maxLengthEnabled ? cutToRoom(text, _maxLength) : text;
    _cursor = utf8Length(_text);
    refreshLabel();
}

void TextField::setPlaceHolder(const std::string& placeholder) {
    _placeHolder = placeholder;
    refreshLabel();
}

void TextField::setPlaceHolderColor(const Color4B& color) {
    _placeHolderColor = color;
    refreshLabel();
}

void TextField::setTextColor(const Color4B& color) {
    _textColor = color;
    refreshLabel();
}

void TextField::setFontSize(float size) {
    _fontSize = size;
    _textFieldRenderer->setFontSize(size);
    refreshLabel();
}

// Swaps in a new label with the old one's alignment, dimensions and visibility. Text and colour
// are not copied, because refreshLabel sets both from the fields.
void TextField::setFontName(const std::string& name) {
    _fontName = name;
    bool isFile = !name.empty() && FileUtils::getInstance().isFileExist(name);
    Label* label = isFile ? Label::createWithTTF("", name, _fontSize) : nullptr;
    if (!label) label = Label::createWithSystemFont("", name, _fontSize);
    Label* old = _textFieldRenderer;
    label->setAlignment(old->getHorizontalAlignment(), old->getVerticalAlignment());
    label->setDimensions(old->getWidth(), old->getHeight());
    label->setVisible(old->isVisible());
    removeProtectedChild(old);
    _textFieldRenderer = label;
    addProtectedChild(label);
    refreshLabel();
}

void TextField::setTextAreaSize(const Size& size) {
    _textAreaSize = size;
    _textFieldRenderer->setDimensions(size.width, size.height);
    refreshLabel();
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
    _textFieldRenderer->setHorizontalAlignment(alignment);
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
    _textFieldRenderer->setVerticalAlignment(alignment);
}

void TextField::setPasswordEnabled(bool enabled) {
    _passwordEnabled = enabled;
    refreshLabel();
}

void TextField::setPasswordStyleText(const std::string& styleText) {
    // An empty mask would make a filled password field look blank, so the former one is kept.
    if (styleText.empty()) return;
    _passwordStyleText = styleText.substr(0, bytesOfChars(styleText, 1));
    refreshLabel();
}

void TextField::setCursorPosition(int position) {
    int length = utf8Length(_text);
    // For a text of 5 characters, -1 becomes 0 and 9 becomes 5. byteOffsetOfChar relies on an
    // index in this range.
    _cursor = position < 0 ? 0 : (position > length ? length : position);
}

// The placeholder is shown as it is even in password mode. Otherwise the mask is repeated per
// character, not per byte, so "né" shows two.
std::string TextField::getShownText() const {
    if (_text.empty()) return _placeHolder;
    if (!_passwordEnabled) return _text;
    std::string stars;
    for (int i = 0, n = utf8Length(_text); i < n; ++i) stars += _passwordStyleText;
    return stars;
}

// Call this after changing a field that affects the display. The text is set before the size is
// read, as the size depends on it.
void TextField::refreshLabel() {
    if (!_textFieldRenderer) return;
    _textFieldRenderer->setString(getShownText());
    _textFieldRenderer->setTextColor(_text.empty() ? _placeHolderColor : _textColor);
    updateContentSizeWithTextureSize(_textFieldRenderer->getContentSize());
}

Size TextField::getVirtualRendererSize() const {
    return _textFieldRenderer ? _textFieldRenderer->getContentSize() : Size::ZERO;
}

void TextField::onSizeChanged() {
    Widget::onSizeChanged();
    if (_textFieldRenderer)
        _textFieldRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

bool TextField::hitTest(const Vec2& worldPoint) const {
    if (!_useTouchArea) return Widget::hitTest(worldPoint);
    Vec2 p = convertToNodeSpace(worldPoint);
    // Centred in node space, so the area may reach outside the field: a 200 x 80 touch size on a
    // 100 x 40 field starts at (-50, -20).
    Rect area(_contentSize.width / 2.f - _touchSize.width / 2.f,
              _contentSize.height / 2.f - _touchSize.height / 2.f, _touchSize.width, _touchSize.height);
    return area.containsPoint(p);
}

// ---- Input ----

void TextField::fire(EventType type) {
    if (_eventCallback) {
        auto callback = _eventCallback;  // the callback may replace itself
        callback(this, type);
    }
}

bool TextField::attachWithIME() {
    return IMEDelegate::attachWithIME();
}

bool TextField::detachWithIME() {
    return IMEDelegate::detachWithIME();
}

void TextField::didAttachWithIME() {
    // The flag and cursor are set before the event, so a listener sees the field attached with the
    // cursor at the end.
    _attached = true;
    _cursor = utf8Length(_text);
    RefPtr<TextField> keep(this);
    fire(EventType::ATTACH_WITH_IME);
}

void TextField::didDetachWithIME() {
    _attached = false;
    if (_dying) return;
    RefPtr<TextField> keep(this);
    fire(EventType::DETACH_WITH_IME);
}

// Only the part before the first line feed is used: "ab\ncd" inserts "ab", drops "cd" and
// detaches. A lone line feed just detaches.
void TextField::insertText(const std::string& typed) {
    RefPtr<TextField> keep(this);
    size_t lineFeed = typed.find('\n');
    std::string text = typed.substr(0, lineFeed);
    if (!text.empty()) {
        // With a limit of 10 and 8 characters present, the room is 2 and "abc" becomes "ab". If
        // nothing is left after the cut, no event fires.
        if (_maxLengthEnabled) text = cutToRoom(text, _maxLength - utf8Length(_text));
        if (!text.empty()) {
            std::string before = _text;
            int cursorBefore = _cursor;
            _text.insert(byteOffsetOfChar(_cursor), text);
            _cursor += utf8Length(text);
            refreshLabel();
            _insertedText = text;
            // Cleared just before the event, so a refuseInsertion call made earlier has no effect
            // on this insertion.
            _refuseInsertion = false;
            fire(EventType::INSERT_TEXT);
            if (_refuseInsertion) {
                // The listener ran with the insertion already in place; restoring the saved copy
                // also discards any text it set itself before refusing.
                _text = before;
                _cursor = cursorBefore;
                refreshLabel();
            }
            _refuseInsertion = false;
            _insertedText.clear();
        }
    }
    if (lineFeed != std::string::npos) detachWithIME();
}

void TextField::deleteBackward() {
    if (_cursor <= 0 || _text.empty()) return;
    RefPtr<TextField> keep(this);
    size_t end = byteOffsetOfChar(_cursor);
    size_t length = emojiTagEndingAt(_text, end);
    if (length == 0) {
        // Not a tag, so step back over continuation bytes to the start of the character. For "é"
        // with end 2, start goes from 1 to 0 and both bytes are removed.
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(_text[start]) & 0xC0) == 0x80) --start;
        length = end - start;
    }
    _deletedText = _text.substr(end - length, length);
    _text.erase(end - length, length);
    // The cursor moves by characters, so removing "[em12]" takes it back 6 even though
    // _deletedCount is 1.
    _cursor -= utf8Length(_deletedText);
    _deletedCount = 1;
    refreshLabel();
    fire(EventType::DELETE_BACKWARD);
    _deletedCount = 0;
    _deletedText.clear();
}

void TextField::didNotSelectSelf() {
    detachWithIME();
}

bool TextField::onTouchBegan(Touch* touch, EventTouch* event) {
    RefPtr<TextField> keep(this);
    bool taken = Widget::onTouchBegan(touch, event);
    // Read after the base call, which handles the touch first. A hit on a disabled field neither
    // attaches nor detaches it.
    if (_hitted) {
        if (_enabled) attachWithIME();
    } else {
        didNotSelectSelf();
    }
    return taken;
}

// ---- Copy ----

void TextField::copySpecialProperties(const Widget* model) {
    auto* f = dynamic_cast<const TextField*>(model);
    if (!f) return;
    // The size goes in before setFontName, which builds the label with it.
    _fontSize = f->_fontSize;
    setFontName(f->_fontName);
    _placeHolder = f->_placeHolder;
    _placeHolderColor = f->_placeHolderColor;
    _textColor = f->_textColor;
    _maxLengthEnabled = f->_maxLengthEnabled;
    _maxLength = f->_maxLength;
    _passwordEnabled = f->_passwordEnabled;
    _passwordStyleText = f->_passwordStyleText;
    _inputMode = f->_inputMode;
    _cursorEnabled = f->_cursorEnabled;
    _touchSize = f->_touchSize;
    _useTouchArea = f->_useTouchArea;
    _eventCallback = f->_eventCallback;
    setTextAreaSize(f->_textAreaSize);
    // Comes last because it cuts by the limit copied above and redraws with the copied colours and
    // password settings. It also leaves the cursor at the end, whatever the model's cursor was.
    setString(f->_text);
}

}  // namespace eng::ui
