// The edit box: a text input drawn over a stretchable frame picture, fed by the keyboard stand-in,
// that reports to a delegate: editing began (keyboard opened), the text changed (after each
// insertion or deletion, with the whole text), editing ended (keyboard closed) and return (the
// return key; editing ends first). Releasing a touch on the box opens the keyboard. The maximum
// length (above 0) counts UTF-8 characters; typing past it is cut. setText reports nothing. The
// delegate may change the text from its callbacks.
#pragma once

#include <string>

#include "engine/IMEDispatcher.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

// Declared ahead because the delegate's callbacks name the box in their signatures before the
// class itself is defined.
class EditBox;

// Only the return callback has to be written; the other three have empty bodies and are overridden
// as needed. The box is an argument of each callback, so one delegate can serve several boxes and
// tell them apart by the pointer.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    // The text arrives by reference, so a delegate that needs it after the call must keep its own
    // copy.
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

// Joins two bases: the widget side brings size and touches, the IME side brings the keyboard's
// input. Both sides call into the same object, so the overrides below share one set of fields.
class EditBox : public Widget, public IMEDelegate {
public:
    using InputMode = eng::InputMode;
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS
    };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

    // The short form for a box with a single picture. The type of the third argument picks the
    // overload: a TextureResType selects this one, a string selects the next.
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);
    // One texType covers all three pictures, so image files and sprite-sheet frames cannot be
    // mixed in one box.
    static EditBox* create(const Size& size, const std::string& normalImage, const std::string& pressedImage,
                           const std::string& disabledImage = "",
                           TextureResType texType = TextureResType::LOCAL);
    bool init() override;
    // Takes the size and pictures, for which the inherited init() has no parameters.
    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         const std::string& pressedImage, const std::string& disabledImage,
                                         TextureResType texType);
    ~EditBox() override;
    std::string getDescription() const override { return "EditBox"; }

    // Stores the bare pointer and takes no reference, so the delegate must outlive the box or be
    // cleared with null before it goes.
    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    void setText(const std::string& text);
    // The reference follows later edits; copy the string to compare the text before and after a
    // change.
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& placeholder) { _placeHolder = placeholder; }
    const std::string& getPlaceHolder() const { return _placeHolder; }
    void setFont(const std::string& fontName, int fontSize) {
        _fontName = fontName;
        _fontSize = fontSize;
    }
    void setFontName(const std::string& fontName) { _fontName = fontName; }
    void setFontSize(int fontSize) { _fontSize = fontSize; }
    const std::string& getFontName() const { return _fontName; }
    int getFontSize() const { return _fontSize; }
    // A Color3B has no alpha, so 255 is filled in: (10, 20, 30) is stored as (10, 20, 30, 255).
    // This also drops a translucency set earlier through the Color4B overload.
    void setFontColor(const Color3B& color) { _fontColor = Color4B(color, 255); }
    void setFontColor(const Color4B& color) { _fontColor = color; }
    const Color4B& getFontColor() const { return _fontColor; }
    void setPlaceholderFont(const std::string& fontName, int fontSize) {
        _placeholderFontName = fontName;
        _placeholderFontSize = fontSize;
    }
    void setPlaceholderFontName(const std::string& fontName) { _placeholderFontName = fontName; }
    void setPlaceholderFontSize(int fontSize) { _placeholderFontSize = fontSize; }
    const std::string& getPlaceholderFontName() const { return _placeholderFontName; }
    int getPlaceholderFontSize() const { return _placeholderFontSize; }
    // Opaque for the same reason as the font colour; use the Color4B overload for a translucent
    // placeholder.
    void setPlaceholderFontColor(const Color3B& color) { _placeholderFontColor = Color4B(color, 255); }
    void setPlaceholderFontColor(const Color4B& color) { _placeholderFontColor = color; }
    const Color4B& getPlaceholderFontColor() const { return _placeholderFontColor; }
    // 0 or below: no limit.
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    void setInputMode(InputMode mode) { _inputMode = mode; }
    // An override, unlike the getters around it, so code that holds only a base pointer also gets
    // the mode chosen for this box.
    InputMode getInputMode() const override { return _inputMode; }
    void setInputFlag(InputFlag flag) { _inputFlag = flag; }
    InputFlag getInputFlag() const { return _inputFlag; }
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }
    const std::string& getBackgroundFile() const { return _normalFile; }
    // Borrowed: the sprite belongs to the box's protected children, and the pointer is null until
    // a background has been made.
    Sprite* getBackgroundSprite() const { return _background; }

    // Opens or closes the keyboard for the box.
    void openKeyboard() { attachWithIME(); }
    void closeKeyboard() { detachWithIME(); }
    bool isEditing() const { return _editing; }

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void keyboardReturn() override;
    void onTouchEnded(Touch* touch, EventTouch* event) override;
    EditBox() = default;

protected:
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    // Returns a copy, so the caller's string does not change with later typing.
    std::string getContentText() const override { return _text; }
    void onSizeChanged() override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    void textChanged();

    // Not owned; null means that nobody listens.
    EditBoxDelegate* _delegate = nullptr;
    Sprite* _background = nullptr;  // a protected child
    std::string _normalFile, _pressedFile, _disabledFile;
    TextureResType _texType = TextureResType::LOCAL;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    // Stays at -1 until a size is set, which tells an unset size from a real one.
    int _fontSize = -1;
    Color4B _fontColor = Color4B::WHITE;
    std::string _placeholderFontName;
    int _placeholderFontSize = -1;
    // An opaque mid grey, to set the placeholder apart from the default white text.
    Color4B _placeholderFontColor{127, 127, 127, 255};
    int _maxLength = 0;
    InputMode _inputMode = InputMode::SINGLE_LINE;
    InputFlag _inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    bool _editing = false;
    bool _dying = false;
};

}  // namespace eng::ui
