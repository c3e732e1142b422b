// The hall's feature bar over the hall's own layout: tabs and the home button, function switches,
// badge bits, pay-channel codes (the profile's shop link included) and the dialogs made once and
// kept. Where a case needs a particular bit, the test gives the button that tag (the layout's tags
// are layout data).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/DataManager.h"
#include "core/ServiceRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "lobby/AccountUI.h"
#include "lobby/HallSubUI.h"
#include "lobby/LobbyRegistration.h"
#include "lobby/MoreUI.h"
#include "lobby/RecordingHallDialog.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"

namespace {

// The fixture puts the hall layout into a running scene but leaves bar_ unbound, so a test can set
// function masks, tags and badge counts before it calls bar_.init(root_). Taps are played as touch
// phases on the layout's own widgets, and the results are read from the dialogs bar_ finds by
// name, from the pay codes collected in codes_ and from the packets sent. need_ is shared by the
// hall service hooks and the tests: the bar reads and sets it through the hooks, while a test may
// set it directly between two taps.
class HallBarTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        for (const char* file : {"publish/HallUi_1_new.csb", "publish/MoreUi_1_new.csb",
                                 "publish/AccountUi_1_new.csb", "publish/UI_new/404.png"})
            copyBundled(file);
        DataManager::getInstance()->resetForTest();
        // The registry is emptied, filled with the lobby's services, and then the recording
        // dialogs are installed. The three lambdas below come last, so they are the hooks in force
        // whatever the registration put there.
        ServiceRegistry::get().clear();
        registerLobbyServices();
        RecordingHallDialog::install();
        HallServices& hall = ServiceRegistry::get().hall;
        hall.getNeedPayChannel = [this] { return need_ ? 1 : 0; };
        hall.setChannelCode = [this](const char* code) { codes_.push_back(code); };
        hall.setNeedPayChannel = [this](bool need) { need_ = need; };
        scene_ = runScene();
        root_ = NodeHelper::CreateWidgetFromFile("publish/HallUi_1_new.csb");
        ASSERT_NE(root_, nullptr);
        scene_->addChild(root_);
        // Fixed tags make the bits predictable: mail is 1 << 9, activity 1 << 3, vip 1 << 40
        // (beyond 32 bits) and reward is tag 0, the special case. They must be set before init,
        // which applies the function mask by tag.
        for (auto [name, tag] : std::initializer_list<std::pair<const char*, int>>{
                 {"Button_mail", 9}, {"Button_reward", 0}, {"Button_vip", 40}, {"Button_activity", 3}}) {
            ASSERT_NE(button(name), nullptr) << name;
            button(name)->setTag(tag);
        }
    }
    // The director is reset before the registry and the shared data are emptied, and the base
    // fixture goes last, the reverse of SetUp.
    void TearDown() override {
        director()->reset();
        ServiceRegistry::get().clear();
        DataManager::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
    }
    eng::ui::Widget* button(const char* name) { return NodeHelper::find<eng::ui::Widget>(root_, name); }
    // Plays a full press and release, then two frames so that work put off to the next frame is
    // done before the test looks. The ASSERT leaves only this helper, not the calling test.
    void tap(const char* name) {
        eng::ui::Widget* b = button(name);
        ASSERT_NE(b, nullptr);
        b->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        b->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
        runFrames(2);
    }
    // A selected tab is dimmed, disabled and has its highlight showing. The highlight is looked up
    // only once the first two hold, so a bright button without an Image_hl child gives false
    // instead of a null access.
    static bool selected(eng::ui::Widget* b) {
        return !b->isBright() && !b->isEnabled() && b->getChildByName("Image_hl")->isVisible();
    }
    // Collects the badge bits of the 912 requests in the order they were sent. The field holds the
    // bit itself, not the tag: tag 9 appears as 512.
    std::vector<long long> clearedTags() {
        std::vector<long long> out;
        for (auto& p : sentPackets())
            if (p->cmd == 912) out.push_back(p->Body<CSProto::CMD_NEWMSG_TAGCS>().tagId);
        return out;
    }

    eng::Scene* scene_ = nullptr;
    eng::ui::Widget* root_ = nullptr;
    HallSubUI bar_;
    bool need_ = true;
    std::vector<std::string> codes_;
};

// The shift has to be done in 64 bits: tag 40 would not fit an int. Tag 63 gives the sign bit, so
// the expected value is built unsigned and then cast, and it is negative. Tags outside 0 to 63
// select no bit and give 0, since shifting by such an amount is undefined.
TEST_F(HallBarTest, TagsSelectOneBitOfSixtyFour) {
    struct Case {
        int tag;
        long long bit;
    } cases[] = {
        {0, 1},  {9, 1 << 9}, {31, 1LL << 31}, {40, 1LL << 40}, {63, static_cast<long long>(1ULL << 63)},
        {64, 0}, {300, 0},    {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(HallSubUI::bitOfTag(c.tag), c.bit) << c.tag;
}

TEST_F(HallBarTest, SwitchedOffFunctionsHideTheirButtonsButNeverTagZero) {
    // A set bit means switched off. Bit 0 is set along with 3 and 40, yet the reward button with
    // tag 0 stays visible, so tag 0 counts as having no switch.
    DataManager::getInstance()->setFuncMask((1LL << 3) | (1LL << 40) | 1LL);
    bar_.init(root_);
    EXPECT_FALSE(button("Button_activity")->isVisible());
    EXPECT_FALSE(button("Button_vip")->isVisible());
    EXPECT_TRUE(button("Button_reward")->isVisible());  // tag 0
    EXPECT_TRUE(button("Button_mall")->isVisible());
    EXPECT_TRUE(selected(button("Button_hall")));
    // Message 2200 with the bits back on shows nothing again.
    DataManager::getInstance()->setFuncMask(0);
    bar_.onFunctionSwitches();
    EXPECT_FALSE(button("Button_activity")->isVisible());
    // The more menu is there from the start, hidden.
    auto* more = dynamic_cast<MoreUI*>(bar_.findDialog("Panel_more"));
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->isVisible());
}

// Dialogs are children of the sub panel and are found by name. Comparing the pointer after the
// second mail tap proves the dialog was reused, while the three recorded openings show that a
// reused dialog is still told it was opened.
TEST_F(HallBarTest, ATabOpensItsDialogOnceAndTheHomeButtonHidesIt) {
    bar_.init(root_);
    tap("Button_mail");
    eng::Node* mail = bar_.findDialog("Panel_mail");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->getParent(), bar_.getSubPanel());
    EXPECT_EQ(mail->getLocalZOrder(), HallSubUI::kDialogZOrder);
    EXPECT_TRUE(mail->isVisible());
    EXPECT_TRUE(selected(button("Button_mail")));
    EXPECT_FALSE(selected(button("Button_hall")));

    tap("Button_download");  // another tab hides the first
    eng::Node* download = bar_.findDialog("Panel_download");
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(mail->isVisible());
    EXPECT_FALSE(selected(button("Button_mail")));
    EXPECT_TRUE(selected(button("Button_download")));

    tap("Button_mail");
    EXPECT_EQ(bar_.findDialog("Panel_mail"), mail);  // the same object
    EXPECT_TRUE(mail->isVisible());
    EXPECT_EQ(RecordingHallDialog::openings(),
              (std::vector<std::string>{"Panel_mail", "Panel_download", "Panel_mail"}));

    // Home has no dialog of its own, so the whole sub panel is hidden along with the dialogs in
    // it.
    tap("Button_hall");
    EXPECT_FALSE(mail->isVisible());
    EXPECT_FALSE(download->isVisible());
    EXPECT_TRUE(selected(button("Button_hall")));
    EXPECT_FALSE(selected(button("Button_mail")));
    EXPECT_FALSE(bar_.getSubPanel()->isVisible());
}

// The purchase button stamps "009" even with the need flag off, while the shop button stamps "001"
// only if the flag is on. The first shop tap therefore adds no code but raises the flag, and the
// second tap adds "001".
TEST_F(HallBarTest, PayChannelCodesFollowTheButtonAndTheNeedFlag) {
    bar_.init(root_);
    need_ = false;
    tap("Button_purchase");
    EXPECT_EQ(codes_, (std::vector<std::string>{"009"}));
    EXPECT_TRUE(need_);  // every tap asks for the channel again
    need_ = false;
    tap("Button_mall");
    EXPECT_EQ(codes_.size(), 1u);
    tap("Button_mall");
    EXPECT_EQ(codes_, (std::vector<std::string>{"009", "001"}));
    EXPECT_NE(bar_.findDialog("Panel_mall"), nullptr);
    // The sub panel is raised to order 2 for the shop and drops back to 0 when another tab is
    // opened.
    EXPECT_EQ(bar_.getSubPanel()->getLocalZOrder(), 2);
    tap("Button_mail");
    EXPECT_EQ(bar_.getSubPanel()->getLocalZOrder(), 0);
}

// Each tagged button sends its clear request, but only the counts of bits 3 and 0 are zeroed
// locally. Mail's bit 9 keeps its 4. Tag 0 is a real badge bit here, 1LL, although the function
// switches pass over it.
TEST_F(HallBarTest, ATapClearsItsBadgeBitAndTheLocalCountExceptForTheServerKeptFour) {
    DataManager* dm = DataManager::getInstance();
    dm->setNewMsgTag(1LL << 9, 4);
    dm->setNewMsgTag(1LL << 3, 2);
    dm->setNewMsgTag(1LL, 1);
    bar_.init(root_);
    sentPackets();
    tap("Button_mail");
    tap("Button_activity");
    tap("Button_reward");
    tap("Button_hall");  // no tag: no badge
    EXPECT_EQ(clearedTags(), (std::vector<long long>{1LL << 9, 1LL << 3, 1LL}));
    EXPECT_EQ(dm->getNewMsgTag(1LL << 9), 4);
    EXPECT_EQ(dm->getNewMsgTag(1LL << 3), 0);
    EXPECT_EQ(dm->getNewMsgTag(1LL), 0);
}

TEST_F(HallBarTest, TheProfilesShopLinkStampsItsCodeAndTheShopKeepsIt) {
    bar_.init(root_);
    tap("Panel_portait");
    auto* profile = dynamic_cast<AccountUI*>(bar_.findDialog("Panel_account"));
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    // Drops whatever was recorded up to the opening of the profile, so the list below holds the
    // codes of the link alone. Had the shop button found the need flag on, "001" would follow
    // "010".
    codes_.clear();
    auto* more = NodeHelper::find<eng::ui::Widget>(profile, "Button_getmore");
    ASSERT_NE(more, nullptr);
    more->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
    more->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    runFrames(2);
    // "010" only: the need flag is off when the shop button handles the release.
    EXPECT_EQ(codes_, (std::vector<std::string>{"010"}));
    ASSERT_NE(bar_.findDialog("Panel_mall"), nullptr);
    EXPECT_TRUE(bar_.findDialog("Panel_mall")->isVisible());
    EXPECT_FALSE(profile->isVisible());
    EXPECT_TRUE(need_);  // asked again for the next tap
}

// The tag and the mask are set before init, which hides the button. openMall still goes through
// that button's release handling, and as need_ starts out true the usual "001" is stamped.
TEST_F(HallBarTest, OpenMallReleasesTheShopButtonEvenWhenItIsSwitchedOff) {
    button("Button_mall")->setTag(2);
    DataManager::getInstance()->setFuncMask(1LL << 2);
    bar_.init(root_);
    EXPECT_FALSE(button("Button_mall")->isVisible());
    bar_.openMall();
    ASSERT_NE(bar_.findDialog("Panel_mall"), nullptr);
    EXPECT_EQ(RecordingHallDialog::openings(), (std::vector<std::string>{"Panel_mall"}));
    EXPECT_EQ(codes_, (std::vector<std::string>{"001"}));
}

TEST_F(HallBarTest, TheMoreMenusProfileEntryOpensTheProfileAndItsExitEntryLogsOut) {
    bar_.init(root_);
    tap("Button_more");
    auto* more = dynamic_cast<MoreUI*>(bar_.findDialog("Panel_more"));
    ASSERT_NE(more, nullptr);
    eng::ui::Widget* info = NodeHelper::find<eng::ui::Widget>(more, "Button_personalinfo");
    ASSERT_NE(info, nullptr);
    info->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
    info->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    runFrames(2);
    ASSERT_NE(bar_.findDialog("Panel_account"), nullptr);
    EXPECT_TRUE(bar_.findDialog("Panel_account")->isVisible());
    EXPECT_FALSE(selected(info));  // not a tab

    eng::ui::Widget* exit = NodeHelper::find<eng::ui::Widget>(more, "Button_exit");
    ASSERT_NE(exit, nullptr);
    // Checked first, because the later check for a dropped login proves nothing unless there was
    // one.
    ASSERT_TRUE(MsgDispatcher::getInstance()->getConnector().isAuthenticated());
    exit->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
    exit->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    // No frame is run after the release, so hiding the dialogs and logging out must both happen
    // inside the touch handler.
    EXPECT_FALSE(bar_.findDialog("Panel_account")->isVisible());                   // every bar dialog hidden
    EXPECT_FALSE(MsgDispatcher::getInstance()->getConnector().isAuthenticated());  // logged out
}

}  // namespace
