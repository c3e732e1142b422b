// The phone binding dialog: its views and the server's answers between them, the requests with
// the leading-zero rule, the count-down, the SMS code and the checked number parse.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "engine/Clock.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "lobby/BindPhoneUI.h"
#include "lobby/FieldMirror.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"

namespace {

// These tests walk the phone binding dialog through its views by pressing its buttons, reading the
// packets it sends and injecting the server's answers. The number moves from the input field into
// the dialog, then into the confirm and bind requests, and after a successful bind into
// DataManager. Answers and failure notices, not button presses, decide most view changes, so a
// test has to inject them in the order a server would send them. Layout and texts must be in place
// before a dialog is created, and the captured packets are drained on each look.
class BindPhoneTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        copyBundled("publish/BindMobileUi_1_new.csb");
        // The dialog takes its rules from these texts: a number is three or more digits, a code
        // exactly four, and the count-down lasts 60 seconds. The tests' inputs are chosen to fit
        // these patterns, so changing one here changes which inputs are refused.
        writeTexts(
            "bindphoneui_send_verify_regular,\"^[0-9]{3,}$\"\nbindphoneui_send_verify_regular1,\"^[0-9]"
            "{4}$\"\n"
            "bindphoneui_send_verify_erorhint,\"bad number\"\nbindphoneui_send_verify_erorhint1,\"bad "
            "code\"\n"
            "bindphoneui_send_verify_cutdownspace,\"60\"\nbindphoneui_send_verify_cutdown,\"%d s\"\n"
            "bindphoneui_normal_bind_declar,\"bind %lld?\"\nbindphoneui_succ_hint,\"bound\"\n"
            "bindphoneui_unbindsucc_hint,\"unbound\"\n");
        // DataManager is a singleton that holds the bound number, and a leftover number would make
        // the dialog open on another view.
        DataManager::getInstance()->resetForTest();
        scene_ = runScene();
    }
    void TearDown() override {
        // The scene and its dialogs go first, while the data and the link they use are still in
        // place; the base fixture is taken down last.
        director()->reset();
        DataManager::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
    }
    // Creates, attaches and opens a dialog, then runs one second so that the opening transition is
    // over before positions or views are read. It returns null when creation fails.
    BindPhoneUI* openDialog() {
        BindPhoneUI* ui = BindPhoneUI::create();
        if (!ui) return nullptr;
        scene_->addChild(ui);
        ui->open();
        runSeconds(1.0);
        return ui;
    }
    // Lists the visible views by the tags of their nodes: 1 number entry, 2 confirm, 3 bound
    // number, 4 unbind question, 5 conflict. A list is needed because a question can lie over the
    // view below it. Sorting keeps the result independent of the child order.
    std::vector<int> shownSubs(BindPhoneUI* ui) {
        std::vector<int> out;
        for (eng::Node* child : NodeHelper::GetChildByNameRecursion(ui, "Panel_subs")->getChildren())
            if (child->isVisible()) out.push_back(child->getTag());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The search goes through Panel_send_verify first because the conflict view also has a
    // Panel_inputpverify; a search from the dialog could find the wrong one.
    static eng::ui::TextField* field(BindPhoneUI* ui, const char* panel) {
        eng::Node* verify = NodeHelper::GetChildByNameRecursion(ui, "Panel_send_verify");
        return NodeHelper::find<eng::ui::TextField>(NodeHelper::GetChildByNameRecursion(verify, panel),
                                                    "TextField_input");
    }
    // Plays a full tap, touch down and then up, through the widget's own touch handling. A failed
    // assertion leaves only this helper, not the calling test, so the checks after it still run.
    static void press(BindPhoneUI* ui, const char* panel, const char* button) {
        auto* w = NodeHelper::find<eng::ui::Widget>(NodeHelper::GetChildByNameRecursion(ui, panel), button);
        ASSERT_NE(w, nullptr) << button;
        w->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        w->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }
    // Delivers a server packet with the given command. The packet is zeroed first, so an answer
    // without a fill function has an empty body and a partly filled one has zeros elsewhere.
    void answer(int cmd, std::function<void(CSProto::packs&)> fill = nullptr) {
        CSProto::packs packet{};
        packet.cmd = static_cast<uint16_t>(cmd);
        if (fill) fill(packet);
        inject(packet);
    }
    // A refused request does not come back under its own command: notice 106 carries the number of
    // the command that failed, and the dialog has to match on that.
    void failed(int cmd) {
        answer(106, [cmd](CSProto::packs& p) { p.Body<CSProto::CMD_NOTICE_CMDFAILSC>().cmdId = cmd; });
    }
    // The fixed-size text is read up to its first zero byte, so padding after the number does not
    // count.
    static std::string text(const CSProto::Text<21>& t) { return std::string(t.data); }
    // The one request sent since the last look.
    std::unique_ptr<CSProto::packc> one() {
        // Reading also empties the capture, so each call covers just the requests made since the
        // previous one. Any count but one is reported as a failure; with none sent the result is
        // null, which is why callers assert on it before use.
        auto sent = sentPackets();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? nullptr : std::move(sent[0]);
    }

    eng::Scene* scene_ = nullptr;
};

// Takes the whole successful path: ask for a code (1201), confirm it (1202), bind (1204). It
// follows how the number is written at each step.
TEST_F(BindPhoneTest, ANumberWithLeadingZerosGoesOutAsTypedFirstAndAsItsValueAfter) {
    BindPhoneUI* ui = openDialog();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kSendVerify);
    EXPECT_EQ(shownSubs(ui), (std::vector<int>{1}));
    EXPECT_EQ(field(ui, "Panel_inputpverify")->getTag(), BindPhoneUI::kCodeFieldTag);

    // The SMS request repeats the typed text, zeros included, while later requests are written
    // from the parsed integer, so 0013800138000 becomes 13800138000.
    field(ui, "Panel_inputphone")->setString("0013800138000");
    press(ui, "Panel_send_verify", "Button_sendverify");
    auto p = one();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cmd, 1201);
    EXPECT_EQ(text(p->Body<CSProto::CMD_REQ_BIND_SMSCODECS>().phone), "0013800138000");
    EXPECT_TRUE(ui->isWaitingForSms());

    field(ui, "Panel_inputpverify")->setString("4321");
    press(ui, "Panel_send_verify", "Button_binding");
    p = one();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cmd, 1202);
    EXPECT_EQ(text(p->Body<CSProto::CMD_CONFIRM_BIND_SMSCODECS>().phone), "13800138000");
    EXPECT_EQ(p->Body<CSProto::CMD_CONFIRM_BIND_SMSCODECS>().code, 4321);

    // The server confirms: view 1, then the bind.
    answer(1202, [](CSProto::packs& a) { a.Body<CSProto::CMD_CONFIRM_BIND_SMSCODESC>().result = 1; });
    // The answer ends the wait for an SMS, so a code arriving from now on is ignored.
    EXPECT_FALSE(ui->isWaitingForSms());
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kNormalConfirm);
    // The confirm view is laid over the number entry, which stays visible beneath it.
    EXPECT_EQ(shownSubs(ui), (std::vector<int>{1, 2}));
    press(ui, "Panel_normal_confirm", "Button_bind");
    p = one();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cmd, 1204);
    EXPECT_EQ(text(p->Body<CSProto::CMD_DO_BIND_MOBILECS>().phone), "13800138000");
    EXPECT_EQ(p->Body<CSProto::CMD_DO_BIND_MOBILECS>().code, 4321);

    // The success answer has no body, so the number stored next comes from what the dialog
    // remembered since the request.
    answer(1204);
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kPhoneBinded);
    EXPECT_EQ(shownSubs(ui), (std::vector<int>{3}));
    EXPECT_EQ(DataManager::getInstance()->getPhoneNumber(), 13800138000LL);
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(ui, "Label_phonenum")->getString(), "13800138000");
    // Binding stops the count-down in two places: the action is gone and the end time is set to
    // now, so rebuilding the number view would not resume an old wait.
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(ui, "Panel_send_verify")
                  ->getActionByTag(BindPhoneUI::kCountdownTag),
              nullptr);
    EXPECT_EQ(ui->getCountdownEnd(), eng::Clock::wallSeconds());
    // The toast waits in its queue until a frame brings it to the screen.
    runFrames(1);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "bound");
}

TEST_F(BindPhoneTest, RefusedNumbersAndCodesToastAndSendNothing) {
    BindPhoneUI* ui = openDialog();
    // Too short for the pattern; longer than a 64-bit number; not digits.
    for (const char* number : {"12", "99999999999999999999", "12a45"}) {
        field(ui, "Panel_inputphone")->setString(number);
        press(ui, "Panel_send_verify", "Button_sendverify");
        EXPECT_TRUE(sentPackets().empty()) << number;
        EXPECT_FALSE(ui->isWaitingForSms());
    }
    runFrames(1);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "bad number");
    // The pattern wants exactly four digits, so three, five and none are refused alike.
    for (const char* code : {"123", "12345", ""}) {
        field(ui, "Panel_inputpverify")->setString(code);
        press(ui, "Panel_send_verify", "Button_binding");
        EXPECT_TRUE(sentPackets().empty()) << code;
    }
    int64_t n = 0;
    // The exact limits: INT64_MAX parses and one more does not, and the same holds for the 32-bit
    // code below. An overflow must be reported as a failure, because a wrapped number would be
    // sent as if it were someone's phone.
    EXPECT_TRUE(BindPhoneUI::parsePhone("9223372036854775807", n));
    EXPECT_EQ(n, INT64_MAX);
    EXPECT_FALSE(BindPhoneUI::parsePhone("9223372036854775808", n));
    int32_t c = 0;
    EXPECT_FALSE(BindPhoneUI::parseCode("2147483648", c));
    EXPECT_TRUE(BindPhoneUI::parseCode("2147483647", c));
}

// The confirm request takes the number remembered by the last SMS request, not the text in the
// field. No SMS was requested here, so the member is still zero and goes out as "0".
TEST_F(BindPhoneTest, BindingWithoutAskingSendsTheMemberNumber) {
    BindPhoneUI* ui = openDialog();
    field(ui, "Panel_inputpverify")->setString("1111");
    press(ui, "Panel_send_verify", "Button_binding");
    auto p = one();
    ASSERT_TRUE(p);
    EXPECT_EQ(text(p->Body<CSProto::CMD_CONFIRM_BIND_SMSCODECS>().phone), "0");
}

TEST_F(BindPhoneTest, TheCountdownHidesTheSendButtonUntilItRunsOut) {
    BindPhoneUI* ui = openDialog();
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(ui, "Panel_send_verify");
    auto* send = NodeHelper::GetChildByNameRecursion(panel, "Button_sendverify");
    auto* label = NodeHelper::find<eng::ui::Text>(panel, "Label_cutdown");
    EXPECT_FALSE(label->isVisible());
    field(ui, "Panel_inputphone")->setString("13800138000");
    press(ui, "Panel_send_verify", "Button_sendverify");
    // The button disappears with the press itself, before any answer, so a second tap cannot send
    // another request. The label follows at the first tick.
    EXPECT_FALSE(send->isVisible());
    // After 1.2 seconds one tick has passed, 60 - 1 = 59. Another 59.5 seconds make 60.7 in total,
    // just past the end, when button and label change places again.
    runSeconds(1.2);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "59 s");
    runSeconds(59.5);
    EXPECT_TRUE(send->isVisible());
    EXPECT_FALSE(label->isVisible());
}

TEST_F(BindPhoneTest, AnSmsCodeFillsTheFieldOnlyWhileWaiting) {
    BindPhoneUI* ui = openDialog();
    // Raises the event that brings a received code. Listeners run within the dispatch, so the
    // field can be read right after it without a frame.
    auto sms = [](const std::string& code) {
        eng::EventDispatcher::getInstance().dispatchCustomEvent("received_captcha", code);
    };
    sms("1111");
    EXPECT_EQ(field(ui, "Panel_inputpverify")->getString(), "");
    field(ui, "Panel_inputphone")->setString("13800138000");
    press(ui, "Panel_send_verify", "Button_sendverify");
    sms("2222");
    EXPECT_EQ(field(ui, "Panel_inputpverify")->getString(), "2222");
    // Result 7 leaves the view alone but still ends the waiting state, which is why the code 3333
    // that follows does not replace 2222.
    answer(1202, [](CSProto::packs& a) { a.Body<CSProto::CMD_CONFIRM_BIND_SMSCODESC>().result = 7; });
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kSendVerify);  // other results change nothing more
    sms("3333");
    EXPECT_EQ(field(ui, "Panel_inputpverify")->getString(), "2222");

    // Deleting a character of the number clears the code; typing a code leaves the number.
    auto* phone = field(ui, "Panel_inputphone");
    // The edit goes through the field's keyboard functions and not setString, so that the dialog
    // receives the editing event. A code belongs to the number it was sent to, so a changed number
    // makes it worthless.
    phone->attachWithIME();
    phone->deleteBackward();
    EXPECT_EQ(phone->getString(), "1380013800");
    EXPECT_EQ(field(ui, "Panel_inputpverify")->getString(), "");
    auto* code = field(ui, "Panel_inputpverify");
    code->attachWithIME();
    code->insertText("5");
    EXPECT_EQ(phone->getString(), "1380013800");
}

TEST_F(BindPhoneTest, ANumberOfAnotherAccountIsMovedOverAfterConfirming) {
    BindPhoneUI* ui = openDialog();
    field(ui, "Panel_inputphone")->setString("13800138000");
    press(ui, "Panel_send_verify", "Button_sendverify");
    field(ui, "Panel_inputpverify")->setString("4321");
    press(ui, "Panel_send_verify", "Button_binding");
    // Discards the SMS and confirm requests so that one() below sees the replace request alone.
    sentPackets();
    // Result 2 means the number already belongs to another account, whose details fill the
    // conflict view. The name is assigned with its closing zero byte counted in, which must not
    // show up in the label, and the coins exceed 32 bits, so a narrowing conversion would be
    // noticed.
    answer(1202, [](CSProto::packs& a) {
        auto& b = a.Body<CSProto::CMD_CONFIRM_BIND_SMSCODESC>();
        b.result = 2;
        b.otherName.Assign(std::string_view("Lee\0", 4));
        b.otherVip = 3;
        b.otherId = 77;
        b.otherCoins = 123456789012LL;
    });
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kConflictConfirm);
    EXPECT_EQ(shownSubs(ui), (std::vector<int>{5}));
    // The same panel name is used in the number entry view, so the search is limited to the
    // conflict view.
    eng::Node* info = NodeHelper::GetChildByNameRecursion(
        NodeHelper::GetChildByNameRecursion(ui, "Panel_conflict_confirm"), "Panel_inputpverify");
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(info, "Label_name")->getString(), "Lee");
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(info, "Label_id")->getString(), "77");
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(info, "Label_vip")->getString(), "3");
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(info, "Label_coin")->getString(), "123456789012");
    press(ui, "Panel_conflict_confirm", "Button_bind");
    auto p = one();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cmd, 1205);
    EXPECT_EQ(text(p->Body<CSProto::CMD_DO_REPLACE_ACCOUNTCS>().phone), "13800138000");
    // A failed takeover returns to number entry but keeps the remembered number: the later success
    // answer still binds it, as the last check shows.
    failed(1205);
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kSendVerify);
    EXPECT_EQ(shownSubs(ui), (std::vector<int>{1}));
    answer(1205);
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kPhoneBinded);
    EXPECT_EQ(DataManager::getInstance()->getPhoneNumber(), 13800138000LL);
}

TEST_F(BindPhoneTest, ABoundNumberIsShownAndUnbound) {
    // Set before the dialog is created, because the view it opens on depends on whether a number
    // is bound.
    DataManager::getInstance()->setPhoneNumber("13900000000");
    BindPhoneUI* ui = openDialog();
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kPhoneBinded);
    EXPECT_EQ(NodeHelper::find<eng::ui::Text>(ui, "Label_phonenum")->getString(), "13900000000");
    press(ui, "Panel_phone_bindedinfo", "Button_relifebind");
    // The unbind question lies over the bound view, so cancelling only has to hide tag 4.
    EXPECT_EQ(shownSubs(ui), (std::vector<int>{3, 4}));
    press(ui, "Panel_relife_bind", "Button_cancel");
    EXPECT_EQ(shownSubs(ui), (std::vector<int>{3}));
    press(ui, "Panel_phone_bindedinfo", "Button_relifebind");
    press(ui, "Panel_relife_bind", "Button_relifebind");
    auto p = one();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cmd, 1203);
    // The length equals the head alone: the unbind request has no body, and the number is not part
    // of it.
    EXPECT_EQ(p->length, CSProto::kHeadSize);
    // A failed unbind returns to the bound view with the number untouched.
    failed(1203);
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kPhoneBinded);
    failed(1204);  // no view change for other commands
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kPhoneBinded);
    answer(1203);
    EXPECT_EQ(ui->getShowStatus(), BindPhoneUI::kSendVerify);
    // Both copies are cleared, the dialog's and DataManager's. If one remained, the next confirm
    // or the next opening would still use the old number.
    EXPECT_EQ(ui->getPhoneNumber(), 0);
    EXPECT_EQ(DataManager::getInstance()->getPhoneNumber(), 0);
    EXPECT_NE(NodeHelper::GetChildByNameRecursion(ui, "Panel_send_verify")
                  ->getActionByTag(BindPhoneUI::kCountdownTag),
              nullptr);
}

// A hidden copy of the typed text gives its drawn width, and the cursor is placed from that width.
// The test follows both through inserting, deleting and a refused insertion.
TEST_F(BindPhoneTest, TheTypedDigitsAreMeasuredAndTheCursorsFollowThem) {
    BindPhoneUI* ui = openDialog();
    auto* phone = field(ui, "Panel_inputphone");
    auto* code = field(ui, "Panel_inputpverify");
    FieldMirror* number = ui->getPhoneMirror();
    FieldMirror* digits = ui->getCodeMirror();
    ASSERT_TRUE(number && digits);
    // The measuring text sits beside the field in its panel, while the cursor is a child of the
    // field, so cursor positions are relative to the field.
    EXPECT_EQ(number->getMirror()->getParent(), NodeHelper::GetChildByNameRecursion(ui, "Panel_inputphone"));
    EXPECT_EQ(number->getMirror()->getTag(), BindPhoneUI::kPhoneMirrorTag);
    EXPECT_FALSE(number->getMirror()->isVisible());
    EXPECT_EQ(number->getCursor()->getParent(), phone);
    EXPECT_EQ(digits->getCursor()->getParent(), code);
    // The resting places for empty fields: x is 2 for the number and 4 for the code, and the
    // measured width is added to these.
    EXPECT_EQ(number->getCursor()->getPosition(), eng::Vec2(2, 9));
    EXPECT_EQ(digits->getCursor()->getPosition(), eng::Vec2(4, 8));
    EXPECT_EQ(code->getTag(), BindPhoneUI::kCodeFieldTag);

    phone->attachWithIME();
    EXPECT_TRUE(number->getCursor()->isVisible());
    phone->insertText("138");
    const float width = number->getMirror()->getRealitySize().width;
    EXPECT_GT(width, 0.f);
    // After "138" the cursor stands at 2 + width + gap. The width depends on the font, so it is
    // taken from the mirror and not written as a constant.
    EXPECT_FLOAT_EQ(number->getCursor()->getPositionX(), 2 + width + BindPhoneUI::kCursorGap);
    code->attachWithIME();  // the number's keyboard closes
    EXPECT_FALSE(number->getCursor()->isVisible());
    code->insertText("12");
    EXPECT_GT(digits->getCursor()->getPositionX(), 4 + BindPhoneUI::kCursorGap);

    // A deleted digit of the number also resets the code, its mirror and its cursor.
    phone->attachWithIME();
    phone->deleteBackward();
    EXPECT_EQ(phone->getString(), "13");
    EXPECT_LT(number->getMirror()->getRealitySize().width, width);
    EXPECT_EQ(code->getString(), "");
    EXPECT_TRUE(digits->getMirror()->getElements().empty());
    EXPECT_EQ(digits->getCursor()->getPosition(), eng::Vec2(4, 8));

    // An insertion past the field's own limit is not mirrored.
    const size_t elements = number->getMirror()->getElements().size();
    // With the limit off, the field itself accepts the long text, so only the dialog's own check
    // keeps it out of the mirror. The element count from before must not change, otherwise the
    // cursor would run on with text beyond the limit.
    phone->setMaxLengthEnabled(false);
    phone->setString("123456789012345678901");
    phone->insertText("9");
    EXPECT_EQ(number->getMirror()->getElements().size(), elements);
}

TEST_F(BindPhoneTest, TheDialogLiftsAboveTheKeyboardForTheCodeAndNeverSinksBelowItsRest) {
    // Opened as the hall opens it: in place, without a transition.
    BindPhoneUI* ui = BindPhoneUI::create();
    ASSERT_NE(ui, nullptr);
    ui->setSwitchAnimType(UIBase::kNone);
    // With no transition the dialog is placed here directly, and this place becomes the rest
    // position from which lifts are measured.
    ui->setDestPos(eng::Vec2(320, 500));
    scene_->addChild(ui);
    ui->open();
    runFrames(2);
    const eng::Vec2 rest = ui->getRestPosition();
    EXPECT_EQ(rest, ui->getPosition());
    auto* code = field(ui, "Panel_inputpverify");
    // Measured in world space while the dialog is at rest; the keyboard heights below are derived
    // from it.
    const float fieldY = code->convertToWorldSpace(eng::Vec2(0, 0)).y;
    // The lift is keyboard height + 8 - field height at rest. With a height of fieldY + 92 that
    // gives 92 + 8 = 100, and with fieldY + 142 it gives 150. The height must be set before the
    // field is attached.
    DM::DeviceManager::getInstance()->setIMEHeight(static_cast<int>(fieldY) + 92);  // 100 above the field
    code->attachWithIME();
    // The lift is a short tagged action and not a jump, so a little time has to pass before the
    // position is read.
    EXPECT_NE(ui->getActionByTag(BindPhoneUI::kLiftTag), nullptr);
    runSeconds(0.1);
    EXPECT_FLOAT_EQ(ui->getPositionY(), rest.y + 100);
    // The keyboard grows while the code is typed.
    DM::DeviceManager::getInstance()->setIMEHeight(static_cast<int>(fieldY) + 142);
    eng::EventDispatcher::getInstance().dispatchCustomEvent("set_ime_height");
    runSeconds(0.1);
    // The total is measured from rest, not from the lifted place: a second lift added to the first
    // would end at 250.
    EXPECT_FLOAT_EQ(ui->getPositionY(), rest.y + 150);
    // A keyboard lower than the field at rest would take the dialog below its rest: it stays.
    DM::DeviceManager::getInstance()->setIMEHeight(10);
    eng::EventDispatcher::getInstance().dispatchCustomEvent("set_ime_height");
    runSeconds(0.1);
    EXPECT_FLOAT_EQ(ui->getPositionY(), rest.y + 150);
    code->detachWithIME();
    runSeconds(0.1);
    // Closing the keyboard restores the exact rest position, whatever the last lift was.
    EXPECT_EQ(ui->getPosition(), rest);
    // The height belongs to a singleton and would otherwise carry over to later tests.
    DM::DeviceManager::getInstance()->setIMEHeight(0);
}

TEST_F(BindPhoneTest, RebuildingTheFirstViewKeepsOneMeasuringTextAndCursorPerField) {
    DataManager::getInstance()->setPhoneNumber("13900000000");
    BindPhoneUI* ui = openDialog();
    answer(1203);  // unbound: view 0 rebuilt
    // Builds the same view again although it is already showing, the case in which helper nodes
    // could pile up.
    ui->swichLayout(BindPhoneUI::kSendVerify, true);
    int mirrors = 0, cursors = 0;
    // Each comparison adds 1 for a node with the tag, so a rebuild that failed to remove or reuse
    // its old helper would give 2. The mirror is counted under the panel and the cursor under the
    // field, as each has a different parent.
    for (eng::Node* child : NodeHelper::GetChildByNameRecursion(ui, "Panel_inputphone")->getChildren())
        mirrors += child->getTag() == BindPhoneUI::kPhoneMirrorTag;
    for (eng::Node* child : field(ui, "Panel_inputphone")->getChildren())
        cursors += child->getTag() == BindPhoneUI::kPhoneCursorTag;
    EXPECT_EQ(mirrors, 1);
    EXPECT_EQ(cursors, 1);
}

}  // namespace
