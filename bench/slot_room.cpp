// A frame of the fruit machine room during betting must not grow with the room's history: a room
// whose chat has taken 200 lines (its list keeping the newest 50) with 50 banners waiting behind a
// running one, beside the same room with 10 lines and no banner. The first must stay within 1.25
// times the second. The banner queue is topped up to 50 before every batch (outside the measured
// time) and every batch must end with at least 40 still queued, so each measured frame carries the
// long history. Each side's figure is the median batch of its best repetition (the lowest median):
// the repetitions run interleaved in a random order, and a busy spell of the shared machine slows a
// repetition, never speeds one. A side that measured no batch, or a case that stopped with an error,
// fails the run.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "games/banker/RoomPorts.h"
#include "games/banker/SlotScene.h"

namespace {

constexpr float kDt = 1.f / 60.f;

void setUpWorld() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::Clock::useFake(true);
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(std::string(HC_RES_DIR) + "/");
    files.setWritableRoot("/tmp/hc_bench_slot_room/");
    eng::UserDefault::getInstance().setIntegerForKey(getAccountKey("iNewGuideSteps"), 0xff);  // no tutorial
    GameConfig::getInstance()->reloadCfg();
    GameText::getInstance()->loadCfg();
    banker::playerFacts().coins = [] { return 5000000LL; };
    banker::playerFacts().vipLevel = [] { return 3; };
    banker::setRoomTraceSink([](const std::string&) {});
}

constexpr int kBanners = 50;
constexpr size_t kMinQueued = 40;

void queueBanner(SlotScene* room, int i) {
    room->routeChat(1, false, false,
                    {0, 0, "", "a long announcement across the top " + std::to_string(i), 0, 0});
}

// A room in its betting phase with `lines` chat lines taken and `banners` banner lines waiting.
SlotScene* bettingRoom(int lines, int banners) {
    setUpWorld();
    eng::Director::getInstance()->reset();
    eng::Clock::setWallMillis(eng::Clock::kDefaultFakeWallMillis);
    SlotScene* room = SlotScene::create();
    CSProto::CMD_VELKORA_ENTERDATASC enter{};
    enter.mapId = 3001;
    enter.state.roundIndex = 1;
    enter.state.status = 1;
    enter.state.countdown = 40;
    enter.bettingAllowed = 1;
    room->initEnterMsg(enter);
    eng::Director::getInstance()->runWithScene(room);
    for (int i = 0; i < lines; ++i)
        room->routeChat(2, false, false,
                        {0, i, "player" + std::to_string(i % 7), "line " + std::to_string(i), 1, 0});
    for (int i = 0; i <= banners && banners > 0; ++i) queueBanner(room, i);
    while (room->chatQueued() > 0) eng::Director::getInstance()->step(kDt);
    return room;
}

constexpr int kBatch = 120;
constexpr int kRepetitions = 8;
constexpr double kBound = 1.25;

// Seconds per frame of every measured batch, per side and repetition.
std::vector<std::vector<double>>& repetitions(int side) {
    static std::array<std::vector<std::vector<double>>, 2> r;
    return r[side];
}

size_t batchCount(int side) {
    size_t n = 0;
    for (const auto& r : repetitions(side)) n += r.size();
    return n;
}

// A case stopped with an error: the run fails whatever the ratio.
bool& failed() {
    static bool f = false;
    return f;
}

void fail(benchmark::State& state, const char* why) {
    failed() = true;
    state.SkipWithError(why);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// banners: the queue the side keeps full (0: none).
void runFrames(benchmark::State& state, SlotScene* room, int side, int banners) {
    const int64_t start = eng::Clock::wallMillis();
    int frames = 0;
    int next = banners + 1;
    repetitions(side).emplace_back();
    for (auto _ : state) {
        state.PauseTiming();
        while (banners > 0 && room->bannersQueued() < static_cast<size_t>(banners)) queueBanner(room, next++);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            eng::Director::getInstance()->step(kDt);
            // Keep the round in its betting phase: the wall clock goes back every ten seconds.
            if (++frames == 600) {
                frames = 0;
                eng::Clock::setWallMillis(start);
            }
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        repetitions(side).back().push_back(seconds / kBatch);
        if (banners > 0 && room->bannersQueued() < kMinQueued) {
            fail(state, "the banner queue ran low during a batch");
            break;
        }
    }
    benchmark::DoNotOptimize(room->getStatus());
    if (room->getStatus() != SlotScene::kBetting) fail(state, "the room left its betting phase");
}

void BM_RoomFrameLongHistory(benchmark::State& state) {
    SlotScene* room = bettingRoom(200, kBanners);
    if (room->chatListSize() != SlotScene::kChatCap || room->bannersQueued() < kMinQueued) {
        fail(state, "history not built");
        return;
    }
    runFrames(state, room, 0, kBanners);
}

void BM_RoomFrameShortHistory(benchmark::State& state) {
    SlotScene* room = bettingRoom(10, 0);
    runFrames(state, room, 1, 0);
}

}  // namespace

int main(int argc, char** argv) {
    for (auto [name, fn] : {std::pair{"BM_RoomFrameLongHistory", &BM_RoomFrameLongHistory},
                            std::pair{"BM_RoomFrameShortHistory", &BM_RoomFrameShortHistory}})
        benchmark::RegisterBenchmark(name, fn)
            ->Repetitions(kRepetitions)
            ->UseManualTime()
            ->ReportAggregatesOnly(true);
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (failed()) {
        std::printf("room frame: a case failed\n");
        return 1;
    }
    if (batchCount(0) == 0 || batchCount(1) == 0) {
        std::printf("room frame: a case did not run (long history %zu batches, short history %zu)\n",
                    batchCount(0), batchCount(1));
        return 1;
    }
    auto figure = [](int side) {
        double best = 0;
        for (const auto& r : repetitions(side))
            if (!r.empty() && (best == 0 || median(r) < best)) best = median(r);
        return best;
    };
    const double longFrame = figure(0), shortFrame = figure(1);
    const double ratio = longFrame / shortFrame;
    std::printf(
        "room frame: long history %.0f ns, short history %.0f ns (median batch of the best repetition; %zu "
        "and "
        "%zu batches), ratio %.3f (bound %.2f)%s\n",
        longFrame * 1e9, shortFrame * 1e9, batchCount(0), batchCount(1), ratio, kBound,
        ratio <= kBound ? " ok" : " ABOVE BOUND");
    return ratio <= kBound ? 0 : 1;
}
