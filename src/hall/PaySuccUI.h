// The payment-success dialog: one row per gained item (the item rows of "config/PaySucc.csv"), the
// total coins counting up, a rank line and a coin line. One dialog for the process: the app-wide
// message handling fills it from the server's charge notice, puts it over the running scene and
// closes it from its callbacks; closing only detaches it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/UIBase.h"

class PaySuccUI : public UIBase {
public:
    static constexpr const char* kCfgFile = "config/PaySucc.csv";
    static constexpr int kDetailActionTag = 11;
    static constexpr float kDetailDelay = 1.025f;

    struct PaySucc {
        std::vector<uint32_t> gains;  // one amount per item row, in id order; 0: not gained
        int32_t rank = 0;             // 0: no rank
        int64_t coinInfo = 0;         // not positive: no coin line
        int64_t totalCoin = 0;
    };
    struct CfgInfo {
        int id = 0;
        std::string title;
        std::string text;
    };

    static PaySuccUI* getInstance();
    static PaySuccUI* create();
    bool init() override;
    std::string getDescription() const override { return "PaySuccUI"; }

    void setPaySucc(PaySucc info);
    PaySucc getPaySucc() const { return m_info; }
    void setCoinBeforeCharge(long long coins) { m_coinBefore = coins; }
    long long getCoinBeforeCharge() const { return m_coinBefore; }
    void setStartGainCoinCallback(std::function<void()> callback) { m_startGain = std::move(callback); }
    void runStartGainCoinCallback() {
        if (m_startGain) m_startGain();
    }
    void setGainCoinEndCallback(std::function<void(eng::Node*, long long)> callback) {
        m_gainEnd = std::move(callback);
    }
    void runGainCoinEndCallback(eng::Node* node, long long amount) {
        if (m_gainEnd) m_gainEnd(node, amount);
    }
    void setEventCallBack(std::function<void()> callback) { m_event = std::move(callback); }
    void open() override;
    void close() override;

    const std::map<int, CfgInfo>& getCfg() const { return m_cfg; }
    void loadCfg();
    // The amount text of an item row and of the coin line (amounts in units of 1/10000).
    static std::string rowAmountText(uint32_t amount);
    static std::string coinLineText(int64_t coinInfo);

private:
    void initUI();
    void initBtns();
    void updateMsg();

    std::map<int, CfgInfo> m_cfg;
    PaySucc m_info;
    long long m_coinBefore = 0;
    std::function<void()> m_startGain;
    std::function<void(eng::Node*, long long)> m_gainEnd;
    std::function<void()> m_event;
};
