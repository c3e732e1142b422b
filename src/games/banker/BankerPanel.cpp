/*
 * Shows a room's banker state: the current banker, the waiting list, the player's rank and
 * buttons, and the sliding list panel. bindList wires the touches and prepares the portrait sprite
 * that updateCurrent later looks up by name, so it has to run first for portraits to load. The
 * update methods read m_queue and write to named widgets; the two larger ones rewrite their texts
 * only when the queue's take call says so. Balance changes become a banner that goes to the chat
 * and sometimes also to a toast.
 */
#include "games/banker/BankerPanel.h"
#include "games/banker/RoomText.h"

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/ui/Widget.h"
#include "games/banker/ChatFeed.h"
#include "games/banker/RoomNodes.h"
#include "games/banker/RoomPorts.h"
#include "ui/NodeHelper.h"
#include "ui/WebImage.h"

namespace banker {

namespace {

using roomtext::fmtInt;
using roomtext::text;

}  // namespace

void BankerPanel::bindList(eng::Node* root, const PlayTimeline& play) {
    auto* list = nodes::find(root, "Panel_bankerlist");
    if (auto* def = nodes::find(root, "Panel_portaitbankerdef")) def->setLocalZOrder(-2);
    auto* mask = nodes::find<eng::ui::Widget>(root, "Panel_bankerlistmask");
    auto* bankerPanel = nodes::find<eng::ui::Widget>(list, "Panel_banker");
    auto* noBanker = nodes::find<eng::ui::Widget>(list, "Panel_nobanker");
    // The lambdas outlive this function, so they hold copies of the pointers. Touches stay off
    // while an animation plays, so a second tap cannot start another one over it.
    auto setTouch = [bankerPanel, noBanker](bool on) {
        if (bankerPanel) bankerPanel->setTouchEnabled(on);
        if (noBanker) noBanker->setTouchEnabled(on);
    };
    auto open = [play, setTouch, mask] {
        setTouch(false);
        // The mask appears only once the list has opened, so it cannot be tapped to close a list
        // that is still sliding in.
        play("showBankerlist", [setTouch, mask] {
            setTouch(true);
            if (mask) mask->setVisible(true);
        });
    };
    nodes::onRelease(bankerPanel, open);
    nodes::onRelease(noBanker, open);
    nodes::onRelease(mask, [play, setTouch, mask] {
        // Closing mirrors opening: the mask goes first, and the panels take touches again only
        // when the animation ends.
        setTouch(false);
        mask->setVisible(false);
        play("hideBankerlist", [setTouch] { setTouch(true); });
    });
    // The name given here is the one updateCurrent searches for when it starts a download.
    if (auto* slot = nodes::find<eng::ui::Widget>(root, "Panel_portaitbank"))
        if (WebImageSprite* sprite = NodeHelper::CreatePortait(slot)) sprite->setName("ImageSprite_portait");
    if (!m_desc.noBankerTip) return;
    const long long v = GameConfig::getInstance()->getInt64Value("bebanker_minimum_coin");
    const std::string tip = m_desc.noBankerTip;
    // Up to 100000 the amount is shown in full; above that it is divided by 10000 and uses the
    // text key with "_w" added. 100000 stays 100000, while 255000 becomes 25 because integer
    // division drops the rest.
    nodes::setText(nodes::find(root, "Label_nobankeralert"),
                   v <= 100000 ? fmtInt(tip.c_str(), static_cast<int>(v))
                               : fmtInt((tip + "_w").c_str(), static_cast<int>(v / 10000)));
}

// Cuts a fixed-size field at its first zero byte and copies it, so padding never reaches a label;
// a field without a zero is used whole.
std::string BankerPanel::textOf(std::string_view field) {
    const size_t zero = field.find('\0');
    return std::string(zero == std::string_view::npos ? field : field.substr(0, zero));
}

void BankerPanel::toastLine(std::string_view field) {
    nodes::toast(textOf(field), 100);
}

void BankerPanel::quitNotice() {
    nodes::toast(StringHelper::FormatOne(text("fruit_initiative_quick_banker_noti"), std::string()), 100);
}

// The two large buttons are never visible together, and neither is when the player is not queued
// and withBanker is false. The small one is only enabled or disabled, not hidden.
void BankerPanel::updateButton(bool withBanker) {
    const bool in = m_queue.bankerOrQueued();
    nodes::show(m_widgets.named("Button_letbanker"), in);
    nodes::show(m_widgets.named("Button_bebanker"), !in && withBanker);
    nodes::enable(m_widgets.named("Button_bebankersmall"), !in);
}

void BankerPanel::setRank(int rank) {
    // A shown rank of 0 means there is none: the label is hidden and its text left as it was.
    const int r = BankerQueue::shownRank(rank);
    eng::Node* label = m_widgets.named("Label_tobebankerrank");
    nodes::show(label, r != 0);
    if (r != 0) nodes::setText(label, fmtInt("toberank_format", r));
}

void BankerPanel::updateCurrent(bool withBanker, uint32_t playerId,
                                const std::function<std::string(long long)>& coinText) {
    eng::Node* list = m_widgets.named("Panel_bankerlist");
    const bool present = m_queue.present();
    const bool rewrite = m_queue.takeCurrentForDisplay(playerId);
    // Visibility is brought up to date on every such call, even when the labels below need no
    // rewrite.
    if (withBanker) {
        nodes::show(list, true);
        nodes::show(nodes::find(list, "Panel_banker"), present);
        nodes::show(nodes::find(list, "Panel_nobanker"), !present);
    }
    if (!rewrite) return;
    const auto& cur = m_queue.current();
    nodes::setText(m_widgets.named("Label_bankername"), StringHelper::DealUTF8StringWithMaxLen(cur.name, 12));
    eng::Node* coin = m_widgets.named("Label_bankercoin");
    // An action with this tag still running on the label could write over the amount set next, so
    // it is stopped first.
    if (coin) coin->stopActionByTag(m_coinTag);
    // coinText is optional; without one the coins appear as a plain decimal number.
    nodes::setText(coin, coinText ? coinText(cur.coins) : std::to_string(cur.coins));
    nodes::setText(m_widgets.named("AtlasLabel_bankervip"), std::to_string(cur.vip));
    nodes::setText(m_widgets.named("Label_bankersurplus"), fmtInt("fruit_banker_surplus_format", cur.terms));
    eng::Node* slot = m_widgets.named("Panel_portaitbank");
    if (!cur.portraitUrl.empty())
        if (auto* sprite = dynamic_cast<WebImageSprite*>(nodes::find(slot, "ImageSprite_portait")))
            sprite->startDownload(cur.portraitUrl.c_str());
    // Without an address the slot is hidden, so the previous banker's picture is not shown for the
    // new one.
    nodes::show(slot, !cur.portraitUrl.empty());
}

void BankerPanel::updateList() {
    if (!m_queue.takeListForDisplay()) return;
    eng::Node* list = m_widgets.named("Panel_bankerlist");
    const auto& entries = m_queue.list();
    // The layout sets the number of rows: the loop ends at the first missing cell number. With
    // five cells and three entries, cells 4 and 5 are hidden; entries beyond the last cell are not
    // shown.
    for (int i = 1;; ++i) {
        eng::Node* cell = nodes::find(list, StringHelper::format("Panel_rankcell%d", i).c_str());
        if (!cell) break;
        const bool shown = i <= static_cast<int>(entries.size());
        cell->setVisible(shown);
        if (!shown) continue;
        const auto& e = entries[static_cast<size_t>(i - 1)];
        nodes::setText(
            nodes::find(cell, "Label_name"),
            StringHelper::format(
                "%d.%s", i, StringHelper::DealUTF8StringWithMaxLen(e.name, m_desc.bankerNameWidth).c_str()));
        // 99999 is written in full, while 123456 goes to the format as 12.3456; dividing by
        // 10000.0 keeps the fraction.
        std::string coins = e.coins > 99999
                                ? StringHelper::FormatOne(text("fruit_banker_coin_format"), e.coins / 10000.0)
                                : std::to_string(e.coins);
        nodes::setText(nodes::find(cell, "Label_coin"), coins);
    }
}

// Returns whether there was a banner. The names come from m_queue at the time of the call, so its
// order relative to queue updates decides whom the banner names.
bool BankerPanel::updateBalance(const BankerChange& change, ChatFeed& chat) {
    const auto& cur = m_queue.current();
    Banner b =
        makeBanner(change, cur.name, cur.previousName, m_queue.playerIsShownBanker(), BannerKeys{}, &text);
    if (!b.any) return false;
    // The toast is optional, but each banner goes to the chat and the trace.
    if (b.toast) nodes::toast(b.firstLine, b.offsetY);
    chat.pushChat({0, 0, text("fruit_sysmsg_prefix"), b.text, 0, 0});
    roomTrace(std::string("room ") + m_desc.name + " banker banner " + b.key);
    return true;
}

}  // namespace banker
