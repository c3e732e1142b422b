// A frame of the fruit machine room during betting must not grow with the room's history: a room
// whose chat has taken 200 lines (its list keeping the newest 50) with 50 banners waiting behind a
// running one, beside the same room with 10 lines and no banner. The first must stay within 1.25
// times the second. Each side's figure is its fastest batch of frames over repetitions that run
// interleaved in a random order, so a busy spell of the shared machine falls on both sides.
#include <algorithm>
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
        room->routeChat(2, false, false, {0, i, "player" + std::to_string(i % 7), "line " + std::to_string(i), 1, 0});
    for (int i = 0; i <= banners && banners > 0; ++i)
        room->routeChat(1, false, false, {0, 0, "", "a long announcement across the top " + std::to_string(i), 0, 0});
    while (room->chatQueued() > 0) eng::Director::getInstance()->step(kDt);
    return room;
}

constexpr int kBatch = 120;
constexpr int kRepetitions = 8;
constexpr double kBound = 1.25;

double& best(int side) {
    static double b[2] = {1e30, 1e30};
    return b[side];
}

void runFrames(benchmark::State& state, SlotScene* room, int side) {
    const int64_t start = eng::Clock::wallMillis();
    int frames = 0;
    for (auto _ : state) {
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
        best(side) = std::min(best(side), seconds / kBatch);
    }
    benchmark::DoNotOptimize(room->getStatus());
    if (room->getStatus() != SlotScene::kBetting) state.SkipWithError("the room left its betting phase");
}

void BM_RoomFrameLongHistory(benchmark::State& state) {
    SlotScene* room = bettingRoom(200, 50);
    if (room->chatListSize() != SlotScene::kChatCap || room->bannersQueued() < 40) state.SkipWithError("history not built");
    runFrames(state, room, 0);
}

void BM_RoomFrameShortHistory(benchmark::State& state) {
    SlotScene* room = bettingRoom(10, 0);
    runFrames(state, room, 1);
}

}  // namespace

int main(int argc, char** argv) {
    for (auto [name, fn] : {std::pair{"BM_RoomFrameLongHistory", &BM_RoomFrameLongHistory},
                            std::pair{"BM_RoomFrameShortHistory", &BM_RoomFrameShortHistory}})
        benchmark::RegisterBenchmark(name, fn)->Repetitions(kRepetitions)->UseManualTime()->ReportAggregatesOnly(true);
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ratio = best(0) / best(1);
    std::printf("room frame: long history %.0f ns, short history %.0f ns (fastest batch), ratio %.3f (bound %.2f)%s\n",
                best(0) * 1e9, best(1) * 1e9, ratio, kBound, ratio <= kBound ? " ok" : " ABOVE BOUND");
    return ratio <= kBound ? 0 : 1;
}
