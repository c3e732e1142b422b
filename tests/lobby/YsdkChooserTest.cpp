// The YSDK login chooser: the last platform logs in again without a tap, a tap picks the type, and
// nothing happens away from the start screen.
#include "LobbyFixture.h"
#include "core/CPrjCommonJNIHelper.h"
#include "engine/HttpClient.h"
#include "lobby/AccountSystemUiYSDK.h"
#include "ui/NodeHelper.h"

namespace {

// Starts the start screen with the login plug-in set up, so that the menu makes the chooser, and
// then watches the directory address to see whether a login went out. The last platform is
// whatever the Java side answers, so answerPlatform() has to come before start(). After a choice,
// the type is kept in the static CurrentLoginType, the chooser leaves the menu and a post reaches
// the server. Because that type is static, it is reset before each test and each table row.
class YsdkChooserTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        roots_.write("res/publish/AccountSystem_YSDK.csb", bundled("publish/AccountSystem_YSDK.csb"));
        roots_.write("res/config/PluginConfig.csv", "ysdk,,UserYsdk,12\n");
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass,
                                                    "getUserPluginName", "()Ljava/lang/String;",
                                                    std::string("ysdk"));
        platform::PluginClass cls;
        cls.login = true;
        platform::PluginHost::getInstance().defineClass("UserYsdk", cls);
        // The loader is shared between tests, so it is emptied first. The table, the plug-in name
        // and the class are all in place by now, ready for it to read.
        PluginLoader::getInstance()->resetForTest();
        PluginLoader::getInstance()->loadPluginConfig();
        AccountSystemUiYSDK::CurrentLoginType = 0;
    }
    void answerPlatform(const std::string& platform) {
        platform::JavaHost::getInstance().setResult(AccountSystemUiYSDK::kStaticCallClass, "getLoginPlatform",
                                                    CPrjCommonJNIHelper::kSignature, platform);
    }
    MainMenuScene* start() {
        http_.setFormAnswers("/svraddr", {peers::FormAnswer::json(directoryAnswer("0"))});
        return runStartScreen(http_.url("/svraddr") + ",1\n");
    }
    static AccountSystemUiYSDK* chooser(eng::Scene* scene) {
        return dynamic_cast<AccountSystemUiYSDK*>(scene->getChildByTag(AccountSystemUiYSDK::kTag));
    }
};

// The platform text maps to another number than its own: "7" gives type 2, "1" gives 0 and "2"
// gives 1. It must match as a whole, so "17" is taken neither for "1" nor for "7" and the chooser
// waits.
TEST_F(YsdkChooserTest, TheLastPlatformLogsInAgainAtOnce) {
    struct Case {
        const char* platform;
        int type;  // -1: the chooser waits
    } cases[] = {{"7", 2}, {"1", 0}, {"2", 1}, {"", -1}, {"3", -1}, {"17", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        AccountSystemUiYSDK::CurrentLoginType = 0;
        answerPlatform(c.platform);
        // The previous case's directory posts have all reached the server before this one counts.
        ASSERT_TRUE(pump([] { return eng::HttpClient::getInstance().pendingCount() == 0; }));
        // The server's count runs on through the rows, so each row compares with the count from
        // just before its own start.
        const int hits = http_.hits("/svraddr");
        MainMenuScene* menu = start();
        ASSERT_NE(menu, nullptr);
        AccountSystemUiYSDK* ui = chooser(menu);
        ASSERT_NE(ui, nullptr);  // made either way
        EXPECT_EQ(ui->getLocalZOrder(), AccountSystemUiYSDK::kZOrder);
        runSeconds(0.5);
        // Only this branch may use the old pointer, since the chooser is still a child of the menu
        // here. In the other branch it has been removed.
        if (c.type < 0) {
            EXPECT_EQ(chooser(menu), ui);
            EXPECT_TRUE(ui->isVisible());
            // Gives a late post another half second to arrive before the count is taken as
            // unchanged.
            runSeconds(0.5, 0.1f);
            EXPECT_EQ(http_.hits("/svraddr"), hits);
        } else {
            EXPECT_EQ(chooser(menu), nullptr);
            EXPECT_EQ(AccountSystemUiYSDK::CurrentLoginType, c.type);
            EXPECT_TRUE(pump([&] { return http_.hits("/svraddr") > hits; }, 5000, kFrameDt));
        }
        director()->reset();
    }
}

TEST_F(YsdkChooserTest, ATapPicksTheTypeOnTheStartScreenOnly) {
    answerPlatform("");
    MainMenuScene* menu = start();
    AccountSystemUiYSDK* ui = chooser(menu);
    ASSERT_NE(ui, nullptr);
    runSeconds(0.5);
    auto* wx = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameDesc(ui, "..Button_login_wx"));
    ASSERT_NE(wx, nullptr);

    // Another scene over the start screen: the tap does nothing.
    eng::RefPtr<AccountSystemUiYSDK> keep(ui);
    // A pushed scene takes over only when a frame runs, and so does the return after popScene(),
    // which is why each is followed by one.
    director()->pushScene(eng::Scene::create());
    runFrames(1, 0.f);
    ui->requestLogin(AccountSystemUiYSDK::kWeChat);
    EXPECT_EQ(AccountSystemUiYSDK::CurrentLoginType, 0);
    EXPECT_EQ(ui->getParent(), menu);
    director()->popScene();
    runFrames(1, 0.f);

    // The same choice now goes through the button, and the type changes from 0 to 1.
    ASSERT_TRUE(eng::ui::simulateClick(wx));
    EXPECT_EQ(AccountSystemUiYSDK::CurrentLoginType, 1);
    runFrames(2);
    EXPECT_EQ(chooser(menu), nullptr);
    // Exactly one post: the request made under the other scene must not have sent one.
    EXPECT_TRUE(pump([&] { return http_.hits("/svraddr") == 1; }, 5000, kFrameDt));
}

// Logout() is static and works without a chooser or a start screen, so only the Java answer is
// prepared.
TEST_F(YsdkChooserTest, LogoutAsksTheSdk) {
    platform::JavaHost::getInstance().setResult(AccountSystemUiYSDK::kStaticCallClass, "logout",
                                                CPrjCommonJNIHelper::kSignature, std::string());
    AccountSystemUiYSDK::Logout();
    EXPECT_EQ(
        platform::JavaHost::getInstance().callsTo(AccountSystemUiYSDK::kStaticCallClass, "logout").size(),
        1u);
}

}  // namespace
