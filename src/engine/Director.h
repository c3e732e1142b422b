// The director: runs the scene stack and the notification node, owns the scheduler and the action
// manager, keeps the window's frame size and design resolution, and steps one frame at a time
// (step(dt)): the runner calls it at the animation interval, tests call it directly.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Types.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Node;
class Scene;
class Scheduler;

// How the design resolution maps onto the frame (the device screen).
enum class ResolutionPolicy {
    EXACT_FIT,     // stretched: each axis scaled on its own, the whole design visible
    NO_BORDER,     // one scale (the larger), the design's edges may fall outside the frame
    SHOW_ALL,      // one scale (the smaller), the whole design visible with borders
    FIXED_HEIGHT,  // one scale from the heights; the design width follows the frame
    FIXED_WIDTH,   // one scale from the widths; the design height follows the frame
};

class Director {
public:
    static Director* getInstance();

    // ---- Scenes ----
    // Scene changes take effect at the start of the next step. The stack retains its scenes.
    // runWithScene on a running director replaces the running scene.
    void runWithScene(Scene* scene);
    // The replaced scene exits and is cleaned up.
    void replaceScene(Scene* scene);
    // The covered scene exits (its actions and schedules stand still) and stays on the stack.
    void pushScene(Scene* scene);
    // The popped scene exits and is cleaned up; the one below enters again. Popping the last scene
    // ends the main loop instead.
    void popScene();
    void popToRootScene();
    Scene* getRunningScene() const { return _runningScene; }
    size_t getSceneCount() const { return _sceneStack.size(); }
    // The scene on top of the stack: the one that runs after the pending change (null when empty).
    Scene* getTopScene() const { return _sceneStack.empty() ? nullptr : _sceneStack.back(); }
    // Scene changes since start (or reset); the runner reports each one.
    uint64_t getSceneChangeCount() const { return _sceneChanges; }

    // The node above every scene: updated, entered (if not yet running) and visited after the
    // running scene. Retained; the previous one exits.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode; }

    // ---- Screen ----
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size as adjusted by the policy (FIXED_WIDTH/FIXED_HEIGHT follow the frame).
    const Size& getDesignResolutionSize() const { return _winSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // Frame pixels per design point on each axis.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The window in design points (what scenes lay themselves out in).
    const Size& getWinSize() const { return _winSize; }
    // The part of the window that the frame shows, and where it starts.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // ---- Main loop ----
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return _animationInterval; }
    // While stopped, step() only drains the render queue (and the autorelease pool); the fake clock
    // still advances, frames are not counted.
    void stopAnimation() { _animationStopped = true; }
    void startAnimation() { _animationStopped = false; }
    bool isAnimationStopped() const { return _animationStopped; }
    // Asks the main loop to end; the runner stops after the current frame.
    void end() { _ended = true; }
    bool isEnded() const { return _ended; }
    void setDisplayStats(bool show) { _displayStats = show; }
    bool isDisplayStats() const { return _displayStats; }

    // One frame of dt seconds: advance the fake clock (when fake), apply a pending scene change, then
    // 1 the render queue, 2 the actions, 3 the per-frame updates by priority, 4 the keyed timers
    // (and next-frame calls), 5 the visit, 6 the autorelease pool.
    // A step called from inside a step is ignored.
    void step(float dt);
    // Frames stepped with the animation running (the frame a change was made in is this number).
    uint64_t getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const;

    // Tests: every scene and the notification node exit and are dropped, all schedules (of any
    // target) and actions are removed, the pool is drained, and screen and loop settings return to
    // their defaults (frame 640 x 1136, design 640 x 1136 exact fit, 1/60 s, running, not ended).
    void reset();

private:
    Director();
    void stepFrame(float dt);
    void applySceneChange();
    void updateResolution();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;

    std::vector<Scene*> _sceneStack;    // retained
    Scene* _runningScene = nullptr;     // retained
    Node* _notificationNode = nullptr;  // retained
    uint64_t _sceneChanges = 0;

    Size _frameSize;
    Size _designSize;
    Size _winSize;
    ResolutionPolicy _policy = ResolutionPolicy::EXACT_FIT;
    float _scaleX = 1.f;
    float _scaleY = 1.f;

    double _animationInterval = 1.0 / 60.0;
    bool _animationStopped = false;
    bool _ended = false;
    bool _displayStats = false;
    uint64_t _totalFrames = 0;
    float _deltaTime = 0.f;
    bool _stepping = false;
};

}  // namespace eng
