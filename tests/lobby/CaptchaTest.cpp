// The captcha dialog's three requests as they leave it, with their loading locks.
#include <gtest/gtest.h>

#include "core/ServiceRegistry.h"
#include "lobby/VerifyCodeUI.h"
#include "support/LinkCapture.h"

namespace {

class CaptchaTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::Scene* scene = runScene();
        ui_ = VerifyCodeUI::create();
        ASSERT_NE(ui_, nullptr);
        scene->addChild(ui_, 100);
        CSProto::PhraseGameData captcha{};
        for (const char* w : {"water", "fire", "wood", "gold"})
            captcha.targets.items[captcha.targets.count++].word.Assign(w);
        for (const char* w : {"age ", "st", "mess", "dige", "x", "y", "z", "w"})
            captcha.candidates.items[captcha.candidates.count++].word.Assign(w);
        ui_->setCaptcha(captcha);
    }
    VerifyCodeUI* ui_ = nullptr;
};

TEST_F(CaptchaTest, ANewCaptchaIsAskedForWithABareHeadUnderItsLockWhichTheAnswerReleases) {
    ui_->sendChangeVerifyCodeMsg();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1911);
    EXPECT_EQ(sent[0]->length, CSProto::kHeadSize);
    ASSERT_TRUE(LoadingUI::hasInstance());
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("sendChangeVerifyCodeMsg"), 10000);
    EXPECT_EQ(LoadingUI::GetInstance()->getText(), "loading the captcha");

    CSProto::packs answer{};
    answer.cmd = 1911;
    answer.Body<CSProto::CMD_CHINESEPHRASE_REFRESHSC>().captcha.targets.count = 4;
    inject(answer);
    EXPECT_FALSE(LoadingUI::hasInstance());
}

TEST_F(CaptchaTest, TheFourthPickSendsTheLowercaseDigestOfThePickedWordsInPickOrder) {
    for (int index : {2, 0, 3}) ui_->pickCandidate(index);
    ui_->onVerifyCompletedEvent();  // three picks: nothing yet
    EXPECT_TRUE(sentPackets().empty());
    ui_->pickCandidate(1);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1912);
    const auto& digest = sent[0]->Body<CSProto::CMD_CHINESEPHRASE_FINALCOMMITCS>().digest;
    // "mess" + "age " + "dige" + "st" = "message digest", the RFC 1321 example.
    EXPECT_EQ(digest.len, 33);
    EXPECT_EQ(std::string(digest.data, 32), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(digest.data[32], '\0');
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("onVerifyCompletedEvent"), 10000);
    EXPECT_EQ(LoadingUI::GetInstance()->getText(), "checking");
}

TEST_F(CaptchaTest, AFailedTargetPictureIsReportedWithItsWordAndOtherPicturesAreNot) {
    eng::Node* picture = eng::Node::create();
    picture->retain();  // frames pass below
    for (int tag : {9999, 5, 10004, 10009}) {
        picture->setTag(tag);
        ui_->onCodeImageDownloadFailEvent(picture, 7);
    }
    EXPECT_TRUE(sentPackets().empty());
    picture->setTag(20002);  // 20002 % 10000 = 2, the third target word
    ui_->onCodeImageDownloadFailEvent(picture, 404);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1913);
    const auto& body = sent[0]->Body<CSProto::CMD_CHINESEPHRASE_PICNOTFOUNDCS>();
    EXPECT_EQ(body.failure, 404);
    EXPECT_EQ(body.word.word.len, 5);  // "wood" and its terminating zero
    EXPECT_EQ(std::string(body.word.word.data), "wood");
    picture->release();
}

}  // namespace
