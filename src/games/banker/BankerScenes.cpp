/*
 * Registers the five banker rooms by calling each one's registration function.
 */
#include "games/banker/BankerScenes.h"

void registerBankerRooms() {
    registerBigWheelScene();
    registerSlotScene();
    registerSharkScene();
    registerCarScene();
    registerBullFightScene();
}
