// Fills the lobby's slots of the service registry, and installs what the lobby's road needs of the
// player state and the app-wide message handling until those exist: the gateway authentication's
// account facts and message key, the player's id, name, coins and VIP level from the role and
// attribute messages, and the warp to map 1 that brings up the hall.
#pragma once

void registerLobbyStandIns();
// The observers of the road's interim player state and warp handling (again after a link reset).
void installLobbyLinkStandIns();
