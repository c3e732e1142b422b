// A clean world for the core tests: a fresh temporary folder as the resource root and writable root,
// the Java host's default device, no stored settings, no listeners and an empty text table.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameText.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "platform/AnalyticsSink.h"
#include "platform/JavaHost.h"
#include "support/TempRoots.h"

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(roots_.open("hc_core_"));
        dir_ = roots_.dir();
        eng::UserDefault::getInstance().reset();
        platform::JavaHost::getInstance().reset();
        platform::AnalyticsSink::getInstance().reset();
        GameText::getInstance()->resetForTest();
    }

    void TearDown() override {
        platform::JavaHost::getInstance().reset();
        roots_.close();
    }

    // Writes a file below the fixture folder (the resource root is "res/", the writable root "w/").
    std::string write(const std::string& relative, const std::string& bytes) {
        return roots_.write(relative, bytes);
    }
    std::string read(const std::string& relative) { return roots_.read(relative); }
    bool exists(const std::string& relative) { return roots_.exists(relative); }

    void setPayType(int payType) {
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPayType",
                                                    "()I", payType);
    }

    void setDeviceText(const char* method, const std::string& value) {
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, method,
                                                    "()Ljava/lang/String;", value);
    }

    eng::test::TempRoots roots_;
    std::string dir_;
};
