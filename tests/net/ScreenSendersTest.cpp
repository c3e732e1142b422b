// Senders the screens use, at the packet level: texts cut to one byte under their capacity with the
// terminating zero counted, and a bet list above its capacity dropped rather than cut.
#include <gtest/gtest.h>

#include "support/LinkCapture.h"

namespace {

class ScreenSendersTest : public linktest::LinkCaptureFixture {};

TEST_F(ScreenSendersTest, PointsExchangeTextsAreCutBelowTheirCapacityAndCountTheirZero) {
    MsgHelper::SendSXUnion("", std::string(300, 'a'), "0123456789ABCDEF0123456789ABCDEF");
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    const auto& body = sent[0]->Body<CSProto::CMD_SHANXI_POINTS_EXCHANGECS>();
    EXPECT_EQ(body.dialogText.len, 1);  // an empty text is its zero alone
    EXPECT_EQ(body.account.len, 128);
    EXPECT_EQ(std::string(body.account.data), std::string(127, 'a'));
    EXPECT_EQ(body.passwordDigest.len, 33);
}

TEST_F(ScreenSendersTest, ABetListAboveItsCapacityIsDroppedNotCut) {
    int ids[11];
    long long amounts[11];
    for (int i = 0; i < 11; ++i) {
        ids[i] = i + 1;
        amounts[i] = 1;
    }
    MsgHelper::SendBetOnLottery(ids, amounts, 11, 1, 5);
    EXPECT_TRUE(sentPackets().empty());
    MsgHelper::SendBetOnLottery(ids, amounts, 10, 1, 5);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_LOTTERY_BET_ONCS>().bets.count, 10);
    EXPECT_TRUE(TalkingDataHelper::getInstance()->isLogin());
}

TEST_F(ScreenSendersTest, TaskRequestsCarryThePageAndTheTaskId) {
    MsgHelper::SendTaskQueryPageMsg(3);
    MsgHelper::SendGetTaskAwardMsg(-2);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->cmd, 500);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_TASK_LISTCS>().page, 3);
    EXPECT_EQ(sent[1]->cmd, 501);
    EXPECT_EQ(sent[1]->Body<CSProto::CMD_GET_TASK_AWARDCS>().taskId, -2);
    EXPECT_EQ(sent[1]->seq, sent[0]->seq + 1);
}

}  // namespace
