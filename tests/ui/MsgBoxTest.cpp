// The message box on the shipped layout: the panel and button row of each type, what each button
// tells the callback and when the box closes, background taps, one box per tag, the button rows
// of showMessageBox, the big-winner banner's threshold and the quick recharge shown once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/GoodsManager.h"
#include "core/ServiceRegistry.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "ui/MsgBoxUI.h"

namespace {

// Boxes are opened on a fresh running scene and judged from the node tree: which named panels
// show, what their labels say, and whether the scene still has a child of the box's tag. Most
// tests go through opened(), which tags the box 200, records callback indexes in a vector and runs
// one frame; button() then finds a widget in the panel on display and a simulated click presses
// it. A callback is heard during the click itself, while closing is checked after a further frame.
// The service registry is shared by the whole process, so it is emptied after each test.
class MsgBoxTest : public UiFixture {
protected:
    // The scene comes last because open() puts a box on the running scene, and the layout must be
    // installed before a box is created.
    void SetUp() override {
        UiFixture::SetUp();
        installShippedResources();
        scene_ = runScene();
    }
    // A test may leave a lambda in the registry that captures its own local counter by reference,
    // so the registry is emptied before anything could call it again.
    void TearDown() override {
        ServiceRegistry::get().clear();
        UiFixture::TearDown();
    }
    // A node that does not exist counts as not shown, so a false result does not prove that the
    // layout has the node.
    static bool shown(MsgBoxUI* box, const char* name) {
        eng::Node* n = NodeHelper::GetChildByNameRecursion(box, name);
        return n && n->isShow();
    }
    // The row narrows the search because a name such as Button_cancel occurs in both Panel_exit
    // and Panel_update. An empty row, or one that is not found, searches the whole panel on
    // display.
    static eng::ui::Button* button(MsgBoxUI* box, const char* row, const char* name) {
        eng::Node* r = *row ? NodeHelper::GetChildByNameRecursion(box->getCurShowTheme(), row) : nullptr;
        return NodeHelper::find<eng::ui::Button>(r ? r : box->getCurShowTheme(), name);
    }
    // The callback keeps the pointer, so the vector must outlive the box. The single frame lets
    // the opening end; before that a background tap is ignored.
    MsgBoxUI* opened(int type, std::vector<int>* pressed = nullptr) {
        MsgBoxUI* box = MsgBoxUI::create();
        box->setType(type);
        box->setTag(200);
        if (pressed) box->setButtonCallback([pressed](MsgBoxUI::ButtonIndex i) { pressed->push_back(i); });
        box->open();
        runFrames(1);
        return box;
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(MsgBoxTest, EachTypeShowsItsPanelAndItsRowOfButtons) {
    struct Case {
        int type;
        const char* panel;
        const char* row;
    };
    const char* rows[] = {"Panel_ok", "Panel_exit", "Panel_update"};
    // Types 0, 1, 5 and 6 share Panel_normal and differ only in the row, with 5 and 6 using the
    // same one. Type 12 has no panel, so its current theme is null.
    for (const Case& c :
         {Case{0, "Panel_normal", "Panel_ok"}, Case{1, "Panel_normal", "Panel_exit"},
          Case{2, "Panel_quick_charge", ""}, Case{3, "Panel_exit_confirm", ""},
          Case{4, "Panel_charge_box", ""}, Case{5, "Panel_normal", "Panel_update"},
          Case{6, "Panel_normal", "Panel_update"}, Case{7, "Panel_bigwinner_box", ""},
          Case{8, "Panel_loading", ""}, Case{9, "Panel_scene_select", ""}, Case{12, "", ""}}) {
        MsgBoxUI* box = MsgBoxUI::create();
        box->setType(c.type);
        EXPECT_EQ(box->getType(), c.type);
        // No frame is run after this, so the panel and row must be in place as soon as open()
        // returns.
        box->open();
        if (*c.panel) {
            // Fatal, because the next checks dereference the pointer.
            ASSERT_NE(box->getCurShowTheme(), nullptr) << c.type;
            EXPECT_EQ(box->getCurShowTheme()->getName(), c.panel) << c.type;
            EXPECT_TRUE(box->getCurShowTheme()->isShow()) << c.type;
        } else {
            EXPECT_EQ(box->getCurShowTheme(), nullptr) << c.type;
        }
        EXPECT_FALSE(shown(box, "Panel_mask"));
        if (std::string(c.panel) == "Panel_normal") {
            // Each row is compared with the expected one, so two rows showing at once fail as well
            // as a missing row.
            for (const char* row : rows)
                EXPECT_EQ(shown(box, row), std::string(row) == c.row) << c.type << row;
        }
        box->removeFromParent();
    }
}

TEST_F(MsgBoxTest, NamedButtonsTellTheirIndexAndEveryButtonClosesTheBox) {
    struct Case {
        int type;
        const char* row;
        const char* name;
        // The indexes the callback should hear, in order; empty for a button that closes the box
        // without telling anyone.
        std::vector<int> heard;
    };
    // The indexes are fixed numbers: 0 for ok, 1 for cancel, 2 for purchase and 4 for update.
    // Button_closepannel reports nothing, yet the box must still go.
    for (const Case& c : {Case{0, "Panel_ok", "Button_ok", {0}}, Case{1, "Panel_exit", "Button_cancel", {1}},
                          Case{5, "Panel_update", "Button_update", {4}}, Case{2, "", "Button_purchase", {2}},
                          Case{0, "", "Button_closepannel", {}}}) {
        std::vector<int> pressed;
        MsgBoxUI* box = opened(c.type, &pressed);
        eng::ui::Button* b = button(box, c.row, c.name);
        ASSERT_NE(b, nullptr) << c.name;
        ASSERT_TRUE(eng::ui::simulateClick(b)) << c.name;
        // Checked before the next frame, since the callback runs inside the click.
        EXPECT_EQ(pressed, c.heard) << c.name;
        runFrames(1);
        EXPECT_EQ(scene_->getChildByTag(200), nullptr) << c.name;
    }
    std::vector<int> pressed;
    MsgBoxUI* box = opened(0, &pressed);
    // With closing switched off the click still reports 0, but the box must survive the frame that
    // would have removed it.
    box->setCloseWhenClickButton(false);
    eng::ui::simulateClick(button(box, "Panel_ok", "Button_ok"));
    runFrames(1);
    EXPECT_EQ(pressed, (std::vector<int>{0}));
    EXPECT_EQ(scene_->getChildByTag(200), box);
}

TEST_F(MsgBoxTest, ABackgroundTapClosesOnlyOnceOpenedAndOnlyWhenAllowed) {
    const eng::Vec2 corner(5, 5);  // outside the box, inside the window
    MsgBoxUI* box = MsgBoxUI::create();
    box->setTag(200);
    // Opened by hand, because opened() would run the frame that ends the opening and the early tap
    // could not be tried.
    box->open();
    eng::TouchInjector::tap(corner);  // the opening has not ended yet
    runFrames(1);
    EXPECT_EQ(scene_->getChildByTag(200), box);
    eng::TouchInjector::tap(corner);
    runFrames(1);
    EXPECT_EQ(scene_->getChildByTag(200), nullptr);

    MsgBoxUI* inside = opened(0);
    eng::TouchInjector::tap(inside->getPosition() + eng::Vec2(-200, 0));  // on the panel, off its buttons
    runFrames(1);
    EXPECT_EQ(scene_->getChildByTag(200), inside);
    // Taken away so that the last part finds only its own box under tag 200.
    inside->removeFromParent();

    MsgBoxUI* kept = opened(0);
    kept->setCloseWhenClickBg(false);
    eng::TouchInjector::tap(corner);
    runFrames(1);
    EXPECT_EQ(scene_->getChildByTag(200), kept);
}

TEST_F(MsgBoxTest, ASecondCommonMessageReplacesTheFirst) {
    std::vector<int> pressed;
    MsgBoxUI* first = MsgBoxUI::showCommonMessage("一", "提示");
    // No frame passes between the two calls, so the replacement has to happen within the second
    // one.
    MsgBoxUI* second = MsgBoxUI::showCommonMessage(
        "二", "提示", [&pressed](MsgBoxUI::ButtonIndex i) { pressed.push_back(i); });
    int boxes = 0;
    // Each comparison adds 0 or 1, which counts the children carrying the common tag.
    for (eng::Node* child : scene_->getChildren()) boxes += child->getTag() == MsgBoxUI::kCommonTag;
    EXPECT_EQ(boxes, 1);
    // Only the address of the first box is compared; it has already left the scene.
    EXPECT_NE(first, second);
    EXPECT_EQ(scene_->getChildByTag(MsgBoxUI::kCommonTag), second);
    // A common message ignores background taps and hides its close button, so the user answers it
    // with the button in its row.
    EXPECT_FALSE(second->isCloseWhenClickBg());
    EXPECT_FALSE(shown(second, "Button_closepannel"));
    EXPECT_TRUE(shown(second, "Panel_content"));
    runFrames(1);
    eng::ui::simulateClick(button(second, "Panel_ok", "Button_ok"));
    EXPECT_EQ(pressed, (std::vector<int>{0}));
}

TEST_F(MsgBoxTest, MessageBoxButtonRowsFollowTheNumberOfTitles) {
    // One title selects the Panel_ok row and two select Panel_update. Titles are handed out in
    // order: the first to Button_ok or Button_update, the second to Button_cancel.
    MsgBoxUI* one = MsgBoxUI::showMessageBox("标题", "内容", {"好的"});
    EXPECT_TRUE(shown(one, "Panel_ok"));
    EXPECT_FALSE(shown(one, "Panel_update"));
    EXPECT_EQ(
        NodeHelper::find<eng::ui::Text>(button(one, "Panel_ok", "Button_ok"), "Label_title")->getString(),
        "好的");
    MsgBoxUI* two = MsgBoxUI::showMessageBox("标题", "内容", {"更新", "以后"});
    EXPECT_FALSE(shown(two, "Panel_ok"));
    EXPECT_TRUE(shown(two, "Panel_update"));
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(button(two, "Panel_update", "Button_update"), "Label_title")
                  ->getString(),
              "更新");
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(button(two, "Panel_update", "Button_cancel"), "Label_title")
                  ->getString(),
              "以后");
}

TEST_F(MsgBoxTest, TheBigWinnerBannerShowsFromTenThousandCoinsAndOneAtATime) {
    MsgBoxUI::BigWinnerInfo info;
    info.vipLevel = 3;
    info.name = "玩家";
    // One coin below the threshold, so no banner is made although show is set.
    info.coins = 9999;
    info.show = true;
    EXPECT_EQ(MsgBoxUI::createBigWinnerBox(&info), nullptr);
    info.coins = 10000;
    MsgBoxUI* banner = MsgBoxUI::createBigWinnerBox(&info);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getTag(), MsgBoxUI::kBigWinnerTag);
    // The label counts in ten thousands: 10000 / 10000 gives "1".
    EXPECT_EQ(NodeHelper::find<eng::ui::TextAtlas>(banner, "AtlasLabel_coin")->getString(), "1");
    EXPECT_EQ(NodeHelper::find<eng::ui::TextAtlas>(banner, "AtlasLabel_vip")->getString(), "3");
    info.coins = 50000;
    // While a banner is up, a further call returns that same banner and leaves its text alone, so
    // the label still reads "1" and not a figure for 50000.
    EXPECT_EQ(MsgBoxUI::createBigWinnerBox(&info), banner);
    EXPECT_EQ(NodeHelper::find<eng::ui::TextAtlas>(banner, "AtlasLabel_coin")->getString(), "1");
    runSeconds(4.6);
    EXPECT_EQ(scene_->getChildByTag(MsgBoxUI::kBigWinnerTag), nullptr);  // faded in, stayed, faded out
    // The coins are still 50000 and no banner is up, so only the cleared show flag can cause the
    // null.
    info.show = false;
    EXPECT_EQ(MsgBoxUI::createBigWinnerBox(&info), nullptr);
}

TEST_F(MsgBoxTest, TheRechargeShortcutPressesTheRunningScenesRechargeButton) {
    int pressed = 0;
    auto* purchase = eng::ui::Button::create();
    // alertMall() finds the button in the running scene by this name, so the name and the scene's
    // tag decide whether it is pressed.
    purchase->setName("Button_purchase");
    purchase->setContentSize(eng::Size(10, 10));
    purchase->addClickEventListener([&pressed](eng::Ref*) { ++pressed; });
    scene_->addChild(purchase);
    MsgBoxUI::alertMall();
    EXPECT_EQ(pressed, 0);  // not the hall
    scene_->setTag(SceneTag::kHall);
    MsgBoxUI::alertMall();
    EXPECT_EQ(pressed, 1);
    scene_->setTag(SceneTag::kShark);
    MsgBoxUI::alertMall();  // the rooms press "Button_recharge"
    EXPECT_EQ(pressed, 1);
}

TEST_F(MsgBoxTest, TheQuickRechargeBoxIsOpenedOnceAndPaysForItsGoods) {
    std::filesystem::copy(
        std::string(HC_RES_DIR) + "/config", roots_.dir() + "res/config",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Cached file lookups are dropped before the reload, so that the goods are read from the files
    // just copied.
    eng::FileUtils::getInstance().purgeCachedEntries();
    GoodsManager::getInstance()->reloadCfg();
    config("enable_uiconfig_ini,0\nenable_uiconfig_cvs,0\nmax_toast_num,5\n");
    int paid = 0;
    // Counts payments instead of making any; the captured counter is local, which is why
    // TearDown() clears the registry.
    ServiceRegistry::get().hall.pay = [&paid](const GoodsManager::GoodsInfo&) { ++paid; };
    MsgBoxUI* box = MsgBoxUI::showQuickRechargeMsgBox(50000, GoodsManager::kMoney);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTag(), MsgBoxUI::kQuickRechargeTag);
    // A second request, even for a larger amount, gets the box that is already open.
    EXPECT_EQ(MsgBoxUI::showQuickRechargeMsgBox(90000, GoodsManager::kMoney), box);
    runFrames(1);
    eng::ui::Button* purchase = button(box, "", "Button_purchase");
    ASSERT_NE(purchase, nullptr);
    EXPECT_TRUE(purchase->isShow());
    EXPECT_TRUE(eng::ui::simulateClick(purchase));
    EXPECT_EQ(paid, 1);
}

}  // namespace
