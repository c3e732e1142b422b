// A clean lobby for each test: frames on the fake clocks, a fresh resource root holding the
// bundled layouts and tables of the lobby (and whatever a test writes), a fresh writable root, no
// stored settings, the player state and the link reset, and a loopback HTTP server for the
// directory and the account system. pump() steps frames without game time (sleeping 1 ms between
// them for the sockets) until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/HallEventTriggerManager.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ResManager.h"
#include "core/ServiceRegistry.h"
#include "core/TalkingDataHelper.h"
#include "engine/FileUtils.h"
#include "engine/Timeline.h"
#include "engine/UserDefault.h"
#include "lobby/LobbyRegistration.h"
#include "lobby/MainMenuScene.h"
#include "lobby/RecordingHallDialog.h"
#include "net/CommonMsgHelper.h"
#include "net/LinkServices.h"
#include "net/LinkUi.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/TestHttpServer.h"
#include "platform/AnalyticsSink.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"
#include "support/EngineFixture.h"
#include "support/GatewayPump.h"
#include "support/TempRoots.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"

class LobbyFixture : public eng::test::EngineFixture {
public:
    // The directory's answer: a JSON object of the given members (string values).
    static std::string directoryAnswer(const std::string& code, const std::string& extra = "") {
        return "{\"ret_code\":\"" + code + "\",\"ret_desc\":\"desc " + code +
               "\",\"svr_addr\":\"127.0.0.1\",\"svr_port\":\"4321\",\"login_addr\":\"http://127.0.0.1:1/"
               "acc\","
               "\"client_res_root\":\"\"" +
               extra + "}";
    }

protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots_.open("hc_lobby_"));
        BuildGameUiType = 0;
        BuildGameUiVersion = 0;
        CurrentGameUiType = 0;
        for (const char* file :
             {"publish/MainMenuUi_1_new.csb", "publish/AccountSystemUi.csb", "publish/HallUi_1_new.csb",
              "publish/HallUi05.csb", "publish/HallUi01.csb", "publish/UI_new/404.png",
              "publish/UI_new/iphoneX_bg.png", "config/String_new.csv", "config/Config.csv"})
            roots_.write(std::string("res/") + file, bundled(file));
        eng::UserDefault::getInstance().reset();
        platform::JavaHost::getInstance().reset();
        platform::PluginHost::getInstance().reset();
        platform::AnalyticsSink::getInstance().reset();
        PluginLoader::getInstance()->resetForTest();
        TalkingDataHelper::getInstance()->resetForTest();
        GameConfig::getInstance()->reloadCfg();
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        ResManager::getInstance()->resetForTest();
        DebugHelper::getInstance()->reloadForTest();
        HallEventTriggerManager::getInstance()->resetForTest();
        eng::TimelineManager::getInstance()->releaseAll();
        ServiceRegistry::get().clear();
        LoadingUI::resetForTest();
        ToastUI::resetForTest();
        MsgHelper::resetForTest();
        MsgDispatcher::getInstance()->resetForTest();
        SM::LinkUi::get() = SM::LinkUi{};
        SM::installDialogHooks();
        SM::LinkUi::get().logoutToMainScene = &CommonMsgHelper::logoutToMainScene;
        SM::LinkUi::get().goToStartScreen = &CommonMsgHelper::goToMainScene;
        SM::installLinkServices();
        DataManager::getInstance()->resetForTest();
        registerLobbyServices();
        RecordingHallDialog::install();
        CommonMsgHelper::getInstance()->resetForTest();
        MainMenuScene::resetForTest();
        ASSERT_GT(http_.start(), 0);
    }

    void TearDown() override {
        director()->reset();
        http_.stop();
        MainMenuScene::resetForTest();
        LoadingUI::resetForTest();
        ToastUI::resetForTest();
        MsgDispatcher::getInstance()->resetForTest();
        SM::LinkUi::get() = SM::LinkUi{};
        MsgHelper::resetForTest();
        ServiceRegistry::get().clear();
        HallEventTriggerManager::getInstance()->resetForTest();
        eng::TimelineManager::getInstance()->releaseAll();
        DataManager::getInstance()->resetForTest();
        eng::UserDefault::getInstance().reset();
        platform::JavaHost::getInstance().reset();
        roots_.close();
        GameConfig::getInstance()->reloadCfg();
        GameText::getInstance()->resetForTest();
        EngineFixture::TearDown();
    }

    static std::string bundled(const std::string& file) {
        std::ifstream in(std::string(HC_RES_DIR) + "/" + file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes the bundled hall layout without one card (the bull fight's card, say, which no function
    // switch hides).
    void writeHallWithoutCard(const std::string& card) {
        std::string json = bundled("publish/HallUi_1_new.csb");
        const size_t at = json.find("\"name\": \"" + card + "\"");
        if (at == std::string::npos) return;
        const size_t open = json.rfind('{', at);
        size_t close = open;
        for (int depth = 0; close < json.size(); ++close) {
            if (json[close] == '{') ++depth;
            if (json[close] == '}' && --depth == 0) break;
        }
        const size_t comma = json.rfind(',', open);
        roots_.write("res/publish/HallUi_1_new.csb", json.substr(0, comma) + json.substr(close + 1));
    }

    // Steps frames of dt (none by default) until pred holds (at most maxMs of real time), woken by the
    // HTTP answers and the gateway link.
    static bool pump(const std::function<bool()>& pred, int maxMs = 5000, float dt = 0.f) {
        return eng::test::pumpLinkUntil(pred, maxMs, dt);
    }

    // A start screen running with the given address table.
    MainMenuScene* runStartScreen(const std::string& addressTable) {
        roots_.write("res/config/ServerAddress.csv", addressTable);
        MainMenuScene::setReleaseDirectories({});
        MainMenuScene* menu = MainMenuScene::create();
        if (!menu) return nullptr;
        director()->runWithScene(menu);
        runFrames(1, 0.f);
        return menu;
    }

    // The message box with the common tag on the running scene (null when none).
    static MsgBoxUI* commonBox() {
        eng::Scene* scene = director()->getRunningScene();
        return scene ? dynamic_cast<MsgBoxUI*>(scene->getChildByTag(MsgBoxUI::kCommonTag)) : nullptr;
    }

    eng::test::TempRoots roots_;
    peers::TestHttpServer http_;
};
