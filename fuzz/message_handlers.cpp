// Fuzz target for the server message handlers after decoding: a game packet of any command the
// server sends, with a body from the input, goes through the link (an in-memory socket feeding
// the connector, which decodes it and hands it to the dispatcher) to every observer registered by
// the running screen and by the start-up services, then frames run. Only packets that decode are
// sent, so what is fuzzed is what the handlers do with them.
//
// Input: byte 0 picks the screen (see kScreenCount: the hall, the start screen and each game's
// scene, made through its public entry with an empty enter message), bytes 1-2 the command (an index
// into the server's commands), bytes 3-6 the packet's sequence number, the rest is the body as the
// wire carries it (texts and lists up to their capacities).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "core/ServiceRegistry.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "net/Connector.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/TestGateway.h"
#include "proto/CSProto.h"

namespace {

#define HC_SERVER_COMMAND(id, T) id,
constexpr uint16_t kCommands[] = {CSPROTO_PACKS_BODIES(HC_SERVER_COMMAND)};
#undef HC_SERVER_COMMAND
constexpr size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];
const std::string kSession = "fuzz-session-0001";

// The server side of the link: receives hand out what was queued; sends are taken whole.
std::string g_incoming;
size_t g_read = 0;
struct MemorySocket : SM::LinkSocket {
    void init(const std::string&, int) override {}
    int connect() override { return 0; }
    int send(const char*, size_t len, size_t& sent) override {
        sent = len;
        return 0;
    }
    int recv(char* buffer, size_t len, size_t& got) override {
        got = 0;
        if (g_read >= g_incoming.size()) return SM::LinkSocket::kAgain;
        got = std::min(len, g_incoming.size() - g_read);
        std::memcpy(buffer, g_incoming.data() + g_read, got);
        g_read += got;
        return 0;
    }
};

std::string g_writable;

void startApp() {
    // Addresses that packets carry (portraits, pages) must not leave the machine: every HTTP request
    // goes to a closed local port.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        setenv(name, "http://127.0.0.1:9", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    eng::Clock::useFake(true);
    char folder[] = "/tmp/hc_fuzz_handlers_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    g_writable = std::string(folder) + "/";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_writable, ec);
    });
    eng::FileUtils::getInstance().setResourceRoot(HC_RES_DIR);
    eng::FileUtils::getInstance().setWritableRoot(g_writable);
    AppDelegate* app = AppDelegate::onLibraryLoaded();
    AppDelegate::registerServices();
    if (!app->applicationDidFinishLaunching()) std::abort();
    eng::Director::getInstance()->step(1.f / 60.f);
    MsgDispatcher::getInstance()->getConnector().setSocketFactory(
        [] { return std::make_unique<MemorySocket>(); });
}

// Drains the link: every queued byte is received, cut and dispatched.
void pump() {
    SM::Connector& link = MsgDispatcher::getInstance()->getConnector();
    for (int i = 0; i < 64 && link.isConnected() && g_read < g_incoming.size(); ++i) link.update(0.f);
}

// A link that is up and authenticated (again, when a handler closed it).
bool linkUp() {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    SM::Connector& link = dispatcher->getConnector();
    if (link.isConnected() && link.isAuthenticated()) return true;
    dispatcher->closeConnect();
    dispatcher->setUrl("127.0.0.1:1");
    dispatcher->connect();
    g_incoming = peers::TestGateway::authAnswerFrame(0, "ok", kSession);
    g_read = 0;
    link.update(0.f);  // the authentication out
    link.update(0.f);  // its answer in
    MsgHelper::BuildMessageEncryptKey(kSession);
    return link.isConnected() && link.isAuthenticated();
}

// A game's scene through its registered entry, filled from an empty enter message.
template <class Enter>
eng::Scene* enterGame(const std::function<eng::Scene*(const Enter&)>& entry) {
    Enter enter{};
    return entry ? entry(enter) : nullptr;
}

// The screens, in the order of the input's first byte (kept in step with the seeds' screens).
enum Screen {
    kHall,
    kStartScreen,
    kFruitMachine,
    kThreeCards,
    kShark,
    kCar,
    kBigWheel,
    kBullFight,
    kReelSlot,
    kGoldenMiner,
    kScreenCount
};

eng::Scene* makeScreen(int which) {
    ServiceRegistry& services = ServiceRegistry::get();
    switch (which) {
        case kHall:
            return services.lobby.createHallScene ? services.lobby.createHallScene() : nullptr;
        case kStartScreen:
            return services.lobby.createMainMenuScene ? services.lobby.createMainMenuScene() : nullptr;
        case kFruitMachine:
            return enterGame(services.games.enterSlot);
        case kThreeCards:
            return enterGame(services.games.enterThreeCards);
        case kShark:
            return enterGame(services.games.enterShark);
        case kCar:
            return enterGame(services.games.enterCar);
        case kBigWheel:
            return enterGame(services.games.enterBigWheel);
        case kBullFight:
            return enterGame(services.games.enterBullFight);
        case kReelSlot:
            return enterGame(services.games.enterReelSlot);
        default:
            return enterGame(services.games.enterGoldenMiner);
    }
}

// The screen the input asks for, made afresh when another runs (a handler may have changed it) and
// every so often, so that what handlers open does not pile up over the run.
eng::Scene* g_screen = nullptr;
int g_screenKind = -1;
int g_screenUses = 0;

void showScreen(int which) {
    eng::Director* director = eng::Director::getInstance();
    if (g_screen && g_screenKind == which && director->getRunningScene() == g_screen && g_screenUses < 32) {
        ++g_screenUses;
        return;
    }
    eng::Scene* scene = makeScreen(which);
    if (!scene) scene = eng::Scene::create();
    director->replaceScene(scene);
    director->step(1.f / 60.f);
    g_screen = scene;
    g_screenKind = which;
    g_screenUses = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (startApp(), true);
    (void)started;
    if (size < 7) return 0;
    const uint16_t cmd = kCommands[((data[1] << 8) | data[2]) % kCommandCount];
    const size_t bodySize = std::min<size_t>(size - 7, 32 * 1024 - 10);

    // The packet as the server would encode it: head (length, version, command, sequence), body.
    std::string packet(10, '\0');
    const uint16_t length = static_cast<uint16_t>(10 + bodySize);
    packet[0] = static_cast<char>(length >> 8);
    packet[1] = static_cast<char>(length & 0xFF);
    packet[2] = static_cast<char>(CSProto::kProtoVersion >> 8);
    packet[3] = static_cast<char>(CSProto::kProtoVersion & 0xFF);
    packet[4] = static_cast<char>(cmd >> 8);
    packet[5] = static_cast<char>(cmd & 0xFF);
    std::memcpy(&packet[6], data + 3, 4);
    packet.append(reinterpret_cast<const char*>(data + 7), bodySize);
    static CSProto::packs* decoded = new CSProto::packs;
    unsigned int left = static_cast<unsigned int>(packet.size());
    try {
        decoded->DecodeReusing(packet.data(), left);
    } catch (const CSProto_Invalid&) {
        return 0;  // not a packet: the link would drop it before any handler
    }
    // Sent as the encoder writes it (what was decoded, without bytes past the body).
    static std::vector<char> encoded(64 * 1024);
    unsigned int n = static_cast<unsigned int>(encoded.size());
    try {
        decoded->Encode(encoded.data(), n);
    } catch (const CSProto_Invalid&) {
        return 0;
    }

    showScreen(data[0] % kScreenCount);
    if (!linkUp()) return 0;
    g_incoming = peers::TestGateway::gameFrameBytes(std::string(encoded.data(), n), "");
    g_read = 0;
    pump();
    eng::Director* director = eng::Director::getInstance();
    for (int i = 0; i < 3; ++i) director->step(1.f / 60.f);
    MsgDispatcher::getInstance()->getConnector().clearAllSendMsg();
    return 0;
}
