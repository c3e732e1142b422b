// The profile dialog: its displays from the player state and the server's answers, the VIP bar's
// runs, gender and nickname changes, the shop shortcut and the moderator pages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/StringHelper.h"
#include "engine/UserDefault.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "lobby/AccountUI.h"
#include "lobby/FieldMirror.h"
#include "platform/JavaHost.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"

namespace {

// Opens the profile dialog in a running scene and drives it from both sides: tests fill
// DataManager, inject server packets or replay touches on named widgets, then read labels, node
// visibility and the packets captured by the link fixture. Player state, and moderator mode where
// it matters, is set before openDialog. SetUp and TearDown both reset the DataManager and
// DebugHelper singletons, so nothing set by one test reaches the next. Animations and typed text
// are checked by advancing the clock by hand.
class ProfileTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        copyBundled("publish/AccountUi_1_new.csb");
        // Adding a bankruptcy format to this table would break the first test, which expects that
        // label to stay empty.
        writeTexts(
            "accountui_bar_format,\"bar %d\"\naccountui_777_format,\"777 "
            "%d\"\naccountui_banker_format,\"banker %d\"\n"
            "accountui_account_hint,\"no phone\"\naccountui_newname_null,\"name needed\"\n");
        DataManager::getInstance()->resetForTest();
        DebugHelper::getInstance()->reloadForTest();
        scene_ = runScene();
    }
    void TearDown() override {
        director()->reset();
        DataManager::getInstance()->resetForTest();
        DebugHelper::getInstance()->reloadForTest();
        LinkCaptureFixture::TearDown();
    }
    // Returns null if creation fails. The 1.5 seconds let the opening run before a test reads or
    // presses anything. A second call adds another dialog to the same scene, as the moderator test
    // does.
    AccountUI* openDialog() {
        AccountUI* ui = AccountUI::create();
        if (!ui) return nullptr;
        scene_->addChild(ui);
        ui->open();
        runSeconds(1.5);
        return ui;
    }
    static std::string label(AccountUI* ui, const char* name) {
        return NodeHelper::find<eng::ui::Text>(ui, name)->getString();
    }
    // Replays the touch phases directly on the widget, with no screen position involved. ASSERT_NE
    // needs a void function and leaves just this helper on failure, so the calling test goes on.
    static void press(eng::Node* root, const char* name) {
        auto* w = NodeHelper::find<eng::ui::Widget>(root, name);
        ASSERT_NE(w, nullptr) << name;
        w->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        w->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }
    void answerPhone(int cmd, const char* phone) {
        CSProto::packs packet{};
        packet.cmd = static_cast<uint16_t>(cmd);
        // The bind answer counts the terminating zero in its length, 12 bytes for an 11-digit
        // number, yet the label must show the digits alone.
        if (cmd == 1204)
            packet.Body<CSProto::CMD_DO_BIND_MOBILESC>().phone.Assign(
                std::string_view(phone, strlen(phone) + 1));
        if (cmd == 1205) packet.Body<CSProto::CMD_DO_REPLACE_ACCOUNTSC>().phone.Assign(phone);
        inject(packet);
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(ProfileTest, TheDisplaysComeFromThePlayerStateAndThePhoneFollowsTheAnswers) {
    DataManager* dm = DataManager::getInstance();
    dm->setBornId(1234567);
    dm->setName("ABCDEFGHIJKL");
    dm->setCoin(987654321);
    dm->setGotBarCount(3);
    AccountUI* ui = openDialog();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(label(ui, "Label_id"), "1234567");
    // The name has 12 letters against a limit of 10. The next check shows that it really was
    // shortened, which comparing with the helper's own result would not prove.
    EXPECT_EQ(label(ui, "Label_nickname"), StringHelper::DealUTF8StringWithMaxLen("ABCDEFGHIJKL", 10));
    EXPECT_NE(label(ui, "Label_nickname"), "ABCDEFGHIJKL");
    EXPECT_EQ(label(ui, "Label_coin"), "987654321");
    EXPECT_EQ(label(ui, "Label_bar"), "bar 3");
    EXPECT_EQ(label(ui, "Label_bankruptcynum"), "");  // no format in the table
    const std::string layoutText = label(ui, "Label_account");
    EXPECT_FALSE(layoutText.empty());  // a player without a phone keeps the layout's text

    answerPhone(1204, "13800138000");
    EXPECT_EQ(label(ui, "Label_account"), "13800138000");
    answerPhone(1205, "13900139000");
    EXPECT_EQ(label(ui, "Label_account"), "13900139000");
    // This answer needs no body: the command alone switches the label to the hint from the text
    // table.
    CSProto::packs unbound{};
    unbound.cmd = 1203;
    inject(unbound);
    EXPECT_EQ(label(ui, "Label_account"), "no phone");
    CSProto::packs nick{};
    nick.cmd = 919;
    // The explicit length keeps the zero byte in the view. A std::string of three bytes would not
    // equal "Wu", so the check below fails if the zero reaches the label.
    nick.Body<CSProto::CMD_MODIFY_NICKSC>().nick.Assign(std::string_view("Wu\0", 3));
    inject(nick);
    EXPECT_EQ(label(ui, "Label_nickname"), "Wu");
}

TEST_F(ProfileTest, TheVipBarRunsThroughAFullBarWhenTheShareFalls) {
    AccountUI* ui = openDialog();
    auto* bar = NodeHelper::find<eng::ui::LoadingBar>(ui, "ProgressBar_vip");
    ASSERT_NE(bar, nullptr);
    ui->setVipExp(80, 100);
    runSeconds(1.1);
    EXPECT_FLOAT_EQ(bar->getPercent(), 80.f);
    EXPECT_EQ(label(ui, "Label_vip_pb"), "80/100");

    // The share falls from 80 to 20, so the bar first climbs to 100, then restarts at 0 and climbs
    // to 20. The call itself moves nothing; only passing time does.
    ui->setVipExp(20, 100);  // a new level
    EXPECT_FLOAT_EQ(bar->getPercent(), 80.f);
    runSeconds(0.5);
    EXPECT_GT(bar->getPercent(), 80.f);
    // Together with the first half second this makes 1.05 seconds, just past the first leg; the
    // extra frame lets the second leg begin, still well below 20.
    runSeconds(0.55);
    runFrames(1);
    EXPECT_LT(bar->getPercent(), 20.f);  // past the full bar: 0 and rising
    runSeconds(1.1);
    EXPECT_FLOAT_EQ(bar->getPercent(), 20.f);

    // A rising share needs one leg only: halfway through, the bar lies between 20 and 50.
    ui->setVipExp(50, 100);
    runSeconds(0.5);
    EXPECT_GT(bar->getPercent(), 20.f);
    EXPECT_LT(bar->getPercent(), 50.f);
    runSeconds(0.6);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.f);

    // The share is held within 0 to 100, so 150/100 gives 100. A maximum of 0 gives 100 for a
    // positive value and 0 otherwise, without dividing. 1/3 must keep its fraction.
    struct Case {
        int cur, max;
        float share;
    } cases[] = {{150, 100, 100.f}, {0, 0, 0.f}, {-5, 0, 0.f}, {7, 0, 100.f}, {1, 3, 100.f / 3.f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AccountUI::vipShare(c.cur, c.max), c.share) << c.cur << "/" << c.max;
}

TEST_F(ProfileTest, GenderAndNicknameChangesGoOutThroughTheirSenders) {
    DataManager::getInstance()->setGender(1);
    AccountUI* ui = openDialog();
    eng::Node* genders = NodeHelper::GetChildByNameRecursion(ui, "Panel_gender");
    // The options are found by tag, 1 and 2, the same numbers the player's gender uses; the chosen
    // one shows its Image_fg.
    auto mark = [&](int tag) {
        return NodeHelper::GetChildByNameRecursion(genders->getChildByTag(tag), "Image_fg")->isVisible();
    };
    EXPECT_TRUE(mark(1));
    EXPECT_FALSE(mark(2));
    genders->getChildByTag(2)->setVisible(true);
    auto* female = dynamic_cast<eng::ui::Widget*>(genders->getChildByTag(2));
    female->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
    female->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    // The mark moves at once, before any server answer has been injected.
    EXPECT_TRUE(mark(2));
    EXPECT_FALSE(mark(1));
    // Each call hands over the packets sent since the previous one, which is why the refused empty
    // name below can expect an empty list.
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 920);
    // The change travels as a single property whose value is the tag of the tapped option.
    const auto& props = sent[0]->Body<CSProto::CMD_MODIFY_SELFPROPCS>().props;
    ASSERT_EQ(props.count, 1);
    EXPECT_EQ(props.items[0].type, 3);
    EXPECT_EQ(props.items[0].value, 2);

    eng::Node* panel = NodeHelper::GetChildByNameRecursion(ui, "Panel_inputname");
    EXPECT_FALSE(panel->isVisible());
    press(ui, "Button_rename");
    EXPECT_TRUE(panel->isVisible());
    press(panel, "Button_ok");  // empty: refused here
    EXPECT_TRUE(sentPackets().empty());
    runFrames(1);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "name needed");
    NodeHelper::find<eng::ui::TextField>(panel, "TextField_name")->setString("Lee");
    press(panel, "Button_ok");
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 919);
    // Sending closes the panel and clears the field without waiting for the server; the nickname
    // label changes when the 919 answer arrives, as the first test shows.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(NodeHelper::find<eng::ui::TextField>(panel, "TextField_name")->getString(), "");
}

TEST_F(ProfileTest, TheShopShortcutUsesTheHallsCallbackAndModeratorPagesNeedModeratorMode) {
    AccountUI* ui = openDialog();
    const size_t children = ui->getChildrenCount();
    int calls = 0;
    // With a callback set, the press must only call it: the child count taken beforehand shows
    // that the dialog added no page of its own.
    ui->setClickMallCallback([&] { ++calls; });
    press(ui, "Button_getmore");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ui->getChildrenCount(), children);
    EXPECT_EQ(ui->getChildByName("CHAT ROOM"), nullptr);
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(ui, "Button_changeAccount")->isVisible());
#if defined(HC_DEV_SWITCHES)
    // Points the SD card lookup at the test's folder, so the reload below finds the ini file
    // written there.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", dir_ + "sd");
    writeFile("sd/game_debug.ini", "[switch]\nisGM=true\n");
    DebugHelper::getInstance()->reloadForTest();
    // Moderator mode has to be on before the dialog opens; the one opened earlier in this test has
    // no chat pages.
    DebugHelper::getInstance()->enableGM();
    AccountUI* gm = openDialog();
    auto* page = dynamic_cast<eng::ui::Widget*>(gm->getChildByName("NEW CHAT ROOM"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(gm->getChildByName("CHAT ROOM"), nullptr);
    page->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
    page->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("iChatRoomFlag", 0), 2);
    // First read of the sent packets in this test, so the single entry also shows that the shop
    // press sent none.
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 204);
#endif
}

TEST_F(ProfileTest, TheNewNameIsMeasuredUpToSixCharactersAndTheCursorFollowsIt) {
    AccountUI* ui = openDialog();
    press(ui, "Button_rename");
    auto* field = NodeHelper::find<eng::ui::TextField>(ui, "TextField_name");
    FieldMirror* mirror = ui->getNameMirror();
    ASSERT_TRUE(field && mirror);
    // The mirror sits in the panel but the cursor is a child of the field, so its position is in
    // the field's coordinates and its x can equal the measured width.
    EXPECT_EQ(mirror->getMirror()->getParent(), NodeHelper::GetChildByNameRecursion(ui, "Panel_inputrename"));
    EXPECT_EQ(mirror->getCursor()->getParent(), field);
    EXPECT_EQ(mirror->getCursor()->getPosition(), eng::Vec2(0, 6));
    field->attachWithIME();
    EXPECT_TRUE(mirror->getCursor()->isVisible());
    field->insertText("abc");
    const float three = mirror->getMirror()->getRealitySize().width;
    EXPECT_GT(three, 0.f);
    EXPECT_FLOAT_EQ(mirror->getCursor()->getPositionX(), three);
    field->insertText("def");
    const float six = mirror->getMirror()->getRealitySize().width;
    EXPECT_GT(six, three);
    field->insertText("g");  // seven characters: the field takes it, the mirror does not
    EXPECT_EQ(field->getString(), "abcdefg");
    EXPECT_FLOAT_EQ(mirror->getMirror()->getRealitySize().width, six);
    // The first deletion leaves "abcdef", which measures the same as before; only the second,
    // leaving "abcde", makes the mirror narrower.
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_LT(mirror->getMirror()->getRealitySize().width, six);
    field->detachWithIME();
    EXPECT_FALSE(mirror->getCursor()->isVisible());
    // Losing the keyboard only hid the cursor; cancelling also empties the field and the mirror
    // and puts the cursor back at its start.
    press(ui, "Button_cancel");
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(mirror->getMirror()->getElements().empty());
    EXPECT_EQ(mirror->getCursor()->getPosition(), eng::Vec2(0, 6));
}

}  // namespace
