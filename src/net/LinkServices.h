// Fills the service registry's server-link slots (observers, message key) that the core's player
// state uses, and attaches the player state to the link. The app calls it at start-up; tests after
// they reset the dispatcher.
#pragma once

namespace SM {
void installLinkServices();
}  // namespace SM
