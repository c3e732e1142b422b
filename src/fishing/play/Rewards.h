// The sprites of a kill's reward, all pooled: the coins that fly into the catcher's seat, the rising
// label with the amount (the font's glyph after "9" is a plus sign, written ":"), the dragon token
// flying to its seat, and the rolling digits of the prize box.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace eng {
class Action;
}

class Coin : public eng::Sprite {
public:
    static Coin* create(eng::Vec2 point, int position);
    using eng::Sprite::init;
    bool init(eng::Vec2 point, int position);
    void reuse(eng::Vec2 point, int position);
    void onGenerate();
    void onRemove();
    void unuse();
    eng::Vec2 startPoint() const { return m_start; }
    int targetPosition() const { return m_position; }
    bool isFlying() const { return m_flying; }
    static constexpr const char* kPoolKey = "COIN";

private:
    eng::Vec2 m_start;
    int m_position = 0;
    bool m_flying = false;
};

class CoinLabel : public eng::Label {
public:
    static CoinLabel* create(eng::Vec2 point);
    using eng::Label::init;
    bool init(eng::Vec2 point);
    void reuse(eng::Vec2 point);
    // ":" and the amount at the start point, for 2 s.
    void onGenerate(long long amount);
    void onRemove();
    void unuse();
    bool isShown() const { return m_shown; }
    static constexpr const char* kPoolKey = "COINLABEL";

private:
    eng::Vec2 m_start;
    bool m_shown = false;
};

class EX : public eng::Sprite {
public:
    static EX* create(eng::Vec2 point, int position);
    using eng::Sprite::init;
    bool init(eng::Vec2 point, int position);
    void reuse(eng::Vec2 point, int position);
    // The flight (the coin flight into the seat, or the given action when there is none), the
    // callback, then back to the pool.
    void onGenerate(eng::Action* action, std::function<void()> callback);
    void onRemove();
    void unuse();
    void callback1() {}
    // A 0.5 s wait and a 1 s curve towards the position's screen corner.
    static eng::Action* getCoinBezier(eng::Vec2 point, int position);
    int targetPosition() const { return m_position; }
    static constexpr const char* kPoolKey = "EX";

private:
    eng::Vec2 m_start;
    int m_position = 0;
    bool m_flying = false;
};

class AndroidGetGoldAction : public eng::Node {
public:
    static AndroidGetGoldAction* create();
    bool init() override;
    void reuse() { setVisible(true); }
    void onGenerate(std::function<void()> callback);
    // Queues n + 20 digits with separators, then n itself, for the first, second or third place.
    void setNum(int n) { fill(m_queues[0], n); }
    void setNum1(int n) { fill(m_queues[1], n); }
    void setNum2(int n) { fill(m_queues[2], n); }
    void changePic() { change(0, "changePic"); }
    void changePic1() { change(1, "changePic1"); }
    void changePic2() { change(2, "changePic2"); }
    void onRemove();
    void unuse();
    const std::deque<std::string>& queue(int place) const { return m_queues[place]; }
    eng::Label* digits() const { return m_digits; }
    static constexpr const char* kPoolKey = "AndroidGetGoldAction";
    static constexpr int kRollLength = 20;

private:
    static void fill(std::deque<std::string>& queue, int n);
    void change(int place, const char* key);

    eng::Label* m_digits = nullptr;
    std::deque<std::string> m_queues[3];
    std::function<void()> m_callback;
};

std::string int2str(int n);
