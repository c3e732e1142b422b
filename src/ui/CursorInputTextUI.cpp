/*
 * Places a cursor at the end of typed text by measuring a decoded copy of it. The factories only
 * store settings; the children are built when the node enters the scene. After that the field's
 * events drive the work: gaining the keyboard shows the cursor, an accepted insertion or a
 * deletion rebuilds the mirror and then moves the cursor to its new width, and losing the keyboard
 * stores the text and hides the cursor.
 */
#include "ui/CursorInputTextUI.h"

#include "engine/Actions.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

CursorInputTextUI* CursorInputTextUI::create(eng::ui::TextField* field, const std::string& placeholder,
                                             int fontSize, eng::InputMode mode, int maxLength) {
    auto* ui = new (std::nothrow) CursorInputTextUI();
    if (!ui || !field || !ui->init()) {
        delete ui;
        return nullptr;
    }
    ui->autorelease();
    field->retain();
    ui->m_field = field;
    ui->m_placeholder = placeholder;
    ui->m_fontSize = fontSize;
    ui->m_inputMode = mode;
    ui->m_maxLength = maxLength;
    return ui;
}

CursorInputTextUI* CursorInputTextUI::create(const eng::Size& inputSize, const eng::Size& cursorSize,
                                             const std::string& placeholder, int fontSize,
                                             eng::InputMode mode, int maxLength) {
    auto* ui = new (std::nothrow) CursorInputTextUI();
    if (!ui || !ui->init()) {
        delete ui;
        return nullptr;
    }
    ui->autorelease();
    ui->m_ownField = true;
    ui->m_inputSize = inputSize;
    ui->m_cursorSize = cursorSize;
    ui->m_placeholder = placeholder;
    ui->m_fontSize = fontSize;
    ui->m_inputMode = mode;
    ui->m_maxLength = maxLength;
    return ui;
}

CursorInputTextUI::~CursorInputTextUI() {
    // The handlers hold a raw pointer to this object, and the field can outlive it if another
    // owner has retained it, so both are removed before the reference is given up.
    if (m_field) {
        m_field->addEventListener(nullptr);
        m_field->addTouchEventListener(nullptr);
        m_field->release();
    }
}

void CursorInputTextUI::onEnter() {
    Layout::onEnter();
    initUI();
}

// Runs on each entry into the scene, so the steps guard against building a child twice, and
// handleEvent installs its handlers again. The field step comes first because it settles
// m_inputSize and m_cursorSize for a wrapped field, which the other two read.
void CursorInputTextUI::initUI() {
    setInputTextField();
    createCursorText();
    createHideRichText();
    // Without its handlers the cursor and the mirror would never follow the field.
    handleEvent();
}

void CursorInputTextUI::setInputTextField() {
    if (!m_ownField) {
        if (!m_field) return;
        m_inputSize = m_field->getContentSize();
        const int fieldMax = m_field->isMaxLengthEnabled() ? m_field->getMaxLength() : 0;
        // An explicit limit survives only together with a placeholder: given 12 and a field limit
        // of 20, the result is 12 with a placeholder and 20 without one. A field whose limit is
        // switched off counts as 0, meaning unlimited.
        if (m_maxLength == 0 || m_placeholder.empty()) m_maxLength = fieldMax;
        if (m_fontSize == 0) m_fontSize = static_cast<int>(m_field->getFontSize());
        // A bar as high as the field; a block the field's whole size would hide the text.
        m_cursorSize = eng::Size(kCursorWidth, m_inputSize.height);
        if (m_field->getParent() != this) {
            m_field->retain();
            if (m_field->getParent()) m_field->removeFromParentAndCleanup(false);
            addChild(m_field);
            m_field->release();
        }
        return;
    }
    // On a later entry the own field is still attached and must not be added twice.
    if (getChildByTag(kFieldTag)) return;
    if (!m_field) {
        m_field = eng::ui::TextField::create(m_placeholder, "", static_cast<float>(m_fontSize));
        if (!m_field) return;
        m_field->retain();
        m_field->setMaxLengthEnabled(m_maxLength > 0);
        m_field->setMaxLength(m_maxLength);
        m_field->ignoreContentAdaptWithSize(false);
        m_field->setContentSize(m_inputSize);
        m_field->setInputMode(m_inputMode);
        m_field->setTag(kFieldTag);
        m_field->setTextColor(eng::Color4B::WHITE);
        m_field->setOpacity(255);
        m_field->setAnchorPoint(eng::Vec2(0, 0));
    }
    addChild(m_field);
}

void CursorInputTextUI::createCursorText() {
    if (m_cursor) return;
    m_cursor = eng::ui::Layout::create();
    if (!m_cursor) return;
    m_cursor->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    m_cursor->setBackGroundColor(eng::Color3B::WHITE);
    m_cursor->setBackGroundColorOpacity(255);
    m_cursor->setOpacity(255);
    m_cursor->setContentSize(m_cursorSize);
    const float fieldHeight = m_field ? m_field->getContentSize().height : m_inputSize.height;
    // Centres the cursor vertically: a field 40 high and a cursor 30 high give y = 5. For a
    // wrapped field both heights are equal, so y is 0.
    m_cursor->setPosition(eng::Vec2(0, (fieldHeight - m_cursorSize.height) / 2));
    m_cursor->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeIn::create(kBlinkSeconds), eng::FadeOut::create(kBlinkSeconds))));
    m_cursor->setVisible(false);
    addChild(m_cursor);
}

void CursorInputTextUI::createHideRichText() {
    if (m_mirror) return;
    m_mirror = RichTextUI::create();
    if (!m_mirror) return;
    m_mirror->setContentSize(m_inputSize);
    // The left edge at x = 0 lets updateTextPosition use the mirror's width directly as the
    // cursor's x.
    m_mirror->setAnchorPoint(eng::Vec2(0, 0.5f));
    m_mirror->setPosition(eng::Vec2(0, m_inputSize.height / 2));
    m_mirror->setFitHeight(true);
    m_mirror->setTouchEnabled(false);
    m_mirror->setTag(kMirrorTag);
    addChild(m_mirror);
}

void CursorInputTextUI::handleEvent() {
    if (!m_field) return;
    m_field->addEventListener([this](eng::Ref*, eng::ui::TextField::EventType type) { onFieldEvent(type); });
    m_field->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED && m_field) m_field->setPlaceHolder("");
    });
}

void CursorInputTextUI::onFieldEvent(eng::ui::TextField::EventType type) {
    using E = eng::ui::TextField::EventType;
    switch (type) {
        case E::ATTACH_WITH_IME:
            if (m_cursor) m_cursor->setVisible(true);
            break;
        case E::DETACH_WITH_IME:
            m_text = m_field->getString();
            hideCursor();
            break;
        case E::INSERT_TEXT:
            // The length already includes the new text: with a limit of 10, ten characters pass
            // and eleven are refused. Returning early skips the mirror and the cursor; a limit of
            // 0 turns the check off.
            if (m_maxLength > 0 && m_field->getStringLength() > m_maxLength) {
                m_field->refuseInsertion();
                return;
            }
            rebuildMirror();
            break;
        case E::DELETE_BACKWARD:
            rebuildMirror();
            break;
    }
}

void CursorInputTextUI::rebuildMirror() {
    if (!m_mirror || !m_field) return;
    m_mirror->clearAll();
    eng::Color3B colour = eng::Color3B::WHITE;
    int tag = kMirrorTag;
    NodeHelper::getInstance()->DecodeRichText(m_mirror, m_field->getString().c_str(), colour, m_fontSize, tag,
                                              false, kEmojiScale);
    // The layout must be finished before the cursor moves, since updateTextPosition reads the
    // laid-out width.
    m_mirror->formatText();
    updateTextPosition();
}

void CursorInputTextUI::updateTextPosition() {
    if (!m_cursor || !m_mirror) return;
    m_cursor->setPositionX(m_mirror->getRealitySize().width);
}

void CursorInputTextUI::hideCursor() {
    if (m_cursor) m_cursor->setVisible(false);
}

void CursorInputTextUI::clearText() {
    if (m_field) m_field->setString("");
    m_text.clear();
    if (m_mirror) {
        m_mirror->clearAll();
        m_mirror->formatText();
    }
    if (m_cursor) m_cursor->setPositionX(0);
    hideCursor();
}

// The reference points at m_text, so a later call, clearText or the end of editing changes what
// the caller sees. Without a field the last stored text is returned.
const std::string& CursorInputTextUI::getString() {
    if (m_field) m_text = m_field->getString();
    return m_text;
}
