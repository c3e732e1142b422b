/*
 * Drives the ring's light with tagged actions on the host node. The run is a chain: each step
 * moves the light, reports it and schedules the next step, so its length is decided as it goes. A
 * stop has a known distance and is built as one sequence before it starts.
 */
#include "games/banker/LightRunner.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Actions.h"
#include "engine/Node.h"
#include "games/banker/LightRing.h"

namespace banker {

LightRunner::LightRunner(eng::Node* host, int actionTag, LightRing& ring, LightRunTiming run,
                         LightStopTiming stop)
    : m_host(host), m_tag(actionTag), m_ring(ring), m_run(run), m_stop(stop) {}

void LightRunner::startRun(std::function<bool()> mayStop, std::function<void(int, int)> onStep,
                           std::function<void()> runOver) {
    m_mayStop = std::move(mayStop);
    m_onStep = std::move(onStep);
    m_runOver = std::move(runOver);
    m_delay = m_run.firstDelay;
    m_steps = 0;
    scheduleStep();
}

void LightRunner::scheduleStep() {
    auto* seq = eng::Sequence::create(
        {eng::DelayTime::create(m_delay), eng::CallFunc::create([this] { runStep(); })});
    seq->setTag(m_tag);
    m_host->runAction(seq);
}

void LightRunner::runStep() {
    int head = m_ring.stepBack();
    ++m_steps;
    if (m_onStep) m_onStep(head, m_steps);
    // With 2 laps and a ring of 24 the run can end at step 49 at the earliest, as the count must
    // exceed 48.
    if (m_mayStop && m_mayStop() && m_steps > m_run.lapsBeforeStop * m_ring.size()) {
        if (m_runOver) m_runOver();
        return;
    }
    // The defaults give waits of 0.35, 0.17 and then 0.03, where the floor holds.
    m_delay = std::max(m_delay - m_run.decrement, m_run.floor);
    scheduleStep();
}

void LightRunner::runStop(int distance, int dir, std::function<void(int, int, int)> onStep,
                          std::function<void()> arrived, float pause, std::function<void()> next) {
    std::vector<eng::FiniteTimeAction*> steps;
    float d = m_stop.firstDelay;
    // The step closures share one callable, so state it keeps carries over from step to step.
    auto step = std::make_shared<std::function<void(int, int, int)>>(std::move(onStep));
    for (int i = 0; i < distance; ++i) {
        steps.push_back(eng::DelayTime::create(d));
        steps.push_back(eng::CallFunc::create([this, step, i, distance, dir] {
            int pos = m_ring.stepBy(dir);
            if (*step) (*step)(i, distance, pos);
        }));
        // The slower wait applies from the following step. For distance 10 with the defaults,
        // steps 0 to 6 wait 0.03, step 7 waits 0.21 and steps 8 and 9 wait 0.35.
        if (distance - i <= m_stop.rampLength) d = std::min(d + m_stop.rampStep, m_stop.cap);
    }
    if (arrived) {
        steps.push_back(eng::CallFunc::create(std::move(arrived)));
        steps.push_back(eng::DelayTime::create(pause));
    }
    steps.push_back(eng::CallFunc::create([next = std::move(next)] {
        if (next) next();
    }));
    stop();
    auto* seq = eng::Sequence::create(steps);
    seq->setTag(m_tag);
    m_host->runAction(seq);
}

void LightRunner::stop() {
    m_host->stopActionByTag(m_tag);
}

}  // namespace banker
