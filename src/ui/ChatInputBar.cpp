// The chat input bar of the hall and the game rooms (NodeHelper::BindingChatWidgets), the input box
// whose panel slides above the keyboard (NodeHelper::createInputEdit) and the cursor of a plain
// text field (NodeHelper::addCursorText).
//
// The bar shows what the hidden text field holds as rich text (emoji pictures at half size) with a
// blinking cursor at its end, slides its movers up by the keyboard's (or the emoji picker's) height
// and back, and keeps one process-wide table of the movers' home positions, replaced by every new
// binding. The display is rebuilt from the field's whole text after each insertion or deletion, so
// an emoji tag goes in and out as one unit on both.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/DeviceManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "ui/EmojiUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

using Phase = eng::ui::Widget::TouchEventType;
using FieldEvent = eng::ui::TextField::EventType;

// Slides share this tag, so a new one replaces the one under way on the same mover.
constexpr int kSlideActionTag = 32;
constexpr float kSlideSecondsPerPoint = 0.0005f;
constexpr float kKeyboardGap = 8.f;
constexpr int kMaxChatChars = 30;
constexpr int kChatFontSize = 20;
constexpr float kChatEmojiScale = 0.5f;
constexpr const char* kImeEvent = "set_ime_height";

// Mover -> its position when the bar was bound.
std::map<eng::Node*, eng::Vec2>& homePositions() {
    // The keys are plain pointers and keep no mover alive. After another binding, an earlier bar
    // finds its movers here only if the new one lists them too; otherwise its slides move nothing.
    static std::map<eng::Node*, eng::Vec2> table;
    return table;
}

// The toolkit's blinking cursor in the colour.
eng::ui::Layout* makeCursor(const eng::Size& size, const eng::Color3B& colour) {
    eng::ui::Layout* cursor = NodeHelper::createCursorText(size);
    if (!cursor) return nullptr;
    cursor->setBackGroundColor(colour);
    cursor->setBackGroundColorOpacity(255);
    return cursor;
}

// Stopping the earlier slide keeps two moves from pulling at one mover. The time follows the
// distance still to go, so the pace stays the same: 300 points take 0.15 s.
void slideTo(eng::Node* mover, const eng::Vec2& target) {
    mover->stopActionByTag(kSlideActionTag);
    const eng::Vec2 delta = target - mover->getPosition();
    const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    eng::Action* move = eng::MoveTo::create(distance * kSlideSecondsPerPoint, target);
    move->setTag(kSlideActionTag);
    mover->runAction(move);
}

// Slides one mover so that `anchor` ends at world height h; false when that would take the mover
// below its home position (then it stays).
bool slideUpOne(eng::Node* mover, eng::Node* anchor, float h, const eng::Vec2& home) {
    // With the anchor at world height 40 and h = 308 the distance is 268, so a mover at y = 10
    // heads for 278. A world distance is added to a local position, which holds while the mover's
    // parent is unscaled.
    const float d = h - anchor->convertToWorldSpace(eng::Vec2(0, 0)).y;
    if (d == 0.f) {
        mover->stopActionByTag(kSlideActionTag);
        return true;
    }
    const eng::Vec2 target = mover->getPosition() + eng::Vec2(0, d);
    // A negative distance is allowed, so the mover can come down when the keyboard shrinks, but
    // not past its home.
    if (target.y < home.y) return false;
    slideTo(mover, target);
    return true;
}

// A keyboard height as the bar uses it: kept within the window so the input stays on screen.
float keyboardHeight(float reported, float inputHeight) {
    // A window 720 high and an input of 50 give 720 - 50 - 8 = 662, so a reported 900 becomes 662.
    // The max keeps clamp's upper bound from falling below its lower one, which clamp does not
    // allow.
    const float top = eng::Director::getInstance()->getWinSize().height - inputHeight - kKeyboardGap;
    return std::clamp(reported, 0.f, std::max(0.f, top));
}

// The state of one bound bar, shared by the listeners and by the two functions handed back to the
// caller. Its node pointers own nothing, and of them only the field is set to null when it is
// destroyed. Keyboard and picker raise the same movers, and closing either slides them home unless
// the other takes over.
struct ChatBar {
    std::vector<eng::Node*> movers;
    eng::ui::ScrollView* inputView = nullptr;
    eng::ui::Widget* touchCatcher = nullptr;
    eng::ui::TextField* field = nullptr;
    eng::ui::Button* emojiButton = nullptr;
    eng::ui::Layout* emojiPanel = nullptr;
    EmojiUI* picker = nullptr;
    eng::ui::Layout* closeAreaA = nullptr;
    eng::ui::Layout* closeAreaB = nullptr;
    std::function<void()> onInputTapped;
    // Called with false when the bar goes up and with true when it goes home.
    std::function<void(bool)> onMoved;
    eng::Color3B colour;
    RichTextUI* display = nullptr;
    eng::ui::Layout* cursor = nullptr;
    eng::ListenerId imeListener = eng::kNoListener;

    // Fits the scroll area to the laid-out text. Text 260 wide in a view of 200 gives an inner
    // width of 260 placed at -60, so the end with the cursor shows.
    void refresh() {
        if (!display || !inputView) return;
        const float w = display->getRealitySize().width;
        const eng::Size view = inputView->getContentSize();
        eng::Size inner = view;
        if (w > view.width) {
            inner = eng::Size(w, view.height);
            inputView->setInnerContainerSize(inner);
            inputView->setInnerContainerPosition(eng::Vec2(view.width - w, 0));
        } else {
            inputView->setInnerContainerSize(inner);
        }
        // The field covers the whole inner area; content adaptation has to be off, or the field
        // would take its size from its own text.
        if (field) {
            field->ignoreContentAdaptWithSize(false);
            field->setContentSize(inner);
        }
        if (cursor) cursor->setPositionX(w);
    }
    // Formatting has to come before refresh, which measures the laid-out width.
    void rebuildDisplay() {
        if (!display || !field) return;
        display->clearAll();
        eng::Color3B c = colour;
        int tag = 0;
        NodeHelper::getInstance()->DecodeRichText(display, field->getString().c_str(), c, kChatFontSize, tag,
                                                  false, kChatEmojiScale);
        display->formatText();
        refresh();
    }
    // The slides are only started here, so the field stands still during the loop and each mover
    // gets the same distance. The first mover that would sink below its home ends the loop, and
    // onMoved is then not called.
    void slideUp(float h) {
        h = keyboardHeight(h, inputView ? inputView->getContentSize().height : 0.f);
        auto& homes = homePositions();
        for (eng::Node* mover : movers) {
            auto home = homes.find(mover);
            // Null movers, and those dropped by a later binding, have no home.
            if (home == homes.end()) continue;
            if (!slideUpOne(mover, field, h, home->second)) return;
        }
        if (onMoved) onMoved(false);
    }
    void slideBack() {
        auto& homes = homePositions();
        for (eng::Node* mover : movers) {
            auto home = homes.find(mover);
            if (home != homes.end()) slideTo(mover, home->second);
        }
        if (onMoved) onMoved(true);
    }
    // Resetting the id lets this be called again without removing a listener twice.
    void dropImeListener() {
        if (imeListener != eng::kNoListener)
            eng::EventDispatcher::getInstance().removeEventListener(imeListener);
        imeListener = eng::kNoListener;
    }
    // With back false the bar keeps its height, for a keyboard that takes over from the picker.
    // The button's bright state stands for a closed picker, and the emoji button's listener goes
    // by it.
    void closePicker(bool back) {
        if (emojiButton) emojiButton->setBright(true);
        if (emojiPanel) emojiPanel->setVisible(false);
        if (cursor) cursor->setVisible(false);
        if (back) slideBack();
    }
    void openPicker() {
        if (!picker || !emojiPanel || !inputView) return;
        picker->resetSize();
        const float pickerHeight = picker->getContentSize().height;
        if (picker->getParent() != emojiPanel) NodeHelper::SwicthParentIfHas(picker, emojiPanel);
        const float panelY = emojiPanel->convertToWorldSpace(eng::Vec2(0, 0)).y;
        // Offsetting by the panel's own world height puts the picker's lower edge at the bottom of
        // the window.
        picker->setPosition(eng::Vec2(0, -panelY));
        const eng::Vec2 top = picker->convertToWorldSpace(eng::Vec2(0, 0)) + eng::Vec2(0, pickerHeight);
        const eng::Vec2 bottom = inputView->convertToWorldSpace(eng::Vec2(0, 0)) - eng::Vec2(0, kKeyboardGap);
        const float viewHeight = inputView->getContentSize().height;
        auto inPanel = [&](float worldY) { return emojiPanel->convertToNodeSpace(eng::Vec2(0, worldY)); };
        // The picker would reach the input, so the bar is about to rise to the picker's top plus
        // the gap. Area B begins at the input's upper edge there: a picker 250 high and a view of
        // 50 give 250 + 50 + 8 = 308.
        if (bottom.y < top.y + kKeyboardGap) {
            if (closeAreaB) closeAreaB->setPosition(inPanel(top.y + viewHeight + kKeyboardGap));
            if (closeAreaA) closeAreaA->setVisible(false);
        } else {
            // The input already stands clear of the picker: area A fills the space between them
            // and area B starts one gap above the input.
            if (closeAreaB) closeAreaB->setPosition(inPanel(bottom.y + viewHeight + 2 * kKeyboardGap));
            if (closeAreaA) {
                closeAreaA->setPosition(emojiPanel->convertToNodeSpace(top));
                closeAreaA->setContentSize(
                    eng::Size(eng::Director::getInstance()->getWinSize().width, bottom.y - top.y));
                closeAreaA->setVisible(true);
            }
        }
        // The field's detach event slides the bar home and hides the cursor, so it has to come
        // before the slide up and the showing of the cursor below.
        if (field) field->detachWithIME();
        emojiPanel->setVisible(true);
        emojiPanel->updateSizeAndPosition();
        slideUp(pickerHeight + kKeyboardGap);
        if (emojiButton) emojiButton->setBright(false);
        if (cursor) cursor->setVisible(true);
        refresh();
        if (onInputTapped) onInputTapped();
    }
    void onFieldEvent(FieldEvent type) {
        switch (type) {
            case FieldEvent::ATTACH_WITH_IME: {
                // Hides the picker without sliding home, as the keyboard needs the bar up too. It
                // also hides the cursor, which is shown again further down.
                closePicker(false);
                if (onMoved) onMoved(false);
                const float k = static_cast<float>(DM::DeviceManager::getInstance()->getIMEHeight());
                // With no height to go by yet, the bar stays put until the keyboard event arrives.
                if (k > 0) slideUp(k + kKeyboardGap);
                dropImeListener();
                // The listener holds a bare pointer to the bar, so it has to be removed before the
                // bar goes. Dropping the earlier one first leaves the bar with a single listener,
                // which reads the height afresh on each event.
                imeListener = eng::EventDispatcher::getInstance().addCustomEventListener(
                    kImeEvent, [this](eng::EventCustom&) {
                        slideUp(static_cast<float>(DM::DeviceManager::getInstance()->getIMEHeight()) +
                                kKeyboardGap);
                    });
                if (cursor) cursor->setVisible(true);
                if (touchCatcher) touchCatcher->setVisible(true);
                break;
            }
            case FieldEvent::DETACH_WITH_IME:
                slideBack();
                dropImeListener();
                if (cursor) cursor->setVisible(false);
                if (touchCatcher) touchCatcher->setVisible(false);
                break;
            case FieldEvent::INSERT_TEXT: {
                std::string typed = field->getInsertedText();
                // Leading line breaks are cut only to see whether something else was typed. For a
                // lone line break find_first_not_of gives npos, erase empties the string and the
                // display is left alone.
                typed.erase(0, typed.find_first_not_of("\r\n"));
                if (typed.empty()) return;
                rebuildDisplay();
                break;
            }
            case FieldEvent::DELETE_BACKWARD:
                rebuildDisplay();
                break;
        }
    }
};

}  // namespace

// Wires the given widgets into one bar. The input view and the field are required: without either
// it returns and leaves clearInput and closeEmoji as they were, while the other widgets may be
// null. Call it with the movers at rest, since where they stand now becomes their home.
void NodeHelper::BindingChatWidgets(const std::vector<eng::Node*>& movers, eng::ui::ScrollView* inputView,
                                    eng::ui::Widget* touchCatcher, eng::ui::TextField* inputField,
                                    eng::ui::Button* sendButton, eng::ui::Button* emojiButton,
                                    eng::ui::Layout* emojiPanel, EmojiUI* emojiPicker,
                                    eng::ui::Layout* closeAreaA, eng::ui::Layout* closeAreaB,
                                    std::function<void()> onSend, std::function<void()>& clearInput,
                                    std::function<void(bool)>& closeEmoji,
                                    std::function<void()> onInputTapped, std::function<void(bool)> onMoved,
                                    const eng::Color3B& colour) {
    if (!inputView || !inputField) return;
    auto bar = std::make_shared<ChatBar>();
    bar->movers = movers;
    bar->inputView = inputView;
    bar->touchCatcher = touchCatcher;
    bar->field = inputField;
    bar->emojiButton = emojiButton;
    bar->emojiPanel = emojiPanel;
    bar->picker = emojiPicker;
    bar->closeAreaA = closeAreaA;
    bar->closeAreaB = closeAreaB;
    bar->onInputTapped = std::move(onInputTapped);
    bar->onMoved = std::move(onMoved);
    bar->colour = colour;

    // 1. The field receives the keyboard; the bar shows its text.
    if (eng::Node* label = inputField->getVirtualRenderer()) label->setVisible(false);
    inputField->setMaxLengthEnabled(true);
    inputField->setMaxLength(kMaxChatChars);
    if (touchCatcher) {
        touchCatcher->setVisible(false);
        touchCatcher->setTouchEnabled(true);
        // The catcher is shown when the field gets the keyboard; a tap on it puts the keyboard
        // away.
        touchCatcher->addTouchEventListener([bar](eng::Ref*, Phase phase) {
            if (phase == Phase::ENDED && bar->field) bar->field->detachWithIME();
        });
    }

    // 2. The display and the cursor.
    const float viewHeight = inputView->getContentSize().height;
    bar->display = RichTextUI::create();
    if (bar->display) {
        // The great width keeps the text on one line, so its measured width is the full length
        // that refresh scrolls by.
        bar->display->setContentSize(eng::Size(10000, 100));
        bar->display->setAnchorPoint(eng::Vec2(0, 0.5f));
        bar->display->setPosition(eng::Vec2(0, viewHeight / 2));
        bar->display->setFitHeight(true);
        bar->display->setTouchEnabled(true);
        bar->display->addTouchEventListener([bar](eng::Ref*, Phase phase) {
            if (phase != Phase::ENDED || !bar->field) return;
            // Detaching first makes the attach happen anew when the keyboard is already up, so the
            // attach steps run for that tap too.
            bar->field->detachWithIME();
            bar->field->attachWithIME();
            if (bar->onInputTapped) bar->onInputTapped();
        });
        inputView->addChild(bar->display);
    }
    bar->cursor = makeCursor(eng::Size(2, 20), colour);
    if (bar->cursor) {
        bar->cursor->setPosition(eng::Vec2(0, (viewHeight - 20) / 2));
        bar->cursor->setName("Layout_cursor");
        bar->cursor->setVisible(false);
        inputView->addChild(bar->cursor);
    }

    // 4. Home positions of this bar's movers.
    auto& homes = homePositions();
    homes.clear();
    for (eng::Node* mover : movers)
        if (mover) homes[mover] = mover->getPosition();

    // 5. Closing the picker.
    closeEmoji = [bar](bool back) { bar->closePicker(back); };

    // 6. The bar's keyboard listener never outlives the field.
    inputField->setOnDestroyCallback([bar] {
        // Other widgets may hold the bar longer than the field lives, so the keyboard listener
        // goes here and the null pointer tells the other listeners to leave the field alone.
        bar->dropImeListener();
        bar->field = nullptr;
    });

    // 7. Field events.
    inputField->addEventListener([bar](eng::Ref*, FieldEvent type) {
        if (bar->field) bar->onFieldEvent(type);
    });

    // 8. Send.
    if (sendButton) {
        sendButton->addTouchEventListener([bar, onSend](eng::Ref*, Phase phase) {
            // An empty field sends nothing. onSend gets no text and the field is not cleared here;
            // the caller has clearInput for that.
            if (phase != Phase::ENDED || !bar->field || bar->field->getString().empty()) return;
            if (onSend) onSend();
        });
    }

    // 9. The emoji button opens or closes the picker.
    if (emojiButton) {
        emojiButton->addTouchEventListener([bar](eng::Ref*, Phase phase) {
            if (phase != Phase::ENDED) return;
            if (!bar->emojiButton->isBright())
                bar->closePicker(true);
            else
                bar->openPicker();
        });
    }

    // 10. A touch ending around the picker closes it.
    for (eng::ui::Layout* area : {closeAreaA, closeAreaB}) {
        if (!area) continue;
        area->setTouchEnabled(true);
        area->addTouchEventListener([bar](eng::Ref*, Phase phase) {
            if (phase == Phase::ENDED) bar->closePicker(true);
        });
    }

    // 11.
    if (emojiPanel) emojiPanel->setVisible(false);
    // The display is emptied by hand, because it is otherwise rebuilt only on the field's insert
    // and delete events.
    clearInput = [bar] {
        if (bar->field) bar->field->setString("");
        if (bar->display) {
            bar->display->clearAll();
            bar->display->formatText();
        }
        bar->refresh();
    };
    bar->refresh();
}

// Returns the editor child, or null when the box has none; without a container it comes back
// untouched. The listener for the slide and the cursor is added one frame later, and only when
// there is a mover.
eng::ui::TextField* NodeHelper::createInputEdit(eng::ui::Layout* box, eng::ui::Layout* mover,
                                                const eng::Color3B& textColour,
                                                const eng::Color3B& cursorColour,
                                                const eng::Color3B& placeholderColour, eng::InputMode mode) {
    auto* container = find<eng::ui::Layout>(box, "container");
    auto* editor = find<eng::ui::TextField>(box, "editor");
    if (!container || !editor) return editor;
    // Removing the cursor of an earlier call keeps a second setup of the same box from stacking
    // two.
    RemoveChildByNameWhenContains(container, "cellName");
    RemoveChildByNameWhenContains(editor, "cursorName");

    eng::ui::Layout* cursor = makeCursor(eng::Size(2, 30), cursorColour);
    if (cursor) {
        cursor->setName("cursorName");
        cursor->setAnchorPoint(eng::Vec2(0, 0.5f));
        cursor->setPosition(eng::Vec2(0, editor->getContentSize().height / 2));
        cursor->setVisible(false);
        editor->addChild(cursor);
    }
    // The editor answers touches over an area as large as the container, not just its own.
    editor->setTouchSize(container->getContentSize());
    editor->setTouchAreaEnabled(true);
    editor->setInputMode(mode);
    editor->setTextColor(eng::Color4B(textColour, 255));
    editor->setPlaceHolderColor(placeholderColour);
    editor->setString("");

    // These references keep the nodes alive until the function has run in the next frame.
    eng::RefPtr<eng::ui::TextField> keepEditor(editor);
    eng::RefPtr<eng::ui::Layout> keepMover(mover);
    eng::RefPtr<eng::ui::Layout> keepCursor(cursor);
    eng::Director::getInstance()->getScheduler()->performFunctionInNextFrame([keepEditor, keepMover,
                                                                              keepCursor] {
        eng::ui::TextField* field = keepEditor.get();
        eng::ui::Layout* slider = keepMover.get();
        eng::ui::Layout* bar = keepCursor.get();
        if (!field || !slider) return;
        // Home is where the mover stands in that next frame, not at the time of the call.
        auto home = std::make_shared<eng::Vec2>(slider->getPosition());
        // Weak from here on: the editor's own listener must not keep it alive.
        auto moveCursor = [field, bar] {
            if (!bar) return;
            // An empty field counts as 0 wide, so a placeholder does not push the cursor; text 80
            // wide puts it at 82.
            const float width = field->getString().empty() ? 0.f : field->getVirtualRendererSize().width;
            bar->setPositionX(width + 2);
        };
        field->addEventListener([field, slider, bar, home, moveCursor](eng::Ref*, FieldEvent type) {
            switch (type) {
                case FieldEvent::ATTACH_WITH_IME: {
                    if (bar) bar->setVisible(true);
                    const float k = static_cast<float>(DM::DeviceManager::getInstance()->getIMEHeight());
                    // The height is clamped before the gap is added: a window of 720 and a field
                    // of 40 allow 672, and 672 + 8 + 40 just fills the window.
                    if (k > 0)
                        slideUpOne(slider, field,
                                   keyboardHeight(k, field->getContentSize().height) + kKeyboardGap, *home);
                    moveCursor();
                    break;
                }
                case FieldEvent::DETACH_WITH_IME:
                    if (bar) bar->setVisible(false);
                    slideTo(slider, *home);
                    break;
                case FieldEvent::INSERT_TEXT:
                case FieldEvent::DELETE_BACKWARD:
                    // The width is measured a frame after the change instead of inside the event.
                    eng::Director::getInstance()->getScheduler()->performFunctionInNextFrame(moveCursor);
                    break;
            }
        });
    });
    return editor;
}

// The cursor is a child of the field, which keeps it alive for the listener's bare pointers. The
// shown flag sets only the first state; gaining and losing the keyboard switch it afterwards. Null
// comes back when there is no field or no cursor could be made.
eng::Node* NodeHelper::addCursorText(eng::ui::TextField* field, bool shown) {
    if (!field) return nullptr;
    const float height = field->getContentSize().height;
    eng::ui::Layout* cursor = makeCursor(eng::Size(2, height), eng::Color3B::WHITE);
    if (!cursor) return nullptr;
    cursor->setName("cursor");
    cursor->setAnchorPoint(eng::Vec2(0, 0.5f));
    cursor->setPosition(eng::Vec2(0, height / 2));
    cursor->setVisible(shown);
    field->addChild(cursor);
    auto follow = [field, cursor] {
        const float width = field->getString().empty() ? 0.f : field->getVirtualRendererSize().width;
        cursor->setPositionX(width);
    };
    follow();
    field->addEventListener([cursor, follow](eng::Ref*, FieldEvent type) {
        switch (type) {
            case FieldEvent::ATTACH_WITH_IME:
                cursor->setVisible(true);
                follow();
                break;
            case FieldEvent::DETACH_WITH_IME:
                cursor->setVisible(false);
                break;
            default:
                follow();
                break;
        }
    });
    // A tap on the parent widget opens the keyboard too, so the field itself need not be hit.
    if (auto* parent = field->getWidgetParent()) {
        parent->setTouchEnabled(true);
        parent->addTouchEventListener([field](eng::Ref*, Phase phase) {
            if (phase == Phase::ENDED) field->attachWithIME();
        });
    }
    return cursor;
}
