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

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hc_core_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
        std::filesystem::create_directories(dir_ + "res/config");
        std::filesystem::create_directories(dir_ + "w");
        auto& files = eng::FileUtils::getInstance();
        files.resetForTest();
        files.setResourceRoot(dir_ + "res/");
        files.setWritableRoot(dir_ + "w/");
        eng::UserDefault::getInstance().reset();
        platform::JavaHost::getInstance().reset();
        platform::AnalyticsSink::getInstance().reset();
        GameText::getInstance()->resetForTest();
    }

    void TearDown() override {
        eng::FileUtils::getInstance().resetForTest();
        platform::JavaHost::getInstance().reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes a file below the fixture folder (the resource root is "res/", the writable root "w/").
    std::string write(const std::string& relative, const std::string& bytes) {
        std::string path = dir_ + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string read(const std::string& relative) {
        std::ifstream in(dir_ + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool exists(const std::string& relative) { return std::filesystem::exists(dir_ + relative); }

    void setPayType(int payType) {
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPayType",
                                                    "()I", payType);
    }

    void setDeviceText(const char* method, const std::string& value) {
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, method,
                                                    "()Ljava/lang/String;", value);
    }

    std::string dir_;
};
