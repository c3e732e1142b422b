// Fills the lobby's slots of the service registry.
#pragma once

void registerLobbyStandIns();
