// The privileges of each VIP level from "config/vip.csv" for the VIP and login-gift dialogs; reloads
// when an update replaces the file. Render thread only.
#pragma once

#include <map>

#include "engine/EventDispatcher.h"

class VipPrivilegeManager {
public:
    static constexpr const char* kFileName = "config/vip.csv";

    struct VipPrivilege {
        int level = 0;
        int chargeHint = 0;
        float loginBonus = 0.f;
        int lotteryBonus = 0;
        float chargeBonus = 0.f;
        double bankBonus = 0.0;
    };

    static VipPrivilegeManager* getInstance();
    ~VipPrivilegeManager();

    const VipPrivilege* getVipPrivilegeInfo(int level) const;
    const std::map<int, VipPrivilege>& getVipPrivilegeInfos() const { return m_privileges; }
    // The highest level in the table; 0 when it is empty.
    int getMaxPrivilegeVipLv() const;
    void reload();

private:
    VipPrivilegeManager();
    std::map<int, VipPrivilege> m_privileges;
    eng::ListenerId m_reloadListener = eng::kNoListener;
};
