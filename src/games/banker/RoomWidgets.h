// Small widgets the betting rooms share.
//
// CountUp: coin labels that count to a new value (ScrollNumberTo over countUpSeconds) under one
// looping sound for all of a room's labels; the sound stops with a "coin stop" sound when a count
// ends. A change that needs no time (equal values) runs nothing and calls nothing.
//
//   banker::CountUp m_countUp{kTagCountUp};
//   m_countUp.run(label, value, [this] { ... });   // animated
//   m_countUp.set(label, value);                   // at once
//   m_countUp.forgetSound();                       // onExit, after the room stopped all effects
//
// placeCoinTarget: the invisible picture "Image_coinfg" the flying coins head for, put on the scene
// (z-order 110) at the world position of the layout's own coin picture, once.
#pragma once

#include <functional>
#include <string>

namespace eng {
class Node;
}
namespace eng::ui {
class TextAtlas;
class ImageView;
}  // namespace eng::ui

namespace banker {

class CountUp {
public:
    explicit CountUp(int actionTag, std::string loopSound = "music/com_addcoin.ogg",
                     std::string stopSound = "music/com_coinstop.ogg");
    // Counts the label from its shown value to value; done runs when it has arrived.
    void run(eng::ui::TextAtlas* label, long long value, std::function<void()> done);
    // Shows the value at once.
    static void set(eng::ui::TextAtlas* label, long long value);
    // The room stopped every effect (leaving): the looping sound is gone.
    void forgetSound() { m_sound = -1; }
    bool sounding() const { return m_sound >= 0; }

private:
    int m_tag;
    std::string m_loopSound, m_stopSound;
    int m_sound = -1;
};

// Puts "Image_coinfg" on scene over root's "Image_coin" (or coinName) unless the scene has it;
// returns it (null when the layout has no such picture).
eng::ui::ImageView* placeCoinTarget(eng::Node* scene, eng::Node* root, const char* coinName = "Image_coin",
                                    int zOrder = 110);

}  // namespace banker
