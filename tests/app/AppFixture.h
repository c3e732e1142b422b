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
#include "support/TempRoots.h"

class AppFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots_.open("hc_app_"));
        dir_ = roots_.dir();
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
        eng::UserDefault::getInstance().reset();
        platform::JavaHost::getInstance().reset();
        roots_.close();
    }

    std::string write(const std::string& relative, const std::string& bytes) {
        return roots_.write(relative, bytes);
    }
    std::string read(const std::string& relative) { return roots_.read(relative); }
    bool exists(const std::string& relative) { return roots_.exists(relative); }

    eng::test::TempRoots roots_;
    std::string dir_;
};
