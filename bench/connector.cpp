// The link's receive path (receive into the ring, cut, decipher, decode, dispatch to an observer)
// for a stream of typical game packets, beside a bare loop that decodes the same packets (gateway
// envelope, decipher, game packet) one by one into packets kept for the purpose, as the link keeps
// its own: the link must stay within 2 times the bare loop.
//
// Decoding is most of that path, so the whole path's ratio says little about the link's own steps.
// Those are timed directly: rounds of one burst decoded bare and passed through the link, back to
// back and in turn first, where the difference of the two is what the link added (receive into the ring,
// cut, deliver, dispatch). The median of a run's rounds must stay within 0.1 times the bare
// decoding of the burst (it measures 0.02 to 0.05, where the two paths timed apart swing
// by a third or more); link steps grown to some five times their cost, or a step growing with the square of
// the burst, exceed it.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "core/TC_Tea.h"
#include "engine/Clock.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/TestGateway.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {

const std::string kSession = "bench-session-01";

// An in-memory pipe: receives hand out the current stream; sends are taken whole.
struct MemorySocket : SM::LinkSocket {
    std::string* stream = nullptr;
    size_t* pos = nullptr;
    void init(const std::string&, int) override {}
    int connect() override { return 0; }
    int send(const char*, size_t len, size_t& sent) override {
        sent = len;
        return 0;
    }
    int recv(char* buffer, size_t len, size_t& got) override {
        got = 0;
        if (*pos >= stream->size()) return SM::LinkSocket::kAgain;
        got = std::min(len, stream->size() - *pos);
        std::memcpy(buffer, stream->data() + *pos, got);
        *pos += got;
        return 0;
    }
};

std::string g_stream;
size_t g_pos = 0;

// 60 packets of the kinds a room sends all the time: chat lines, warps and ping answers.
std::vector<std::string> typicalFrames(const std::string& key) {
    std::vector<std::string> frames;
    for (int i = 0; i < 60; ++i) {
        CSProto::packs p;
        switch (i % 3) {
            case 0: {
                p.cmd = 904;
                auto& chat = p.Body<CSProto::CMD_CHATSC>();
                chat.channel = 1;
                chat.name.Assign("player" + std::to_string(i));
                chat.text.Assign("a chat line of the room with some words in it, number " +
                                 std::to_string(i));
                chat.vipLevel = 3;
                break;
            }
            case 1:
                p.cmd = 204;
                p.Body<CSProto::CMD_WARPSC>().mapId = static_cast<int16_t>(i);
                break;
            default:
                p.cmd = 202;
                p.Body<CSProto::CMD_PINGSC>().stamp = static_cast<uint32_t>(i * 1000);
                break;
        }
        frames.push_back(peers::TestGateway::gameFrame(p, key));
    }
    return frames;
}

int g_delivered = 0;
MsgDispatcher::Callback g_observer = [](const KConnectProto::packs&, const CSProto::packs& c) {
    g_delivered += c.cmd != 0;
};

void setUpLink() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::Clock::useFake(true);
    MsgDispatcher* d = MsgDispatcher::getInstance();
    d->getConnector().setSocketFactory([] {
        auto s = std::make_unique<MemorySocket>();
        s->stream = &g_stream;
        s->pos = &g_pos;
        return s;
    });
    d->setUrl("127.0.0.1:1");
    d->connect();
    g_stream = peers::TestGateway::authAnswerFrame(0, "ok", kSession);
    g_pos = 0;
    d->getConnector().update(0.f);  // authentication out
    d->getConnector().update(0.f);  // answer in
    MsgHelper::BuildMessageEncryptKey(kSession);
    d->addObserver(&g_observer, &g_observer, 96, -1);
}

void BM_LinkReceivePath(benchmark::State& state) {
    setUpLink();
    const auto frames = typicalFrames(peers::TestGateway::deriveKey(kSession));
    std::string stream;
    for (const auto& f : frames) stream += f;
    SM::Connector& link = MsgDispatcher::getInstance()->getConnector();
    for (auto _ : state) {
        g_stream = stream;
        g_pos = 0;
        g_delivered = 0;
        while (g_delivered < static_cast<int>(frames.size()) && link.isConnected()) link.update(0.f);
    }
    if (!link.isConnected()) state.SkipWithError("the link dropped");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
}
BENCHMARK(BM_LinkReceivePath);

// One burst through the link, until the observer heard every packet.
void linkBurst(SM::Connector& link, const std::string& stream, int packets) {
    g_stream = stream;
    g_pos = 0;
    g_delivered = 0;
    while (g_delivered < packets && link.isConnected()) link.update(0.f);
}

// The same burst decoded bare, as BM_BareDecode does.
int bareBurst(const std::vector<std::string>& frames, const std::string& key, KConnectProto::packs& gateway,
              CSProto::packs& game) {
    int n = 0;
    for (const auto& f : frames) {
        unsigned int left = static_cast<unsigned int>(f.size());
        gateway.DecodeReusing(f.data(), left);
        const auto& proc = gateway.Body<KConnectProto::WX_CMD_PROCSC>();
        std::vector<char> plain = TC_Tea::decrypt(key.data(), proc.payload.data, proc.payload.len);
        unsigned int m = static_cast<unsigned int>(plain.size());
        game.DecodeReusing(plain.data(), m);
        n += game.cmd != 0;
    }
    return n;
}

double medianOf(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Counters "added" and "bare": the medians of the rounds, in nanoseconds per burst.
void BM_LinkAdds(benchmark::State& state) {
    setUpLink();
    const std::string key = peers::TestGateway::deriveKey(kSession);
    const auto frames = typicalFrames(key);
    std::string stream;
    for (const auto& f : frames) stream += f;
    SM::Connector& link = MsgDispatcher::getInstance()->getConnector();
    auto gateway = std::make_unique<KConnectProto::packs>();
    auto game = std::make_unique<CSProto::packs>();
    using Clock = std::chrono::steady_clock;
    std::vector<double> added, bare;
    bool bareFirst = true;
    for (auto _ : state) {
        // The two in turn first, so that neither gains from what the other left in the caches.
        double b = 0, l = 0;
        for (int half = 0; half < 2; ++half) {
            const auto t0 = Clock::now();
            if (bareFirst == (half == 0))
                benchmark::DoNotOptimize(bareBurst(frames, key, *gateway, *game));
            else
                linkBurst(link, stream, static_cast<int>(frames.size()));
            const double took = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
            (bareFirst == (half == 0) ? b : l) = took;
        }
        bareFirst = !bareFirst;
        bare.push_back(b);
        added.push_back(l - b);
    }
    if (!link.isConnected() || added.empty()) {
        state.SkipWithError("the link dropped");
        return;
    }
    state.counters["added"] = medianOf(added);
    state.counters["bare"] = medianOf(bare);
}
BENCHMARK(BM_LinkAdds)->Iterations(2000)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_BareDecode(benchmark::State& state) {
    const std::string key = peers::TestGateway::deriveKey(kSession);
    const auto frames = typicalFrames(key);
    // Kept and decoded into again, as the link does: what is measured is decoding, not zeroing.
    auto gateway = std::make_unique<KConnectProto::packs>();
    auto game = std::make_unique<CSProto::packs>();
    for (auto _ : state) {
        int n = 0;
        for (const auto& f : frames) {
            unsigned int left = static_cast<unsigned int>(f.size());
            gateway->DecodeReusing(f.data(), left);
            const auto& proc = gateway->Body<KConnectProto::WX_CMD_PROCSC>();
            std::vector<char> plain = TC_Tea::decrypt(key.data(), proc.payload.data, proc.payload.len);
            unsigned int m = static_cast<unsigned int>(plain.size());
            game->DecodeReusing(plain.data(), m);
            n += game->cmd != 0;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
}
BENCHMARK(BM_BareDecode);

}  // namespace

int main(int argc, char** argv) {
    benchratio::Reporter reporter;
    benchratio::run(argc, argv, reporter);
    bool ok = reporter.check("BM_LinkReceivePath", "BM_BareDecode", 2.0);
    ok = reporter.checkCounters("BM_LinkAdds", "added", "bare", 0.1) && ok;
    return ok ? 0 : 1;
}
