/*
 * Flies bullets, opens a net where one has hit, reports a caught fish, and sends queued shoot and
 * hit texts in batches. Bullet::update moves the bullet until m_hit is set, then creates a FishNet
 * in its place and retires the bullet. The net collects fish through onHit while it is open and
 * reports one of them when it closes. Bullets and nets are pooled: create reuses or makes one,
 * onGenerate adds the collision shape and starts it, and onRemove undoes that. BulletCatch stands
 * apart, with its own queues and timer.
 */
#include "fishing/play/Bullet.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "core/Log.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/Fish.h"
#include "fishing/play/TouchLayer.h"
#include "fishing/state/Common.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// ---- Bullet ----

Bullet* Bullet::create(int type, const std::string& colour, float angle, const std::string& bulletId,
                       bool mine) {
    // The pool is keyed by colour and type, so a pooled bullet already has the right frame and
    // body, and reuse need not set them.
    const std::string typeText = std::to_string(type);
    if (Bullet* pooled = Pool::getInstance()->take<Bullet>("Bullet" + colour + typeText)) {
        pooled->reuse(typeText, colour, angle, bulletId, mine);
        return pooled;
    }
    return eng::createRef<Bullet>(typeText, colour, angle, bulletId, mine);
}

void Bullet::take(const std::string& type, const std::string& colour, float angle,
                  const std::string& bulletId, bool mine) {
    m_type = type;
    m_colour = colour;
    m_angle = angle;
    m_bulletId = bulletId;
    m_mine = mine;
    // Must be built just as in create, or the bullet would be put away under a key that create
    // does not look up.
    m_poolKey = "Bullet" + colour + type;
}

bool Bullet::init(const std::string& type, const std::string& colour, float angle,
                  const std::string& bulletId, bool mine) {
    if (!eng::Sprite::init()) return false;
    m_kind = kBullet;
    take(type, colour, angle, bulletId, mine);
    m_frameName = COMMON::getBulletSpriteName(type.c_str(), colour.c_str());
    setSpriteFrame(m_frameName);
    const float factor = static_cast<float>(SystemConst::getInstance()->m_bodyWidthFactor);
    const eng::Size size = getContentSize();
    makeBody(size.width * factor, size.height * factor);
    return true;
}

void Bullet::reuse(const std::string& type, const std::string& colour, float angle,
                   const std::string& bulletId, bool mine) {
    take(type, colour, angle, bulletId, mine);
    setVisible(true);
}

void Bullet::onGenerate(eng::Vec2 start) {
    const eng::Size size = getContentSize();
    // The body is made once in init, but the shape is added at each launch and removed in
    // onRemove, so a pooled bullet has nothing to collide with.
    cpShape* shape = cpBoxShapeNew(m_body, size.width, size.height, 0);
    cpShapeSetElasticity(shape, 0.5);
    cpShapeSetFriction(shape, 0.5);
    cpShapeSetCollisionType(shape, 1);
    addShape(shape);
    m_hit = false;
    m_flying = true;
    const float h = size.height;
    // Starts one sprite height ahead of the given point along the flight angle: with height 40 and
    // angle 0 the bullet begins 40 to the right.
    setPosition({start.x + std::cos(m_angle) * h, start.y + std::sin(m_angle) * h});
    eng::Audio::getInstance().playEffect("res/sound/ne01.ogg", false, 1.f, 0.f, 1.f);
    // The angle is in radians and the rotation in degrees, with the sprite upright at 0: angle 0
    // gives 90, and a quarter turn (pi/2) gives 0.
    setRotation(90.f - m_angle * kDegreesPerRadian);
    scheduleUpdate();
}

// Moves one step, clamps to the window and mirrors the direction at an edge. From x 795 with angle
// 0, rotation 90, step 10 and width 800, x becomes 800, the angle pi and the rotation -90. In a
// corner both mirrorings apply.
Bullet::Flight Bullet::fly(Flight f, double step, float width, float height) {
    const double x = f.position.x + std::cos(static_cast<double>(f.angle)) * step;
    const double y = f.position.y + std::sin(static_cast<double>(f.angle)) * step;
    float nx = static_cast<float>(x), ny = static_cast<float>(y);
    if (ny < 0.f) ny = 0.f;
    if (ny > height) ny = height;
    if (nx < 0.f) nx = 0.f;
    if (nx > width) nx = width;
    f.position = {nx, ny};
    // Exact comparison works here because the clamp above assigns the edge value itself.
    if (nx == width || nx == 0.f) {
        f.angle = static_cast<float>(kPi) - f.angle;
        f.rotation = -f.rotation;
    }
    if (ny == height || ny == 0.f) {
        f.angle = -f.angle;
        f.rotation = 180.f - f.rotation;
    }
    return f;
}

void Bullet::update(float) {
    if (!m_flying) return;
    SystemConst* sc = SystemConst::getInstance();
    // Checked before moving, so the net opens where the bullet was when it was marked as hit.
    if (m_hit) {
        FishNet* net = FishNet::create(m_colour, m_bulletId, m_mine);
        if (net) {
            net->onGenerate(getPosition());
            if (TouchLayer* touch = sc->m_touchLayer)
                if (!net->getParent()) touch->addChild(net, 2);
        }
        onRemove();
        return;
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // The distance is per update, not per second, as the elapsed time is not used.
    const double step = static_cast<double>(sc->m_bulletStep) * static_cast<double>(sc->m_scaleX);
    const Flight next = fly({getPosition(), m_angle, getRotation()}, step, win.width, win.height);
    setPosition(next.position);
    m_angle = next.angle;
    setRotation(next.rotation);
}

void Bullet::onRemove() {
    // Makes a second call do nothing, so that the same bullet is not put in the pool twice.
    if (!m_flying) return;
    m_flying = false;
    removeShapes();
    Pool::getInstance()->putAway(this, m_poolKey);
}

void Bullet::unuse() {
    setVisible(false);
    stopAllActions();
}

// ---- FishNet ----

FishNet* FishNet::create(const std::string& colour, const std::string& bulletId, bool mine) {
    // The sprite name doubles as the pool key, and init stores the same one. A pooled net
    // therefore has the right look, and only its bullet id and owner change.
    if (FishNet* pooled = Pool::getInstance()->take<FishNet>(COMMON::getFishNetSpriteName(colour.c_str()))) {
        pooled->reuse(bulletId, mine);
        return pooled;
    }
    return eng::createRef<FishNet>(colour, bulletId, mine);
}

bool FishNet::init(const std::string& colour, const std::string& bulletId, bool mine) {
    if (!eng::Sprite::init()) return false;
    m_kind = kNet;
    m_colour = colour;
    m_bulletId = bulletId;
    m_mine = mine;
    m_poolKey = COMMON::getFishNetSpriteName(colour.c_str());
    setSpriteFrame(m_poolKey);
    const float factor = static_cast<float>(SystemConst::getInstance()->m_bodyWidthFactor);
    const eng::Size size = getContentSize();
    makeBody(size.width * 0.5f * factor, size.height * 0.5f * factor);
    return true;
}

void FishNet::reuse(const std::string& bulletId, bool mine) {
    m_bulletId = bulletId;
    m_mine = mine;
    setVisible(true);
}

void FishNet::onGenerate(eng::Vec2 position) {
    // A pooled net must start without the fish of its last use, and open, since onHit ignores a
    // closed net.
    m_touched.clear();
    m_open = true;
    setPosition(position);
    setOpacity(255);
    const float factor = static_cast<float>(SystemConst::getInstance()->m_bodyWidthFactor);
    // The third use of the factor after the two body sizes: a width of 120 with factor 0.5 gives a
    // radius of 30.
    cpShape* shape = cpCircleShapeNew(m_body, getContentSize().width * factor * 0.5f, cpvzero);
    cpShapeSetElasticity(shape, 0.5);
    cpShapeSetFriction(shape, 0.5);
    cpShapeSetCollisionType(shape, 2);
    addShape(shape);
    eng::Audio::getInstance().playEffect("res/sound/ne05.ogg", false, 1.f, 0.f, 1.f);
    // The net closes itself after kLife seconds. unuse stops this action, so it cannot close a
    // later use of the same net.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kLife), eng::CallFunc::create([this] { onRemove(); })}));
}

void FishNet::onHit(Fish* fish) {
    // Each fish id is recorded once, however often the net touches it, so repeated contacts do not
    // raise its chance of being picked.
    if (!fish || !m_open || isKnownFish(fish->fishId())) return;
    m_touched[fish->fishId()] = fish;
}

Fish* FishNet::randomOneFish(std::string* fishId) const {
    if (m_touched.empty()) return nullptr;
    auto it = m_touched.begin();
    // The offset has to stay below the map's size, because the iterator is dereferenced right
    // after.
    std::advance(it, COMMON::randomNumber(static_cast<int>(m_touched.size())));
    if (fishId) *fishId = it->first;
    return it->second;
}

void FishNet::onRemove() {
    if (!m_open) return;
    m_open = false;
    // Keeps the net alive to the end of this method, whatever references are dropped on the way to
    // the pool.
    eng::RefPtr<FishNet> keep(this);
    std::string fishId;
    Fish* fish = randomOneFish(&fishId);
    // At most one hit is sent per net, however many fish it touched, and none for another player's
    // net. The pick must come before the clear below.
    if (fish && m_mine) POSTOFFICE::Send_Hit(fishId, m_bulletId, fish->getFishPosition());
    m_touched.clear();
    removeShapes();
    Pool::getInstance()->putAway(this, m_poolKey);
}

void FishNet::unuse() {
    setVisible(false);
    stopAllActions();
}

// ---- BulletCatch ----

bool BulletCatch::s_initialised = false;
std::vector<std::string> BulletCatch::s_shoots;
std::vector<std::string> BulletCatch::s_hits;

void BulletCatch::initCatch() {
    if (s_initialised) return;
    Log::log(Log::kInfo, "JniNetUtil BulletCatch::initCatch");
    // The address of s_initialised serves only as the timer's target. uninitCatch has to pass the
    // same address and key to stop it.
    eng::Director::getInstance()->getScheduler()->schedule([](float) { flush(); }, &s_initialised, 0.5f,
                                                           eng::Scheduler::REPEAT_FOREVER, 0.f, false, kKey);
    s_initialised = true;
}

// Texts still queued are kept. They go out after the next push, which starts the timer again.
void BulletCatch::uninitCatch() {
    if (!s_initialised) return;
    eng::Director::getInstance()->getScheduler()->unschedule(kKey, &s_initialised);
    s_initialised = false;
}

void BulletCatch::pushShootMsg(const std::string& text) {
    initCatch();
    s_shoots.push_back(text);
}

void BulletCatch::pushHitMsg(const std::string& text) {
    initCatch();
    s_hits.push_back(text);
}

void BulletCatch::flush() {
    // Joins the texts into one JSON array, so a and b become [a,b]. Each text must itself be JSON,
    // because DealSend drops a request that is not.
    auto joined = [](const std::vector<std::string>& texts) {
        std::string out = "[";
        for (size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + texts[i];
        return out + "]";
    };
    // Shoots are posted before hits, so a hit queued in the same half second as its shot follows
    // it. An empty queue posts nothing.
    if (!s_shoots.empty()) {
        const std::string text = joined(s_shoots);
        POSTOFFICE::DealSend(text);
        Log::log(Log::kInfo, "Shoot Size = %d, Count = %d\n", static_cast<int>(text.size()),
                 static_cast<int>(s_shoots.size()));
        s_shoots.clear();
    }
    if (!s_hits.empty()) {
        const std::string text = joined(s_hits);
        POSTOFFICE::DealSend(text);
        Log::log(Log::kInfo, "Hit Size = %d\n", static_cast<int>(text.size()));
        s_hits.clear();
    }
}
