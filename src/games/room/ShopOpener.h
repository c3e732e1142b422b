// The shop as the rooms and tables open it from their recharge buttons: the host's child named
// "Panel_mall", created on first use through the hall's services with the given switch animation,
// centred (in the window or in its host; position and destination alike), added at the given
// z-order and, when given, with a tag; reused while it lives. The rooms' recharge buttons sell under
// the code "009", handed over first when the payment manager needs one; then the shop opens.
//
//   room::openShop({this, UIBase::kNone, 100, -1, true});              // a room: the window's centre
//   room::openShop({findNode("Panel_sub"), UIBase::kNone, 0, -1, false}); // a table: the panel's centre
#pragma once

namespace eng {
class Node;
}

namespace room {

struct ShopPlacement {
    eng::Node* host = nullptr;  // the shop's parent; null opens nothing
    int switchAnim = 2;         // UIBase::SwitchAnimType (2: none)
    int zOrder = 0;
    int tag = -1;                 // set on a new shop when 0 or more
    bool centreInWindow = false;  // false: the host's centre
    const char* channelCode = "009";
};

// Opens the shop; returns it (null when there is no host or the hall makes none).
eng::Node* openShop(const ShopPlacement& placement);

}  // namespace room
