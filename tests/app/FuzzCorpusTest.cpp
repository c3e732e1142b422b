// The seed corpora of the fuzz targets. Every target has seeds; the seeds of the link's ring, the
// form answer, the updatable tables, the packaged archive, the fishing job texts, the directory
// answer, the update's MD5 list and the XML files are checked here to be what they stand for (whole
// frames, answers that decode, tables that parse, an archive that unpacks, texts within or past their
// bounds, XML that parses up to the reader's nesting limit). Run with HC_WRITE_FUZZ_SEEDS=1 to
// (re)write the corpora made here.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../fuzz/FishingJobInput.h"
#include "../../fuzz/FormAnswerInput.h"
#include "AppFixture.h"
#include "core/CsvTable.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/state/GameCenter.h"
#include "games/table/TableDialogs.h"
#include "lobby/InfoDialogs.h"
#include "lobby/MainMenuScene.h"
#include "net/AssetsDownloader.h"
#include "net/CHttpHelper.h"
#include "peers/TestGateway.h"
#include "peers/TestHttpServer.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {

namespace fs = std::filesystem;
using Seed = std::pair<std::string, std::string>;  // file name, bytes

// Seeds are read from, and on request written to, the source tree itself, under
// fuzz/corpus/<target>.
const fs::path kFuzz = fs::path(HC_SOURCE_DIR) / "fuzz";

// Each seed is one leading byte followed by whole frames back to back. The leading byte belongs to
// no frame, so the ring test starts reading at offset 1.
std::vector<Seed> ringSeeds() {
    auto warp = std::make_unique<CSProto::packs>();
    warp->cmd = 204;
    warp->Body<CSProto::CMD_WARPSC>().mapId = 1101;
    auto chat = std::make_unique<CSProto::packs>();
    chat->cmd = 904;
    chat->Body<CSProto::CMD_CHATSC>().name.Assign("seed");
    chat->Body<CSProto::CMD_CHATSC>().text.Assign(std::string(2048, 'w'));
    const std::string w = peers::TestGateway::gameFrame(*warp, "");
    const std::string c = peers::TestGateway::gameFrame(*chat, "");
    std::string many;
    // Every fourth frame, starting with the first, is the long chat: 10 chats and 30 warps, so
    // frames of very different lengths follow one another.
    for (int i = 0; i < 40; ++i) many += i % 4 ? w : c;
    return {{"two_frames_7_byte_receives", std::string(1, '\x07') + w + c},
            {"byte_by_byte", std::string(1, '\x01') + w + w},
            {"long_chat_whole", std::string(1, '\0') + c + w},
            {"forty_frames_256", std::string(1, '\xff') + many}};
}

// Form answers in the fuzz target's input form (enciphered by the target); the name says whether the
// answer is within the answer's bounds (a form) or past them (an "error" entry).
std::vector<Seed> formSeeds() {
    using namespace fuzzinput;
    // The test looks for "_within" in these names to choose what it expects; a name without it
    // counts as past the bounds. Renaming a seed can therefore turn its expected result around.
    return {{"object_within", grownSeed(kPlain, 0, R"({"result":"0","coin":1250,"name":"玩家"})")},
            {"nested_within", grownSeed(kPlain, 0, R"({"list":[1,2,3],"o":{"k":true},"n":null})")},
            {"long_text_within", grownSeed(kRepeated, 128, "m")},
            {"arrays_62_within", grownSeed(kArrays, 62, "1")},
            {"objects_64_over", grownSeed(kObjects, 64, "")},
            {"arrays_131070_over", grownSeed(kArrays, 131070, "")},
            {"repeated_past_the_size_over", grownSeed(kRepeated, 131070, "mmmm")}};
}

std::vector<Seed> tableSeeds() {
    // The first table has a quoted comma, doubled quotes and both \n and \r\n line ends. The
    // plugin text has neither comma nor line end, yet it too must give a table that is not empty.
    return {{"goods_csv", "id,name,price\n1,\"coins, small\",600\n2,\"say \"\"hi\"\"\",699\r\n"},
            {"plugin_cfg", "qq-123#abc;wx-456;alipay-2088#secret"},
            {"md5_list",
             "config/Config.csv 0123456789abcdef0123456789abcdef\npublish/a.png "
             "fedcba9876543210fedcba9876543210\n"},
            {"settings", "max_toast_num,5\ndisable_listview_clippingitems,0\n"}};
}

std::vector<Seed> archiveSeeds() {
    // The first archive covers a bare directory entry, a tiny file and a longer one of a single
    // repeated byte; the second is a lone entry at the top level.
    return {{"two_files",
             peers::TestHttpServer::makeZip(
                 {{"config/", ""}, {"config/a.csv", "a,1\n"}, {"publish/b.txt", std::string(2048, 'b')}})},
            {"one_file", peers::TestHttpServer::makeZip({{"x.txt", "x"}})}};
}

// Fishing job texts in the fuzz target's input form; the name says whether the text is within the
// link's bounds (queued) or past them (refused).
std::vector<Seed> fishingJobSeeds() {
    using namespace fuzzinput;
    // "_within" in a name means exactly one queued job, and a name without it means none. A name
    // with both "repeated" and "_over" must also expand to more than kMaxJobBytes, which ties that
    // refusal to size, not nesting. The \" in the login text sits in a raw string, so it reaches
    // the JSON as an escaped quote inside the password.
    return {
        {"plain_kill_within",
         fishingJobSeed(kPlain, 0,
                        R"({"jobType":"Receive","jobData":{"type":"fish_dead","user_id":"u1","fish_id":"f2",)"
                        R"("coin":"100","real_coin":"10"}})")},
        {"plain_login_within",
         fishingJobSeed(kPlain, 0, R"({"jobType":"Send","jobData":{"type":"login","password":"p\"w"}})")},
        {"arrays_64_within", fishingJobSeed(kArrays, 64, "1")},
        {"arrays_100000_over", fishingJobSeed(kArrays, 100000, "")},
        {"objects_64_within", fishingJobSeed(kObjects, 64, "\"v\"")},
        {"objects_66_over", fishingJobSeed(kObjects, 66, "")},
        {"repeated_32k_within", fishingJobSeed(kRepeated, 2000, "x")},
        {"repeated_1m_over", fishingJobSeed(kRepeated, 80000, "x")}};
}

// Declared ahead of its definition because xmlSeeds reads the shipped XML files with it.
std::string readFile(const fs::path& p);

#define HC_SERVER_COMMAND(id, T) id,
// A handler seed stores a position in this array, not the command id. A command added to the list
// shifts or extends the positions, so the committed message_handlers seeds no longer cover the
// whole list until they are rewritten.
constexpr uint16_t kServerCommands[] = {CSPROTO_PACKS_BODIES(HC_SERVER_COMMAND)};
#undef HC_SERVER_COMMAND

// The handlers target's input: screen, command index (two bytes), sequence (four), body.
std::string handlerInput(int screen, size_t index, const CSProto::packs& packet) {
    // Encode takes the buffer's capacity in n and leaves the encoded length there, which the body
    // copy below relies on.
    std::vector<char> buffer(64 * 1024);
    unsigned int n = static_cast<unsigned int>(buffer.size());
    packet.Encode(buffer.data(), n);
    std::string input;
    input += static_cast<char>(screen);
    // The index goes high byte first: index 300 becomes 0x01 0x2C. The test puts it together in
    // the same order.
    input += static_cast<char>(index >> 8);
    input += static_cast<char>(index & 0xFF);
    // The length is given explicitly because the text begins with NUL bytes; built from the bare
    // literal, the string would be empty and the body would start four bytes early.
    input += std::string("\0\0\0\x07", 4);
    // The first 10 encoded bytes are the packet header. It is left out here, and the test builds a
    // new one from the command index and the body's length.
    input.append(buffer.data() + 10, n - 10);
    return input;
}

// The handlers target's screens by the input's first byte: the hall, the start screen, then each
// game's scene.
#define HC_SERVER_COMMAND_NAME(id, T) #T,
// Made from the same list as kServerCommands, so one index gives both the id and the name of a
// command. The # operator keeps the type's name as it is spelled in the list, which roomScreen
// matches by prefix.
constexpr const char* kServerCommandNames[] = {CSPROTO_PACKS_BODIES(HC_SERVER_COMMAND_NAME)};
#undef HC_SERVER_COMMAND_NAME
// Screens run from 0 to 9: 0 and 1 are the hall and the start screen, 2 to 9 the scenes numbered
// in roomScreen. A further game needs a row there and a higher count here, as the test reduces the
// screen byte by this number.
constexpr int kHandlerScreens = 10;

// The game scene whose commands these are (by the command's prefix), or -1 for the hall's and the
// link's own.
int roomScreen(const std::string& name) {
    static const std::pair<const char*, int> kRooms[] = {
        {"CMD_VELKORA_", 2}, {"CMD_ZJH_", 3},  {"CMD_SHARK_", 4}, {"CMD_CAR_", 5},
        {"CMD_LOTTERY_", 6}, {"CMD_BULL_", 7}, {"CMD_LABA_", 8},  {"CMD_GOLDMINER_", 9}};
    // rfind with position 0 can match only at the start of the name, so this is a prefix test. The
    // trailing underscore in each prefix keeps a longer word with the same beginning from
    // matching.
    for (const auto& [prefix, screen] : kRooms)
        if (name.rfind(prefix, 0) == 0) return screen;
    return -1;
}

// A packet of every command the server sends: a game's commands on that game's scene, the others on
// the hall, the start screen, the fruit machine and the three-card table in turn; the chat line also
// with its text at capacity.
std::vector<Seed> handlerSeeds() {
    std::vector<Seed> seeds;
    auto packet = std::make_unique<CSProto::packs>();
    for (size_t i = 0; i < std::size(kServerCommands); ++i) {
        const int room = roomScreen(kServerCommandNames[i]);
        // One packet serves all the commands, so it is zeroed to keep bytes of the previous body
        // out of the next seed. The command is set afterwards because this clears it too. The cast
        // to void* tells the compiler that the raw overwrite of a class object is meant.
        std::memset(static_cast<void*>(packet.get()), 0, sizeof *packet);
        packet->SetDefault();
        packet->cmd = kServerCommands[i];
        // Only the chat line gets a content of its own; the other commands are encoded with their
        // default bodies.
        if (packet->cmd == 904) {
            packet->Body<CSProto::CMD_CHATSC>().name.Assign("seed");
            packet->Body<CSProto::CMD_CHATSC>().text.Assign("hello [em3] http://127.0.0.1:9/p");
        }
        // A command without a game scene takes its screen from its index: index 5 goes to screen
        // 1, index 7 to screen 3.
        seeds.push_back({"cmd_" + std::to_string(packet->cmd),
                         handlerInput(room >= 0 ? room : static_cast<int>(i % 4), i, *packet)});
        // The packet still holds the chat's name, so only the text changes. The seed needs its own
        // name because corpus writes one file per name, and a second "cmd_904" would overwrite the
        // first.
        if (packet->cmd == 904) {
            packet->Body<CSProto::CMD_CHATSC>().text.Assign(std::string(2047, 'w'));
            seeds.push_back({"cmd_904_long_text_hall", handlerInput(0, i, *packet)});
        }
    }
    return seeds;
}

// Wraps inner in the given number of <s> elements: nested(2, "x") gives <s><s>x</s></s>, and 0
// levels give inner alone.
std::string nested(int levels, const std::string& inner) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<s>";
        close = "</s>" + close;
    }
    return open + inner + close;
}

std::vector<Seed> xmlSeeds() {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string large = head + "<helper>\n";
    // Sections are added until the text reaches 60000 bytes, so the finished document is somewhat
    // longer than that. Title sizes cycle from 20 to 39, and each content holds an entity and a
    // literal backslash followed by n, not a line break.
    for (int i = 0; large.size() < 60000; ++i) {
        large += "<section><title fontSize=\"" + std::to_string(20 + i % 20) + "\">rule " +
                 std::to_string(i) + "</title><contents fontSize=\"24\">";
        for (int j = 0; j < 4; ++j)
            large += "<content>line &amp; more\\nnext " + std::to_string(j) + "</content>";
        large += "</contents></section>\n";
    }
    large += "</helper>\n";
    std::string contacts = head + "<service>";
    // Each item carries two value elements, the first of them in CDATA, so the contacts reader
    // meets both a repeated element and a CDATA text.
    for (int i = 0; i < 300; ++i)
        contacts += "<item><name>desk " + std::to_string(i) + "</name><value><![CDATA[" +
                    std::string(80, 'v') + "]]></value><value>last</value></item>";
    contacts += "</service>";
    // The shipped files are copied in when the corpus is written, so later edits to them reach the
    // seeds only at the next rewrite. The deep seeds open 92 elements (helper, section and 90
    // levels) and 152 (helper, 150 levels and title); the parser's limit has to lie between the
    // two for the test to hold.
    return {{"rules_shipped", readFile(fs::path(HC_RES_DIR) / "config" / "zjhelper.xml")},
            {"service_shipped", readFile(fs::path(HC_RES_DIR) / "config" / "service.xml")},
            {"rules_large", large},
            {"service_many", contacts},
            {"rules_bad_sizes", head + "<helper><section><title fontSize=\"-5\">t</title><contents "
                                       "fontSize=\"x\"><content/><content>\\n</content></contents></section>"
                                       "<section/></helper>"},
            // The reader's nesting limit: just within, and beyond it.
            {"deep_within_limit",
             head + "<helper><section><title>t</title>" + nested(90, "x") + "</section></helper>"},
            {"deep_over_limit", head + "<helper>" + nested(150, "<title>t</title>") + "</helper>"}};
}

std::vector<Seed> directorySeeds() {
    const std::string accepted =
        R"({"ret_code":"0","svr_addr":"127.0.0.1","svr_port":"4321","login_addr":"http://127.0.0.1:1/acc",)"
        R"("client_res_root":"http://127.0.0.1:1/res/","func_ctl":{"sign":"1"},"pkg_update_type":"2",)"
        R"("inc_new_pkg_md5":"0123456789abcdef0123456789abcdef","ret_pkg_addr_type":"self"})";
    // The first byte picks the form of the input, and 0 means that the plain answer text follows.
    // It is built with std::string(1, '\0') because a "\0" literal would give an empty string. In
    // the nested seed the final "1" is a separate literal, as a hex escape takes in all the hex
    // digits after it and would swallow the 1.
    return {{"accepted", std::string(1, '\0') + accepted},
            {"update_offered", std::string(1, '\0') +
                                   R"({"ret_code":"1002","svr_addr":"h","svr_port":"1",)"
                                   R"("ret_desc":"new","ret_pkg_updateaddr":"http://p/a.apk"})"},
            {"nested_deepest", std::string("\x01\xff\xff") + "1"},
            {"repeated_past_the_cap", std::string(1, '\x02') + R"({"ret_desc":")" + std::string(1000, 'd')}};
}

std::vector<Seed> md5ListSeeds() {
    const std::string list =
        peers::TestHttpServer::makeMd5List({{"config/a.txt", "a"}, {"publish/b.png", "b"}});
    // The entry must bear the name in AssetsDownloader::kMd5List, since the test looks it up by
    // that constant. The second archive's entry is a single byte over the cap, so it checks the
    // bound at its edge. The third seed is the bare list with another first byte, not an archive,
    // and the test passes over it.
    return {{"list_archive", std::string(1, '\0') + peers::TestHttpServer::makeZip({{"MD5Code.txt", list}})},
            {"list_past_the_cap",
             std::string(1, '\0') +
                 peers::TestHttpServer::makeZip(
                     {{"MD5Code.txt", std::string(AssetsDownloader::kMaxMd5ListBytes + 1, '\n')}})},
            {"repeated_text", std::string(1, '\x01') + list}};
}

std::string readFile(const fs::path& p) {
    // Binary mode and the stream buffer iterator keep line ends and white space as they are. A
    // file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The committed seeds of a corpus (written first when asked to).
std::vector<Seed> corpus(const std::string& target, const std::vector<Seed>& made) {
    // Without the environment variable the made seeds are ignored and the tests check the files on
    // disk. A change to a seed builder therefore has no effect until the corpus is rewritten.
    const fs::path dir = kFuzz / "corpus" / target;
    // Only the presence of the variable counts, so a value of 0 also writes. Files of the same
    // name are replaced but others stay: after a seed is renamed, its old file must be deleted by
    // hand, or the tests that compare the number of seeds fail.
    if (std::getenv("HC_WRITE_FUZZ_SEEDS")) {
        fs::create_directories(dir);
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before the directory is read back below.
        for (const auto& [name, bytes] : made) std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::vector<Seed> seeds;
    // A missing directory gives an empty list, which the callers' own checks turn into a failure.
    // The order of the entries is unspecified, so the tests tell seeds apart by name or leading
    // byte, not by position.
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            seeds.push_back({e.path().filename(), readFile(e.path())});
    return seeds;
}

TEST(FuzzCorpusTest, EveryTargetHasSeeds) {
    for (const auto& e : fs::directory_iterator(kFuzz)) {
        // Every .cpp file directly in fuzz/ counts as a target, and its stem names its corpus
        // directory; the shared input headers are skipped.
        if (e.path().extension() != ".cpp") continue;
        const fs::path dir = kFuzz / "corpus" / e.path().stem();
        SCOPED_TRACE(e.path().stem().string());
        // Stops the test here because is_empty throws on a directory that does not exist.
        ASSERT_TRUE(fs::is_directory(dir));
        EXPECT_FALSE(fs::is_empty(dir));
    }
}

TEST(FuzzCorpusTest, RingSeedsAreWholeFramesThatDecode) {
    const auto seeds = corpus("receive_ring", ringSeeds());
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        size_t at = 1, frames = 0;
        while (at + 2 <= bytes.size()) {
            // The length is big-endian and counts the whole frame with its own two bytes, so
            // adding it to the offset lands on the next frame: 0x01 0x2C means 300 bytes. The
            // casts keep bytes above 0x7F from becoming negative.
            const size_t len = (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
            // Must come before the decode, which would otherwise be told to read beyond the end of
            // the seed.
            ASSERT_LE(at + len, bytes.size());
            auto gateway = std::make_unique<KConnectProto::packs>();
            unsigned int left = static_cast<unsigned int>(len);
            EXPECT_NO_THROW(gateway->Decode(bytes.data() + at, left));
            at += len;
            ++frames;
        }
        // The loop also ends with a single byte left over; this check catches such a cut-off tail.
        EXPECT_EQ(at, bytes.size());
        EXPECT_GE(frames, 2u);
    }
}

TEST(FuzzCorpusTest, FormSeedsDecodeToFormsWithinTheBoundsAndToErrorsPastThem) {
    const auto seeds = corpus("form_answer", formSeeds());
    // The count is compared with the list made in code, so a missing file and a stray one both
    // fail.
    ASSERT_EQ(seeds.size(), formSeeds().size());
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        // The stored bytes are a compact description; the input header shared with the fuzz target
        // expands them to the real text, which is then enciphered the way the server would send
        // it.
        const std::string text =
            fuzzinput::formAnswerText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        CHttpHelper::Form form;
        const bool within = name.find("_within") != std::string::npos;
        EXPECT_EQ(CHttpHelper::DecodeAnswer(peers::TestHttpServer::encipherAnswer(text), true, form), within);
        // Past the bounds the form must still say why it is unusable, through an "error" entry, in
        // addition to the false result.
        EXPECT_EQ(form.count("error"), within ? 0u : 1u);
    }
}

TEST(FuzzCorpusTest, TableSeedsParse) {
    const auto seeds = corpus("update_tables", tableSeeds());
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, bytes] : seeds) EXPECT_FALSE(CsvTable::parse(bytes).empty()) << name;
}

TEST(FuzzCorpusTest, FishingJobSeedsAreQueuedWithinTheBoundsAndRefusedPastThem) {
    const auto seeds = corpus("fishing_jobs", fishingJobSeeds());
    ASSERT_EQ(seeds.size(), fishingJobSeeds().size());
    GameCenter* gc = GameCenter::getInstance();
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        // The queue belongs to the shared GameCenter, so it is emptied for each seed to make the
        // count below this seed's alone.
        gc->clearJobs();
        const std::string text =
            fuzzinput::fishingJobText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        NetWorkWorker::postMessage(text);
        EXPECT_EQ(gc->jobCount(), name.find("_within") != std::string::npos ? 1u : 0u);
        if (name.find("_over") != std::string::npos && name.find("repeated") != std::string::npos) {
            EXPECT_GT(text.size(), NetWorkWorker::kMaxJobBytes);
        }
    }
    // A seed within the bounds leaves its job queued, and the shared GameCenter would carry it
    // into later tests.
    gc->clearJobs();
}

TEST(FuzzCorpusTest, HandlerSeedsAreDecodablePacketsOfEveryServerCommand) {
    const auto seeds = corpus("message_handlers", handlerSeeds());
    std::set<int> commands;
    auto packet = std::make_unique<CSProto::packs>();
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        // Seven bytes are the fixed part: one for the screen, two for the index and four for the
        // sequence. The reads below rely on it, and so does the subtraction in the length.
        ASSERT_GE(bytes.size(), 7u);
        const size_t index = ((static_cast<uint8_t>(bytes[1]) << 8) | static_cast<uint8_t>(bytes[2])) %
                             std::size(kServerCommands);
        const uint16_t cmd = kServerCommands[index];
        // Rebuilds the 10-byte header that handlerInput cut off. Its length field counts the
        // header too: a seed of 27 bytes has a body of 20 and a length of 30. The last four header
        // bytes stay zero, as the seed's own sequence is not copied.
        std::string wire(10, '\0');
        const size_t length = 10 + bytes.size() - 7;
        wire[0] = static_cast<char>(length >> 8);
        wire[1] = static_cast<char>(length & 0xFF);
        wire[2] = static_cast<char>(CSProto::kProtoVersion >> 8);
        wire[3] = static_cast<char>(CSProto::kProtoVersion & 0xFF);
        wire[4] = static_cast<char>(cmd >> 8);
        wire[5] = static_cast<char>(cmd & 0xFF);
        wire.append(bytes, 7, std::string::npos);
        unsigned int left = static_cast<unsigned int>(wire.size());
        EXPECT_NO_THROW(packet->DecodeReusing(wire.data(), left));
        // Decoding lowers left by what it consumed, so zero means the body had no bytes too many
        // for its command.
        EXPECT_EQ(left, 0u);
        commands.insert(cmd);
    }
    // Equal sizes mean that each command in the list has at least one seed, since repeated
    // commands count once in the set.
    EXPECT_EQ(commands.size(), std::size(kServerCommands));
    // Every game's commands are seeded on its own scene.
    std::set<int> screens;
    for (const auto& [name, bytes] : seeds) {
        const size_t index = ((static_cast<uint8_t>(bytes[1]) << 8) | static_cast<uint8_t>(bytes[2])) %
                             std::size(kServerCommands);
        const int room = roomScreen(kServerCommandNames[index]);
        if (room >= 0) {
            // The screen byte is reduced by the number of screens before the comparison, so a byte
            // of 12 stands for screen 2.
            EXPECT_EQ(static_cast<uint8_t>(bytes[0]) % kHandlerScreens, room) << name;
            screens.insert(room);
        }
    }
    // Screens 0 and 1 cannot appear, because commands without a game scene are skipped above.
    EXPECT_EQ(screens, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(FuzzCorpusTest, XmlSeedsParseUpToTheNestingLimit) {
    const auto seeds = corpus("xml_files", xmlSeeds());
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        tinyxml2::XMLDocument doc;
        const tinyxml2::XMLError rc = doc.Parse(bytes.data(), bytes.size());
        if (name.rfind("deep_over", 0) == 0) {
            EXPECT_EQ(rc, tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED);
            EXPECT_TRUE(ZJHelperUI::readSections(bytes).empty());
        } else {
            EXPECT_EQ(rc, tinyxml2::XML_SUCCESS);
            // The corpus mixes rule files and contact files, so it is enough that one of the two
            // readers finds something in a seed.
            EXPECT_FALSE(ZJHelperUI::readSections(bytes).empty() && ServiceUI::readContacts(bytes).empty());
        }
    }
}

TEST(FuzzCorpusTest, DirectorySeedsAreAnswersTheStartScreenReads) {
    const auto seeds = corpus("directory_answer", directorySeeds());
    ASSERT_EQ(seeds.size(), 4u);
    for (const auto& [name, bytes] : seeds) {
        // Seeds with another first byte are not plain answer text, so they count toward the four
        // but are not read here.
        if (bytes.empty() || bytes[0] != '\0') continue;  // the plain form only
        MainMenuScene::DirectoryAnswer answer;
        EXPECT_TRUE(MainMenuScene::readDirectoryAnswer(bytes.substr(1), answer)) << name;
        // This holds for the seed that offers an update as well: its answer also carries an
        // address and a port.
        EXPECT_TRUE(answer.gatewayUsable) << name;
    }
}

TEST(FuzzCorpusTest, Md5ListSeedsAreListArchivesOneOfThemPastTheCap) {
    const auto seeds = corpus("update_md5_list", md5ListSeeds());
    ASSERT_EQ(seeds.size(), 3u);
    // readZipEntry works on a file path, so each archive is put into this one temporary file in
    // turn and removed at the end.
    const fs::path archive = fs::temp_directory_path() / "hc_md5_seed.zip";
    for (const auto& [name, bytes] : seeds) {
        if (bytes.empty() || bytes[0] != '\0') continue;
        std::ofstream(archive, std::ios::binary) << bytes.substr(1);
        std::string text;
        const bool read = AssetsDownloader::readZipEntry(archive.string(), AssetsDownloader::kMd5List, text,
                                                         AssetsDownloader::kMaxMd5ListBytes);
        // An entry over the cap has to be refused as a whole, not cut to size, so only the list
        // within the cap may be read.
        EXPECT_EQ(read, name == "list_archive") << name;
        std::vector<AssetsDownloader::Md5Line> lines;
        if (read) {
            EXPECT_TRUE(AssetsDownloader::parseMd5List(text, lines)) << name;
        }
    }
    fs::remove(archive);
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F under the same suite name.
class FuzzArchiveSeedsTest : public AppFixture {};

TEST_F(FuzzArchiveSeedsTest, ArchiveSeedsUnpack) {
    const auto seeds = corpus("archive_read", archiveSeeds());
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, bytes] : seeds) {
        write(std::string("res/") + AppDelegate::kArchiveName, bytes);
        // Each round puts a different archive at the same path, so cached file lookups are dropped
        // and the flag below is cleared; neither may carry over from the seed before.
        eng::FileUtils::getInstance().purgeCachedEntries();
        eng::UserDefault::getInstance().setBoolForKey(AppDelegate::kUnzippedKey, false);
        EXPECT_TRUE(AppDelegate::upzipData()) << name;
    }
}

}  // namespace
