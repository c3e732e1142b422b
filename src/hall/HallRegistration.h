// Fills the hall services' slots of the service registry: the purchase flow, the shop, the hall's
// dialogs by panel name, the payment-success dialog and the chat-record scenes.
#pragma once

#include <string>

namespace eng {
class Node;
}

void registerHallServices();
// A new hall dialog for the bar's or the pop-up queue's panel name (null for other names).
eng::Node* createHallDialog(const std::string& name);
