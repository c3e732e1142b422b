// Reference counting for every engine object: retain/release, the autorelease pool that the director
// drains at the end of each frame, the two-step creation convention (construct + init) and RefPtr.
// A new object has a count of 1; `autorelease` hands that first reference to the pool.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; deletes the object when none is left.
    void release();
    // Queues one release for the end of the current frame; returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned int _referenceCount = 1;
};

// Objects waiting for their queued release. One pool for the render thread; the director calls
// clear() as the last step of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every queued object once per queuing. Objects queued by destructors during the
    // clear are released too before it returns.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }
    bool isClearing() const { return _clearing; }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> _objects;
    bool _clearing = false;
};

// Two-step creation: construct T, run its init with the given arguments; on success the object is
// autoreleased and returned, on failure it is deleted and nullptr is returned.
template <class T, class... Args>
T* createRef(Args&&... initArgs) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(initArgs)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Declares `static T* create()` following the two-step convention (T needs a `bool init()`).
#define ENG_CREATE_FUNC(T)            \
    static T* create() {              \
        return ::eng::createRef<T>(); \
    }

// Holds one reference to a Ref-derived object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _ptr(p) {  // NOLINT: implicit on purpose, like a raw pointer
        if (_ptr) _ptr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._ptr) {}
    RefPtr(RefPtr&& o) noexcept : _ptr(o._ptr) { o._ptr = nullptr; }
    ~RefPtr() {
        if (_ptr) _ptr->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o._ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = _ptr;
            _ptr = o._ptr;
            o._ptr = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = _ptr;
        _ptr = p;
        if (old) old->release();
    }
    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    explicit operator bool() const { return _ptr != nullptr; }
    operator T*() const { return _ptr; }  // NOLINT

private:
    T* _ptr = nullptr;
};

}  // namespace eng
