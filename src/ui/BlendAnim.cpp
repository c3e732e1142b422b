/*
 * Draws a repeating sweep of light in two ways. BlendAnim2 takes a light, a type and a pace, and
 * runBrendAction builds from them a tagged container of clipped cells whose strips move endlessly;
 * all of them, and the content size, have to be set before the run. BlendAnim builds its clipped
 * light nodes once in init, and startAction later finds them by name and sets them moving.
 */
#include "ui/BlendAnim.h"

#include "engine/Actions.h"
#include "engine/DrawNode.h"
#include "ui/NodeHelper.h"

namespace {

const eng::BlendFunc kMultiply{eng::BlendFunc::DST_COLOR, eng::BlendFunc::ONE_MINUS_SRC_ALPHA};

eng::Node* rectangleStencil(float w, float h) {
    eng::DrawNode* rect = eng::DrawNode::create();
    rect->drawSolidRect(eng::Vec2(0, 0), eng::Vec2(w, h), eng::Color4F(1, 1, 1, 1));
    rect->setContentSize(eng::Size(w, h));
    return rect;
}

}  // namespace

// ---- BlendAnim2 ------------------------------------------------------------------------------

BlendAnim2* BlendAnim2::create() {
    return eng::createRef<BlendAnim2>();
}

BlendAnim2::~BlendAnim2() {
    if (m_light) m_light->release();
}

// Retaining the new light before releasing the old one keeps the sprite alive when the same one is
// set twice.
void BlendAnim2::setBrendNode(eng::Sprite* light, bool rotated) {
    if (light) light->retain();
    if (m_light) m_light->release();
    m_light = light;
    m_rotated = rotated;
}

// A new type only clears the running flag: the old container goes on moving until the next
// runBrendAction replaces it.
void BlendAnim2::setType(int type) {
    if (type == m_type) return;
    m_type = type;
    m_running = false;
}

// Lays three copies of the light end to end. Copies 0 and 2 are flipped alike, so a strip moved by
// two copies shows the same picture at both ends of its way, which hides the jump back.
eng::Node* BlendAnim2::makeStrip(float w, float h, bool alongX, bool mirrored) const {
    eng::Node* strip = eng::Node::create();
    strip->setContentSize(alongX ? eng::Size(3 * w, h) : eng::Size(w, 3 * h));
    strip->setAnchorPoint(eng::Vec2(0, 0));
    eng::Texture2D* texture = m_light ? m_light->getTexture() : nullptr;
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* sprite = texture ? eng::Sprite::createWithTexture(texture) : eng::Sprite::create();
        const eng::Size tex = texture ? texture->getContentSize() : eng::Size(w, h);
        if (tex.width > 0 && tex.height > 0) {
            // A turned sprite has its texture width along the cell's height, so the factors cross
            // over: a 100 x 20 texture in a 200 x 50 cell gets 0.5 and 10, making 50 x 200 before
            // the turn and 200 x 50 after.
            if (m_rotated) {
                sprite->setRotation(90);
                sprite->setScale(h / tex.width, w / tex.height);
            } else {
                sprite->setScale(w / tex.width, h / tex.height);
            }
        }
        sprite->setBlendFunc(kMultiply);
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        const float k = 0.5f + static_cast<float>(i);
        sprite->setPosition(alongX ? eng::Vec2(k * w, 0.5f * h) : eng::Vec2(0.5f * w, k * h));
        // A plain strip mirrors its middle light, a mirrored strip the outer two.
        sprite->setFlippedX(mirrored ? i != 1 : i == 1);
        strip->addChild(sprite);
    }
    return strip;
}

eng::Node* BlendAnim2::makeCell(float w, float h, eng::Node* strip) const {
    eng::ClippingNode* cell = eng::ClippingNode::create(rectangleStencil(w, h));
    cell->setContentSize(eng::Size(w, h));
    cell->addChild(strip);
    return cell;
}

void BlendAnim2::runBrendAction(float pause) {
    if (m_running) return;
    const float W = getContentSize().width;
    const float H = getContentSize().height;
    eng::Node* container = eng::Node::create();
    container->setContentSize(getContentSize());

    struct Motion {
        eng::Vec2 start, end;
    };
    // One round is the pause, the way to the end and the way back; a return time of 0 makes that
    // last move a jump.
    auto sweep = [&](eng::Node* strip, const Motion& m, float travel, bool glide) {
        strip->setPosition(m.start);
        strip->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::DelayTime::create(pause), eng::MoveTo::create(travel, m.end),
                                  eng::MoveTo::create(glide ? travel : 0.f, m.start))));
    };
    // The speed base is seconds per point: W = 200 and 0.005 give 400 * 0.005 = 2 s for the way of
    // 2W.
    const float tx = 2 * W * m_speedBase;
    const float ty = 2 * H * m_speedBase;
    switch (m_type) {
        case kRightJump:
        case kLeftJump:
        case kRightGlide: {
            eng::Node* strip = makeStrip(W, H, true, false);
            container->addChild(makeCell(W, H, strip));
            const Motion right{eng::Vec2(-2 * W, 0), eng::Vec2(0, 0)};
            sweep(strip, m_type == kLeftJump ? Motion{right.end, right.start} : right, tx,
                  m_type == kRightGlide);
            break;
        }
        case kUpJump:
        case kDownJump:
        case kUpGlide: {
            eng::Node* strip = makeStrip(W, H, false, false);
            container->addChild(makeCell(W, H, strip));
            const Motion up{eng::Vec2(0, -2 * H), eng::Vec2(0, 0)};
            sweep(strip, m_type == kDownJump ? Motion{up.end, up.start} : up, ty, m_type == kUpGlide);
            break;
        }
        case kTwoInward:
        case kTwoOutward:
        case kTwoInwardGlide: {
            // Each half strip moves by W, two of its own copies, in the time worked out for 2W, so
            // at half the pace of a single light. The right strip has the opposite flips and
            // direction, so an unturned light looks mirrored at the middle line.
            const float w = W / 2;
            eng::Node* left = makeStrip(w, H, true, false);
            eng::Node* right = makeStrip(w, H, true, true);
            eng::Node* leftCell = makeCell(w, H, left);
            eng::Node* rightCell = makeCell(w, H, right);
            rightCell->setPosition(eng::Vec2(w, 0));
            container->addChild(leftCell);
            container->addChild(rightCell);
            Motion l{eng::Vec2(0, 0), eng::Vec2(-W, 0)};
            Motion r{eng::Vec2(-W, 0), eng::Vec2(0, 0)};
            if (m_type == kTwoOutward) {
                std::swap(l.start, l.end);
                std::swap(r.start, r.end);
            }
            sweep(left, l, tx, m_type == kTwoInwardGlide);
            sweep(right, r, tx, m_type == kTwoInwardGlide);
            break;
        }
        default:
            break;
    }
    // A container left over after setType has to go first, or two would share the tag that
    // stopBrendAction removes by.
    removeChildByTag(kContainerTag);
    addChild(container, kContainerZOrder, kContainerTag);
    m_running = true;
}

void BlendAnim2::stopBrendAction() {
    removeChildByTag(kContainerTag);
    m_running = false;
}

// Relies on the tree built by runBrendAction: container, cells, strips. The left strip comes
// before the right one.
std::vector<eng::Node*> BlendAnim2::getStrips() const {
    std::vector<eng::Node*> strips;
    if (eng::Node* container = getChildByTag(kContainerTag))
        for (eng::Node* cell : container->getChildren())
            for (eng::Node* strip : cell->getChildren()) strips.push_back(strip);
    return strips;
}

// ---- BlendAnim -------------------------------------------------------------------------------

BlendAnim* BlendAnim::create(int type, eng::Node* content, eng::Node* stencil, eng::Sprite* light) {
    auto* anim = new BlendAnim();
    if (anim->init(type, content, stencil, light)) {
        anim->autorelease();
        return anim;
    }
    delete anim;
    return nullptr;
}

// Fails on a null content or light, which create turns into null; a null stencil is not refused.
bool BlendAnim::init(int type, eng::Node* content, eng::Node* stencil, eng::Sprite* light) {
    if (!eng::ui::Layout::init() || !content || !light) return false;
    m_type = type;
    const float W = content->getContentSize().width;
    const float H = content->getContentSize().height;
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.01f);
    clip->setAnchorPoint(eng::Vec2(0, 0));
    content->setAnchorPoint(eng::Vec2(0, 0));
    if (stencil) stencil->setAnchorPoint(eng::Vec2(0, 0));
    clip->addChild(content);
    light->setBlendFunc(kMultiply);
    light->setPosition(eng::Vec2(W / 2, H / 2));
    const eng::Size tex = light->getContentSize();
    // The light is turned by 90 degrees, so its x factor sets the height. At 2H tall and centred
    // on the bottom edge it spans -H to H, and moved up by H it spans 0 to 2H, so it covers the
    // picture all the way.
    if (type == 1) {
        if (tex.width > 0 && tex.height > 0) light->setScale(2 * H / tex.width, W / tex.height);
        light->setRotation(90);
        light->setPosition(eng::Vec2(W / 2, 0));
        light->setName("light");
        clip->addChild(light);
    } else {
        if (tex.width > 0 && tex.height > 0) light->setScale(W / tex.width, H / tex.height);
        eng::Sprite* mirror =
            light->getTexture() ? eng::Sprite::createWithTexture(light->getTexture()) : eng::Sprite::create();
        mirror->setScale(-light->getScaleX(), light->getScaleY());
        mirror->setBlendFunc(kMultiply);
        // Each half has its own stencil, so neither light crosses the middle. A light W wide,
        // centred on its cell's outer edge, covers the cell there and also after moving W / 2
        // inwards.
        eng::ClippingNode* leftCell = eng::ClippingNode::create(rectangleStencil(W / 2, H));
        eng::ClippingNode* rightCell = eng::ClippingNode::create(rectangleStencil(W / 2, H));
        leftCell->setAnchorPoint(eng::Vec2(0, 0));
        rightCell->setAnchorPoint(eng::Vec2(0, 0));
        rightCell->setPosition(eng::Vec2(W / 2, 0));
        light->setAnchorPoint(eng::Vec2(0.5f, 0));
        light->setPosition(eng::Vec2(0, 0));
        light->setName("light");
        mirror->setAnchorPoint(eng::Vec2(0.5f, 0));
        mirror->setPosition(eng::Vec2(W / 2, 0));
        mirror->setName("light2");
        leftCell->addChild(light);
        rightCell->addChild(mirror);
        clip->addChild(leftCell);
        clip->addChild(rightCell);
    }
    addChild(clip);
    m_clip = clip;
    setContentSize(eng::Size(W, H));
    return true;
}

// The speed doubles as the action tag, so a repeat call with the speed already running does
// nothing. It also divides the way, so 0 or less is refused; H = 120 at speed 60 takes 2 s each
// way.
void BlendAnim::startAction(int speed) {
    if (speed <= 0) return;
    const float W = getContentSize().width;
    const float H = getContentSize().height;
    eng::Node* light = NodeHelper::GetChildByNameRecursion(m_clip, "light");
    if (!light || light->getActionByTag(speed)) return;
    if (m_type == 1) {
        const float d = H / static_cast<float>(speed);
        light->setPosition(eng::Vec2(W / 2, 0));
        eng::Action* a = eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(d, eng::Vec2(0, H)), eng::MoveBy::create(d, eng::Vec2(0, -H))));
        a->setTag(speed);
        light->runAction(a);
        return;
    }
    eng::Node* light2 = NodeHelper::GetChildByNameRecursion(m_clip, "light2");
    const float d = (W / 2) / static_cast<float>(speed);
    // MoveBy is relative, so both lights return to their outer edges before the new moves start;
    // otherwise a change of speed would shift their path.
    light->stopAllActions();
    light->setPosition(eng::Vec2(0, 0));
    eng::Action* a = eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(d, eng::Vec2(W / 2, 0)), eng::MoveBy::create(d, eng::Vec2(-W / 2, 0))));
    a->setTag(speed);
    light->runAction(a);
    if (light2) {
        light2->stopAllActions();
        light2->setPosition(eng::Vec2(W / 2, 0));
        eng::Action* b = eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(d, eng::Vec2(-W / 2, 0)), eng::MoveBy::create(d, eng::Vec2(W / 2, 0))));
        b->setTag(speed);
        light2->runAction(b);
    }
}
