/*
 * Wraps one Label per widget and passes text, font and style changes on to it. Text keeps its
 * string and styling in the label itself, so a change of font builds a new label and carries them
 * over. TextAtlas and TextBMFont keep the string in a field instead, which lets them accept text
 * before a renderer exists. Text and font changes hand the label's new size to
 * updateContentSizeWithTextureSize, and onSizeChanged moves the label back to the middle of the
 * widget. Text has its label once init succeeds, while the other two start without one and check
 * for null.
 */
#include "engine/ui/Text.h"

#include "engine/FileUtils.h"

namespace eng::ui {

// Counts the bytes that are not of the form 10xxxxxx, the UTF-8 continuation bytes. "aé" is 61 C3
// A9: A9 is skipped, so the result is 2.
int utf8Length(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// ---- Text ----

Text* Text::create() {
    return createRef<Text>();
}

// Unlike create(), this runs the init with arguments, so the label starts with the requested font.
// A failed init deletes the object before anything else can hold it.
Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* t = new (std::nothrow) Text();
    if (t && t->init(textContent, fontName, fontSize)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool Text::init() {
    return init("", "Arial", 10.f);
}

// The font fields must be set before makeLabel, which reads them, and the label must exist before
// setString, which uses it without a null check.
bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!Widget::init()) return false;
    _ignoreSize = true;
    _fontName = fontName;
    _fontSize = fontSize;
    makeLabel();
    setString(textContent);
    return true;
}

// Builds the label for the current font fields and swaps it in for the old one, if there is one. A
// font that is not an existing file, or a TTF label that cannot be created, falls back to a system
// font, and _type records which kind was made.
void Text::makeLabel() {
    Label* old = _labelRenderer;
    bool isFile = !_fontName.empty() && FileUtils::getInstance().isFileExist(_fontName);
    std::string text = old ? old->getString() : std::string();
    Label* label = isFile ? Label::createWithTTF(text, _fontName, _fontSize) : nullptr;
    _type = label ? Type::TTF : Type::SYSTEM;
    if (!label) label = Label::createWithSystemFont(text, _fontName, _fontSize);
    // A new label knows nothing of the old one's look, so each setting has to be copied here; a
    // label property missing from this list is lost on a font change.
    if (old) {
        label->setAlignment(old->getHorizontalAlignment(), old->getVerticalAlignment());
        label->setTextColor(old->getTextColor());
        label->setDimensions(old->getWidth(), old->getHeight());
        label->setColor(old->getColor());
        label->setOpacity(old->getOpacity());
        if (old->isOutlineEnabled()) label->enableOutline(old->getOutlineColor(), old->getOutlineSize());
        if (old->isShadowEnabled())
            label->enableShadow(old->getShadowColor(), old->getShadowOffset(), old->getShadowBlurRadius());
        // Comes after the last read of the old label, because removing it may drop the last
        // reference to it.
        removeProtectedChild(old);
    }
    _labelRenderer = label;
    addProtectedChild(label);
    labelChanged();
}

void Text::labelChanged() {
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
}

void Text::setString(const std::string& text) {
    // Equal text needs no new layout. Empty text is let through even when unchanged, so init with
    // "" still reaches labelChanged.
    if (text == _labelRenderer->getString() && !text.empty()) return;
    _labelRenderer->setString(text);
    labelChanged();
}

const std::string& Text::getString() const {
    return _labelRenderer->getString();
}

int Text::getStringLength() const {
    return _labelRenderer->getStringLength();
}

void Text::setFontSize(float size) {
    _fontSize = size;
    _labelRenderer->setFontSize(size);
    labelChanged();
}

// Rebuilds the label instead of changing it, since the new name may switch between a TTF and a
// system font.
void Text::setFontName(const std::string& name) {
    _fontName = name;
    makeLabel();
}

void Text::setTextColor(const Color4B& color) {
    _labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const {
    return _labelRenderer->getTextColor();
}

// One dimension above 0 is enough to fix the size: 200 x 0 turns _ignoreSize off. The content size
// is then taken from the label after it has the new dimensions, not from the argument.
void Text::setTextAreaSize(const Size& size) {
    _textAreaSize = size;
    _labelRenderer->setDimensions(size.width, size.height);
    if (size.width > 0.f || size.height > 0.f) {
        _ignoreSize = false;
        setContentSize(_labelRenderer->getContentSize());
    } else {
        labelChanged();
    }
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _labelRenderer->setHorizontalAlignment(alignment);
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _labelRenderer->setVerticalAlignment(alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const {
    return _labelRenderer->getVerticalAlignment();
}

void Text::enableOutline(const Color4B& color, int outlineSize) {
    _labelRenderer->enableOutline(color, outlineSize);
}

void Text::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    _labelRenderer->enableShadow(color, offset, blurRadius);
}

void Text::disableEffect() {
    _labelRenderer->disableEffect();
}

Size Text::getAutoRenderSize() const {
    return _labelRenderer->getContentSize();
}

Size Text::getVirtualRendererSize() const {
    // The label is null until init reaches makeLabel, so a size query before that gets zero.
    return _labelRenderer ? _labelRenderer->getContentSize() : Size::ZERO;
}

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    // The position is in the widget's own space: a 100 x 40 widget puts its label at (50, 20).
    if (_labelRenderer) _labelRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

void Text::onPressStateChangedToNormal() {
    if (_touchScaleChangeEnabled) _labelRenderer->setScale(_normalScaleValueX, _normalScaleValueY);
}

// Remembers the label's scale and enlarges it by adding 0.5 to each axis, so 1 becomes 1.5 and 2
// becomes 2.5. onPressStateChangedToNormal puts the remembered scale back.
void Text::onPressStateChangedToPressed() {
    if (!_touchScaleChangeEnabled) return;
    _normalScaleValueX = _labelRenderer->getScaleX();
    _normalScaleValueY = _labelRenderer->getScaleY();
    _labelRenderer->setScale(_normalScaleValueX + 0.5f, _normalScaleValueY + 0.5f);
}

// A model that is not a Text changes nothing. The font fields come first because makeLabel reads
// them.
void Text::copySpecialProperties(const Widget* model) {
    auto* t = dynamic_cast<const Text*>(model);
    if (!t) return;
    _fontSize = t->_fontSize;
    _fontName = t->_fontName;
    makeLabel();
    setString(t->getString());
    Label* src = t->_labelRenderer;
    // makeLabel carried over this widget's own former styling, so the model's has to be applied on
    // top.
    _labelRenderer->setAlignment(src->getHorizontalAlignment(), src->getVerticalAlignment());
    _labelRenderer->setTextColor(src->getTextColor());
    if (src->isOutlineEnabled()) _labelRenderer->enableOutline(src->getOutlineColor(), src->getOutlineSize());
    if (src->isShadowEnabled())
        _labelRenderer->enableShadow(src->getShadowColor(), src->getShadowOffset(),
                                     src->getShadowBlurRadius());
    _textAreaSize = t->_textAreaSize;
    _labelRenderer->setDimensions(_textAreaSize.width, _textAreaSize.height);
    _touchScaleChangeEnabled = t->_touchScaleChangeEnabled;
}

// ---- TextAtlas ----

TextAtlas* TextAtlas::create() {
    return createRef<TextAtlas>();
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    TextAtlas* t = create();
    if (t) t->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return t;
}

bool TextAtlas::init() {
    if (!Widget::init()) return false;
    _ignoreSize = true;
    return true;
}

// Replaces the renderer as a whole, since the picture, cell size and first character are fixed
// when the label is created. If creation fails, the renderer stays null, the size becomes zero and
// the fields still hold the new values.
void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    if (_labelAtlasRenderer) removeProtectedChild(_labelAtlasRenderer);
    // The cast keeps bytes above 127 positive where char is signed. "0" gives 48, and an empty
    // string gives 0.
    int startChar = startCharMap.empty() ? 0 : static_cast<unsigned char>(startCharMap[0]);
    _labelAtlasRenderer = Label::createWithCharMap(charMapFile, itemWidth, itemHeight, startChar);
    if (_labelAtlasRenderer) {
        addProtectedChild(_labelAtlasRenderer);
        _labelAtlasRenderer->setString(stringValue);
    }
    updateContentSizeWithTextureSize(getVirtualRendererSize());
}

void TextAtlas::setString(const std::string& value) {
    // Stored even without a renderer, so getString answers correctly; a later setProperty replaces
    // it with its own string.
    _stringValue = value;
    if (!_labelAtlasRenderer) return;
    _labelAtlasRenderer->setString(value);
    updateContentSizeWithTextureSize(getVirtualRendererSize());
}

const std::string& TextAtlas::getString() const {
    return _stringValue;
}

// Counts bytes, unlike TextBMFont: "12" gives 2, but "é" also gives 2.
int TextAtlas::getStringLength() const {
    return static_cast<int>(_stringValue.size());
}

Size TextAtlas::getVirtualRendererSize() const {
    return _labelAtlasRenderer ? _labelAtlasRenderer->getContentSize() : Size::ZERO;
}

void TextAtlas::onSizeChanged() {
    Widget::onSizeChanged();
    if (_labelAtlasRenderer)
        _labelAtlasRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

// A model without a renderer is skipped, and this widget then keeps what it has.
void TextAtlas::copySpecialProperties(const Widget* model) {
    auto* t = dynamic_cast<const TextAtlas*>(model);
    if (t && t->_labelAtlasRenderer)
        setProperty(t->_stringValue, t->_charMapFileName, t->_itemWidth, t->_itemHeight, t->_startCharMap);
}

// ---- TextBMFont ----

TextBMFont* TextBMFont::create() {
    return createRef<TextBMFont>();
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* t = create();
    if (!t) return nullptr;
    t->setFntFile(fntFile);
    t->setString(text);
    return t;
}

bool TextBMFont::init() {
    if (!Widget::init()) return false;
    _ignoreSize = true;
    return true;
}

// An empty name is ignored and the present font stays. The new label is created with _stringValue,
// so text set before the font appears now.
void TextBMFont::setFntFile(const std::string& fileName) {
    if (fileName.empty()) return;
    _fntFileName = fileName;
    if (_labelBMFontRenderer) removeProtectedChild(_labelBMFontRenderer);
    _labelBMFontRenderer = Label::createWithBMFont(fileName, _stringValue);
    if (_labelBMFontRenderer) addProtectedChild(_labelBMFontRenderer);
    updateContentSizeWithTextureSize(getVirtualRendererSize());
}

void TextBMFont::setString(const std::string& value) {
    _stringValue = value;
    if (!_labelBMFontRenderer) return;
    _labelBMFontRenderer->setString(value);
    updateContentSizeWithTextureSize(getVirtualRendererSize());
}

int TextBMFont::getStringLength() const {
    return utf8Length(_stringValue);
}

Size TextBMFont::getVirtualRendererSize() const {
    return _labelBMFontRenderer ? _labelBMFontRenderer->getContentSize() : Size::ZERO;
}

void TextBMFont::onSizeChanged() {
    Widget::onSizeChanged();
    if (_labelBMFontRenderer)
        _labelBMFontRenderer->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

// The string is stored before setFntFile so that the new label starts with it. The setString at
// the end matters when the model has no font file: setFntFile then returns early, and a label
// already here would keep its old text.
void TextBMFont::copySpecialProperties(const Widget* model) {
    auto* t = dynamic_cast<const TextBMFont*>(model);
    if (!t) return;
    _stringValue = t->_stringValue;
    setFntFile(t->_fntFileName);
    setString(t->_stringValue);
}

}  // namespace eng::ui
