#include "app/FishingVisit.h"

#include "core/DataManager.h"
#include "core/FishingEntry.h"
#include "engine/Director.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/GameCenter.h"

namespace {
constexpr size_t kTraceWidth = 160;
}

FishingVisit::FishingVisit(std::string buyuAddr, LineSink sink)
    : m_buyuAddr(std::move(buyuAddr)), m_sink(std::move(sink)) {
    NetWorkWorker::traceHook() = [this](const std::string& direction, const std::string& text) {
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
                !gc->m_fishLayer->fish().empty()) {
                int seated = 0;
                for (const auto& seat : gc->m_seats) seated += seat->userId.empty() ? 0 : 1;
                line("in the room: " + std::to_string(seated) + " seat(s) taken, main seat " +
                     std::to_string(gc->m_mainSeat) + ", " + std::to_string(gc->m_fishLayer->fish().size()) +
                     " fish, bullets " + std::to_string(gc->playerBullet()));
                m_phase = Phase::Playing;
                m_waitFrames = 0;
            }
            return false;
        case Phase::Playing:
            // A second of play (the first kill and the treasure round arrive meanwhile), then leave.
            if (++m_waitFrames < 60) return false;
            line("bullets " + std::to_string(gc->playerBullet()) + "; leaving through BY_ExitGame");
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
