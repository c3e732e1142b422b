// The text field: a one-line text input widget fed by the keyboard stand-in (IMEDispatcher).
// Touching it opens the keyboard for it; a touch it hears elsewhere closes it. Typed text is
// inserted at the cursor (a character index, at the end after attaching or setString).
//
// Counting: lengths are UTF-8 characters. The maximum length (when enabled) cuts an insertion to the
// room left, on a character boundary and never inside an emoji tag "[em" digits "]" (the tag is
// then left out whole); an insertion with no room inserts nothing and reports nothing. Deleting
// backwards removes one character before the cursor, or a whole emoji tag when the text before the
// cursor ends with one; either way it counts as one deleted character (getDeletedCount).
// Events (addEventListener): ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT (getInsertedText holds
// what went in; the listener may refuseInsertion() to undo it), DELETE_BACKWARD. A line feed typed
// ends the input: the text before it is inserted and the keyboard closes.
// The label shows the text (or one password character per character), or the placeholder in its
// colour while the text is empty.
#pragma once

#include <functional>
#include <string>

#include "engine/IMEDispatcher.h"
#include "engine/Label.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class TextField : public Widget, public IMEDelegate {
public:
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool init() override;
    ~TextField() override;
    std::string getDescription() const override { return "TextField"; }

    // ---- Text ----
    // Replaces the text (cut to the maximum length when enabled); no event.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    int getStringLength() const;
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return _placeHolder; }
    void setPlaceHolderColor(const Color3B& color) { setPlaceHolderColor(Color4B(color, 255)); }
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getPlaceHolderColor() const { return _placeHolderColor; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);

    void setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return _passwordEnabled; }
    // The first character of the text shows for each character.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const override { return _inputMode; }
    void setCursorEnabled(bool enabled) { _cursorEnabled = enabled; }
    bool isCursorEnabled() const { return _cursorEnabled; }
    // Character index of the cursor, clamped to the text.
    void setCursorPosition(int position);
    int getCursorPosition() const { return _cursor; }

    // Touch area: a rectangle of this size centred on the field replaces its own for hit tests.
    void setTouchSize(const Size& size) { _touchSize = size; }
    const Size& getTouchSize() const { return _touchSize; }
    void setTouchAreaEnabled(bool enabled) { _useTouchArea = enabled; }
    bool isTouchAreaEnabled() const { return _useTouchArea; }
    bool hitTest(const Vec2& worldPoint) const override;

    // ---- Input ----
    bool attachWithIME() override;
    bool detachWithIME() override;
    bool getAttachWithIME() const { return _attached; }
    // Typing as the keyboard does (what the keyboard stand-in calls).
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    // During INSERT_TEXT: the text inserted; during DELETE_BACKWARD: the count and the text removed.
    const std::string& getInsertedText() const { return _insertedText; }
    int getDeletedCount() const { return _deletedCount; }
    const std::string& getDeletedText() const { return _deletedText; }
    // During INSERT_TEXT: restores the text and cursor from before the insertion.
    void refuseInsertion() { _refuseInsertion = true; }
    // A touch that did not hit the field: the keyboard closes for it.
    void didNotSelectSelf();

    void addEventListener(ccTextFieldCallback callback) { _eventCallback = std::move(callback); }
    bool onTouchBegan(Touch* touch, EventTouch* event) override;

    Label* getLabelRenderer() const { return _textFieldRenderer; }
    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override { return _textFieldRenderer; }
    // The text the label shows now.
    std::string getShownText() const;
    TextField() = default;

protected:
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    std::string getContentText() const override { return _text; }
    void onSizeChanged() override;
    Widget* createCloneInstance() const override { return TextField::create(); }
    void copySpecialProperties(const Widget* model) override;
    void refreshLabel();
    void fire(EventType type);
    size_t byteOffsetOfChar(int index) const;

    Label* _textFieldRenderer = nullptr;  // a protected child
    std::string _text;
    std::string _placeHolder;
    Color4B _placeHolderColor{127, 127, 127, 255};
    Color4B _textColor = Color4B::WHITE;
    std::string _fontName = "Arial";
    float _fontSize = 20.f;
    Size _textAreaSize;
    bool _maxLengthEnabled = false;
    int _maxLength = 10;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = "*";
    InputMode _inputMode = InputMode::ANY;
    bool _cursorEnabled = false;
    int _cursor = 0;
    Size _touchSize;
    bool _useTouchArea = false;
    bool _attached = false;
    bool _dying = false;
    std::string _insertedText;
    std::string _deletedText;
    int _deletedCount = 0;
    bool _refuseInsertion = false;
    ccTextFieldCallback _eventCallback;
};

// Byte length of the emoji tag "[em" digits "]" that ends text[0, end), or 0 when it does not end
// with one.
size_t emojiTagEndingAt(const std::string& text, size_t end);

}  // namespace eng::ui
