// The hall's online gift: the count-down text, the pulse once the gift is due, the button hidden
// under another pop-up, and the dialog made once.
#include "LobbyFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "lobby/HallOnlineGift.h"
#include "lobby/RecordingHallDialog.h"
#include "ui/NodeHelper.h"

namespace {

// Runs HallOnlineGift on a small hand-built node tree instead of a whole hall. The gift and the
// tests find the widgets by name, and the seconds left come from DataManager. The cases call
// init() first, then move time on with frames, call step() directly or press the button, and read
// the outcome from the nodes.
class HallOnlineGiftTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        RecordingHallDialog::openings().clear();
        scene_ = runScene();
        root_ = eng::ui::Layout::create();
        scene_->addChild(root_);
        // The names are what ties this tree to the gift, so they must match the ones it looks up.
        auto* gift = eng::ui::Widget::create();
        gift->setName("Button_freecoin");
        root_->addChild(gift);
        auto* info = eng::ui::Layout::create();
        info->setName("Panel_info");
        root_->addChild(info);
        auto* label = eng::ui::Text::create();
        label->setName("Label_freecoin");
        info->addChild(label);
        auto* bg = eng::ui::Widget::create();
        bg->setName("Image_freecoinbg1");
        info->addChild(bg);
        // Stands for another pop-up over the hall. It hangs on the scene, outside root_, and
        // starts hidden so that it covers nothing yet.
        auto* covered = eng::ui::Widget::create();
        covered->setName("Panel_conloginRoot");
        covered->setVisible(false);
        scene_->addChild(covered);
    }
    // Searches from the scene, so it finds the widgets under root_ as well as the dialog, which is
    // added to the scene itself.
    eng::Node* node(const char* name) { return NodeHelper::GetChildByNameRecursion(scene_, name); }
    std::string countdown() { return static_cast<eng::ui::Text*>(node("Label_freecoin"))->getString(); }
    eng::Scene* scene_ = nullptr;
    eng::ui::Layout* root_ = nullptr;
    HallOnlineGift gift_;
};

TEST_F(HallOnlineGiftTest, TheCountDownReachesZeroAndThenTheButtonPulses) {
    // Set before init(), which starts from it: 62 seconds are one minute and two, shown as
    // "01:02".
    DataManager::getInstance()->setOnlineGiftLeftSec(62);
    gift_.init(scene_, root_);
    runFrames(1);
    EXPECT_EQ(countdown(), "01:02");
    EXPECT_FALSE(node("Button_freecoin")->isVisible());
    EXPECT_TRUE(node("Image_freecoinbg1")->isVisible());
    // 62 - 61 leaves one second, so there is no pulse yet. The next 1.5 s run past the end, and
    // the text must stop at "00:00".
    runSeconds(61.0);
    EXPECT_EQ(countdown(), "00:01");
    EXPECT_EQ(node("Button_freecoin")->getActionByTag(HallOnlineGift::kPulseTag), nullptr);
    runSeconds(1.5);
    EXPECT_EQ(countdown(), "00:00");
    EXPECT_TRUE(node("Button_freecoin")->isVisible());
    EXPECT_FALSE(node("Image_freecoinbg1")->isVisible());
    EXPECT_NE(node("Button_freecoin")->getActionByTag(HallOnlineGift::kPulseTag), nullptr);

    // Another pop-up over the hall hides the button, the pulse goes on.
    node("Panel_conloginRoot")->setVisible(true);
    runSeconds(0.6);
    EXPECT_FALSE(node("Button_freecoin")->isVisible());
    EXPECT_NE(node("Button_freecoin")->getActionByTag(HallOnlineGift::kPulseTag), nullptr);

    // A new gift due stops the pulse at the next step.
    DataManager::getInstance()->setOnlineGiftLeftSec(300);
    // Called directly, so the new time, 300 s or "05:00", and the stopped pulse are seen without
    // running frames.
    gift_.step();
    EXPECT_EQ(countdown(), "05:00");
    EXPECT_EQ(node("Button_freecoin")->getActionByTag(HallOnlineGift::kPulseTag), nullptr);
}

TEST_F(HallOnlineGiftTest, TheDialogIsMadeOnceAndOpenedEachTime) {
    int given = 0;
    // The callback runs at each opening, not just when the dialog is made: the press and the
    // direct call give 2.
    gift_.init(scene_, root_, [&](eng::Node*) { ++given; });
    auto* button = dynamic_cast<eng::ui::Widget*>(node("Button_freecoin"));
    button->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
    button->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    eng::Node* dialog = node("Panel_online_gift");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), scene_);
    gift_.openDialog();
    // The same pointer shows that the second opening reused the dialog and made no second one.
    EXPECT_EQ(node("Panel_online_gift"), dialog);
    EXPECT_EQ(given, 2);
    EXPECT_EQ(RecordingHallDialog::openings(),
              (std::vector<std::string>{"Panel_online_gift", "Panel_online_gift"}));
}

}  // namespace
