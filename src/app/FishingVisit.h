// The runner's visit of the fishing game: once the run is up it opens the game as the warp answer
// to the fishing map does (the first scene pushed over the running one), follows the link and the
// scene states in the trace (requests and answers, secrets masked), waits for the seats and the
// first fish, then shoots: it taps at a live fish every 0.5 s until a hit goes out (10 taps at most,
// then the next live fish), waits for the kill and names its reward. Then it opens the side menu's
// torpedo panel, help and exit panels (cancelling the exit), fires a torpedo from the quick bar and
// names its explosion, waits for the pearl roller the server awards, and leaves through the game's exit
// back to where it came from.
#pragma once

#include <rapidjson/document.h>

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

    // One frame of the visit; true once it is over (left, given up after its time limit, or at once
    // when the server refused the room).
    bool step(double frameSeconds);
    bool succeeded() const { return m_succeeded; }
    // Why the server refused the room ("" while it did not).
    const std::string& refusal() const { return m_refusal; }

    static constexpr double kTimeLimit = 90.0;  // seconds of game time

private:
    enum class Phase { Waiting, Opened, Playing, Side, Leaving, Done };
    // The side menu's road after the catch, one tap a frame.
    enum class Side { Torpedo, Help, Exit, QuickBar, Fire, Exploding, Pearl, Over };
    void line(const std::string& text);
    void onTrace(const std::string& direction, const rapidjson::Value& frame);
    // One frame of the shot: aim and tap, watch for the hit and the kill.
    void shoot();
    // One frame of the side road; true when it is over.
    bool side();
    // Taps a visible widget of the UI layer (below the named panel when one is given).
    bool tapWidget(const std::string& name, const std::string& under = "");

    std::string m_buyuAddr;
    LineSink m_sink;
    Phase m_phase = Phase::Waiting;
    eng::Scene* m_from = nullptr;
    int m_waitFrames = 0;
    int m_lastState = -99;
    double m_elapsed = 0.0;
    bool m_succeeded = false;
    std::string m_refusal;

    // The shot.
    std::string m_targetId;    // the fish aimed at
    int m_taps = 0;            // taps at the current fish
    double m_nextTap = 0.0;    // game time of the next tap
    std::string m_hitFishId;   // the fish a hit named ("" until one went out)
    std::string m_deadFishId;  // the fish of a kill answer for the player after the hit
    bool m_caught = false;

    // The side road.
    Side m_side = Side::Torpedo;
    int m_sideFrames = 0;
    std::string m_sideLine;

public:
    static constexpr double kTapInterval = 0.5;
    static constexpr int kTapsPerFish = 10;
};
