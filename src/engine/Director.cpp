/*
 * Drives frames over a stack of scenes. The scene calls edit only _sceneStack; applySceneChange()
 * later compares its top with _runningScene and runs the enter and exit hooks, so no scene is
 * swapped in the middle of a frame. The stack and _runningScene each hold their own reference,
 * which keeps a replaced scene alive until it has exited. Screen setters store their input and let
 * updateResolution() derive the scales and window size.
 */
#include "engine/Director.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/Clock.h"
#include "engine/EventDispatcher.h"
#include "engine/Ref.h"
#include "engine/RenderQueue.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {

constexpr float kDefaultWidth = 640.f;
constexpr float kDefaultHeight = 1136.f;

}  // namespace

// The function-local static makes the director on first use.
Director* Director::getInstance() {
    // Never destroyed: nodes released during process exit still reach the scheduler.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : _scheduler(new Scheduler()),
      _actionManager(new ActionManager()),
      _frameSize(kDefaultWidth, kDefaultHeight),
      _designSize(kDefaultWidth, kDefaultHeight) {
    updateResolution();
}

EventDispatcher* Director::getEventDispatcher() const {
    return &EventDispatcher::getInstance();
}

// ---- Scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_sceneStack.empty()) {
        pushScene(scene);
    } else {
        replaceScene(scene);
    }
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    // Retained before the old scene is released, so replacing a scene with itself cannot destroy
    // it.
    scene->retain();
    Scene* old = _sceneStack.back();
    _sceneStack.back() = scene;
    old->release();
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    _sceneStack.push_back(scene);
}

void Director::popScene() {
    // The last scene is not removed: it stays on the stack and running, and only the ended flag is
    // set.
    if (_sceneStack.size() <= 1) {
        end();
        return;
    }
    Scene* old = _sceneStack.back();
    _sceneStack.pop_back();
    old->release();
}

void Director::popToRootScene() {
    while (_sceneStack.size() > 1) popScene();
}

// Only the final top counts. If A is pushed and then replaced by B within one frame, A never
// enters, and the change counter rises by one.
void Director::applySceneChange() {
    Scene* next = _sceneStack.empty() ? nullptr : _sceneStack.back();
    if (next == _runningScene) return;
    Scene* old = _runningScene;
    if (next) next->retain();
    // Switched before any hook runs, so getRunningScene() already gives the new scene while the
    // old one exits.
    _runningScene = next;
    ++_sceneChanges;
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        // A scene still on the stack was merely covered: going from [A] to [A, B], A exits but is
        // not cleaned up. Popping B leaves [A], so B is cleaned up.
        if (std::find(_sceneStack.begin(), _sceneStack.end(), old) == _sceneStack.end()) old->cleanup();
        old->release();
    }
    if (next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

// Unlike a scene change this acts at once, so the hooks run inside this call.
void Director::setNotificationNode(Node* node) {
    if (node == _notificationNode) return;
    if (node) node->retain();
    Node* old = _notificationNode;
    _notificationNode = node;
    if (old) {
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->release();
    }
    if (node && !node->isRunning()) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

// ---- Screen ----

void Director::setFrameSize(float width, float height) {
    // Sizes must be positive, since updateResolution() divides by the design size and by the
    // scales.
    if (width <= 0.f || height <= 0.f) return;
    _frameSize = Size(width, height);
    updateResolution();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) return;
    _designSize = Size(width, height);
    _policy = policy;
    updateResolution();
}

// With a 640 x 1136 design on a 1280 x 1136 frame the axis scales are 2 and 1. EXACT_FIT keeps
// both, NO_BORDER uses 2 and SHOW_ALL uses 1. FIXED_HEIGHT uses 1 and widens the window to 1280;
// FIXED_WIDTH uses 2 and cuts its height to 568.
void Director::updateResolution() {
    _scaleX = _frameSize.width / _designSize.width;
    _scaleY = _frameSize.height / _designSize.height;
    _winSize = _designSize;
    switch (_policy) {
        case ResolutionPolicy::EXACT_FIT:
            break;
        case ResolutionPolicy::NO_BORDER:
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            _winSize.width = _frameSize.width / _scaleX;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            _winSize.height = _frameSize.height / _scaleY;
            break;
    }
}

Size Director::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER)
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _winSize;
}

// Only NO_BORDER crops the design, equally on opposite sides. With scale 2 on a 1280 x 1136 frame,
// 640 x 568 of a 640 x 1136 design is visible, starting at (0, 284).
Vec2 Director::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        return Vec2((_winSize.width - visible.width) / 2.f, (_winSize.height - visible.height) / 2.f);
    }
    return Vec2::ZERO;
}

// ---- Main loop ----

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0.0) _animationInterval = seconds;
}

void Director::step(float dt) {
    if (_stepping) return;
    struct SteppingFlag {
        bool& flag;
        explicit SteppingFlag(bool& f) : flag(f) { flag = true; }
        ~SteppingFlag() { flag = false; }  // also when a callback throws out of the frame
    } stepping(_stepping);
    // A negative dt still runs a whole frame, with no time passing.
    stepFrame(dt < 0.f ? 0.f : dt);
}

void Director::stepFrame(float dt) {
    // Comes first so that callbacks in this frame read the time the frame ends at.
    if (Clock::isFake()) Clock::advance(dt);
    _deltaTime = dt;
    // Pending scene changes are not applied here; they wait on the stack until animation starts
    // again.
    if (_animationStopped) {
        RenderQueue::getInstance().drain();
        AutoreleasePool::getInstance()->clear();
        return;
    }
    ++_totalFrames;
    applySceneChange();
    RenderQueue::getInstance().drain();
    _actionManager->update(dt);
    _scheduler->update(dt);
    if (_runningScene) _runningScene->visit();
    if (_notificationNode) _notificationNode->visit();
    // Cleared last, so objects autoreleased during the frame stay usable until its end.
    AutoreleasePool::getInstance()->clear();
}

void Director::reset() {
    Scene* running = _runningScene;
    _runningScene = nullptr;
    std::vector<Scene*> stack;
    // The stack is emptied before any hook runs, so a hook that asks for the scenes finds none,
    // and the loop below walks a list that hooks cannot alter.
    stack.swap(_sceneStack);
    if (running) {
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
        running->release();
    }
    for (Scene* scene : stack) {
        // The running scene was cleaned up above; here only the stack's own reference to it is
        // dropped.
        if (scene != running) scene->cleanup();
        scene->release();
    }
    if (Node* node = _notificationNode) {
        _notificationNode = nullptr;
        if (node->isRunning()) {
            node->onExitTransitionDidStart();
            node->onExit();
        }
        node->cleanup();
        node->release();
    }
    AutoreleasePool::getInstance()->clear();
    // Done after the hooks and the pool, so actions and schedules they added are removed too.
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();

    _sceneChanges = 0;
    _frameSize = Size(kDefaultWidth, kDefaultHeight);
    _designSize = Size(kDefaultWidth, kDefaultHeight);
    _policy = ResolutionPolicy::EXACT_FIT;
    updateResolution();
    _animationInterval = 1.0 / 60.0;
    _animationStopped = false;
    _ended = false;
    _displayStats = false;
    _totalFrames = 0;
    _deltaTime = 0.f;
}

}  // namespace eng
