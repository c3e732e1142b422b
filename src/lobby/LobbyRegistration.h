// Fills the lobby's slots of the service registry: the start screen and the hall scenes, the YSDK
// account chooser, and the hall's shop and scene entries that the fishing game calls.
#pragma once

void registerLobbyServices();
