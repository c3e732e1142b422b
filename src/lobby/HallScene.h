// Stand-in for the hall until the lobby's own exists: its scene node carries the hall tag, it holds
// the shop button "Button_purchase", and while it is up it lets the hall pop-up queue open pop-ups
// (entering re-registers the pop-up triggers, so they still open after a pushed scene was popped).
// While it is up it also hears the server: the warp to the fishing game (1101) closes the
// entering-a-game alert, an error hides the waiting indicator and that alert, 931 asks for the
// rating prompt, 2200 brings the game cards and the chat panel back. Its widgets are named nodes.
#pragma once

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "net/MsgDispatcher.h"

namespace eng::ui {
class Button;
}

class HallScene : public eng::Scene {
public:
    static constexpr const char* kPopupEvents[] = {"openConLoginGiftUI", "openAnnouncementUI",
                                                   "openVerifyCodeUI", "openLimitedSaleUI"};
    static constexpr int kGameCardCount = 8;
    static constexpr long long kChatFuncBit = 0x4000000LL;

    static HallScene* create();
    bool init() override;
    std::string getDescription() const override { return "HallScene"; }
    void onEnter() override;
    void onExit() override;

    eng::ui::Button* getPurchaseButton() const { return m_purchase; }
    // Pop-ups this stand-in was asked to open, by event name, in order.
    const std::vector<std::string>& getOpenedPopups() const { return m_opened; }

    // The alert shown while a game is being entered, and the waiting indicator.
    void showEnterGameAlert();
    void closeEnterGameAlert();
    void showWaiting();
    void hideWaiting();
    eng::Node* getEnterGameAlert() const { return m_enterAlert; }
    eng::Node* getWaiting() const { return m_waiting; }
    eng::Node* getChatPanel() const { return m_chatPanel; }
    eng::Node* getGameCards() const { return m_cards; }

    // The rating-dialog step (the stand-in counts its runs).
    void checkRatingDialog() { ++m_ratingSteps; }
    int getRatingSteps() const { return m_ratingSteps; }
    // Rebuilds the game cards (the stand-in counts the builds) and adjusts for a game-UI type.
    void rebuildGameCards();
    int getCardBuilds() const { return m_cardBuilds; }
    void adjustForUiType(int type) { m_adjustedUiType = type; }
    int getAdjustedUiType() const { return m_adjustedUiType; }

private:
    void registerPopupTriggers();
    void registerObservers();
    void onGamesBack();

    eng::ui::Button* m_purchase = nullptr;
    eng::Node* m_enterAlert = nullptr;
    eng::Node* m_waiting = nullptr;
    eng::Node* m_chatPanel = nullptr;
    eng::Node* m_cards = nullptr;
    std::vector<std::string> m_opened;
    int m_ratingSteps = 0;
    int m_cardBuilds = 0;
    int m_adjustedUiType = -1;
    MsgDispatcher::Callback m_onWarp;
    MsgDispatcher::Callback m_onError;
    MsgDispatcher::Callback m_onRating;
    MsgDispatcher::Callback m_onGamesBack;
};
