// Stand-in for the hall until the lobby's own exists: its scene node carries the hall tag, it holds
// the shop button "Button_purchase", and while it is up it lets the hall pop-up queue open pop-ups
// (entering re-registers the pop-up triggers, so they still open after a pushed scene was popped).
#pragma once

#include <string>
#include <vector>

#include "engine/Scene.h"

namespace eng::ui {
class Button;
}

class HallScene : public eng::Scene {
public:
    static constexpr const char* kPopupEvents[] = {"openConLoginGiftUI", "openAnnouncementUI",
                                                   "openVerifyCodeUI", "openLimitedSaleUI"};

    static HallScene* create();
    bool init() override;
    std::string getDescription() const override { return "HallScene"; }
    void onEnter() override;
    void onExit() override;

    eng::ui::Button* getPurchaseButton() const { return m_purchase; }
    // Pop-ups this stand-in was asked to open, by event name, in order.
    const std::vector<std::string>& getOpenedPopups() const { return m_opened; }

private:
    void registerPopupTriggers();

    eng::ui::Button* m_purchase = nullptr;
    std::vector<std::string> m_opened;
};
