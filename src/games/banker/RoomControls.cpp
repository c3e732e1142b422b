/*
 * Connects the chat bar and the auto-bet chooser to a room's layout and leaves the decisions to
 * callbacks the room supplies. In the chat bar, sendLine() passes the text on and shows an
 * indicator, which echoed(), failed() or a timer hides again. The chooser reports taps through its
 * hooks and stays open until the room calls close(). Both register closures on the layout's
 * widgets that point back to the object, so it must live as long as those can fire.
 */
#include "games/banker/RoomControls.h"

#include <vector>

#include "engine/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "games/banker/RoomNodes.h"
#include "ui/EmojiUI.h"
#include "ui/NodeHelper.h"

namespace banker {

using namespace nodes;

void RoomChatBar::bind(eng::Node* root, eng::Node* host, eng::Node* sendingPanel, int sendingTag,
                       std::function<bool(const std::string&)> send) {
    m_root = root;
    m_host = host;
    m_sending = sendingPanel;
    m_tag = sendingTag;
    m_send = std::move(send);
    auto* field = find<eng::ui::TextField>(root, "TextField");
    auto* emojiPanel = find<eng::ui::Layout>(root, "Panel_emoji");
    if (field && emojiPanel) {
        // The emoji view is created for this text field, so without the field or the panel m_emoji
        // stays null.
        m_emoji = EmojiUI::createNormal(field);
        if (m_emoji) emojiPanel->addChild(m_emoji);
    }
    // The whole bar moves up with the keyboard or the emoji panel.
    std::vector<eng::Node*> movers;
    if (eng::Node* chat = find(root, "Panel_chat")) movers.push_back(chat);
    NodeHelper::BindingChatWidgets(
        movers, find<eng::ui::ScrollView>(root, "ScrollView_input"),
        find<eng::ui::Widget>(root, "Panel_detach"), field, find<eng::ui::Button>(root, "Button_send"),
        find<eng::ui::Button>(root, "Button_biaoqing"), emojiPanel, m_emoji,
        find<eng::ui::Layout>(root, "Panel_emojimask1"), find<eng::ui::Layout>(root, "Panel_emojimask2"),
        [this] { sendLine(); }, m_resetInput, m_closeEmoji, nullptr, nullptr, eng::Color3B::WHITE);
}

void RoomChatBar::sendLine() {
    auto* field = find<eng::ui::TextField>(m_root, "TextField");
    if (!field || field->getString().empty()) return;
    const std::string line = field->getString();
    // The typed text stays in the bar unless the sender returns true. Otherwise echoed() clears it
    // later.
    if (m_send && m_send(line)) {
        if (m_resetInput) m_resetInput();
        return;
    }
    show(m_sending, true);
    if (!m_host) return;
    // A second line sent within 5 s restarts the wait, so the first line's timer can't hide the
    // indicator early.
    m_host->stopActionByTag(m_tag);
    eng::Node* sending = m_sending;
    auto* hide = eng::Sequence::create(
        {eng::DelayTime::create(5.f), eng::CallFunc::create([sending] { show(sending, false); })});
    hide->setTag(m_tag);
    m_host->runAction(hide);
}

void RoomChatBar::echoed() {
    if (m_resetInput) m_resetInput();
    // Hiding the indicator and ending its timer are the same in both cases. The difference is that
    // failed() alone keeps the text, so the player can send it again.
    failed();
}

void RoomChatBar::failed() {
    show(m_sending, false);
    if (m_host) m_host->stopActionByTag(m_tag);
}

void AutoBetChooser::bind(eng::Node* root, Hooks hooks, std::initializer_list<const char*> openButtons) {
    m_hooks = std::move(hooks);
    m_chooser = find(root, "Panel_selautobettimes");
    show(m_chooser, false);
    show(find(root, "Panel_autobet"), false);
    for (const char* name : openButtons)
        onRelease(find(root, name), [this] {
            if (m_hooks.opened) m_hooks.opened();
            show(m_chooser, true);
            if (m_hooks.play) m_hooks.play("showSelbettimes", nullptr);
        });
    eng::Node* bg = find(m_chooser, "Panel_bg");
    // The options' highlights, found once (null where missing).
    std::vector<eng::Node*> marks;
    for (int k = 1; k <= 3; ++k)
        marks.push_back(find(bg ? bg->getChildByTag(k) : nullptr, "Image_highlight"));
    // The marks are captured by value, since the tap handlers outlive this call. A choice of 0
    // matches no option and clears all three highlights.
    auto highlight = [marks](int chosen) {
        for (int k = 1; k <= 3; ++k) show(marks[static_cast<size_t>(k - 1)], k == chosen);
    };
    for (int t = 1; t <= 3; ++t)
        onRelease(bg ? bg->getChildByTag(t) : nullptr, [this, highlight, t] {
            highlight(t);
            if (m_hooks.chosen) m_hooks.chosen(t);
        });
    onRelease(bg, [this, highlight] {
        highlight(0);
        if (m_hooks.none) m_hooks.none();
    });
    // The cancel button hides the running auto-bet panel, not the chooser.
    onRelease(find(root, "Button_autobetcancel"), [this, root] {
        show(find(root, "Panel_autobet"), false);
        if (m_hooks.cancelled) m_hooks.cancelled();
    });
}

void AutoBetChooser::close() {
    // A chooser that is already hidden is left alone, so the closing timeline and the closed hook
    // don't run for it.
    if (!m_chooser || !m_chooser->isVisible()) return;
    eng::Node* chooser = m_chooser;
    // The closed hook is called just before the panel turns invisible.
    auto hide = [this, chooser] {
        if (m_hooks.closed) m_hooks.closed();
        chooser->setVisible(false);
    };
    // With a play hook, hiding is left to its done callback, so the panel stays visible until the
    // hook calls it. Without one it hides at once.
    if (m_hooks.play)
        m_hooks.play("hideSelbettimes", hide);
    else
        hide();
}

}  // namespace banker
