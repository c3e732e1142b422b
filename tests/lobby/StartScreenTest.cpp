// The start screen's own rules: the version label's debug switch, the events it hears, the login
// answer's results, and the account dialog offered again on every return to the first state.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/Log.h"
#include "engine/ui/Text.h"
#include "lobby/AccountSystemUi.h"
#include "ui/NodeHelper.h"

namespace {

// Runs the start screen and drives it from outside: taps on its version label, custom events sent
// through the director, and login answers handed straight to the menu. What follows is read from
// the menu's status and from the nodes it shows. The status decides how an event is taken, so the
// tests set it before they send one.
class StartScreenTest : public LobbyFixture {};

TEST_F(StartScreenTest, TwentyTapsOnTheVersionShowDebugAndTheTwentyFirstTheVersionAgain) {
    MainMenuScene* menu = runStartScreen("");
    auto* label = NodeHelper::find<eng::ui::Text>(menu->getRootWidget(), "Label_version");
    ASSERT_NE(label, nullptr);
    const std::string version = label->getString();
    // Tap 19 must still show the version, tap 20 shows the debug text and tap 21 brings the
    // version back, so the switch is checked on both sides of its limit.
    for (int i = 0; i < 19; ++i) ASSERT_TRUE(eng::ui::simulateClick(label));
    EXPECT_EQ(label->getString(), version);
    eng::ui::simulateClick(label);
    EXPECT_EQ(label->getString(), "debug");
    eng::ui::simulateClick(label);
    EXPECT_EQ(label->getString(), version);
    // The log state is global to the process, so it is left off for the tests that follow.
    Log::setLogState(false);
}

TEST_F(StartScreenTest, AFailedConnectHidesTheLockButKeepsTheLoginStateAndDownloadEndNeedsTheUpdateState) {
    MainMenuScene* menu = runStartScreen("");
    auto* events = director()->getEventDispatcher();
    menu->setStatus(MainMenuScene::kLogin);
    LoadingUI::GetInstance()->lock(MainMenuScene::kLoginLock, "", 20000);
    events->dispatchCustomEvent("connect_fail");
    // An indicator that no longer exists counts as no time left, so the check holds whether the
    // lock was lifted or the whole indicator went away.
    EXPECT_EQ(
        LoadingUI::hasInstance() ? LoadingUI::GetInstance()->getRemaining(MainMenuScene::kLoginLock) : 0, 0);
    EXPECT_EQ(menu->getStatus(), MainMenuScene::kLogin);
    // The same event is sent twice with the same argument. Only the status differs, kLogin here
    // and kUpdateGame below, so the status alone decides whether the screen returns to idle.
    events->dispatchCustomEvent("download_end", 1);
    EXPECT_EQ(menu->getStatus(), MainMenuScene::kLogin);
    menu->setStatus(MainMenuScene::kUpdateGame);
    events->dispatchCustomEvent("download_end", 1);
    EXPECT_EQ(menu->getStatus(), MainMenuScene::kIdle);
}

TEST_F(StartScreenTest, LoginAnswersAboveThreeReturnToIdleAndOneOrTwoAskForTheUpdate) {
    MainMenuScene* menu = runStartScreen("");
    menu->setStatus(MainMenuScene::kLogin);
    CSProto::CMD_ALOGINSC answer{};
    answer.result = 3;
    menu->onAloginResult(answer);
    EXPECT_EQ(menu->getStatus(),
              MainMenuScene::kLogin);  // shown by the app-wide handling; the time limit ends it
    // The same answer object is reused, so the message and address set here are still in it when
    // the result becomes 9. That result returns to idle all the same.
    answer.result = 1;
    answer.message.Assign("必须更新");
    answer.packageUrl.Assign("http://upd.example/full.apk");
    menu->onAloginResult(answer);
    EXPECT_EQ(menu->getStatus(), MainMenuScene::kUpdateGame);
    EXPECT_EQ(menu->getUpdateMode(), 1);
    EXPECT_EQ(menu->getUpdateUrl(), "http://upd.example/full.apk");
    answer.result = 9;
    menu->onAloginResult(answer);
    EXPECT_EQ(menu->getStatus(), MainMenuScene::kIdle);
    // Every return to the first state offers the account dialog again.
    auto* dialog = dynamic_cast<AccountSystemUi*>(menu->getChildByTag(AccountSystemUi::kTag));
    // The cast gives null both when no child has the tag and when the child is of another type.
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(menu->getRootWidget(), "Button_startgame")->isVisible());
}

TEST_F(StartScreenTest, ASecondStartScreenKeepsTheOneNotificationNode) {
    runStartScreen("");
    eng::Node* top = director()->getNotificationNode();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->getChildByName("iphoneX_bg"), nullptr);
    // Creating the second screen is enough for this check; it is never run. The node must be the
    // very same object, not an equal one.
    MainMenuScene* second = MainMenuScene::create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(director()->getNotificationNode(), top);
}

}  // namespace
