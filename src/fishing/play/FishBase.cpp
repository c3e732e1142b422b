#include "fishing/play/FishBase.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "fishing/state/SystemConst.h"

SpaceRef makePlaySpace() {
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpv(0, 0));
    return SpaceRef(space, [](cpSpace* s) { cpSpaceFree(s); });
}

void stepPlaySpace(cpSpace* space, double seconds) {
    if (!space) return;
    // Fish bodies of the static index, one by one where they now are: each reindexed shape also
    // finds the bullets and nets it now touches (a reindex of the whole index would not). Gathered
    // first: the space is locked while it lists its bodies.
    static std::vector<cpBody*> moved;
    moved.clear();
    cpSpaceEachBody(
        space,
        [](cpBody* body, void* data) {
            if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC)
                static_cast<std::vector<cpBody*>*>(data)->push_back(body);
        },
        &moved);
    for (cpBody* body : moved) cpSpaceReindexShapesForBody(space, body);
    cpSpaceStep(space, seconds);
}

FishBase::~FishBase() {
    removeShapes();
    if (m_body) {
        setCPBody(nullptr);
        if (m_space && cpBodyGetSpace(m_body) == m_space.get()) cpSpaceRemoveBody(m_space.get(), m_body);
        cpBodyFree(m_body);
        m_body = nullptr;
    }
}

FishBase* FishBase::ofShape(cpShape* shape) {
    if (!shape) return nullptr;
    cpBody* body = cpShapeGetBody(shape);
    return body ? static_cast<FishBase*>(cpBodyGetUserData(body)) : nullptr;
}

void FishBase::makeBody(float width, float height) {
    m_space = SystemConst::getInstance()->playSpace();
    const double moment = width > 0.f && height > 0.f ? cpMomentForBox(1.0, width, height) : INFINITY;
    m_body = cpBodyNew(1.0, moment);
    if (m_space) {
        cpSpaceAddBody(m_space.get(), m_body);
        cpBodyActivate(m_body);
    }
    cpBodySetUserData(m_body, this);
    setCPBody(m_body);
}

void FishBase::makeIndexedBody() {
    m_space = SystemConst::getInstance()->playSpace();
    m_body = cpBodyNewStatic();
    if (m_space) cpSpaceAddBody(m_space.get(), m_body);
    cpBodySetUserData(m_body, this);
    setCPBody(m_body);
}

cpShapeFilter FishBase::filterOf(int kind) {
    // Only pairs with a fish mean anything: bullets and nets meet fish, never each other.
    constexpr cpBitmask kFishBit = 1, kBulletBit = 2, kNetBit = 4;
    switch (kind) {
        case kFish:
            return cpShapeFilterNew(CP_NO_GROUP, kFishBit, kBulletBit | kNetBit);
        case kBullet:
            return cpShapeFilterNew(CP_NO_GROUP, kBulletBit, kFishBit);
        case kNet:
            return cpShapeFilterNew(CP_NO_GROUP, kNetBit, kFishBit);
        default:
            return cpShapeFilterNew(CP_NO_GROUP, 0, 0);
    }
}

void FishBase::addShape(cpShape* shape) {
    if (!shape) return;
    cpShapeSetFilter(shape, filterOf(m_kind));
    if (m_space) cpSpaceAddShape(m_space.get(), shape);
    m_shapes.push_back(shape);
}

void FishBase::removeShapes() {
    for (cpShape* shape : m_shapes) {
        if (m_space && cpShapeGetSpace(shape) == m_space.get()) cpSpaceRemoveShape(m_space.get(), shape);
        cpShapeFree(shape);
    }
    m_shapes.clear();
}
