/*
 * Wraps the layout and server-link chores that the table scenes repeat. The node helpers cast the
 * node they get and do nothing when it is null or of another kind, so a lookup result can be
 * passed straight in. The observer helper keeps each callback alive in the caller's holder list
 * and uses its address as the registration's identity. The two callback makers read attributes and
 * a nickname out of a message body and pass them to the given setters.
 */
#include "games/table/TableNodes.h"

#include <algorithm>

#include "core/DataManager.h"
#include "core/GameText.h"
#include "engine/Random.h"
#include "engine/ui/Text.h"
#include "proto/CSProto.h"

namespace table {

void onTouch(eng::Node* node, TouchType when, std::function<void()> fn) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(node);
    if (!widget) return;
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([when, fn = std::move(fn)](eng::Ref*, TouchType type) {
        if (type == when) fn();
    });
}

void setText(eng::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<eng::ui::Text*>(node))
        label->setString(text);
    else if (auto* atlas = dynamic_cast<eng::ui::TextAtlas*>(node))
        atlas->setString(text);
    else if (auto* bitmap = dynamic_cast<eng::ui::TextBMFont*>(node))
        bitmap->setString(text);
}

std::string gameText(const char* key) {
    const char* text = GameText::getInstance()->getText(key);
    return text ? text : "";
}

// Zeros inside the text stay: "ab" followed by two zeros gives "ab".
std::string textOf(std::string_view view) {
    while (!view.empty() && view.back() == '\0') view.remove_suffix(1);
    return std::string(view);
}

double random01() {
    // Dividing by 2^31 keeps the result below 1 even for the largest 32-bit int, 2147483647.
    return static_cast<double>(eng::Random::nextInt()) / 2147483648.0;
}

MsgDispatcher::sObserver observe(CallbackHolders& holders, void* target, int gameCmd,
                                 MsgDispatcher::Callback callback) {
    holders.push_back(std::make_unique<MsgDispatcher::Callback>(std::move(callback)));
    // The callback sits behind a pointer, so this address stays the same when the holder list
    // grows.
    const MsgDispatcher::Callback* source = holders.back().get();
    MsgDispatcher::sObserver record(target, source, 96, gameCmd);
    record.callback = *source;
    MsgDispatcher::getInstance()->addObserver(record);
    return MsgDispatcher::sObserver(target, source, 96, gameCmd);
}

MsgDispatcher::Callback ownAttributes(std::function<void(int)> setVip,
                                      std::function<void(long long)> setCoin) {
    return [setVip = std::move(setVip), setCoin = std::move(setCoin)](const KConnectProto::packs&,
                                                                      const CSProto::packs& p) {
        const auto& msg = p.Body<CSProto::CMD_ATT_CHANGESC>();
        // Changes to other objects arrive under the same command and are skipped.
        if (msg.objId != static_cast<uint32_t>(DataManager::getInstance()->getObjId())) return;
        const int count = std::min<int>(msg.attributes.count, 255);
        bool found = false;
        const long long vip = ProtoHelper::GetPropValue(msg.attributes.items, count, 7, found);
        if (found && setVip) setVip(static_cast<int>(vip));
        const long long coins = ProtoHelper::GetPropValue(msg.attributes.items, count, 2, found);
        if (found && setCoin) setCoin(coins);
    };
}

MsgDispatcher::Callback ownNickname(std::function<void(const std::string&)> setName) {
    return [setName = std::move(setName)](const KConnectProto::packs&, const CSProto::packs& p) {
        if (setName) setName(textOf(p.Body<CSProto::CMD_MODIFY_NICKSC>().nick.View()));
    };
}

}  // namespace table
