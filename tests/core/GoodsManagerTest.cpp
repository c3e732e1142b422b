/*
 * Checks how goods rows and pay channel rows are loaded, filtered and sorted, and how a goods
 * entry is picked for a wanted price or amount. A case builds rows with row(), writes them and
 * reloads the singleton through load(), then queries it. Filters such as the disable list, plugin
 * names and pay type take effect at load time, so they must be set before a reload. Because these
 * settings sit in shared objects, the fixture clears them before and after a case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "core/PluginLoader.h"
#include "core/ServiceRegistry.h"
#include "engine/EventDispatcher.h"

namespace {

// id,group,title,content,amount1,amount2,switch,text2,price,t1,t2,weight,plugin,excluded
std::string row(int id, int group, int amount2, int price, int weight, const std::string& plugin = "",
                int textSwitch = 0, const std::string& excluded = "") {
    // row(1, 0, 100, 600, 5) gives "1,0,金币1,说明,0,100,0,,600,,,5,,", which is 14 fields. The empty
    // ones must stay, because the later columns are found by position.
    return std::to_string(id) + "," + std::to_string(group) + ",金币" + std::to_string(id) + ",说明,0," +
           std::to_string(amount2) + "," + std::to_string(textSwitch) + ",," + std::to_string(price) + ",,," +
           std::to_string(weight) + "," + plugin + "," + excluded + "\n";
}

class GoodsManagerTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ServiceRegistry::get().clear();
        GoodsManager::setGoodsDisableState("goods", "");
        PluginLoader::getInstance()->resetForTest();
    }
    // The goods are reloaded last, once the disable list and the plugin state are cleared. An
    // earlier reload would bake this case's switches into the singleton for the next user.
    void TearDown() override {
        ServiceRegistry::get().clear();
        GoodsManager::setGoodsDisableState("goods", "");
        CoreFixture::TearDown();
        PluginLoader::getInstance()->resetForTest();
        GoodsManager::getInstance()->reloadCfg();
    }
    // Both files are written on each call, so a channel table from an earlier load cannot linger.
    // The goods file name ends in 0, the pay type these cases run with unless they set another.
    GoodsManager* load(const std::string& goods, const std::string& channels = "") {
        write("res/config/GoodsInfo_v21200_0.csv", goods);
        write("res/config/PayChannelCfg.csv", channels);
        GoodsManager* m = GoodsManager::getInstance();
        m->reloadCfg();
        return m;
    }
    // A null list, which is what an empty group returns, becomes an empty vector and can be
    // compared like any other.
    static std::vector<int> ids(const std::vector<GoodsManager::GoodsInfo>* list) {
        std::vector<int> out;
        if (list)
            for (const auto& g : *list) out.push_back(g.id);
        return out;
    }
};

TEST_F(GoodsManagerTest, RowsAreSortedByWeightAndSkippedForWeightPluginOrSwitchOff) {
    setDeviceText("getPluginsName", "alipay_wxpay");
    // Row 3 falls out for its weight of 0, row 4 because qqpay is not among the device's plugins,
    // and the last for having three fields. The rest order by falling weight: 2 (9), 1 (5), 5 (2).
    auto* m = load("# goods\n" + row(1, 0, 100, 600, 5) + row(2, 0, 200, 1200, 9) + row(3, 0, 300, 1800, 0) +
                   row(4, 0, 400, 2400, 3, "qqpay") + row(5, 0, 500, 3000, 2, "alipay") +
                   row(6, 7, 10, 600, 1) + "7,0,short row\n");
    EXPECT_EQ(ids(m->getGoodsInfosByMoney()), (std::vector<int>{2, 1, 5}));
    ASSERT_EQ(m->getGoodsInfos().count(1), 1u);
    EXPECT_EQ(m->getGoodsInfos().at(1).front().id, 6);  // any non-zero group is the diamond group
    EXPECT_EQ(m->getGoodsInfo(1)->priceYuan, 6);
    EXPECT_EQ(m->getGoodsInfo(3), nullptr);

    GoodsManager::setGoodsDisableState("other", "1");
    // The ids are separated by colons, so this switches off goods 1 and 5 and leaves goods 2.
    GoodsManager::setGoodsDisableState("goods", "1:5");
    EXPECT_NE(m->getGoodsInfo(1), nullptr);  // only the next load takes it into account
    m->reloadCfg();
    EXPECT_EQ(ids(m->getGoodsInfosByMoney()), (std::vector<int>{2}));
}

TEST_F(GoodsManagerTest, PayPluginsPerGoodsLeaveOutExcludedAndGloballyDisabled) {
    setDeviceText("getPluginsName", "alipay_wxpay");
    setDeviceText("getUserPluginName", "ysdk");
    auto* m = load(row(1, 0, 100, 600, 5, "", 0, "wxpay") + row(2, 0, 100, 600, 4));
    // The user plugin ysdk is appended after the pay plugins. Goods 1 loses wxpay through the last
    // column of its own row.
    EXPECT_EQ(m->getGoodsPayInfos(1)->payPlugins, (std::vector<std::string>{"alipay", "ysdk"}));
    EXPECT_EQ(m->getGoodsPayInfos(2)->payPlugins, (std::vector<std::string>{"alipay", "wxpay", "ysdk"}));
    PluginLoader::getInstance()->AddGlobalDisablePayList({"alipay"}, true);
    m->reloadCfg();
    EXPECT_EQ(m->getGoodsPayInfos(1)->payPlugins, (std::vector<std::string>{"ysdk"}));
    EXPECT_EQ(m->getGoodsPayInfos(99), nullptr);
}

TEST_F(GoodsManagerTest, EqualYuanPricesKeepOnlyTheLaterGoodsInWeightOrder) {
    // 600 and 699 fen are both 6 yuan; 11 (weight 5) comes after 10 (weight 9).
    auto* m = load(row(10, 0, 90000, 600, 9) + row(11, 0, 60000, 699, 5) + row(12, 0, 120000, 1200, 1));
    // Goods 10 holds enough coins but lost its place to 11 at the same 6 yuan. 11 holds 60000,
    // short of 70000, so the pick moves on to 12.
    EXPECT_EQ(m->getSuitableInfoByCoin(70000, GoodsManager::kMoney)->id, 12);
    EXPECT_EQ(m->getSuitableInfoByCoin(50000, GoodsManager::kMoney)->id, 11);
    EXPECT_EQ(m->getSuitableInfo(6)->id, 11);
    EXPECT_EQ(m->getSuitableInfo(7)->id, 12);
    EXPECT_EQ(m->getSuitableInfo(100)->id, 12);  // none costs that much: the dearest
    EXPECT_EQ(m->getSuitableInfoByCoin(9999999, GoodsManager::kMoney)->id, 12);
}

TEST_F(GoodsManagerTest, QuickRechargeLooksForTheVipRecommendationWhenItIsLarger) {
    write("res/config/GoodsRecommendCfg.ini", "[vip2]\nmoney=50000\ndiamond=30\n");
    auto* m = load(row(1, 0, 30000, 300, 9) + row(2, 0, 50000, 500, 8) + row(3, 0, 80000, 800, 7) +
                   row(4, 0, 10, 100, 6, "", 1) + row(5, 1, 20, 600, 1) + row(6, 1, 40, 1200, 1));
    EXPECT_EQ(m->getSuitableInfoByCoin(20000, GoodsManager::kMoney)->id, 1);  // VIP 0: no section
    DataManager::getInstance()->setVipLv(2);
    // The amount looked for is the larger of the wanted 20000 and the recommended 50000, and an
    // exact match is enough. For 60000 the wanted amount wins, which gives goods 3 with 80000; for
    // diamonds 30 beats 1, which skips goods 5 with 20.
    EXPECT_EQ(m->getSuitableInfoByCoin(20000, GoodsManager::kMoney)->id, 2);
    EXPECT_EQ(m->getSuitableInfoByCoin(60000, GoodsManager::kMoney)->id, 3);
    EXPECT_EQ(m->getSuitableInfoByCoin(1, GoodsManager::kDiamond)->id, 6);
    // The level lives in another singleton that this fixture's own clean-up does not touch.
    DataManager::getInstance()->setVipLv(0);
}

TEST_F(GoodsManagerTest, SecondTextGoodsAndEmptyGroupsGiveNoPick) {
    // The row's text switch is 1, which bars it from being suggested although it is the sole goods
    // of its group.
    auto* m = load(row(1, 0, 100, 600, 9, "", 1));
    EXPECT_EQ(m->getSuitableInfoByCoin(1, GoodsManager::kMoney), nullptr);
    EXPECT_EQ(m->getSuitableInfo(1), nullptr);
    EXPECT_EQ(m->getSuitableInfoByCoin(1, GoodsManager::kDiamond), nullptr);
    m = load("");
    EXPECT_EQ(m->getGoodsInfosByMoney(), nullptr);
}

TEST_F(GoodsManagerTest, ChargePlatformsEnterUnknownNamesWithZero) {
    // The second alipay row overwrites code 7 with 8, and the two-field row is dropped, so code 3
    // has no name.
    auto* m = load("", "alipay,支付宝,1,7\nwxpay,微信,2,9\nalipay,支付宝,1,8\nbroken,3\n");
    EXPECT_EQ(m->getChargePlatformByPluginName("alipay"), 8);
    EXPECT_EQ(m->getPluginNameByChargePlatform(9), "wxpay");
    EXPECT_EQ(m->getPluginNameByChargePlatform(0), "");
    // Asking for an unknown name stores it with code 0. The order of these checks matters: before
    // this call code 0 has no name, afterwards it yields aaa.
    EXPECT_EQ(m->getChargePlatformByPluginName("aaa"), 0);
    EXPECT_EQ(m->getPluginNameByChargePlatform(0), "aaa");
    EXPECT_EQ(m->getPluginNameByChargePlatform(3), "");
}

TEST_F(GoodsManagerTest, UpdateOfThePayChannelFileReloadsTheGoodsToo) {
    auto* m = load(row(1, 0, 100, 600, 9), "alipay,a,b,7\n");
    write("res/config/GoodsInfo_v21200_0.csv", row(2, 0, 100, 600, 9));
    write("res/config/PayChannelCfg.csv", "alipay,a,b,8\n");
    // Without the purge the reload could answer from lookups cached before the files changed.
    eng::FileUtils::getInstance().purgeCachedEntries();
    auto& events = eng::EventDispatcher::getInstance();
    // Neither name is the full config/PayChannelCfg.csv, so goods 1 is still there.
    events.dispatchCustomEvent("update_file_succ",
                               std::vector<std::string>{"config/Other.csv", "PayChannelCfg"});
    EXPECT_NE(m->getGoodsInfo(1), nullptr);
    events.dispatchCustomEvent("update_file_succ", std::vector<std::string>{"config/PayChannelCfg.csv"});
    EXPECT_EQ(m->getGoodsInfo(1), nullptr);
    EXPECT_NE(m->getGoodsInfo(2), nullptr);
    EXPECT_EQ(m->getChargePlatformByPluginName("alipay"), 8);
}

TEST_F(GoodsManagerTest, GoodsFileFollowsPayTypeAndChannel) {
    setPayType(3);
    setDeviceText("getChannelId", "1001");
    write("res/config/GoodsInfo_v21200_0.csv", row(1, 0, 100, 600, 9));
    write("res/config/GoodsInfo_v21200_3.csv", row(3, 0, 100, 600, 9));
    auto* m = GoodsManager::getInstance();
    m->reloadCfg();
    EXPECT_NE(m->getGoodsInfo(3), nullptr);
    // Until this file exists the load settles for the pay type's file. Afterwards the one with the
    // channel id is used alone: the list holds 31 and no longer 3.
    write("res/config/GoodsInfo_v21200_3_1001.csv", row(31, 0, 100, 600, 9));
    eng::FileUtils::getInstance().purgeCachedEntries();
    m->reloadCfg();
    EXPECT_EQ(ids(m->getGoodsInfosByMoney()), (std::vector<int>{31}));
}

}  // namespace
