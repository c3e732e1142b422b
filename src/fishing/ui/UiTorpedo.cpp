/*
 * Drives four controllers over layout nodes that are already loaded: browsing torpedo kinds,
 * firing one from a strip, typing on a screen keyboard, and sending a gift. Each constructor finds
 * its widgets by name, and later code tests the pointers because a layout may lack some of them.
 * Touch handlers act when a touch ends (firing also checks stock when it begins) and pass the
 * outcome to the listener. The gift panel borrows the keyboard by handing it a callback, which
 * receives the name of each released key and edits one of two texts. The handlers capture this, so
 * a panel must outlive the touches on its widgets.
 */
#include "fishing/ui/UiTorpedo.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fishing/ui/UiPanels.h"

using fishing_ui::findWidget;
using TouchType = eng::ui::Widget::TouchEventType;

namespace torpedo {
// Kinds count from 1 and the key table from 0, so kind 5 reads kKeys[4]; the range test has to
// come before the index.
const char* kindName(int kind) {
    static const char* const kKeys[kKinds] = {"fishing_torpedo_kind_1", "fishing_torpedo_kind_2",
                                              "fishing_torpedo_kind_3", "fishing_torpedo_kind_4",
                                              "fishing_torpedo_kind_5"};
    return kind >= 1 && kind <= kKinds ? fishing_ui::text(kKeys[kind - 1]) : "";
}
}  // namespace torpedo

using fishing_ui::setShown;

namespace {
// Labels come from a dynamic_cast on a lookup, which gives null for a missing node or one of
// another type; such a label is skipped.
void setText(eng::ui::Text* label, const std::string& text) {
    if (label) label->setString(text);
}
std::string formatInt(long long value) {
    return std::to_string(value);
}
}  // namespace

// ---- Torpedo panel ----

float UiLei::s_fPrice[2] = {10.f, 100.f};

UiLei::UiLei(eng::Node* root, UiLeiListener* listener) : m_listener(listener), m_root(root) {
    // The prices are static and shared, so each construction puts them back to 10 and 100, even
    // without a root. A server price lasts only if it arrives afterwards.
    onPrice(10.f, 100.f);
    if (!m_root) return;
    m_root->setVisible(false);
    fishing_ui::centre(m_root);
    if (eng::Node* bg = findWidget(m_root, "Image_Bg")) {
        for (int i = 0; i < torpedo::kKinds; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Image_LeiName%d", i + 1);
            m_names[i] = findWidget(bg, name);
            // Only the first name stays visible, matching the initial m_current of 1.
            if (i > 0) setShown(m_names[i], false);
        }
        m_price = dynamic_cast<eng::ui::Text*>(findWidget(bg, "Text_Price"));
        m_stock = dynamic_cast<eng::ui::Text*>(findWidget(bg, "Text_Kucun"));
        m_tip = dynamic_cast<eng::ui::Text*>(findWidget(bg, "Text_LeiTip"));
        if (m_tip) m_tip->setColor(eng::Color3B(255, 0, 0));
        m_close = findWidget(bg, "Button_Close");
        m_give = findWidget(bg, "Button_Give");
        m_buy = findWidget(bg, "Button_Buy");
    }
    m_carousel = eng::Armature::create("YuLeiAnimationLeft");
    const eng::Size size = m_root->getContentSize();
    m_carousel->setAnchorPoint({0.5f, 0.5f});
    m_carousel->setPosition({size.width / 2, size.height / 2 + 60});
    m_root->addChild(m_carousel, 0);
    auto* previous = eng::ui::Button::create("box_btn_pre.png", "", "", eng::ui::TextureResType::PLIST);
    previous->setPosition({75, 210});
    // The arrows go in at order 1 and the carousel at order 0, so its pictures cannot cover them.
    m_root->addChild(previous, 1);
    m_previous = previous;
    auto* next = eng::ui::Button::create("box_btn_next.png", "", "", eng::ui::TextureResType::PLIST);
    next->setPosition({275, 210});
    m_root->addChild(next, 1);
    m_next = next;
    // Slots 0 to 4 use the bones order_1 to order_5 for the picture and order_1_tip to order_5_tip
    // for the level. On each bone display 0 is the transparent image and displays 1 to 5 are the
    // kinds, so onChangeCur can use a kind directly as a display index.
    for (int i = 0; i < torpedo::kKinds; ++i) {
        char bone[32];
        std::snprintf(bone, sizeof bone, "order_%d", i + 1);
        m_pictureBones[i] = m_carousel->getBone(bone);
        std::snprintf(bone, sizeof bone, "order_%d_tip", i + 1);
        m_levelBones[i] = m_carousel->getBone(bone);
        for (eng::Bone* b : {m_pictureBones[i], m_levelBones[i]}) {
            if (b) b->addDisplay("Img_Transparent.png", 0);
        }
        for (int kind = 1; kind <= torpedo::kKinds; ++kind) {
            char picture[40];
            if (m_pictureBones[i]) {
                std::snprintf(picture, sizeof picture, "torpedo_%d.png", kind);
                m_pictureBones[i]->addDisplay(picture, kind);
            }
            if (m_levelBones[i]) {
                std::snprintf(picture, sizeof picture, "torpedo_level_%d.png", kind);
                m_levelBones[i]->addDisplay(picture, kind);
            }
        }
    }
    // One handler serves all five buttons and tells them apart by pointer, so this must follow the
    // creation of the two arrows.
    for (eng::ui::Widget* button : {m_close, m_previous, m_next, m_give, m_buy}) {
        if (button) button->addTouchEventListener([this](eng::Ref* s, TouchType t) { onTouch(s, t); });
    }
    // Animation 0 is selected first because onChangeCur ends by pausing at its frame 0, leaving
    // the carousel at rest with the first kind filled in.
    m_carousel->getAnimation()->playWithIndex(0);
    onChangeCur();
}

// Only stores the values: being static, it has no panel to redraw. A panel already on screen shows
// a new price at its next onChangeCur.
void UiLei::onPrice(float first, float second) {
    s_fPrice[0] = first;
    s_fPrice[1] = second;
}

// Redraws everything that depends on m_current: bones, name, stock and price. Whoever changes
// m_current has to call it afterwards.
void UiLei::onChangeCur() {
    for (int slot = 0; slot < torpedo::kKinds; ++slot) {
        // Slot 2 is the middle, so the offset runs from -2 to 2. With kind 1 current the slots
        // work out to -1, 0, 1, 2, 3 and show displays 0, 0, 1, 2, 3; with kind 5 they show 3, 4,
        // 5, 0, 0.
        const int shown = m_current + slot - 2;
        const int display = shown >= 1 && shown <= torpedo::kKinds ? shown : 0;
        if (m_pictureBones[slot]) m_pictureBones[slot]->changeDisplayWithIndex(display);
        if (m_levelBones[slot]) m_levelBones[slot]->changeDisplayWithIndex(display);
    }
    for (int i = 0; i < torpedo::kKinds; ++i) setShown(m_names[i], m_current == i + 1);
    // The stock is asked for at each redraw and not kept here; without a listener the label keeps
    // its old text.
    if (m_listener) setText(m_stock, formatInt(m_listener->getKucun(m_current)));
    // Only kinds 1 and 2 have a price; the others show none.
    if (m_current == 1 || m_current == 2) {
        char price[48];
        std::snprintf(price, sizeof price, "%0.2fd", static_cast<double>(s_fPrice[m_current - 1]));
        setText(m_price, price);
    } else {
        setText(m_price, "");
    }
    if (m_carousel) m_carousel->getAnimation()->gotoAndPause(0);
}

// An out-of-range kind other than -1 restarts the animation but leaves m_current alone. The
// content is refreshed before the node is shown, so the panel never appears with the previous
// kind, and the refresh also runs when hiding.
void UiLei::showUi(bool show, int kind) {
    if (kind != -1) {
        if (kind >= 1 && kind <= torpedo::kKinds) m_current = kind;
        if (m_carousel) m_carousel->getAnimation()->playWithIndex(0);
    }
    onChangeCur();
    setShown(m_root, show);
}

void UiLei::onTouch(eng::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (sender == m_buy) {
        // Buying counts kinds from 0 and giving counts them from 1: with kind 3 current, buyYuLei
        // gets 2 and showGiveUi gets 3.
        if (m_listener) m_listener->buyYuLei(m_current - 1);
        setShown(m_root, false);
    } else if (sender == m_close) {
        setShown(m_root, false);
    } else if (sender == m_give) {
        if (m_listener) m_listener->showGiveUi(m_current);
        setShown(m_root, false);
    } else if (sender == m_previous || sender == m_next) {
        const int step = sender == m_previous ? -1 : 1;
        const int target = m_current + step;
        // Browsing stops at the ends and does not wrap: at kind 5 the next arrow asks for 6 and
        // returns before anything changes.
        if (target < 1 || target > torpedo::kKinds) return;
        m_current = target;
        if (m_carousel) m_carousel->getAnimation()->playWithIndex(0);
        onChangeCur();
    }
}

// Reads the index back from the picture bone, so it reports what is displayed: with kind 1
// current, slot 2 gives 1 and slot 0 gives 0.
int UiLei::slotDisplay(int slot) const {
    if (slot < 0 || slot >= torpedo::kKinds || !m_pictureBones[slot]) return -1;
    return m_pictureBones[slot]->getDisplayIndex();
}

// ---- Quick bar ----

UiUserLei::UiUserLei(eng::Node* root, UiUserLeiListener* listener) : m_root(root), m_listener(listener) {
    m_winSize = eng::Director::getInstance()->getWinSize();
    if (!m_root) return;
    if (m_winSize.width >= m_winSize.height) {
        m_root->setPosition({0, 50});
    } else {
        // In portrait the x offset is taken from the window height: a 640 by 1136 window gives
        // -1136 / 2 - 195 = -763.
        m_root->setPosition({-m_winSize.height / 2 - 195, 20});
    }
    m_toggle = findWidget(m_root, "Button_UserLei");
    m_strip = findWidget(m_root, "Image_Lei");
    if (m_strip) {
        for (int i = 0; i < torpedo::kKinds; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Lei_%d", i + 1);
            m_entries[i] = findWidget(m_strip, name);
            // Every entry names its label "Count", so the search starts at the entry; from the
            // strip it could not tell the five apart.
            if (m_entries[i]) m_counts[i] = dynamic_cast<eng::ui::Text*>(findWidget(m_entries[i], "Count"));
            std::snprintf(name, sizeof name, "Button_Lei_%d", i + 1);
            m_buttons[i] = findWidget(m_strip, name);
            // A fresh constant in each pass, captured by value, gives each button's handler its
            // own kind after the loop has ended.
            const int kind = i + 1;
            if (m_buttons[i]) {
                m_buttons[i]->addTouchEventListener(
                    [this, kind](eng::Ref* s, TouchType t) { onTouchBtn(s, t, kind); });
            }
        }
    }
    fishing_ui::onTouchEnded(m_toggle, [this] {
        // Flips the strip's actual visibility and keeps no flag, so it stays right after showUi or
        // a shot has hidden the strip.
        if (m_strip) m_strip->setVisible(!m_strip->isVisible());
    });
    onCountChange();
}

// Acts on the strip alone; the toggle button is untouched and can open it again.
void UiUserLei::showUi(bool show) {
    setShown(m_strip, show);
}

// Copies the five counts from the listener into the labels. They do not follow the stock by
// themselves, so this has to run after each change.
void UiUserLei::onCountChange() {
    if (!m_listener) return;
    for (int kind = 1; kind <= torpedo::kKinds; ++kind) {
        setText(m_counts[kind - 1], formatInt(m_listener->checkYuLeiKucun(kind, false)));
    }
}

// A shot takes two steps: the press checks the stock and sets m_pressed, and the release fires
// only if it is set. A press without stock clears it and closes the strip, so its release does
// nothing.
void UiUserLei::onTouchBtn(eng::Ref* sender, TouchType type, int kind) {
    if (!m_listener) return;
    if (type == TouchType::BEGAN) {
        if (m_listener->checkYuLeiKucun(kind, true) != 0) {
            m_pressed = sender;
        } else {
            m_pressed = nullptr;
            setShown(m_strip, false);
        }
    } else if (type == TouchType::ENDED && m_pressed) {
        // Cleared before the listener is called, so one press gives at most one shot even if the
        // call leads back here.
        m_pressed = nullptr;
        setShown(m_strip, false);
        m_listener->shootYuLei(kind, true, 0, 0);
    }
}

bool UiUserLei::isStripShown() const {
    return m_strip && m_strip->isVisible();
}

std::string UiUserLei::countText(int kind) const {
    if (kind < 1 || kind > torpedo::kKinds || !m_counts[kind - 1]) return {};
    return m_counts[kind - 1]->getString();
}

eng::ui::Widget* UiUserLei::kindButton(int kind) const {
    return kind >= 1 && kind <= torpedo::kKinds ? m_buttons[kind - 1] : nullptr;
}

// ---- Keyboard ----

UIKeyBoard::UIKeyBoard(eng::Node* root) : m_root(root) {
    if (!m_root) return;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    // In portrait x is half the window height, negated: a 640 by 1136 window puts the keyboard at
    // (-568, 132).
    m_root->setPosition(win.width >= win.height ? eng::Vec2(win.width / 2, 132)
                                                : eng::Vec2(-win.height / 2, 132));
    m_root->setVisible(false);
    m_letters = findWidget(m_root, "key_1");
    m_digits = findWidget(m_root, "key_2");
    const char* const kControls[] = {"Button_DELETE", "Button_CLEAR", "Button_FINISH"};
    if (m_letters) {
        // The letter pad also carries digits, so it can type ids that mix both. The key names
        // matter beyond the lookup: UiGive::edit takes the typed character from them.
        for (char c = 'A'; c <= 'Z'; ++c) bindKey(m_letters, std::string("Button_") + c);
        for (char c = '0'; c <= '9'; ++c) bindKey(m_letters, std::string("Button_") + c);
        for (const char* name : kControls) bindKey(m_letters, name);
    }
    if (m_digits) {
        for (char c = '0'; c <= '9'; ++c) bindKey(m_digits, std::string("Button_") + c);
        for (const char* name : kControls) bindKey(m_digits, name);
    }
}

// Searches below the given pad because both pads use the same names for digits and controls. A key
// the pad lacks is skipped.
void UIKeyBoard::bindKey(eng::Node* pad, const std::string& name) {
    if (eng::ui::Widget* key = findWidget(pad, name)) {
        key->addTouchEventListener([this](eng::Ref* s, TouchType t) { onTouch(s, t); });
    }
}

void UIKeyBoard::onTouch(eng::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* key = dynamic_cast<eng::Node*>(sender);
    if (!key) return;
    const std::string name = key->getName();
    if (m_callback) {
        KeyCallback callback = m_callback;  // the callback may replace itself
        callback(name);
    }
    // The callback has already received "Button_FINISH" above, so it can tidy up before the
    // keyboard hides. A callback it installs during that call is dropped here too.
    if (name == "Button_FINISH") {
        setShown(m_root, false);
        m_callback = nullptr;
    }
}

void UIKeyBoard::showBoard(bool show, KeyCallback callback, bool digitsOnly) {
    if (!show && m_callback) {
        // The callback is taken out and the member cleared before the call, so a callback that
        // hides the keyboard again finds none set and cannot recurse. The explicit null is needed
        // because a moved-from std::function has an unspecified state.
        KeyCallback finishing = std::move(m_callback);
        m_callback = nullptr;
        finishing("Button_FINISH");
    }
    // Showing the keyboard over an existing callback replaces it without a "Button_FINISH", which
    // lets the gift panel switch between its two texts while staying raised.
    m_callback = show ? std::move(callback) : nullptr;
    setShown(m_letters, !digitsOnly);
    setShown(m_digits, digitsOnly);
    setShown(m_root, show);
}

bool UIKeyBoard::isShown() const {
    return m_root && m_root->isVisible();
}

// ---- Gift panel ----

UiGive::UiGive(eng::Node* root, UiGiveListener* listener, UIKeyBoard* keyboard)
    : m_root(root), m_listener(listener), m_keyboard(keyboard) {
    if (!m_root) return;
    m_root->setVisible(false);
    fishing_ui::centre(m_root);
    // Read after centre, which moves the node. A resting y of 320 gives a raised y of 420.
    m_restingY = m_root->getPositionY();
    m_raisedY = m_restingY + 100;
    if (eng::Node* input = findWidget(m_root, "input")) {
        m_userIdLabel = dynamic_cast<eng::ui::Text*>(findWidget(input, "text_userid"));
        m_countLabel = dynamic_cast<eng::ui::Text*>(findWidget(input, "text_count"));
    }
    m_send = findWidget(m_root, "btn_send");
    m_close = findWidget(m_root, "btn_close");
    m_idButton = findWidget(m_root, "Button_ID");
    m_countButton = findWidget(m_root, "Button_Count");
    for (eng::ui::Widget* button : {m_send, m_close, m_idButton, m_countButton}) {
        if (button) button->addTouchEventListener([this](eng::Ref* s, TouchType t) { onTouch(s, t); });
    }
}

// Sets the kind but leaves both texts alone, so what was typed before closing is still there on
// reopening; only a completed send clears them.
void UiGive::showUi(bool show, int kind) {
    m_kind = kind;
    setShown(m_root, show);
}

bool UiGive::isRaised() const {
    // An exact float comparison is enough because onTouch sets the position from m_raisedY itself.
    return m_root && m_root->getPositionY() == m_raisedY;
}

// The control keys must be tested before the general case, or "Button_CLEAR" would type a C.
// Finishing lowers the panel and keeps the text.
void UiGive::edit(std::string& text, eng::ui::Text* label, const std::string& key) {
    if (key == "Button_CLEAR") {
        text.clear();
    } else if (key == "Button_DELETE") {
        if (!text.empty()) text.pop_back();
    } else if (key == "Button_FINISH") {
        if (m_root) m_root->setPositionY(m_restingY);
    } else if (key.size() > 7) {
        // "Button_" is seven characters long, so index 7 is the typed one: "Button_A" adds A. The
        // size test rejects names with nothing after the prefix.
        text += key[7];
    }
    setText(label, text);
}

void UiGive::onTouch(eng::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED || !m_root) return;
    if (sender == m_close) {
        m_root->setPositionY(m_restingY);
        m_root->setVisible(false);
    } else if (sender == m_idButton || sender == m_countButton) {
        m_root->setPositionY(m_raisedY);
        if (!m_keyboard) return;
        const bool forCount = sender == m_countButton;
        // This refers to a member, not a local, so the callback below may capture it by reference
        // and use it after this function returns, as long as the panel lives.
        std::string& text = forCount ? m_countText : m_userIdText;
        eng::ui::Text* label = forCount ? m_countLabel : m_userIdLabel;
        m_keyboard->showBoard(
            true, [this, &text, label](const std::string& key) { edit(text, label, key); }, forCount);
    } else if (sender == m_send) {
        onSend();
    }
}

// Checks the id, then the count, and stops at the first problem with one tip; the panel and its
// texts stay for the player to correct.
void UiGive::onSend() {
    if (!m_listener) return;
    if (m_userIdText.empty()) {
        m_listener->showTip(fishing_ui::text("fishing_give_need_id"));
        return;
    }
    if (m_countText.empty()) {
        m_listener->showTip(fishing_ui::text("fishing_give_need_count"));
        return;
    }
    // The count pad types digits only, but without a length limit: a count past the int range is
    // taken as the largest one, and the server refuses what the player does not hold.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(m_countText.c_str(), &end, 10);
    int count = 0;
    // Two cases end at the limit: "5000000000" fits a long long but exceeds INT_MAX, and a
    // 25-digit text sets ERANGE. errno is cleared beforehand because strtoll does not reset it on
    // success.
    if (errno == ERANGE || parsed > INT_MAX) {
        count = INT_MAX;
    } else if (parsed < 0) {
        count = 0;
    } else {
        count = static_cast<int>(parsed);
    }
    // "0" and "000" both parse to 0 and are refused here.
    if (count == 0) {
        m_listener->showTip(fishing_ui::text("fishing_give_zero"));
        return;
    }
    const std::string userId = m_userIdText;
    m_listener->onGive(userId, m_kind, count);
    // The kind is used up by the send, so the next showUi has to supply one.
    m_kind = -1;
    m_root->setVisible(false);
    m_userIdText.clear();
    m_countText.clear();
    setText(m_userIdLabel, "");
    setText(m_countLabel, "");
}
