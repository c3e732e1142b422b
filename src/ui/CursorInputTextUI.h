// A text input that pairs the engine's text field with a blinking cursor block and a rich-text
// mirror of what is typed, so that emoji mark-up shows as pictures and the cursor follows the end of
// the mirrored text. It wraps a text field of a layout or makes its own (tag 2); the mirror is tag 3.
// Whether the mirror or the field is the visible text is up to the layout that uses it.
//
// The mirror always shows the field's whole text decoded, rebuilt after every insertion and
// deletion, so the field (which deletes an emoji tag as one character) and the mirror never drift.
#pragma once

#include <string>

#include "engine/IMEDispatcher.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"

class RichTextUI;

class CursorInputTextUI : public eng::ui::Layout {
public:
    static constexpr int kFieldTag = 2;
    static constexpr int kMirrorTag = 3;
    static constexpr float kBlinkSeconds = 0.5f;
    static constexpr float kCursorWidth = 2.f;
    static constexpr float kEmojiScale = 0.5f;

    // Wraps a field (sizes start at zero and follow the field; 0 font size or length take the field's).
    static CursorInputTextUI* create(eng::ui::TextField* field, const std::string& placeholder, int fontSize,
                                     eng::InputMode mode, int maxLength);
    // Makes an own field of the input size.
    static CursorInputTextUI* create(const eng::Size& inputSize, const eng::Size& cursorSize,
                                     const std::string& placeholder, int fontSize, eng::InputMode mode,
                                     int maxLength);
    std::string getDescription() const override { return "CursorInputTextUI"; }
    void onEnter() override;

    void initUI();
    void setInputTextField();
    void createCursorText();
    void createHideRichText();
    void handleEvent();
    // Cursor x = the mirror's laid-out width.
    void updateTextPosition();
    void hideCursor();
    // Empties the field and the mirror; the cursor goes back to the start, hidden.
    void clearText();
    // Reads the field's text and returns it.
    const std::string& getString();

    eng::ui::Layout* getCursor() const { return m_cursor; }
    RichTextUI* getHideRichText() const { return m_mirror; }
    eng::ui::TextField* getTextField() const { return m_field; }
    int getMaxLength() const { return m_maxLength; }
    int getFontSize() const { return m_fontSize; }
    const eng::Size& getInputSize() const { return m_inputSize; }
    const eng::Size& getCursorSize() const { return m_cursorSize; }

    CursorInputTextUI() = default;
    ~CursorInputTextUI() override;

private:
    void onFieldEvent(eng::ui::TextField::EventType type);
    void rebuildMirror();

    eng::ui::TextField* m_field = nullptr;  // retained
    bool m_ownField = false;
    eng::Size m_inputSize;
    eng::Size m_cursorSize;
    int m_fontSize = 0;
    int m_maxLength = 0;
    std::string m_text;
    std::string m_placeholder;
    eng::InputMode m_inputMode = eng::InputMode::ANY;
    eng::ui::Layout* m_cursor = nullptr;
    RichTextUI* m_mirror = nullptr;
};
