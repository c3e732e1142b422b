// The three-card table's rules without a scene: seats to panels, card bytes to pictures, the chip
// table and areas, the chat encoding, the enabling rule of the action buttons, the turn bar and
// the order of the result rows.
#include <gtest/gtest.h>

#include <limits>

#include "games/table/ThreeCardsRules.h"
#include "games/table/ThreeCardsWidgets.h"

namespace {

// Plain functions are given hand-made facts and compared with tables of expected results, with no
// scene, link or singleton involved, so no test depends on another. Where a rule has an inverse,
// both directions are tied together: seat to panel and back, chat encoding and decoding. Many rows
// sit on the edge of a range, because bad input is expected to give a neutral answer such as no
// panel, the card back or an empty table.
TEST(ThreeCardsRules, SeatsAfterTheOwnSeatFillThePanelsInOrderAndBadSeatsHaveNone) {
    // own seat -> panels of seats 1..5 (-1: none)
    const int expected[5][5] = {
        {-1, 0, 1, 2, 3}, {3, -1, 0, 1, 2}, {2, 3, -1, 0, 1}, {1, 2, 3, -1, 0}, {0, 1, 2, 3, -1},
    };
    for (int own = 1; own <= 5; ++own) {
        for (int seat = 1; seat <= 5; ++seat) {
            auto panel = zjh::panelForSeat(seat, own);
            EXPECT_EQ(panel ? *panel : -1, expected[own - 1][seat - 1]) << "own " << own << " seat " << seat;
            if (panel) {
                EXPECT_EQ(zjh::seatForPanel(*panel, own), seat);
            }
        }
        // Seat 6 must not wrap round to seat 1, so the range is checked before the counting.
        for (int bad : {0, 6, -1, 0x7FFF}) EXPECT_FALSE(zjh::panelForSeat(bad, own)) << bad;
    }
    // An own seat outside 1 to 5 gives no panel either, even for a good seat.
    EXPECT_FALSE(zjh::panelForSeat(2, 0));
    EXPECT_FALSE(zjh::panelForSeat(2, 9));
}

TEST(ThreeCardsRules, CardBytesNameTheirPicturesAndBytesOutsideTheDeckShowTheBack) {
    // Each suit takes thirteen bytes in the order d, c, h, s, from the two up to the ace. Byte 9
    // is the ninth diamond, the ten, and byte 10 the jack.
    const std::pair<int, const char*> cases[] = {
        {1, "Panel_d2"},       {13, "Panel_da"},      {14, "Panel_c2"},    {26, "Panel_ca"},
        {27, "Panel_h2"},      {39, "Panel_ha"},      {40, "Panel_s2"},    {52, "Panel_sa"},
        {53, "Panel_joker_g"}, {54, "Panel_joker_c"}, {9, "Panel_d10"},    {10, "Panel_dj"},
        {0, "Panel_back"},     {55, "Panel_back"},    {255, "Panel_back"}, {-3, "Panel_back"}};
    for (const auto& [byte, name] : cases) EXPECT_EQ(zjh::cardNodeName(byte), name) << byte;
    // By suit and number: the same bytes; the jokers under suit 0; anything else is the back.
    struct ByNumber {
        CardUI::Suit suit;
        int num;
        int byte;
    };
    // The byte is suit times 13 plus number plus 1: the ace of spades is 3 * 13 + 12 + 1 = 52.
    // Spades with number 13 would come to 53, the first joker, so the number has to be checked
    // before the sum.
    const ByNumber numbers[] = {{CardUI::kDiamonds, 0, 1},
                                {CardUI::kDiamonds, 12, 13},
                                {CardUI::kClubs, 0, 14},
                                {CardUI::kSpades, 12, 52},
                                {CardUI::kJoker, CardUI::kFirstJoker, 53},
                                {CardUI::kJoker, CardUI::kSecondJoker, 54},
                                {CardUI::kHearts, CardUI::kBack, 0},
                                {CardUI::kJoker, 3, 0},
                                {CardUI::kSpades, 13, 0}};
    for (const ByNumber& n : numbers)
        EXPECT_EQ(CardUI::cardByte(n.suit, n.num), n.byte) << n.suit << "/" << n.num;
}

TEST(ThreeCardsRules, TheChipTableKeepsTheRoomsRowsAndALaterRowOfTheSameValueWins) {
    // The text mixes a comment, blank lines, a row that is too short and a row of room 702. Four
    // rows of room 701 remain, two of them for 1000, which makes three entries.
    const std::string text =
        "\n# room,tag,kind,value\n701,2,5,1000\n702,1,1,1000\n701,-1,1,100\n\n701,3,6,1000\nbad,row\n"
        "701,0,2,5000000000\n";
    auto table = zjh::parseCounterTable(text, 701);
    ASSERT_EQ(table.size(), 3u);
    // The table is keyed by value, so the later row replaces both the tag and the kind of the
    // earlier one.
    EXPECT_EQ(table.at(1000).buttonTag, 3);
    EXPECT_EQ(table.at(1000).kind, 6);
    EXPECT_EQ(table.at(100).buttonTag, -1);
    // Values keep their 64 bits.
    EXPECT_EQ(table.at(5000000000LL).value, 5000000000LL);
    // A room without rows and an empty text both give an empty table, not an error.
    EXPECT_TRUE(zjh::parseCounterTable(text, 703).empty());
    EXPECT_TRUE(zjh::parseCounterTable("", 701).empty());
}

TEST(ThreeCardsRules, AreasArePickedByTheirRunningWeight) {
    // The running sums are 50, 80, 90 and 100, and an area includes its upper end: 50 still picks
    // the first, 50.5 the second.
    std::vector<zjh::CounterArea> areas(4);
    areas[0].weight = 50;
    areas[1].weight = 30;
    areas[2].weight = 10;
    areas[3].weight = 10;  // the whole panel
    EXPECT_EQ(zjh::pickArea(areas, 1), 0);
    EXPECT_EQ(zjh::pickArea(areas, 50), 0);
    EXPECT_EQ(zjh::pickArea(areas, 50.5), 1);
    EXPECT_EQ(zjh::pickArea(areas, 85.5), 2);
    EXPECT_EQ(zjh::pickArea(areas, 95), 3);
    areas.pop_back();
    // Without the last area the sums end at 90, so 95 lies beyond them and -1 is returned; callers
    // must not use the result as an index unchecked.
    EXPECT_EQ(zjh::pickArea(areas, 95), -1);
}

TEST(ThreeCardsRules, TableChatTextsCarryTheirKindInTheFirstByte) {
    // The second byte is the index plus one, so index 0 travels as 1 and not as a zero byte, and
    // 14 as 0x0f.
    EXPECT_EQ(zjh::encodePhrase(0), std::string("\x01\x01", 2));
    EXPECT_EQ(zjh::encodeEmoji(14), std::string("\x02\x0f", 2));
    EXPECT_EQ(zjh::encodeText("hi"), "\x03hi");
    struct Case {
        std::string text;
        int kind, value;
        std::string rest;
    };
    // Decoding takes the one off again: 5 becomes phrase 4. A refused text gives kind 0 with the
    // value and text empty too.
    const Case cases[] = {
        {std::string("\x01\x05", 2), 1, 4, ""},
        {std::string("\x02\x02", 2), 2, 1, ""},
        {"\x03hello", 3, 0, "hello"},
        {std::string("\x03", 1), 0, 0, ""},    // too short
        {std::string("\x07xx", 3), 0, 0, ""},  // unknown kind
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        zjh::ChatItem item = zjh::decodeChat(c.text);
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.value, c.value);
        EXPECT_EQ(item.text, c.rest);
    }
    // Index 254 is the last that fits, as byte 255. Bytes above 127 must be read as unsigned, or
    // they would come back negative.
    for (int n = 1; n <= 254; ++n) EXPECT_EQ(zjh::decodeChat(zjh::encodeEmoji(n)).value, n);
}

TEST(ThreeCardsRules, TheButtonsFollowTheHandTheTurnTheRoundAndTheStake) {
    // In this starting state all five buttons are open. Each case changes a fresh copy, so a row
    // shows the effect of its own change alone.
    zjh::ButtonFacts base;
    base.handRunning = true;
    base.selfState = 3;
    base.activeSeat = 2;
    base.selfSeat = 2;
    base.betUnit = 100;
    base.selfCoins = 250;
    base.curRound = 4;
    base.anyChipAboveStake = true;
    base.comparable = 2;
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer.
        void (*change)(zjh::ButtonFacts&);
        bool call, raise, look, compare, fold;
    };
    // Expected values run call, raise, look, compare, fold. Comparing needs round 4 and someone to
    // compare with; another's turn leaves look and fold open; auto-call closes only call. Flag
    // 0x01 means looked, 0x02 folded and 0x10 lost.
    const Case cases[] = {
        {"own turn, round 4", [](zjh::ButtonFacts&) {}, true, true, true, true, true},
        {"round 3", [](zjh::ButtonFacts& f) { f.curRound = 3; }, true, true, true, false, true},
        {"nobody to compare", [](zjh::ButtonFacts& f) { f.comparable = 0; }, true, true, true, false, true},
        {"another's turn", [](zjh::ButtonFacts& f) { f.activeSeat = 4; }, false, false, true, false, true},
        {"auto-call", [](zjh::ButtonFacts& f) { f.autoCall = true; }, false, true, true, true, true},
        {"looked", [](zjh::ButtonFacts& f) { f.selfFlags = 0x01; }, true, true, false, true, true},
        {"fold lock", [](zjh::ButtonFacts& f) { f.foldPending = true; }, false, false, false, false, false},
        {"folded", [](zjh::ButtonFacts& f) { f.selfFlags = 0x02; }, false, false, false, false, false},
        {"lost", [](zjh::ButtonFacts& f) { f.selfFlags = 0x10; }, false, false, false, false, false},
        {"not playing", [](zjh::ButtonFacts& f) { f.selfState = 2; }, false, false, false, false, false},
        {"no hand", [](zjh::ButtonFacts& f) { f.handRunning = false; }, false, false, false, false, false},
        {"no chip above the stake", [](zjh::ButtonFacts& f) { f.anyChipAboveStake = false; }, true, false,
         true, true, true},
        {"private, coins cover the stake",
         [](zjh::ButtonFacts& f) {
             // In a private room raising no longer depends on a higher chip but on the purse: 250
             // coins cover the stake of 100.
             f.anyChipAboveStake = false;
             f.isPrivate = true;
         },
         true, true, true, true, true},
        {"private, looked, coins short of twice the stake",
         [](zjh::ButtonFacts& f) {
             f.anyChipAboveStake = false;
             f.isPrivate = true;
             f.selfFlags = 0x01;
             // A looked hand pays double, so 199 coins fall one short of 200 and raise closes.
             f.selfCoins = 199;
         },
         true, false, false, true, true},
        // Twice a huge looked stake stops at the 64-bit end instead of wrapping below the coins.
        {"private, looked, twice the stake beyond the 64-bit end",
         [](zjh::ButtonFacts& f) {
             f.anyChipAboveStake = false;
             f.isPrivate = true;
             f.selfFlags = 0x01;
             f.selfCoins = 1000;
             // This is 2^62, whose double is one past the largest signed 64-bit value. Wrapped to
             // a negative number, it would seem covered by 1000 coins.
             f.betUnit = std::numeric_limits<int64_t>::max() / 2 + 1;
         },
         true, false, false, true, true},
        {"private, looked, the largest stake and the largest purse",
         [](zjh::ButtonFacts& f) {
             f.anyChipAboveStake = false;
             f.isPrivate = true;
             f.selfFlags = 0x01;
             f.selfCoins = std::numeric_limits<int64_t>::max();
             // The doubled stake stops at the 64-bit maximum, which equals the purse, so raise
             // stays open: having exactly enough counts as covered.
             f.betUnit = std::numeric_limits<int64_t>::max();
         },
         true, true, false, true, true},
    };
    for (const Case& c : cases) {
        zjh::ButtonFacts f = base;
        c.change(f);
        zjh::ButtonStates s = zjh::buttonStates(f);
        EXPECT_EQ(s.call, c.call) << c.what;
        EXPECT_EQ(s.raise, c.raise) << c.what;
        EXPECT_EQ(s.look, c.look) << c.what;
        EXPECT_EQ(s.compare, c.compare) << c.what;
        EXPECT_EQ(s.fold, c.fold) << c.what;
    }
}

TEST(ThreeCardsRules, TheTurnBarIsEmptyForANoughtTotalAndNeverANumberOutOfRange) {
    // 12 of 17 is 70.588 percent. A total of 0 gives 0 instead of a division, -3 is held at 0, and
    // 30 of 20 is held at 100, not 150.
    EXPECT_NEAR(zjh::turnPercent(12, 17), 70.588f, 0.01f);
    EXPECT_FLOAT_EQ(zjh::turnPercent(12, 20), 60.f);
    EXPECT_FLOAT_EQ(zjh::turnPercent(5, 0), 0.f);
    EXPECT_FLOAT_EQ(zjh::turnPercent(0, 20), 0.f);
    EXPECT_FLOAT_EQ(zjh::turnPercent(-3, 20), 0.f);
    EXPECT_FLOAT_EQ(zjh::turnPercent(30, 20), 100.f);
}

TEST(ThreeCardsRules, ResultRowsPutTheOwnRowFirstThenTheWinnerThenTheOthers) {
    using R = zjh::ResultRow;
    // own 7; winner 9
    std::vector<R> rows = {{5, 2}, {9, 1}, {7, 3}, {8, 2}};
    // The result holds indexes into rows, not player ids: own 7 is at index 2, winner 9 at index
    // 1, and 5 and 8 follow in their given order. A 1 as a row's second number marks the winner.
    EXPECT_EQ(zjh::resultOrder(rows, 7), (std::vector<size_t>{2, 1, 0, 3}));
    EXPECT_EQ(zjh::resultWinner(rows), 9);
    // The player won.
    rows = {{5, 2}, {7, 1}, {8, 3}};
    // When the own row is also the winner's, it is listed once.
    EXPECT_EQ(zjh::resultOrder(rows, 7), (std::vector<size_t>{1, 0, 2}));
    // The player only watched.
    rows = {{5, 2}, {9, 1}};
    EXPECT_EQ(zjh::resultOrder(rows, 7), (std::vector<size_t>{1, 0}));
    // Nobody won.
    rows = {{5, 2}, {7, 3}};
    EXPECT_EQ(zjh::resultOrder(rows, 7), (std::vector<size_t>{1, 0}));
    // With no winning row the winner is 0, so 0 cannot serve as a player's id here.
    EXPECT_EQ(zjh::resultWinner(rows), 0);
}

TEST(ThreeCardsRules, PresetPhrasesAreReadByIdAndALaterLineReplacesTheText) {
    // The comment line, the line without a separator and id 999 are dropped without stopping the
    // read.
    auto words =
        zjh::parsePreWords("# id^text\n0^hello\n3^[c=ff0000]red\n0^again\nnoseparator\n999^too big\n");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words.at(0), "again");
    // Colour markup in a phrase is kept as it stands; parsing does not interpret it.
    EXPECT_EQ(words.at(3), "[c=ff0000]red");
}

}  // namespace
