// The limited-time sale pop-up ("Panel_lSUI"): the one goods of the player's sale, bought with one
// tap on "Button_pay" (channel code "011" while the hall stamps channels); the tap always closes it.
#pragma once

#include "core/GoodsManager.h"
#include "hall/HallRewardDialog.h"

class LimitedSaleUI : public HallRewardDialog {
public:
    static LimitedSaleUI* create();
    bool init() override;
    std::string getDescription() const override { return "LimitedSaleUI"; }
    const GoodsManager::GoodsInfo* getGoods() const { return m_goods; }

private:
    void onPay();
    const GoodsManager::GoodsInfo* m_goods = nullptr;
};
