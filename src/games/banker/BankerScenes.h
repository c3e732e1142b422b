// The banker betting rooms in one place: the fruit machine, the shark and car-badge rings, the big
// wheel and the bull fight, and the registration of their enter handlers with the service registry.
#pragma once

#include "games/banker/BigWheelScene.h"
#include "games/banker/CarScene.h"
#include "games/banker/HBullFightScene.h"
#include "games/banker/SharkScene.h"
#include "games/banker/SlotScene.h"
#include "proto/CSProto.h"

// Fills the banker games' slots of the service registry with the rooms.
void registerBankerRooms();
