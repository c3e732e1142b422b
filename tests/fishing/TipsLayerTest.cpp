// The tip box's messages and button, the ranking board's rows, and the scrolling banner's queue and
// timing on the fake clock.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "FishingFixture.h"
#include "engine/Label.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/ui/TipsLayer.h"

namespace fishing::test {
namespace {

// The text is parsed into the document's own memory, so it may be a temporary. A parse error is
// not reported here; badly formed text would show up later as a banner that behaves oddly.
rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

// Gives each test a running scene at a fixed design size of 450 by 800. The size is set before the
// scene is made, so positions and scroll distances do not depend on the machine.
class TipsLayerTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
        scene = runScene();
    }
    eng::Scene* scene = nullptr;
};

// The least purchase is set before the box is created, so 250 is already in place whenever message
// 8 is put together.
TEST_F(TipsLayerTest, MessagesComeFromTheTextTableAndTheLeastPurchaseFillsMessageEight) {
    SystemConst::getInstance()->m_setting.buyCoinMin = 250;
    TipsLayer* tips = TipsLayer::create(false);
    EXPECT_EQ(tips->getMessage(0), "        与服务器断开连接        是否重新连接");
    EXPECT_EQ(tips->getMessage(8), "        购买失败            最少购买250炮弹~");
    EXPECT_EQ(tips->getMessage(11), "        无法连接服务器        请检查网络");
    // Showing goes by the same message numbers as getMessage, up to 11 here; 12 has no text and
    // must leave the label empty instead of keeping message 7.
    tips->showCloseTip(7);
    EXPECT_EQ(tips->getShownText(), "        现在不是押注时间              请在押注时间投放筹码噢~");
    tips->showCloseTip(12);  // none: an empty box
    EXPECT_EQ(tips->getShownText(), "");
}

// While the first box is up, the second showTips must neither replace it nor change its number, so
// it still reads 9. Pressing the button clears both the flag and the pointer, and without that the
// later tip 6 could not appear. The first box is not used after its press, because it may have
// removed itself.
TEST_F(TipsLayerTest, ASecondTipWhileOneIsUpShowsNothingAndTheButtonClearsTheFlag) {
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    gc->showTips(9);
    TipsLayer* first = gc->m_tipsLayer;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), scene);
    gc->showTips(6);
    EXPECT_EQ(gc->m_tipsLayer, first);
    EXPECT_EQ(first->getTip(), 9);
    first->onButton();
    EXPECT_FALSE(sc->m_tipUp);
    EXPECT_EQ(gc->m_tipsLayer, nullptr);
    gc->showTips(6);
    ASSERT_NE(gc->m_tipsLayer, nullptr);
    EXPECT_EQ(gc->m_tipsLayer->getTip(), 6);
}

// One table row is one press of the button. The message number, and for message 0 also the login
// type, decide what the press does beyond hiding the box.
TEST_F(TipsLayerTest, ButtonActionsByMessage) {
    SystemConst* sc = SystemConst::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    struct Row {
        int tip;
        int loginType;
        bool tipFlagAfter;
        bool initPosted;  // a new connection asked for ("Init" job)
    };
    const Row rows[] = {
        {0, 0, false, false},  // reconnects the worker (none here) and clears the flag
        {0, 2, true, false},   // login type 2: neither
        {5, 0, false, true},   // logs in again
        {11, 0, true, false},  // only closes
        {3, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tip);
        sc->m_setting.loginType = row.loginType;
        // The flags are raised and the job queue emptied before the press, so what is read
        // afterwards comes from this row and not from the one before.
        sc->m_tipUp = true;
        sc->m_treasurePanelOpen = true;
        gc->clearJobs();
        TipsLayer* tips = TipsLayer::create(false);
        scene->addChild(tips);
        tips->showCloseTip(row.tip);
        tips->onButton();
        EXPECT_FALSE(tips->isVisible());
        EXPECT_EQ(tips->getParent(), scene);  // kept: made without remove-on-close
        EXPECT_EQ(sc->m_tipUp, row.tipFlagAfter);
        // Message 5 is the one row that also closes the treasure panel, as logging in again starts
        // the scene over; the others leave it open.
        EXPECT_EQ(sc->m_treasurePanelOpen, row.tip != 5);
        bool init = false;
        // The queue is drained to its end even after an Init job is found, so nothing is left for
        // the next row.
        while (auto job = gc->takeJob()) {
            if ((*job)["jobType"] == "Init") init = true;
        }
        EXPECT_EQ(init, row.initPosted);
        if (row.tip == 5) {
            EXPECT_EQ(gc->m_sceneState, 1);
        }
        // The button just hides a box made this way, so it has to be taken out by hand or the
        // boxes would pile up in the scene.
        tips->removeFromParent();
    }
}

TEST_F(TipsLayerTest, RankingRowsSkipNullNamesAndTakeTheirRankColour) {
    TopsLayer* board = TopsLayer::create();
    scene->addChild(board);
    GameCenter* gc = GameCenter::getInstance();
    // The board reads its rows from this shared document when upDate is called. The second entry
    // has the text "null" as its name, not a JSON null.
    gc->m_topBoard.Parse(R"([{"name":"甲乙丙丁戊己庚","num":"900"},{"name":"null","num":"5"},
                            {"name":"c","num":"70"},{"name":"d","num":"1"},{"name":"e","num":"2"},
                            {"name":"f","num":"9"}])");
    board->upDate();
    EXPECT_EQ(board->nameLabel(0)->getString(), "1.甲乙...");  // cut to its display width
    EXPECT_EQ(board->amountLabel(0)->getString(), "900金币");
    // A skipped entry leaves its row blank and does not move the later ones up: "c" is third in
    // the list and stays in row 2 with the number 3.
    EXPECT_EQ(board->nameLabel(1)->getString(), "");
    EXPECT_EQ(board->amountLabel(1)->getString(), "");
    EXPECT_EQ(board->nameLabel(2)->getString(), "3.c");
    EXPECT_EQ(board->nameLabel(4)->getString(), "5.e");
    EXPECT_EQ(board->nameLabel(2)->getColor(), eng::Color3B(0, 255, 0));
    EXPECT_EQ(board->amountLabel(4)->getColor(), eng::Color3B(255, 0, 255));
    EXPECT_EQ(TopsLayer::getColor(6), eng::Color3B(0, 0, 0));
}

TEST_F(TipsLayerTest, ALoneNoticeScrollsFourTimesThenGoes) {
    BGTipsAround* banner = BGTipsAround::create();
    scene->addChild(banner);
    banner->addMessage(json(R"({"chat_type":0,"content":"恭喜"})"));
    // A show starts the label back at the right; one can start in the frame the last one ended.
    int shows = 0;
    // The start value lies far to the left of any real position, so a show that is already running
    // in the first frame is counted too.
    float lastX = -1e9f;
    // At sixty frames a second this is one minute. Four crossings of about 8 seconds take 32,
    // which leaves room for a fifth to be caught if the banner did not stop.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        director()->step(kFrameDt);
        const float x = banner->label()->getPositionX();
        // The label moves left while it scrolls, so a step to the right of more than one unit
        // means a new show. Waiting for isScrolling to turn false would miss a show that starts in
        // the frame the last one ended.
        if (banner->isScrolling() && x > lastX + 1) ++shows;
        lastX = x;
    }
    EXPECT_EQ(shows, 4);
    EXPECT_EQ(banner->queued(), 0u);
    EXPECT_FALSE(banner->label()->isVisible());
    EXPECT_EQ(banner->label()->getString(), "恭喜");
}

TEST_F(TipsLayerTest, ALongQueueScrollsFasterUntilFiveOrFewerWait) {
    BGTipsAround* banner = BGTipsAround::create();
    scene->addChild(banner);
    // The raw string stops inside the open content value; the number and the closing quote
    // complete it, giving n0 to n11.
    for (int i = 0; i < 12; ++i) banner->addMessage(json(R"({"content":"n)" + std::to_string(i) + "\"}"));
    EXPECT_EQ(banner->queued(), 10u);  // taken while at most nine wait
    // Seven waiting: the first crosses in 5 s with six left, the next in 8 s.
    for (int taken = 0; taken < 3; ++taken) {  // three shown at once, none arriving
        // DoAround takes a message and CBFunc ends its show without any frames passing, which
        // brings the queue from 10 to 7 with no scroll time spent.
        banner->DoAround();
        banner->CBFunc();
    }
    auto scrollSeconds = [&] {
        banner->DoAround();
        EXPECT_TRUE(banner->isScrolling());
        int frames = 0;
        // The limit of 20 seconds ends the loop if a scroll never finishes, and the time check
        // then fails instead of the test hanging.
        while (banner->isScrolling() && frames < 60 * 20) {
            director()->step(kFrameDt);
            ++frames;
        }
        return frames / 60.0;
    };
    ASSERT_EQ(banner->queued(), 7u);
    // The speed follows from what is left after the message is taken: 7 becomes 6, which is more
    // than five, so it is fast; 6 becomes 5, so the next is slow. The tolerance is three frames.
    EXPECT_NEAR(scrollSeconds(), 5.0, 0.05);
    EXPECT_EQ(banner->queued(), 6u);
    EXPECT_NEAR(scrollSeconds(), 8.0, 0.05);  // five left
    EXPECT_NEAR(scrollSeconds(), 8.0, 0.05);
    banner->onRemoveSchedule();
    EXPECT_FALSE(banner->isScheduled(BGTipsAround::kScheduleKey));
}

}  // namespace
}  // namespace fishing::test
