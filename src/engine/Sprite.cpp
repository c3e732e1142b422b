// Sprites: pictures, frames and the missing-picture rule.
#include "engine/Sprite.h"

#include <new>

#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/GLProgramCache.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace eng {

// Each pair is source factor, then destination factor; the blended colour is source times the
// first plus destination times the second. ONE and ZERO therefore overwrite what is there.
// Premultiplied colours already contain their alpha, so their source factor is ONE.
const BlendFunc BlendFunc::DISABLE{BlendFunc::ONE, BlendFunc::ZERO};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SRC_ALPHA, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{BlendFunc::SRC_ALPHA, BlendFunc::ONE};

const char* const Sprite::EVENT_FILE_NOT_FOUND = "Sprite:filenotfound";

namespace {

// A null texture gives an empty rectangle, so callers need no check of their own.
Rect wholeRect(const Texture2D* tex) {
    return tex ? Rect(Vec2::ZERO, tex->getContentSize()) : Rect::ZERO;
}

}  // namespace

Sprite* Sprite::create() {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    // Also reached when the allocation failed; deleting a null pointer does nothing.
    delete s;
    return nullptr;
}

// Returns nullptr for an empty name or a failed setup, but not for a missing file: the sprite then
// shows a substitute picture.
Sprite* Sprite::create(const std::string& filename) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(filename)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(filename, rect)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWithTexture(texture, wholeRect(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(texture, rect, rotated)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// An unknown frame name still gives a sprite, showing the white texture.
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrameName(name)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// The path is kept in the texture cache, so it applies to all sprites and not to one.
void Sprite::setDefaultTexture(const std::string& path) {
    TextureCache::getInstance()->setDefaultTexture(path);
}

const std::string& Sprite::getDefaultTexture() {
    return TextureCache::getInstance()->getDefaultTexture();
}

// Gives back the references taken in setDisplayFrame and setTextureInternal.
Sprite::~Sprite() {
    if (_frame) _frame->release();
    if (_texture) _texture->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty() || !init()) return false;
    loadPictureFile(filename);
    return true;
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty() || !init()) return false;
    // The rectangle is meant for the requested picture, so a substitute keeps its own whole
    // rectangle.
    if (loadPictureFile(filename)) setTextureRect(rect);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    setTextureInternal(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    if (!init()) return false;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame) {
        setSpriteFrame(frame);
    } else {
        // Records the miss while the white texture gives the sprite something to draw and a size.
        _fileFound = false;
        Texture2D* white = TextureCache::getInstance()->getWhiteTexture();
        setTextureInternal(white);
        setTextureRect(wholeRect(white));
    }
    return true;
}

// Tries the file, then the default texture, then the white texture, and returns true only for the
// file itself. An empty name goes straight to white and sends no event.
bool Sprite::loadPictureFile(const std::string& filename) {
    TextureCache* cache = TextureCache::getInstance();
    _fileName = filename;
    // The old frame has to go, or getSpriteFrame would keep returning it after the picture
    // changed.
    setDisplayFrame(nullptr);
    Texture2D* tex = filename.empty() ? nullptr : cache->addImage(filename);
    if (tex) {
        _fileFound = true;
        setTextureInternal(tex);
        setTextureRect(wholeRect(tex));
        return true;
    }
    _fileFound = false;
    Texture2D* fallback = filename.empty() ? nullptr : cache->getDefaultTextureImage();
    if (fallback) {
        setTextureInternal(fallback);
        setTextureRect(wholeRect(fallback));
        // Listeners get the resolved path, or the name as given when it does not resolve.
        std::string resolved = FileUtils::getInstance().fullPathForFilename(filename);
        SpriteFileNotFound info{this, resolved.empty() ? filename : resolved};
        // A listener may drop the last other reference to this sprite; this one keeps it alive
        // until the dispatch returns. The substitute is already in place by then, so a picture set
        // by a listener is not overwritten. info is on the stack, so its address must not be kept
        // after the event.
        RefPtr<Sprite> keepAlive(this);
        EventDispatcher::getInstance().dispatchCustomEvent(EVENT_FILE_NOT_FOUND, static_cast<void*>(&info));
    } else {
        Texture2D* white = cache->getWhiteTexture();
        setTextureInternal(white);
        setTextureRect(wholeRect(white));
    }
    return false;
}

void Sprite::setTexture(const std::string& filename) {
    loadPictureFile(filename);
}

void Sprite::setTexture(Texture2D* texture) {
    setDisplayFrame(nullptr);
    _fileName.clear();
    _fileFound = true;
    // Must be compared before setTextureInternal, which makes the two equal.
    bool changed = texture != _texture;
    setTextureInternal(texture);
    // Setting the same texture again keeps a chosen part of it; only a new texture or an empty
    // rectangle selects the whole picture.
    if (changed || _rect.size.width == 0 || _rect.size.height == 0) setTextureRect(wholeRect(texture));
}

void Sprite::setTextureInternal(Texture2D* texture) {
    if (texture == _texture) return;
    // The new texture is retained before the old one is released, in case the old one held the
    // last reference to it.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (frame == _frame) return;
    if (frame) frame->retain();
    if (_frame) _frame->release();
    _frame = frame;
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    // The node takes the untrimmed size, not that of the rectangle: a 40 x 30 part trimmed from a
    // 64 x 64 picture still gives a 64 x 64 node.
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Holds the frame for the whole call, while the old frame and texture are released and its
    // fields are still being read.
    RefPtr<SpriteFrame> keep(frame);
    setDisplayFrame(frame);
    _fileFound = true;
    _fileName.clear();
    setTextureInternal(frame->getTexture());
    _offset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    // If the lookup gives null, the call does nothing and the present picture stays.
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (_frame) return _frame;
    // Without a stored frame, each call builds a new one from the current texture and rectangle,
    // so two results cannot be compared by pointer.
    return SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _offset, getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    if (frame == _frame) return true;
    // Two different frame objects match when they show the same part of the same texture; rotation
    // and offset are not compared.
    return frame->getTexture() == _texture && frame->getRect() == _rect;
}

void Sprite::setGLProgram(GLProgram* program) {
    // Only the name is stored and no reference is taken; getGLProgram looks it up in the cache on
    // each call. Null leaves the present program in use.
    if (program) _programName = program->getName();
}

GLProgram* Sprite::getGLProgram() const {
    return GLProgramCache::getInstance()->getGLProgram(_programName);
}

}  // namespace eng
