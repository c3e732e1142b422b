// The play scene's layers and panels in one include: fish, touch, seats, effects, the in-game UI, tips,
// the prize wheels and rollers, and the treasure side game; and the call list a layer may keep of
// what it was told.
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

// What a stand-in was told, in order ("addFish(r1,f1)").
class CallLog {
public:
    const std::vector<std::string>& calls() const { return m_calls; }
    void note(const std::string& call) { m_calls.push_back(call); }
    bool called(const std::string& prefix) const;
    void clearCalls() { m_calls.clear(); }

private:
    std::vector<std::string> m_calls;
};

// A play layer with an exit hook, which the play scene calls when it leaves.
class PlayLayer : public eng::Layer, public CallLog {
public:
    virtual void exitHook() { note("exit"); }
};
