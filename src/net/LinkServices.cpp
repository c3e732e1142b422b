/*
 * Plugs the message dispatcher and message helper into two sets of function slots, so the core and
 * the UI toolkit can reach the server link without including the net code. Each slot looks up its
 * singleton when called, not when installed, and a second install just overwrites the slots.
 */
#include "net/LinkServices.h"

#include "core/ServiceRegistry.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "ui/UiLink.h"

namespace SM {

void installLinkServices() {
    LinkServices& link = ServiceRegistry::get().link;
    link.addObserver = [](void* target, int gatewayCmd, int gameCmd, LinkServices::Handler handler) {
        // No source: the record carries the handler itself and goes with its target.
        MsgDispatcher::sObserver record(target, nullptr, gatewayCmd, gameCmd);
        record.callback = std::move(handler);
        MsgDispatcher::getInstance()->addObserver(record);
    };
    link.deleteAllObserverByTarget = [](void* target) {
        MsgDispatcher::getInstance()->deleteAllObserverByTarget(target);
    };
    link.buildMessageEncryptKey = [](std::string_view sessionId) {
        MsgHelper::BuildMessageEncryptKey(sessionId);
    };
    // The requests the UI toolkit sends.
    UiLink& ui = UiLink::get();
    ui.sendWarp = [](int mapId, int value, const std::string& text) {
        // Both numbers are narrowed to 16 bits, so only -32768 to 32767 arrive unchanged.
        MsgHelper::SendWarpMsg(static_cast<int16_t>(mapId), static_cast<int16_t>(value), text);
    };
    ui.sendUploadPortait = [](const std::string& file) { MsgHelper::SendUploadPortaitMsg(file); };
}

}  // namespace SM
