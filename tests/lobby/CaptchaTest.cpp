// The picture-phrase captcha: shuffles, picks and the digest sent, the verdict table, new puzzles,
// and the pictures fetched from a loopback HTTP server.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "core/DataManager.h"
#include "engine/HttpClient.h"
#include "engine/Random.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "lobby/VerifyCodeUI.h"
#include "peers/TestHttpServer.h"
#include "support/LinkCapture.h"
#include "support/Pump.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {

// Runs the captcha dialog on a real scene against a fixed puzzle of four target words and eight
// candidates. Taps go in through onVerifyInputEvent and server packets through inject, while
// results are read back from the dialog, DataManager, the visible message box and sentPackets. The
// picture server must be started before the puzzle is built, because the puzzle carries an address
// on it. Time moves through runSeconds and runFrames, so a test decides whether it looks during a
// shuffle or after it. Calling sentPackets also takes away what was queued, so a bare call clears
// earlier packets before the step under test.
class CaptchaTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        // The port must be known before http_.url is used for the puzzle below, so a failed start
        // ends the setup here.
        ASSERT_GT(http_.start(), 0);
        for (const char* file :
             {"publish/VerifyCodeUi.csb", "publish/MsgBoxUi_1_new.csb", "publish/LoadingUi.csb",
              "publish/UI_new/loading.png", "publish/verifyCode/ver_code_box0.png",
              "publish/verifyCode/ver_code_box1.png", "publish/verifyCode/ver_code_box2.png"})
            copyBundled(file);
        // Lines have the form key,"text". The %d places are filled from the puzzle, so with
        // changeNumber 3 the limit text reads "3 changes a day".
        std::string texts =
            "verifycode_load_tip,\"loading the captcha\"\nverifycode_commit_tip,\"checking\"\n"
            "alert_title,\"Note\"\nverifycode_award,\"win %d coins\"\n"
            "verifycode_changelimit_tip,\"%d changes a day\"\n"
            "verifycode_changecode_tip,\"%d left, change?\"\nverifycode_task,\"tap in order\"\n";
        // Seven distinct texts, "verdict 0" to "verdict 6", let a test tell from the box alone
        // which result code chose it.
        for (int code = 0; code <= 6; ++code)
            texts += "verifycode_result_tip" + std::to_string(code) + ",\"verdict " + std::to_string(code) +
                     "\"\n";
        writeTexts(texts);
        // Resetting comes before the puzzle is stored, so that leftovers of an earlier test go and
        // the new puzzle stays.
        DataManager::getInstance()->resetForTest();
        DataManager::getInstance()->setVerifyCodeGameData(puzzle(http_.url("/pic/")));
        scene_ = runScene();
    }
    // Also called by hand in the middle of the verdict test, so it must leave things ready for
    // another SetUp. The scene goes first, while the server and the data its nodes may use still
    // exist, and the base class is torn down last.
    void TearDown() override {
        director()->reset();
        http_.stop();
        DataManager::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
    }

    // Builds the puzzle that tests then vary: pass changeAllowed 0 to have a new puzzle refused.
    // The value-initialised data starts both word counts at 0, which the filling loops depend on.
    static CSProto::PhraseGameData puzzle(const std::string& base, int changeAllowed = 1) {
        CSProto::PhraseGameData data{};
        data.pictureBase.Assign(base.c_str());
        data.award = 500;
        data.changeNumber = 3;
        data.changeAllowed = static_cast<uint8_t>(changeAllowed);
        // The post-increment both picks the slot and raises the count, so four words end in slots
        // 0 to 3 with a count of 4. The part before the underscore becomes the picture's folder.
        for (const char* w : {"a_water", "a_fire", "b_wood", "b_gold"})
            data.targets.items[data.targets.count++].word.Assign(w);
        // The first four words are pieces of a phrase with a known MD5 and lack an underscore, so
        // they have no picture address. The space in "age " belongs to the word. The x_ words do
        // have addresses.
        for (const char* w : {"age ", "st", "mess", "dige", "x_1", "x_2", "x_3", "x_4"})
            data.candidates.items[data.candidates.count++].word.Assign(w);
        return data;
    }

    // Returns null when creation fails; otherwise the dialog belongs to the scene and the caller
    // gets a plain pointer. The 0.7 seconds let the opening pass, so that input is enabled on
    // return. Closing is counted in closed_, which shows a second close as well as a missing one.
    VerifyCodeUI* openDialog() {
        VerifyCodeUI* ui = VerifyCodeUI::create();
        if (!ui) return nullptr;
        ui->setName("VerifyCodeUI");
        scene_->addChild(ui, 106);
        ui->open();
        ui->setCloseCallback([this] { ++closed_; });
        runSeconds(0.7);
        return ui;
    }
    // Taps bottom item i and lets its shuffle finish.
    void tap(VerifyCodeUI* ui, int i) {
        ui->onVerifyInputEvent(i);
        runSeconds(0.7);
    }
    // Looks at the scene's direct children and keeps the last visible box, so when several are up
    // the later child wins. Returns null when none is visible, which the tests also use to check
    // that a box has gone.
    MsgBoxUI* lastBox() {
        MsgBoxUI* box = nullptr;
        for (eng::Node* child : scene_->getChildren())
            if (auto* b = dynamic_cast<MsgBoxUI*>(child); b && b->isVisible()) box = b;
        return box;
    }
    // Gives the box half a second before the click and two frames after it for the reaction to
    // run. A failed ASSERT here returns from this helper alone; the calling test is marked failed
    // but carries on.
    void pressOk(MsgBoxUI* box) {
        runSeconds(0.5);
        auto* ok = NodeHelper::find<eng::ui::Widget>(box, "Button_ok");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(eng::ui::simulateClick(ok));
        runFrames(2);
    }
    // Plays the server's reply to a commit: command 1912 carries the digest on the way out and the
    // result on the way back.
    void verdict(int result) {
        CSProto::packs answer{};
        answer.cmd = 1912;
        answer.Body<CSProto::CMD_CHINESEPHRASE_FINALCOMMITSC>().result = static_cast<uint8_t>(result);
        inject(answer);
    }
    // The background picture tells a target slot's state: ver_code_box0 is still waiting,
    // ver_code_box2 is the next to be filled and ver_code_box1 already has its pick.
    static std::string bgOf(eng::Node* item) {
        return NodeHelper::find<eng::ui::ImageView>(item, "item_bg")->getFileName();
    }

    peers::TestHttpServer http_;
    eng::Scene* scene_ = nullptr;
    int closed_ = 0;
};

TEST_F(CaptchaTest, EachShuffleKeepsThePositionsAPermutationAndTapsDuringItAreIgnored) {
    // With a fixed seed the three shuffles come out the same on each run, so the check that
    // something moved does not depend on luck.
    eng::Random::seed(7);
    VerifyCodeUI* ui = openDialog();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->getBottomItems().size(), 8u);
    // Collects places without saying which item holds which, so the set stays equal under a
    // shuffle. Being a multiset, it would still differ if two items landed on one spot and left
    // another empty.
    auto positions = [&] {
        std::multiset<std::pair<float, float>> out;
        for (eng::Node* item : ui->getBottomItems()) out.insert({item->getPositionX(), item->getPositionY()});
        return out;
    };
    const auto start = positions();
    EXPECT_EQ(start.size(), 8u);
    EXPECT_TRUE(ui->isInputEnabled());
    bool moved = false;
    for (int round = 0; round < 3; ++round) {
        // Places by item index before the tap, needed to check the reported order against where
        // items really went.
        auto before = std::vector<eng::Vec2>();
        for (eng::Node* item : ui->getBottomItems()) before.push_back(item->getPosition());
        ui->onVerifyInputEvent(round);
        // Three frames are enough to be inside the shuffle, well short of the 0.7 seconds given
        // for its end.
        runFrames(3);
        EXPECT_FALSE(ui->isInputEnabled());
        ui->onVerifyInputEvent(7);  // mid-shuffle: ignored
        runSeconds(0.7);
        EXPECT_TRUE(ui->isInputEnabled());
        // Counts one pick for the round, which proves that the tap on item 7 was dropped and not
        // queued for later.
        EXPECT_EQ(ui->getPickCount(), round + 1);
        EXPECT_EQ(positions(), start);
        std::array<int, 8> order = ui->getLastShuffle();
        std::array<int, 8> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // Sorting must give 0 to 7 once each; a repeated or missing index would show here.
        EXPECT_EQ(sorted, (std::array<int, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
        for (int k = 0; k < 8; ++k) {
            // Item k ends where item order[k] stood before. If order[0] is 3, item 0 now stands in
            // item 3's former place.
            EXPECT_EQ(ui->getBottomItems()[k]->getPosition(), before[order[k]]);
            // A shuffle may leave an item where it was, so movement is required over the three
            // rounds together and not of a single item or round.
            if (order[k] != k) moved = true;
        }
    }
    EXPECT_TRUE(moved);
    // Picks hold item indexes and not screen places: the taps were on items 0, 1 and 2, and the
    // shuffles in between must not change that.
    EXPECT_EQ(ui->getPicks()[0], 0);
    EXPECT_EQ(ui->getPicks()[1], 1);
    EXPECT_EQ(ui->getPicks()[2], 2);
    // Three picks are one short of a full answer, so no commit may have gone out yet.
    EXPECT_TRUE(sentPackets().empty());
}

TEST_F(CaptchaTest, TheFourthTapSendsTheDigestOfTheChosenWordsInTapOrderWithoutAShuffle) {
    VerifyCodeUI* ui = openDialog();
    const auto& top = ui->getTopItems();
    ASSERT_EQ(top.size(), 4u);
    // Before the first tap slot 0 is marked as next and slot 1 as waiting. After two taps slots 0
    // and 1 are filled, and the mark and its flag have moved on to slot 2.
    EXPECT_EQ(bgOf(top[0]), "publish/verifyCode/ver_code_box2.png");
    EXPECT_EQ(bgOf(top[1]), "publish/verifyCode/ver_code_box0.png");
    tap(ui, 2);
    tap(ui, 0);
    EXPECT_EQ(bgOf(top[0]), "publish/verifyCode/ver_code_box1.png");
    EXPECT_EQ(bgOf(top[1]), "publish/verifyCode/ver_code_box1.png");
    EXPECT_EQ(bgOf(top[2]), "publish/verifyCode/ver_code_box2.png");
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(top[2], "item_selectedflag")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(top[1], "item_selectedflag")->isVisible());
    tap(ui, 3);
    sentPackets();  // the picture reports, if any
    // Calls the dialog directly instead of tap, because tap would run 0.7 seconds and hide what is
    // checked next: input off at once, no shuffle started and the full lock time still left.
    ui->onVerifyInputEvent(1);
    EXPECT_FALSE(ui->isInputEnabled());
    EXPECT_EQ(ui->getBottomItems()[0]->getNumberOfRunningActions(), 0u);  // no shuffle
    auto sent = sentPackets();
    std::vector<const CSProto::packc*> commits;
    // Picture reports may be queued beside the commit, so the count is taken over command 1912
    // alone.
    for (auto& p : sent)
        if (p->cmd == 1912) commits.push_back(p.get());
    ASSERT_EQ(commits.size(), 1u);
    // The length is given as 32 when the text is made, since the digest is a fixed field of hex
    // digits and need not end in a zero.
    const auto& digest = commits[0]->Body<CSProto::CMD_CHINESEPHRASE_FINALCOMMITCS>().digest;
    // "mess" + "age " + "dige" + "st" = "message digest", the RFC 1321 example.
    EXPECT_EQ(std::string(digest.data, 32), "f96b697d7cb7938d525a2f31aaf161d0");
    // No frame has run since the commit, so the lock still has its whole 10000.
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("onVerifyCompletedEvent"), 10000);
    EXPECT_EQ(LoadingUI::GetInstance()->getText(), "checking");
}

TEST_F(CaptchaTest, TheSameChoiceMayBeTakenMoreThanOnce) {
    // As the server sends it, the word's length counts its terminating zero; the zero is no part
    // of the answer.
    CSProto::PhraseGameData data = puzzle(http_.url("/pic/"));
    // The explicit length 5 keeps the zero in the view; made from the bare literal, the view would
    // stop after "mess" and the case would test nothing.
    data.candidates.items[2].word.Assign(std::string_view("mess\0", 5));
    DataManager::getInstance()->setVerifyCodeGameData(data);
    VerifyCodeUI* ui = openDialog();
    // Three taps on the same item, with the fourth made directly below. Shuffles move the item on
    // screen, but its index still stands for the same word.
    for (int i = 0; i < 3; ++i) tap(ui, 2);
    sentPackets();
    ui->onVerifyInputEvent(2);
    auto sent = sentPackets();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()->cmd, 1912);
    // MD5 of "messmessmessmess"
    EXPECT_EQ(ui->answerDigest(), peers::TestHttpServer::md5Hex("messmessmessmess"));
}

TEST_F(CaptchaTest, EachVerdictShowsItsTextStoresTheStateAndRunsItsReaction) {
    for (int code = 0; code <= 6; ++code) {
        SCOPED_TRACE(code);
        // Verdicts 1 and 2 log the player out, so the rounds for codes 2 and 3 begin by rebuilding
        // the whole fixture. The other rounds go on with the same connection.
        if (!dispatcher()->getConnector().isAuthenticated()) {
            TearDown();
            SetUp();
        }
        closed_ = 0;
        VerifyCodeUI* ui = openDialog();
        // Verdict 6 takes the dialog off the scene, which could free it. This reference keeps it
        // alive for the checks that read it afterwards.
        eng::RefPtr<VerifyCodeUI> keep(ui);
        for (int i : {4, 5, 6, 7}) tap(ui, i);
        sentPackets();
        verdict(code);
        runFrames(1);
        EXPECT_EQ(DataManager::getInstance()->getVerifyCodeState(), code);
        // The answer must lift the commit's loading lock before the box is dealt with.
        EXPECT_FALSE(LoadingUI::hasInstance());
        MsgBoxUI* box = lastBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getRichContent(), "verdict " + std::to_string(code));
        // With background taps ignored, the button is the one way on shown here, and the verdict's
        // reaction is checked after it is pressed.
        EXPECT_FALSE(box->isCloseWhenClickBg());
        pressOk(box);
        auto sent = sentPackets();
        // Read after the button press, since the logout is the reaction to codes 1 and 2.
        const bool loggedOut = !dispatcher()->getConnector().isAuthenticated();
        EXPECT_EQ(loggedOut, code == 1 || code == 2);
        // Code 4 asks for a new puzzle with command 1911. The empty check comes first because
        // back() needs at least one packet.
        EXPECT_EQ(!sent.empty() && sent.back()->cmd == 1911, code == 4);
        runSeconds(0.7);  // the shuffle of a fresh start
        // Four picks were made, so a count of 0 with input enabled means the dialog started over,
        // as code 5 alone should make it do.
        EXPECT_EQ(ui->getPickCount() == 0 && ui->isInputEnabled(), code == 5);
        // Without the hall's coin display the success just closes the dialog.
        runFrames(2);
        EXPECT_EQ(closed_, code == 6 ? 1 : 0);
        EXPECT_EQ(ui->getParent() == nullptr, code == 6);
        if (ui->getParent()) ui->removeFromParent();
        // The request sent for code 4 leaves its loading lock standing; left alone, it would fail
        // the hasInstance check in the next round.
        if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock("sendChangeVerifyCodeMsg");
        while (MsgBoxUI* b = lastBox()) b->removeFromParent();
    }
}

TEST_F(CaptchaTest, ASuccessFliesTheRewardToTheHallCoinsAndClosesAfterTheCountUp) {
    // The hall's coin picture and label are stood in for by bare nodes with these names. Their
    // presence is what makes the success path animate instead of closing straight away, as it does
    // in the verdict test.
    auto* coinfg = eng::ui::ImageView::create();
    coinfg->setName("Image_coinfg");
    scene_->addChild(coinfg);
    auto* label = eng::ui::Text::create();
    label->setName("Label_coin");
    scene_->addChild(label);
    DataManager::getInstance()->setCoin(10500);
    VerifyCodeUI* ui = openDialog();
    ui->showVerifySuccessAnim();
    // The close must fall between 0.5 and 1.1 seconds after the start: still open here, closed
    // exactly once after the next 0.6.
    runSeconds(0.5);
    EXPECT_EQ(closed_, 0);
    runSeconds(0.6);
    EXPECT_EQ(closed_, 1);
    // Formatting the expected amount with the same helper leaves the coin format itself out of
    // this test.
    auto* expected = eng::ui::Text::create();
    NodeHelper::updateCoin(expected, false, 0.f, 10500, 10500);
    EXPECT_EQ(label->getString(), expected->getString());
    // No action may still run on the label, so the count-up has ended on its final value by the
    // time the dialog has closed.
    EXPECT_EQ(label->getNumberOfRunningActions(), 0u);
}

TEST_F(CaptchaTest, ANewPuzzleIsRefusedWhenNotAllowedAndOtherwiseAskedForAfterConfirming) {
    DataManager::getInstance()->setVerifyCodeGameData(puzzle(http_.url("/pic/"), 0));
    VerifyCodeUI* ui = openDialog();
    sentPackets();
    ui->requestChangeVerifyCode(true);
    MsgBoxUI* box = lastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRichContent(), "verdict 3");
    pressOk(box);
    EXPECT_TRUE(sentPackets().empty());
    runSeconds(0.5);
    EXPECT_EQ(lastBox(), nullptr);

    // The same open dialog now accepts the request, so the permission is read from DataManager
    // when asked and not kept from opening.
    DataManager::getInstance()->setVerifyCodeGameData(puzzle(http_.url("/pic/"), 1));
    ui->requestChangeVerifyCode(true);
    box = lastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRichContent(), "3 left, change?");
    EXPECT_TRUE(sentPackets().empty());
    pressOk(box);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1911);
    // A length equal to the head size means the request carries no body.
    EXPECT_EQ(sent[0]->length, CSProto::kHeadSize);
    EXPECT_EQ(LoadingUI::GetInstance()->getText(), "loading the captcha");

    // A refusal changes nothing.
    DataManager::getInstance()->setVerifyCodeState(9);
    CSProto::packs answer{};
    answer.cmd = 1911;
    // A reference into the packet: the later writes to body change answer itself, which is then
    // injected a second time.
    auto& body = answer.Body<CSProto::CMD_CHINESEPHRASE_REFRESHSC>();
    body.result = 2;
    body.captcha = puzzle("http://127.0.0.1:1/other/");
    inject(answer);
    EXPECT_FALSE(LoadingUI::hasInstance());
    EXPECT_EQ(DataManager::getInstance()->getVerifyCodeState(), 9);
    EXPECT_EQ(std::string(DataManager::getInstance()->getVerifyCodeGameData().pictureBase.View()),
              http_.url("/pic/"));
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->getRichContent(), "verdict 2");
    lastBox()->removeFromParent();

    // A granted one replaces the puzzle and starts over; the reward and change texts stay.
    tap(ui, 1);
    // One pick has just been made, so the count of 0 checked below can come only from starting
    // over. Result 0 is also stored as the state, replacing the marker 9.
    body.result = 0;
    body.captcha.award = 9999;
    inject(answer);
    EXPECT_EQ(DataManager::getInstance()->getVerifyCodeState(), 0);
    EXPECT_EQ(DataManager::getInstance()->getVerifyCodeGameData().award, 9999);
    EXPECT_EQ(ui->getPickCount(), 0);
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(ui, "limit_tips")->getString(), "3 changes a day");
}

TEST_F(CaptchaTest, PicturesAreFetchedAndAFailedOneIsReportedOnlyWhenItsWordExists) {
    // The folder is the word's part before the underscore, so a_water is looked for under /pic/a/.
    http_.setFile("/pic/a/a_water.png", bundled("publish/UI_new/loading.png"));
    http_.setFile("/pic/b/b_wood.png", bundled("publish/verifyCode/ver_code_box0.png"));
    CSProto::PhraseGameData data = puzzle(http_.url("/pic/"));
    // Lowering the count is enough to drop the last two; their words stay in the array but must
    // not be used.
    data.candidates.count = 6;  // items 6 and 7 have no word
    DataManager::getInstance()->setVerifyCodeGameData(data);
    VerifyCodeUI* ui = openDialog();
    sentPackets();
    ui->initUiByServerData();
    // Every other picture fails: a_fire and b_gold (404), the four candidates without "_" (no
    // address), x_1 and x_2 (404); items 6 and 7 send nothing.
    std::vector<std::pair<int32_t, std::string>> reports;
    // Waits for eight reports and for no pending request: two targets, four candidates without an
    // address and two that get 404. Replies still under way could otherwise add a report after the
    // check.
    ASSERT_TRUE(eng::test::pumpUntil(
        [&] {
            for (auto& p : sentPackets()) {
                if (p->cmd != 1913) continue;
                const auto& body = p->Body<CSProto::CMD_CHINESEPHRASE_PICNOTFOUNDCS>();
                reports.emplace_back(body.failure, std::string(body.word.word.data));
            }
            return reports.size() >= 8 && eng::HttpClient::getInstance().pendingCount() == 0;
        },
        10000, 0.f));
    runFrames(3, 0.f);
    // The extra frames give a ninth report time to appear, and none may.
    for (auto& p : sentPackets()) EXPECT_NE(p->cmd, 1913);
    // Replies arrive in no fixed order, so both lists are compared sorted by code and then by
    // word. Code 0 stands for a word without an address, 404 for the server's status.
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, std::string>>{{0, "age "},
                                                                     {0, "dige"},
                                                                     {0, "mess"},
                                                                     {0, "st"},
                                                                     {404, "a_fire"},
                                                                     {404, "b_gold"},
                                                                     {404, "x_1"},
                                                                     {404, "x_2"}}));
    auto* shown = NodeHelper::find<eng::ui::ImageView>(ui->getTopItems()[0], "item_img");
    // A fetched picture is shown from a file in the writable folder named after its slot, and
    // stands upright. The failed one below keeps the loading picture and its running action.
    EXPECT_EQ(shown->getFileName(),
              eng::FileUtils::getInstance().getWritablePath(true) + "TopCodeImage_0.png");
    EXPECT_EQ(shown->getRotation(), 0.f);
    auto* failed = NodeHelper::find<eng::ui::ImageView>(ui->getTopItems()[1], "item_img");
    EXPECT_EQ(failed->getFileName(), "publish/UI_new/loading.png");
    EXPECT_GT(failed->getNumberOfRunningActions(), 0u);
}

TEST_F(CaptchaTest, PictureAddressesNeedOneUnderscoreAndEncodeTheWord) {
    // The address is base, prefix, slash, whole word and ".png"; without exactly one underscore it
    // is empty. Prefix and word are percent-encoded byte by byte as UTF-8, so one Chinese
    // character gives three escapes. A slash inside a word becomes %2F and therefore cannot add a
    // folder level.
    struct Case {
        const char* word;
        const char* url;
    } cases[] = {
        {"ab_cd", "http://h/p/ab/ab_cd.png"},
        {"abcd", ""},
        {"a_b_c", ""},
        {"", ""},
        {"水_火", "http://h/p/%E6%B0%B4/%E6%B0%B4_%E7%81%AB.png"},
        {"a b_../x", "http://h/p/a%20b/a%20b_..%2Fx.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(VerifyCodeUI::getImageUrl("http://h/p/", c.word), c.url) << c.word;
}

}  // namespace
