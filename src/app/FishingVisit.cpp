#include "app/FishingVisit.h"

#include <rapidjson/document.h>

#include "core/DataManager.h"
#include "core/FishingEntry.h"
#include "engine/Director.h"
#include "engine/Touch.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/play/EffectLayer.h"
#include "fishing/play/Fish.h"
#include "fishing/play/FishLayer.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"

namespace {
constexpr size_t kTraceWidth = 160;

// A fish still swimming and not yet caught.
bool alive(const FishBase* fish) {
    const auto* f = dynamic_cast<const Fish*>(fish);
    return f && f->isSwimming() && !f->isDead();
}

// The first live fish after the id in id order (wrapping), or the first live one when after is "".
std::string nextLiveFish(const FishLayer& layer, const std::string& after) {
    std::string first;
    bool passed = after.empty();
    for (const auto& [id, fish] : layer.fish()) {
        if (!alive(fish)) continue;
        if (first.empty()) first = id;
        if (passed && id != after) return id;
        if (id == after) passed = true;
    }
    return first;
}
}  // namespace

FishingVisit::FishingVisit(std::string buyuAddr, LineSink sink)
    : m_buyuAddr(std::move(buyuAddr)), m_sink(std::move(sink)) {
    NetWorkWorker::traceHook() = [this](const std::string& direction, const std::string& text) {
        onTrace(direction, text);
        std::string shown = text.size() > kTraceWidth ? text.substr(0, kTraceWidth) + "..." : text;
        line(direction + " " + shown);
    };
}

FishingVisit::~FishingVisit() {
    NetWorkWorker::traceHook() = nullptr;
}

void FishingVisit::adopt(eng::Scene* from) {
    m_from = from;
    m_phase = Phase::Opened;
    line("opened from the hall at " + DataManager::getInstance()->getBuyuAddr());
}

void FishingVisit::onTrace(const std::string& direction, const std::string& text) {
    if (m_phase != Phase::Playing) return;
    rapidjson::Document frame;
    frame.Parse(text.c_str(), text.size());
    if (frame.HasParseError() || !frame.IsObject()) return;
    const std::string type = COMMON::getStrValue(frame, "type");
    if (direction == "send" && type == "hit" && m_hitFishId.empty()) {
        m_hitFishId = COMMON::getStrValue(frame, "fish_id");
    } else if (direction == "recv" && type == "fish_dead" && !m_hitFishId.empty() && m_deadFishId.empty() &&
               GameCenter::getInstance()->isMainUser(COMMON::getStrValue(frame, "user_id"))) {
        m_deadFishId = COMMON::getStrValue(frame, "fish_id");
    }
}

void FishingVisit::shoot() {
    GameCenter* gc = GameCenter::getInstance();
    FishLayer* layer = gc->m_fishLayer;
    if (!layer) return;
    if (!m_deadFishId.empty()) {
        // The kill was handled in this frame's drain (the answer arrived before it): its reward.
        if (gc->jobCount() != 0) return;
        const EffectLayer* effect = gc->m_effectLayer;
        const EffectLayer::Reward reward = effect ? effect->lastReward() : EffectLayer::Reward{};
        line("caught " + m_deadFishId + ": label " + reward.label + ", " + std::to_string(reward.coins) +
             " coins to seat " + std::to_string(reward.position) + ", balance " +
             std::to_string(gc->playerBullet()));
        m_caught = true;
        return;
    }
    if (!m_hitFishId.empty()) return;  // the hit is out: wait for the answer
    if (m_elapsed < m_nextTap) return;
    FishBase* target = layer->find(m_targetId);
    if (!alive(target) || m_taps >= kTapsPerFish) {
        m_targetId = nextLiveFish(*layer, alive(target) ? m_targetId : std::string());
        m_taps = 0;
        target = layer->find(m_targetId);
        if (!alive(target)) return;
    }
    const eng::Vec2 at = target->getParent()->convertToWorldSpace(target->getFishPosition());
    eng::TouchInjector::tap(at);
    ++m_taps;
    m_nextTap = m_elapsed + kTapInterval;
}

void FishingVisit::line(const std::string& text) {
    if (m_sink) m_sink("fishing: " + text);
}

bool FishingVisit::step(double frameSeconds) {
    if (m_phase == Phase::Done) return true;
    m_elapsed += frameSeconds;
    eng::Director* director = eng::Director::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    if (m_phase != Phase::Waiting && gc->m_sceneState != m_lastState) {
        m_lastState = gc->m_sceneState;
        line("scene state " + std::to_string(m_lastState));
    }
    if (m_elapsed > kTimeLimit && m_phase != Phase::Leaving) {
        line("no seats and fish within the time limit; leaving");
        BY_ExitGame();
        m_phase = Phase::Leaving;
        return false;
    }
    switch (m_phase) {
        case Phase::Waiting:
            // The start-up's first scene is up: open the game over it.
            if (!director->getRunningScene() || ++m_waitFrames < 30) return false;
            if (!m_buyuAddr.empty()) DataManager::getInstance()->setBuyuAddr(m_buyuAddr);
            m_from = director->getRunningScene();
            BY_SetRoomType(1);
            if (eng::Scene* first = BY_GetBaseScene()) {
                director->pushScene(first);
                line("opened from scene id " + std::to_string(kFishingSceneId) + " at " +
                     DataManager::getInstance()->getBuyuAddr());
                m_phase = Phase::Opened;
            } else {
                line("the game is not installed");
                m_phase = Phase::Done;
                return true;
            }
            return false;
        case Phase::Opened:
            if (gc->m_playScene && gc->m_seats[gc->m_mainSeat]->seatBox && gc->m_fishLayer &&
                gc->m_fishLayer->liveCount() > 0) {
                int seated = 0;
                for (const auto& seat : gc->m_seats) seated += seat->userId.empty() ? 0 : 1;
                line("in the room: " + std::to_string(seated) + " seat(s) taken, main seat " +
                     std::to_string(gc->m_mainSeat) + ", " + std::to_string(gc->m_fishLayer->liveCount()) +
                     " fish, bullets " + std::to_string(gc->playerBullet()));
                // A tap handled in this frame's touch pass fires at once.
                m_nextTap = m_elapsed;
                m_phase = Phase::Playing;
                m_waitFrames = 0;
            }
            return false;
        case Phase::Playing:
            shoot();
            if (!m_caught) return false;
            line("bullets " + std::to_string(gc->playerBullet()) + "; leaving through the game's exit");
            BY_ExitGame();
            m_phase = Phase::Leaving;
            m_succeeded = true;
            return false;
        case Phase::Leaving:
            if (director->getRunningScene() == m_from || (!m_from && !BY_InScene())) {
                line(std::string("back; in the game: ") + (BY_InScene() ? "yes" : "no"));
                m_phase = Phase::Done;
                return true;
            }
            return false;
        case Phase::Done:
            return true;
    }
    return true;
}
