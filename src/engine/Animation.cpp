// Frame animations.
#include "engine/Animation.h"

#include <new>

#include "engine/TextureCache.h"

namespace eng {

Animation* Animation::create() {
    auto* a = new (std::nothrow) Animation();
    if (a) a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    if (!a) return nullptr;
    // Each frame takes the default one unit, so three frames at 0.2 per unit make getDuration()
    // 0.6 seconds.
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

Animation::~Animation() {
    // Balances the retain made in addSpriteFrame, the only place that fills _frames.
    for (Frame& f : _frames) f.spriteFrame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) return;
    frame->retain();
    _frames.push_back(Frame{frame, delayUnits});
    // The running total is what getDuration() multiplies, so it has to change together with
    // _frames.
    _totalDelayUnits += delayUnits;
}

bool Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* tex = TextureCache::getInstance()->addImage(filename);
    if (!tex) return false;
    SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize()));
    if (!frame) return false;
    addSpriteFrame(frame);
    return true;
}

Animation* Animation::clone() const {
    Animation* a = create();
    if (!a) return nullptr;
    // The sprite frames are shared, not copied. Going through addSpriteFrame gives the clone its
    // own retain on each and rebuilds its delay total, which is why _totalDelayUnits is not copied
    // below.
    for (const Frame& f : _frames) a->addSpriteFrame(f.spriteFrame, f.delayUnits);
    a->_delayPerUnit = _delayPerUnit;
    a->_loops = _loops;
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

}  // namespace eng
