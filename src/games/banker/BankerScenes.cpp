#include "games/banker/BankerScenes.h"

void registerBankerStandIns() {
    registerBigWheelScene();
    registerSlotScene();
    registerSharkScene();
    registerCarScene();
    registerBullFightScene();
}
