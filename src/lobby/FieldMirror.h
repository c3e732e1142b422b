// The measuring text and cursor of a dialog's text field: an invisible rich text mirrors what is
// typed (emoji mark-up decoded, emoji at half size) so that its laid-out width gives the end of the
// text, and a blinking cursor in the field stays there. The field's own events drive it: attaching
// shows the cursor and detaching hides it; an insertion that leaves the field longer than the limit
// is not mirrored; a deletion removes as many mirrored elements as the field reports removed.
#pragma once

#include <memory>

#include "engine/Ref.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"

class RichTextUI;

class FieldMirror {
public:
    struct Options {
        int mirrorTag = -1;  // a mirror of that tag already in the panel is replaced
        int cursorTag = -1;  // likewise the cursor in the field
        eng::Vec2 cursorAt;  // the cursor's position with an empty text
        float gap = 0.f;     // cursor x = mirror width + gap
        int fontSize = 28;
        int maxLength = 0;  // 0: every insertion is mirrored
    };

    // The mirror (size: field width x 100, anchored middle left at half the field's height) goes
    // into `panel`, the cursor (2 x 24) into the field. Null without a field or panel.
    static std::shared_ptr<FieldMirror> create(eng::ui::TextField* field, eng::Node* panel,
                                               const Options& options);

    void onEvent(eng::ui::TextField::EventType type);
    // Mirror emptied, cursor back at the start.
    void reset();
    // Cursor x from the mirror's width.
    void follow();

    RichTextUI* getMirror() const { return m_mirror.get(); }
    eng::ui::Layout* getCursor() const { return m_cursor.get(); }

private:
    eng::ui::TextField* m_field = nullptr;
    eng::RefPtr<RichTextUI> m_mirror;
    eng::RefPtr<eng::ui::Layout> m_cursor;
    Options m_options;
};
