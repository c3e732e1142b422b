// What the shop can sell on this build: the goods table chosen by pay type and channel, the pay
// plug-ins usable for each goods, the plug-in names' charge-platform ids, the goods the address
// directory switched off and the quick-recharge picks. Reloads when an update replaces a goods or
// pay-channel file. Render thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"

class GoodsManager {
public:
    static constexpr const char* kGoodsFileBase = "config/GoodsInfo_v21200_";
    static constexpr const char* kPayChannelFile = "config/PayChannelCfg.csv";
    static constexpr const char* kRecommendFile = "config/GoodsRecommendCfg.ini";

    // 0 coin goods ("money"), any other value diamond goods ("diamond").
    enum GoodsType { kMoney = 0, kDiamond = 1 };

    struct GoodsInfo {
        int id = 0;
        int group = 0;
        std::string title;
        std::string content;
        int firstAmount = 0;
        int secondAmount = 0;
        int secondTextSwitch = 0;
        std::string secondText;
        int price = 0;      // fen
        int priceYuan = 0;  // price / 100
        std::string text1;
        std::string text2;
        int weight = 0;
        std::string requiredPlugin;
        std::string excludedPayPlugins;
        // No column fills it: 0, so the second amount is credited.
        unsigned char amountSwitch = 0;

        int creditedAmount() const { return amountSwitch ? firstAmount : secondAmount; }
        // The text the shop shows: the first text until the player's first charge of the day, then
        // the second one where its switch is on (else nothing).
        std::string getContent() const;
        // text1 and text2 hold the coin picture and the hot badge.
        const std::string& coinPicture() const { return text1; }
        const std::string& hotPicture() const { return text2; }
    };

    struct GoodsPayInfo {
        int id = 0;
        std::vector<std::string> payPlugins;
    };

    static GoodsManager* getInstance();
    ~GoodsManager();

    const std::map<int, std::vector<GoodsInfo>>& getGoodsInfos() const { return m_goods; }
    // The coin goods, or null when there are none.
    const std::vector<GoodsInfo>* getGoodsInfosByMoney() const;
    const GoodsInfo* getGoodsInfo(int id) const;
    const GoodsPayInfo* getGoodsPayInfos(int id) const;
    // A name not in the table is entered with 0.
    int getChargePlatformByPluginName(const std::string& name);
    std::string getPluginNameByChargePlatform(int id) const;
    // Only for the name "goods": the switched-off ids become the ":"-separated ids of value; the
    // goods table takes them into account at its next load.
    static void setGoodsDisableState(const std::string& name, const std::string& value);
    static const std::set<int>& getDisabledGoods();

    // The goods for a quick recharge of at least amount (and at least the VIP level's recommendation).
    const GoodsInfo* getSuitableInfoByCoin(long long amount, int type) const;
    // The cheapest coin goods costing at least yuan (the dearest when none does).
    const GoodsInfo* getSuitableInfo(int yuan) const;

    void reloadCfg();

private:
    GoodsManager();
    void loadCfg();
    // Goods of the group with the second-text switch 0, keyed by yuan price (a later one replaces).
    std::map<int, const GoodsInfo*> byYuan(int group) const;

    std::map<int, std::vector<GoodsInfo>> m_goods;
    std::map<int, GoodsPayInfo> m_payInfos;
    std::map<std::string, int> m_chargePlatforms;
    eng::ListenerId m_reloadListener = eng::kNoListener;
};
