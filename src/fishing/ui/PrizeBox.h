// The end of a dragon-palace draw: the prize, a three-digit multiplier rolled onto the server's
// "avg_mf", then the title and prize x multiplier, and the reward handed to the effect layer's
// jackpot board at the winner's seat. And the vertically scrolling digit reel of the same family,
// which nothing in the game creates.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Sprite.h"

class AndroidGetGoldAction;

class PrizeBox : public eng::Sprite {
public:
    ENG_CREATE_FUNC(PrizeBox)
    bool init() override;

    void addScrollAnimation(int multiplier, int prize);
    void removeScrollAnimation();
    void showReword();
    void removeAll();
    // "%s%d.png" frames 1..frames of prefix, repeated for ever.
    eng::Action* getAnimation(const std::string& prefix, int frames);
    void unsee();
    void setNumber(int) {}

    const std::vector<eng::Sprite*>& prizeDigits() const { return m_prizeDigits; }
    const std::vector<eng::Sprite*>& rewardDigits() const { return m_rewardDigits; }
    AndroidGetGoldAction* rollingDigit(int k) const { return k >= 0 && k < 3 ? m_rolling[k] : nullptr; }
    int getMultiplier() const { return m_multiplier; }
    int getPrize() const { return m_prize; }

private:
    // A digit or title character of the coin font, animated.
    eng::Sprite* coinGlyph(const std::string& name, eng::Vec2 at);

    eng::Sprite* m_frame = nullptr;
    AndroidGetGoldAction* m_rolling[3] = {};
    std::vector<eng::Sprite*> m_prizeDigits;
    std::vector<eng::Sprite*> m_rewardDigits;
    eng::Sprite* m_title = nullptr;
    std::vector<eng::Sprite*> m_titleGlyphs;
    std::string m_spare;
    int m_multiplier = 0;
    int m_prize = 0;
};

// A digit reel behind a mask: kind 0 ("res/UI/labanum.png", 22 cells) or kind 1 (the jackpot's
// "res/UI/JPreward-01.png", 18 cells). It speeds up, rolls at full speed, slows and stops on its
// target cell. Pooled per kind.
class ScrollAnimation : public eng::ClippingNode {
public:
    static ScrollAnimation* create(int kind);
    using eng::ClippingNode::init;
    bool init(int kind);

    void onGenerate(int rolls, int target, int mode);
    void onGenerate1(int target);
    void doFunc();
    void update(float dt) override;
    void setCallback(std::function<void()> done) { m_done = std::move(done); }
    void onRemove();
    void unuse();
    void reuse();

    // The stop height of a cell.
    float stopPosition(int cell) const;
    eng::Sprite* reel() const { return m_reel; }
    int phase() const { return m_phase; }
    float speed() const { return m_speed; }
    bool isRolling() const { return isUpdateScheduled(); }

private:
    bool isUpdateScheduled() const;

    eng::Sprite* m_reel = nullptr;
    float m_speed = 0.2f;
    int m_phase = 0;
    int m_target = 0;
    int m_rollsLeft = 10;
    float m_height = 0;
    int m_mode = 0;
    std::function<void()> m_done;
    int m_stopCells = 10;
    int m_kind = 0;
    int m_cells = 22;
    std::string m_poolKey;
    bool m_updating = false;
};
