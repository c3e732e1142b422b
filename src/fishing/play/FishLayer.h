// The layer of the fish (z-order 5 in the play scene): adds the fish the server names, finds them by
// the server's fish id and kills them. Entries are never erased one by one: a fish that leaves the
// scene nulls its entry; killAllFish empties the map as a whole.
#pragma once

#include <map>
#include <string>

#include "engine/Scene.h"
#include "engine/Types.h"

class FishBase;

class FishLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(FishLayer)

    // A fish of the route key under the id (replacing an entry of the same id), with its shadow when
    // shadows are on; a physics fish unless physics fish are off.
    void addFish(const std::string& routeKey, const std::string& fishId);
    // The fish's death played and its position returned; the unknown marker (and a log line) for an
    // id with no fish or with a fish that is dying already, so a catch is paid once.
    eng::Vec2 killFish(const std::string& fishId);
    // Every fish removed at once, without death animations; the map empties.
    void killAllFish();
    // The removal callback of a fish: its entry of the registered fish layer becomes null (only while
    // the entry is still that fish, when one is given: a newer fish of the same id keeps its entry).
    static void onGenerateCallBack(const std::string& fishId, FishBase* fish = nullptr);

    static constexpr float kUnknown = 100000.f;
    static bool isUnknown(eng::Vec2 p) { return p.x >= 90000.f && p.y > 90000.f; }

    // Fish id -> fish (null once it left the scene).
    const std::map<std::string, FishBase*>& fish() const { return m_fish; }
    // The fish still swimming (non-null entries), and the first of them in id order (null when none).
    size_t liveCount() const;
    FishBase* firstLive() const;
    FishBase* find(const std::string& fishId) const;

private:
    std::map<std::string, FishBase*> m_fish;
};
