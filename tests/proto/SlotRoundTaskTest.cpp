// The slot-round, task and partner-exchange messages on the wire: the round record's fields by kind,
// the optional second round, the six-task page, the exchange texts and option lists, and the unions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsgTestSupport.h"
#include "proto/CSProto.h"

namespace {

using namespace msgtest;
using namespace CSProto;

// Checks the byte layout of slot-round, task and exchange messages in three ways: against
// hand-built vectors, by decoding back, and through the client and server packet unions. This size
// table serves both the wire-size test and the version test, so a new row is covered by both.
// Round supplies a record whose kind decides which fields reach the wire, and Task supplies the
// wire form of one task. The limit tests send complete input with one item or byte too many, so
// the length failure is told apart from the failure for input that runs out.
const std::vector<SizeCase>& EmptySizes() {
    // Built once on first use and returned by reference, so both tests read the same rows. Sums
    // spell out nested records: the begin answer is 9 for the base, 1 for the flag and 10 for the
    // round. It has no second record, because the flag is zero. A zeroed text or list still costs
    // its two length bytes, which is how the three empty exchange texts come to 6.
    static const std::vector<SizeCase> cases = {
        {"SlotBaseData", 9, ZeroWire<SlotBaseData>()},
        {"SlotRoundData", 10, ZeroWire<SlotRoundData>()},
        {"OneTask", 24, ZeroWire<OneTask>()},
        {"CMD_CAN_BEGIN_SLOTCS", 1, ZeroWire<CMD_CAN_BEGIN_SLOTCS>()},
        {"CMD_CAN_BEGIN_SLOTSC", 2 + 4 + 4 + 9 + 10, ZeroWire<CMD_CAN_BEGIN_SLOTSC>()},
        {"CMD_DO_SLOTROUND_BEGINSC", 9 + 1 + 10, ZeroWire<CMD_DO_SLOTROUND_BEGINSC>()},
        {"CMD_DO_SLOTROUND_ENDCS", 1, ZeroWire<CMD_DO_SLOTROUND_ENDCS>()},
        {"CMD_NOTIFY_SLOTTABDATASC", 1, ZeroWire<CMD_NOTIFY_SLOTTABDATASC>()},
        {"CMD_TASK_LISTCS", 2, ZeroWire<CMD_TASK_LISTCS>()},
        {"CMD_TASK_LISTSC", 10 + 2, ZeroWire<CMD_TASK_LISTSC>()},
        {"CMD_GET_TASK_AWARDCS", 2, ZeroWire<CMD_GET_TASK_AWARDCS>()},
        {"CMD_GET_TASK_AWARDSC", 2, ZeroWire<CMD_GET_TASK_AWARDSC>()},
        {"CMD_SHANXI_POINTS_EXCHANGECS", 6, ZeroWire<CMD_SHANXI_POINTS_EXCHANGECS>()},
        {"CMD_SHANXI_POINTS_EXCHANGESC", 9, ZeroWire<CMD_SHANXI_POINTS_EXCHANGESC>()},
        {"CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS", 7, ZeroWire<CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS>()},
        {"CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC", 26, ZeroWire<CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC>()},
    };
    return cases;
}

TEST(SlotRoundTaskTest, EmptyRecordsHaveTheirWireSizes) {
    ExpectWireSizes(EmptySizes());
}

TEST(SlotRoundTaskTest, NoFieldDependsOnTheProtocolVersion) {
    ExpectNoVersionGates(EmptySizes());
}

// A round record of the given kind with every field set to a value of its own.
SlotRoundData Round(uint8_t kind) {
    SlotRoundData r{};
    r.byte1 = 0x11;
    r.byte2 = 0x12;
    r.kind = kind;
    // Two-byte fields hold one byte twice, as in 0x1414, so any byte in an expected vector still
    // shows which field wrote it. Keep the values distinct when adding a field, or a swap of two
    // fields could go unnoticed.
    r.value4 = 0x1414;
    r.byte5 = 0x15;
    r.byte6 = 0x16;
    r.value7 = 0x1717;
    r.byte8 = 0x18;
    r.byte9 = 0x19;
    r.byte10 = 0x1A;
    r.byte11 = 0x1B;
    r.byte12 = 0x1C;
    r.byte13 = 0x1D;
    r.byte14 = 0x1E;
    r.byte15 = 0x1F;
    r.byte16 = 0x20;
    r.value17 = 0x2121;
    return r;
}

TEST(SlotRoundTaskTest, RoundRecordWritesTheFieldsItsKindSelects) {
    struct Case {
        uint8_t kind;
        WireBytes wire;
    };
    // Ten bytes are common to all kinds: byte1, byte2, kind, value4, byte5, byte6, byte9 and
    // value17. Kind 5 adds value7 and byte8 before byte9, then byte10 to byte13, byte15 and byte16
    // after it. Kind 4 adds only byte14, which kind 5 leaves out, hence no 0x1E in the first
    // vector. Kinds 0, 3, 6 and 255 share the short form, so a kind without fields of its own is
    // accepted and not treated as an error.
    const std::vector<Case> cases = {
        {5,
         {0x11, 0x12, 5, 0x14, 0x14, 0x15, 0x16, 0x17, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F, 0x20,
          0x21, 0x21}},
        {4, {0x11, 0x12, 4, 0x14, 0x14, 0x15, 0x16, 0x19, 0x1E, 0x21, 0x21}},
        {3, {0x11, 0x12, 3, 0x14, 0x14, 0x15, 0x16, 0x19, 0x21, 0x21}},
        {0, {0x11, 0x12, 0, 0x14, 0x14, 0x15, 0x16, 0x19, 0x21, 0x21}},
        {6, {0x11, 0x12, 6, 0x14, 0x14, 0x15, 0x16, 0x19, 0x21, 0x21}},
        {255, {0x11, 0x12, 255, 0x14, 0x14, 0x15, 0x16, 0x19, 0x21, 0x21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        EXPECT_EQ(Encode(Round(c.kind)), c.wire);
        // Decoding reads the same fields back into their places and leaves the rest zero.
        unsigned left = 1;
        auto back = Decode<SlotRoundData>(c.wire, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(back->byte9, 0x19);
        EXPECT_EQ(back->value17, 0x2121);
        // The source record had every field set, so a zero here shows that the field was left off
        // the wire for this kind, not that it was empty to begin with.
        EXPECT_EQ(back->value7, c.kind == 5 ? 0x1717 : 0);
        EXPECT_EQ(back->byte16, c.kind == 5 ? 0x20 : 0);
        EXPECT_EQ(back->byte14, c.kind == 4 ? 0x1E : 0);
        EXPECT_EQ(Encode(*back), c.wire);
    }
    // Kind 3 takes 10 bytes, kind 4 takes 11 and kind 5 takes 19. The 9 extra bytes of kind 5 are
    // two for value7 and seven single bytes.
    EXPECT_EQ(Encode(Round(4)).size(), Encode(Round(3)).size() + 1);
    EXPECT_EQ(Encode(Round(5)).size(), Encode(Round(3)).size() + 9);
}

TEST(SlotRoundTaskTest, RoundBeginCarriesTheSecondRecordOnlyForFlagOne) {
    // Flag 2 is the telling case: it is nonzero yet selects no second record, so the condition is
    // equality with 1 and not mere truth.
    for (unsigned flag : {0u, 1u, 2u}) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        auto begin = Zeroed<CMD_DO_SLOTROUND_BEGINSC>();
        begin->secondRound = static_cast<uint8_t>(flag);
        // Both records are filled whatever the flag says, and with different kinds. The second can
        // therefore be missing from the wire only because of the flag, and a mix-up of the two
        // would change the bytes.
        begin->round = Round(4);
        begin->secondRoundData = Round(5);
        const WireBytes wire = Encode(*begin);
        const WireBytes expected = WireBuilder()
                                       .raw(Encode(SlotBaseData{}))
                                       .u8(flag)
                                       .raw(Encode(Round(4)))
                                       .raw(flag == 1 ? Encode(Round(5)) : WireBytes{});
        EXPECT_EQ(wire, expected);

        // A round record after a flag other than 1 is not read.
        const WireBytes withTail = WireBuilder().raw(wire).raw(flag == 1 ? WireBytes{} : Encode(Round(5)));
        unsigned left = 0;
        auto back = Decode<CMD_DO_SLOTROUND_BEGINSC>(withTail, &left);
        // The 19 bytes left over are exactly one kind 5 record. With flag 1 nothing was appended,
        // because the second record is already part of the message.
        EXPECT_EQ(left, flag == 1 ? 0u : 19u);
        EXPECT_EQ(back->round.byte14, 0x1E);
        EXPECT_EQ(back->secondRoundData.kind, flag == 1 ? 5 : 0);
    }
}

TEST(SlotRoundTaskTest, ShortRoundRecordNamesItself) {
    const WireBytes round = Encode(Round(5));
    // Dropping one byte cuts value17, the last field, in half.
    EXPECT_EQ(DecodeFailure<SlotRoundData>(WireBytes(round.begin(), round.end() - 1)),
              DecodeShort("SlotRoundData"));
    // The zeroed answer is 29 bytes: 10 of its own fields, the base record at offsets 10 to 18 and
    // the round record from 19 to 28. Losing the last byte therefore fails in the round record,
    // keeping 12 bytes fails two bytes into the base record, and keeping one byte fails in the
    // answer's own first field. The text names the class being read, not the outer message.
    const WireBytes can = Encode(*Zeroed<CMD_CAN_BEGIN_SLOTSC>());
    EXPECT_EQ(DecodeFailure<CMD_CAN_BEGIN_SLOTSC>(WireBytes(can.begin(), can.end() - 1)),
              DecodeShort("SlotRoundData"));
    EXPECT_EQ(DecodeFailure<CMD_CAN_BEGIN_SLOTSC>(WireBytes(can.begin(), can.begin() + 12)),
              DecodeShort("SlotBaseData"));
    EXPECT_EQ(DecodeFailure<CMD_CAN_BEGIN_SLOTSC>(WireBytes(can.begin(), can.begin() + 1)),
              DecodeShort("CMD_CAN_BEGIN_SLOTSC"));
    // Flag 1 announces a second record that is missing.
    const WireBytes begin = WireBuilder().raw(Encode(SlotBaseData{})).u8(1).raw(Encode(Round(3)));
    EXPECT_EQ(DecodeFailure<CMD_DO_SLOTROUND_BEGINSC>(begin), DecodeShort("SlotRoundData"));
}

// Wire form of one task, 24 bytes plus the two texts. The id -3 goes out as 0xFFFD and 0xDEADBEEF
// has its top bit set, so decoding has to restore the sign of both. The texts are parameters
// because the capacity test also uses this to push one text over its limit while the rest stays
// valid.
WireBytes Task(const std::string& title, const std::string& description) {
    return WireBuilder()
        .u16(static_cast<uint16_t>(-3))
        .u8(2)
        .text(title)
        .text(description)
        .u32(7)
        .u32(10)
        .u32(5000)
        .u32(0xDEADBEEF)
        .u8(1);
}

TEST(SlotRoundTaskTest, TaskPageDecodesItsPagingHeadAndTasks) {
    // The paging head takes 10 bytes: three 16-bit values and a 32-bit total. The 16-bit task
    // count after it is separate from that total, here 2 tasks on the page out of 14.
    const WireBytes wire = WireBuilder()
                               .u16(1)
                               .u16(99)
                               .u16(3)
                               .u32(14)
                               .u16(2)
                               .raw(Task("daily", "play ten rounds"))
                               .raw(Task("", ""));
    unsigned left = 1;
    auto page = Decode<CMD_TASK_LISTSC>(wire, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(page->paging.page, 1);
    EXPECT_EQ(page->paging.pageCount, 3);
    EXPECT_EQ(page->paging.total, 14);
    // Fatal on purpose, since the lines below read the first task and mean nothing if the count is
    // wrong.
    ASSERT_EQ(page->tasks.count, 2);
    const OneTask& t = page->tasks[0];
    EXPECT_EQ(t.taskId, -3);
    EXPECT_EQ(t.state, 2);
    EXPECT_EQ(t.title.View(), "daily");
    EXPECT_EQ(t.description.View(), "play ten rounds");
    EXPECT_EQ(t.progress, 7);
    EXPECT_EQ(t.needed, 10);
    EXPECT_EQ(t.reward, 5000);
    EXPECT_EQ(t.value8, static_cast<int32_t>(0xDEADBEEF));
    EXPECT_EQ(t.repeats, 1);
    // Encoding the page again also covers what is not compared by name: the 99 in the paging head
    // and the second task with its empty texts.
    EXPECT_EQ(Encode(*page), wire);
}

TEST(SlotRoundTaskTest, TaskPageHoldsSixTasksAndRejectsSeven) {
    for (unsigned n : {0u, 6u, 7u}) {
        SCOPED_TRACE(std::to_string(n) + " tasks");
        WireBuilder w;
        w.u16(1).u16(0).u16(1).u32(n).u16(n);
        // All n tasks are really present, so the failure at seven comes from the count exceeding
        // the capacity and not from missing bytes.
        for (unsigned i = 0; i < n; ++i) w.raw(Task("t", "d"));
        if (n <= 6)
            EXPECT_EQ(Decode<CMD_TASK_LISTSC>(w)->tasks.count, n);
        else
            EXPECT_EQ(DecodeFailure<CMD_TASK_LISTSC>(w), LenInvalid("CMD_TASK_LISTSC"));
    }
    // A count of 0x8000 or more is taken as negative widened, above any capacity.
    EXPECT_EQ(DecodeFailure<CMD_TASK_LISTSC>(WireBuilder().u16(1).u16(0).u16(1).u32(0).u16(0xFFFF)),
              LenInvalid("CMD_TASK_LISTSC"));
    auto page = Zeroed<CMD_TASK_LISTSC>();
    // Only the count is raised. The encoder reports a count above capacity with its too-short
    // text, while the decoder has a separate length text for the same condition.
    page->tasks.count = 7;
    EXPECT_EQ(EncodeFailure(*page), EncodeShort("CMD_TASK_LISTSC"));
}

TEST(SlotRoundTaskTest, TextsDecodeAtCapacityAndFailOneByteAbove) {
    struct Case {
        const char* what;
        unsigned capacity;
        // Wraps the text under test in an otherwise valid message, so nothing but its length can
        // cause the failure.
        std::function<WireBytes(const std::string&)> wire;
        std::function<std::string(const WireBytes&)> failure;
        std::string cls;
    };
    const std::vector<Case> cases = {
        {"task title", 48, [](const std::string& s) { return Task(s, ""); }, DecodeFailure<OneTask>,
         "OneTask"},
        {"task description", 128, [](const std::string& s) { return Task("", s); }, DecodeFailure<OneTask>,
         "OneTask"},
        {"exchange dialog text", 136,
         [](const std::string& s) { return WireBuilder().text(s).text("").text(""); },
         DecodeFailure<CMD_SHANXI_POINTS_EXCHANGECS>, "CMD_SHANXI_POINTS_EXCHANGECS"},
        {"exchange account", 128,
         [](const std::string& s) { return WireBuilder().text("").text(s).text(""); },
         DecodeFailure<CMD_SHANXI_POINTS_EXCHANGECS>, "CMD_SHANXI_POINTS_EXCHANGECS"},
        {"exchange digest", 64, [](const std::string& s) { return WireBuilder().text("").text("").text(s); },
         DecodeFailure<CMD_SHANXI_POINTS_EXCHANGECS>, "CMD_SHANXI_POINTS_EXCHANGECS"},
        {"exchange answer text 2", 136,
         [](const std::string& s) { return WireBuilder().u8(0).text(s).text("").u32(0); },
         DecodeFailure<CMD_SHANXI_POINTS_EXCHANGESC>, "CMD_SHANXI_POINTS_EXCHANGESC"},
        {"exchange answer text 3", 128,
         [](const std::string& s) { return WireBuilder().u8(0).text("").text(s).u32(0); },
         DecodeFailure<CMD_SHANXI_POINTS_EXCHANGESC>, "CMD_SHANXI_POINTS_EXCHANGESC"},
        {"money exchange text", 256,
         [](const std::string& s) { return WireBuilder().u8(0).u8(0).u32(0).text(s).u64(0).u64(0).u16(0); },
         DecodeFailure<CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC>, "CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A text may fill its field to the last byte, with no place reserved for a terminating
        // zero.
        EXPECT_EQ(c.failure(c.wire(Pattern(c.capacity))), "no failure");
        EXPECT_EQ(c.failure(c.wire(Pattern(c.capacity + 1))), LenInvalid(c.cls));
    }
}

TEST(SlotRoundTaskTest, PointsExchangeRequestCarriesItsTextsWithTheirZeros) {
    // A 200-byte name cut to its first 127 bytes plus the zero: length 128, the whole capacity.
    std::string account = Pattern(200).substr(0, 127);
    account.push_back('\0');
    // The digest is 32 characters plus the zero, so its length on the wire is 33.
    std::string digest = "0123456789ABCDEF0123456789ABCDEF";
    digest.push_back('\0');
    const WireBytes wire =
        EncodePacket<packc, CMD_SHANXI_POINTS_EXCHANGECS>(1611, 8, [&](CMD_SHANXI_POINTS_EXCHANGECS& x) {
            // The explicit length 3 keeps the trailing zero; building the string from the literal
            // alone would stop before it.
            x.dialogText.Assign(std::string("sx\0", 3));
            x.account.Assign(account);
            x.passwordDigest.Assign(digest);
        });
    // Each text costs two length bytes plus its content: 3 + 2, 128 + 2 and 33 + 2. With the
    // 10-byte head the packet is 180 bytes. The 34 after the length is the protocol version.
    const WireBytes expected = WireBuilder()
                                   .u16(10 + 5 + 130 + 35)
                                   .u16(34)
                                   .u16(1611)
                                   .u32(8)
                                   .text(std::string("sx\0", 3))
                                   .text(account)
                                   .text(digest);
    EXPECT_EQ(wire, expected);
    auto back = DecodePacket<packc>(wire);
    const auto& x = back->Body<CMD_SHANXI_POINTS_EXCHANGECS>();
    EXPECT_EQ(x.account.len, 128);
    EXPECT_EQ(x.passwordDigest.len, 33);
}

TEST(SlotRoundTaskTest, OptionListsHoldTenAndRejectEleven) {
    const WireBytes option = WireBuilder().u32(1).text("v");
    for (unsigned n : {0u, 10u, 11u}) {
        SCOPED_TRACE(std::to_string(n) + " options");
        // The two messages differ in what precedes the list, but share the option layout and the
        // limit of ten.
        WireBuilder in, out;
        in.u8(1).u32(2).u16(n);
        out.u8(1).u8(2).u32(3).text("t").u64(4).u64(5).u16(n);
        for (unsigned i = 0; i < n; ++i) {
            in.raw(option);
            out.raw(option);
        }
        if (n <= 10) {
            EXPECT_EQ(Decode<CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS>(in)->options.count, n);
            EXPECT_EQ(Decode<CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC>(out)->options.count, n);
        } else {
            EXPECT_EQ(DecodeFailure<CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS>(in),
                      LenInvalid("CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS"));
            EXPECT_EQ(DecodeFailure<CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC>(out),
                      LenInvalid("CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC"));
        }
    }
}

TEST(SlotRoundTaskTest, TaskRequestsAreThePacketsOfTheseBytes) {
    // The outer parentheses are required: the preprocessor would otherwise split the macro
    // arguments at the commas between template arguments and inside the braces. The first length
    // is 0x000C, the 10-byte head plus a 2-byte body, and 0x01F4 is command 500.
    EXPECT_EQ((EncodePacket<packc, CMD_TASK_LISTCS>(500, 1, [](CMD_TASK_LISTCS& t) { t.page = 1; })),
              (WireBytes{0x00, 0x0C, 0x00, 0x22, 0x01, 0xF4, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}));
    EXPECT_EQ(
        (EncodePacket<packc, CMD_GET_TASK_AWARDCS>(501, 2, [](CMD_GET_TASK_AWARDCS& t) { t.taskId = 258; })),
        (WireBytes{0x00, 0x0C, 0x00, 0x22, 0x01, 0xF5, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02}));
}

TEST(SlotRoundTaskTest, HeadOnlySlotRequestsAreTenBytes) {
    // These ids have no body in the client union. The same number can carry one in the server
    // union: 404 is the round-begin answer there.
    for (unsigned id : {404u, 406u}) {
        SCOPED_TRACE(id);
        packc pk;
        pk.cmd = static_cast<uint16_t>(id);
        char buf[32];
        // In and out: the room available before the call, the bytes written after it.
        unsigned len = sizeof buf;
        pk.Encode(buf, len);
        EXPECT_EQ(len, 10u);
    }
}

TEST(SlotRoundTaskTest, EveryCommandRoundTripsThroughItsUnion) {
    ExpectPacketRoundTrip<packc, CMD_CAN_BEGIN_SLOTCS>(403, [](CMD_CAN_BEGIN_SLOTCS& c) { c.value = 1; });
    ExpectPacketRoundTrip<packc, CMD_DO_SLOTROUND_ENDCS>(405, [](CMD_DO_SLOTROUND_ENDCS& e) { e.flag = 1; });
    ExpectPacketRoundTrip<packc, CMD_TASK_LISTCS>(500, [](CMD_TASK_LISTCS& t) { t.page = 2; });
    ExpectPacketRoundTrip<packc, CMD_GET_TASK_AWARDCS>(501, [](CMD_GET_TASK_AWARDCS& t) { t.taskId = 12; });
    ExpectPacketRoundTrip<packc, CMD_SHANXI_POINTS_EXCHANGECS>(1611, [](CMD_SHANXI_POINTS_EXCHANGECS& x) {
        x.dialogText.Assign(Pattern(136));
        x.account.Assign(Pattern(128));
        x.passwordDigest.Assign(Pattern(64));
    });
    ExpectPacketRoundTrip<packc, CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS>(
        1920, [](CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTCS& x) {
            x.value1 = 1;
            x.value2 = -2;
            // Ten options of 4 + 2 + 3072 bytes give 30780. With 7 more body bytes and the head
            // the packet is 30797 bytes, which still fits the 16-bit length field.
            x.options.count = 10;
            for (int i = 0; i < 10; ++i) {
                x.options[i].key = i;
                x.options[i].value.Assign(Pattern(3072));
            }
        });
    ExpectPacketRoundTrip<packs, CMD_CAN_BEGIN_SLOTSC>(403, [](CMD_CAN_BEGIN_SLOTSC& c) {
        c.value1 = -1;
        c.value2 = 2;
        c.value3 = 3;
        c.base = SlotBaseData{1, 2, 3, 4, 5};
        c.round = Round(5);
    });
    ExpectPacketRoundTrip<packs, CMD_DO_SLOTROUND_BEGINSC>(404, [](CMD_DO_SLOTROUND_BEGINSC& b) {
        b.base = SlotBaseData{9, 8, 7, 6, 5};
        // Without this flag the second record set below would not be written. With it the body is
        // 9 + 1 + 11 + 19 = 40 bytes.
        b.secondRound = 1;
        b.round = Round(4);
        b.secondRoundData = Round(5);
    });
    ExpectPacketRoundTrip<packs, CMD_NOTIFY_SLOTTABDATASC>(407,
                                                           [](CMD_NOTIFY_SLOTTABDATASC& n) { n.value = 3; });
    ExpectPacketRoundTrip<packs, CMD_TASK_LISTSC>(500, [](CMD_TASK_LISTSC& t) {
        t.paging = PageBreakPara{2, 0, 2, 12};
        // Six full tasks of 24 + 48 + 128 = 200 bytes, so the list and both texts are at their
        // limits together.
        t.tasks.count = 6;
        for (int i = 0; i < 6; ++i) {
            t.tasks[i].taskId = static_cast<int16_t>(i + 1);
            t.tasks[i].state = static_cast<uint8_t>(i % 3 + 1);
            t.tasks[i].title.Assign(Pattern(48));
            t.tasks[i].description.Assign(Pattern(128));
            t.tasks[i].needed = 10;
        }
    });
    ExpectPacketRoundTrip<packs, CMD_GET_TASK_AWARDSC>(501, [](CMD_GET_TASK_AWARDSC& t) { t.taskId = 4; });
    ExpectPacketRoundTrip<packs, CMD_SHANXI_POINTS_EXCHANGESC>(1611, [](CMD_SHANXI_POINTS_EXCHANGESC& x) {
        x.result = 0;
        x.text2.Assign("a");
        x.text3.Assign("b");
        x.value4 = 4;
    });
    ExpectPacketRoundTrip<packs, CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC>(
        1920, [](CMD_SINASHOW_MONEY_EXCHANGE_IN_OUTSC& x) {
            x.byte1 = 1;
            x.byte2 = 2;
            x.value3 = 3;
            x.text4.Assign(Pattern(256));
            x.value5 = -5;
            x.value6 = 6;
            x.options.count = 1;
            x.options[0].key = 77;
            x.options[0].value.Assign("x");
        });
}

}  // namespace
