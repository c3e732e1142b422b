// Fills the lobby's slots of the service registry, and, until the app-wide message handling takes
// it over, answers the server's warp to map 1 by bringing up a new hall (unless the hall runs).
#pragma once

void registerLobbyStandIns();
// The warp observer (again after a link reset).
void installLobbyLinkStandIns();
