// The runner's visit of the fishing game: once the run is up it opens the game as the warp answer
// to the fishing map does (the first scene pushed over the running one), follows the link and the
// scene states in the trace (requests and answers, secrets masked), waits for the seats and the
// first fish, then shoots: it taps at a live fish every 0.5 s until a hit goes out (10 taps at most,
// then the next live fish), waits for the kill and names its reward, and leaves through the game's
// exit back to where it came from.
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
    void onTrace(const std::string& direction, const std::string& text);
    // One frame of the shot: aim and tap, watch for the hit and the kill.
    void shoot();

    std::string m_buyuAddr;
    LineSink m_sink;
    Phase m_phase = Phase::Waiting;
    eng::Scene* m_from = nullptr;
    int m_waitFrames = 0;
    int m_lastState = -99;
    double m_elapsed = 0.0;
    bool m_succeeded = false;

    // The shot.
    std::string m_targetId;    // the fish aimed at
    int m_taps = 0;            // taps at the current fish
    double m_nextTap = 0.0;    // game time of the next tap
    std::string m_hitFishId;   // the fish a hit named ("" until one went out)
    std::string m_deadFishId;  // the fish of a kill answer for the player after the hit
    bool m_caught = false;

public:
    static constexpr double kTapInterval = 0.5;
    static constexpr int kTapsPerFish = 10;
};
