// The pieces the rooms and tables share: the scrolling banner's one-line-at-a-time run over
// its queue, the chat list's cap and follow scroll, and the shop opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ServiceRegistry.h"
#include "engine/Clock.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "games/room/ChatPanels.h"
#include "games/room/ShopOpener.h"
#include "support/EngineFixture.h"

namespace {

// Gives each test a running scene with a hidden 400 by 40 panel on it. The two pointers are only
// borrowed: nothing here frees them.
class ChatPanelsTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        panel = eng::ui::Layout::create();
        panel->setContentSize(eng::Size(400, 40));
        panel->setVisible(false);
        scene->addChild(panel);
    }
    eng::Scene* scene = nullptr;
    eng::ui::Layout* panel = nullptr;
};

TEST_F(ChatPanelsTest, TheBannerRunsOneLineAtATimeAtItsSpeedAndHidesAfterTheLast) {
    room::ChatQueues<std::string> queues;
    std::vector<std::pair<std::string, double>> started;
    // The factory reports the line's width through its second argument, here 100 per character,
    // and returns null for a line it cannot show. Only lines that yield a node are logged with
    // their start time.
    room::ScrollBanner<std::string> banner(queues, [&](const std::string& line, float& width) -> eng::Node* {
        if (line == "unshowable") return nullptr;
        started.emplace_back(line, eng::Clock::monotonic());
        width = static_cast<float>(line.size()) * 100.f;
        auto* node = eng::Node::create();
        node->setName(line);
        return node;
    });
    banner.setPanel(panel);
    banner.show("a");  // 100 wide: the panel's 400 over 80 a second, 5 s
    EXPECT_TRUE(panel->isVisible());
    ASSERT_NE(panel->getChildByName("a"), nullptr);
    EXPECT_EQ(panel->getChildByName("a")->getPositionX(), 400);
    banner.show("unshowable");
    // Both durations fit the larger of panel width and line width, divided by 80: 400 / 80 = 5 s
    // and 800 / 80 = 10 s.
    banner.show("bbbbbbbb");  // 800 wide: 10 s
    // The running line is not counted, while the unshowable one is: it is dropped only when its
    // turn comes.
    EXPECT_EQ(queues.bannersQueued(), 2u);
    runSeconds(2.5);
    EXPECT_NEAR(panel->getChildByName("a")->getPositionX(), 400 - 2.5 * 100, 3);  // (400 + 100) / 5 s
    runSeconds(2.6);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, "bbbbbbbb");
    // The unshowable line costs no time: the second shown line starts as the first one's 5 s end.
    EXPECT_NEAR(started[1].second - started[0].second, 5.0, 0.05);
    EXPECT_EQ(panel->getChildByName("a"), nullptr);
    EXPECT_EQ(queues.bannersQueued(), 0u);
    // The long line starts near 5.0 s and ends near 15.0 s; the clock reaches 14.9 s here and 15.2
    // s after the next run.
    runSeconds(9.8);
    EXPECT_TRUE(panel->isVisible());
    runSeconds(0.3);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(queues.bannerBusy());
}

TEST_F(ChatPanelsTest, TheChatListKeepsItsCapAndFollowsTheNewestLine) {
    auto* list = eng::ui::ListView::create();
    list->setContentSize(eng::Size(200, 100));
    scene->addChild(list);
    room::ChatListFeeder feeder;
    feeder.add(eng::ui::Layout::create());  // no list yet: nothing
    EXPECT_EQ(feeder.size(), 0);
    feeder.setList(list, 5, 20);
    feeder.add(nullptr);
    EXPECT_EQ(feeder.size(), 0);
    // Eight items meet a cap of 5, so the three oldest go and tags 3 to 7 remain.
    for (int i = 0; i < 8; ++i) {
        auto* item = eng::ui::Layout::create();
        item->setContentSize(eng::Size(200, 30));
        item->setTag(i);
        feeder.add(item);
        runFrames(1);
    }
    EXPECT_EQ(feeder.size(), 5);
    EXPECT_EQ(list->getItems().front()->getTag(), 3);
    EXPECT_EQ(list->getItems().back()->getTag(), 7);
    // Five items of 30 need at least 150 in a list 100 high, so the last one shows only after
    // scrolling; the frames give that scroll time to finish.
    runFrames(10);
    EXPECT_EQ(list->getInnerContainer()->getPositionY(), 0);  // the newest line in view
}

}  // namespace

namespace {

// The hall services are shared by the whole process, so the fixture swaps in its own and puts the
// saved copy back. The replacements capture this and must not outlive the test.
class ShopOpenerTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        saved = ServiceRegistry::get().hall;
        auto& hall = ServiceRegistry::get().hall;
        hall.createMallUI = [this]() -> eng::Node* {
            ++made;
            return eng::Node::create();
        };
        hall.getNeedPayChannel = [this] { return needChannel; };
        hall.setChannelCode = [this](const char* code) { codes.push_back(code); };
    }
    void TearDown() override {
        ServiceRegistry::get().hall = saved;
        EngineFixture::TearDown();
    }
    HallServices saved;
    int made = 0;
    int needChannel = 1;
    std::vector<std::string> codes;
};

TEST_F(ShopOpenerTest, TheShopIsMadeOnceInItsHostAtItsPlaceAndSellsUnderTheRoomsCode) {
    eng::Scene* scene = runScene();
    auto* panel = eng::Node::create();
    panel->setContentSize(eng::Size(300, 200));
    scene->addChild(panel);
    // The place expected is the middle of the host: half the window for the scene, (150, 100) for
    // the 300 by 200 panel.
    struct Case {
        eng::Node* host;
        room::ShopPlacement placement;
        eng::Vec2 at;
    } cases[] = {
        {scene,
         {scene, 2, 100, -1, true},
         eng::Vec2(director()->getWinSize().width / 2, director()->getWinSize().height / 2)},
        {panel, {panel, 2, 0, 9, false}, eng::Vec2(150, 100)},
    };
    for (const auto& c : cases) {
        made = 0;
        codes.clear();
        eng::Node* shop = room::openShop(c.placement);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getParent(), c.host);
        EXPECT_EQ(shop->getName(), "Panel_mall");
        EXPECT_EQ(shop->getPosition(), c.at);
        EXPECT_EQ(shop->getLocalZOrder(), c.placement.zOrder);
        if (c.placement.tag >= 0) {
            EXPECT_EQ(shop->getTag(), c.placement.tag);
        }
        shop->setVisible(false);
        EXPECT_EQ(room::openShop(c.placement), shop);  // reused, shown again
        EXPECT_TRUE(shop->isVisible());
        EXPECT_EQ(made, 1);
        // The code is set on each opening, reuse included: two openings give two entries though
        // the shop was made once.
        EXPECT_EQ(codes, (std::vector<std::string>{"009", "009"}));
    }
    needChannel = 0;
    codes.clear();
    room::openShop({panel});
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(room::openShop({nullptr}), nullptr);
}

}  // namespace
