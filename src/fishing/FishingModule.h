// The fishing game's entry points as the hall and the server link reach them: one-time set-up, the
// room type, the first scene, whether the game is up and its exit. installFishingModule() registers
// the game behind core/FishingEntry (BY_InScene, BY_ExitGame, BY_GetBaseScene, BY_SetRoomType),
// which the app does at start-up, and fills the registry slot of the player's more-games flag.
#pragma once

#include "core/FishingEntry.h"

// Loads the settings and sets the design scales (0.625 across, 0.5625 up).
void BY_Init();

void installFishingModule();

namespace fishing {
// The implementations behind the core's entry points.
bool inScene();
void exitGame();
eng::Scene* getBaseScene();
// The room type sent with the room request; it also picks the form of the shoot request.
void setRoomType(int roomType);
// Tests only: BY_Init runs again on the next first scene.
void resetInitForTest();
}  // namespace fishing
