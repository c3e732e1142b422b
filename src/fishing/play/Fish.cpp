/*
 * Takes fish and their shadows through one cycle: load a route, swim it, die or reach its end, and
 * go back to the pool. create reuses an object pooled under its class name plus a suffix, or makes
 * one, and loads the route that onGenerate then needs to start the move and the turning in update.
 * The route's end, onDead and onSuddenDeath all lead to onRemove, which acts once per swim and
 * runs the owner's removal call. While shadows are on, a fish passes its death and removal on to
 * its shadow.
 */
#include "fishing/play/Fish.h"

#include <chipmunk/chipmunk.h>

#include "engine/Actions.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"

namespace {

// update tests x for equality with this mark, so it must be a value that no route reaches.
constexpr float kNoPrevious = -100000.f;
const eng::Color3B kWhite{255, 255, 255};

int viewSeat() {
    return GameCenter::getInstance()->m_mainSeat;
}

// The route of the key turned for the viewer's seat (null for an unknown key).
std::unique_ptr<TargetRoute> routeFor(const std::string& routeKey, int seat) {
    std::unique_ptr<TargetRoute> route = COMMON::getFishRoute(routeKey);
    if (route) COMMON::treatFishRoute(route.get(), seat);
    return route;
}

// Runs the move then the call; the call alone when there is no move.
void runThen(eng::Node* node, eng::FiniteTimeAction* move, std::function<void()> then) {
    // Without a move, the call has already run when runThen returns, so callers set whatever it
    // reads beforehand.
    if (move)
        node->runAction(eng::Sequence::create({move, eng::CallFunc::create(std::move(then))}));
    else
        then();
}

}  // namespace

// ---- SwimmingFish ----

bool SwimmingFish::initSwimming(int kind, const std::string& poolSuffix, const std::string& routeKey,
                                const std::string& fishId) {
    if (!eng::Sprite::init()) return false;
    m_kind = kind;
    m_poolSuffix = poolSuffix;
    m_fishId = fishId;
    m_viewSeat = viewSeat();
    takeRoute(routeKey);
    return true;
}

void SwimmingFish::takeRoute(const std::string& routeKey) {
    m_route = routeFor(routeKey, m_viewSeat);
    m_className = m_route ? m_route->className : COMMON::getFishClassName(routeKey);
    // The same string that create looks up: class name "abc" with suffix "Simple" gives
    // "abcSimple". If the two differed, a pooled fish would not be found again.
    m_poolKey = m_className + m_poolSuffix;
    setName(m_poolKey);
    const std::string frame = COMMON::getFishSpriteName(m_className);
    if (!frame.empty()) setSpriteFrame(frame);
}

void SwimmingFish::reuse(const std::string& routeKey, const std::string& fishId) {
    m_fishId = fishId;
    takeRoute(routeKey);
    setVisible(true);
}

void SwimmingFish::onGenerate(std::function<void()> removal) {
    m_removal = std::move(removal);
    // Both flags are set before the move starts, because without a move onRemove is called at
    // once, and it returns unless m_swimming is true.
    m_dead = false;
    m_swimming = true;
    setColor(kWhite);
    const bool flipped = m_route && m_route->flag == 1;
    if (m_route && !m_route->points.empty()) setPosition(m_route->points.front());
    if (eng::Action* swim = COMMON::getFishAnimation(m_className)) runAction(swim);
    runThen(this, m_route ? m_route->move.get() : nullptr, [this] { onRemove(); });
    setFlippedX(flipped);
    // A reused fish still holds the last point of its former swim. With the mark in place the
    // first frame only records a position, since a direction needs two points.
    m_previous = {kNoPrevious, -1.f};
    onSwimStart(flipped);
    scheduleUpdate();
}

void SwimmingFish::update(float) {
    const eng::Vec2 current = getPosition();
    if (m_previous.x != kNoPrevious)
        setRotation(COMMON::updateDirection(m_previous, current, m_route ? m_route->flag : 0));
    m_previous = current;
}

void SwimmingFish::onDead() {
    // A second report during the death is dropped, so the animation and its removal call start
    // only once.
    if (!m_swimming || m_dead) return;
    if (m_shadow && SystemConst::getInstance()->m_fishShadows) m_shadow->onDead();
    m_dead = true;
    // A hit flash stopped halfway would leave the fish tinted red through its death.
    setColor(kWhite);
    unscheduleUpdate();
    // Also stops the onRemove call that waits at the end of the swim, which could otherwise remove
    // the fish in the middle of its death.
    stopAllActions();
    runThen(this, dynamic_cast<eng::FiniteTimeAction*>(COMMON::getFishDeadAnimation(m_className)),
            [this] { onRemove(); });
}

void SwimmingFish::onSuddenDeath() {
    // m_dead is not tested here: a fish already playing its death is cut short too.
    if (!m_swimming) return;
    if (m_shadow && SystemConst::getInstance()->m_fishShadows) m_shadow->onDead();
    m_dead = true;
    unscheduleUpdate();
    stopAllActions();
    onRemove();
}

void SwimmingFish::onRemove() {
    if (!m_swimming) return;
    m_swimming = false;
    // Holds a reference so that the object lives through the removal call and the put-away, even
    // if its owner lets go of it.
    eng::RefPtr<SwimmingFish> keep(this);
    if (m_shadow && SystemConst::getInstance()->m_fishShadows) m_shadow->onRemove();
    // The shadow may serve another fish once it is pooled, so the pointer must not outlive this
    // swim.
    m_shadow = nullptr;
    onLeave();
    // Moved out so that the member is already empty when the call runs. The call comes before
    // putAway: the owner forgets the fish before another create can take it.
    std::function<void()> removal = std::move(m_removal);
    m_removal = nullptr;
    if (removal) removal();
    Pool::getInstance()->putAway(this, m_poolKey);
}

void SwimmingFish::unuse() {
    setVisible(false);
    stopAllActions();
}

// ---- Fish ----

Fish* Fish::create(const std::string& routeKey, const std::string& fishId) {
    if (Fish* pooled = Pool::getInstance()->take<Fish>(COMMON::getFishClassName(routeKey))) {
        pooled->reuse(routeKey, fishId);
        return pooled;
    }
    return eng::createRef<Fish>(routeKey, fishId);
}

bool Fish::init(const std::string& routeKey, const std::string& fishId) {
    if (!initSwimming(kFish, "", routeKey, fishId)) return false;
    makeIndexedBody();
    return true;
}

void Fish::onSwimStart(bool flipped) {
    // A death can stop the flash before onHitEnd runs, leaving m_hit set from the former swim.
    m_hit = false;
    // A mirrored picture needs mirrored shapes: body "abc" on a route with flag 1 is looked up as
    // "abcflip".
    m_bodyName = COMMON::getFishBodyName(className()) + (flipped ? "flip" : "");
    for (cpShape* shape : COMMON::getFishBodyShape(m_bodyName, m_body)) addShape(shape);
}

void Fish::onHit() {
    if (m_hit) return;
    m_hit = true;
    if (!SystemConst::getInstance()->m_hitFlash) {
        m_hit = false;
        return;
    }
    eng::FiniteTimeAction* round = eng::Sequence::create(
        {eng::TintTo::create(0.1f, 200, 0, 0), eng::TintTo::create(0.1f, 255, 255, 255)});
    // A round takes 0.1 s to red and 0.1 s back, so two rounds last 0.4 s, and contacts in that
    // time start no second flash.
    runAction(eng::Sequence::create(
        {eng::Repeat::create(round, 2), eng::CallFunc::create([this] { onHitEnd(); })}));
}

// ---- FishSimple ----

FishSimple* FishSimple::create(const std::string& routeKey, const std::string& fishId) {
    if (FishSimple* pooled =
            Pool::getInstance()->take<FishSimple>(COMMON::getFishClassName(routeKey) + "Simple")) {
        pooled->reuse(routeKey, fishId);
        return pooled;
    }
    return eng::createRef<FishSimple>(routeKey, fishId);
}

bool FishSimple::init(const std::string& routeKey, const std::string& fishId) {
    return initSwimming(kSimple, "Simple", routeKey, fishId);
}

// ---- FishShadow ----

FishShadow* FishShadow::create(const std::string& routeKey) {
    if (FishShadow* pooled =
            Pool::getInstance()->take<FishShadow>(COMMON::getFishClassName(routeKey) + "Shadow")) {
        pooled->reuse(routeKey);
        return pooled;
    }
    return eng::createRef<FishShadow>(routeKey);
}

bool FishShadow::init(const std::string& routeKey) {
    if (!eng::Sprite::init()) return false;
    m_viewSeat = viewSeat();
    takeRoute(routeKey);
    // Tint and opacity (60 of 255, about 24 %) are set once and last through reuse, which does not
    // touch them.
    setColor({0, 0, 0});
    setOpacity(60);
    return true;
}

void FishShadow::takeRoute(const std::string& routeKey) {
    m_route = routeFor(routeKey, m_viewSeat);
    const std::string className = m_route ? m_route->className : COMMON::getFishClassName(routeKey);
    m_poolKey = className + "Shadow";
    setName(m_poolKey);
    const std::string frame = COMMON::getFishSpriteName(className);
    if (!frame.empty()) setSpriteFrame(frame);
}

void FishShadow::reuse(const std::string& routeKey) {
    takeRoute(routeKey);
    setVisible(true);
}

void FishShadow::onGenerate() {
    // Set before the early return, so that onRemove still puts away a shadow that has no path.
    m_inScene = true;
    if (!m_route || m_route->shadowPoints.empty()) return;
    setPosition(m_route->shadowPoints.front());
    if (eng::Action* swim = COMMON::getFishAnimation(m_route->className)) runAction(swim);
    // No removal call follows this move or the death animation: the fish that holds the shadow
    // calls its onRemove.
    if (m_route->shadowMove) runAction(m_route->shadowMove.get());
    setFlippedX(m_route->flag == 1);
    m_previous = {kNoPrevious, -1.f};
    scheduleUpdate();
}

void FishShadow::update(float) {
    const eng::Vec2 current = getPosition();
    if (m_previous.x != kNoPrevious)
        setRotation(COMMON::updateDirection(m_previous, current, m_route ? m_route->flag : 0));
    m_previous = current;
}

void FishShadow::onDead() {
    unscheduleUpdate();
    stopAllActions();
    if (m_route)
        if (eng::Action* death = COMMON::getFishDeadAnimation(m_route->className)) runAction(death);
}

void FishShadow::onRemove() {
    if (!m_inScene) return;
    m_inScene = false;
    Pool::getInstance()->putAway(this, m_poolKey);
}
