#include "fishing/play/FishBase.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "fishing/state/SystemConst.h"

SpaceRef makePlaySpace() {
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpv(0, 0));
    return SpaceRef(space, [](cpSpace* s) { cpSpaceFree(s); });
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

void FishBase::addShape(cpShape* shape) {
    if (!shape) return;
    if (m_space)
        cpSpaceAddShape(m_space.get(), shape);
    m_shapes.push_back(shape);
}

void FishBase::removeShapes() {
    for (cpShape* shape : m_shapes) {
        if (m_space && cpShapeGetSpace(shape) == m_space.get()) cpSpaceRemoveShape(m_space.get(), shape);
        cpShapeFree(shape);
    }
    m_shapes.clear();
}
