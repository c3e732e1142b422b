/*
 * Measures typed text by laying out a hidden copy of it, because the cursor needs the width of
 * what has been entered, emoji included. create puts the copy in a panel and the cursor in the
 * field; the owner then passes each field event to onEvent, which edits the copy, lays it out
 * again and calls follow to move the cursor.
 */
#include "lobby/FieldMirror.h"

#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
constexpr float kEmojiScale = 0.5f;
constexpr float kMirrorHeight = 100.f;
}  // namespace

std::shared_ptr<FieldMirror> FieldMirror::create(eng::ui::TextField* field, eng::Node* panel,
                                                 const Options& options) {
    if (!field || !panel) return nullptr;
    // Creating a mirror again for the same field removes the earlier nodes, so none pile up. A tag
    // of -1 turns this off, and the new node is then left untagged.
    if (options.mirrorTag != -1)
        if (eng::Node* old = panel->getChildByTag(options.mirrorTag)) old->removeFromParent();
    if (options.cursorTag != -1)
        if (eng::Node* old = field->getChildByTag(options.cursorTag)) old->removeFromParent();
    auto mirror = std::make_shared<FieldMirror>();
    // A plain pointer, unlike the two counted references below, so the field has to outlive any
    // event passed to this object.
    mirror->m_field = field;
    mirror->m_options = options;
    const eng::Size size = field->getContentSize();
    if (RichTextUI* text = RichTextUI::create()) {
        text->setContentSize(eng::Size(size.width, kMirrorHeight));
        text->setAnchorPoint(eng::Vec2(0, 0.5f));
        text->setPosition(eng::Vec2(0, size.height / 2));
        // Hidden because it serves for measuring; the field draws the visible text.
        text->setVisible(false);
        if (options.mirrorTag != -1) text->setTag(options.mirrorTag);
        panel->addChild(text);
        mirror->m_mirror = text;
    }
    if (eng::ui::Layout* cursor = NodeHelper::createCursorText(eng::Size(2, 24))) {
        cursor->setPosition(options.cursorAt);
        if (options.cursorTag != -1) cursor->setTag(options.cursorTag);
        field->addChild(cursor);
        mirror->m_cursor = cursor;
    }
    return mirror;
}

void FieldMirror::follow() {
    if (!m_cursor) return;
    const float width = m_mirror ? m_mirror->getRealitySize().width : 0.f;
    // The start offset is part of the sum: from x 2, with a text 30 wide and a gap of 4, the
    // cursor goes to 36.
    m_cursor->setPositionX(m_options.cursorAt.x + width + m_options.gap);
}

void FieldMirror::reset() {
    if (m_mirror) {
        m_mirror->clearAll();
        m_mirror->formatText();
    }
    if (m_cursor) m_cursor->setPosition(m_options.cursorAt);
}

void FieldMirror::onEvent(eng::ui::TextField::EventType type) {
    using Type = eng::ui::TextField::EventType;
    switch (type) {
        case Type::ATTACH_WITH_IME:
            if (m_cursor) m_cursor->setVisible(true);
            break;
        case Type::DETACH_WITH_IME:
            if (m_cursor) m_cursor->setVisible(false);
            break;
        case Type::INSERT_TEXT: {
            if (!m_mirror || !m_field) break;
            // Text beyond the limit is left out, so the copy does not grow wider than what the
            // field may hold.
            if (m_options.maxLength > 0 && m_field->getStringLength() > m_options.maxLength) break;
            eng::Color3B colour = eng::Color3B::WHITE;
            int tag = 0;
            // One element per character (an emoji one picture), so that the count of characters the
            // field reports deleted is the count of elements to take off, however the text came in.
            NodeHelper::getInstance()->DecodeRichText(m_mirror.get(), m_field->getInsertedText().c_str(),
                                                      colour, m_options.fontSize, tag, true, kEmojiScale);
            m_mirror->formatText();
            follow();
            break;
        }
        case Type::DELETE_BACKWARD: {
            if (!m_mirror || !m_field) break;
            for (int i = 0; i < m_field->getDeletedCount(); ++i)
                if (!m_mirror->removeLastElement()) break;
            // The layout is redone before follow reads the width, or the cursor would stay at the
            // old end.
            m_mirror->formatText();
            follow();
            break;
        }
    }
}
