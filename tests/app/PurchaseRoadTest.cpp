// A prepaid-card purchase end to end: the app as start-up wires it, logged in against the test
// gateway on loopback, buys goods 101; the order names the prepaid card, the form sends the card,
// the accepted card is reported, and the credit notices fill the payment-success dialog and the
// player's coins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "RoadFixture.h"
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

class PurchaseRoadTest : public RoadFixture {
protected:
    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }
};

TEST_F(PurchaseRoadTest, APrepaidCardOrderIsPaidReportedCreditedAndShown) {
    startApp();
    loginWith(scriptFile("purchase_prepaid.txt"));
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
