// The keyboard stand-in: at most one text input (an IMEDelegate: a text field or an edit box) is
// attached at a time; what is typed reaches that input only. Tests and the runner type through
// dispatchInsertText / dispatchDeleteBackward / dispatchKeyboardReturn, as the device keyboard would.
#pragma once

#include <string>

namespace eng {

// What the keyboard offers for an input.
enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };

class IMEDelegate {
public:
    virtual ~IMEDelegate();
    // Asks the keyboard to open for this input (detaching the input attached before); true when
    // this input is attached afterwards.
    virtual bool attachWithIME();
    // Closes the keyboard when it is attached to this input; true when it was.
    virtual bool detachWithIME();
    bool isAttachedWithIME() const;

protected:
    friend class IMEDispatcher;
    virtual bool canAttachWithIME() { return true; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return true; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The return key; the default closes the keyboard.
    virtual void keyboardReturn() { detachWithIME(); }
    virtual std::string getContentText() const = 0;
    virtual InputMode getInputMode() const { return InputMode::ANY; }
};

class IMEDispatcher {
public:
    static IMEDispatcher* getInstance();

    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    IMEDelegate* getAttachedDelegate() const { return _attached; }
    bool isKeyboardOpen() const { return _attached != nullptr; }
    // The attached input's text and input mode ("" and ANY when none).
    std::string getContentText() const;
    InputMode getInputMode() const;

    // Typing; nothing happens while no input is attached. False then.
    bool dispatchInsertText(const std::string& text);
    bool dispatchDeleteBackward();
    bool dispatchKeyboardReturn();

    // Tests: forgets the attached input without telling it.
    void reset() { _attached = nullptr; }

private:
    IMEDispatcher() = default;
    friend class IMEDelegate;
    IMEDelegate* _attached = nullptr;
};

}  // namespace eng
