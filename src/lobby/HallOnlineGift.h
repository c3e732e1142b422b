// The hall's online gift: a count-down to the next gift (every 0.5 s, and on message 902), the
// gift button pulsing once the gift is due and shown only while no other pop-up covers the hall,
// and the online-gift dialog made on first use and reused.
#pragma once

#include <functional>

namespace eng {
class Node;
class Scene;
namespace ui {
class Widget;
}
}  // namespace eng

class HallOnlineGift {
public:
    static constexpr int kTickTag = 2;
    static constexpr int kPulseTag = 15;
    static constexpr float kTickSeconds = 0.5f;

    // Starts the count-down on the hall. onOpen is given the dialog after it is found or made,
    // before it opens (the hall gives it its coin callbacks there).
    void init(eng::Scene* hall, eng::ui::Widget* root, std::function<void(eng::Node*)> onOpen = nullptr);
    // One step of the count-down.
    void step();
    void openDialog();

private:
    eng::Scene* m_hall = nullptr;
    eng::ui::Widget* m_root = nullptr;
    std::function<void(eng::Node*)> m_onOpen;
};
