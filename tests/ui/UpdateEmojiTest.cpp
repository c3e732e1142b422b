// The update-progress dialog fed by download-status events (half done, a total of 0, more received
// than the total, short events) and the emoji picker: its pages for the shipped pictures, typing a
// tag into a field within its maximum length, the delete cell and its size from the keyboard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DeviceManager.h"
#include "core/GameText.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"
#include "ui/EmojiUI.h"
#include "ui/NodeHelper.h"
#include "ui/UpdateResUI.h"

namespace {

// The tests run the update dialog and the emoji picker on the project's own resources, in a scene
// with a fixed 640 by 1136 design size. The dialog is driven from outside by custom events
// carrying numbers, or by its setters, and read back through the labels and bar of its current
// panel. The picker is driven by injected touches and by the keyboard height held in the device
// manager, and read back through its cells and the text field it types into. That height and the
// touch state are global, so they are reset before and after each test.
class ResFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The picker's full width and its greatest height are checked against these numbers.
        director()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXACT_FIT);
        ASSERT_TRUE(roots_.openOver("hc_uppanels_", std::string(HC_RES_DIR) + "/"));
        eng::UserDefault::getInstance().reset();
        // The texts are loaded after the roots are open, so that they come from this test's
        // resources.
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        DM::DeviceManager::getInstance()->setIMEHeight(0);
        eng::TouchInjector::reset();
        scene_ = runScene();
    }
    void TearDown() override {
        DM::DeviceManager::getInstance()->setIMEHeight(0);
        eng::TouchInjector::reset();
        eng::UserDefault::getInstance().reset();
        roots_.close();
        EngineFixture::TearDown();
    }
    eng::test::TempRoots roots_;
    eng::Scene* scene_ = nullptr;
};

class UpdateResUITest : public ResFixture {
protected:
    // The search stays inside the current panel, because both panels have labels of the same name.
    // A missing label gives a readable string, so the comparison fails with its name instead of
    // crashing.
    std::string label(UpdateResUI* ui, const char* name) {
        auto* text = NodeHelper::find<eng::ui::Text>(ui->getCurrentPanel(), name);
        return text ? text->getString() : "<missing " + std::string(name) + ">";
    }
    float bar(UpdateResUI* ui) {
        auto* loading = NodeHelper::find<eng::ui::LoadingBar>(ui->getCurrentPanel(), "ProgressBar_update");
        // A missing bar gives -1, which matches none of the expected percentages.
        return loading ? loading->getPercent() : -1.f;
    }
    // The numbers are, in order, bytes received, bytes in total and seconds left. They travel as a
    // vector of int64_t, the payload type the dialog reads.
    static void status(std::vector<int64_t> values) {
        eng::EventDispatcher::getInstance().dispatchCustomEvent(UpdateResUI::kStatusEvent, std::move(values));
    }
};

TEST_F(UpdateResUITest, DownloadStatusEventsWriteThePercentTimeLeftKilobytesAndTheBar) {
    UpdateResUI* ui = UpdateResUI::create(UpdateResUI::UP_APK);
    ASSERT_NE(ui, nullptr);
    scene_->addChild(ui);
    EXPECT_EQ(ui->getCurrentPanel()->getName(), "Panel_updaeapk");
    EXPECT_TRUE(ui->getCurrentPanel()->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(ui, "Panel_updaesence")->isVisible());
    // Before any event the labels already show zeros rather than the layout's own texts.
    EXPECT_EQ(label(ui, "Label_leftcontent"), "已完成0%");
    EXPECT_EQ(label(ui, "Label_hint"), "0/0KB");
    // The package title goes into its panel as rich text.
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(ui->getCurrentPanel(), "Panel_title")->getChildrenCount(),
              1u);

    // One event and the texts expected from it; the bar has its own field because it keeps the
    // fraction that the label cuts off.
    struct Case {
        const char* name;
        std::vector<int64_t> values;
        const char* left;
        const char* right;
        const char* hint;
        float bar;
    };
    // Percent and kilobytes are cut, not rounded: 1000 of 3000 gives 33%, and 1000 / 1024 and 3000
    // / 1024 give 0 and 2. A total of 0 counts as 0%, and the percentage stays within 0 to 100,
    // while negative seconds are shown as they are. Sizes too large for 32 bits stop at
    // 2147483647, so both sides read 2097151 KB and the result is 100%.
    const std::vector<Case> cases = {
        {"half", {512000, 1024000, 30}, "已完成50%", "剩余30秒", "500/1000KB", 50},
        {"a third, truncated", {1000, 3000, 7}, "已完成33%", "剩余7秒", "0/2KB", 100.f / 3},
        {"total of 0", {4096, 0, 5}, "已完成0%", "剩余5秒", "4/0KB", 0},
        {"more than the total", {3072, 2048, 0}, "已完成100%", "剩余0秒", "3/2KB", 100},
        {"negative", {-5, 2048, -1}, "已完成0%", "剩余-1秒", "0/2KB", 0},
        {"beyond 32 bits",
         {int64_t(1) << 40, int64_t(1) << 41, 1},
         "已完成100%",
         "剩余1秒",
         "2097151/2097151KB",
         100},
    };
    for (const Case& c : cases) {
        status(c.values);
        EXPECT_EQ(label(ui, "Label_leftcontent"), c.left) << c.name;
        EXPECT_EQ(label(ui, "Label_rightcontent"), c.right) << c.name;
        EXPECT_EQ(label(ui, "Label_hint"), c.hint) << c.name;
        // The wait outlasts the bar's movement, so its final value is read.
        runSeconds(0.15);
        EXPECT_NEAR(bar(ui), c.bar, 0.01) << c.name;
    }
    // The bar moves over 0.1 s.
    status({0, 100, 0});
    // The bar is first brought to rest at 0, so that the next event starts a movement from a known
    // place.
    runSeconds(0.15);
    status({50, 100, 0});
    // Two frames are less than the movement takes, so the bar must be strictly between its ends;
    // the later 0.1 s completes it.
    runFrames(2);
    EXPECT_GT(bar(ui), 0.f);
    EXPECT_LT(bar(ui), 50.f);
    runSeconds(0.1);
    EXPECT_FLOAT_EQ(bar(ui), 50.f);
    // An event with fewer than three numbers changes nothing.
    status({10, 100});
    status({});
    // A payload of another type has to be ignored as well, leaving the 50 of 100 from the last
    // full event.
    eng::EventDispatcher::getInstance().dispatchCustomEvent(UpdateResUI::kStatusEvent, std::string("90"));
    EXPECT_EQ(ui->getCurUpdatedBytes(), 50);
    EXPECT_EQ(label(ui, "Label_leftcontent"), "已完成50%");
}

TEST_F(UpdateResUITest, TheResourcePanelIsLeftToItsCallerAndClosingRemovesTheDialog) {
    UpdateResUI* ui = UpdateResUI::create(UpdateResUI::UP_SENCE);
    ASSERT_NE(ui, nullptr);
    scene_->addChild(ui);
    EXPECT_EQ(ui->getCurrentPanel()->getName(), "Panel_updaesence");
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(ui, "Panel_updaeapk")->isVisible());
    EXPECT_EQ(label(ui, "Label_title"), GameText::getInstance()->getText("updateresui_upsence_title"));
    // Download events are the package dialog's only.
    status({50, 100, 3});
    EXPECT_EQ(label(ui, "Label_leftcontent"), "");
    // Here the caller writes the progress itself, in any wording it likes, since the event above
    // left the label empty.
    ui->setLText("0/?");
    // With false the bar jumps instead of moving, so it can be read without running a frame.
    ui->setProcessbar(40, false);
    EXPECT_EQ(label(ui, "Label_leftcontent"), "0/?");
    EXPECT_FLOAT_EQ(bar(ui), 40.f);
    int closed = 0;
    ui->setCloseCalback([&] { ++closed; });
    ui->close();
    // The callback has run once by the time close() returns, while the dialog's removal is checked
    // only after two more frames.
    EXPECT_EQ(closed, 1);
    runFrames(2);
    EXPECT_EQ(scene_->getChildByName("UpdateResUI"), nullptr);
}

class EmojiUITest : public ResFixture {
protected:
    // A maxLength of 0 makes a field without a limit. The limit is set before the text, and the
    // field joins the scene.
    eng::ui::TextField* field(int maxLength, const std::string& text) {
        auto* f = eng::ui::TextField::create("", "", 20);
        if (maxLength > 0) {
            f->setMaxLengthEnabled(true);
            f->setMaxLength(maxLength);
        }
        f->setString(text);
        scene_->addChild(f);
        return f;
    }
    // Touches are given in world coordinates, so the middle of the node's own area is converted
    // before it is tapped.
    static eng::Vec2 centreOf(eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
};

TEST_F(EmojiUITest, FortyFiveEmojiGiveThreePagesEachWithItsDeleteCell) {
    ASSERT_EQ(NodeHelper::getInstance()->getEmojiFilenames().size(), 45u);
    EmojiUI* picker = EmojiUI::create();
    ASSERT_NE(picker, nullptr);
    const auto& pages = picker->getPageView()->getPages();
    // Twenty emoji fit on a page beside the delete cell, so 45 need three pages: 20, 20 and 5.
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); ++p) {
        ASSERT_EQ(pages[p]->getChildrenCount(), 21u) << p;
        ASSERT_NE(pages[p]->getChildByTag(EmojiUI::kDeleteTag), nullptr) << p;
        for (int j = 0; j < 20; ++j) {
            // Tags count on across the pages, so cell 4 of the last page is number 44, the last
            // with a picture. Cells 45 to 59 exist but are hidden, which is why that page has 21
            // children too.
            const int number = static_cast<int>(p) * 20 + j;
            eng::Node* cell = pages[p]->getChildByTag(number);
            ASSERT_NE(cell, nullptr) << number;
            EXPECT_EQ(cell->isVisible(), number < 45) << number;
            if (number < 45) {
                auto* image = dynamic_cast<eng::ui::ImageView*>(cell->getChildByName("Image_emoji"));
                ASSERT_NE(image, nullptr);
                EXPECT_EQ(image->getTag(), number);
            }
        }
    }
    // Cell geometry: row 0 at the top, the delete cell in the bottom-right corner.
    const eng::Size size = picker->getContentSize();
    // The grid has 7 columns and 3 rows, and positions are cell centres: half a cell is 0.5 / 7 of
    // the width and 0.5 / 3 of the height. The y axis points up, so the top row is measured down
    // from 1, and the delete cell in column 6 sits at 6.5 / 7.
    EXPECT_FLOAT_EQ(pages[0]->getChildByTag(0)->getPositionX(), size.width * 0.5f / 7);
    EXPECT_FLOAT_EQ(pages[0]->getChildByTag(0)->getPositionY(), size.height * (1 - 0.5f / 3));
    EXPECT_FLOAT_EQ(pages[1]->getChildByTag(EmojiUI::kDeleteTag)->getPositionX(), size.width * 6.5f / 7);
    EXPECT_FLOAT_EQ(pages[1]->getChildByTag(EmojiUI::kDeleteTag)->getPositionY(), size.height * 0.5f / 3);
}

TEST_F(EmojiUITest, CellsTypeTheirTagWithinTheFieldsMaximumLengthAndDeleteRemovesItWhole) {
    eng::ui::TextField* input = field(10, "abcdefgh");
    EmojiUI* picker = EmojiUI::createNormal(input);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getName(), "UI_emoji");
    scene_->addChild(picker);
    runFrames(2);
    EXPECT_TRUE(picker->isVisible());
    eng::ui::Layout* page = picker->getPageView()->getPages()[0];
    // 8 + 6 > 10: "[em12]" is refused; 8 + 5 > 10 too.
    EmojiUI::typeInto(input, 12);
    EmojiUI::typeInto(input, 3);
    EXPECT_EQ(input->getString(), "abcdefgh");
    input->setString("ab");
    // The cursor is put at the end because the tag is typed where the cursor stands.
    input->setCursorPosition(2);
    eng::Node* cell = page->getChildByTag(3);
    const eng::Vec2 at = centreOf(cell);
    // The touch is split into its two halves so that the pressed look can be checked in between;
    // the tag is checked after the release.
    eng::TouchInjector::began(1, at);
    EXPECT_EQ(static_cast<eng::ui::Layout*>(cell)->getBackGroundColorOpacity(), EmojiUI::kPressedOpacity);
    eng::TouchInjector::ended(1, at);
    EXPECT_EQ(static_cast<eng::ui::Layout*>(cell)->getBackGroundColorOpacity(), 0);
    EXPECT_EQ(input->getString(), "ab[em3]");
    // Exactly at the limit is accepted.
    EmojiUI::typeInto(input, 1);
    EXPECT_EQ(input->getString(), "ab[em3]");
    input->setString("a[em3]");
    // The cursor stands behind the closing bracket, as "a[em3]" has six characters. One tap on
    // delete then takes the five characters of the tag together and leaves "a".
    input->setCursorPosition(6);
    eng::TouchInjector::tap(centreOf(page->getChildByTag(EmojiUI::kDeleteTag)));
    EXPECT_EQ(input->getString(), "a");
    // Without a maximum length every tag goes in.
    eng::ui::TextField* unlimited = field(0, "");
    EmojiUI::typeInto(unlimited, 44);
    EXPECT_EQ(unlimited->getString(), "[em44]");
}

TEST_F(EmojiUITest, ThePickerIsAtLeastFourHundredHighAndFollowsTheKeyboardWithinTheWindow) {
    EmojiUI* picker = EmojiUI::create();
    scene_->addChild(picker);
    EXPECT_EQ(picker->getContentSize(), eng::Size(640, 400));
    // The height alone is only stored; the event that follows makes the picker read it and resize
    // itself and its pages.
    DM::DeviceManager::getInstance()->setIMEHeight(520);
    eng::EventDispatcher::getInstance().dispatchCustomEvent("set_ime_height");
    EXPECT_EQ(picker->getContentSize(), eng::Size(640, 520));
    EXPECT_EQ(picker->getPageView()->getPages()[0]->getContentSize(), eng::Size(640, 520));
    DM::DeviceManager::getInstance()->setIMEHeight(300);
    // Being shown again also makes the picker read the height, without an event. The keyboard's
    // 300 is below the minimum, so it becomes 400.
    picker->setVisible(false);
    picker->setVisible(true);
    EXPECT_EQ(picker->getContentSize(), eng::Size(640, 400));
    // A height beyond the window is cut to the window's 1136.
    DM::DeviceManager::getInstance()->setIMEHeight(99999);
    eng::EventDispatcher::getInstance().dispatchCustomEvent("set_ime_height");
    EXPECT_EQ(picker->getContentSize(), eng::Size(640, 1136));
}

}  // namespace
