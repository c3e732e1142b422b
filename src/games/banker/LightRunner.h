// The timed light chain of a ring room, beside the LightRing it moves: the run (a step every delay,
// the delay shrinking by a decrement down to a floor, until the room may stop and more than the
// given laps of the ring have run) and the stops (each a walk of a given distance whose steps start
// at a first delay and, over the last ramp-length steps, slow by a ramp step up to a cap; then an
// arrival call, a pause and the next call). All of it runs as actions under one tag on the host
// node, so stop() or the host's own stopActionByTag ends it.
//
//   banker::LightRunner runner(scene, kTagLight, ring,
//                              {0.35f, 0.18f, 0.03f, 2}, {0.03f, 0.18f, 0.35f, 4});
//   runner.startRun([this] { return m_status == kResultKnown; },              // may stop
//                   [this](int head, int steps) { hightItem(head, true, steps); },
//                   [this] { toStopRooling(); });                             // the run is over
//   runner.runStop(distance, dir,
//                  [this](int i, int distance, int pos) { /* draw step i */ },
//                  [this] { /* arrived: blink, sound */ }, 1.05f,
//                  [this] { /* next stop or the end */ });
#pragma once

#include <functional>

namespace eng {
class Node;
}

namespace banker {

class LightRing;

struct LightRunTiming {
    float firstDelay = 0.35f;  // before the first step
    float decrement = 0.18f;   // taken off the delay after each step
    float floor = 0.03f;       // the shortest delay
    int lapsBeforeStop = 2;    // the stop starts once more than laps x ring size steps have run
};

struct LightStopTiming {
    float firstDelay = 0.03f;  // before each of the first steps
    float rampStep = 0.18f;    // added after each of the last rampLength steps
    float cap = 0.35f;         // the longest delay
    int rampLength = 4;        // the slowing steps at the end of each stop
};

class LightRunner {
public:
    LightRunner(eng::Node* host, int actionTag, LightRing& ring, LightRunTiming run = {},
                LightStopTiming stop = {});

    // Starts the run from the first delay. Each step moves the light one position back and calls
    // onStep(head, steps so far); when mayStop() holds after a step past the laps, the run ends
    // and runOver() is called instead of scheduling the next step.
    void startRun(std::function<bool()> mayStop, std::function<void(int head, int steps)> onStep,
                  std::function<void()> runOver);
    // One stop: distance steps in direction dir (each moves the light, then onStep(i, distance,
    // position)), then arrived() (when given) and a pause, then next().
    void runStop(int distance, int dir, std::function<void(int i, int distance, int position)> onStep,
                 std::function<void()> arrived, float pause, std::function<void()> next);
    // Ends whatever runs under the tag.
    void stop();

    int steps() const { return m_steps; }
    const LightRunTiming& runTiming() const { return m_run; }
    const LightStopTiming& stopTiming() const { return m_stop; }

private:
    void scheduleStep();
    void runStep();

    eng::Node* m_host;
    int m_tag;
    LightRing& m_ring;
    LightRunTiming m_run;
    LightStopTiming m_stop;
    float m_delay = 0.f;
    int m_steps = 0;
    std::function<bool()> m_mayStop;
    std::function<void(int, int)> m_onStep;
    std::function<void()> m_runOver;
};

}  // namespace banker
