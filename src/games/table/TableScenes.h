// The table games' scenes: the three-card table, the golden miner and the reel slot, and the slots
// of the service registry that the server link's enter handlers call.
#pragma once

#include "games/table/GoldenMinerScene.h"
#include "games/table/ReelSlotScene.h"
#include "games/table/ThreeCardsScene.h"
#include "proto/CSProto.h"

// Fills the table games' slots of the service registry.
void registerTableGames();
