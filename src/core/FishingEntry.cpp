#include "core/FishingEntry.h"

namespace {
FishingEntryHooks& hooks() {
    static FishingEntryHooks h;
    return h;
}
}  // namespace

void setFishingEntryHooks(FishingEntryHooks h) {
    hooks() = std::move(h);
}

bool BY_InScene() {
    return hooks().inScene ? hooks().inScene() : false;
}

void BY_ExitGame() {
    if (hooks().exitGame) hooks().exitGame();
}

eng::Scene* BY_GetBaseScene() {
    return hooks().getBaseScene ? hooks().getBaseScene() : nullptr;
}

namespace {
std::function<void(int)>& roomTypeHook() {
    static std::function<void(int)> hook;
    return hook;
}
}  // namespace

void setFishingRoomTypeHook(std::function<void(int type)> hook) {
    roomTypeHook() = std::move(hook);
}

void BY_SetRoomType(int type) {
    if (roomTypeHook()) roomTypeHook()(type);
}
