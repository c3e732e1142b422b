// The golden-miner and phrase-captcha messages on the wire: sizes, the captcha present only for
// state 0, item, target, candidate, word and picture-base capacities, byte vectors and the unions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using namespace CSProto;

// The tests build wire bytes field by field with WireBuilder, decode them into records, check the
// fields and usually encode again to get the same bytes back. EmptySizes lists each record with
// its encoded size when zeroed and a function that encodes it; two tests share that table, one for
// sizes and one for independence from the protocol version. Captcha builds the phrase-captcha
// bytes that the presence and capacity tests vary. Failures are compared as whole texts, so the
// class named in them matters. The last test sends filled records through packc for requests and
// packs for answers.
const std::vector<SizeCase>& EmptySizes() {
    static const std::vector<SizeCase> cases = {
        {"MineHeap", 11, ZeroWire<MineHeap>()},
        {"GoldMinerGameData", 7, ZeroWire<GoldMinerGameData>()},
        {"PhraseWord", 2, ZeroWire<PhraseWord>()},
        {"PhraseGameData", 2 + 4 + 1 + 1 + 2 + 2, ZeroWire<PhraseGameData>()},
        {"CMD_GOLDMINER_ENTERDATASC", 17, ZeroWire<CMD_GOLDMINER_ENTERDATASC>()},
        {"CMD_GOLDMINER_GAME_AGAINSC", 11, ZeroWire<CMD_GOLDMINER_GAME_AGAINSC>()},
        {"CMD_GOLDMINER_ONEGRAB_RETCS", 4, ZeroWire<CMD_GOLDMINER_ONEGRAB_RETCS>()},
        {"CMD_GOLDMINER_ONEGRAB_RETSC", 16, ZeroWire<CMD_GOLDMINER_ONEGRAB_RETSC>()},
        {"CMD_CHINESEPHRASE_DO_GAMESC", 13, ZeroWire<CMD_CHINESEPHRASE_DO_GAMESC>()},
        {"CMD_CHINESEPHRASE_REFRESHSC", 13, ZeroWire<CMD_CHINESEPHRASE_REFRESHSC>()},
        {"CMD_CHINESEPHRASE_FINALCOMMITCS", 2, ZeroWire<CMD_CHINESEPHRASE_FINALCOMMITCS>()},
        {"CMD_CHINESEPHRASE_FINALCOMMITSC", 1, ZeroWire<CMD_CHINESEPHRASE_FINALCOMMITSC>()},
        {"CMD_CHINESEPHRASE_PICNOTFOUNDCS", 6, ZeroWire<CMD_CHINESEPHRASE_PICNOTFOUNDCS>()},
    };
    // PhraseGameData is 12 bytes when empty, an empty text and two empty lists costing two bytes
    // each. CMD_CHINESEPHRASE_DO_GAMESC adds one state byte to reach 13, because a zeroed record
    // has state 0 and so carries the captcha.
    return cases;
}

TEST(GoldMinerTest, EmptyRecordsHaveTheirWireSizes) {
    ExpectWireSizes(EmptySizes());
}

// Encodes the same zeroed records as the size test, so a new record needs only one entry in
// EmptySizes to get both checks.
TEST(GoldMinerTest, NoFieldDependsOnTheProtocolVersion) {
    ExpectNoVersionGates(EmptySizes());
}

// The extreme values catch sign mistakes: points must come back as -15 and -100, while value2 and
// the item id have their top bit set and must stay unsigned.
TEST(GoldMinerTest, EnterAnswerDecodesTheGameState) {
    const WireBytes wire = WireBuilder()
                               .u16(1901)
                               .u32(0xFFFFFFFF)
                               .u32(2)
                               .u32(static_cast<uint32_t>(-15))  // points
                               .u8(4)                            // grabs left
                               .u16(2)
                               .u32(0x80000007)  // item id
                               .u8(1)
                               .u8(3)
                               .u8(1)  // caught
                               .u32(500)
                               .u32(8)
                               .u8(2)
                               .u8(1)
                               .u8(0)
                               .u32(static_cast<uint32_t>(-100));
    // Starts at 1 so that the later check for 0 can pass only if Decode reports the bytes left.
    unsigned left = 1;
    auto e = Decode<CMD_GOLDMINER_ENTERDATASC>(wire, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(e->mapId, 1901);
    EXPECT_EQ(e->value2, 0xFFFFFFFFu);
    EXPECT_EQ(e->game.points, -15);
    EXPECT_EQ(e->game.grabsLeft, 4);
    ASSERT_EQ(e->game.items.count, 2);
    EXPECT_EQ(e->game.items[0].itemId, 0x80000007u);
    EXPECT_EQ(e->game.items[0].kind, 1);
    EXPECT_EQ(e->game.items[0].size, 3);
    EXPECT_EQ(e->game.items[0].caught, 1);
    EXPECT_EQ(e->game.items[0].points, 500);
    EXPECT_EQ(e->game.items[1].itemId, 8u);
    EXPECT_EQ(e->game.items[1].caught, 0);
    EXPECT_EQ(e->game.items[1].points, -100);
    // Encoding again also covers what is not checked singly, such as value3 and the second item's
    // kind and size.
    EXPECT_EQ(Encode(*e), wire);
}

// An item takes 11 bytes after a 7-byte fixed part, so five items give 7 + 55 = 62 bytes.
TEST(GoldMinerTest, GameStateHoldsFiveItemsAndRejectsSix) {
    const WireBytes heap = Encode(MineHeap{1, 2, 3, 0, 40});
    for (unsigned n : {0u, 5u, 6u}) {
        SCOPED_TRACE(std::to_string(n) + " items");
        WireBuilder game;
        game.u32(0).u8(1).u16(n);
        // All n items are really present, so the failure for six comes from the count exceeding
        // the capacity and not from missing bytes.
        for (unsigned i = 0; i < n; ++i) game.raw(heap);
        if (n <= 5) {
            auto g = Decode<GoldMinerGameData>(game);
            EXPECT_EQ(g->items.count, n);
            EXPECT_EQ(Encode(*g).size(), 7u + 11 * n);
        } else {
            EXPECT_EQ(DecodeFailure<GoldMinerGameData>(game), LenInvalid("GoldMinerGameData"));
            // The four bytes before the game are valid, and the failure still names the nested
            // class rather than the answer that contains it.
            EXPECT_EQ(DecodeFailure<CMD_GOLDMINER_ONEGRAB_RETSC>(WireBuilder().u32(0).raw(game)),
                      LenInvalid("GoldMinerGameData"));
        }
    }
}

// Each input stops inside a different record, and the expected text names the class whose own
// field ran out, not the outermost one being decoded.
TEST(GoldMinerTest, ShortInputNamesTheInnermostClass) {
    EXPECT_EQ(DecodeFailure<GoldMinerGameData>(WireBuilder().u32(0)), DecodeShort("GoldMinerGameData"));
    // The count promises one item but only its 4-byte id follows, so reading the item's next field
    // fails inside MineHeap.
    EXPECT_EQ(DecodeFailure<GoldMinerGameData>(WireBuilder().u32(0).u8(1).u16(1).u32(9)),
              DecodeShort("MineHeap"));
    // The grab answer cut before its reward.
    const WireBytes grab = Encode(*Zeroed<CMD_GOLDMINER_ONEGRAB_RETSC>());
    // Dropping one byte leaves 15 of 16, which cuts the 4-byte reward; the game before it is
    // complete, so the answer itself is named.
    EXPECT_EQ(DecodeFailure<CMD_GOLDMINER_ONEGRAB_RETSC>(WireBytes(grab.begin(), grab.end() - 1)),
              DecodeShort("CMD_GOLDMINER_ONEGRAB_RETSC"));
    // State 0 makes the decoder go on into the captcha, which ends after the award and lacks the
    // byte for changeNumber.
    EXPECT_EQ(DecodeFailure<CMD_CHINESEPHRASE_DO_GAMESC>(WireBuilder().u8(0).text("base").u32(1)),
              DecodeShort("PhraseGameData"));
    // The text announces three bytes and only one follows.
    EXPECT_EQ(DecodeFailure<CMD_CHINESEPHRASE_PICNOTFOUNDCS>(WireBuilder().u32(1).u16(3).u8('a')),
              DecodeShort("PhraseWord"));
    // Of the 6 bytes of room, value1 takes 4, and the remaining 2 cannot hold the 4-byte points
    // that open the game.
    EXPECT_EQ(EncodeFailure(*Zeroed<CMD_GOLDMINER_GAME_AGAINSC>(), 6), EncodeShort("GoldMinerGameData"));
}

TEST(GoldMinerTest, GrabRequestIsThePacketOfTheseBytes) {
    const WireBytes wire = EncodePacket<packc, CMD_GOLDMINER_ONEGRAB_RETCS>(
        1903, 2, [](CMD_GOLDMINER_ONEGRAB_RETCS& g) { g.itemId = 0x01020304; });
    // In order: total length 14 (10 of head and 4 of body), version 34, command 0x076F = 1903,
    // sequence 2, then the item id, high byte first.
    EXPECT_EQ(wire, (WireBytes{0x00, 0x0E, 0x00, 0x22, 0x07, 0x6F, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x03,
                               0x04}));
}

// These commands have no body in packc, so only the head is written: 2 bytes each for length,
// version and command, and 4 for the sequence.
TEST(GoldMinerTest, HeadOnlyRequestsAreTenBytes) {
    for (unsigned id : {1902u, 1911u}) {
        SCOPED_TRACE(id);
        packc pk;
        pk.cmd = static_cast<uint16_t>(id);
        char buf[32];
        // Encode takes the room in len and replaces it with the number of bytes written.
        unsigned len = sizeof buf;
        pk.Encode(buf, len);
        EXPECT_EQ(len, 10u);
    }
}

// Writes as many words as each count says and checks no limit, so callers can build captchas over
// capacity that are otherwise complete.
WireBytes Captcha(unsigned targets, unsigned candidates, const std::string& word = "fruit_apple") {
    WireBuilder w;
    w.text("http://pics.invalid/phrase/").u32(300).u8(2).u8(1).u16(targets);
    for (unsigned i = 0; i < targets; ++i) w.text(word);
    w.u16(candidates);
    for (unsigned i = 0; i < candidates; ++i) w.text(word);
    return w;
}

// Nonzero states are tried at both ends of the byte's range, so a test for one particular value in
// place of zero would be noticed.
TEST(GoldMinerTest, CaptchaIsPresentOnlyForStateZero) {
    for (unsigned state : {1u, 2u, 255u}) {
        SCOPED_TRACE("state " + std::to_string(state));
        auto ask = Zeroed<CMD_CHINESEPHRASE_DO_GAMESC>();
        ask->state = static_cast<uint8_t>(state);
        ask->captcha.award = 300;  // not written for these states
        EXPECT_EQ(Encode(*ask), (WireBytes{static_cast<unsigned char>(state)}));

        // Whatever follows the state byte is left unread and the captcha stays as it was.
        const WireBytes wire = WireBuilder().u8(state).raw(Captcha(4, 8));
        // Starts at 0 because a nonzero remainder is expected here, the opposite of the complete
        // decode below.
        unsigned left = 0;
        auto back = Decode<CMD_CHINESEPHRASE_DO_GAMESC>(wire, &left);
        EXPECT_EQ(left, wire.size() - 1);
        EXPECT_EQ(back->captcha.award, 0);
        EXPECT_EQ(back->captcha.targets.count, 0);
    }
    // The same captcha bytes now follow state 0 and are consumed to the end, which shows that the
    // state alone decided above.
    const WireBytes wire = WireBuilder().u8(0).raw(Captcha(4, 8));
    unsigned left = 1;
    auto back = Decode<CMD_CHINESEPHRASE_DO_GAMESC>(wire, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(back->captcha.pictureBase.View(), "http://pics.invalid/phrase/");
    EXPECT_EQ(back->captcha.award, 300);
    EXPECT_EQ(back->captcha.changeNumber, 2);
    EXPECT_EQ(back->captcha.changeAllowed, 1);
    EXPECT_EQ(back->captcha.targets.count, 4);
    EXPECT_EQ(back->captcha.candidates.count, 8);
    EXPECT_EQ(back->captcha.candidates[7].word.View(), "fruit_apple");
    EXPECT_EQ(Encode(*back), wire);
}

// Here the first byte is a result and does not control the captcha: results 0 and 3 both encode an
// empty one as 1 + 12 = 13 bytes.
TEST(GoldMinerTest, RefreshAnswerAlwaysCarriesTheCaptcha) {
    for (unsigned result : {0u, 3u}) {
        SCOPED_TRACE("result " + std::to_string(result));
        const WireBytes wire = WireBuilder().u8(result).raw(Captcha(1, 2));
        unsigned left = 1;
        auto back = Decode<CMD_CHINESEPHRASE_REFRESHSC>(wire, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(back->result, result);
        EXPECT_EQ(back->captcha.candidates.count, 2);
        auto empty = Zeroed<CMD_CHINESEPHRASE_REFRESHSC>();
        empty->result = static_cast<uint8_t>(result);
        EXPECT_EQ(Encode(*empty).size(), 13u);
    }
}

// Each limit is tried at its last accepted value and one past it: 4 targets, 8 candidates, 64
// bytes of word and 128 of picture base. The inputs are complete, so a rejection can only come
// from a length or count.
TEST(GoldMinerTest, CaptchaListsAndTextsHoldTheirCapacities) {
    struct Case {
        const char* what;
        WireBytes wire;
        std::string failure;  // empty: decodes
    };
    const std::vector<Case> cases = {
        {"4 targets, 8 candidates", Captcha(4, 8), ""},
        {"5 targets", Captcha(5, 0), LenInvalid("PhraseGameData")},
        {"9 candidates", Captcha(0, 9), LenInvalid("PhraseGameData")},
        {"word of 64", Captcha(1, 0, Pattern(64)), ""},
        {"word of 65", Captcha(1, 0, Pattern(65)), LenInvalid("PhraseWord")},
        {"picture base of 128", WireBuilder().text(Pattern(128)).u32(0).u8(0).u8(0).u16(0).u16(0), ""},
        {"picture base of 129", WireBuilder().text(Pattern(129)).u32(0).u8(0).u8(0).u16(0).u16(0),
         LenInvalid("PhraseGameData")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // DecodeFailure returns "no failure" when decoding succeeds, so the empty string in the
        // table is turned into that text before comparing.
        EXPECT_EQ(DecodeFailure<PhraseGameData>(c.wire), c.failure.empty() ? "no failure" : c.failure);
    }
    // The digest is a text directly in this record, not inside a PhraseWord, so the failure names
    // the command class.
    EXPECT_EQ(DecodeFailure<CMD_CHINESEPHRASE_FINALCOMMITCS>(WireBuilder().text(Pattern(65))),
              LenInvalid("CMD_CHINESEPHRASE_FINALCOMMITCS"));
}

TEST(GoldMinerTest, AnswerCarriesTheDigestWithItsTerminatingZero) {
    std::string digest = "0123456789abcdef0123456789abcdef";
    // The literal's own terminator is not part of the std::string, so the zero is appended to make
    // it count in the length: 32 + 1 = 33.
    digest.push_back('\0');
    const WireBytes wire = EncodePacket<packc, CMD_CHINESEPHRASE_FINALCOMMITCS>(
        1912, 3, [&](CMD_CHINESEPHRASE_FINALCOMMITCS& f) { f.digest.Assign(digest); });
    // The total is 10 of head, 2 of text length and 33 of text, which is 45.
    const WireBytes expected = WireBuilder().u16(10 + 2 + 33).u16(34).u16(1912).u32(3).text(digest);
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(DecodePacket<packc>(wire)->Body<CMD_CHINESEPHRASE_FINALCOMMITCS>().digest.len, 33);
}

// Ids 1903 and 1912 are used in both directions with different classes, so the union chosen
// decides which body an id means.
TEST(GoldMinerTest, EveryCommandRoundTripsThroughItsUnion) {
    const auto fillGame = [](GoldMinerGameData& g) {
        g.points = 1200;
        g.grabsLeft = 3;
        g.items.count = 5;
        // Every item differs, for example the fourth is id 103, kind 3, size 4 and 150 points, so
        // swapped items or fields would show. The cast is there because i + 1 is an int, which
        // braces will not narrow.
        for (uint8_t i = 0; i < 5; ++i)
            g.items[i] = MineHeap{100u + i, i, static_cast<uint8_t>(i + 1), 0, 50 * i};
        g.items[2].caught = 1;
    };
    const auto fillCaptcha = [](PhraseGameData& c) {
        c.pictureBase.Assign("http://pics.invalid/");
        c.award = 500;
        c.changeNumber = 1;
        c.changeAllowed = 1;
        c.targets.count = 4;
        c.candidates.count = 8;
        for (int i = 0; i < 4; ++i) c.targets[i].word.Assign("animal_cat" + std::to_string(i));
        // The six letters of "thing_" and 58 more fill the word to its capacity of 64, in all
        // eight candidates.
        for (int i = 0; i < 8; ++i) c.candidates[i].word.Assign("thing_" + Pattern(58));
    };
    ExpectPacketRoundTrip<packc, CMD_GOLDMINER_ONEGRAB_RETCS>(
        1903, [](CMD_GOLDMINER_ONEGRAB_RETCS& g) { g.itemId = 0; });
    ExpectPacketRoundTrip<packc, CMD_CHINESEPHRASE_FINALCOMMITCS>(
        1912, [](CMD_CHINESEPHRASE_FINALCOMMITCS& f) { f.digest.Assign(Pattern(64)); });
    ExpectPacketRoundTrip<packc, CMD_CHINESEPHRASE_PICNOTFOUNDCS>(1913,
                                                                  [](CMD_CHINESEPHRASE_PICNOTFOUNDCS& p) {
                                                                      // A negative value checks that the sign survives the
                                                                      // trip.
                                                                      p.failure = -404;
                                                                      p.word.word.Assign("animal_cat");
                                                                  });
    ExpectPacketRoundTrip<packs, CMD_GOLDMINER_ENTERDATASC>(1901, [&](CMD_GOLDMINER_ENTERDATASC& e) {
        e.mapId = 1901;
        e.value2 = 2;
        e.value3 = 3;
        fillGame(e.game);
    });
    ExpectPacketRoundTrip<packs, CMD_GOLDMINER_GAME_AGAINSC>(1902, [&](CMD_GOLDMINER_GAME_AGAINSC& a) {
        a.value1 = 1;
        fillGame(a.game);
    });
    ExpectPacketRoundTrip<packs, CMD_GOLDMINER_ONEGRAB_RETSC>(1903, [&](CMD_GOLDMINER_ONEGRAB_RETSC& r) {
        fillGame(r.game);
        r.gameOver = 1;
        // Larger than 2147483647, so it survives only as an unsigned 32-bit value.
        r.reward = 3000000000u;
    });
    ExpectPacketRoundTrip<packs, CMD_CHINESEPHRASE_DO_GAMESC>(1910, [&](CMD_CHINESEPHRASE_DO_GAMESC& d) {
        d.state = 0;
        fillCaptcha(d.captcha);
    });
    // The same command is sent again with a nonzero state, where the body shrinks to the state
    // byte alone.
    ExpectPacketRoundTrip<packs, CMD_CHINESEPHRASE_DO_GAMESC>(
        1910, [](CMD_CHINESEPHRASE_DO_GAMESC& d) { d.state = 7; });
    ExpectPacketRoundTrip<packs, CMD_CHINESEPHRASE_REFRESHSC>(1911, [&](CMD_CHINESEPHRASE_REFRESHSC& r) {
        r.result = 0;
        fillCaptcha(r.captcha);
    });
    ExpectPacketRoundTrip<packs, CMD_CHINESEPHRASE_FINALCOMMITSC>(
        1912, [](CMD_CHINESEPHRASE_FINALCOMMITSC& f) { f.result = 6; });
}

}  // namespace
