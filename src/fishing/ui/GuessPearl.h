// The guess-pearl rollers shown over a seat when the server awards a pearl prize: prize pictures
// flicker at random, slowing down, for 20 s, then the roller stops on the prize, flashes and goes
// back to its pool. `GuessPearlBox` is the same show as a strip scrolling behind a mask; nothing in
// the game creates it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/ClippingNode.h"
#include "engine/Sprite.h"

namespace eng {
class Label;
}

// States (one per frame of update):
//   state     enters                          leaves
//   rolling   onGenerate                      20 s elapsed -> stopping
//   stopping  20 s elapsed                    next frame: the prize shown -> stopped (flash)
//   stopped   prize shown, flash running      flash end or 28 s elapsed -> back in the pool
class AndroidGuessPearl : public eng::Sprite {
public:
    static constexpr const char* kPoolKey = "ANDROIDGUESSPEARL";
    static constexpr float kFirstInterval = 0.1f;
    static constexpr float kIntervalCap = 0.5f;
    static constexpr float kStopTime = 20.f;
    static constexpr float kEndTime = 28.f;

    // A pooled roller when there is one (shown again), else a new one.
    static AndroidGuessPearl* create();
    using eng::Sprite::init;
    bool init() override;

    void onGenerate(int prizeType, int prizeValue, std::function<void()> done);
    // The picture of a prize; 0 for prizes not in the table.
    static int getNumber(int prizeType, int prizeValue);
    int getRandomNumer();
    void changePic();
    void changePic2Target();
    void update(float dt) override;
    void beforeRemove();
    void onRemove();
    void unuse();
    void reuse();
    static int randomNumber(int n);

    // The digit the picture label shows (-1 before any), the change interval and the elapsed time.
    int shownDigit() const { return m_shown; }
    float interval() const { return m_interval; }
    float elapsed() const { return m_elapsed; }
    bool isStopped() const { return m_stopped; }
    eng::Sprite* light() const { return m_light; }

private:
    std::string m_poolKey = kPoolKey;
    eng::Sprite* m_background = nullptr;
    eng::Sprite* m_frame = nullptr;
    eng::Sprite* m_light = nullptr;
    eng::Label* m_picture = nullptr;
    std::function<void()> m_done;
    int m_target = 0;
    int m_last = -1;
    int m_shown = -1;
    float m_sinceChange = 0;
    float m_elapsed = 0;
    float m_interval = kFirstInterval;
    bool m_stopping = false;
    bool m_stopped = false;
    bool m_removing = false;
};

class GuessPearlBox : public eng::ClippingNode {
public:
    static constexpr const char* kPoolKey = "GUESSPEARL";

    static GuessPearlBox* create();
    using eng::ClippingNode::init;
    bool init() override;

    void onGenerate(int prizeType, int prizeValue, std::function<void()> done);
    // The strip's x that centres the prize's item.
    float getTarget(int prizeType, int prizeValue) const;
    void update(float dt) override;
    void beforeRemove();
    void onRemove();
    void unuse();
    void reuse();

    eng::Sprite* strip() const { return m_strip; }
    float itemWidth() const { return m_itemWidth; }
    bool isRunning() const { return m_running; }
    float speed() const { return m_speed; }

private:
    eng::Sprite* m_background = nullptr;
    eng::Sprite* m_frame = nullptr;
    eng::Sprite* m_light = nullptr;
    eng::Sprite* m_strip = nullptr;
    float m_itemWidth = 0;
    float m_speed = 0.2f;
    int m_counter = 0;
    int m_target = 0;
    std::map<std::string, int> m_items;
    bool m_running = false;
    bool m_braking = false;
    std::string m_poolKey = kPoolKey;
    std::function<void()> m_done;
};
