// What the hall's core and link use of the fishing game: whether its scenes are up, its own exit
// back to the hall, and its first scene. The fishing module registers the hooks; until it does,
// the game reads as not running, the exit does nothing and there is no scene.
#pragma once

#include <functional>

namespace eng {
class Scene;
}

struct FishingEntryHooks {
    std::function<bool()> inScene;
    std::function<void()> exitGame;
    std::function<eng::Scene*()> getBaseScene;
    // The kind of room the game opens when it enters a ship (1 carousel, 2 and 3 the fishing hall).
    std::function<void(int type)> setRoomType;
};

void setFishingEntryHooks(FishingEntryHooks hooks);

// True while the fishing game's scenes are up.
bool BY_InScene();
// Leaves the fishing game by its own exit path back to the hall.
void BY_ExitGame();
// Initialises the fishing module on first use and returns its first scene (null without one).
eng::Scene* BY_GetBaseScene();
// Tells the fishing game the kind of room to open next.
void BY_SetRoomType(int type);
