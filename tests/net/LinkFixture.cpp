/*
 * Builds and clears the world in which a server-link test runs, and makes or takes apart the
 * packets it looks at. SetUp resets the shared singletons and then points their callbacks at the
 * fixture's own lists and counters. A test next starts the loopback gateway or installs a scripted
 * socket, connects through the shared dispatcher and steps frames until the result shows. TearDown
 * takes the callbacks out again while the fixture's members still exist.
 */
#include "net/LinkFixture.h"

#include <stdlib.h>

#include "core/TC_Tea.h"
#include "support/GatewayPump.h"

namespace nettest {

// Undoes two layers: the gateway packet is decoded, its payload deciphered, and the game packet
// inside decoded. On -1 the value behind seq is left as it was. Only the key's pointer is handed
// on, so it must hold all 16 bytes.
int gameCmdOf(const std::string& frame, const std::string& key, uint32_t* seq) {
    auto gateway = std::make_unique<KConnectProto::packc>();
    unsigned int left = static_cast<unsigned int>(frame.size());
    try {
        gateway->Decode(frame.data(), left);
    } catch (const KConnectProto_Invalid&) {
        return -1;
    }
    if (gateway->cmd != KConnectProto::WX_CMD_PROC) return -1;
    const auto& proc = gateway->Body<KConnectProto::WX_CMD_PROCCS>();
    std::vector<char> plain = TC_Tea::decrypt(key.data(), proc.payload.data, proc.payload.len);
    auto game = std::make_unique<CSProto::packc>();
    unsigned int n = static_cast<unsigned int>(plain.size());
    try {
        game->Decode(plain.data(), n);
    } catch (const CSProto_Invalid&) {
        return -1;
    }
    if (seq != nullptr) *seq = game->seq;
    return game->cmd;
}

std::string bareGamePacket(uint16_t cmd, uint32_t seq) {
    // Bytes not set below stay zero, among them the high byte of the length. Numbers go high byte
    // first: 919 is stored as 03 97.
    std::string p(CSProto::kHeadSize, '\0');
    p[1] = static_cast<char>(CSProto::kHeadSize);
    p[3] = 34;
    p[4] = static_cast<char>(cmd >> 8);
    p[5] = static_cast<char>(cmd & 0xFF);
    p[6] = static_cast<char>(seq >> 24);
    p[7] = static_cast<char>(seq >> 16);
    p[8] = static_cast<char>(seq >> 8);
    p[9] = static_cast<char>(seq);
    return p;
}

void LinkFixture::SetUp() {
    EngineFixture::SetUp();
    ASSERT_TRUE(roots_.open("hc_net_"));
    dir_ = roots_.dir();
    platform::JavaHost::getInstance().reset();
    TalkingDataHelper::getInstance()->resetForTest();
    writeConfig("");

    SM::CurlLinkSocket::setVerbose(false);
    MsgHelper::resetForTest();
    dispatcher()->resetForTest();
    SM::LinkUi& ui = SM::LinkUi::get();
    // ui is a reference, so this clears the shared object of callbacks left by an earlier test.
    ui = SM::LinkUi{};
    ui.showMessageBox = [this](const SM::LinkMessageBox& b) { boxes_.push_back(b); };
    ui.showToast = [this](const std::string& t) { toasts_.push_back(t); };
    ui.logoutToMainScene = [this] { ++logouts_; };
    ui.goToStartScreen = [this] { ++startScreens_; };

    auto& ev = eng::EventDispatcher::getInstance();
    // The listeners take name by value, because they run after the loop variable is gone.
    for (const char* name : {"connect_succ", "connect_fail", "connect_auth_succ"})
        listeners_.push_back(ev.addCustomEventListener(
            name, [this, name](eng::EventCustom& e) { events_.emplace_back(name, e.data); }));

    // What the player state does with the authentication answer: keep the session, derive the key.
    playerState_ = [](const KConnectProto::packs& g, const CSProto::packs&) {
        const auto& answer = g.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
        if (answer.result == 0) MsgHelper::BuildMessageEncryptKey(answer.sessionId.View());
    };
    // The callback's address is registered, so it is a member and has to live until the dispatcher
    // is reset.
    dispatcher()->addObserver(&playerState_, &playerState_, KConnectProto::WX_CMD_NEW_UNIAUTH, -1);
}

void LinkFixture::TearDown() {
    // The link goes before its gateway stops, so the stop does not reach a live link.
    dispatcher()->resetForTest();
    gateway_.stop();
    for (auto id : listeners_) eng::EventDispatcher::getInstance().removeEventListener(id);
    SM::LinkUi::get() = SM::LinkUi{};
    MsgHelper::resetForTest();
    roots_.close();
    EngineFixture::TearDown();
}

void LinkFixture::writeConfig(const std::string& csv) {
    // The file is closed here, before the file cache is purged and the table read again; in
    // another order the reload could see the old state.
    std::ofstream(dir_ + "res/config/Config.csv", std::ios::binary) << csv;
    eng::FileUtils::getInstance().purgeCachedEntries();
    GameConfig::getInstance()->reloadCfg();
}

void LinkFixture::startGateway() {
    ASSERT_TRUE(gateway_.start());
    dispatcher()->setUrl(gateway_.url());
}

bool LinkFixture::waitFor(const std::function<bool()>& pred, int maxMs) {
    return eng::test::pumpLinkUntil(pred, maxMs, 0.f);
}

void LinkFixture::connectAndAuthenticate() {
    dispatcher()->connect();
    // A failed ASSERT returns from this helper alone, so the calling test runs on unless it checks
    // for it.
    ASSERT_TRUE(connector().isConnected());
    ASSERT_TRUE(waitFor([&] { return connector().isAuthenticated(); }));
}

std::shared_ptr<ScriptedSocket::State> LinkFixture::useScriptedSocket() {
    auto state = std::make_shared<ScriptedSocket::State>();
    // Each connect gets a new socket on the same state, which the test can read even after the
    // socket is destroyed.
    connector().setSocketFactory([state] { return std::make_unique<ScriptedSocket>(state); });
    // ScriptedSocket ignores the address it is given, so nothing is dialled.
    dispatcher()->setUrl("127.0.0.1:1");
    return state;
}

int LinkFixture::events(const std::string& name) const {
    int n = 0;
    for (const auto& e : events_) n += e.first == name;
    return n;
}

}  // namespace nettest
