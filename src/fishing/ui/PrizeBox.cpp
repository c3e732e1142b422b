/*
 * Plays a prize draw on screen, then passes the winnings to the effect layer. Control runs as a
 * chain of callbacks: addScrollAnimation lays out the prize and starts three rolling digits, the
 * end of the last digit runs removeScrollAnimation, which clears them and calls showReword, and
 * one second later removeAll starts the winner's gold animation and takes the box away. The reel
 * in the second half is independent of the box: a pooled node whose per-frame update moves a tall
 * picture behind a stencil. It stands still until onGenerate or onGenerate1 has set its target.
 */
#include "fishing/ui/PrizeBox.h"

#include <cmath>
#include <cstdio>

#include "core/Saturate.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/SpriteFrameCache.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Rewards.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"
#include "fishing/ui/UiPanels.h"

using fishing_ui::frameSprite;

namespace {
// A "prize" or "avg_mf" member: a number only when it is a text holding one, else -1.
long long textNumber(const rapidjson::Value& record, const char* name) {
    // The order of the tests matters: rapidjson asserts when a member is sought in a non-object or
    // when operator[] names a missing member.
    if (!record.IsObject() || !record.HasMember(name) || !record[name].IsString()) return -1;
    return COMMON::getInt64(record, name);
}
}  // namespace

// ---- Prize box ----

bool PrizeBox::init() {
    if (!eng::Sprite::init()) return false;
    m_frame = frameSprite("coinrect.png");
    m_frame->setAnchorPoint({0, 0});
    addChild(m_frame, 1);
    m_title = frameSprite("dpreward02.png");
    m_title->setAnchorPoint({0, 0});
    m_title->setPosition({250, 140});
    addChild(m_title, 3);
    return true;
}

// The glyph starts on its 20th picture, which stays as a still image when no animation is found.
// The box owns it as a child, so the lists that hold the returned pointer must be cleared when the
// glyph is removed.
eng::Sprite* PrizeBox::coinGlyph(const std::string& name, eng::Vec2 at) {
    eng::Sprite* glyph = frameSprite(name + "20.png");
    glyph->setAnchorPoint({0.5f, 0.5f});
    glyph->setPosition(at);
    addChild(glyph, 2);
    if (eng::Action* animation = COMMON::getAnimation(name, 20)) glyph->runAction(animation);
    return glyph;
}

void PrizeBox::addScrollAnimation(int multiplier, int prize) {
    m_multiplier = multiplier;
    m_prize = prize;
    const std::string digits = std::to_string(prize);
    for (size_t i = 0; i < digits.size(); ++i) {
        m_prizeDigits.push_back(
            coinGlyph(std::string(1, digits[i]) + "_coinfont", {120.f + 25.f * static_cast<float>(i), 155}));
    }
    // Hundreds, tens and units: 305 gives 3, 0 and 5.
    const int places[3] = {multiplier / 100, (multiplier % 100) / 10, multiplier % 10};
    const char* const keys[3] = {"changePic", "changePic1", "changePic2"};
    const float delays[3] = {0.5f, 0.75f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        AndroidGetGoldAction* digit = AndroidGetGoldAction::create();
        digit->setAnchorPoint({0.5f, 0.5f});
        digit->setPosition({350.f + 31.f * static_cast<float>(k), 152});
        addChild(digit, 3);
        m_rolling[k] = digit;
        // Only the units digit, which starts last, carries the callback that moves the box on to
        // the reward.
        if (k == 2) {
            digit->onGenerate([this] { removeScrollAnimation(); });
        } else {
            digit->onGenerate(nullptr);
        }
        // A negative multiplier gives negative quotients and remainders, so each place is raised
        // to 0: -1 splits into 0, 0, -1 and is given to the digits as 0, 0, 0.
        const int place = std::max(places[k], 0);
        if (k == 0) digit->setNum(place);
        if (k == 1) digit->setNum1(place);
        if (k == 2) digit->setNum2(place);
        // Read after the digit has been given its number, because the queue's length at this point
        // fixes how often the step below runs.
        const unsigned steps = static_cast<unsigned>(digit->queue(k).size());
        // One step per queued text and one more, which finds the queue empty and ends the digit.
        digit->schedule(
            [digit, k](float) {
                if (k == 0) digit->changePic();
                if (k == 1) digit->changePic1();
                if (k == 2) digit->changePic2();
            },
            0.1f, steps, delays[k], keys[k]);
    }
}

// Runs from within the units digit's own callback, so the extra reference keeps the box alive
// until the reward is on screen. The loop takes the pointers by reference and nulls the members
// themselves, so unsee and a second call skip digits that are already gone.
void PrizeBox::removeScrollAnimation() {
    eng::RefPtr<PrizeBox> keep(this);
    SystemConst::getInstance()->m_prizeBoxFlag = 0;
    for (AndroidGetGoldAction*& digit : m_rolling) {
        if (digit) digit->onRemove();
        digit = nullptr;
    }
    if (m_title) {
        m_title->removeFromParent();
        m_title = nullptr;
    }
    for (eng::Sprite* glyph : m_prizeDigits) glyph->removeFromParent();
    m_prizeDigits.clear();
    for (eng::Sprite* glyph : m_rewardDigits) glyph->removeFromParent();
    m_rewardDigits.clear();
    showReword();
}

void PrizeBox::showReword() {
    const char* const kTitle[4] = {"huo_coinfont", "de_coinfont", "jin_coinfont", "bi_coinfont"};
    for (int i = 0; i < 4; ++i) m_titleGlyphs.push_back(coinGlyph(kTitle[i], {150.f + 40.f * i, 155}));
    const std::string reward = std::to_string(core::saturatingMul(m_prize, m_multiplier));
    // Moves the start left by 40 for each pair of digits, so longer rewards begin earlier. For
    // 1500 it is 437 - 2 * 40 = 357, with glyphs at 357, 382, 407 and 432; a single digit stands
    // at 437.
    const float first = 437.f - static_cast<float>(reward.size() / 2) * 40.f;
    for (size_t j = 0; j < reward.size(); ++j) {
        m_rewardDigits.push_back(
            coinGlyph(std::string(1, reward[j]) + "_coinfont", {first + 25.f * static_cast<float>(j), 155}));
    }
    runAction(
        eng::Sequence::create(eng::DelayTime::create(1.f), eng::CallFunc::create([this] { removeAll(); })));
}

// The amount paid out is worked out again from the server's record, not from the m_prize and
// m_multiplier shown in the box. An unknown winner gets no gold animation, but the box still goes.
void PrizeBox::removeAll() {
    GameCenter* gc = GameCenter::getInstance();
    EffectLayer* effect = gc->m_effectLayer;
    if (!effect) return;
    const rapidjson::Value* record = &gc->m_dpPrize;
    // Scene "3" takes the record from the room settings once. Setting it back to "1" makes the
    // next box read m_dpPrize unless the scene is set to "3" again.
    if (effect->m_entryScene == "3") {
        effect->m_entryScene = "1";
        record = &gc->m_roomSettings;
    }
    const std::string winner = record->IsObject() ? COMMON::getStrValue(*record, "user_id") : std::string();
    const long long amount = core::saturatingMul(textNumber(*record, "prize"), textNumber(*record, "avg_mf"));
    const int seat = winner.empty() ? -1 : gc->getUserIndex(winner);
    if (seat != -1) effect->goldAnimation(amount, seat);
    // Comes last because it may release the box; no member may be used after it.
    removeFromParent();
}

eng::Action* PrizeBox::getAnimation(const std::string& prefix, int frames) {
    std::vector<eng::SpriteFrame*> list;
    for (int i = 1; i <= frames; ++i) {
        char name[128];
        std::snprintf(name, sizeof name, "%s%d.png", prefix.c_str(), i);
        // Frames absent from the cache are left out, which shortens the loop and keeps null out of
        // the list.
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            list.push_back(frame);
        }
    }
    SystemConst* sc = SystemConst::getInstance();
    eng::Animation* animation = eng::Animation::createWithSpriteFrames(list, sc->m_animDelay);
    animation->setRestoreOriginalFrame(sc->m_animRestore);
    return eng::RepeatForever::create(eng::Animate::create(animation));
}

// Has no effect once removeScrollAnimation has nulled the digits.
void PrizeBox::unsee() {
    for (AndroidGetGoldAction* digit : m_rolling) {
        if (digit) digit->setVisible(false);
    }
}

// ---- Digit reel ----

namespace {
struct ReelKind {
    const char* poolKey;
    const char* mask;
    const char* picture;
    int cells;
};
// Indexed by kind. The pool keys are plain texts that are never evaluated, and they must differ so
// that a pooled reel comes back with the right picture and mask.
constexpr ReelKind kReelKinds[2] = {
    {"SystemConst::getInstance().SCROLLANIMATION", "res/UI/Mask-02.png", "res/UI/labanum.png", 22},
    {"SystemConst::getInstance().SCROLLANIMATION1", "res/UI/JPreward-05.png", "res/UI/JPreward-01.png", 18},
};
}  // namespace

// Any kind other than 1 becomes 0, which keeps the table index in range here and in init. A pooled
// object of another type is passed over and a new reel is made.
ScrollAnimation* ScrollAnimation::create(int kind) {
    kind = kind == 1 ? 1 : 0;
    Pool* pool = Pool::getInstance();
    if (pool->hasObject(kReelKinds[kind].poolKey)) {
        if (auto* reel = dynamic_cast<ScrollAnimation*>(pool->getFromPool(kReelKinds[kind].poolKey))) {
            reel->reuse();
            return reel;
        }
    }
    return eng::createRef<ScrollAnimation>(kind);
}

bool ScrollAnimation::init(int kind) {
    if (!eng::ClippingNode::init()) return false;
    m_kind = kind;
    const ReelKind& k = kReelKinds[kind];
    m_poolKey = k.poolKey;
    m_cells = k.cells;
    m_reel = eng::Sprite::create(k.picture);
    m_height = m_reel->getContentSize().height;
    // With the anchor on the bottom edge, the reel's y is the height of its lower end, which
    // stopPosition and the wrap in update rely on.
    m_reel->setAnchorPoint({0.5f, 0});
    m_reel->setPosition({0, -m_height - 1});
    addChild(m_reel, 3);
    setStencil(eng::Sprite::create(k.mask));
    return true;
}

// Cells lie 1/11 of the height apart, or 1/9 for kind 1. With a height of 2200, cell 0 stops at
// -2100, cell 3 at 600 - 2100 = -1500 and cell 10 at -100.
float ScrollAnimation::stopPosition(int cell) const {
    if (m_kind == 1) return static_cast<float>(cell) * m_height / 9 - m_height * 17.f / 18.f;
    return static_cast<float>(cell) * m_height / 11 - m_height * 21.f / 22.f;
}

// The mode sets the start delay, 0, 0.5 or 1 second for 0, 1 and 2, so reels started together set
// off in turn. Mode 2 is also the one that reports its end.
void ScrollAnimation::onGenerate(int rolls, int target, int mode) {
    m_mode = mode;
    m_rollsLeft = rolls;
    m_phase = 0;
    m_speed = 0.2f;
    m_target = target;
    // Cell 0 lies at the very bottom of the wrap range, where y jumps past it. Cell 10 is one full
    // wrap higher and shows the same place, so the search in update looks for that instead.
    m_stopCells = target == 0 ? 10 : target;
    runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(mode) * 0.5f),
                                    eng::CallFunc::create([this] { doFunc(); })));
}

void ScrollAnimation::onGenerate1(int target) {
    auto add = [this](const char* file, int z, eng::Vec2 at, float rotation) {
        eng::Sprite* sprite = eng::Sprite::create(file);
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(at);
        sprite->setRotation(rotation);
        addChild(sprite, z);
    };
    add("res/UI/JPreward-02.png", 1, {0, 0}, 0);
    add("res/UI/JPreward-03.png", 4, {0, 0}, 0);
    add("res/UI/JPrewardArrow.png", 4, {100, 0}, 0);
    add("res/UI/JPrewardArrow.png", 4, {-100, 0}, 180);
    m_phase = 0;
    m_speed = 0.5f;
    m_target = target;
    // Eight cells are one full wrap for kind 1 only, so this start belongs to that kind.
    m_stopCells = target == 0 ? 8 : target;
    doFunc();
}

void ScrollAnimation::doFunc() {
    m_updating = true;
    scheduleUpdate();
}

bool ScrollAnimation::isUpdateScheduled() const {
    return m_updating;
}

// Speeds are distances per frame and the elapsed time is ignored, so the show lasts longer at a
// lower frame rate. Phase 0 speeds up, 1 slows down, and 2 creeps at constant speed until the stop
// is near.
void ScrollAnimation::update(float) {
    if (!m_reel) return;
    const bool jackpot = m_kind == 1;
    if (m_phase == 0) {
        if (m_speed < (jackpot ? 3.f : 2.f)) {
            m_speed += 0.1f;
        } else if (m_speed < (jackpot ? 7.f : 5.f)) {
            m_speed += 0.2f;
        } else if (m_speed < (jackpot ? 10.f : 8.f)) {
            m_speed += 0.1f;
        }
    } else if (m_phase == 1) {
        if (m_speed >= (jackpot ? 8.f : 6.f)) {
            m_speed -= 0.1f;
        } else if (m_speed >= (jackpot ? 5.f : 3.f)) {
            m_speed -= 0.2f;
        } else if (m_speed >= (jackpot ? 3.f : 1.5f)) {
            m_speed -= 0.1f;
        } else {
            m_phase = 2;
        }
    }
    // Both kinds are held at 8 here. Each frame at that speed uses up one roll, so 10 rolls mean
    // ten frames before slowing begins.
    if (m_phase == 0 && m_speed >= 8.f) {
        m_speed = 8.f;
        if (--m_rollsLeft <= 0) m_phase = 1;
    }
    const float y = m_reel->getPositionY();
    if (m_phase == 2) {
        const float stop = stopPosition(m_stopCells);
        // True when the stop lies between y and y + 2 * speed. That window is wider than one step,
        // so the reel can't jump over it: at speed 1.4 and y -1502, a stop at -1500 is 0.6 away
        // and ends the run.
        if (std::fabs(y + m_speed - stop) <= m_speed) {
            unscheduleUpdate();
            m_updating = false;
            m_reel->setPositionY(stopPosition(m_target));
            if (jackpot) {
                if (m_done) m_done();
            } else if (m_mode == 2) {
                // Copied so that a setCallback during the two seconds doesn't change who is told.
                std::function<void()> done = m_done;
                runAction(eng::Sequence::create(eng::DelayTime::create(2.f), eng::CallFunc::create([done] {
                                                    if (done) done();
                                                })));
            }
            return;
        }
    }
    float next = y + m_speed;
    // Past this height the reel drops by a whole number of cells, so the jump doesn't show. With a
    // height of 2200, -99 becomes -2099.
    const float wrapAt = jackpot ? -m_height / 18.f : -m_height / 22.f;
    if (next > wrapAt) next -= m_height * (jackpot ? 8.f / 9.f : 10.f / 11.f);
    m_reel->setPositionY(next);
}

void ScrollAnimation::onRemove() {
    // The parent may hold the last reference, so the reel must be kept alive until the pool has
    // it. Stopping the actions also cancels a delayed start or end report.
    eng::RefPtr<ScrollAnimation> keep(this);
    removeFromParent();
    stopAllActions();
    unscheduleUpdate();
    m_updating = false;
    Pool::getInstance()->putInPool(this, m_poolKey);
    setVisible(false);
}

void ScrollAnimation::unuse() {
    setVisible(false);
    stopAllActions();
}

// Only shows the reel again: the picture's height and the callback stay from the last run, while
// the next start sets the phase, speed and target.
void ScrollAnimation::reuse() {
    setVisible(true);
}
