// The login of builds with a login plug-in: the start button, the plug-in's own login, then the
// account system's "acclogin" as the plug-in's channel (the device id and no token when that
// channel is 0), and the chooser's login type handed to a "ysdk" plug-in.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "engine/RenderQueue.h"
#include "engine/ui/Widget.h"
#include "lobby/AccountSystemUi.h"
#include "lobby/AccountSystemUiYSDK.h"
#include "ui/NodeHelper.h"

namespace {

// Runs the start screen with a faked login plug-in and a loopback HTTP server, and checks what
// reaches the plug-in and the account system. usePlugin() has to come before startWithDirectory(),
// which sets the server's answers and then builds the screen. A click on the start button or a
// direct login() begins the flow, and pump() steps frames until the expected request or state
// appears.
class PluginLoginTest : public LobbyFixture {
protected:
    void usePlugin(const std::string& name, const std::string& userClass, int channel,
                   platform::PluginAnswer login = platform::PluginAnswer::success()) {
        // Gives a row such as "vivo,,UserVivo,0", with the second column left empty.
        roots_.write("res/config/PluginConfig.csv",
                     name + ",," + userClass + "," + std::to_string(channel) + "\n");
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass,
                                                    "getUserPluginName", "()Ljava/lang/String;", name);
        platform::PluginClass cls;
        cls.login = true;
        cls.loginAnswer = login;
        platform::PluginHost::getInstance().defineClass(userClass, cls);
        // The table row, the plug-in name and the class are in place before the loader is reset
        // and reads the configuration again.
        PluginLoader::getInstance()->resetForTest();
        PluginLoader::getInstance()->loadPluginConfig();
    }
    MainMenuScene* startWithDirectory() {
        std::string answer = directoryAnswer("0");
        const std::string from = "http://127.0.0.1:1/acc";
        // The fixture's answer carries a fixed login address, while the server's port is known
        // only at run time. If that text changed in the fixture, find() would return npos and
        // replace() would throw.
        answer.replace(answer.find(from), from.size(), http_.url("/acc"));
        http_.setFormAnswers("/svraddr", {peers::FormAnswer::json(answer)});
        http_.setFormAnswers("/acc", {peers::FormAnswer::json("{\"ret_code\":\"0\",\"auth_token\":\"PT\"}")});
        return runStartScreen(http_.url("/svraddr") + ",1\n");
    }
};

TEST_F(PluginLoginTest, AChannelZeroPluginLogsInThroughTheAccountSystemAsTheDevice) {
    usePlugin("vivo", "UserVivo", 0);
    MainMenuScene* menu = startWithDirectory();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildByTag(AccountSystemUi::kTag), nullptr);  // no account dialog
    auto* start = NodeHelper::find<eng::ui::Widget>(menu->getRootWidget(), "Button_startgame");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible());
    ASSERT_TRUE(eng::ui::simulateClick(start));
    // Passes a frame time because pump() steps with zero game time by default.
    ASSERT_TRUE(pump([&] { return http_.forms("/acc").size() == 1; }, 5000, kFrameDt));
    const auto f = http_.forms("/acc")[0].fields;
    EXPECT_EQ(f.at("cmd"), "acclogin");
    EXPECT_EQ(f.at("auth_channel"), "0");
    // With channel 0 the device id serves as the account and the token stays empty.
    EXPECT_EQ(f.at("auth_account"), f.at("device_id"));
    EXPECT_EQ(f.at("pwd_or_token"), "");
    EXPECT_EQ(f.count("auth_param"), 1u);
    // The request being sent does not mean its answer has been handled, so the status needs a
    // second wait before the token is read.
    ASSERT_TRUE(pump([&] { return menu->getStatus() == MainMenuScene::kLogin; }, 5000, kFrameDt));
    EXPECT_FALSE(start->isVisible());
    EXPECT_EQ(DataManager::getInstance()->getAuthToken(), "PT");
}

TEST_F(PluginLoginTest, ARefusedPluginLoginReturnsToTheFirstStateWithoutAskingTheAccountSystem) {
    usePlugin("vivo", "UserVivo", 0, platform::PluginAnswer::failure(platform::kLoginFailed));
    MainMenuScene* menu = startWithDirectory();
    auto* start = NodeHelper::find<eng::ui::Widget>(menu->getRootWidget(), "Button_startgame");
    ASSERT_TRUE(eng::ui::simulateClick(start));
    // The button's visibility alone could hold before the plug-in was asked, so the wait also
    // needs the recorded login call.
    auto loginAsked = [] {
        for (const auto& call : platform::PluginHost::getInstance().calls())
            if (call.className == "UserVivo" && call.call == "login") return true;
        return false;
    };
    // The refusal comes in a later frame; the button is offered again then.
    ASSERT_TRUE(pump([&] { return loginAsked() && start->isVisible(); }, 5000, kFrameDt));
    // Gives a wrongly sent account request a few frames to show up before the hits are counted.
    runFrames(5);
    EXPECT_EQ(menu->getStatus(), MainMenuScene::kIdle);
    EXPECT_EQ(http_.hits("/svraddr"), 1);
    EXPECT_EQ(http_.hits("/acc"), 0);
}

TEST_F(PluginLoginTest, AYsdkBuildHandsTheChosenLoginTypeToThePlugin) {
    usePlugin("ysdk", "UserYsdk", 12);
    AccountSystemUiYSDK::CurrentLoginType = 2;
    MainMenuScene* menu = startWithDirectory();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(menu->getRootWidget(), "Button_startgame")->isVisible());
    // The start button is hidden in this build, so the login is started directly.
    menu->login();
    platform::Plugin* plugin = platform::PluginHost::getInstance().getLoadedPlugin("UserYsdk");
    ASSERT_NE(plugin, nullptr);
    // The number 2 arrives as the string "2", and it must be there as soon as login() returns,
    // since no frame is run in between.
    EXPECT_EQ(plugin->getUserDeveloperInfo().at("plugin_params"), "2");
}

}  // namespace
