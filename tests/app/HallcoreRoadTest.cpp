// The main command's road through the hallcore program itself: the process with its road options
// against the test gateway and the test HTTP server on loopback, its trace and its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/FishingServer.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "peers/TestHttpServer.h"

namespace {

// The tests never depend on the working directory: the path is built from where the test binary
// itself sits. Two parents up from it is the build root, so <root>/tests/some_test gives
// <root>/src/app/hallcore. A failed readlink gives an empty path, which stops the test at the
// existence check in SetUp.
std::string hallcorePath() {
    std::array<char, 4096> self{};
    // readlink writes no terminating zero and returns the length, so the string below is built
    // from exactly n bytes; a result of zero or less means there is no path to use.
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return "";
    return (std::filesystem::path(std::string(self.data(), static_cast<size_t>(n)))
                .parent_path()
                .parent_path() /
            "src/app/hallcore")
        .string();
}

// Reads a peer script whole and in binary, so its bytes reach the test server unchanged. A file
// that cannot be opened gives an empty string here without an error of its own; the callers find
// out when they load or search the text.
std::string script(const char* name) {
    std::ifstream in(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds the lines in the trace in this order; returns where the last one starts, or npos (with a
// failure naming the missing line) when one is not there.
template <size_t N>
size_t findInOrder(const std::string& out, const char* const (&lines)[N]) {
    size_t at = 0;
    for (const char* line : lines) {
        // Each search starts at the previous hit, not behind it. Two entries may therefore be
        // pieces of one trace line, and the list A, B, A asks for a second A only because B moved
        // the start past the first.
        const size_t found = out.find(line, at);
        if (found == std::string::npos) {
            // This failure does not end the test; it is recorded here with the whole trace. A
            // caller that only wants the order checked may ignore the result, while one that goes
            // on to use the position must stop on npos first.
            ADD_FAILURE() << line << "\n" << out;
            return found;
        }
        at = found;
    }
    return at;
}

// The status starts at -1, which no test expects, so a program that could not be started at all
// never passes for one that ended with 0, 1, 2 or 3.
struct ProcessRun {
    int status = -1;
    std::string out;
};

// Runs a program with the arguments (standard output kept, standard error dropped unless kept).
ProcessRun runProgram(const std::string& path, const std::string& args, bool keepErrors = false) {
    ProcessRun run;
    // The shell splits the command at spaces, which lets a test pass many options in one string.
    // Nothing is quoted, so a path or value inside it must hold no spaces and no characters that
    // the shell would act on.
    const std::string command = path + " " + args + (keepErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), got);
    // The output has been read to its end before this wait. Waiting first could hang for good: a
    // long trace fills the pipe, the program blocks on writing, and it never exits.
    const int raw = ::pclose(pipe);
    // Only a normal exit carries an exit code; for the shell's other endings the status goes back
    // to -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Error output is dropped by default, so the trace checks see standard output alone. Tests that
// read a refusal's message pass true and get both streams in one string.
ProcessRun runHallcore(const std::string& args, bool keepErrors = false) {
    return runProgram(hallcorePath(), args, keepErrors);
}

// Each test gets its own peers and its own temporary folder, so no port, script or fetched file
// carries over. SetUp starts no server: a test calls rewriteScript first if it needs it, then
// startPeers, then roadArgs, since the arguments hold the HTTP server's address. Tests of refused
// options start no peers at all.
class HallcoreRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a program that was not
        // built shows up once with its path in place of many missing trace lines.
        ASSERT_TRUE(std::filesystem::exists(hallcorePath())) << hallcorePath();
        // mkdtemp writes the unique name over the six X's, so this has to be a writable array and
        // not a pointer to a literal; writable_ takes its copy afterwards.
        char tmpl[] = "/tmp/hc_road_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        writable_ = tmpl;
    }
    void TearDown() override {
        // Both servers stop before the folder is removed. This runs for every test, also for those
        // that never called startPeers.
        gateway_.stop();
        http_.stop();
        // With an error code, remove_all reports trouble without throwing, so a leftover temporary
        // folder does not fail a test that has passed.
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }
    // The HTTP side plays the script file, or httpText when given.
    void startPeers(const char* httpScript, const char* gatewayScript = "lobby_road.txt",
                    const std::string& httpText = "") {
        // The gateway comes up before the HTTP script gets its variables, because the client
        // learns the gateway's port from the HTTP side: gateway_port can be filled in only once
        // gateway_.port() has a value to give.
        peers::GatewayScript road;
        std::string error;
        ASSERT_TRUE(road.loadFile(scriptsDir_ + gatewayScript, error)) << error;
        road.install(gateway_);
        ASSERT_TRUE(gateway_.start());
        // A given httpText wins, and httpScript is then not read at all; a test that changes the
        // script loads it itself, edits it and passes the result here.
        ASSERT_TRUE(http_.loadFormScript(httpText.empty() ? script(httpScript) : httpText, error)) << error;
        http_.setVariable("gateway_port", std::to_string(gateway_.port()));
        // The road's update server: one changed file before the login.
        http_.setRootFolder(std::string(HC_SOURCE_DIR) + "/tools/peers/update");
        // This value is set before http_.start(), so it carries {http_port} in place of a number.
        // The gateway is already running at this point, which is why its port above is a real one.
        http_.setVariable("res_root", "http://127.0.0.1:{http_port}/res/");
        ASSERT_GT(http_.start(), 0);
    }
    // The extra options go last, behind the default of 15 seconds a step, so a test that needs
    // another limit puts its own --step-seconds in more. Tests of an early failure give 90 or 120
    // seconds, which keeps a quick end well apart from a step that ran out of time.
    std::string roadArgs(const std::string& more = "") const {
        return "--res " + std::string(HC_RES_DIR) + " --writable " + writable_ + " --directory " +
               http_.url("/svraddr?ver=2") + " --login guest --step-seconds 15 " + more;
    }
    // The gateway's scripts copied beside the writable folder, with one of them rewritten; the road
    // then plays from the copies.
    void rewriteScript(const char* name, const std::string& text) {
        // The rewritten file is usually not the one startPeers loads by name: the reel slot's test
        // rewrites reelslot_spin.txt but plays lobby_road.txt. The whole folder is copied so that
        // the scripts stay side by side, and the source tree is left unchanged.
        const std::string copies = writable_ + "/scripts/";
        std::filesystem::copy(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts", copies,
                              std::filesystem::copy_options::recursive);
        // The stream is a temporary, closed at the end of this statement, so the new text is in
        // the file before startPeers reads it.
        std::ofstream(copies + name, std::ios::binary | std::ios::trunc) << text;
        // This must happen before startPeers, which loads the gateway's script from here. The HTTP
        // script is not affected: script() reads from the source tree.
        scriptsDir_ = copies;
    }
    peers::TestGateway gateway_;
    peers::TestHttpServer http_;
    // The program's writable folder for the run. The tests also put their copied scripts and
    // broken input files in it, so that TearDown removes everything together.
    std::string writable_;
    // Ends in a slash because file names are appended to it directly.
    std::string scriptsDir_ = std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/";
};

// One run serves all the checks below. The first two loops ask only that the lines are present, in
// whatever order; the order that matters, the update before the login, is checked separately with
// findInOrder.
TEST_F(HallcoreRoadTest, TheRoadIsPlayedToTheEndWithAReadableTraceWithoutSecrets) {
    startPeers("lobby_http.txt");
    ProcessRun run = runHallcore(roadArgs("--open-game 101"));
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* line :
         {"scene: MainMenuScene\n", "http svraddr -> 0\n", "http acclogin -> 0\n",
          "lock user_account_login on\n", "send 200 CMD_ALOGINCS\n", "recv 300 CMD_ROLE_MISCSC\n",
          "scene: HallScene\n", "with 12345678 coins\n", "send 204 CMD_WARPCS\n",
          "recv 701 CMD_VELKORA_ENTERDATASC\n", "scene: SlotScene\n", "road: played to the end\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    // A round of the fruit machine: its states, the bet sent and the result, then the exit box.
    for (const char* line : {"room SlotScene status 1\n", "send 700 CMD_VELKORA_BET_ONCS\n",
                             "room SlotScene bet round 1 unit", "room SlotScene result round 1 byte 24",
                             "room SlotScene status 8\n", "road: left the room through its exit box\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    // Only standard output was kept, so this covers the trace. A hit reports just the value and
    // not the whole output.
    for (const char* secret : {"token-guest-0001", "gw-session-0001", "fish-key-7001", "uniq-7001"})
        EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
    // Before the login: the resource update of one file, in its order.
    const char* const update[] = {"http acclogin -> 0\n",
                                  "update: the resources are checked\n",
                                  "update: file 10000_0/ver2path/ver2path_10000.csv\n",
                                  "update: dialog 正在更新游戏资源…… 0/1\n",
                                  "update: file 10000_1/config/service.xml\n",
                                  "update: dialog 正在更新游戏资源…… 1/1\n",
                                  "update: resources up to date, logging in\n",
                                  "send 200 CMD_ALOGINCS\n"};
    // The position is that of the last entry, the login's send line, and the checks below are
    // measured from it.
    const size_t at = findInOrder(run.out, update);
    ASSERT_NE(at, std::string::npos);
    // Searching from the login onwards shows that the update was complete by then: a file fetched
    // later would be found here.
    EXPECT_EQ(run.out.find("update: file", at), std::string::npos);  // nothing more fetched
    // One login, one line: the login held until the link is authenticated is not traced twice.
    EXPECT_EQ(run.out.find("send 200 CMD_ALOGINCS\n"), at) << run.out;
    // The check before this one made the first login line in the whole trace the one at this
    // position, so no login went out before the update. Starting one character further on finds a
    // second one, if there is any.
    EXPECT_EQ(run.out.find("send 200 CMD_ALOGINCS\n", at + 1), std::string::npos) << run.out;
    // The trace says the file was fetched; this reads it back from the writable folder to show
    // that the served content has really arrived on disk.
    std::ifstream fetched(writable_ + "/10000_1/config/service.xml");
    std::ostringstream xml;
    xml << fetched.rdbuf();
    EXPECT_NE(xml.str().find("400-000-0001"), std::string::npos);
    // Back in the hall at the end.
    EXPECT_EQ(run.out.rfind("scene: HallScene"), run.out.rfind("scene: "));
}

// Two --open-game options are played one after the other in a single process: the road leaves the
// first room, returns to the hall and taps card 700, whose room list leads to room 701. This
// covers the change from one room to the next, which a run with a single card cannot.
TEST_F(HallcoreRoadTest, TheMainRoadPlaysAHandAtTheThreeCardTableAfterTheFruitMachine) {
    startPeers("lobby_http.txt");
    ProcessRun run = runHallcore(roadArgs("--open-game 101 --open-game 700"));
    EXPECT_EQ(run.status, 0) << run.out;
    // Some entries end in the middle of a line, such as "table: phase 1, own status 1,", so that
    // the rest of that line may change without breaking the test.
    for (const char* line :
         {"road: left the room through its exit box\n", "road: back in the hall, next card 700\n",
          "road: card 700 tapped\n", "road: room list: room 701 tapped\n", "recv 1500 CMD_ZJH_ENTERDATASC\n",
          "scene: ThreeCardsScene\n", "table: phase 1, own status 1,", "send 1510\n",
          "recv 1501 CMD_ZJH_BEGIN_ONEGAMESC\n", "table: phase 4, own status 3,", "send 1517\n",
          "send 1511 CMD_ZJH_DO_BETCS\n", "recv 1505 CMD_ZJH_END_ONEGAMESC\n",
          "table: result won | 玩家一 +400",
          "road: the table is ready for the next hand: phase 2, own status 1,",
          "road: left the table through its exit frame\n", "road: played to the end\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    // The last scene line of the trace must be a hall line: if another scene came up after the
    // hall, the second search would give a later position than the first.
    EXPECT_EQ(run.out.rfind("scene: HallScene"), run.out.rfind("scene: "));
}

// The road of one room from its card: the gateway script and the road's options, the trace lines
// in their order, lines that must or must not appear, and the hall at the end.
struct RoomRoad {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // Only the gateway's side differs between rooms; the HTTP side is lobby_http.txt for each
    // entry.
    const char* gatewayScript;
    const char* options;
    // Each entry is searched from the previous hit, so a status may be listed again once another
    // line stands between. An entry may also be a piece of a line: "bet round 9000 unit " followed
    // by " 51:" checks the round and the area while leaving the unit and the amount open.
    std::vector<const char*> inOrder;
    // May be anywhere in the trace; meant for lines such as keep-alives, whose place among the
    // others is not fixed.
    std::vector<const char*> present;
    // Must be nowhere in the trace, from the login to the end; the banker's entry uses this to
    // show that no bet was sent.
    std::vector<const char*> absent;
    // When false, the check of the last scene is left out; the lines in inOrder are still
    // required.
    bool endsInHall;
};

// Joins the peers and folder of the fixture with the table's parameter, so each entry runs with
// fresh servers.
class HallcoreRoomRoadTest : public HallcoreRoadTest, public ::testing::WithParamInterface<RoomRoad> {};

// Each entry becomes a test of its own, and a new room needs only a new entry. The values are
// given in the order of RoomRoad's fields, so an empty list has to be written out to keep the
// later ones in place. The bet and result lines repeat what the entry's gateway script plays, so
// the two have to be changed together.
const RoomRoad kRoomRoads[] = {
    // One unit on the first area, the round's end with the wheel's statuses, the next betting and
    // the exit box.
    {"TheBigWheelIsPlayedARoundFromItsCard",
     "lobby_road.txt",
     "--open-game 201",
     {"road: card 201 tapped\n", "recv 601 CMD_LOTTERY_ENTERSC\n", "room BigWheelScene status 1\n",
      "scene: BigWheelScene\n", "send 600 CMD_LOTTERY_BET_ONCS\n",
      "room BigWheelScene bet round 4000 unit 3 5:1\n", "recv 603 CMD_LOTTERY_ROUND_ENDSC\n",
      "room BigWheelScene result round 4000 byte 3 area 5 win 0\n", "room BigWheelScene status 2\n",
      "room BigWheelScene status 4\n", "room BigWheelScene status 5\n", "room BigWheelScene status 10\n",
      "room BigWheelScene status 1\n", "road: left the room through its exit box\n",
      "road: played to the end\n"},
     {},
     {},
     true},
    // The default chip on the first area, the round's end with its five hands, the deal, the reveal
    // and the result, the next betting and the quit panel.
    {"TheBullFightIsPlayedARoundFromItsCard",
     "lobby_road.txt",
     "--open-game 1701",
     {"road: card 1701 tapped\n", "recv 1701 CMD_BULL_ENTERDATASC\n", "room HBullFightScene stage 1\n",
      "scene: HBullFightScene\n", "send 1703 CMD_BULL_BET_ONCS\n",
      "room HBullFightScene bet round 7000 unit 3 0:100000 1:0 2:0 3:0\n", "recv 1702 CMD_BULL_ROUND_ENDSC\n",
      "room HBullFightScene result round 7000 hands 3 5 0 10 7 win 2000\n", "room HBullFightScene stage 3\n",
      "room HBullFightScene stage 8\n", "room HBullFightScene stage 9\n", "room HBullFightScene stage 1\n",
      "road: left the bull fight through its quit panel\n", "road: played to the end\n"},
     {},
     {},
     true},
    {"TheMainRoadPlaysARoundOfTheSharkAndTheCarRoomsAfterTheTable",
     "lobby_road.txt",
     "--open-game 101 --open-game 700 --open-game 801 --open-game 601",
     {"road: left the table through its exit frame\n",
      "road: card 801 tapped\n",
      "recv 801 CMD_SHARK_ENTERDATASC\n",
      "room SharkScene status 2\n",
      "road: game scene SharkScene up, playing a round\n",
      "send 800 CMD_SHARK_BET_ONCS\n",
      "room SharkScene bet round 9000 unit ",
      " 51:",
      "recv 803 CMD_SHARK_ROUND_ENDSC\n",
      "room SharkScene result round 9000 kind 55 extra 0 win 0\n",
      "room SharkScene status 2\n",
      "road: left the room through its exit box\n",
      "road: card 601 tapped\n",
      "recv 1001 CMD_CAR_ENTERDATASC\n",
      "room CarScene status 1\n",
      "road: game scene CarScene up, playing a round\n",
      "send 1000 CMD_CAR_BET_ONCS\n",
      "room CarScene bet round 6000 unit ",
      " 71:",
      "recv 1003 CMD_CAR_ROUND_ENDSC\n",
      "room CarScene result round 6000 badge 74 extra 0 win 0\n",
      "room CarScene status 1\n",
      "road: left the room through its exit box\n",
      "road: played to the end\n"},
     {},
     {},
     true},
    // The banker keeps itself alive and bets nothing.
    {"TheSharkRoomsBankerHasThePrizeChosenAtItsDeadlineAfterAnExtraResultAndAJackpot",
     "shark_road.txt",
     "--open-game 801 --step-seconds 40",
     {"recv 801 CMD_SHARK_ENTERDATASC\n", "room SharkScene status 2\n",
      "road: game scene SharkScene up, playing a round\n", "recv 803 CMD_SHARK_ROUND_ENDSC\n",
      "room SharkScene result round 9100 kind 55 extra 57 win 3000\n", "room SharkScene status 3\n",
      "room SharkScene picture 1055\n", "room SharkScene picture 57\n", "room SharkScene jackpot 88000\n",
      "room SharkScene status 7\n", "room SharkScene banker banner fruit_balance_noti",
      "room SharkScene status 9\n", "room SharkScene top winner 大赢家 1500000\n",
      "room SharkScene status 1\n", "send 811 CMD_SHARK_BANKER_SETPRIZECS\n", "room SharkScene prize area ",
      "room SharkScene status 2\n", "road: left the room through its exit box\n",
      "road: played to the end\n"},
     {"send 805\n"},
     {"send 800 CMD_SHARK_BET_ONCS", "status 10\n"},
     false},
    {"TheCarRoomWithoutMinimumTakesABetAndRunsTwiceForAnExtraResult",
     "car_road.txt",
     "--open-game 601 --step-seconds 25",
     {"recv 1001 CMD_CAR_ENTERDATASC\n", "room CarScene status 1\n",
      "road: game scene CarScene up, playing a round\n", "send 1000 CMD_CAR_BET_ONCS\n",
      "room CarScene bet round 6100 unit ", "recv 1012 CMD_CAR_BIGWINNERRANKSC\n",
      "recv 1003 CMD_CAR_ROUND_ENDSC\n", "room CarScene result round 6100 badge 75 extra 77 win 4000\n",
      "room CarScene logo 75\n", "room CarScene logo 77\n", "room CarScene status 7\n",
      "room CarScene top winner 大赢家 1500000\n", "room CarScene status 1\n",
      "road: left the room through its exit box\n", "road: played to the end\n"},
     {},
     {},
     false},
};

// One body plays all the entries of kRoomRoads; what differs between the rooms is in the table and
// not in the code.
TEST_P(HallcoreRoomRoadTest, TheRoomsRoundIsPlayedFromItsCard) {
    const RoomRoad& road = GetParam();
    startPeers("lobby_http.txt", road.gatewayScript);
    ProcessRun run = runHallcore(roadArgs(road.options));
    EXPECT_EQ(run.status, 0) << run.out;
    size_t at = 0;
    // The same search as in findInOrder, which takes only a fixed array and not a vector. Here a
    // missing line ends the test at once, since the places of the later lines would say nothing.
    for (const char* line : road.inOrder) {
        const size_t found = run.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << run.out;
        at = found;
    }
    for (const char* line : road.present) EXPECT_NE(run.out.find(line), std::string::npos) << line;
    for (const char* line : road.absent) EXPECT_EQ(run.out.find(line), std::string::npos) << line;
    if (road.endsInHall) EXPECT_EQ(run.out.rfind("scene: HallScene"), run.out.rfind("scene: "));
}

INSTANTIATE_TEST_SUITE_P(Rooms, HallcoreRoomRoadTest, ::testing::ValuesIn(kRoomRoads),
                         [](const ::testing::TestParamInfo<RoomRoad>& info) {
                             // Without this function the tests would be numbered, and a failing
                             // room could be told only by its place in the table.
                             return std::string(info.param.name);
                         });

// The road goes through four cards, but the ordered list begins where card 1200 is next, since the
// first two have their own test. Card 1200 opens a room chooser and card 900 a room list, so both
// ways into a room are taken here.
TEST_F(HallcoreRoadTest, TheMainRoadSpinsTheReelSlotAndPlaysAGoldenMinerRoundAfterTheTable) {
    startPeers("lobby_http.txt");
    ProcessRun run =
        runHallcore(roadArgs("--open-game 101 --open-game 700 --open-game 1200 --open-game 900"));
    EXPECT_EQ(run.status, 0) << run.out;
    // The entries run from one room into the other, so the reel slot has to be left before the
    // miner's card is tapped. "miner: grab reach " has no number, as the test does not fix how far
    // the grab goes.
    const char* const lines[] = {"road: back in the hall, next card 1200\n",
                                 "road: card 1200 tapped\n",
                                 "road: room chooser: room 1201 tapped\n",
                                 "recv 2000 CMD_LABA_ENTERDATASC\n",
                                 "scene: ReelSlotScene\n",
                                 "reelslot: state Running mode 0\n",
                                 "send 2001 CMD_LABA_PLAY_ONE_ROUNDCS\n",
                                 "recv 2001 CMD_LABA_PLAY_ONE_ROUNDSC\n",
                                 "reelslot: stops 3 7 1 0 5 level 1 win 2500\n",
                                 "reelslot: state NextRound mode 0\n",
                                 "road: left the reel slot through its quit box\n",
                                 "road: back in the hall, next card 900\n",
                                 "road: card 900 tapped\n",
                                 "road: room list: room 901 tapped\n",
                                 "recv 1901 CMD_GOLDMINER_ENTERDATASC\n",
                                 "scene: GoldenMinerScene\n",
                                 "miner: grab reach ",
                                 "send 1903 CMD_GOLDMINER_ONEGRAB_RETCS\n",
                                 "recv 1903 CMD_GOLDMINER_ONEGRAB_RETSC\n",
                                 "miner: balance coins 300 points 100\n",
                                 "road: left the golden miner from its balance panel\n",
                                 "road: played to the end\n"};
    EXPECT_NE(findInOrder(run.out, lines), std::string::npos) << run.out;
    EXPECT_EQ(run.out.rfind("scene: HallScene"), run.out.rfind("scene: "));
}

// A spin that wins nothing, the common case, passes its result within one state change: the road
// still sees it, traces it and leaves the reel slot.
TEST_F(HallcoreRoadTest, ALosingSpinOfTheReelSlotIsPlayedAndTheRoadLeavesTheRoom) {
    // Must come before startPeers, which loads the scripts. The answer's five bytes 02 03 04 05 06
    // come back in the trace as "stops 2 3 4 5 6", and its zeros as "level 0 win 0".
    rewriteScript("reelslot_spin.txt",
                  "on 2001\n  send 2001: i32 9 u8 1 u8 0 i32 0 u16 5 hex 0203040506 i32 0\n"
                  "             i64 0 i64 0 i64 0 u8 0 u8 0 u16 0 i32 0\n");
    startPeers("lobby_http.txt");
    ProcessRun run = runHallcore(roadArgs("--open-game 1200"));
    EXPECT_EQ(run.status, 0) << run.out;
    const char* const lines[] = {"scene: ReelSlotScene\n",
                                 "reelslot: state Running mode 0\n",
                                 "recv 2001 CMD_LABA_PLAY_ONE_ROUNDSC\n",
                                 "reelslot: state ShowResult mode 0\n",
                                 "reelslot: stops 2 3 4 5 6 level 0 win 0\n",
                                 "reelslot: state NextRound mode 0\n",
                                 "road: left the reel slot through its quit box\n",
                                 "road: played to the end\n"};
    EXPECT_NE(findInOrder(run.out, lines), std::string::npos) << run.out;
    // The run would also end if the road missed the result and waited until the step's limit; this
    // shows that it did not.
    EXPECT_EQ(run.out.find("no progress in time"), std::string::npos) << run.out;
}

// An update that fails says which file and why, and the road stops at once (no login follows).
TEST_F(HallcoreRoadTest, AFailedUpdateNamesTheFileAndItsCause) {
    startPeers("lobby_http.txt");
    // The answer is replaced after the server has started but before the program runs, so the
    // first request for this file already gets the 404.
    http_.setFileAnswers("/res/cfg_v1/config/service.xml", {peers::HttpFileAnswer::status404()});
    ProcessRun run = runHallcore(roadArgs("--step-seconds 120"));
    // Status 3 goes with a road that started and failed at one of its steps. Refused options or
    // folders give 2, and unreadable or malformed script files give 1.
    EXPECT_EQ(run.status, 3) << run.out;
    // The expected line is put together at run time because the server's port, and with it the
    // file's address, is known only after startPeers.
    const std::string failed = "update: the resource update failed at " +
                               http_.url("/res/cfg_v1/config/service.xml") + ": HTTP status 404\n";
    EXPECT_NE(run.out.find(failed), std::string::npos) << run.out;
    // The update comes before the login, so a failed one must leave no login in the trace.
    EXPECT_EQ(run.out.find("send 200 CMD_ALOGINCS"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("road: failed at step \"guest login to the hall\": the resource update failed at"),
              std::string::npos)
        << run.out;
}

// A box the road did not open ends its step at once, quoting the box (the step's limit is far off).
// The road's gateway answers each warp by its map, so the three-card table plays alone as well.
TEST_F(HallcoreRoadTest, TheThreeCardTableAloneIsPlayedTooForTheGatewayAnswersWarpsByMap) {
    startPeers("lobby_http.txt");
    // Without card 101 in front, the gateway gets the table's warp as the first one, so a script
    // that answered by order alone would send the wrong room.
    ProcessRun run = runHallcore(roadArgs("--open-game 700"));
    EXPECT_EQ(run.status, 0) << run.out;
    const char* const steps[] = {"road: card 700 tapped\n", "road: room list: room 701 tapped\n",
                                 "scene: ThreeCardsScene\n", "road: left the table through its exit frame\n",
                                 "road: played to the end\n"};
    EXPECT_NE(findInOrder(run.out, steps), std::string::npos);
    // The name is also the end of ReelSlotScene, so this rules out both slot rooms.
    EXPECT_EQ(run.out.find("SlotScene"), std::string::npos) << run.out;
}

TEST_F(HallcoreRoadTest, ARefusingDirectoryEndsTheRoadWithItsStepAndANonZeroStatus) {
    // The directory's refusal comes from another HTTP script; the gateway's side is the usual one.
    startPeers("lobby_http_refused.txt");
    ProcessRun run = runHallcore(roadArgs("--step-seconds 120"));
    EXPECT_EQ(run.status, 3) << run.out;
    // The box has to be seen twice: once traced when it opens, and once quoted as the reason in
    // the line of the failed step.
    EXPECT_NE(run.out.find("box 服务器维护中，请稍后再试"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("road: failed at step \"guest login to the hall\": box \"服务器维护中，请稍后再试\""),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("no progress in time"), std::string::npos) << run.out;
}

// No peers are started: each of these runs has to end while its options are being read.
TEST_F(HallcoreRoadTest, TheHelpListsTheRoadOptionsAndABadOneIsRefused) {
    ProcessRun help = runHallcore("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--directory URL", "--login guest", "--open-game ID", "--buy ID", "--step-seconds S"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("--hall-dialog PANEL"), std::string::npos);
    EXPECT_EQ(runHallcore("--login admin").status, 2);
    // Only the hall bar's dialogs.
    EXPECT_EQ(runHallcore("--hall-dialog NoticeUi").status, 2);
    EXPECT_EQ(runHallcore("--hall-dialog Button_exit").status, 2);
    // An option that needs a value but is the last word on the line is refused as well.
    EXPECT_EQ(runHallcore("--hall-dialog").status, 2);
    EXPECT_EQ(runHallcore("--directory file:///etc/passwd").status, 2);
    // The road's options without the login, and a directory that is no http or https address.
    for (const char* args : {"--open-game 201", "--buy 101", "--directory http://127.0.0.1:1/svraddr",
                             "--hall-dialog Panel_mail"}) {
        // The resource folder is a good one, so the missing login is the only reason left to
        // refuse. Error output is kept in order to read that reason.
        ProcessRun run = runHallcore(std::string("--res ") + HC_RES_DIR + " " + args, true);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.out.find("need --login guest"), std::string::npos) << args << "\n" << run.out;
    }
    // Starting with the letters "http" is not enough to count as an address.
    EXPECT_EQ(runHallcore("--login guest --directory httpfoo").status, 2);
    EXPECT_NE(help.out.find("--open-game and --buy need it"), std::string::npos) << help.out;
}

// A resource folder that is missing or holds no start layout: one line naming it, exit 2.
TEST_F(HallcoreRoadTest, AResourceFolderWithoutTheStartScreenIsRefused) {
    // The first folder does not exist, and the second exists but is empty, so both ways of having
    // no start layout are covered.
    for (const std::string& dir : {writable_ + "/none", writable_}) {
        ProcessRun run = runHallcore("--res " + dir + " --frames 5", true);
        EXPECT_EQ(run.status, 2) << dir;
        // The message must be the very first output. The space after the folder's name makes the
        // name end there, so a longer path beginning the same way does not match.
        EXPECT_EQ(run.out.find("hallcore: the resource folder " + dir + " "), 0u) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
    // The counterpart with the real resource folder: it shows that the refusals above come from
    // the folders and not from running without peers.
    EXPECT_EQ(runHallcore(std::string("--res ") + HC_RES_DIR + " --fast --frames 2").status, 0);
}

// The runner traces each form answer with its code: a directory answer with a member nested 100,000
// levels (which the start screen reads, as it never walks that member) is traced without a code, in
// place of ending the runner.
TEST_F(HallcoreRoadTest, ADeepFormAnswerIsTracedWithoutACode) {
    std::string text = script("lobby_http.txt");
    // The first brace closes "hall"'s object and the second the object around func_ctl. The
    // replacement leaves out the second, adds the member "x" behind func_ctl, and closes the outer
    // object again, so the answer stays valid JSON and only its depth is unusual.
    const std::string controls = R"("func_ctl":{"hall":"0"}})";
    // If the script's text has changed, the test stops here with a clear failure; replace would
    // throw when given npos.
    ASSERT_NE(text.find(controls), std::string::npos);
    text.replace(
        text.find(controls), controls.size(),
        R"("func_ctl":{"hall":"0"},"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
    startPeers("lobby_http.txt", "lobby_road.txt", text);
    ProcessRun run = runHallcore(roadArgs());
    // The output is cut to 4000 characters in this test's messages, so a failure stays readable
    // even if the nested member shows up in it.
    EXPECT_EQ(run.status, 0) << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("http svraddr -> ?\n"), std::string::npos) << run.out.substr(0, 4000);
    // The login's answer is traced with its code as usual, so the run went on past the deep one.
    EXPECT_NE(run.out.find("http acclogin -> 0\n"), std::string::npos) << run.out.substr(0, 4000);
}

// The fishing server refuses the room: the game does nothing more, and the road's fishing step fails
// at once naming the refusal, in place of waiting for the visit's and the step's time limits.
TEST_F(HallcoreRoadTest, ARefusedFishingRoomFailsTheRoadAtOnceNamingTheRefusal) {
    std::string fishingScript = peers::FishingServer::builtInScript();
    const std::string accepted = R"("type":"into_ship","status":1,)";
    ASSERT_NE(fishingScript.find(accepted), std::string::npos);
    // Only the status of the into_ship answer changes, from 1 to 3; the rest of the built-in
    // script is played as it stands.
    fishingScript.replace(fishingScript.find(accepted), accepted.size(), R"("type":"into_ship","status":3,)");
    peers::FishingServer::Options options;
    options.scriptText = fishingScript;
    // Lives until the end of the test, so the server is there for the whole run of the program
    // below.
    peers::FishingServer fishing(options);
    ASSERT_TRUE(fishing.start());
    startPeers("lobby_http.txt", "lobby_road_fishing.txt");
    // The fishing server's address is known only once it runs, and it is handed out by the HTTP
    // side, so it has to be set before the program starts.
    http_.setVariable("buyu_addr", fishing.url());
    ProcessRun run = runHallcore(roadArgs("--open-game 1101 --step-seconds 90"));
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_NE(run.out.find("fishing: the server refused the room (into_ship status 3); leaving\n"),
              std::string::npos)
        << run.out;
    // The refusal is asked for twice: in the fishing room's own line above, and here as the reason
    // of the failed step, which shows that it was passed on to the road.
    EXPECT_NE(run.out.find(
                  "road: failed at step \"the game's scene\": the fishing room: the server refused the room "
                  "(into_ship status 3)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("no progress in time"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("no seats and fish"), std::string::npos) << run.out;
}

// Script files, the resource folder and the writable folder that cannot serve: one line naming the
// option and exit 2, before anything runs; a script that cannot be read or has bad lines keeps exit 1.
TEST_F(HallcoreRoadTest, FilesAndFoldersThatCannotServeAreRefusedWithOneLine) {
    namespace fs = std::filesystem;
    const std::string res = std::string(HC_RES_DIR);
    const std::string file = writable_ + "/plain.txt";
    std::ofstream(file) << "x\n";
    const std::string big = writable_ + "/big.txt";
    // Exactly 1,048,576 bytes, the smallest size that is no longer below 1 MiB, so this tests the
    // limit itself.
    std::ofstream(big) << std::string(1u << 20, '#');
    const std::string badRes = writable_ + "/badres";
    fs::create_directories(badRes + "/publish");
    // The file is there under the right name but its JSON breaks off, which sets this case apart
    // from a folder that has no start layout.
    std::ofstream(badRes + "/publish/MainMenuUi_1_new.csb") << "{\"root\":";
    const std::string badLines = writable_ + "/bad_lines.txt";
    std::ofstream(badLines) << "not a line\n";
    // With status 2 the line must be the whole output; with status 1 it is only the first line,
    // and others may follow it.
    struct Case {
        std::string args;
        int status;
        std::string line;  // the first line's start
    };
    // A folder, an endless device and a file at the limit all get the same answer, so the check is
    // on the kind and size of the file and not on whether it opens. For the writable folder, a
    // plain file and a missing parent are told apart by their messages.
    const Case cases[] = {
        {"--java " + writable_, 2, "hallcore: --java " + writable_ + " is no regular file below 1 MiB"},
        {"--plugins " + writable_, 2, "hallcore: --plugins " + writable_ + " is no regular file below 1 MiB"},
        {"--java /dev/zero", 2, "hallcore: --java /dev/zero is no regular file below 1 MiB"},
        {"--plugins " + big, 2, "hallcore: --plugins " + big + " is no regular file below 1 MiB"},
        {"--writable " + file, 2, "hallcore: --writable " + file + " is no folder"},
        {"--writable " + writable_ + "/missing/w", 2,
         "hallcore: --writable " + writable_ + "/missing/w is under a missing folder"},
        {"--java " + writable_ + "/missing.txt", 1, "java script: cannot read " + writable_ + "/missing.txt"},
        {"--java " + badLines, 1, "java script: 1 bad line(s) in " + badLines},
    };
    for (const Case& c : cases) {
        // Two frames bound the run, so a case that is wrongly accepted ends with another status
        // and does not keep the test waiting.
        ProcessRun run = runHallcore("--res " + res + " --fast --frames 2 " + c.args, true);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_EQ(run.out.find(c.line), 0u) << c.args << "\n" << run.out;
        if (c.status == 2) EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
    ProcessRun run = runHallcore("--res " + badRes + " --fast --frames 2", true);
    EXPECT_EQ(run.status, 2) << run.out;
    // The whole output is compared, so this also shows that nothing was printed before or after
    // the line.
    EXPECT_EQ(run.out, "hallcore: the resource folder " + badRes +
                           " holds a start layout that does not read (publish/MainMenuUi_1_new.csb)\n");
    // A writable folder that does not exist yet, in one that does, is made.
    EXPECT_EQ(runHallcore("--res " + res + " --fast --frames 2 --writable " + writable_ + "/new").status, 0);
}

// The fishing server's help is an answer, not a failure; a port that is no number is refused.
TEST_F(HallcoreRoadTest, TheFishingServersHelpAndItsPortCheck) {
    // Three parents up from <root>/src/app/hallcore is the build root, under which the peers'
    // tools are built.
    const std::string server =
        (std::filesystem::path(hallcorePath()).parent_path().parent_path().parent_path() /
         "tools/peers/fishingserver")
            .string();
    ASSERT_TRUE(std::filesystem::exists(server)) << server;
    ProcessRun help = runProgram(server, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--port N"), std::string::npos) << help.out;
    // The values cover text, digits with a letter behind them, a port above 65535, a missing value
    // and a time that is no number. Each must make the server exit at once: runProgram reads until
    // the program ends, so a server that started would hold the test up.
    for (const char* args : {"--port abc", "--port 12x", "--port 70000", "--port", "--seconds soon"})
        EXPECT_EQ(runProgram(server, args).status, 2) << args;
}

TEST_F(HallcoreRoadTest, APurchaseInTheShopIsPaidCreditedAndShownWithItsRows) {
    startPeers("lobby_http.txt");
    ProcessRun run = runHallcore(roadArgs("--buy 101"));
    EXPECT_EQ(run.status, 0) << run.out;
    // The order is the point here: the pay lock goes on before the order is sent and comes off
    // after its answer, and success is reported only then. The amounts fit together: the hall's
    // 12345678 coins and the total of 70000 make the 12415678 shown at the end.
    const char* const steps[] = {"road: shop button tapped\n",
                                 "lock pay on\n",
                                 "send 1601 CMD_PAYCENTER_GEN_ORDERCS\n",
                                 "recv 1601 CMD_PAYCENTER_GEN_ORDERSC\n",
                                 "lock pay off\n",
                                 "lock channelPay off\n",
                                 "send 1602 CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS\n",
                                 "recv 910 CMD_NOTIFY_CHARGESUCCSC\n",
                                 "recv 1603 CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC\n",
                                 "recv 302 CMD_ATT_CHANGESC\n",
                                 "road: payment-success dialog\n",
                                 "paysucc row: \xE9\x87\x91\xE5\xB8\x81 6\xE4\xB8\x87\n",
                                 "paysucc total: 70000\n",
                                 "road: hall shows 12415678 coins after the purchase\n",
                                 "road: played to the end\n"};
    ASSERT_NE(findInOrder(run.out, steps), std::string::npos);
    // The order's number passes through the exchange above but must not be traced.
    EXPECT_EQ(run.out.find("ord-0001"), std::string::npos);  // no order data in the trace
}

TEST_F(HallcoreRoadTest, TheHallsDialogsClaimTheStreakGiftADrawAndAMailAttachment) {
    startPeers("lobby_http.txt", "hall_road.txt");
    ProcessRun run = runHallcore(roadArgs("--hall-dialog Panel_lottery --hall-dialog Panel_mail"));
    EXPECT_EQ(run.status, 0) << run.out;
    // The streak gift pops up by itself and is claimed before the bar's dialogs are opened in the
    // order of the options. It raises the hall's 12345678 coins to 12348678; the later lines show
    // the amount in its short form, which grows again after the draw and after the mail.
    const char* const steps[] = {
        "recv 905 CMD_CONLOGIN_GIFTSC\n",
        "road: in the hall\n",
        "send 1610\n",
        "recv 1610 CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC\n",
        "road: pop-up Panel_conloginRoot claimed\n",
        "road: hall shows \xE7\x8E\xA9\xE5\xAE\xB6\xE4\xB8\x80 with 12348678 coins\n",
        "road: bar button of Panel_lottery tapped\n",
        "send 916\n",
        "recv 916 CMD_PLAY_PRIZEDRAWSC\n",
        "road: hall shows 1235.37\xE4\xB8\x87 after Panel_lottery\n",
        "send 1101 CMD_GET_MAILLISTCS\n",
        "recv 1101 CMD_GET_MAILLISTSC\n",
        "send 1102 CMD_GET_MAILATTACHCS\n",
        "recv 1102 CMD_GET_MAILATTACHSC\n",
        "road: hall shows 1237.87\xE4\xB8\x87 after Panel_mail\n",
        "road: played to the end\n"};
    findInOrder(run.out, steps);
    // The gift is claimed once, and a mail is marked read once.
    EXPECT_EQ(run.out.find("send 1610\n", run.out.find("send 1610\n") + 1), std::string::npos) << run.out;
    // The inner search gives the first send and the outer one starts just behind it, so a second
    // send fails the test.
    EXPECT_EQ(run.out.find("send 1103", run.out.find("send 1103") + 1), std::string::npos) << run.out;
}

// Another gateway script with three dialogs, opened in the order of the options; each has to be
// finished before the next button is tapped.
TEST_F(HallcoreRoadTest, TheBarsRewardDialogsClaimATaskAHarvestAndAReferrerGift) {
    startPeers("lobby_http.txt", "hall_services.txt");
    ProcessRun run = runHallcore(
        roadArgs("--hall-dialog Panel_reward --hall-dialog Panel_cashcow --hall-dialog Panel_recommend"));
    EXPECT_EQ(run.status, 0) << run.out;
    // The amount after Panel_cashcow is the same as after Panel_reward, so the harvest is shown by
    // its answer, 918, and not by a change in the coins.
    const char* const steps[] = {"road: bar button of Panel_reward tapped\n",
                                 "recv 500 CMD_TASK_LISTSC\n",
                                 "send 501 CMD_GET_TASK_AWARDCS\n",
                                 "recv 501 CMD_GET_TASK_AWARDSC\n",
                                 "road: hall shows 1234.77\xE4\xB8\x87 after Panel_reward\n",
                                 "road: bar button of Panel_cashcow tapped\n",
                                 "recv 917 CMD_QUERY_MONEYTREESC\n",
                                 "send 918",
                                 "recv 918 CMD_GATHER_MONEYTREESC\n",
                                 "road: hall shows 1234.77\xE4\xB8\x87 after Panel_cashcow\n",
                                 "road: bar button of Panel_recommend tapped\n",
                                 "recv 926 CMD_RECOMMEND_QUERYPAGESC\n",
                                 "send 928 CMD_GET_OTHER_RECOMM_ME_GIFTCS\n",
                                 "recv 928 CMD_GET_OTHER_RECOMM_ME_GIFTSC\n",
                                 "road: played to the end\n"};
    // The result is not needed: a missing line is already recorded as a failure inside the
    // function.
    findInOrder(run.out, steps);
    // No streak gift was due: none popped up.
    EXPECT_EQ(run.out.find("send 1610"), std::string::npos) << run.out;
}

}  // namespace
