// Stand-ins for the hall services' dialogs that other parts open until the hall's own exist: the
// shop, the moderator console, the rank dialog and the payment-success dialog. Each is a named layer
// with the operations the other parts call.
#pragma once

#include <functional>
#include <string>

#include "core/ServiceRegistry.h"
#include "engine/Scene.h"

class MallUI : public eng::Layer {
public:
    static MallUI* create();
    bool init() override;
    std::string getDescription() const override { return "MallUI"; }
};

class GMUI : public eng::Layer {
public:
    static constexpr int kTag = 142;
    // The console for that player, opened at once over the running scene; autoreleased.
    static GMUI* create(long long playerId, const std::string& name, int vipLevel, const std::string& text);
    std::string getDescription() const override { return "GMUI"; }
    long long getPlayerId() const { return m_playerId; }
    const std::string& getPlayerName() const { return m_name; }
    int getVipLevel() const { return m_vipLevel; }
    const std::string& getText() const { return m_text; }

private:
    long long m_playerId = 0;
    std::string m_name;
    int m_vipLevel = 0;
    std::string m_text;
};

class RankUI : public eng::Layer {
public:
    static RankUI* create();
    bool init() override;
    std::string getDescription() const override { return "RankUI"; }
    void switchSubPanel(int panel, int page, bool refresh);
    int getPanel() const { return m_panel; }
    int getPage() const { return m_page; }
    void setCloseCallBack(std::function<void()> callback) { m_onClose = std::move(callback); }
    void close();

private:
    int m_panel = 0;
    int m_page = 0;
    std::function<void()> m_onClose;
};

class PaySuccUI : public eng::Layer {
public:
    using PaySucc = PaySuccInfo;

    // The dialog singleton (kept for the whole run).
    static PaySuccUI* getInstance();
    std::string getDescription() const override { return "PaySuccUI"; }

    void setPaySucc(const PaySucc& info) { m_info = info; }
    const PaySucc& getPaySucc() const { return m_info; }
    void setStartGainCoinCallback(std::function<void()> callback) { m_startGain = std::move(callback); }
    void runStartGainCoinCallback() {
        if (m_startGain) m_startGain();
    }
    void setEventCallBack(std::function<void()> callback) { m_event = std::move(callback); }
    void setGainCoinEndCallback(std::function<void(eng::Node*, long long)> callback) {
        m_gainEnd = std::move(callback);
    }
    long long getCoinBeforeCharge() const { return m_coinBefore; }
    void setCoinBeforeCharge(long long coins) { m_coinBefore = coins; }
    void close();

private:
    PaySucc m_info;
    std::function<void()> m_startGain;
    std::function<void()> m_event;
    std::function<void(eng::Node*, long long)> m_gainEnd;
    long long m_coinBefore = 0;
};
