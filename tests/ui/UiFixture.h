// The UI toolkit tests' fixture: frames on the fake clock, a fresh resource and writable root per
// test (with the shipped layouts and pictures copied in on request), settings and texts written
// for the test, a notification node for the toasts and the scripted device answers reset.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "platform/JavaHost.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"
#include "ui/LoadingUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

class UiFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots_.open("hc_ui"));
        platform::JavaHost::getInstance().reset();
        eng::UserDefault::getInstance().reset();
        NodeHelper::resetFiltersForTest();
        config("enable_uiconfig_ini,1\nenable_uiconfig_cvs,1\nmax_toast_num,5\n");
        texts("");
        LoadingUI::resetForTest();
        ToastUI::resetForTest();
        top_ = eng::Node::create();
        top_->onEnter();
        director()->setNotificationNode(top_);
    }
    void TearDown() override {
        LoadingUI::resetForTest();
        ToastUI::resetForTest();
        director()->setNotificationNode(nullptr);
        roots_.close();
        platform::JavaHost::getInstance().reset();
        eng::UserDefault::getInstance().reset();
        NodeHelper::resetFiltersForTest();
        GameConfig::getInstance()->reloadCfg();
        GameText::getInstance()->resetForTest();
        EngineFixture::TearDown();
    }
    void config(const std::string& csv) {
        roots_.write("res/config/Config.csv", csv);
        GameConfig::getInstance()->reloadCfg();
    }
    void texts(const std::string& csv) {
        roots_.write("res/config/String_new.csv", csv);
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
    }
    // The shipped layouts and pictures under publish/ of the project's resources.
    void installShippedResources() {
        std::filesystem::copy(
            std::string(HC_RES_DIR) + "/publish", roots_.dir() + "res/publish",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        eng::FileUtils::getInstance().purgeCachedEntries();
    }
    static void payType(int type) {
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPayType",
                                                    "()I", type);
        NodeHelper::resetFiltersForTest();
    }
    std::string write(const std::string& relative, const std::string& bytes) {
        return roots_.write(relative, bytes);
    }

    eng::test::TempRoots roots_;
    eng::Node* top_ = nullptr;
};
