/*
 * Loads the goods and pay-channel tables once when the single instance is built, and again when an
 * update event names one of them. Loading filters the rows, files them as coin or diamond goods by
 * falling weight, then derives the pay plug-ins of what is left. The lookups and recharge picks
 * hand out pointers into these containers, so a reload ends their validity and callers must fetch
 * them again.
 */
#include "core/GoodsManager.h"

#include "core/DataManager.h"

#include <algorithm>
#include <cstdlib>

#include "core/CsvTable.h"
#include "core/DataManager.h"
#include "core/FileHelper.h"
#include "core/IniReader.h"
#include "core/PluginLoader.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"

namespace {

// Lives outside the instance, so the static setter can fill it before the manager is built and its
// first load already honours it.
std::set<int>& disabledGoods() {
    static std::set<int> ids;
    return ids;
}

// Text that does not start with a number gives 0, so a blank weight cell drops its row and a blank
// group cell means coin goods.
int toInt(const std::string& s) {
    return std::atoi(s.c_str());
}

}  // namespace

GoodsManager* GoodsManager::getInstance() {
    static GoodsManager instance;
    return &instance;
}

GoodsManager::GoodsManager() {
    loadCfg();
    m_reloadListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "update_file_succ", [this](eng::EventCustom& event) {
            const auto* files = event.get<std::vector<std::string>>();
            // front() on an empty list would be undefined, so an event without paths ends here.
            if (!files || files->empty()) return;
            const std::string& first = files->front();
            if (first.find("Mall_new.csv") != std::string::npos ||
                first.find("GoodsInfo") != std::string::npos ||
                first.find("PayChannelCfg") != std::string::npos)
                reloadCfg();
        });
    // Process-wide: kept across the engine's test resets.
    eng::EventDispatcher::getInstance().keepOnReset(m_reloadListener);
}

GoodsManager::~GoodsManager() {
    // The listener captured this and must not outlive the object.
    eng::EventDispatcher::getInstance().removeEventListener(m_reloadListener);
}

void GoodsManager::setGoodsDisableState(const std::string& name, const std::string& value) {
    if (name != "goods") return;
    auto& ids = disabledGoods();
    ids.clear();
    for (int id : StringHelper::SplitAtoi(value, ":")) ids.insert(id);
}

const std::set<int>& GoodsManager::getDisabledGoods() {
    return disabledGoods();
}

// Appends to m_goods, so that map must be empty on entry; reloadCfg clears it first, while the
// other two maps are cleared here.
void GoodsManager::loadCfg() {
    PluginLoader* plugins = PluginLoader::getInstance();
    std::string file = FileHelper::GetResFileNameByChannelAndPayType(kGoodsFileBase, ".csv");
    for (const auto& row : CsvTable::read(file)) {
        // Columns up to index 13 are read below.
        if (row.size() < 14) continue;
        GoodsInfo g;
        g.id = toInt(row[0]);
        g.group = toInt(row[1]);
        g.title = row[2];
        g.content = row[3];
        g.firstAmount = toInt(row[4]);
        g.secondAmount = toInt(row[5]);
        g.secondTextSwitch = toInt(row[6]);
        g.secondText = row[7];
        g.price = toInt(row[8]);
        // Whole yuan, rounded down: a price of 1250 gives 12.
        g.priceYuan = g.price / 100;
        g.text1 = row[9];
        g.text2 = row[10];
        g.weight = toInt(row[11]);
        g.requiredPlugin = row[12];
        g.excludedPayPlugins = row[13];
        if (disabledGoods().count(g.id)) continue;
        if (!g.requiredPlugin.empty() && !plugins->IsPluginEnable(g.requiredPlugin)) continue;
        if (g.weight <= 0) continue;
        // The key is only 0 or 1, while g.group keeps the table's number: group 5 is stored under
        // key 1.
        m_goods[g.group == 0 ? 0 : 1].push_back(std::move(g));
    }
    // Goods of equal weight keep their order in the file.
    for (auto& [group, list] : m_goods)
        std::stable_sort(list.begin(), list.end(),
                         [](const GoodsInfo& a, const GoodsInfo& b) { return a.weight > b.weight; });

    // Built after filtering, so goods that were dropped have no pay entry and getGoodsPayInfos
    // gives null for them.
    m_payInfos.clear();
    for (const auto& [group, list] : m_goods) {
        for (const auto& g : list) {
            GoodsPayInfo info;
            info.id = g.id;
            plugins->GetEnablePayPluginList(g.excludedPayPlugins, info.payPlugins);
            m_payInfos[g.id] = std::move(info);
        }
    }

    m_chargePlatforms.clear();
    for (const auto& row : CsvTable::read(kPayChannelFile)) {
        if (row.size() < 4) continue;
        m_chargePlatforms[row[0]] = toInt(row[3]);
    }
}

void GoodsManager::reloadCfg() {
    m_goods.clear();
    loadCfg();
}

// A list comes into being with its first goods, so a non-null result is not empty.
const std::vector<GoodsManager::GoodsInfo>* GoodsManager::getGoodsInfosByMoney() const {
    auto it = m_goods.find(0);
    return it == m_goods.end() ? nullptr : &it->second;
}

const GoodsManager::GoodsInfo* GoodsManager::getGoodsInfo(int id) const {
    for (const auto& [group, list] : m_goods)
        for (const auto& g : list)
            if (g.id == id) return &g;
    return nullptr;
}

const GoodsManager::GoodsPayInfo* GoodsManager::getGoodsPayInfos(int id) const {
    auto it = m_payInfos.find(id);
    return it == m_payInfos.end() ? nullptr : &it->second;
}

int GoodsManager::getChargePlatformByPluginName(const std::string& name) {
    return m_chargePlatforms[name];
}

// The map is ordered by name, so when several plug-ins share an id the alphabetically first one is
// returned.
std::string GoodsManager::getPluginNameByChargePlatform(int id) const {
    for (const auto& [name, platform] : m_chargePlatforms)
        if (platform == id) return name;
    return {};
}

std::map<int, const GoodsManager::GoodsInfo*> GoodsManager::byYuan(int group) const {
    std::map<int, const GoodsInfo*> out;
    auto it = m_goods.find(group);
    if (it == m_goods.end()) return out;
    // The list runs by falling weight, so among equal yuan prices the lightest goods stay: 1200
    // and 1250 both use key 12.
    for (const auto& g : it->second)
        if (g.secondTextSwitch == 0) out[g.priceYuan] = &g;
    return out;
}

const GoodsManager::GoodsInfo* GoodsManager::getSuitableInfoByCoin(long long amount, int type) const {
    int vip = DataManager::getInstance()->getVip();
    std::string section = StringHelper::format("vip%d", vip);
    long long target =
        IniReader::getIntValue(section.c_str(), type == kMoney ? "money" : "diamond", kRecommendFile, 0);
    target = std::max(target, amount);
    auto goods = byYuan(type == kMoney ? 0 : 1);
    if (goods.empty()) return nullptr;
    // The dearest goods are the answer when nothing credits enough. With goods of 6, 30 and 98
    // yuan crediting 60, 300 and 980, a target of 200 picks 30 yuan and a target of 2000 picks 98.
    const GoodsInfo* pick = goods.rbegin()->second;
    for (const auto& [yuan, g] : goods) {
        if (g->creditedAmount() >= target) {
            pick = g;
            break;
        }
    }
    return getGoodsInfo(pick->id);
}

const GoodsManager::GoodsInfo* GoodsManager::getSuitableInfo(int yuan) const {
    auto goods = byYuan(0);
    if (goods.empty()) return nullptr;
    // With prices 6, 30 and 98, asking for 10 gives 30, asking for 98 gives 98, and asking for 200
    // falls back to 98.
    auto it = goods.lower_bound(yuan);
    return it == goods.end() ? goods.rbegin()->second : it->second;
}

std::string GoodsManager::GoodsInfo::getContent() const {
    if (DataManager::getInstance()->getTodayExchargeNum() == 0) return content;
    return secondTextSwitch > 0 ? secondText : std::string();
}
