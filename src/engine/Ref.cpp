/*
 * Counts references and deletes an object when its last one is released. autorelease() hands a
 * reference to the pool, which gives it back at clear().
 */
#include "engine/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace eng {

Ref::~Ref() = default;

void Ref::retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
}

void Ref::release() {
    if (_referenceCount == 0) {
        std::fprintf(stderr, "eng::Ref: release of an object without references\n");
        std::abort();
    }
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    // No retain here: the pool takes over a reference the caller already owns.
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    if (_clearing) return;
    _clearing = true;
    while (!_objects.empty()) {
        std::vector<Ref*> batch;
        // Releasing can run destructors that autorelease more objects; these land in the emptied
        // list and form the next batch, so the loop's iterators stay valid.
        batch.swap(_objects);
        for (Ref* object : batch) object->release();
    }
    _clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace eng
