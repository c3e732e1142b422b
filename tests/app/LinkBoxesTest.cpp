// The server link's message boxes in the running app: each kind of box the link asks for is shown
// by the shared message box with its title, type, rich content, close options and tag, and its
// button reaches the link's callback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppFixture.h"
#include "core/GameConfig.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "net/LinkUi.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

class LinkBoxesTest : public AppFixture {
protected:
    // The base fixture goes first because dir_ must exist before the shipped layouts are copied
    // into it. The copy recurses and overwrites, so a layout the fixture already wrote gives way
    // to the shipped one. Cached file lookups are purged afterwards so that none made before the
    // copy stands, and the app starts last, when its resources are in place.
    void SetUp() override {
        AppFixture::SetUp();
        std::filesystem::copy(
            std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        eng::FileUtils::getInstance().purgeCachedEntries();
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        runFrames(1);
    }
    // The link's interface is set back to a default-built one so that no handler from this app run
    // stays behind. The configuration is reloaded after the base teardown, so the next test does
    // not start with values read from this test's folder.
    void TearDown() override {
        ToastUI::resetForTest();
        LoadingUI::resetForTest();
        SM::LinkUi::get() = SM::LinkUi{};
        AppFixture::TearDown();
        GameConfig::getInstance()->reloadCfg();
    }
    // Null means either that no child has the tag or that the child is not a MsgBoxUI. A scene
    // must be running, because the pointer is used unchecked.
    static MsgBoxUI* boxOnScene(int tag) {
        return dynamic_cast<MsgBoxUI*>(eng::Director::getInstance()->getRunningScene()->getChildByTag(tag));
    }
};

TEST_F(LinkBoxesTest, EachKindOfLinkBoxShowsItsTextsAndItsButtonReachesTheCallback) {
    struct Case {
        SM::LinkMessageBox::Kind kind;
        int tag;
        bool closeOnBackground;
        bool loginFailTitle;
    };
    // Common and Plain share tag 129, so the first box must be gone before the second is looked up
    // by tag. LoginFail passes tag 0 and is checked through the returned pointer alone.
    for (const Case& c : {Case{SM::LinkMessageBox::Kind::Common, 129, false, false},
                          Case{SM::LinkMessageBox::Kind::LoginFail, 0, false, true},
                          Case{SM::LinkMessageBox::Kind::Plain, 129, true, false}}) {
        std::vector<int> pressed;
        SM::LinkMessageBox request;
        request.kind = c.kind;
        request.title = "提示";
        request.content = "连接失败";
        request.tag = c.tag;
        request.hideClose = true;
        request.closeOnBackground = c.closeOnBackground;
        // The callback keeps a reference to this pass's vector, so it may be called only within
        // the pass.
        request.onButton = [&pressed](int button) { pressed.push_back(button); };
        MsgBoxUI* box = SM::showLinkMessageBox(request);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getParent(), eng::Director::getInstance()->getRunningScene());
        EXPECT_EQ(box->getLocalZOrder(), 108);
        if (c.tag > 0) {
            EXPECT_EQ(boxOnScene(c.tag), box);
        }
        EXPECT_EQ(box->getRichContent(), "连接失败");
        EXPECT_EQ(box->getFontSize(), 28);
        EXPECT_EQ(box->isCloseWhenClickBg(), c.closeOnBackground);
        auto* title = NodeHelper::find<eng::ui::Text>(box->getCurShowTheme(), "Label_title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "提示");
        EXPECT_EQ(
            NodeHelper::GetChildByNameRecursion(box->getCurShowTheme(), "Image_conectfail")->isVisible(),
            c.loginFailTitle);
        EXPECT_FALSE(
            NodeHelper::GetChildByNameRecursion(box->getCurShowTheme(), "Button_closepannel")->isVisible());
        runFrames(1);
        auto* ok = NodeHelper::find<eng::ui::Button>(box->getCurShowTheme(), "Button_ok");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(eng::ui::simulateClick(ok));
        // The whole vector is compared, so a callback run twice would give {0, 0} and fail.
        EXPECT_EQ(pressed, (std::vector<int>{0}));
        runFrames(1);
        if (c.tag > 0) {
            EXPECT_EQ(boxOnScene(c.tag), nullptr);  // closed by its button
        }
    }
}

}  // namespace
