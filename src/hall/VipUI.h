// The VIP dialog ("Panel_vip"): the player's level, the experience bar (animated to the new share on
// every change; a fall runs the bar down and then leaves it empty), the privileges of every level
// and of the next one, frames switched by their buttons, and an upgrade button that opens the shop
// (channel code "008"). Level and experience changes (302) refresh it while it is open.
#pragma once

#include "core/VipPrivilegeManager.h"
#include "hall/HallRewardDialog.h"

class VipUI : public HallRewardDialog {
public:
    using ShowStatus = int;
    static VipUI* create();
    bool init() override;
    std::string getDescription() const override { return "VipUI"; }

    void initMsgData();
    void initVipInfo();
    void processHint();
    void switchLayout(ShowStatus status);
    void updateVipHint(eng::Node* widget, int level, const VipPrivilegeManager::VipPrivilege* privilege);
    // The bar's target for the experience (B6: a maximum of 0 shows 0 % or 100 %).
    static float barTarget(int current, int next);
    float getShownPercent() const { return m_shownPercent; }

private:
    void initUI();
    int m_duration = 1;
    float m_shownPercent = 0;
    int m_level = 0;
    int m_exp = 0;
    int m_nextExp = 0;
};
