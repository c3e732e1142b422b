// A server link for tests of the screens above it, without a network: a scripted pipe that takes
// the authentication answer at once, keeps every byte the client sends and hands out the server
// packets a test injects. sentPackets() deciphers and decodes every game request that went out;
// inject() delivers a server packet to the observers in the next frame. Header only: include it
// from test folders that link the server link and the test peers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/TC_Tea.h"
#include "core/TalkingDataHelper.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "net/LinkSocket.h"
#include "net/LinkUi.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/TestGateway.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"
#include "ui/LoadingUI.h"
#include "ui/ToastUI.h"

namespace linktest {

struct Pipe {
    std::deque<std::string> inbox;  // one element per receive
    std::string sent;
};

struct PipeSocket : SM::LinkSocket {
    explicit PipeSocket(std::shared_ptr<Pipe> p) : pipe(std::move(p)) {}
    void init(const std::string&, int) override {}
    int connect() override { return 0; }
    int send(const char* data, size_t len, size_t& sent) override {
        pipe->sent.append(data, len);
        sent = len;
        return 0;
    }
    int recv(char* buffer, size_t len, size_t& got) override {
        got = 0;
        if (pipe->inbox.empty()) return SM::LinkSocket::kAgain;
        std::string& front = pipe->inbox.front();
        got = front.size() < len ? front.size() : len;
        std::memcpy(buffer, front.data(), got);
        front.erase(0, got);
        if (front.empty()) pipe->inbox.pop_front();
        return 0;
    }
    std::shared_ptr<Pipe> pipe;
};

class LinkCaptureFixture : public eng::test::EngineFixture {
protected:
    static constexpr const char* kSession = "capture-session";

    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots_.open("hc_capture_"));
        dir_ = roots_.dir();
        eng::UserDefault::getInstance().reset();
        TalkingDataHelper::getInstance()->resetForTest();
        writeFile("res/config/Config.csv", "max_toast_num,5\n");
        GameConfig::getInstance()->reloadCfg();
        writeFile("res/config/String_new.csv",
                  "verifycode_load_tip,\"loading the captcha\"\nverifycode_commit_tip,\"checking\"\n"
                  "sxunion_ui_error1,\"fill in both fields\"\n");
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        LoadingUI::resetForTest();
        ToastUI::resetForTest();

        MsgHelper::resetForTest();
        dispatcher()->resetForTest();
        SM::LinkUi::get() = SM::LinkUi{};
        pipe_ = std::make_shared<Pipe>();
        dispatcher()->getConnector().setSocketFactory(
            [pipe = pipe_] { return std::make_unique<PipeSocket>(pipe); });
        dispatcher()->setUrl("127.0.0.1:1");
        keyFromAuth_ = [](const KConnectProto::packs& g, const CSProto::packs&) {
            const auto& answer = g.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
            if (answer.result == 0) MsgHelper::BuildMessageEncryptKey(answer.sessionId.View());
        };
        dispatcher()->addObserver(&keyFromAuth_, &keyFromAuth_, KConnectProto::WX_CMD_NEW_UNIAUTH, -1);
        pipe_->inbox.push_back(peers::TestGateway::authAnswerFrame(0, "ok", kSession));
        dispatcher()->connect();
        ASSERT_TRUE(stepUntil([&] { return dispatcher()->getConnector().isAuthenticated(); }, 10, 0.f));
        pipe_->sent.clear();
    }

    void TearDown() override {
        LoadingUI::resetForTest();
        ToastUI::resetForTest();
        dispatcher()->resetForTest();
        SM::LinkUi::get() = SM::LinkUi{};
        MsgHelper::resetForTest();
        eng::UserDefault::getInstance().reset();
        roots_.close();
        GameConfig::getInstance()->reloadCfg();
        GameText::getInstance()->resetForTest();
        EngineFixture::TearDown();
    }

    static MsgDispatcher* dispatcher() { return MsgDispatcher::getInstance(); }
    std::string key() const { return peers::TestGateway::deriveKey(kSession); }

    void writeFile(const std::string& relative, const std::string& bytes) { roots_.write(relative, bytes); }
    // A file of the project's own resources, as its bytes.
    static std::string bundled(const std::string& file) {
        std::ifstream in(std::string(HC_RES_DIR) + "/" + file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // One of the project's own resources copied into this test's resource root.
    void copyBundled(const std::string& file) { writeFile("res/" + file, bundled(file)); }
    // The texts table replaced and read again.
    void writeTexts(const std::string& csv) {
        writeFile("res/config/String_new.csv", csv);
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
    }

    // Every game request sent since the last call (one frame is stepped first so the queue drains).
    std::vector<std::unique_ptr<CSProto::packc>> sentPackets() {
        runFrames(1, 0.f);
        std::vector<std::unique_ptr<CSProto::packc>> out;
        lastWireLengths_.clear();
        const std::string stream = pipe_->sent;
        pipe_->sent.clear();
        size_t at = 0;
        while (at + 6 <= stream.size()) {
            size_t len = (static_cast<uint8_t>(stream[at]) << 8) | static_cast<uint8_t>(stream[at + 1]);
            if (len < 6 || at + len > stream.size()) break;
            auto gateway = std::make_unique<KConnectProto::packc>();
            unsigned int left = static_cast<unsigned int>(len);
            gateway->Decode(stream.data() + at, left);
            at += len;
            if (gateway->cmd != KConnectProto::WX_CMD_PROC) continue;
            const auto& proc = gateway->Body<KConnectProto::WX_CMD_PROCCS>();
            std::vector<char> plain = TC_Tea::decrypt(key().data(), proc.payload.data, proc.payload.len);
            auto game = std::make_unique<CSProto::packc>();
            unsigned int n = static_cast<unsigned int>(plain.size());
            game->Decode(plain.data(), n);
            // The head's own length is kept as it came (not replaced by what was deciphered), and
            // every request's length on the wire is kept beside it, so both can be checked.
            EXPECT_EQ(game->length, plain.size())
                << "request " << game->cmd << ": head length and wire length differ";
            lastWireLengths_.push_back(plain.size());
            out.push_back(std::move(game));
        }
        return out;
    }
    // The wire length of each request the last sentPackets() returned, in the same order.
    const std::vector<size_t>& wireLengths() const { return lastWireLengths_; }

    // Delivers a server packet to the observers (one frame).
    void inject(const CSProto::packs& packet) {
        pipe_->inbox.push_back(peers::TestGateway::gameFrame(packet, key()));
        runFrames(1, 0.f);
    }
    // Delivers a head-only server packet.
    void injectBare(uint16_t cmd) {
        std::string head(CSProto::kHeadSize, '\0');
        head[1] = static_cast<char>(CSProto::kHeadSize);
        head[3] = 34;
        head[4] = static_cast<char>(cmd >> 8);
        head[5] = static_cast<char>(cmd & 0xFF);
        pipe_->inbox.push_back(peers::TestGateway::gameFrameBytes(head, key()));
        runFrames(1, 0.f);
    }

    eng::test::TempRoots roots_;
    std::string dir_;
    std::shared_ptr<Pipe> pipe_;
    MsgDispatcher::Callback keyFromAuth_;
    std::vector<size_t> lastWireLengths_;
};

}  // namespace linktest
