/*
 * Keeps each fish reachable by its id while it is in the scene. addFish starts a fish with a
 * removal call that leads to onGenerateCallBack, which finds the layer through GameCenter and
 * nulls the entry. killFish and killAllFish only start the exit; the fish itself makes that call
 * when it leaves.
 */
#include "fishing/play/FishLayer.h"

#include "core/Log.h"
#include "fishing/play/Fish.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

void FishLayer::addFish(const std::string& routeKey, const std::string& fishId) {
    const SystemConst* sc = SystemConst::getInstance();
    FishShadow* shadow = nullptr;
    if (sc->m_fishShadows) {
        shadow = FishShadow::create(routeKey);
        if (shadow) {
            // A reused node may still hang in the layer, and a node can have only one parent.
            if (!shadow->getParent()) addChild(shadow, 1);
            shadow->onGenerate();
        }
    }
    SwimmingFish* added = sc->m_physicsFish ? static_cast<SwimmingFish*>(Fish::create(routeKey, fishId))
                                            : FishSimple::create(routeKey, fishId);
    if (!added) return;
    if (!added->getParent()) addChild(added, 2);
    added->onGenerate([fishId, added] { onGenerateCallBack(fishId, added); });
    if (shadow) added->setShadow(shadow);
    // A fish still swimming under the same id swims on, but the id now names the new one.
    m_fish[fishId] = added;
}

eng::Vec2 FishLayer::killFish(const std::string& fishId) {
    const auto it = m_fish.find(fishId);
    FishBase* fish = it == m_fish.end() ? nullptr : it->second;
    if (!fish || !fish->isCatchable()) {
        // A repeated frame or a second catcher: the fish was paid once already.
        Log::log(Log::kInfo, "fishing: catch of fish \"%s\" that is dying or gone ignored",
                 fishId.substr(0, 32).c_str());
        return {kUnknown, kUnknown};
    }
    // Read before onDead, because a fish without a death animation leaves the scene inside that
    // call.
    const eng::Vec2 at = fish->getFishPosition();
    fish->onDead();
    return at;
}

void FishLayer::killAllFish() {
    std::map<std::string, FishBase*> all;
    // The removal calls run during the loop below; with the entries swapped out they find nothing
    // in m_fish to change.
    all.swap(m_fish);
    for (auto& [id, fish] : all)
        if (fish) fish->onSuddenDeath();
    m_fish.clear();
}

void FishLayer::onGenerateCallBack(const std::string& fishId, FishBase* fish) {
    FishLayer* layer = GameCenter::getInstance()->m_fishLayer;
    if (!layer) return;
    const auto it = layer->m_fish.find(fishId);
    // If fish A and a newer fish B share id "7", the entry holds B when A leaves, so it stays.
    if (it != layer->m_fish.end() && (!fish || it->second == fish)) it->second = nullptr;
}

size_t FishLayer::liveCount() const {
    size_t n = 0;
    for (const auto& [id, fish] : m_fish) n += fish ? 1 : 0;
    return n;
}

FishBase* FishLayer::firstLive() const {
    // Ids compare as text, so "10" comes before "9".
    for (const auto& [id, fish] : m_fish)
        if (fish) return fish;
    return nullptr;
}

FishBase* FishLayer::find(const std::string& fishId) const {
    const auto it = m_fish.find(fishId);
    return it == m_fish.end() ? nullptr : it->second;
}
