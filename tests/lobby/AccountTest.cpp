// The account system's form protocol and the account dialog: the password hash, the address
// rule, what an "acclogin" answer stores, the dialog's input checks and its saved accounts.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/DeviceManager.h"
#include "core/TC_Tea.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"
#include "lobby/AccountSystemProtocol.h"
#include "lobby/AccountSystemUi.h"
#include "net/CHttpHelper.h"
#include "ui/NodeHelper.h"

namespace {

// These tests exercise account login and registration against a local HTTP peer that replays
// scripted answers. The protocol singleton posts forms to an address learned from a directory
// answer, and the dialog on the start screen checks input, drives that protocol and keeps saved
// accounts in UserDefault. A typical test scripts the answers first, then acts, then pumps frames
// until the reply has arrived, and at last reads the forms the peer recorded. Accepted logins end
// up in DataManager, and refusals end up in the toast singleton, so both are read back through
// shared state and not through return values.
class AccountTest : public LobbyFixture {
protected:
    // A start screen whose directory knows the account system at /acc of the test server.
    MainMenuScene* startWithDirectory() {
        // The template answer carries a fixed loopback address, which is swapped for the peer's
        // real one because the peer's URL is known only at run time. If the template no longer
        // held that text, find would return npos and replace would throw, so the test stops here
        // and not later with a puzzling timeout.
        std::string answer = directoryAnswer("0");
        const std::string from = "http://127.0.0.1:1/acc";
        answer.replace(answer.find(from), from.size(), http_.url("/acc"));
        http_.setFormAnswers("/svraddr", {peers::FormAnswer::json(answer)});
        // The start screen receives one line of text, the directory URL followed by ",1". Starting
        // it does not contact the directory yet; the lookup waits for the first account request.
        return runStartScreen(http_.url("/svraddr") + ",1\n");
    }
    // Finds the dialog by tag on whatever scene is running now. It gives null without a scene,
    // without such a child, or when the child has another type, so tests use it both to fetch the
    // dialog and to prove that it has closed. Fetch it again after a scene change, since an older
    // pointer belongs to the previous scene.
    AccountSystemUi* dialog() {
        eng::Scene* scene = director()->getRunningScene();
        return scene ? dynamic_cast<AccountSystemUi*>(scene->getChildByTag(AccountSystemUi::kTag)) : nullptr;
    }
    // Queued toasts are newer than the one on screen, so the back of the queue wins and the shown
    // text is only the fallback. That makes the result independent of whether a frame has already
    // moved the toast from the queue to the screen.
    std::string lastToast() {
        ToastUI* toast = ToastUI::getInstance();
        if (!toast->getQueue().empty()) return toast->getQueue().back().text;
        return toast->getShownText();
    }
};

TEST_F(AccountTest, ThePasswordHashIsMd5OverTheRawDigestInUpperCase) {
    // The expected values are literals, because an expectation computed by the function under test
    // would agree with any change to it. Saved accounts and the server both depend on this exact
    // form.
    EXPECT_EQ(AccountSystemProtocol::GetAccountPassword("123456"), "42316BA1F72A125916F0C3024C88CC6A");
    EXPECT_EQ(AccountSystemProtocol::GetAccountPassword("abc"), "AF51F47416E013FD0D0D97CC35261092");
    // Not MD5 of the hex text of the first digest.
    EXPECT_NE(AccountSystemProtocol::GetAccountPassword("123456"), "A1F54A23075BBE293A97E5D31628A872");
    // An empty password stays empty and is not hashed. Callers can therefore tell "no password"
    // from a real one by testing for an empty string.
    EXPECT_EQ(AccountSystemProtocol::GetAccountPassword(""), "");
}

// The first request has to fetch the account address before it can post, and the second reuses
// that address. The directory's hit count is what separates the two paths.
TEST_F(AccountTest, ARequestBeforeAnyDirectoryAnswerQueriesFirstAndTheNextPostsAtOnce) {
    MainMenuScene* menu = startWithDirectory();
    ASSERT_NE(menu, nullptr);
    // One scripted answer is enough for both requests below; the peer gives it again for the
    // second post.
    http_.setFormAnswers("/acc", {peers::FormAnswer::json("{\"ret_code\":\"0\"}")});
    auto* protocol = AccountSystemProtocol::GetInstance();
    // Adding the bool counts only successful answers: a failed one adds 0, the wait below runs out
    // and the test fails. No separate check of ok is needed.
    int answers = 0;
    protocol->SendRequestVirifyCodeMessage("13800138000", "mobilereg",
                                           [&](bool ok, const auto&) { answers += ok; });
    ASSERT_TRUE(pump([&] { return answers == 1; }));
    // One directory hit shows that the request triggered the lookup itself and was then posted
    // without the caller having to repeat it.
    EXPECT_EQ(http_.hits("/svraddr"), 1);
    protocol->SendRequestVirifyCodeMessage("13800138000", "mobilereg",
                                           [&](bool ok, const auto&) { answers += ok; });
    ASSERT_TRUE(pump([&] { return answers == 2; }));
    // The count is still 1, so the address was kept from the first answer.
    EXPECT_EQ(http_.hits("/svraddr"), 1);
    auto forms = http_.forms("/acc");
    ASSERT_EQ(forms.size(), 2u);
    const auto& f = forms[0].fields;
    EXPECT_EQ(f.at("cmd"), "reqsmscode");
    EXPECT_EQ(f.at("opreason"), "mobilereg");
    EXPECT_EQ(f.at("login_auth_channel"), "");  // not from the hall
    EXPECT_EQ(f.at("login_auth_account"), "");
    // The total catches a field that is added or lost besides the four read by name above.
    EXPECT_EQ(f.size(), 6u);
    // Nothing moved the start screen on.
    EXPECT_EQ(menu->getStatus(), 0);
}

// The same credentials are sent twice. The refused answer deliberately carries a token and the
// accepted one does not, so the stored values show that ret_code decides, not the presence of a
// token.
TEST_F(AccountTest, OnlyAnAcceptedLoginStoresTheAccountTokenAndKey) {
    startWithDirectory();
    // The order matters: the first login receives code 7 and the second receives code 0.
    http_.setFormAnswers("/acc", {peers::FormAnswer::json("{\"ret_code\":\"7\",\"auth_token\":\"T7\"}"),
                                  peers::FormAnswer::json("{\"ret_code\":\"0\",\"acc_uniq_key\":\"U1\"}")});
    auto* protocol = AccountSystemProtocol::GetInstance();
    std::vector<std::string> codes;
    // The callback runs for a refusal too, so the number of collected codes tells when each login
    // has finished, whatever its outcome.
    auto done = [&](bool, const AccountSystemProtocol::Form& answer) {
        codes.push_back(answer.at("ret_code"));
    };
    protocol->SendUserLoginMessage(1, "13800138000", "123456", done);
    ASSERT_TRUE(pump([&] { return codes.size() == 1; }));
    // Token T7 was in the answer, yet nothing of it may remain after code 7.
    EXPECT_EQ(DataManager::getInstance()->getAuthToken(), "");
    EXPECT_EQ(DataManager::getInstance()->getAccUniqKey(), "");
    protocol->SendUserLoginMessage(1, "13800138000", "123456", done);
    ASSERT_TRUE(pump([&] { return codes.size() == 2; }));
    // Channel and account come from the request's own arguments, as this answer holds neither,
    // while the unique key comes from the answer.
    EXPECT_EQ(DataManager::getInstance()->getAuthChannel(), 1);
    EXPECT_EQ(DataManager::getInstance()->getAuthAccount(), "13800138000");
    EXPECT_EQ(DataManager::getInstance()->getAuthToken(), "");  // "0" without a token stores an empty one
    EXPECT_EQ(DataManager::getInstance()->getAccUniqKey(), "U1");
    auto forms = http_.forms("/acc");
    ASSERT_EQ(forms.size(), 2u);
    // Index 1 is the accepted login. The caller passed the plain password, and the protocol
    // replaced it by its hash before posting.
    EXPECT_EQ(forms[1].fields.at("pwd_or_token"), "42316BA1F72A125916F0C3024C88CC6A");
    EXPECT_EQ(forms[1].fields.at("auth_channel"), "1");
}

TEST_F(AccountTest, WithoutAnAddressOrAStartScreenTheRequestIsDropped) {
    // A bare scene takes the place of the start screen, leaving the protocol with nowhere to learn
    // an address from. One frame makes it the running scene before the request is made.
    director()->runWithScene(eng::Scene::create());
    runFrames(1, 0.f);
    bool answered = false;
    AccountSystemProtocol::GetInstance()->SendRequestVirifyCodeMessage(
        "13800138000", "bindmobile", [&](bool, const auto&) { answered = true; });
    runFrames(5, 0.f);
    EXPECT_FALSE(answered);
}

// Follows the one dialog through its panels: the login panel it opens on, the register panel, back
// by close, and finally the set-password panel through the static entry point.
TEST_F(AccountTest, TheDialogOpensOnTheLoginPanelOfTheStartScreenWithoutItsCloseButton) {
    startWithDirectory();
    AccountSystemUi* ui = dialog();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->isVisible());
    EXPECT_EQ(ui->getUiType(), AccountSystemUi::kLogin);
    EXPECT_EQ(ui->getLocalZOrder(), AccountSystemUi::kZOrder);
    // On the login panel of the start screen the button is hidden; the change to the register
    // panel below brings it back. Its visibility thus depends on the panel and has to be updated
    // with each change of type.
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(ui, "Button_close")->isVisible());
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(ui, "Panel_login")->isVisible());
    ui->updateUiType(AccountSystemUi::kRegister);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(ui, "Button_close")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(ui, "Panel_login")->isVisible());
    ui->close();  // the register panel goes back to the login panel
    EXPECT_EQ(ui->getUiType(), AccountSystemUi::kLogin);
    // Showing again reuses the one dialog.
    EXPECT_EQ(AccountSystemUi::ShowAccountUi(AccountSystemUi::kSetPwd, "13900000000"), ui);
    // The number given to ShowAccountUi lands in the account box of the requested panel. The path
    // starts with the panel because several panels have a Panel_account of their own.
    EXPECT_EQ(ui->getInputEditText("..Panel_setpwd/..Panel_account"), "13900000000");
}

// Each row builds a fresh dialog under other build settings, checks its editors one after the
// other, and then plays the keyboard opening and closing over one of them.
TEST_F(AccountTest, EveryEditorIsAnInputBoxInTheColoursOfItsUiBuildAndSlidesTheDialogUp) {
    // One build setting with the layout it loads and the colours it gives. The type selects the
    // layout; within type 5 the version changes only the colours.
    struct Row {
        int type, version;
        const char* layout;
        eng::Color3B text, cursor, placeholder;
    };
    // Used for both cursor and placeholder in the last row, where the text is white; the other
    // rows use blue cursors and grey placeholders.
    const eng::Color3B light(70, 168, 255);
    const Row rows[] = {
        {0, 0, "publish/AccountSystemUi.csb", eng::Color3B::BLACK, eng::Color3B::BLUE, eng::Color3B::GRAY},
        {1, 0, "publish/AccountSystemUi01.csb", eng::Color3B::BLACK, eng::Color3B::BLUE, eng::Color3B::GRAY},
        {2, 7, "publish/AccountSystemUi02.csb", eng::Color3B::BLACK, eng::Color3B::BLUE, eng::Color3B::GRAY},
        {5, 7, "publish/AccountSystemUi05.csb", eng::Color3B::BLUE, eng::Color3B::BLUE, eng::Color3B::GRAY},
        {5, 3, "publish/AccountSystemUi05.csb", eng::Color3B::WHITE, light, light},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.version));
        // The layout has to be in the resource root, and both build globals set, before create()
        // runs, since the dialog reads them while it builds itself.
        roots_.write(std::string("res/") + row.layout, bundled(row.layout));
        BuildGameUiType = row.type;
        BuildGameUiVersion = row.version;
        eng::Scene* scene = runScene();
        AccountSystemUi* ui = AccountSystemUi::create();
        ASSERT_NE(ui, nullptr);
        scene->addChild(ui);
        std::vector<eng::ui::TextField*> editors;
        // The walk is a std::function because the lambda has to call itself through the captured
        // variable. It goes on below matching nodes as well, so an editor nested at any depth is
        // counted once.
        std::function<void(eng::Node*)> visit = [&](eng::Node* node) {
            for (eng::Node* child : node->getChildren()) {
                if (auto* field = dynamic_cast<eng::ui::TextField*>(child);
                    field && child->getName() == "editor")
                    editors.push_back(field);
                visit(child);
            }
        };
        visit(ui->getRootWidget());
        // 2 + 4 * 3 = 14. The exact count also keeps the loop below from passing on an empty or
        // partial list.
        ASSERT_EQ(editors.size(), 14u);  // two on the login panel, three on each of the other four
        for (eng::ui::TextField* editor : editors) {
            // The editors share one name, so the parent box tells what kind of input each one
            // takes. Only Panel_password accepts any characters and hides them; the phone and code
            // boxes are numeric.
            const std::string box = editor->getParent()->getName();
            SCOPED_TRACE(box);
            const bool password = box == "Panel_password";
            EXPECT_EQ(editor->getInputMode(), password ? eng::InputMode::ANY : eng::InputMode::NUMERIC);
            EXPECT_EQ(editor->isPasswordEnabled(), password);
            EXPECT_EQ(editor->getTextColor(), eng::Color4B(row.text, 255));
            EXPECT_EQ(editor->getPlaceHolderColor(), eng::Color4B(row.placeholder, 255));
            EXPECT_TRUE(editor->isTouchAreaEnabled());
            eng::Node* container = editor->getParent()->getChildByName("container");
            ASSERT_NE(container, nullptr);
            // The touch area is as large as the container behind the text, so a tap beside short
            // or empty text still reaches the editor.
            EXPECT_EQ(editor->getTouchSize(), container->getContentSize());
            // The cursor is a coloured Layout under the editor, not part of the text. It starts
            // hidden and shows while the keyboard is attached.
            auto* cursor = dynamic_cast<eng::ui::Layout*>(editor->getChildByName("cursorName"));
            ASSERT_NE(cursor, nullptr);
            EXPECT_EQ(cursor->getBackGroundColor(), row.cursor);
            EXPECT_FALSE(cursor->isVisible());
        }
        // The keyboard over the login account field slides the dialog's content up, and back.
        runFrames(1);
        eng::Node* content = ui->getRootWidget();
        ASSERT_EQ(content->getName(), "Panel_content");
        // Taken after a frame has run and before the keyboard opens, so it is the resting height
        // the content has to return to.
        const float home = content->getPositionY();
        auto* account = dynamic_cast<eng::ui::TextField*>(
            NodeHelper::GetChildByNameDesc(content, "..Panel_login/..Panel_account/editor"));
        ASSERT_NE(account, nullptr);
        // The height must be set before attaching, as the slide is worked out from it. 2000 is
        // tall enough to cover the field in any of these layouts.
        DM::DeviceManager::getInstance()->setIMEHeight(2000);
        account->attachWithIME();
        EXPECT_TRUE(account->getChildByName("cursorName")->isVisible());
        // The slide is animated, so the position is read only after it has had time to end. On the
        // way up just the direction is checked, on the way back the exact height.
        runSeconds(2);
        EXPECT_GT(content->getPositionY(), home);
        account->detachWithIME();
        runSeconds(2);
        EXPECT_FLOAT_EQ(content->getPositionY(), home);
        // The keyboard height lives in a singleton that outlasts the dialog, so it is cleared and
        // the director reset before the next row builds its scene.
        DM::DeviceManager::getInstance()->setIMEHeight(0);
        director()->reset();
    }
}

// One set of typed values and the toast it should raise. The type is the argument of
// tryGetUserInputInfo and also the index into the panel paths: 0 for login, 1 for register. The
// code is ignored for login.
struct InputCase {
    int type;
    const char* phone;
    const char* password;
    const char* code;
    const char* toastKey;  // "" when the input passes
};

TEST_F(AccountTest, TheInputChecksRefuseWithTheirToastsAndSendNothing) {
    startWithDirectory();
    AccountSystemUi* ui = dialog();
    ASSERT_NE(ui, nullptr);
    // The rows sit on both sides of each limit: passwords of 5 and 21 characters are refused while
    // 6 and 20 pass, codes of 3 and 5 digits are refused while 4 pass. A number needs eleven
    // digits and a leading 1, and an underscore is refused as password content. Login reports a
    // short password with a toast of its own.
    const InputCase cases[] = {
        {1, "13800138000", "12345", "1234", "accountsystem_pwd_length_error"},
        {1, "13800138000", "123456", "1234", ""},
        {1, "13800138000", "12345678901234567890", "1234", ""},
        {1, "13800138000", "123456789012345678901", "1234", "accountsystem_pwd_length_error"},
        {1, "13800138000", "abc_123", "1234", "accountsystem_pwd_content_error"},
        {1, "1380013800", "123456", "1234", "bindphoneui_send_verify_erorhint"},
        {1, "23800138000", "123456", "1234", "bindphoneui_send_verify_erorhint"},
        {1, "13800138000", "123456", "123", "accountsystem_code_error"},
        {1, "13800138000", "123456", "12345", "accountsystem_code_error"},
        {0, "13800138000", "12345", "", "accountsystem_loginpwd_error"},
        {0, "13800138000", "123456", "", ""},
    };
    static const char* panels[] = {"..Panel_login", "..Panel_register"};
    for (const InputCase& c : cases) {
        // Without the reset, lastToast() could return the message of an earlier row and hide a
        // missing one.
        ToastUI::resetForTest();
        const std::string panel = panels[c.type];
        ui->setInputEditText(panel + "/..Panel_account", c.phone);
        ui->setInputEditText(panel + "/..Panel_password", c.password);
        // The login panel has only account and password boxes, so there is no code field to fill.
        if (c.type == 1) ui->setInputEditText(panel + "/..Panel_code", c.code);
        AccountSystemUi::Form info = ui->tryGetUserInputInfo(c.type);
        const std::string expected = *c.toastKey ? GameText::getInstance()->getText(c.toastKey) : "";
        // An empty form is how the check reports a refusal, so emptiness and the presence of a
        // toast key have to agree.
        EXPECT_EQ(info.empty(), *c.toastKey != '\0') << c.phone << " " << c.password << " " << c.code;
        EXPECT_EQ(*c.toastKey ? lastToast() : "", expected) << c.password;
        if (c.type == 0 && info.size()) {
            // A login form carries this fixed code although the user types none.
            EXPECT_EQ(info["code"], "1100");
        }
    }
    // The last register row left a valid number and password in the boxes, so the three-digit code
    // is the one thing that stops this send.
    ui->updateUiType(AccountSystemUi::kRegister);
    ui->setInputEditText("..Panel_register/..Panel_code", "123");
    ui->sendPanelRequest(AccountSystemUi::kRegister);
    runFrames(3, 0.f);
    EXPECT_EQ(http_.hits("/acc"), 0);
    // The directory was not asked either, so the input is checked before any network work begins,
    // even the address lookup.
    EXPECT_EQ(http_.hits("/svraddr"), 0);
}

// The label is driven by one tick per second: tick 1 shows (60), tick 60 shows (1), and tick 61
// restores the button's own text and ends the action.
TEST_F(AccountTest, TheCodeButtonCountsDownSixtySecondsAndRefusesMeanwhile) {
    startWithDirectory();
    AccountSystemUi* ui = dialog();
    http_.setFormAnswers("/acc", {peers::FormAnswer::json("{\"ret_code\":\"0\"}")});
    ui->updateUiType(AccountSystemUi::kRegister);
    ui->setInputEditText("..Panel_register/..Panel_account", "13800138000");
    ui->setInputEditText("..Panel_register/..Panel_password", "123456");
    auto* button =
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameDesc(ui, "..Panel_register/..Button_code"));
    ASSERT_NE(button, nullptr);
    ui->requestSmsCode(button, "mobilereg");
    // The tagged action on the button is the sign that the count-down is running; it is also what
    // gets looked up later to show that it has ended.
    ASSERT_TRUE(pump([&] { return button->getActionByTag(AccountSystemUi::kCodeCountdownTag) != nullptr; }));
    // The number typed for registration is copied to the reset-password panel as well, so the user
    // need not type it again there.
    EXPECT_EQ(ui->getInputEditText("..Panel_resetpwd/..Panel_account"), "13800138000");
    auto* label = dynamic_cast<eng::ui::Text*>(button->getChildren().front());
    // The extra hundredth of a second puts each later reading just after a tick, so rounding of
    // frame times cannot leave the label one number behind.
    runSeconds(1.01);
    EXPECT_EQ(label->getString(), "(60)");
    ui->requestSmsCode(button, "mobilereg");  // refused during the countdown
    runSeconds(59.0);
    EXPECT_EQ(label->getString(), "(1)");
    runSeconds(1.0);
    EXPECT_EQ(label->getString(), GameText::getInstance()->getText("accountsystem_sendcode_name"));
    EXPECT_EQ(button->getActionByTag(AccountSystemUi::kCodeCountdownTag), nullptr);
    // The refused press sent no second form, and the label readings above show that it did not
    // restart the count either.
    EXPECT_EQ(http_.forms("/acc").size(), 1u);
}

// Adds nothing to the fixture; it gives the tests of the stored account list a suite of their own.
class SavedAccountsTest : public AccountTest {};

TEST_F(SavedAccountsTest, SavingMovesTheAccountToTheFrontAndTheRememberBoxDecidesThePassword) {
    startWithDirectory();
    AccountSystemUi* ui = dialog();
    // Saving accounts 1, 2 and 1 again must give two entries with 1 in front: an existing entry is
    // moved, not repeated.
    ui->saveUserData("13800000001", AccountSystemProtocol::GetAccountPassword("111111"));
    ui->saveUserData("13800000002", AccountSystemProtocol::GetAccountPassword("222222"));
    ui->saveUserData("13800000001", AccountSystemProtocol::GetAccountPassword("111111"));
    auto list = ui->getAccountList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].account, "13800000001");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with the
    // prefix". The prefix marks entries that hold a hash, as opposed to older ones that hold the
    // password itself.
    EXPECT_EQ(list[0].password.rfind(AccountSystemUi::kHashPrefix, 0), 0u);
    EXPECT_EQ(ui->rememberedHash("13800000001"), AccountSystemProtocol::GetAccountPassword("111111"));
    const std::string stored = eng::UserDefault::getInstance().getStringForKey(AccountSystemUi::kAccountsKey);
    // Each entry is closed by a semicolon, the last one included, so two accounts give exactly
    // two.
    EXPECT_EQ(stored.back(), ';');
    EXPECT_EQ(std::count(stored.begin(), stored.end(), ';'), 2);
    EXPECT_EQ(stored.find("111111"), std::string::npos);  // neither password nor its hash in the clear
    EXPECT_EQ(stored.find(AccountSystemProtocol::GetAccountPassword("111111")), std::string::npos);
    EXPECT_EQ(eng::UserDefault::getInstance().getStringForKey(AccountSystemUi::kLastLoginKey), "13800000001");

    // Clearing the box affects the next save only: account 2 is stored without a password, while
    // account 1 keeps what it had, as the two selections below show.
    NodeHelper::find<eng::ui::CheckBox>(ui, "CheckBox_remember")->setSelected(false);
    ui->saveUserData("13800000002", AccountSystemProtocol::GetAccountPassword("222222"));
    EXPECT_EQ(ui->getAccountList()[0].password, "");
    EXPECT_FALSE(AccountSystemUi::isSaveAccountPassword());
    ui->onSelectAccount("13800000002");
    EXPECT_EQ(ui->getInputEditText("..Panel_login/..Panel_password"), "");
    ui->onSelectAccount("13800000001");
    // The field receives a mask, never the saved hash, so a mask in the field means that the
    // remembered value is to be used at login.
    EXPECT_EQ(ui->getInputEditText("..Panel_login/..Panel_password"), AccountSystemUi::PASSWORD_MASK);
    EXPECT_EQ(ui->getInputEditText("..Panel_login/..Panel_account"), "13800000001");
}

TEST_F(SavedAccountsTest, DamagedEntriesAreDroppedOrGiveAnEmptyPasswordAndOldEntriesStillLogIn) {
    // An older entry holds the enciphered password itself.
    const std::string key = AccountSystemUi::getEncodeKey("13800000003");
    std::vector<char> cipher = TC_Tea::encrypt(key.data(), "333333", 6);
    const std::string old =
        CHttpHelper::Base64Encode(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
    // Of the five entries, the one without '#' and the one with two are dropped, which leaves
    // three. The last two have the right shape but unusable passwords, so they stay in the list
    // and yield an empty hash. This must be stored before the start screen runs, because the
    // dialog selects the last login when it opens.
    eng::UserDefault::getInstance().setStringForKey(
        AccountSystemUi::kAccountsKey,
        "13800000003#" + old + ";nohash;13800000004#a#b;13800000005#!!notbase64;13800000006#QUJDREVGR0g=;");
    eng::UserDefault::getInstance().setStringForKey(AccountSystemUi::kLastLoginKey, "13800000003");
    startWithDirectory();
    AccountSystemUi* ui = dialog();
    auto list = ui->getAccountList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].account, "13800000003");
    EXPECT_EQ(AccountSystemUi::decodePassword("13800000003", old), "333333");
    EXPECT_EQ(ui->rememberedHash("13800000005"), "");
    EXPECT_EQ(ui->rememberedHash("13800000006"), "");  // decodes but does not decipher
    // The last login is selected with its mask; logging in sends the hash of the old password.
    EXPECT_EQ(ui->getInputEditText("..Panel_login/..Panel_password"), AccountSystemUi::PASSWORD_MASK);
    http_.setFormAnswers("/acc", {peers::FormAnswer::json("{\"ret_code\":\"0\",\"auth_token\":\"T\"}")});
    ui->onUserLogin(false);
    ASSERT_TRUE(pump([&] { return http_.forms("/acc").size() == 1; }));
    // The deciphered old password is hashed on the way out, so the server sees the same form
    // whether the entry was old or new.
    EXPECT_EQ(http_.forms("/acc")[0].fields.at("pwd_or_token"),
              AccountSystemProtocol::GetAccountPassword("333333"));
    // A successful login removes the dialog from the scene, so ui must not be used after this
    // wait.
    ASSERT_TRUE(pump([&] { return dialog() == nullptr; }));
    // Rewritten in the new form at the successful login.
    AccountSystemUi* again = AccountSystemUi::create();
    EXPECT_EQ(again->getAccountList()[0].password.rfind(AccountSystemUi::kHashPrefix, 0), 0u);
    EXPECT_EQ(again->rememberedHash("13800000003"), AccountSystemProtocol::GetAccountPassword("333333"));

    // A damaged remembered password is refused by the login's length check.
    ToastUI::resetForTest();
    director()->replaceScene(MainMenuScene::create());
    runFrames(2, 0.f);
    AccountSystemUi* fresh = dialog();
    ASSERT_NE(fresh, nullptr);
    fresh->onSelectAccount("13800000005");
    // The mask is put in by hand, so the field looks filled while the remembered hash is empty.
    // The check must judge the remembered value; counting the mask's own characters would be
    // meaningless.
    fresh->setInputEditText("..Panel_login/..Panel_password", AccountSystemUi::PASSWORD_MASK);
    EXPECT_TRUE(fresh->tryGetUserInputInfo(AccountSystemUi::kLogin).empty());
    EXPECT_EQ(lastToast(), GameText::getInstance()->getText("accountsystem_loginpwd_error"));
}

TEST_F(SavedAccountsTest, TypingASavedAccountFillsItsMaskAndADeletionInThePasswordClearsIt) {
    startWithDirectory();
    AccountSystemUi* ui = dialog();
    ui->saveUserData("13800000001", AccountSystemProtocol::GetAccountPassword("111111"));
    auto* account = dynamic_cast<eng::ui::TextField*>(
        NodeHelper::GetChildByNameDesc(ui, "..Panel_login/..Panel_account/editor"));
    auto* password = dynamic_cast<eng::ui::TextField*>(
        NodeHelper::GetChildByNameDesc(ui, "..Panel_login/..Panel_password/editor"));
    ASSERT_TRUE(account && password);
    // setString changes the text without the editing event, so the handler is called directly
    // after it. Ten digits match no saved account and leave the password empty; the eleventh
    // completes the match and brings the mask.
    account->setString("1380000000");
    ui->textFieldEvent(account, eng::ui::TextField::EventType::INSERT_TEXT);
    EXPECT_EQ(password->getString(), "");
    account->setString("13800000001");
    ui->textFieldEvent(account, eng::ui::TextField::EventType::INSERT_TEXT);
    EXPECT_EQ(password->getString(), AccountSystemUi::PASSWORD_MASK);
    // This is what a backspace leaves: the mask less one character. The handler clears the rest,
    // since a partial mask stands for no remembered password and would otherwise be taken as typed
    // text.
    password->setString(std::string(AccountSystemUi::PASSWORD_MASK).substr(1));
    ui->textFieldEvent(password, eng::ui::TextField::EventType::DELETE_BACKWARD);
    EXPECT_EQ(password->getString(), "");
}

}  // namespace
