// The runner's visit of the fishing game: once the run is up it opens the game as the warp answer
// to the fishing map does (the first scene pushed over the running one), follows the link and the
// scene states in the trace (requests and answers, the auth key masked), waits for the seats and the
// first fish, then leaves through BY_ExitGame back to where it came from.
#pragma once

#include <functional>
#include <string>

namespace eng {
class Scene;
}

class FishingVisit {
public:
    using LineSink = std::function<void(const std::string& line)>;
    static constexpr int kFishingSceneId = 1101;

    // buyuAddr, when given, stands in for the address directory's "buyu_addr".
    FishingVisit(std::string buyuAddr, LineSink sink);
    ~FishingVisit();

    // The game is already open over `from` (the hall pushed it on the warp answer): the visit
    // follows it from the connect screen on and comes back to `from`.
    void adopt(eng::Scene* from);

    // One frame of the visit; true once it is over (left, or given up after its time limit).
    bool step(double frameSeconds);
    bool succeeded() const { return m_succeeded; }

    static constexpr double kTimeLimit = 60.0;  // seconds of game time

private:
    enum class Phase { Waiting, Opened, Playing, Leaving, Done };
    void line(const std::string& text);

    std::string m_buyuAddr;
    LineSink m_sink;
    Phase m_phase = Phase::Waiting;
    eng::Scene* m_from = nullptr;
    int m_waitFrames = 0;
    int m_lastState = -99;
    double m_elapsed = 0.0;
    bool m_succeeded = false;
};
