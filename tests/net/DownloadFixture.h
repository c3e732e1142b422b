// Shared fixture of the HTTP tests: a loopback test server, a fresh writable folder (versioned
// sub-folder first in the search paths, the bundled resources after it), the text table, and a frame
// loop that steps the director until a condition holds while the workers talk to the server.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <filesystem>

#include "core/GameText.h"
#include "engine/FileUtils.h"
#include "peers/TestHttpServer.h"
#include "support/EngineFixture.h"
#include "support/Pump.h"

namespace nettest {

class DownloadFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char tmpl[] = "/tmp/hc_net_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = std::string(tmpl) + "/";
        auto& fu = eng::FileUtils::getInstance();
        fu.resetForTest();
        fu.setWritableRoot(root_);
        fu.setWritableSubFolder("10203_7");
        store_ = fu.getWritablePath(true);
        ASSERT_TRUE(fu.createDirectory(store_));
        fu.setSearchPaths({store_, std::string(HC_RES_DIR) + "/"});
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        ASSERT_GT(server_.start(), 0);
    }
    void TearDown() override {
        server_.stop();
        eng::FileUtils::getInstance().resetForTest();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
        EngineFixture::TearDown();
    }

    // Steps frames until pred holds, woken by what the workers hand to the render thread; false after
    // maxMs of real time.
    static bool pump(const std::function<bool()>& pred, int maxMs = 30000) {
        return eng::test::pumpUntil(pred, maxMs, kFrameDt);
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return static_cast<bool>(in);
    }
    static void writeFile(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(eng::FileUtils::getInstance().createDirectory(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(eng::FileUtils::getInstance().writeDataToFile(bytes, path));
    }

    peers::TestHttpServer server_;
    std::string root_;   // the writable root
    std::string store_;  // the versioned writable folder, where downloads go
};

}  // namespace nettest
