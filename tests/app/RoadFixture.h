// The road tests' world: the app as start-up wires it over the shipped tables and layouts, the test
// gateway on loopback playing a script file, and a guest who logs in as the start screen would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "hall/PayManager.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "platform/AnalyticsSink.h"
#include "support/GatewayPump.h"
#include "ui/LoadingUI.h"
#include "ui/ToastUI.h"

class RoadFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const auto replace =
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy(std::string(HC_RES_DIR) + "/config", dir_ + "res/config", replace);
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish", replace);
        write("res/config/Config.csv", "max_toast_num,5\n");
        GameConfig::getInstance()->reloadCfg();
        MsgHelper::resetForTest();
        MsgDispatcher::getInstance()->resetForTest();
        ToastUI::resetForTest();
        LoadingUI::resetForTest();
        platform::AnalyticsSink::getInstance().clearRecords();
    }
    void TearDown() override {
        MsgDispatcher::getInstance()->resetForTest();
        gateway_.stop();
        PayManager::getInstance()->resetForTest();
        DataManager::getInstance()->resetForTest();
        MsgHelper::resetForTest();
        ToastUI::resetForTest();
        LoadingUI::resetForTest();
        BuildGameUiType = CurrentGameUiType = 5;
        AppFixture::TearDown();
        GameConfig::getInstance()->reloadCfg();
    }

    // The app started as start-up starts it, one frame run.
    void startApp() {
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        runFrames(1);
        CommonMsgHelper::getInstance()->resetForTest();  // the table of this test's resources
        PayManager::getInstance()->resetForTest();
    }
    // The gateway plays the script file; a guest logs in and reaches the hall.
    void loginWith(const std::string& scriptPath) {
        peers::GatewayScript script;
        std::string error;
        ASSERT_TRUE(script.loadFile(scriptPath, error)) << error;
        script.install(gateway_);
        ASSERT_TRUE(gateway_.start());
        MsgDispatcher::getInstance()->setUrl(gateway_.url());
        DataManager* player = DataManager::getInstance();
        player->resetForTest();
        player->setAuthChannel(0);
        player->setAuthAccount("guest-1");
        player->setAuthToken("T");
        player->setAccUniqKey("U");
        MsgHelper::SendLoginMsg();
        ASSERT_TRUE(waitFor([] { return runningTag() == SceneTag::kHall; })) << "never reached the hall";
    }
    static std::string scriptFile(const std::string& name) {
        return std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/" + name;
    }

    static int runningTag() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s ? s->getTag() : 0;
    }
    // Frames of dt until pred holds, woken by the gateway's answers (it runs on its own thread) and
    // the HTTP answers; false after maxMs of real time.
    static bool waitFor(const std::function<bool()>& pred, int maxMs = 60000, float dt = 0.f) {
        return eng::test::pumpLinkUntil(pred, maxMs, dt);
    }
    int countOf(int gameCmd) const {
        int n = 0;
        for (const auto& r : gateway_.received()) n += r.gameCmd == gameCmd;
        return n;
    }
    std::vector<peers::TestGateway::Received> requestsOf(int gameCmd) const {
        std::vector<peers::TestGateway::Received> out;
        for (const auto& r : gateway_.received())
            if (r.gameCmd == gameCmd) out.push_back(r);
        return out;
    }

    peers::TestGateway gateway_;
};
