/*
 * Routes keyboard input to the one attached delegate and settles who that is. The delegates'
 * attach and detach calls go to the single dispatcher, which asks the can... hooks first, changes
 * its pointer, then calls the did... hooks.
 */
#include "engine/IMEDispatcher.h"

namespace eng {

// Clears the pointer directly: in a base destructor the derived part is gone, so its hooks can no
// longer be called.
IMEDelegate::~IMEDelegate() {
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    if (ime->_attached == this) ime->_attached = nullptr;
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::getInstance()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::getInstance()->detachDelegateWithIME(this);
}

bool IMEDelegate::isAttachedWithIME() const {
    return IMEDispatcher::getInstance()->getAttachedDelegate() == this;
}

IMEDispatcher* IMEDispatcher::getInstance() {
    // Never deleted, so delegates destroyed late at exit can still reach it.
    static IMEDispatcher* instance = new IMEDispatcher();
    return instance;
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate) return false;
    if (_attached == delegate) return true;
    if (_attached) {
        // Both sides are asked before anything changes, so a refusal leaves the old input
        // attached.
        if (!_attached->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        IMEDelegate* old = _attached;
        _attached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    _attached = delegate;
    delegate->didAttachWithIME();
    // Compared again because didAttachWithIME may itself have detached or replaced the delegate.
    return _attached == delegate;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || _attached != delegate || !delegate->canDetachWithIME()) return false;
    _attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

std::string IMEDispatcher::getContentText() const {
    return _attached ? _attached->getContentText() : std::string();
}

InputMode IMEDispatcher::getInputMode() const {
    return _attached ? _attached->getInputMode() : InputMode::ANY;
}

bool IMEDispatcher::dispatchInsertText(const std::string& text) {
    if (!_attached) return false;
    _attached->insertText(text);
    return true;
}

bool IMEDispatcher::dispatchDeleteBackward() {
    if (!_attached) return false;
    _attached->deleteBackward();
    return true;
}

bool IMEDispatcher::dispatchKeyboardReturn() {
    if (!_attached) return false;
    _attached->keyboardReturn();
    return true;
}

}  // namespace eng
