// The play scene's layers and panels in one include: fish, touch, seats, effects, the in-game UI, tips,
// the prize wheels and rollers, and the treasure side game.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "fishing/play/EffectLayer.h"
#include "fishing/play/FishLayer.h"
#include "fishing/play/TouchLayer.h"
#include "fishing/play/UserInfoBox.h"
#include "fishing/play/UserLayer.h"
#include "fishing/ui/GuessPearl.h"
#include "fishing/ui/TipsLayer.h"
#include "fishing/ui/TreasureGame.h"
#include "fishing/ui/TurnTabel.h"
#include "fishing/ui/UILayer.h"
