// What the UI toolkit asks of the server link, which sits above it: hooks the link installs (the
// message dispatcher when it is made, the request senders at start-up). Without a hook the request
// does nothing: a dialog whose observers were never registered has none to drop.
#pragma once

#include <functional>
#include <string>

namespace KConnectProto {
struct packs;
}
namespace CSProto {
struct packs;
}

struct UiLink {
    using PacketCallback = std::function<void(const KConnectProto::packs&, const CSProto::packs&)>;

    // Drops every server-message observer registered with the target.
    std::function<void(void* target)> deleteAllObserverByTarget;
    // Registers an observer of (gateway command, game command) for the target; source is the
    // caller's function object (it identifies the registration, the callback is copied from it).
    std::function<void(void* target, const PacketCallback* source, int gatewayCmd, int gameCmd)> addObserver;
    // The warp request (map id, a 32-bit value, a text).
    std::function<void(int mapId, int value, const std::string& text)> sendWarp;
    // Uploads the picture file as the player's portrait.
    std::function<void(const std::string& file)> sendUploadPortait;

    static UiLink& get();
};
