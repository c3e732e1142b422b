/*
 * Keeps the callbacks in a function-local static, so they can be registered even while other
 * files' globals are being built. Each entry tests its callback before calling it.
 */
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

void BY_SetRoomType(int type) {
    if (hooks().setRoomType) hooks().setRoomType(type);
}
