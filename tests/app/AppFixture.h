// A clean world for the application tests: frames stepped by hand on the fake clocks, a fresh
// temporary folder as resource root ("res/") and writable root ("w/"), the Java host's default
// device, no stored settings, an empty service registry and no application object.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppDelegate.h"
#include "core/GameText.h"
#include "core/HallEventTriggerManager.h"
#include "core/ServiceRegistry.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"
#include "support/EngineFixture.h"

class AppFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char tmpl[] = "/tmp/hc_app_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
        std::filesystem::create_directories(dir_ + "res/config");
        std::filesystem::create_directories(dir_ + "w");
        auto& files = eng::FileUtils::getInstance();
        files.resetForTest();
        files.setResourceRoot(dir_ + "res/");
        files.setWritableRoot(dir_ + "w/");
        eng::UserDefault::getInstance().reset();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::Sprite::setDefaultTexture("");
        platform::JavaHost::getInstance().reset();
        platform::PluginHost::getInstance().reset();
        GameText::getInstance()->resetForTest();
        HallEventTriggerManager::getInstance()->resetForTest();
        ServiceRegistry::get().clear();
        AppDelegate::resetForTest();
    }

    void TearDown() override {
        AppDelegate::resetForTest();
        ServiceRegistry::get().clear();
        HallEventTriggerManager::getInstance()->resetForTest();
        EngineFixture::TearDown();
        eng::Sprite::setDefaultTexture("");
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::FileUtils::getInstance().resetForTest();
        eng::UserDefault::getInstance().reset();
        platform::JavaHost::getInstance().reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string write(const std::string& relative, const std::string& bytes) {
        std::string path = dir_ + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        eng::FileUtils::getInstance().purgeCachedEntries();
        return path;
    }
    std::string read(const std::string& relative) {
        std::ifstream in(dir_ + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& relative) { return std::filesystem::exists(dir_ + relative); }

    std::string dir_;
};
