// A prepaid-card purchase end to end: the app as start-up wires it, logged in against the test
// gateway on loopback, buys goods 101; the order names the prepaid card, the form sends the card,
// the accepted card is reported, and the credit notices fill the payment-success dialog and the
// player's coins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "AppFixture.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "hall/Iap19PayUI.h"
#include "hall/PayManager.h"
#include "hall/PaySuccUI.h"
#include "lobby/HallScene.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "platform/AnalyticsSink.h"
#include "ui/LoadingUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

class PurchaseRoadTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        std::filesystem::create_directories(dir_ + "res");
        std::filesystem::copy(
            std::string(HC_RES_DIR) + "/config", dir_ + "res/config",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy(
            std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        write("res/config/Config.csv", "max_toast_num,5\n");
        GameConfig::getInstance()->reloadCfg();
        MsgHelper::resetForTest();
        MsgDispatcher::getInstance()->resetForTest();
        ToastUI::resetForTest();
        LoadingUI::resetForTest();
        platform::AnalyticsSink::getInstance().clearRecords();
    }
    void TearDown() override {
        MsgDispatcher::getInstance()->resetForTest();
        gateway_.stop();
        PayManager::getInstance()->resetForTest();
        DataManager::getInstance()->resetForTest();
        MsgHelper::resetForTest();
        ToastUI::resetForTest();
        LoadingUI::resetForTest();
        BuildGameUiType = CurrentGameUiType = 5;
        AppFixture::TearDown();
        GameConfig::getInstance()->reloadCfg();
    }
    static bool waitFor(const std::function<bool()>& pred, int maxFrames = 2000000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            eng::Director::getInstance()->step(0.f);
            if (i % 64 == 63) std::this_thread::yield();
        }
        return pred();
    }
    int countOf(int gameCmd) const {
        int n = 0;
        for (const auto& r : gateway_.received()) n += r.gameCmd == gameCmd;
        return n;
    }
    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }
    peers::TestGateway gateway_;
};

TEST_F(PurchaseRoadTest, APrepaidCardOrderIsPaidReportedCreditedAndShown) {
    AppDelegate* app = AppDelegate::onLibraryLoaded();
    AppDelegate::registerServices();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    runFrames(1);
    CommonMsgHelper::getInstance()->resetForTest();
    PayManager::getInstance()->resetForTest();
    peers::GatewayScript script;
    std::string error;
    ASSERT_TRUE(
        script.loadFile(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/purchase_prepaid.txt", error))
        << error;
    script.install(gateway_);
    ASSERT_TRUE(gateway_.start());
    MsgDispatcher::getInstance()->setUrl(gateway_.url());
    DataManager* player = DataManager::getInstance();
    player->resetForTest();
    player->setAuthChannel(0);
    player->setAuthAccount("guest-1");
    player->setAuthToken("T");
    player->setAccUniqKey("U");
    MsgHelper::SendLoginMsg();
    ASSERT_TRUE(waitFor([] { return running() && running()->getTag() == SceneTag::kHall; }));
    ASSERT_TRUE(waitFor([] { return DataManager::getInstance()->getCoin() == 12345678; }));

    PayManager::getInstance()->pay(101, "alipay");
    Iap19PayUI* form = nullptr;
    ASSERT_TRUE(waitFor([&] {
        form = dynamic_cast<Iap19PayUI*>(NodeHelper::GetChildByConditionRecursion(
            running(), [](eng::Node* n) { return dynamic_cast<Iap19PayUI*>(n) != nullptr; }));
        return form != nullptr;
    }));
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("pay"), 0);
    form->getCardNumberField()->setString("12345678901234567");
    form->getCardPasswordField()->setString("123456789012345678");
    ASSERT_TRUE(form->confirm());
    ASSERT_TRUE(waitFor([this] { return countOf(1602) == 1; }));
    EXPECT_EQ(countOf(1604), 1);
    ASSERT_TRUE(waitFor([] { return DataManager::getInstance()->getCoin() == 12415678; }));
    ASSERT_TRUE(waitFor([] { return PaySuccUI::getInstance()->getParent() != nullptr; }));
    EXPECT_EQ(PaySuccUI::getInstance()->getPaySucc().totalCoin, 70000);
    EXPECT_EQ(platform::AnalyticsSink::getInstance().recordsOf("onChargeSuccess").size(), 1u);
    EXPECT_TRUE(PayManager::getInstance()->getSuccOrderIds().empty());
    EXPECT_TRUE(PayManager::getInstance()->getRequestOrderIds().empty());
}

}  // namespace
