// Sprite frames.
#include "engine/SpriteFrame.h"

#include <new>

#include "engine/TextureCache.h"

namespace eng {

// Builds reference-counted frames, each pairing a texture with a rectangle and its trim data. The
// factories all end in the five-argument createWithTexture, the file-based ones after fetching the
// picture from TextureCache. A frame retains its texture, so the texture outlives its removal from
// that cache for as long as the frame does.
SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    Texture2D* tex = TextureCache::getInstance()->addImage(filename);
    if (!tex) return nullptr;
    return createWithTexture(tex, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* f = new (std::nothrow) SpriteFrame();
    // A failed allocation gives null instead of throwing, and the delete below accepts that null.
    if (f && f->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    setTexture(texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    // The copy shares the texture but has its own rectangle and trim data, so changing those
    // leaves this frame alone.
    SpriteFrame* f = createWithTexture(_texture, _rect, _rotated, _offset, _originalSize);
    if (f) f->_name = _name;
    return f;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // Retaining the new texture before releasing the old one keeps both alive through the swap.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

}  // namespace eng
