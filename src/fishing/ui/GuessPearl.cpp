/*
 * Plays two prize rollers, one that swaps the digits of a picture font and one that moves a long
 * strip behind a stencil, and reports when the prize has been shown. create prefers a pooled
 * object, and onGenerate stores the callback and schedules update. update brings the roller to its
 * prize, a one-second flash follows, and onRemove returns the object to the pool before it runs
 * the callback.
 */
#include "fishing/ui/GuessPearl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "fishing/state/Common.h"
#include "fishing/state/Pool.h"

namespace {
constexpr const char* kFlashSound = "res/sound/p09.ogg";

// The two rollers number their pictures separately: type 3 with value 1 is digit 0 in the font but
// item 9 on the strip. The other prizes have the same number in both.
struct Prize {
    int type;
    int value;
    int digit;  // the roller's picture
    int item;   // the strip's item
};
constexpr Prize kPrizes[] = {
    {3, 1, 0, 9}, {3, 2, 1, 1},  {3, 3, 2, 2}, {3, 4, 3, 3}, {3, 6, 4, 4},
    {3, 8, 5, 5}, {3, 10, 6, 6}, {4, 1, 7, 7}, {5, 1, 8, 8},
};

eng::Sprite* addCentred(eng::Node* parent, const std::string& frame, int z, bool fromCache) {
    eng::Sprite* sprite =
        fromCache ? eng::Sprite::createWithSpriteFrameName(frame) : eng::Sprite::create(frame);
    // A missing picture is replaced by an empty sprite, so callers can use the result without a
    // null check.
    if (!sprite) sprite = eng::Sprite::create();
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition({0, 0});
    parent->addChild(sprite, z);
    return sprite;
}

// The light flashes five times in a second, then done runs on the owner.
void flash(eng::Node* owner, eng::Sprite* light, std::function<void()> done) {
    if (light) {
        light->setOpacity(255);
        light->runAction(eng::Blink::create(1.f, 5));
    }
    eng::Audio::getInstance().playEffect(kFlashSound, false, 1.f, 0.f, 1.f);
    // The delay runs on the owner, so stopping the owner's actions also cancels done. This matters
    // because both callers pass a callback that captures the owner.
    owner->runAction(
        eng::Sequence::create(eng::DelayTime::create(1.f), eng::CallFunc::create(std::move(done))));
}
}  // namespace

// ---- The seat's roller ----

AndroidGuessPearl* AndroidGuessPearl::create() {
    Pool* pool = Pool::getInstance();
    if (pool->hasObject(kPoolKey)) {
        // An entry of another class fails the cast and a new roller is made; the entry taken is
        // still let go by the pool's release list.
        auto* roller = dynamic_cast<AndroidGuessPearl*>(pool->getFromPool(kPoolKey));
        if (roller) {
            roller->reuse();
            return roller;
        }
    }
    return eng::createRef<AndroidGuessPearl>();
}

bool AndroidGuessPearl::init() {
    return eng::Sprite::init();
}

// An unknown prize gives 0, the same digit as type 3 with value 1.
int AndroidGuessPearl::getNumber(int prizeType, int prizeValue) {
    for (const Prize& p : kPrizes) {
        if (p.type == prizeType && p.value == prizeValue) return p.digit;
    }
    return 0;
}

int AndroidGuessPearl::randomNumber(int n) {
    return static_cast<int>(std::floor(n * eng::Random::next01()));
}

void AndroidGuessPearl::onGenerate(int prizeType, int prizeValue, std::function<void()> done) {
    m_done = std::move(done);
    m_removing = false;
    // A pooled roller still has the children of its last run; without this a second set would be
    // stacked on them.
    removeAllChildren();
    m_background = addCentred(this, "guesspearlbgr.png", 1, true);
    m_frame = addCentred(this, "guesspearlrect.png", 5, true);
    m_light = addCentred(this, "guesspearllight.png", 10, true);
    m_light->setOpacity(0);
    m_picture = eng::Label::createWithCharMap("res/UI/guesspearllist1.png", 49, 60, '0');
    m_picture->setString("0");
    m_picture->setAnchorPoint({0.5f, 0.5f});
    m_picture->setPosition({0, 0});
    addChild(m_picture, 3);
    m_target = getNumber(prizeType, prizeValue);
    // No digit is -1, so the first draw can choose from all nine.
    m_last = -1;
    m_shown = -1;
    scheduleUpdate();
}

// Leaves out the digit drawn last, so each change is visible. After a 4 the list is 0 to 3 and 5
// to 8, and a pick of 4 gives digit 5. The clamp keeps the index inside the list whatever the pick
// is.
int AndroidGuessPearl::getRandomNumer() {
    std::vector<int> digits;
    for (int d = 0; d <= 8; ++d) {
        if (d != m_last) digits.push_back(d);
    }
    const int pick = COMMON::randomNumber(static_cast<int>(digits.size()));
    m_last = digits[static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(digits.size()) - 1))];
    return m_last;
}

void AndroidGuessPearl::changePic() {
    m_shown = getRandomNumer();
    if (m_picture) m_picture->setString(std::to_string(m_shown));
}

void AndroidGuessPearl::changePic2Target() {
    m_shown = m_target;
    if (m_picture) m_picture->setString(std::to_string(m_target));
}

void AndroidGuessPearl::update(float dt) {
    m_sinceChange += dt;
    m_elapsed += dt;
    // The interval grows by a fixed amount per frame up to its cap, so the digits change more and
    // more slowly.
    m_interval = std::min(m_interval + 0.001f, kIntervalCap);
    // The end time is tested first, so the roller is removed even if the flash's callback has not
    // come. Stopping takes two frames: one sets m_stopping, and the next shows the target and
    // starts the flash.
    if (m_elapsed >= kEndTime) {
        onRemove();
    } else if (m_stopped) {
        return;
    } else if (m_stopping) {
        m_stopped = true;
        changePic2Target();
        beforeRemove();
    } else if (m_elapsed >= kStopTime) {
        m_stopping = true;
    } else if (m_sinceChange >= m_interval) {
        // Subtracting keeps the time left over: at an interval of 0.10, a wait of 0.13 carries
        // 0.03 into the next change.
        m_sinceChange -= m_interval;
        changePic();
    }
}

void AndroidGuessPearl::beforeRemove() {
    flash(this, m_light, [this] { onRemove(); });
}

void AndroidGuessPearl::onRemove() {
    if (m_removing) return;  // the flash's end after the 28 s end, or the other way round
    m_removing = true;
    // The callback is moved out first because it may take this same roller from the pool and start
    // it again, which stores a new one in m_done.
    std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    // onGenerate does not reset these, so they must be back at their starting values before the
    // roller is pooled. m_removing stays true until the next onGenerate, which makes a late second
    // call harmless.
    m_sinceChange = m_elapsed = 0;
    m_stopping = m_stopped = false;
    m_interval = kFirstInterval;
    if (m_light) {
        m_light->stopAllActions();
        m_light->setOpacity(0);
    }
    unscheduleUpdate();
    // Holds the roller until the method returns, even if the callback empties the pool.
    eng::RefPtr<AndroidGuessPearl> keep(this);
    Pool::getInstance()->putInPool(this, m_poolKey);
    removeFromParent();
    unuse();
    if (done) done();
}

void AndroidGuessPearl::unuse() {
    setVisible(false);
    stopAllActions();
}

void AndroidGuessPearl::reuse() {
    setVisible(true);
}

// ---- The strip roller ----

GuessPearlBox* GuessPearlBox::create() {
    Pool* pool = Pool::getInstance();
    if (pool->hasObject(kPoolKey)) {
        auto* box = dynamic_cast<GuessPearlBox*>(pool->getFromPool(kPoolKey));
        if (box) {
            box->reuse();
            return box;
        }
    }
    return eng::createRef<GuessPearlBox>();
}

// The children are built once and kept through pooling, while AndroidGuessPearl rebuilds its own
// in each onGenerate.
bool GuessPearlBox::init() {
    if (!eng::ClippingNode::init()) return false;
    setStencil(eng::Sprite::create("res/UI/guesspearlmask2.png"));
    m_background = addCentred(this, "guesspearlbgr.png", 1, true);
    m_strip = eng::Sprite::createWithSpriteFrameName("guesspearllist.png");
    if (!m_strip) m_strip = eng::Sprite::create();
    // The strip is twelve items wide and anchored at its left edge, so item i is centred when x is
    // -(i + 0.5) widths. The start at minus half a width shows item 0.
    m_itemWidth = m_strip->getContentSize().width / 12;
    m_strip->setAnchorPoint({0, 0.5f});
    m_strip->setPosition({-m_itemWidth / 2, 0});
    addChild(m_strip, 3);
    m_frame = addCentred(this, "guesspearlrect.png", 5, true);
    m_light = addCentred(this, "guesspearllight.png", 10, true);
    m_light->setOpacity(0);
    for (const Prize& p : kPrizes) {
        char key[24];
        std::snprintf(key, sizeof key, "%d_%d", p.type, p.value);
        m_items[key] = p.item;
    }
    return true;
}

// Type 3 with value 4 is item 3, so its target is -3.5 widths. An unknown prize falls back to item
// 0, at -0.5 widths.
float GuessPearlBox::getTarget(int prizeType, int prizeValue) const {
    char key[24];
    std::snprintf(key, sizeof key, "%d_%d", prizeType, prizeValue);
    const auto it = m_items.find(key);
    const int item = it == m_items.end() ? 0 : it->second;
    return -(item + 0.5f) * m_itemWidth;
}

void GuessPearlBox::onGenerate(int prizeType, int prizeValue, std::function<void()> done) {
    // The strip runs between -10.5 and -1.5 items and repeats every nine items: a target before
    // that range (item 0) is taken at the same picture nine items on, where the strip passes.
    float target = getTarget(prizeType, prizeValue);
    // For an unknown prize, -0.5 becomes -9.5 widths. Item 1, at exactly -1.5, is already in range
    // and stays.
    if (target > -1.5f * m_itemWidth) target -= 9 * m_itemWidth;
    m_target = static_cast<int>(target);
    // Speed and flags start afresh, but the strip's position does not: a reused box rolls on from
    // the prize it last showed.
    m_speed = 0.2f;
    m_counter = 0;
    m_running = true;
    m_braking = false;
    m_done = std::move(done);
    scheduleUpdate();
}

void GuessPearlBox::update(float) {
    if (!m_running || !m_strip) return;
    // The speed is in item widths per frame, and the frame time is ignored, so a higher frame rate
    // makes the roll shorter.
    const float step = m_itemWidth * m_speed;
    float x = m_strip->getPositionX() - step;
    // Jumping from -10.5 to -1.5 widths moves by exactly nine items, where the pictures repeat, so
    // the wrap is not seen.
    if (x <= -10.5f * m_itemWidth) x = -1.5f * m_itemWidth;
    m_strip->setPositionX(x);
    // A braking strip stops on the target as soon as a step would reach it: steps of more than a
    // point could jump over a half-point window for ever.
    if (m_braking && std::fabs(x - static_cast<float>(m_target)) < std::max(0.5f, step)) {
        m_strip->setPositionX(static_cast<float>(m_target));
        // update stays scheduled during the flash, and this flag makes it return at once until
        // onRemove unschedules it.
        m_running = false;
        beforeRemove();
        return;
    }
    // The speed drops on every 71st frame. Going from 0.2 to 0.03 takes about 17 drops, or
    // somewhat over 1,200 frames.
    if (++m_counter > 70) {
        m_counter = 0;
        // It slows to a crawl, never to a stop or backwards before it reached its item.
        m_speed = std::max(m_speed - 0.01f, 0.01f);
    }
    // Until the strip is this slow, it passes its target without stopping.
    if (m_speed <= 0.03f) m_braking = true;
}

void GuessPearlBox::beforeRemove() {
    flash(this, m_light, [this] { onRemove(); });
}

void GuessPearlBox::onRemove() {
    std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    if (m_light) {
        m_light->stopAllActions();
        m_light->setOpacity(0);
    }
    unscheduleUpdate();
    // Here the box leaves its parent before the pool takes a reference, so without this one
    // removeFromParent could destroy it in the middle of the method.
    eng::RefPtr<GuessPearlBox> keep(this);
    removeFromParent();
    stopAllActions();
    Pool::getInstance()->putInPool(this, m_poolKey);
    setVisible(false);
    // The callback comes last, when the box is pooled and hidden, so it can already take the box
    // again for another prize.
    if (done) done();
}

void GuessPearlBox::unuse() {
    setVisible(false);
    stopAllActions();
}

void GuessPearlBox::reuse() {
    setVisible(true);
}
