// Headless texture: a path and a pixel size.
#include "engine/Texture2D.h"

#include <new>

namespace eng {

// Creates autoreleased texture objects that hold only a path and a pixel size, so a caller that
// keeps one must retain it.
Texture2D* Texture2D::create(const std::string& path, int pixelsWide, int pixelsHigh) {
    auto* t = new (std::nothrow) Texture2D();
    if (t && t->initWithSize(path, pixelsWide, pixelsHigh)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool Texture2D::initWithSize(const std::string& path, int pixelsWide, int pixelsHigh) {
    // Negative sizes are refused, and create then returns null; zero is accepted.
    if (pixelsWide < 0 || pixelsHigh < 0) return false;
    _path = path;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    return true;
}

Size Texture2D::getContentSize() const {
    return Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
}

}  // namespace eng
