// Start-up's wiring of the pieces the registered services rely on: enciphered resources deciphered from the
// first read on, the link's toasts shown by the toast layer, and the start screen's update choice
// starting the package download from the address the login answer gave.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/TC_Tea.h"
#include "engine/Director.h"
#include "hall/GMUI.h"
#include "lobby/HallSubUI.h"
#include "lobby/MainMenuScene.h"
#include "net/GameUpdater.h"
#include "net/LinkUi.h"
#include "proto/CSProto.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"
#include "ui/UIBase.h"

namespace {

std::string enciphered(const std::string& name, const std::string& plain) {
    const std::string key = TC_Tea::getFileDecryptKey(name);
    std::vector<char> sealed = TC_Tea::encrypt(key.data(), plain.data(), plain.size());
    return std::string(TC_Tea::kFileMarker) + std::string(sealed.begin(), sealed.end());
}

class StartupWiringTest : public AppFixture {
protected:
    void TearDown() override {
        ToastUI::resetForTest();
        LoadingUI::resetForTest();
        AppFixture::TearDown();
        GameConfig::getInstance()->reloadCfg();  // the settings file went with the folder
    }
    AppDelegate* startApp() {
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        EXPECT_TRUE(app->applicationDidFinishLaunching());
        runFrames(1);
        return app;
    }
};

TEST_F(StartupWiringTest, EncipheredResourcesAreReadDecipheredFromTheFirstReadOfStartUp) {
    // The build file is read by start-up itself: it must already pass through the decipherer.
    write("res/config/build_type.ini", enciphered("build_type.ini", "[uitype]\nbuild=2\n"));
    write("res/config/notes.txt", enciphered("notes.txt", "plain notes"));
    write("res/config/open.txt", "plain text, never enciphered");
    EXPECT_EQ(eng::FileUtils::getInstance().getStringFromFile("config/notes.txt").substr(0, 3), "ept");

    startApp();
    EXPECT_EQ(BuildGameUiType, 2);
    auto& files = eng::FileUtils::getInstance();
    EXPECT_EQ(files.getStringFromFile("config/notes.txt"), "plain notes");
    EXPECT_EQ(files.getStringFromFile("config/open.txt"), "plain text, never enciphered");
}

TEST_F(StartupWiringTest, TheLinksToastsAreShownByTheToastLayer) {
    write("res/config/Config.csv", "max_toast_num,3\n");
    GameConfig::getInstance()->reloadCfg();
    startApp();
    SM::LinkUi::get().toast("too big");
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "too big");
    EXPECT_EQ(ToastUI::getInstance()->getParent(), director()->getNotificationNode());
}

// The login answer announces no digest of the new package: the update choice takes the kept address
// to the browser, and nothing is fetched or installed.
TEST_F(StartupWiringTest, TheUpdateChoiceOfTheUpdateBoxTakesThePackageFromTheKeptAddress) {
    startApp();
    auto* start = dynamic_cast<MainMenuScene*>(director()->getRunningScene());
    ASSERT_NE(start, nullptr);
    CSProto::CMD_ALOGINSC answer{};
    answer.result = 1;
    answer.message.Assign("new version");
    answer.packageUrl.Assign("http://127.0.0.1:1/hall.apk");
    start->onAloginResult(answer);
    auto* box = dynamic_cast<MsgBoxUI*>(start->getChildByTag(MsgBoxUI::kCommonTag));
    ASSERT_NE(box, nullptr);

    GameUpdater* updater = GameUpdater::getInstance();
    box->pressButton(MsgBoxUI::kUpdate);
    EXPECT_FALSE(updater->isRunning());
    EXPECT_EQ(start->getStatus(), MainMenuScene::kIdle);
    const auto browsed =
        platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, "openUrl");
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(std::get<std::string>(browsed[0].args.at(0)), "http://127.0.0.1:1/hall.apk");
    EXPECT_TRUE(
        platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, "installApk").empty());
    updater->setEndCallback(nullptr);
}

TEST_F(StartupWiringTest, EveryHallBarDialogAndPopUpIsTheHallsOwnDialog) {
    ServiceRegistry::get().clear();
    AppDelegate::registerServices();
    HallServices& hall = ServiceRegistry::get().hall;
    std::vector<std::string> names{"Panel_lSUI", "Panel_conloginRoot", "NoticeUi", "HallPrizePanel",
                                   "Panel_online_gift"};
    // The lobby's own panels (the more menu, account, service, phone, settings, about) are not the hall's.
    const std::set<std::string> lobbys{
        "Panel_more",      "Panel_account", "Panel_service", "Panel_bindmobile",
        "Panel_settingup", "Panel_about",   "Button_exit",   ""};
    for (const HallSubUI::Entry& entry : HallSubUI::entries())
        if (!lobbys.count(entry.dialog)) names.emplace_back(entry.dialog);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        eng::Node* dialog =
            name == "Panel_rank" ? callService(hall.createRankUI) : callService(hall.createHallDialog, name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dynamic_cast<UIBase*>(dialog), nullptr);
    }
    // A name the hall has no dialog for opens nothing: no dialog stands in for it.
    EXPECT_EQ(callService(hall.createHallDialog, std::string("Panel_nothing")), nullptr);
    // The moderator console is the hall's too.
    EXPECT_NE(dynamic_cast<GMUI*>(callService(hall.createGMUI, 7LL, std::string("bob"), 1, std::string())),
              nullptr);
    ServiceRegistry::get().clear();
}

}  // namespace
