// Fills the service registry's server-link slots (observers, message key) that the core's player
// state uses, and the UI toolkit's request hooks. The app calls it before start-up creates the
// player state, which registers its observers when it is made (tests that reset the dispatcher
// attach it again with DataManager::attachToLink).
#pragma once

namespace SM {
void installLinkServices();
}  // namespace SM
