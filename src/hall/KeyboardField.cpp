/*
 * Shifts a form vertically so that the text field being typed in stays clear of the on-screen
 * keyboard. The callback set by watch turns field events into attached and detached; attached
 * records the focus and the form's height, then keepAboveKeyboard starts the lift, and detached
 * sends the form back. Later keyboard height changes arrive through one shared listener, which
 * works on m_focused. Both movements carry the same action tag, so a new one replaces the one in
 * progress.
 */
#include "hall/KeyboardField.h"

#include <cmath>

#include "core/DeviceManager.h"
#include "engine/Actions.h"
#include "engine/Node.h"
#include "engine/ui/TextField.h"

KeyboardField::KeyboardField(eng::Node* form, std::function<void(eng::ui::TextField*)> onHeightChange)
    : m_form(form), m_onHeightChange(std::move(onHeightChange)) {}

KeyboardField::~KeyboardField() {
    if (m_imeListener != eng::kNoListener)
        eng::EventDispatcher::getInstance().removeEventListener(m_imeListener);
}

void KeyboardField::watch(eng::ui::TextField* field, const std::string& cursorName,
                          std::function<void(eng::ui::TextField*)> onText,
                          std::function<void(eng::ui::TextField*)> onEmptied) {
    if (!field) return;
    field->addEventListener(
        [this, field, cursorName, onText = std::move(onText), onEmptied = std::move(onEmptied)](
            eng::Ref*, eng::ui::TextField::EventType type) {
            eng::Node* cursor = field->getChildByName(cursorName);
            switch (type) {
                case eng::ui::TextField::EventType::ATTACH_WITH_IME:
                    if (cursor) cursor->setVisible(true);
                    attached(field);
                    break;
                case eng::ui::TextField::EventType::DETACH_WITH_IME:
                    if (cursor) cursor->setVisible(false);
                    detached(field);
                    // Runs after detached, so the form is already on its way back when the
                    // callback is called.
                    if (field->getString().empty() && onEmptied) onEmptied(field);
                    break;
                case eng::ui::TextField::EventType::INSERT_TEXT:
                    if (field->isMaxLengthEnabled() && field->getStringLength() > field->getMaxLength()) {
                        // A refused insertion skips onText: with a maximum of 10, an eleventh
                        // character ends here.
                        field->refuseInsertion();
                        break;
                    }
                    if (onText) onText(field);
                    break;
                case eng::ui::TextField::EventType::DELETE_BACKWARD:
                    if (onText) onText(field);
                    break;
            }
        });
}

void KeyboardField::attached(eng::ui::TextField* field) {
    m_focused = field;
    // Must be read before the lift starts: moveBack returns to this height and keepAboveKeyboard
    // takes it as the lower limit.
    if (m_form) m_restingY = m_form->getPositionY();
    if (DM::DeviceManager::getInstance()->getIMEHeight() > 0) keepAboveKeyboard(field);
    if (m_imeListener == eng::kNoListener)
        m_imeListener = eng::EventDispatcher::getInstance().addCustomEventListener(
            "set_ime_height",
            [this](eng::EventCustom&) {
                // The listener stays registered after a detach, so a height change with no field
                // attached is ignored.
                if (!m_focused) return;
                if (DM::DeviceManager::getInstance()->getIMEHeight() > 0) keepAboveKeyboard(m_focused);
                if (m_onHeightChange) m_onHeightChange(m_focused);
            },
            m_form);
}

void KeyboardField::detached(eng::ui::TextField* field) {
    // A late detach of an earlier field must not clear the focus of the field that followed it.
    if (m_focused == field) m_focused = nullptr;
    moveBack();
}

void KeyboardField::keepAboveKeyboard(eng::ui::TextField* field) {
    if (!m_form || !field) return;
    const float h = static_cast<float>(DM::DeviceManager::getInstance()->getIMEHeight()) + kAboveKeyboard;
    const float y = field->convertToWorldSpace(eng::Vec2(0, 0)).y;
    // With a keyboard of 300, h is 308; a field at 200 gives d = 108, a rise lasting 0.054 s. A
    // negative d lowers the form.
    const float d = h - y;
    if (d == 0) {
        m_form->stopActionByTag(kMoveActionTag);
        return;
    }
    const eng::Vec2 target = m_form->getPosition() + eng::Vec2(0, d);
    if (target.y < m_restingY) return;
    m_form->stopActionByTag(kMoveActionTag);
    eng::Action* move = eng::MoveTo::create(std::fabs(d) * kSecondsPerPoint, target);
    move->setTag(kMoveActionTag);
    m_form->runAction(move);
}

void KeyboardField::moveBack() {
    if (!m_form) return;
    m_form->stopActionByTag(kMoveActionTag);
    const eng::Vec2 target(m_form->getPositionX(), m_restingY);
    eng::Action* move =
        eng::MoveTo::create(std::fabs(m_form->getPositionY() - m_restingY) * kSecondsPerPoint, target);
    move->setTag(kMoveActionTag);
    m_form->runAction(move);
}
