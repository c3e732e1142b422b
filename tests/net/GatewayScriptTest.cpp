// The test gateway's script files: the form, the checks made when a script is read, echoes,
// includes, and the shipped scripts themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "peers/GatewayScript.h"
#include "proto/CSProto.h"

namespace {

using peers::GatewayScript;

TEST(GatewayScriptTest, ScriptErrorsNameTheirLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"send 200: u8 0", "line 1: send outside a block"},
        {"on 200\n  send 200: u8 0 text \"\"\n", "line 2: packet 200 does not decode"},
        {"on 200\n  send 200: u8 0 text \"\" text \"\" u8 1\n", "line 2: packet 200 has 1 bytes too many"},
        {"on 202\n  send 202 u32 1\n", "line 2: a colon must follow the command"},
        {"on 202\n  send 202: u33 1\n", "line 2: an unknown field type \"u33\""},
        {"on 202\n  send 202: u32\n", "line 2: \"u32\" needs a value"},
        {"on 202\n  send 202: u32 12x\n", "line 2: a bad number \"12x\""},
        {"on 919\n  send 919: text \"open\n", "line 2: a text without its closing quote"},
        {"on 919\n  send 919: text name\n", "line 2: text needs a quoted text"},
        {"auth 0 ok\n", "line 1: auth RESULT \"MESSAGE\" SESSION"},
        {"hello\n", "line 1: unknown word \"hello\""},
        {"include \"missing.txt\"\n", "line 1: cannot read missing.txt"},
    };
    for (const Case& c : cases) {
        GatewayScript script;
        std::string error;
        EXPECT_FALSE(script.load(c.text, error)) << c.text;
        // Only the beginning is compared, so the message may go on after the expected part. A
        // message that is too short still fails, because substr then returns less than c.error.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(GatewayScriptTest, PacketsAreTheirFieldsInWireOrderAndMayGoOnInTheNextLine) {
    GatewayScript script;
    std::string error;
    ASSERT_TRUE(
        script.load("auth 3 \"no\" \"s-1\"\n"
                    "after auth\n"
                    "  send 919: ztext \"名\"  # the nickname\n"
                    "on 202\n"
                    "  send 202: u32 @0\n"
                    "on 204\n"
                    "  send 204 plain: i16 -1\n"
                    "              i16 0x10 hex 0003 hex 616263\n"
                    "  close\n",
                    error))
        << error;
    EXPECT_EQ(script.authResult(), 3);
    EXPECT_EQ(script.authMessage(), "no");
    EXPECT_EQ(script.sessionId(), "s-1");
    const auto& blocks = script.blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].trigger, -1);
    // The sequence number 7 is passed in here, since a block started by the authentication has no
    // request body to echo and gets an empty one.
    const std::string nick = GatewayScript::encode(blocks[0].steps[0].packet, "", 7);
    // Sixteen bytes in all: the length 0x0010, then 0x0022, the command 0x0397 (919), the sequence
    // number 7 in four bytes, and the text length 4 for the three UTF-8 bytes of the name plus the
    // zero that ztext adds. The count 16 is needed because the literal holds zeros.
    EXPECT_EQ(nick, std::string("\x00\x10\x00\x22\x03\x97\x00\x00\x00\x07\x00\x04\xE5\x90\x8D\x00", 16));
    // The echo copies the request's bytes at its offset; missing bytes read as zeros.
    const std::string ping =
        GatewayScript::encode(blocks[1].steps[0].packet, std::string("\x01\x02\x03\x04\x05", 5));
    // The request has five bytes, but a u32 echoed from offset 0 takes the first four, so 05 is
    // left out.
    EXPECT_EQ(ping.substr(CSProto::kHeadSize), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(GatewayScript::encode(blocks[1].steps[0].packet, "\x09").substr(CSProto::kHeadSize),
              std::string("\x09\x00\x00\x00", 4));
    // Two steps, the send and the close: the second line of i16 and hex fields belongs to the send
    // above it.
    ASSERT_EQ(blocks[2].steps.size(), 2u);
    EXPECT_TRUE(blocks[2].steps[0].packet.plain);
    // -1 becomes FF FF and 0x10 becomes 00 10. The hex fields add just their own bytes, with no
    // length in front.
    EXPECT_EQ(GatewayScript::encode(blocks[2].steps[0].packet, "").substr(CSProto::kHeadSize),
              std::string("\xFF\xFF\x00\x10\x00\x03"
                          "abc",
                          9));
    EXPECT_TRUE(blocks[2].steps[1].close);
}

TEST(GatewayScriptTest, AnIncludedScriptPlaysFirstAndTheIncludingOneAddsItsAnswers) {
    const std::string folder = std::filesystem::temp_directory_path() / "hc_gws_include/";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is closed at the end of the statement, before the
    // script is read.
    std::ofstream(folder + "base.txt") << "auth 0 \"ok\" \"base\"\non 111\n  send 901:\n";
    std::ofstream(folder + "more.txt") << "include \"base.txt\"\non 111\n  send 203: u8 1\n";
    std::ofstream(folder + "loop.txt") << "include \"loop.txt\"\n";
    GatewayScript script;
    std::string error;
    // The include names base.txt without a folder, so it has to be found beside more.txt.
    ASSERT_TRUE(script.loadFile(folder + "more.txt", error)) << error;
    EXPECT_EQ(script.sessionId(), "base");
    // Both files answer 111, and their blocks stay separate: the included one is first and the
    // including one is at index 1.
    ASSERT_EQ(script.blocks().size(), 2u);
    EXPECT_EQ(script.blocks()[1].steps[0].packet.cmd, 203);
    // A file that includes itself ends in an error at the depth limit instead of being read for
    // ever.
    EXPECT_FALSE(script.loadFile(folder + "loop.txt", error));
    EXPECT_NE(error.find("includes nested too deep"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

// A warp answered by its map, whatever its turn: blocks with a condition on the request's first
// fields, each group in turn, and the plain blocks for every other request.
TEST(GatewayScriptTest, AnAnswerMayBeChosenByTheRequestsFields) {
    GatewayScript script;
    std::string error;
    ASSERT_TRUE(
        script.load("on 204\n  send 204: i16 @0 i16 0 text \"\"\n"
                    "on 204 with i16 101\n  send 203: u8 1\n"
                    "on 204 with i16 701\n  send 203: u8 2\n"
                    "on 204 with i16 701\n  send 203: u8 3\n"
                    "on 202\n  send 202: u32 @0\n",
                    error))
        << error;
    // One chooser serves all the calls below because it remembers each group's turn. The order of
    // the expectations matters: the first 701 gives 2, the next ones 3.
    GatewayScript::Chooser chooser(script.blocks());
    // The map goes high byte first, so 701 (0x02BD) becomes 02 BD, followed by four zero bytes.
    auto warp = [](int16_t map) {
        return std::string{static_cast<char>((map >> 8) & 0xFF), static_cast<char>(map & 0xFF), 0, 0, 0, 0};
    };
    // Two body bytes are enough to tell the blocks apart: the plain block echoes the map, while a
    // conditional one has a single byte, 1, 2 or 3. No block gives "none", which is too long to be
    // mistaken for an answer.
    auto answered = [&](int cmd, const std::string& body) {
        const GatewayScript::Block* block = chooser.choose(cmd, body);
        if (!block) return std::string("none");
        return GatewayScript::encode(block->steps[0].packet, body).substr(CSProto::kHeadSize, 2);
    };
    // The hall's map and an unknown game's go where they ask; 101 and 701 take their own blocks.
    EXPECT_EQ(answered(204, warp(1)), warp(1).substr(0, 2));
    EXPECT_EQ(answered(204, warp(701)), std::string("\x02"));
    EXPECT_EQ(answered(204, warp(201)), warp(201).substr(0, 2));
    EXPECT_EQ(answered(204, warp(101)), std::string("\x01"));
    EXPECT_EQ(answered(204, warp(701)), std::string("\x03"));
    EXPECT_EQ(answered(204, warp(701)), std::string("\x03"));  // the group's last block repeats
    EXPECT_EQ(answered(204, warp(1)), warp(1).substr(0, 2));
    EXPECT_EQ(answered(205, warp(1)), "none");
    // A condition is fields without echoes.
    EXPECT_FALSE(script.load("on 204 with u16 @0\n", error));
    EXPECT_NE(error.find("cannot echo"), std::string::npos) << error;
    // The word "with" needs at least one field after it.
    EXPECT_FALSE(script.load("on 204 with\n", error));
}

TEST(GatewayScriptTest, TheShippedScriptsRead) {
    // The scripts are read from the source tree and not played. EXPECT lets the loop go on, so one
    // bad script does not hide the others.
    for (const char* name :
         {"login_session.txt", "kick_off.txt", "lobby_road.txt", "table_road.txt", "table_enter.txt",
          "table_hand.txt", "lobby_road_fishing.txt", "fruit_round.txt", "purchase_prepaid.txt"}) {
        GatewayScript script;
        std::string error;
        EXPECT_TRUE(script.loadFile(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/" + name, error))
            << name << ": " << error;
    }
}

}  // namespace
