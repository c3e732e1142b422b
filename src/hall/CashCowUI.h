// The money tree: the tree's level and how full its coin store is, and a harvest button. Two forms:
// `CashCowUI` ("Panel_cashcow") and `CashCowNewUI` ("Panel_newcashcow"), which also shows the coins
// the tree still holds for the player. Each open asks for the tree's state (917); the answer fills
// the bar (1 s from empty); a harvest (918) drains it and hands the harvested coins to the hall.
// Answers count only while the dialog is shown; an inactive tree shows its hint and the shop button.
#pragma once

#include "hall/HallRewardDialog.h"

class MoneyTreeDialog : public HallRewardDialog {
public:
    struct ProgressBarParam {
        int duration = 1;
        float from = 0;
        float to = 100;
    };
    enum Mode { kFill = 1, kDrain = 2 };

    void setStartGainCoinCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setGainCoinEndCallback(std::function<void(eng::Node*, long long)> fn) { m_end = std::move(fn); }
    void open() override;

    // Coins in percent of the capacity (0 without capacity, at most 100).
    float percent() const;
    ProgressBarParam calProgressBarParam(int mode) const;
    bool isActive() const { return m_active; }
    int getCoins() const { return m_coins; }
    int getCoinsLeft() const { return m_coinsLeft; }

protected:
    bool initTree(const char* layout, const char* hintKey);
    virtual void initCashCowLevel();
    virtual void updateShowStatus();
    virtual void onState() {}
    void processProgressBar(const ProgressBarParam& param, std::function<void()> then);
    void initCoinInfo();
    void updateCashCowUpInfo();

    bool m_active = false;
    int m_level = 0;
    int m_coins = 0;
    int m_capacity = 0;
    int m_coinsLeft = 0;
    bool m_keepsCoinsLeft = false;

private:
    void initBtns();
    void initHintInfo(const char* key);
};

class CashCowUI : public MoneyTreeDialog {
public:
    static CashCowUI* create();
    bool init() override;
    std::string getDescription() const override { return "CashCowUI"; }
};

class CashCowNewUI : public MoneyTreeDialog {
public:
    static CashCowNewUI* create();
    bool init() override;
    std::string getDescription() const override { return "CashCowNewUI"; }
    void updateLeftCoin();

protected:
    void updateShowStatus() override;
    void onState() override { updateLeftCoin(); }
};
