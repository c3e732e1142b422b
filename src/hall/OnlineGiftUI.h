// The online-time gift ("Panel_online_gift"): a countdown to the next gift, its coins in a plain form
// for players without VIP and a multiplied form for VIP players, a hint about the gift after it, and
// the buttons to claim it or to buy VIP. The claim (902) goes out only when the gift is due; the
// answer hands its coins to the hall, counts the label down, and the dialog closes itself a second
// later. Unlike the other reward dialogs it is removed from the hall when it closes.
#pragma once

#include "hall/HallRewardDialog.h"

class OnlineGiftUI : public HallRewardDialog {
public:
    static constexpr int kCountdownTag = 101;
    static constexpr int kCountTag = 222;

    static OnlineGiftUI* create();
    bool init() override;
    std::string getDescription() const override { return "OnlineGiftUI"; }
    void setStartGainCoinCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setGainCoinEndCallback(std::function<void(eng::Node*, long long)> fn) { m_end = std::move(fn); }
    void open() override;
    void close() override;
    bool isBusy() const { return m_busy; }

    // The coins, panels and hint from the player state; the countdown's buttons and captions.
    void refresh();
    void countdown();

private:
    void updateShowStatus();
    void initBtns();
    void claim(const char* button);
    void offerVip();
    void onAnswer(int coins);

    bool m_busy = false;
};
