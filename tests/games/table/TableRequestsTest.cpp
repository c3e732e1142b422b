// The exchange shop's three requests with their loading locks, the reel slot's spin request, and the
// three-card table's toast frame while it is up.
#include <gtest/gtest.h>

#include <filesystem>

#include "games/table/CReelSlotMessageHandler.h"
#include "games/table/ExchangeUi.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/TableScenes.h"
#include "support/LinkCapture.h"

namespace {

// Requests are sent by direct calls and read back from the captured link by command, length and
// body, while LoadingUI is asked for a lock named after the sending method. The slot request takes
// no arguments: it reads the CReelSlotDataManager singleton, which must be filled before the send
// and is reset around the test. The toast frame test needs resources and a notification node
// before its scene runs.
class TableRequestsTest : public linktest::LinkCaptureFixture {};

TEST_F(TableRequestsTest, TheShopsHistoryAndLogRequestsAreBareHeadsEachUnderALockOfItsName) {
    runScene();
    ExchangeUi* shop = ExchangeUi::create();
    ASSERT_NE(shop, nullptr);
    shop->sendGetSaleHisMessage();
    shop->sendQueryBuyLogMessage();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->cmd, 2100);
    // A length equal to the head size shows that no body follows.
    EXPECT_EQ(sent[0]->length, CSProto::kHeadSize);
    EXPECT_EQ(sent[1]->cmd, 2102);
    EXPECT_EQ(sent[1]->length, CSProto::kHeadSize);
    LoadingUI* lock = LoadingUI::GetInstance();
    EXPECT_EQ(lock->getLocks().size(), 2u);
    // One frame of no time has passed: both still hold their whole 10 s.
    EXPECT_EQ(lock->getRemaining("sendGetSaleHisMessage"), 10000);
    EXPECT_EQ(lock->getRemaining("sendQueryBuyLogMessage"), 10000);
    // 39 steps of 0.25 s make 9.75 s, and 0.25 is exact in binary, so no rounding creeps in. The
    // locks hold until the last step completes 10 s, and then the LoadingUI instance itself is
    // gone.
    runSeconds(9.75, 0.25f);
    EXPECT_TRUE(LoadingUI::hasInstance());
    runSeconds(0.25, 0.25f);
    EXPECT_FALSE(LoadingUI::hasInstance());
}

TEST_F(TableRequestsTest, APurchaseCarriesTheGoodsTheCountAndTheContactUnderItsLock) {
    runScene();
    ExchangeUi* shop = ExchangeUi::create();
    shop->sendDoBuyMessage(31, 2, "13800000000");
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 2101);
    const auto& body = sent[0]->Body<CSProto::CMD_ITEMSTORE_DOBUYCS>();
    EXPECT_EQ(body.goodsId, 31);
    EXPECT_EQ(body.count, 2);
    EXPECT_EQ(body.contact.len, 12);  // the text and its terminating zero
    // Building the string from the bare pointer relies on the terminating zero counted above.
    EXPECT_EQ(std::string(body.contact.data), "13800000000");
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("sendDoBuyMessage"), 10000);
}

TEST_F(TableRequestsTest, ASpinSaysWhetherItIsFreeWithTheLinesAndTheStakePerLineOfTheStore) {
    using Data = CReelSlotDataManager;
    Data* store = Data::GetInstance();
    store->ResetDataManger();
    struct Case {
        int freeSpins;
        int64_t lines;
        uint8_t expectedFlag, expectedLines;
    };
    // Only the low byte of the line count travels.
    for (const Case& c : {Case{3, 9, 1, 9}, Case{0, 9, 0, 9}, Case{0, 0x119, 0, 0x19}}) {
        // Three free spins give flag 1, since the count itself is not sent. A line count of 0x119
        // (281) leaves as 0x19 (25).
        store->SetData(Data::FreePlayCount, c.freeSpins);
        store->SetData(Data::LineCount, c.lines);
        store->SetData(Data::LineBet, 500);
        CReelSlotMessageHandler::SendPlayOneRoundMessage();
        auto sent = sentPackets();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->cmd, 2001);
        const auto& body = sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>();
        EXPECT_EQ(body.freeSpin, c.expectedFlag);
        EXPECT_EQ(body.lines, c.expectedLines);
        EXPECT_EQ(body.stake, 500);
    }
    store->ResetDataManger();
}

TEST_F(TableRequestsTest, TheThreeCardTableGivesToastsItsFrameOnlyWhileItIsUp) {
    std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                          std::filesystem::copy_options::recursive);
    // File lookups cached before the copy could hide the files just put in place.
    eng::FileUtils::getInstance().purgeCachedEntries();
    eng::Node* top = eng::Node::create();
    // The node belongs to no scene, so it is entered by hand.
    top->onEnter();
    director()->setNotificationNode(top);
    ThreeCardsScene* table = ThreeCardsScene::create();
    director()->runWithScene(table);
    runFrames(1, 0.f);
    EXPECT_EQ(ToastUI::getInstance()->getImgType(), 1);
    director()->replaceScene(eng::Scene::create());
    // A frame must run after the replacement before the old table is left and the type returns to
    // 0.
    runFrames(1, 0.f);
    EXPECT_EQ(ToastUI::getInstance()->getImgType(), 0);
}

}  // namespace
