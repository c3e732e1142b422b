/*
 * Shows winnings as pooled nodes: flying coins, an amount label, a flying token and a board of
 * rolling digits. Coin, CoinLabel and EX share one cycle: create takes a pooled object or makes
 * one, onGenerate places it and runs a sequence ending in onRemove, and a flag lets onRemove put
 * it away once per showing. On the board, fill queues the texts of a place, change shows one per
 * call, and the callback follows when place 2 has run out.
 */
#include "fishing/play/Rewards.h"

#include <cstdio>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "fishing/state/Common.h"
#include "fishing/state/Pool.h"

std::string int2str(int n) {
    return std::to_string(n);
}

// ---- Coin ----

Coin* Coin::create(eng::Vec2 point, int position) {
    if (Coin* pooled = Pool::getInstance()->take<Coin>(kPoolKey)) {
        pooled->reuse(point, position);
        return pooled;
    }
    return eng::createRef<Coin>(point, position);
}

bool Coin::init(eng::Vec2 point, int position) {
    if (!eng::Sprite::init()) return false;
    setSpriteFrame("g1.png");
    m_start = point;
    m_position = position;
    return true;
}

void Coin::reuse(eng::Vec2 point, int position) {
    m_start = point;
    m_position = position;
    setVisible(true);
}

void Coin::onGenerate() {
    // Set before the flight is looked up: without a flight onRemove is called directly, and it
    // would return if the flag were still false.
    m_flying = true;
    eng::Audio::getInstance().playEffect("res/sound/ne10.ogg", false, 1.f, 0.f, 1.f);
    setPosition(m_start);
    // The spin runs beside the flight, not in its sequence, so its length does not delay the
    // landing.
    if (eng::Action* spin = COMMON::getCoinAnimation()) runAction(spin);
    auto* flight = dynamic_cast<eng::FiniteTimeAction*>(COMMON::getCoinBezier(m_start, m_position));
    if (flight)
        runAction(eng::Sequence::create({flight, eng::CallFunc::create([this] { onRemove(); })}));
    else
        onRemove();
}

void Coin::onRemove() {
    if (!m_flying) return;
    m_flying = false;
    Pool::getInstance()->putAway(this, kPoolKey);
}

void Coin::unuse() {
    setVisible(false);
    stopAllActions();
}

// ---- CoinLabel ----

CoinLabel* CoinLabel::create(eng::Vec2 point) {
    if (CoinLabel* pooled = Pool::getInstance()->take<CoinLabel>(kPoolKey)) {
        pooled->reuse(point);
        return pooled;
    }
    return eng::createRef<CoinLabel>(point);
}

bool CoinLabel::init(eng::Vec2 point) {
    if (!initLabel(Type::CHAR_MAP, std::string(), "res/fonts/fishdeadcoin.png", 0)) return false;
    setCharMap("res/fonts/fishdeadcoin.png", 22, 30, '0');
    // Stands only until onGenerate writes the amount.
    setString("0123456789+");
    setAnchorPoint({0.5f, 0.5f});
    m_start = point;
    return true;
}

void CoinLabel::reuse(eng::Vec2 point) {
    m_start = point;
    setVisible(true);
}

void CoinLabel::onGenerate(long long amount) {
    m_shown = true;
    // A pooled label keeps its last opacity, so it is made opaque again for each showing.
    setOpacity(255);
    setPosition(m_start);
    char text[32];
    // The character map starts at '0', so ':' picks the cell right after '9'; an amount of 250
    // becomes ":250". The longest long long takes 20 characters, which with the colon and the
    // terminator makes 22 of the 32 bytes.
    std::snprintf(text, sizeof text, ":%lld", amount);
    setString(text);
    runAction(
        eng::Sequence::create({eng::DelayTime::create(2.f), eng::CallFunc::create([this] { onRemove(); })}));
}

void CoinLabel::onRemove() {
    if (!m_shown) return;
    m_shown = false;
    Pool::getInstance()->putAway(this, kPoolKey);
}

void CoinLabel::unuse() {
    setVisible(false);
    stopAllActions();
}

// ---- EX ----

EX* EX::create(eng::Vec2 point, int position) {
    if (EX* pooled = Pool::getInstance()->take<EX>(kPoolKey)) {
        pooled->reuse(point, position);
        return pooled;
    }
    return eng::createRef<EX>(point, position);
}

bool EX::init(eng::Vec2 point, int position) {
    if (!eng::Sprite::init()) return false;
    setSpriteFrame("InDoorFont.png");
    m_start = point;
    m_position = position;
    return true;
}

void EX::reuse(eng::Vec2 point, int position) {
    m_start = point;
    m_position = position;
    setVisible(true);
}

eng::Action* EX::getCoinBezier(eng::Vec2, int position) {
    const eng::Size s = eng::Director::getInstance()->getWinSize();
    // Indexed by seat position: 0 and 1 are the left corners, 2 and 3 the right ones, with the odd
    // positions at full height. A position outside 0 to 3 uses corner 0.
    const eng::Vec2 corners[4] = {{0, 0}, {0, s.height}, {s.width, 0}, {s.width, s.height}};
    eng::BezierConfig config;
    config.endPosition = corners[position >= 0 && position <= 3 ? position : 0];
    // With both control points on the corner the path is a straight line that slows down: at half
    // time 1 - 0.5^3, or 87.5 %, of the way is done.
    config.controlPoint_1 = config.controlPoint_2 = config.endPosition;
    return eng::Sequence::create({eng::DelayTime::create(0.5f), eng::BezierTo::create(1.f, config)});
}

void EX::onGenerate(eng::Action* action, std::function<void()> callback) {
    m_flying = true;
    setPosition(m_start);
    auto* flight = dynamic_cast<eng::FiniteTimeAction*>(COMMON::getCoinBezier(m_start, m_position));
    // The caller's action is only a fallback for when the shared coin flight gives none.
    if (!flight) flight = dynamic_cast<eng::FiniteTimeAction*>(action);
    if (!callback) callback = [this] { callback1(); };
    std::vector<eng::FiniteTimeAction*> steps;
    if (flight) steps.push_back(flight);
    // The callback runs before onRemove, while the token is still out of the pool. Without any
    // flight both steps still run, so the caller is told either way.
    steps.push_back(eng::CallFunc::create(std::move(callback)));
    steps.push_back(eng::CallFunc::create([this] { onRemove(); }));
    runAction(eng::Sequence::create(steps));
}

void EX::onRemove() {
    if (!m_flying) return;
    m_flying = false;
    Pool::getInstance()->putAway(this, kPoolKey);
}

void EX::unuse() {
    setVisible(false);
    stopAllActions();
}

// ---- AndroidGetGoldAction ----

AndroidGetGoldAction* AndroidGetGoldAction::create() {
    if (AndroidGetGoldAction* pooled = Pool::getInstance()->take<AndroidGetGoldAction>(kPoolKey)) {
        pooled->reuse();
        return pooled;
    }
    return eng::createRef<AndroidGetGoldAction>();
}

bool AndroidGetGoldAction::init() {
    return eng::Node::init();
}

void AndroidGetGoldAction::onGenerate(std::function<void()> callback) {
    m_callback = std::move(callback);
    // A second start without onRemove in between would otherwise leave two digit labels on the
    // board.
    if (m_digits) m_digits->removeFromParent();
    m_digits = eng::Label::createWithCharMap("res/UI/labanum1.png", 28, 46, '0');
    m_digits->setString("0");
    m_digits->setContentSize({28, 46});
    m_digits->setAnchorPoint({0.5f, 0.5f});
    addChild(m_digits, 3);
}

void AndroidGetGoldAction::fill(std::deque<std::string>& queue, int n) {
    // The digits count up from 0 and wrap after 9, each followed by ":", for n + kRollLength
    // rounds; then n itself ends the roll. For n = 3 the queue begins 0, ":", 1, ":" and holds 2 *
    // (3 + kRollLength) + 1 texts.
    for (int i = 0; i <= n + kRollLength - 1; ++i) {
        queue.push_back(int2str(i % 10));
        queue.push_back(":");
    }
    queue.push_back(int2str(n));
}

void AndroidGetGoldAction::change(int place, const char* key) {
    std::deque<std::string>& queue = m_queues[place];
    if (!queue.empty()) {
        if (m_digits) m_digits->setString(queue.front());
        queue.pop_front();
        return;
    }
    // The queue is empty, so the timer of this key stops; if it kept firing, place 2 would start
    // the callback again each time.
    unschedule(key);
    if (place == 2 && m_digits && m_callback) {
        // A copy, so that onRemove can clear m_callback even while this call is running.
        std::function<void()> done = m_callback;
        m_digits->runAction(
            eng::Sequence::create({eng::DelayTime::create(1.5f), eng::CallFunc::create(std::move(done))}));
    }
}

void AndroidGetGoldAction::onRemove() {
    m_callback = nullptr;
    if (m_digits) m_digits->removeFromParent();
    m_digits = nullptr;
    // fill appends, so texts left from a roll cut short would be shown ahead of the next amount.
    for (auto& q : m_queues) q.clear();
    Pool::getInstance()->putAway(this, kPoolKey);
}

void AndroidGetGoldAction::unuse() {
    setVisible(false);
    stopAllActions();
}
