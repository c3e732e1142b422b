// The reel slot's parts on their own: the configuration's typed members and tables, the value store
// over DataManager's balances, the award-line geometry, colours and cycling, and the short number.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "core/DataManager.h"
#include "core/GameText.h"
#include "engine/FileUtils.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/ReelSlotLineLayer.h"
#include "platform/JavaHost.h"
#include "support/LinkCapture.h"

namespace {

using Data = CReelSlotDataManager;

// Fixture for singletons that outlive a single test. The value store and the three DataManager
// fields the tests change are set to known values before each test, so a test may leave balances
// behind but can rely on starting at zero.
class ReelSlotPartsTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        Data::GetInstance()->ResetDataManger();
        DataManager::getInstance()->setCoin(0);
        DataManager::getInstance()->setDiamond(0);
        DataManager::getInstance()->setVipLv(0);
    }
    // The reset keeps the five reel stops, so they are cleared by a call of their own. Without it,
    // a test that stored a full result would leave IsPlayRequestRespose true for the next one.
    void TearDown() override {
        Data::GetInstance()->ResetDataManger();
        Data::GetInstance()->ClearRollerLineStopItem();
        LinkCaptureFixture::TearDown();
    }
    // The four files written, the map id stored, the configuration read.
    void load(const std::string& json, int map = 1201, const std::string& strips = "",
              const std::string& lines = "", const std::string& goods = "") {
        // The strip and pay-line tables start with three heading lines and the goods table with
        // one, so the rows passed in are the first data lines the reader sees.
        writeFile("res/config/ReelSlot/ReelSlotCommonCfg.json", json);
        writeFile("res/config/ReelSlot/LaBaFullLineSeq.csv", "h\nh\nh\n" + strips);
        writeFile("res/config/ReelSlot/LaBaAwardLinePos.csv", "h\nh\nh\n" + lines);
        writeFile("res/config/ReelSlot/ExchangeGoodsCfg.csv", "h\n" + goods);
        // A test may call load several times with the same paths, so cached entries are dropped
        // between writing and reading.
        eng::FileUtils::getInstance().purgeCachedEntries();
        // The map id decides the room kind: in these tests 1201 plays for coins and 1202 for
        // diamonds.
        Data::GetInstance()->SetData(Data::MapId, map);
        CReelSlotConfig::GetInstance()->LoadConfig();
    }
    static CReelSlotConfig* config() { return CReelSlotConfig::GetInstance(); }
};

TEST_F(ReelSlotPartsTest, FloatingPointMembersTakeOnlyNumbersWrittenWithAFraction) {
    // The first load plants 1.5 and 9.5. Loading does not put members back to their defaults, so a
    // refused value in the second load shows up as the old number still standing.
    load(R"({"autostart_holdtime": 1.5, "kickout_time": 9.5})");
    load(
        R"({"autostart_holdtime": 1, "kickout_time": "30", "rolleritem_width": 1.0, "rolleritem_height": 120})");
    EXPECT_FLOAT_EQ(config()->GetAutoStartHoldTime(), 1.5f);  // the integer 1 is not taken
    EXPECT_FLOAT_EQ(config()->GetKickoutTime(), 9.5f);        // nor a text
    EXPECT_EQ(config()->GetRollerItemHeight(), 120);
    // The text refused as a duration is still kept under its key, and the sound name lookup
    // returns it, so that lookup is not limited to keys that name sounds.
    EXPECT_EQ(config()->GetSoundName("kickout_time"), "30");
    load(R"({"autostart_holdtime": 1.0})");
    EXPECT_FLOAT_EQ(config()->GetAutoStartHoldTime(), 1.0f);
    // A file that is not JSON changes nothing.
    load("{not json");
    EXPECT_FLOAT_EQ(config()->GetAutoStartHoldTime(), 1.0f);
}

TEST_F(ReelSlotPartsTest, TheBetListFollowsTheRoomKindAndTheDefaultBetTheBalanceRange) {
    // A row is bet, lowest balance, highest balance, with -1 as the highest meaning no upper end.
    // In freeplay_info the second number is the coin room's bet, and the third and fourth are the
    // diamond room's lines and bet.
    const std::string json = R"({"betnum_list_coin": [[100, 0, 1000], [500, -1, -1], [900, 1000, -1]],
        "betnum_list_diamond": [[2, 0, 50], [7, 50, -1], ["x", 0, 1], [8]], "freeplay_info": [25, 11, 15, 3]})";
    load(json, 1201);
    EXPECT_EQ(config()->GetBetNumList(), (std::vector<int>{100, 500, 900}));
    struct Row {
        long long coins;
        int bet;
    };
    // The rows sit on the edges of the ranges: 999 still gives 100, while 1000, where the first
    // range ends and the last begins, gives 900. The balance 1LL << 40 does not fit in 32 bits and
    // must not be cut down on the way.
    for (const Row& r : {Row{0, 100}, Row{999, 100}, Row{1000, 900}, Row{1LL << 40, 900}}) {
        DataManager::getInstance()->setCoin(r.coins);
        EXPECT_EQ(config()->GetBetNumByCurrentMoney(), r.bet) << r.coins;  // [500, -1, -1] never
    }
    DataManager::getInstance()->setCoin(-5);
    EXPECT_EQ(config()->GetBetNumByCurrentMoney(), 11);  // none matches: the coin room's free-play bet
    // The same JSON under the other map id gives the diamond list. Only the bets 2 and 7 come from
    // rows of three numbers.
    load(json, 1202);
    EXPECT_EQ(config()->GetBetNumList(), (std::vector<int>{2, 7}));  // rows of the wrong shape skipped
    EXPECT_EQ(config()->GetFreePlayLineNum(), 15);
    EXPECT_EQ(config()->GetFreePlayBetNum(), 3);
    load(R"({"betnum_list_coin": [[500, 0, -1]]})", 1201);
    // The coin balance is still -5 from above. Zero is the lowest balance of the only row and
    // counts as inside it.
    DataManager::getInstance()->setCoin(0);
    EXPECT_EQ(config()->GetBetNumByCurrentMoney(), 500);
}

TEST_F(ReelSlotPartsTest, StripsPayLinesAndGoodsAreReadFromTheirTables) {
    // A strip line is reel, items parted by colons, state:seconds pairs parted by semicolons, then
    // the same pairs for auto play. Comment lines and blank lines are passed over, and reel 2 has
    // an empty auto column.
    load(
        "{}", 1201,
        "# comment\n0,1:2:3,0:2;1:0.5;2:0.3;3:1;4:0.6,3:2.5\n1,4:5\n\n2,7:8,1:0.25,\n0,9:8:7:6,0:3;3:1,3:4\n",
        "1,0:1;1:1;2:1;3:1;4:1;5:2,ff0000\n2,0:0;1:2,7fff0000\n3,0:0\n4,0:0,fffffffff\n",
        "1,A,10,i.png,t,p,5,3,0\n2,B,20,j.png,t,p,9,0,0\n3,C,30,k.png,t,p,1,4,1\n4,D,40\n5,E,50,l.png,t,p,2,"
        "8,0\n");
    // The later line of reel 0 replaced the first; its auto column names only state 3.
    EXPECT_EQ(config()->GetRollerLineItems(0), (std::vector<int>{9, 8, 7, 6}));
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 0, false), 3.f);
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 3, false), 1.f);
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 3, true), 4.f);
    // Auto play looks in its own column first and falls back to the normal one state by state:
    // state 3 gives 4 from the auto column, state 0 gives the normal 3.
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 0, true), 3.f);
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(2, 1, true), 0.25f);
    EXPECT_EQ(config()->GetRollerLineItemsCount(1), 0);  // a short line is skipped
    // A reel that is not in the table gives a time of 0 instead of failing.
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(9, 3, false), 0.f);
    // Six cells keep five; colours as written, saturated above 7fffffff.
    const auto six = config()->GetAwardLineInfo(1);
    EXPECT_FLOAT_EQ(six.cells[4].first, 4.f);
    EXPECT_EQ(six.color, 0xff0000);
    EXPECT_EQ(config()->GetAwardLineInfo(2).color, 0x7fff0000);
    EXPECT_EQ(config()->GetAwardLineInfo(4).color, 0x7fffffff);
    EXPECT_FLOAT_EQ(config()->GetAwardLineInfo(3).cells[0].first, 0.f);  // two fields: skipped
    EXPECT_EQ(config()->GetAwardLineInfo(3).color, 0);
    // Goods: hidden rows loaded but not shown, sold-out last, larger order first.
    std::vector<int> shown;
    // The last three columns are order, stock and hidden. Goods 1 and 5 are in stock with orders 5
    // and 2, so 1 leads. Goods 2 has the largest order, 9, but no stock, and so comes last.
    for (const auto& g : config()->GetExchangeGoods()) shown.push_back(g.id);
    EXPECT_EQ(shown, (std::vector<int>{1, 5, 2}));
    // Lookup by id also finds a hidden row. The short row 4 was never stored, and an unknown id
    // gives an entry whose id is 0.
    EXPECT_EQ(config()->GetExchangeGoods(3).name, "C");
    EXPECT_EQ(config()->GetExchangeGoods(4).id, 0);
    // A stock change moves goods at the next read: 2 now has stock and leads with order 9, while 1
    // has sold out and drops behind 5.
    config()->SetExchangeGoodsStock(2, 6);
    config()->SetExchangeGoodsStock(1, 0);
    shown.clear();
    for (const auto& g : config()->GetExchangeGoods()) shown.push_back(g.id);
    EXPECT_EQ(shown, (std::vector<int>{2, 5, 1}));
}

TEST_F(ReelSlotPartsTest, BalancesLiveInDataManagerAndTheLineLockIsComputed) {
    Data* store = Data::GetInstance();
    DataManager::getInstance()->setCoin(1000);
    std::vector<int64_t> seen;
    // The last argument tells whether the handler is also called at once with the current value.
    // With false, the only value seen is the later 750; PoolValue0 below registers with true and
    // gets 77 straight away.
    store->RegisterDataHandler(
        Data::Coin, [&seen](int64_t v) { seen.push_back(v); }, false);
    // The third argument makes the value an amount to add: 1000 - 250 = 750. The sum goes to
    // DataManager, and the handler gets the new balance, not the change.
    store->SetData(Data::Coin, -250, true, true);
    EXPECT_EQ(DataManager::getInstance()->getCoin(), 750);
    EXPECT_EQ(seen, (std::vector<int64_t>{750}));
    DataManager::getInstance()->setCoin(40);  // changed elsewhere: seen at the next read
    EXPECT_EQ(store->GetData(Data::Coin), 40);
    // The required level may be written as text. The key must be spelled exactly as it is here.
    load(R"({"unlcok_line_viplevel": "2"})");
    DataManager::getInstance()->setVipLv(1);
    // The stored 5 has no effect on what is read: below VIP level 2 the lock reads 1, and from
    // level 2 on it reads 0.
    store->SetData(Data::LinesLocked, 5, false, true);
    EXPECT_EQ(store->GetData(Data::LinesLocked), 1);
    DataManager::getInstance()->setVipLv(2);
    EXPECT_EQ(store->GetData(Data::LinesLocked), 0);
    store->SetData(Data::PoolValue0, 77);
    int64_t now = -1;
    store->RegisterDataHandler(
        Data::PoolValue0, [&now](int64_t v) { now = v; }, true);
    EXPECT_EQ(now, 77);
    // Four stops are not a result; the fifth is; a reset keeps them.
    for (int i = 0; i < 4; ++i) store->SetRollerLineStopItemIndex(i, i + 1);
    EXPECT_FALSE(store->IsPlayRequestRespose());
    store->SetRollerLineStopItemIndex(4, 9);
    EXPECT_TRUE(store->IsPlayRequestRespose());
    // The reset drops values and handlers together, but not the reel stops.
    store->ResetDataManger();
    EXPECT_EQ(store->GetRollerLineStopItemIndex(4), 9);
    EXPECT_EQ(store->GetData(Data::PoolValue0), 0);
    store->SetData(Data::Coin, 1, true, true);  // the old handler went with the reset
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ReelSlotPartsTest, TheStakeIsLinesTimesBetInTheRoomsCurrency) {
    Data* store = Data::GetInstance();
    // The stake is 25 * 40 = 1000, so the balances of 999 and 1000 below lie on either side of it.
    store->SetData(Data::LineCount, 25);
    store->SetData(Data::LineBet, 40);
    struct Row {
        int map;
        long long coins, diamonds;
        bool free, playable;
    };
    // Only the room's own currency counts: 5000 diamonds do not help a coin room holding 999
    // coins. A free play needs no balance at all. The map id, free-play count and both balances
    // are set anew for each row, so nothing carries over.
    for (const Row& r :
         {Row{1201, 1000, 0, false, true}, Row{1201, 999, 5000, false, false},
          Row{1202, 5000, 999, false, false}, Row{1202, 0, 1000, false, true}, Row{1201, 0, 0, true, true}}) {
        store->SetData(Data::MapId, r.map);
        store->SetData(Data::FreePlayCount, r.free ? 1 : 0);
        DataManager::getInstance()->setCoin(r.coins);
        DataManager::getInstance()->setDiamond(r.diamonds);
        EXPECT_EQ(store->CheckEnableRoundPlay(), r.playable) << r.map << " " << r.coins << " " << r.diamonds;
    }
    EXPECT_EQ(store->GetCurrentBetMoney(), 1000);
    store->SetData(Data::MapId, 1202);
    EXPECT_STREQ(store->GetNormalMoneyFlag(), "z");
    EXPECT_STREQ(store->GetSupperMoneyFlag(), "j");
}

TEST_F(ReelSlotPartsTest, AwardLinesDrawBoxesConnectorsAndThePolylineOfTheirCells) {
    // Cells are 100 wide and 80 high, and a cell is written column:row with row 0 at the bottom.
    // Cell 1:2 therefore covers x from 100 to 200 and y from 160 to 240.
    load(R"({"rolleritem_width": 100, "rolleritem_height": 80})", 1201, "",
         "1,0:1;1:1;2:1;3:1;4:1,ff0000\n2,0:0;1:2;2:1;3:0;4:0,7fff0000\n");
    CReelSlotLineLayer* layer = CReelSlotLineLayer::create();
    ASSERT_NE(layer, nullptr);
    int ends = 0;
    // Each pair is a pay line id and its match count. The numbers after the list include the line
    // width 5, the 1 s each line is shown, and the 2.5 s after which the end call comes.
    layer->SetLinesInfo({{1, 5}, {2, 3}, {2, 0}}, 5.f, 0.1f, 1.f, 2.5f, [&ends] { ++ends; });
    const auto& lines = layer->getLines();
    ASSERT_EQ(lines.size(), 3u);
    // Five matches: five boxes, no connector, no polyline; opaque red.
    EXPECT_EQ(lines[0].boxes.size(), 5u);
    EXPECT_TRUE(lines[0].segments.empty());
    EXPECT_FLOAT_EQ(lines[0].color.r, 1.f);
    EXPECT_FLOAT_EQ(lines[0].color.a, 1.f);
    // Three matches, bottom row then top row: one connector, then to the fourth and fifth centres
    // and the stub of half a width; red at alpha 127/255.
    ASSERT_EQ(lines[1].boxes.size(), 3u);
    // Only the first two boxes need a connector, as they are a full row apart. The boxes at 1:2
    // and 2:1 touch at the corner (200, 160). The other three segments run to the fourth centre,
    // to the fifth at 4 * 100 + 50 = 450, and on to the edge at 500.
    ASSERT_EQ(lines[1].segments.size(), 4u);
    const auto& c = lines[1].segments[0];
    EXPECT_FLOAT_EQ(c.y1, 80.f);   // leaves the bottom cell through its top side
    EXPECT_FLOAT_EQ(c.y2, 160.f);  // enters the top cell through its bottom side
    EXPECT_FLOAT_EQ(lines[1].segments[2].x2, 450.f);
    EXPECT_FLOAT_EQ(lines[1].segments[3].x1, 450.f);
    EXPECT_FLOAT_EQ(lines[1].segments[3].x2, 500.f);
    EXPECT_FLOAT_EQ(lines[1].color.a, 127.f / 255.f);
    // A match count of 0 is taken as 1.
    EXPECT_EQ(lines[2].boxes.size(), 1u);
    // Drawn: the current line's boxes as rectangles at the stored width.
    layer->draw();
    ASSERT_EQ(layer->getPrimitives().size(), 5u);
    EXPECT_EQ(layer->getPrimitives()[0].kind, eng::DrawNode::Kind::RECT);
    EXPECT_FLOAT_EQ(layer->getPrimitives()[0].lineWidth, 5.f);
    // Cycling at 1 s: 1 s, 2 s, back to the first at 3 s; the end call once, at 2.5 s.
    std::vector<int> current;
    // Sixteen steps of 0.25 s make 4 s. The step is exact in binary, so the change falls on the
    // fourth frame, at 1.0 s, and not one later. The end call at 2.5 s does not stop the cycling.
    for (int frame = 0; frame < 16; ++frame) {
        layer->OnUpdate(0.25f);
        current.push_back(layer->getCurrentLine());
    }
    EXPECT_EQ(current, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ends, 1);
    layer->StopLineAnimation();
    // Drawing after the stop must also remove the rectangles left by the earlier draw.
    layer->draw();
    EXPECT_TRUE(layer->getPrimitives().empty());
}

TEST_F(ReelSlotPartsTest, ShortNumbersCutTheirDecimalsAndNegativeAmountsShowZero) {
    // The unit signs come from the text table, so it has to be written before any number is
    // formatted.
    writeTexts("number_uint_w,\"w\"\nnumber_uint_y,\"y\"\n");
    struct Row {
        int64_t value;
        int max;
        const char* text;
    };
    // The limit counts the point and the unit sign: 123456789 is 1.23456789 units of 100000000,
    // and seven places leave 1.2345y, cut and not rounded to 1.2346. Whole digits are never cut,
    // so INT64_MAX runs past its limit of nine. A limit of 0 leaves the number unshortened, and
    // 1234567 fits in seven places as it is.
    for (const Row& r : {Row{123456789, 7, "1.2345y"}, Row{12345678, 7, "1234.5w"}, Row{999, 7, "999"},
                         Row{-5, 7, "0"}, Row{12345678, 0, "12345678"}, Row{1234567, 7, "1234567"},
                         Row{123456789012, 9, "1234.567y"}, Row{INT64_MAX, 9, "92233720368y"},
                         // Too short for a unit: no leading digit would remain, the digits stay.
                         Row{999, 2, "999"}, Row{1234, 3, "1234"}, Row{5, -1, "5"}, Row{12345, 1, "1w"}})
        EXPECT_EQ(FormatShortNumber(r.value, r.max), r.text) << r.value << " at " << r.max;
}

TEST_F(ReelSlotPartsTest, DurationsAndNumbersThatAreNotFiniteAreLeftOutAndTheFileNamed) {
    struct Row {
        const char* written;
        float expected;  // of reel 0's full-speed time
        bool logged;
    };
    // Each row puts one duration for state 3 between good entries. A refused one reads as 0, like
    // a missing entry, while state 0 and the auto column keep their values.
    for (const Row& r : {Row{"3:1.5", 1.5f, false}, Row{"3:nan", 0.f, true}, Row{"3:NAN", 0.f, true},
                         Row{"3:inf", 0.f, true}, Row{"3:-inf", 0.f, true}, Row{"3:infinity", 0.f, true},
                         Row{"3:1e400", 0.f, true}}) {
        SCOPED_TRACE(r.written);
        // The log is emptied for each row, otherwise the file name logged for an earlier row would
        // count for this one.
        platform::JavaHost::getInstance().clearLog();
        load(R"({"rollaction_acceleration": 2.5})", 1201, std::string("0,1:2,0:1;") + r.written + ",3:0.5\n");
        EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 3, false), r.expected);
        EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 0, false), 1.f);
        EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 3, true), 0.5f);
        bool named = false;
        for (const auto& line : platform::JavaHost::getInstance().logLines())
            named = named || line.text.find(CReelSlotConfig::kStripFile) != std::string::npos;
        EXPECT_EQ(named, r.logged);
    }
    // An auto-play entry that is not finite leaves the normal one in place.
    load("{}", 1201, "0,1:2,3:2.0,3:nan\n");
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 3, true), 2.f);
    // JSON has no way to write them: such a file is not read, the defaults stay.
    load(R"({"rollaction_acceleration": 2.5})");
    // One bad word spoils the whole file, so the 2.5 from the load before must still stand.
    load(R"({"rollaction_acceleration": NaN, "kickout_time": Infinity})");
    EXPECT_FLOAT_EQ(config()->GetRollAcceleration(), 2.5f);
}

TEST_F(ReelSlotPartsTest, AQuickRechargeForABalanceFarBelowTheStakeAsksForTheMostItCan) {
    Data::GetInstance()->SetData(Data::MapId, 1201);
    Data::GetInstance()->SetData(Data::LineCount, 25);
    Data::GetInstance()->SetData(Data::LineBet, 500);
    // The stake is 25 * 500 = 12500. The gap between it and this balance is larger than an int64_t
    // can hold, so a plain subtraction would overflow; the answer must still be no.
    DataManager::getInstance()->setCoin(INT64_MIN + 5);
    EXPECT_FALSE(Data::GetInstance()->CheckEnableRoundPlay());
    DataManager::getInstance()->setCoin(INT64_MAX - 5);
    // Adding to a balance at the top stays there.
    Data::GetInstance()->SetData(Data::Coin, 100, true, false);
    EXPECT_EQ(DataManager::getInstance()->getCoin(), INT64_MAX);
    // The lower end behaves the same way, on a value kept in the store itself: INT64_MIN + 1 - 10
    // stays at INT64_MIN.
    Data::GetInstance()->SetData(Data::TableId, INT64_MIN + 1);
    Data::GetInstance()->SetData(Data::TableId, -10, true, false);
    EXPECT_EQ(Data::GetInstance()->GetData(Data::TableId), INT64_MIN);
}

TEST_F(ReelSlotPartsTest, PayLineBoxesFarOutsideTheLayoutDrawAtTheEdgeOfTheIntRange) {
    // Column 30000000 times the width 100 is 3000000000, beyond the int range, and the largest row
    // times 80 is further out still. The last cell, 2:0, is an ordinary one and must stay at (200,
    // 0).
    load(R"({"rolleritem_width": 100, "rolleritem_height": 80})", 1201, "",
         "1,-30000000:0;30000000:1;0:-2147483648;1:2147483647;2:0,ff0000\n");
    CReelSlotLineLayer* layer = CReelSlotLineLayer::create();
    ASSERT_NE(layer, nullptr);
    layer->SetLinesInfo({{1, 5}}, 5.f, 0.1f, 1.f, 2.5f, nullptr);
    layer->draw();
    std::vector<std::pair<float, float>> corners;
    // The first point of a rectangle is its lower left corner, column times width and row times
    // height.
    for (const auto& p : layer->getPrimitives())
        if (p.kind == eng::DrawNode::Kind::RECT && !p.points.empty())
            corners.emplace_back(p.points[0].x, p.points[0].y);
    // INT_MAX has no exact float and rounds up to 2147483648. The expected edge goes through the
    // same conversion, so the exact comparisons below hold.
    const float lo = static_cast<float>(INT_MIN), hi = static_cast<float>(INT_MAX);
    ASSERT_EQ(corners.size(), 5u);
    EXPECT_EQ(corners[0], std::make_pair(lo, 0.f));
    EXPECT_EQ(corners[1], std::make_pair(hi, 80.f));
    EXPECT_EQ(corners[2], std::make_pair(0.f, lo));
    EXPECT_EQ(corners[3], std::make_pair(100.f, hi));
    EXPECT_EQ(corners[4], std::make_pair(200.f, 0.f));
}

TEST_F(ReelSlotPartsTest, TheHashOfATextIsTheSameOnEveryCall) {
    const int first = CReelSlotController::GetStringHashId("NumberChangeAction");
    EXPECT_EQ(CReelSlotController::GetStringHashId("NumberChangeAction"), first);
    // The running value is multiplied by 131 before each character is added. Eighteen characters
    // go far beyond 32 bits, yet the result may not be negative.
    EXPECT_GE(first, 0);
    EXPECT_EQ(CReelSlotController::GetStringHashId("a"), 97);
    EXPECT_EQ(CReelSlotController::GetStringHashId("ab"), 97 * 131 + 98);
}

TEST_F(ReelSlotPartsTest, DeeplyNestedOrOutsizedConfigurationIsSkippedWithoutHarm) {
    load(R"({"autostart_holdtime": 2.0})");
    // A hundred thousand open brackets would exhaust the stack of a parser that calls itself for
    // each level without a limit.
    const std::string deep(100000, '[');
    std::string strips = "h\nh\nh\n0," + std::string(20000, '1') + ":2,0:1e400;3:-1e400,\n1,";
    for (int i = 0; i < 5000; ++i) strips += "1:";
    strips += ",0:1,0:1\n";
    // The four texts are handed over directly, in the same order as the files in load: settings,
    // strips, pay lines, goods.
    CReelSlotConfig::GetInstance()->LoadConfigTexts(
        deep, strips,
        "h\nh\nh\n1," + std::string(3000, ';') + ",ffffffffffffffffffff\n2,0:0;1:2147483648,-80000000\n",
        "h\n1,n,99999999999,i,t,p,-5,2147483648,0\n");
    EXPECT_FLOAT_EQ(config()->GetAutoStartHoldTime(), 2.f);  // not JSON: nothing taken
    // An item of 20000 digits still counts as one item.
    EXPECT_EQ(config()->GetRollerLineItemsCount(0), 2);
    // The 5000 items each end in a colon, and the empty piece after the last colon counts as one
    // more.
    EXPECT_EQ(config()->GetRollerLineItemsCount(1), 5001);
    EXPECT_EQ(config()->GetAwardLineInfo(1).color, 0x7fffffff);
    // Colours are signed hexadecimal: -80000000 is exactly the lowest 32-bit value and is kept as
    // written.
    EXPECT_EQ(config()->GetAwardLineInfo(2).color, INT32_MIN);
    EXPECT_EQ(config()->GetExchangeGoods().size(), 1u);
    // The result is not checked here; the call only has to return. The balance stays at this size
    // for the last bet check below.
    DataManager::getInstance()->setCoin(1LL << 62);
    config()->GetBetNumByCurrentMoney();
    // Numbers beyond the float and size ranges are held at their ends.
    load(R"({"kickout_time": 1e308, "rolleritem_height": 2147483647, "rolleritem_width": -2147483648,
             "betnum_list_coin": [[1, -1e308, 1e308]], "normal_awradanim_time": -1e300})",
         1201, "0,1:2,0:1e300;1:-1e300,3:1e40\n");
    EXPECT_FLOAT_EQ(config()->GetKickoutTime(), FLT_MAX);
    EXPECT_EQ(config()->GetRollerItemHeight(), 1000000);
    EXPECT_EQ(config()->GetRollerItemWidth(), -1000000);
    // 1e300 is finite as a double, so it is held at the largest float. That differs from 1e400,
    // which is not finite even as a double and is left out.
    EXPECT_FLOAT_EQ(config()->GetRollerActionTime(0, 0, false), FLT_MAX);
    EXPECT_FLOAT_EQ(config()->GetAwardAnimTime(false, false), -FLT_MAX);
    // The range ends of 1e308 are far beyond any 64-bit balance, so the balance of 1LL << 62 lies
    // inside them and the row's bet of 1 is chosen.
    EXPECT_EQ(config()->GetBetNumByCurrentMoney(), 1);
}

}  // namespace
