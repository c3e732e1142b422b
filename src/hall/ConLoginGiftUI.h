// The consecutive-login gift ("Panel_conloginRoot"): seven day cards with each day's coins raised by
// the player's VIP bonus, a claim button for today's gift, the reward at the current VIP level and,
// while a higher level exists, the reward at the next one with a purchase offer towards it. The
// claim (1610) is sent once at a time with a 10 s time-out (the claim rule of the dialog shape); a
// granted answer marks the gift dealt with, springs today's card, hands its coin node and the
// reward to the hall and closes.
#pragma once

#include <map>
#include <string>

#include "hall/HallRewardDialog.h"

class ConLoginGiftUI : public HallRewardDialog {
public:
    enum Status { kIdle = 0, kWaiting = 1, kClaimed = 2 };
    struct Cfg {
        std::string day;
        std::string coins;
    };
    static constexpr float kTimeoutSeconds = 10.f;

    static ConLoginGiftUI* create();
    bool init() override;
    std::string getDescription() const override { return "ConLoginGiftUI"; }

    void setConLoginDays(int days);
    int getConLoginDays() const { return m_loginDays; }
    void setStartGainCoinCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setGainCoinEndCallback(std::function<void(eng::Node*, long long)> fn) { m_end = std::move(fn); }
    void setClickMallCallback(std::function<void()> fn) { m_onMall = std::move(fn); }
    void setStatus(Status status) { m_status = status; }
    Status getStatus() const { return m_status; }
    long long getRewardAmount() const { return m_rewardAmount; }
    void open() override;

    // The reward text of a VIP level for today's gift.
    std::string rewardText(int level) const;
    const std::map<int, Cfg>& getDayTable() const { return m_days; }
    // Card 0 to 6.
    eng::Node* card(int index) const;

private:
    void loadCfg();
    void initUI();
    void initButton();
    void initCards();
    void initBottom();
    void onClaim();
    void onAnswer(int result);
    void showGetAwardAnim();
    void offerPurchase();
    static float rate(int level);
    long long dayCoins(int day) const;
    // A day's coins with the VIP bonus share added.
    static long long withBonus(long long coins, float bonus);
    int todayCard() const;

    int m_loginDays = -1;
    Status m_status = kIdle;
    long long m_rewardAmount = 0;
    std::map<int, Cfg> m_days;
    std::function<void()> m_onMall;
};
