// Fills the lobby's slots of the service registry with the stand-ins of this folder.
#pragma once

void registerLobbyStandIns();
