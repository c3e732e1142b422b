/*
 * Parses the VIP table into a map keyed by level, which the lookups then read without touching the
 * file again. The constructor fills the map and registers a listener that rebuilds it when an
 * update event names the table. A rebuild clears the map first, so a pointer to an entry must not
 * be kept across it.
 */
#include "core/VipPrivilegeManager.h"

#include <cstdlib>

#include "core/CsvTable.h"

VipPrivilegeManager* VipPrivilegeManager::getInstance() {
    static VipPrivilegeManager instance;
    return &instance;
}

VipPrivilegeManager::VipPrivilegeManager() {
    reload();
    m_reloadListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "update_file_succ", [this](eng::EventCustom& event) {
            const auto* files = event.get<std::vector<std::string>>();
            if (!files || files->empty()) return;
            if (files->front().find("vip.csv") != std::string::npos) reload();
        });
    // Process-wide: kept across the engine's test resets.
    eng::EventDispatcher::getInstance().keepOnReset(m_reloadListener);
}

// The listener's lambda holds this, so it must be removed before the object goes.
VipPrivilegeManager::~VipPrivilegeManager() {
    eng::EventDispatcher::getInstance().removeEventListener(m_reloadListener);
}

void VipPrivilegeManager::reload() {
    m_privileges.clear();
    for (const auto& row : CsvTable::read(kFileName)) {
        // A row with fewer than six columns is skipped; a repeated level replaces the earlier row.
        if (row.size() < 6) continue;
        VipPrivilege p;
        p.level = std::atoi(row[0].c_str());
        p.chargeHint = std::atoi(row[1].c_str());
        p.loginBonus = static_cast<float>(std::atof(row[2].c_str()));
        p.lotteryBonus = std::atoi(row[3].c_str());
        p.chargeBonus = static_cast<float>(std::atof(row[4].c_str()));
        p.bankBonus = std::atof(row[5].c_str());
        m_privileges[p.level] = p;
    }
}

const VipPrivilegeManager::VipPrivilege* VipPrivilegeManager::getVipPrivilegeInfo(int level) const {
    auto it = m_privileges.find(level);
    return it == m_privileges.end() ? nullptr : &it->second;
}

int VipPrivilegeManager::getMaxPrivilegeVipLv() const {
    // The map is sorted by level, so its last key is the highest.
    return m_privileges.empty() ? 0 : m_privileges.rbegin()->first;
}
