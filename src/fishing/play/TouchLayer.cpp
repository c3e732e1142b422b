/*
 * Turns touches into aimed shots and runs the physics space where bullets, nets and fish meet. A
 * touch aims the main cannon and fires at once; update then steps the space and repeats the shot
 * while the finger is held or automatic fire is on. Each shot puts its id in GameCenter's first
 * in-flight list, which caps the number of bullets, and collisionBegin takes the id out when the
 * bullet hits a fish. Contacts only trigger game events, and the bodies never push each other.
 */
#include "fishing/play/TouchLayer.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "core/TalkingDataHelper.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Mouse.h"
#include "engine/Touch.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/Bullet.h"
#include "fishing/play/Fish.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/UserLayer.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool portrait() {
    const eng::Size s = eng::Director::getInstance()->getWinSize();
    return s.width < s.height;
}

}  // namespace

bool TouchLayer::init() {
    if (!eng::Layer::init()) return false;
    // Must come before setPlaySpace below, since it creates the space that is shared there.
    initPhysics();
    scheduleUpdate();
    SystemConst* sc = SystemConst::getInstance();
    sc->setPlaySpace(m_space);
    sc->m_touchLayer = this;
    m_highlight = eng::Sprite::create();
    m_highlight->setSpriteFrame("writelight.png");
    m_highlight->setOpacity(0);
    addChild(m_highlight, 2);
    return true;
}

TouchLayer::~TouchLayer() {
    // The debug node holds a plain pointer to the space. As a child it is released by the base
    // class, after m_space has been let go, so it is detached first.
    if (m_debugNode) m_debugNode->setSpace(nullptr);
    SystemConst* sc = SystemConst::getInstance();
    if (sc->m_touchLayer == this) sc->m_touchLayer = nullptr;
}

void TouchLayer::initPhysics() {
    m_space = makePlaySpace();
    m_debugNode = eng::PhysicsDebugNode::create(m_space.get());
    m_debugNode->setVisible(SystemConst::getInstance()->m_physicsDebug);
    addChild(m_debugNode, 100);
    // Chipmunk calls the default handler for shape pairs that have no handler of their own, so
    // collisionBegin has to sort out the kinds itself.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(m_space.get());
    handler->beginFunc = [](cpArbiter* arbiter, cpSpace* space, cpDataPointer data) -> cpBool {
        return collisionBegin(arbiter, space, data);
    };
    handler->userData = this;
}

void TouchLayer::onEnter() {
    eng::Layer::onEnter();
    // The layer can be entered more than once. A second set of listeners would handle each touch
    // twice.
    if (m_listening) return;
    m_listening = true;
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::EventTouch* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::EventTouch* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::EventTouch* e) { onTouchEnded(t, e); };
    // A cancelled touch ends like a lifted finger; otherwise m_touchHeld would stay true and the
    // cannon would go on firing.
    listener->onTouchCancelled = [this](eng::Touch* t, eng::EventTouch* e) { onTouchEnded(t, e); };
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(listener, this);
    auto mouse = eng::EventListenerMouse::create();
    mouse->onMouseMove = [](eng::EventMouse*) {};
    events->addEventListenerWithSceneGraphPriority(mouse, this);
}

float TouchLayer::clampAim(float angle) {
    if (angle < -kAimLimit) return -kAimLimit;
    if (angle > kAimLimit) return kAimLimit;
    return angle;
}

void TouchLayer::aim(eng::Vec2 location) {
    // Finger and muzzle in this layer's own space, where the bullets fly (the play scene may be
    // turned in a portrait window).
    UserBox* cannon = SystemConst::getInstance()->m_mainUserBox;
    if (!cannon) return;
    m_muzzle = convertToNodeSpace(cannon->convertToWorldSpace(cannon->getFireGunFlamePosition()));
    const eng::Vec2 finger = convertToNodeSpace(location);
    // The angle is in radians from the positive x axis: a finger 100 right of and 100 above the
    // muzzle gives pi/4, about 0.785. The raw value is stored, and it is clamped where it is used,
    // here and in shootOnce.
    m_aimAngle = std::atan2(finger.y - m_muzzle.y, finger.x - m_muzzle.x);
    cannon->fireGun(clampAim(m_aimAngle));
}

bool TouchLayer::onTouchBegan(eng::Touch* touch, eng::EventTouch*) {
    SystemConst* sc = SystemConst::getInstance();
    if (sc->m_treasurePanelOpen || !sc->m_mainUserBox || !sc->m_touchLayer) return false;
    m_touchTarget = this;
    m_touchStart = touch->getLocation();
    // Aiming comes before the shot because shootOnce reads the m_aimAngle and m_muzzle set here.
    aim(touch->getLocation());
    shootOnce();
    m_touchHeld = true;
    m_holdTime = 0.f;
    // Without automatic fire the next shot comes a full interval after this one. A running
    // automatic fire keeps its rhythm.
    if (!m_autoFire) m_fireTimer = 0.f;
    if (UILayer* ui = sc->m_uiLayer) {
        ui->showFiveYuLei(false);
        ui->hideKeyBoard();
    }
    return true;
}

void TouchLayer::onTouchMoved(eng::Touch* touch, eng::EventTouch*) {
    m_touchMoved = true;
    m_touchTarget = this;
    const eng::Vec2 d = touch->getLocation() - m_touchStart;
    // This is the straight distance from the first touch point, not the length of the path: 30
    // across and 40 up gives 50, and a finger that returns to its start gives 0.
    m_moveDistance = static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y));
    aim(touch->getLocation());
}

void TouchLayer::onTouchEnded(eng::Touch*, eng::EventTouch*) {
    // Only the mark is cleared. The next update judges from the hold time and the distance whether
    // automatic fire starts, stays or stops.
    m_touchHeld = false;
}

void TouchLayer::update(float dt) {
    stepPlaySpace(m_space.get(), kStep);
    if (m_autoFire) {
        m_fireTimer += dt;
        if (m_fireTimer >= m_fireInterval) {
            shootOnce();
            // Subtracting the interval keeps the overshoot: with an interval of 0.25 and a timer
            // at 0.27, 0.02 carries over to the next shot.
            m_fireTimer -= m_fireInterval;
        }
    }
    if (m_touchHeld) {
        m_holdTime += dt;
        // The block above has already counted this frame's dt, so going on would count it twice.
        if (m_autoFire) return;
        if (m_holdTime >= kAutoHold) m_autoFire = true;
        m_fireTimer += dt;
        if (m_fireTimer >= m_fireInterval) {
            shootOnce();
            m_fireTimer -= m_fireInterval;
        }
    } else if (m_touchMoved) {
        // After release a long sweep turns automatic fire on. Failing that, a touch shorter than
        // kAutoHold turns it off, and a longer hold leaves it running.
        if (m_moveDistance > kSweep)
            m_autoFire = true;
        else if (m_autoFire && m_holdTime > 0.f && m_holdTime < kAutoHold)
            m_autoFire = false;
        m_touchMoved = false;
        m_moveDistance = 0;
        // Without this reset the last branch would see the short hold time on the next frame and
        // cancel the automatic fire that a quick sweep has just started.
        m_holdTime = 0.f;
    } else if (m_autoFire && m_holdTime > 0.f && m_holdTime < kAutoHold) {
        m_autoFire = false;
    }
}

void TouchLayer::shootOnce() {
    SystemConst* sc = SystemConst::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    UserBox* cannon = sc->m_mainUserBox;
    if (!cannon) return;
    float direction = clampAim(m_aimAngle);
    if (!cannon->hasGunValues()) {
        // No bullet values in the settings: nothing to fire.
        gc->showTips(9);
        return;
    }
    if (!gc->isMainUserBulletEnough()) {
        m_autoFire = false;
        if (UILayer* ui = sc->m_uiLayer) ui->showMoneyTip();
        return;
    }
    std::list<std::string>& inFlight = gc->m_bulletsInFlight[0];
    // At the limit the shot is dropped without a message, before anything is sent or shown.
    if (inFlight.size() >= kMaxInFlight) return;
    cannon->fireGun(direction);
    cannon->fireAction();
    const std::string bulletId = COMMON::generateUUID();
    Bullet* bullet = Bullet::create(cannon->getGunType(), cannon->getColour(), direction, bulletId, true);
    if (!bullet) return;
    eng::Node* target = m_touchTarget ? m_touchTarget : this;
    if (!bullet->getParent()) target->addChild(bullet, 2);
    bullet->onGenerate(m_muzzle);
    // The bullet already has its angle in the turned scene; only the angle sent to the server gets
    // the quarter turn, so 0.5 goes out as about 2.07.
    if (portrait()) direction += static_cast<float>(kPi / 2);
    POSTOFFICE::Send_Shoot(gc->m_curBulletValue, direction, bulletId);
    inFlight.push_back(bulletId);
    NetWorkWorker::postMessage("{ \"jobType\":\"Shoot\" }");
    TalkingDataHelper::getInstance()->login();
}

unsigned char TouchLayer::collisionBegin(cpArbiter* arbiter, cpSpace*, void*) {
    cpShape* sa = nullptr;
    cpShape* sb = nullptr;
    cpArbiterGetShapes(arbiter, &sa, &sb);
    FishBase* a = FishBase::ofShape(sa);
    FishBase* b = FishBase::ofShape(sb);
    // Shapes without a FishBase and pairs of the same kind, such as two fish, are ignored.
    if (!a || !b || a->getKind() == b->getKind()) return cpFalse;
    const CollisionInfo info = COMMON::getCollisionType(a, b);
    Fish* fish = info.hasFish ? dynamic_cast<Fish*>(info.fish) : nullptr;
    if (info.hasFish && (!fish || fish->isDead())) return cpFalse;
    if (info.hasBullet && fish) {
        auto* bullet = static_cast<Bullet*>(info.bullet);
        if (!bullet->isHit()) {
            bullet->onHit();
            SystemConst* sc = SystemConst::getInstance();
            // Only this player's ids are in the first list, and the colour of the bullet tells
            // whose it is.
            const bool mine = !sc->m_seatColours.empty() && bullet->colour() == sc->m_seatColours[0] &&
                              sc->m_mainUserBox && bullet->colour() == sc->m_mainUserBox->getColour();
            if (mine) GameCenter::getInstance()->m_bulletsInFlight[0].remove(bullet->bulletId());
        }
    }
    if (info.hasNet && fish) {
        fish->onHit();
        static_cast<FishNet*>(info.net)->onHit(fish);
    }
    // On false from the begin step Chipmunk ignores the pair until the shapes separate, so a
    // lasting overlap is reported once.
    return cpFalse;
}

void TouchLayer::removeAllBullet() {
    // The loop runs over a copy, because onRemove may take the bullet out of the child list.
    const std::vector<eng::Node*> children = getChildren();
    for (eng::Node* child : children)
        if (auto* bullet = dynamic_cast<Bullet*>(child)) bullet->onRemove();
}
