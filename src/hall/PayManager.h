// Stand-in for the purchase flow until the hall services' own exists: the singleton that start-up
// creates, the pay-channel code a selling screen stamps, the carrier checks, and a record of the goods
// it was asked to buy.
#pragma once

#include <string>
#include <vector>

#include "core/GoodsManager.h"

class PayManager {
public:
    static PayManager* getInstance();

    // Starts the purchase of the goods (the stand-in notes its id).
    void pay(const GoodsManager::GoodsInfo& goods);
    // Non-zero when a selling screen must stamp a pay-channel code first.
    int getNeedPayChannel() const { return 0; }
    void setChannelCode(const char* code) { m_channelCode = code ? code : ""; }
    const std::string& getChannelCode() const { return m_channelCode; }
    bool isChinaMobile() const;
    bool isChinaUnicom() const;
    bool isChinaTelecom() const;

    const std::vector<int>& getPaidGoods() const { return m_paid; }
    void resetForTest();

private:
    PayManager() = default;
    std::string m_channelCode;
    std::vector<int> m_paid;
};
