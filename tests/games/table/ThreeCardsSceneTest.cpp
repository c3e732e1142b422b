// The three-card table scene on its shipped layouts, fed server packets through the captured link:
// seats, the deal's timing, the turn timers, own statuses, folds, bets, the buttons, comparisons,
// the result panel and packets of another table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/ServiceRegistry.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/TextField.h"
#include "games/table/TableScenes.h"
#include "support/LinkCapture.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {

constexpr uint32_t kSelf = 100;
constexpr int64_t kSelfBorn = 9100;
constexpr int32_t kTable = 42;

CSProto::packs packet(uint16_t cmd) {
    CSProto::packs p{};
    p.cmd = cmd;
    return p;
}

class ThreeCardsSceneTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                              std::filesystem::copy_options::recursive);
        for (const char* file : {"ZjhCounter.csv", "ZJHprewords.csv", "String_new.csv"})
            std::filesystem::copy_file(std::string(HC_RES_DIR) + "/config/" + file,
                                       dir_ + "res/config/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        eng::FileUtils::getInstance().purgeCachedEntries();
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        DataManager* me = DataManager::getInstance();
        me->setAccUniqKey("acct3");
        me->setObjId(static_cast<int>(kSelf));
        me->setBornId(kSelfBorn);
        me->setCoin(5000);
        eng::Audio::getInstance().resetForTest();
    }
    void TearDown() override {
        DataManager::getInstance()->setAccUniqKey("");
        DataManager::getInstance()->setObjId(0);
        DataManager::getInstance()->setBornId(0);
        LinkCaptureFixture::TearDown();
    }

    ThreeCardsScene* enter(int ownSeat, int mapId = 701, const char* password = "") {
        eng::UserDefault::getInstance().setIntegerForKey(getAccountKey("iLastMapID").c_str(), mapId);
        CSProto::CMD_ZJH_ENTERDATASC msg{};
        msg.mapId = static_cast<uint16_t>(mapId);
        msg.tableId = kTable;
        msg.roomNumber = 321;
        msg.ownSeat = static_cast<int16_t>(ownSeat);
        msg.table.betUnit = 100;
        msg.table.lastTurn = 10;
        msg.password.Assign(password);
        ThreeCardsScene* scene = ThreeCardsScene::create();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        EXPECT_TRUE(scene->initEnterMsg(msg));
        director()->runWithScene(scene);
        runFrames(1, 0.f);
        return scene;
    }

    void seat(std::initializer_list<std::pair<uint32_t, int>> players) {
        auto p = packet(205);
        auto& body = p.Body<CSProto::CMD_NTF_ENTERVIEWSC>();
        for (const auto& [id, s] : players) {
            auto& o = body.objects[body.objects.count++];
            o.objId = id;
            o.kind = 2;
            o.player.seat = static_cast<int16_t>(s);
            o.player.playerId = 9000 + id;
            o.player.coins = 1000;
            o.player.name.Assign("p" + std::to_string(id));
        }
        inject(p);
    }

    struct Rec {
        uint32_t id;
        uint8_t state;
        uint32_t flags;
        int16_t left, total;
    };
    void allData(std::initializer_list<Rec> recs, int32_t table = kTable) {
        auto p = packet(1506);
        auto& body = p.Body<CSProto::CMD_ZJH_PLAYER_ALLDATASC>();
        body.tableId = table;
        for (const Rec& r : recs) {
            auto& x = body.players[body.players.count++];
            x.objId = r.id;
            x.status = r.state;
            x.flags = r.flags;
            x.turnTime = r.left;
            x.secondTurnTime = r.total;
        }
        inject(p);
    }
    void update(std::initializer_list<Rec> recs) {
        auto p = packet(1503);
        auto& body = p.Body<CSProto::CMD_ZJH_UPT_PLAYER_DATASC>();
        body.tableId = kTable;
        for (const Rec& r : recs) {
            auto& x = body.players[body.players.count++];
            x.objId = r.id;
            x.status = r.state;
            x.flags = r.flags;
            x.turnTime = r.left;
            x.secondTurnTime = r.total;
        }
        inject(p);
    }
    void tableUpdate(uint8_t status, int16_t round, int16_t active, int32_t table = kTable, int64_t pot = 0) {
        auto p = packet(1504);
        auto& body = p.Body<CSProto::CMD_ZJH_UPT_TABLE_DATASC>();
        body.tableId = table;
        body.change.tableStatus = status;
        body.change.countdown = 10;
        body.change.currentTurn = round;
        body.change.activeSeat = active;
        body.change.betUnit = 100;
        body.change.tableBets = pot;
        inject(p);
    }
    void handStart(int16_t active) {
        auto p = packet(1501);
        auto& body = p.Body<CSProto::CMD_ZJH_BEGIN_ONEGAMESC>();
        body.tableId = kTable;
        body.table.betUnit = 100;
        body.table.lastTurn = 10;
        body.table.currentTurn = 1;
        body.table.activeSeat = active;
        inject(p);
    }
    void bet(uint32_t id, bool raise) {
        auto p = packet(1511);
        auto& body = p.Body<CSProto::CMD_ZJH_DO_BETSC>();
        body.player = id;
        body.raise = raise ? 1 : 0;
        body.coins = 100;
        body.chips = 1;
        inject(p);
    }
    static std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& e : eng::Audio::getInstance().log())
            if (e.op == eng::AudioOp::PlayEffect) out.push_back(e.path);
        eng::Audio::getInstance().clearLog();
        return out;
    }
    std::vector<int> sentCmds() {
        std::vector<int> out;
        for (auto& p : sentPackets()) out.push_back(p->cmd);
        return out;
    }
    static bool shown(ThreeCardsScene* s, const char* name) {
        eng::Node* n = s->findNode(name);
        return n && n->isVisible();
    }
    static bool enabled(ThreeCardsScene* s, int id) {
        eng::ui::Widget* b = s->getButton(id);
        return b && b->isTouchEnabled() && b->isBright();
    }
};

TEST_F(ThreeCardsSceneTest, PlayersAreDrawnOnThePanelsAfterTheOwnSeatAndBadSeatsAreSkipped) {
    ThreeCardsScene* s = enter(3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTag(), SceneTag::kThreeCards);
    // Seats 4, 5, 1, 2 land on panels 0..3; a record at the own seat, outside 1..5 or of the
    // player himself is skipped; a repeated id replaces the earlier entry.
    seat({{11, 4}, {12, 5}, {13, 1}, {14, 2}, {15, 3}, {16, 6}, {kSelf, 1}, {11, 4}});
    ASSERT_EQ(s->getPlayers().size(), 4u);
    const uint32_t byPanel[] = {11, 12, 13, 14};
    for (int t = 0; t < 4; ++t) {
        ZJHPlayerUI* w = s->getSeatWidget(t);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << t;
        EXPECT_EQ(s->getPlayers().at(byPanel[t]).widget, w);
        EXPECT_EQ(w->getBornId(), 9000 + byPanel[t]);
    }
    EXPECT_EQ(s->getPosXByObjectId(13), 1);
    EXPECT_EQ(s->getPosXByObjectId(kSelf), 3);
    EXPECT_EQ(s->getPosXByObjectId(15), ThreeCardsScene::kNoSeat);

    // A leave for the player whose kick button shows hides the kick panel; another's does not.
    s->getSeatWidget(1)->onTouch(s->getSeatWidget(1));
    ASSERT_TRUE(shown(s, "Panel_kick"));
    auto leave = [&](uint32_t id) {
        auto p = packet(206);
        auto& body = p.Body<CSProto::CMD_NTF_LEAVEVIEWSC>();
        body.objects[0].objId = id;
        body.objects.count = 1;
        inject(p);
    };
    leave(11);
    EXPECT_TRUE(shown(s, "Panel_kick"));
    leave(12);
    EXPECT_FALSE(shown(s, "Panel_kick"));
    EXPECT_FALSE(s->getSeatWidget(1)->isVisible());
    EXPECT_EQ(s->getPlayers().size(), 2u);
}

TEST_F(ThreeCardsSceneTest, TheDealGoesRoundTheTableAndEndsOnePointThreeFiveSecondsAfterItStarts) {
    ThreeCardsScene* s = enter(2);
    seat({{21, 4}, {22, 1}});
    allData({{kSelf, 3, 0, 0, 0}, {21, 3, 0, 0, 0}, {22, 3, 0, 0, 0}});
    s->reset();
    effects();
    handStart(2);
    EXPECT_EQ(s->getPhase(), 3);
    runSeconds(0.7, 0.05f);
    ASSERT_TRUE(s->isDealing());
    std::vector<CardUI*> mine = s->getOwnCards();
    ASSERT_EQ(mine.size(), 3u);
    runSeconds(1.3, 0.05f);
    EXPECT_TRUE(s->isDealing());
    EXPECT_EQ(s->getPhase(), 3);
    runSeconds(0.05, 0.05f);
    runFrames(1, 0.f);
    EXPECT_FALSE(s->isDealing());
    EXPECT_EQ(s->getPhase(), 4);
    EXPECT_TRUE(s->isHandRunning());
    const auto played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/fp.ogg"), 9);
    // Every card rests where the layout put it.
    for (CardUI* card : mine) EXPECT_NEAR(card->getPositionX(), card->getTag() * 40.f, 0.01f);
}

TEST_F(ThreeCardsSceneTest,
       TheOwnTimerStartsFromWhatIsLeftAfterTheRecordsAgeAndWarnsFiveSecondsBeforeTheEnd) {
    ThreeCardsScene* s = enter(2);
    allData({{kSelf, 3, 0, 15, 20}});
    tableUpdate(2, 1, 2);
    ASSERT_EQ(s->getPhase(), 4);
    eng::Clock::advance(3.0);
    effects();
    s->setActivePlayer(2, 15, 20, false);
    EXPECT_TRUE(s->isOwnTimerShown());
    EXPECT_NEAR(s->getOwnTimerPercent(), 12.f * 100.f / 17.f, 0.01f);
    runSeconds(6.9, 0.1f);
    auto played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/wait_time_tip.ogg"), 0);
    runSeconds(0.2, 0.1f);
    played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/wait_time_tip.ogg"), 1);
    runSeconds(5.0, 0.1f);
    EXPECT_NEAR(s->getOwnTimerPercent(), 0.f, 0.01f);

    // The same seat again keeps the bar and restarts its run-down; a total of 0 shows empty.
    s->setActivePlayer(2, 10, 20, false);
    EXPECT_NEAR(s->getOwnTimerPercent(), 0.f, 0.01f);
    s->setActivePlayer(-1, 0, 0, true);
    s->setActivePlayer(2, 10, 0, true);
    EXPECT_FLOAT_EQ(s->getOwnTimerPercent(), 0.f);
}

TEST_F(ThreeCardsSceneTest, TheSeatTimerRunsItsRingsAndBlinksTheWarningForTheLastFiveSeconds) {
    ThreeCardsScene* s = enter(1);
    ZJHPlayerUI* w = s->getSeatWidget(0);
    w->setCountDown(12, 20, false);
    EXPECT_FLOAT_EQ(w->getRingPercent(), 60.f);
    EXPECT_FALSE(w->isWarningShown());
    runSeconds(7.05, 0.05f);
    EXPECT_TRUE(w->isWarningShown());
    w->setCountDown(3, 20, false);
    EXPECT_TRUE(w->isWarningShown());
    w->setCountDown(0, 0, false);
    EXPECT_FALSE(w->areRingsShown());
    EXPECT_EQ(w->getNumberOfRunningActions(), 0u);
}

TEST_F(ThreeCardsSceneTest, OwnStatusesShowTheirControlsAndAnUpdateNeverSaysNotReady) {
    ThreeCardsScene* s = enter(2);
    struct Case {
        uint8_t state;
        bool wait, top, ops, ready, mark;
    };
    const Case cases[] = {
        {0, true, true, false, false, false},
        {1, false, false, false, true, false},
        {2, false, false, false, false, true},
        {3, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        allData({{kSelf, c.state, 0, 0, 0}});
        EXPECT_EQ(s->getStatus(), c.state);
        EXPECT_EQ(shown(s, "Label_waitnextmatch"), c.wait) << int(c.state);
        EXPECT_EQ(shown(s, "Label_bettotaltop"), c.top) << int(c.state);
        EXPECT_EQ(shown(s, "Button_zjh_genzhu"), c.ops) << int(c.state);
        EXPECT_EQ(shown(s, "Button_zjh_auto"), c.ops) << int(c.state);
        EXPECT_EQ(shown(s, "Button_zjh_ready"), c.ready) << int(c.state);
        EXPECT_EQ(shown(s, "Image_ready"), c.mark) << int(c.state);
        EXPECT_TRUE(shown(s, "Button_zjh_chat"));
        EXPECT_FALSE(shown(s, "Button_zjh_jinzhi"));
    }
    allData({{kSelf, 2, 0, 0, 0}});
    update({{kSelf, 1, 0, 0, 0}});
    EXPECT_EQ(s->getStatus(), ThreeCardsScene::kReady);
    EXPECT_TRUE(shown(s, "Image_ready"));
}

TEST_F(ThreeCardsSceneTest, AFoldOnTheOwnTurnStopsTheTimersAndShowsTheTurnAgainAfterPointEightSeconds) {
    ThreeCardsScene* s = enter(2);
    seat({{31, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    tableUpdate(2, 1, 2);
    s->setActivePlayer(2, 10, 20, true);
    ASSERT_TRUE(s->isOwnTimerShown());
    update({{kSelf, 3, 0x02, 0, 20}});
    EXPECT_TRUE(s->isActiveOutDuringTurn());
    EXPECT_FALSE(s->isOwnTimerShown());
    tableUpdate(2, 1, 3);
    runSeconds(0.75, 0.05f);
    EXPECT_TRUE(s->isActiveOutDuringTurn());
    runSeconds(0.1, 0.05f);
    EXPECT_FALSE(s->isActiveOutDuringTurn());
    // The turn is shown for whoever has it then.
    EXPECT_TRUE(s->getSeatWidget(0)->areRingsShown());
}

TEST_F(ThreeCardsSceneTest, PressingFoldSendsItAndHoldsEveryActionButtonForUpToThreeSeconds) {
    ThreeCardsScene* s = enter(2);
    seat({{31, 3}});
    allData({{kSelf, 3, 0, 10, 20}, {31, 3, 0, 10, 20}});
    tableUpdate(2, 4, 2);
    handStart(2);
    runSeconds(2.2, 0.05f);
    ASSERT_TRUE(s->isHandRunning());
    tableUpdate(2, 4, 2);
    EXPECT_TRUE(enabled(s, 2));
    EXPECT_TRUE(enabled(s, 6));
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(s->getButton(6)));
    EXPECT_EQ(sentCmds(), std::vector<int>{1513});
    for (int id = 2; id <= 6; ++id) EXPECT_FALSE(enabled(s, id)) << id;
    runSeconds(2.9, 0.1f);
    EXPECT_FALSE(enabled(s, 6));
    runSeconds(0.2, 0.1f);
    EXPECT_TRUE(enabled(s, 6));
    // A call goes out as a bet of kind 0.
    ASSERT_TRUE(eng::ui::simulateClick(s->getButton(2)));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1511);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_BETCS>().kind, 0);
}

TEST_F(ThreeCardsSceneTest, ConsecutiveCallsPlayRisingSoundsAndARaiseStartsAgain) {
    ThreeCardsScene* s = enter(2);
    seat({{41, 4}});
    effects();
    auto follow = [&] {
        for (const std::string& e : effects())
            if (e.rfind("music/f_follow", 0) == 0 || e == "music/f_add.ogg") return e;
        return std::string();
    };
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow1.ogg");
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow2.ogg");
    bet(41, false);
    bet(41, false);
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow3.ogg");
    EXPECT_EQ(s->getCallTimes(41), 5);
    effects();
    bet(41, true);
    EXPECT_EQ(follow(), "music/f_add.ogg");
    bet(41, false);
    EXPECT_EQ(follow(), "music/f_follow1.ogg");
    // A bettor not seated counts nothing and flies no chips.
    const size_t chips = s->findNode("Panel_counterarea")->getChildrenCount();
    bet(77, false);
    EXPECT_EQ(s->findNode("Panel_counterarea")->getChildrenCount(), chips);
    EXPECT_EQ(s->getCallTimes(77), 0);
}

TEST_F(ThreeCardsSceneTest, CompareOpensOnlyFromRoundFourAndTwoOpponentsAskForAChoice) {
    ThreeCardsScene* s = enter(2);
    seat({{51, 3}, {52, 4}});
    allData({{kSelf, 3, 0, 10, 20}, {51, 3, 0, 10, 20}, {52, 3, 0, 10, 20}});
    tableUpdate(2, 3, 2);
    EXPECT_FALSE(enabled(s, 5));
    tableUpdate(2, 4, 2);
    EXPECT_TRUE(enabled(s, 5));
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(s->getButton(5)));
    EXPECT_EQ(s->getStatus(), ThreeCardsScene::kChoosing);
    EXPECT_TRUE(s->getSeatWidget(0)->findNode("Panel_select")->isVisible());
    EXPECT_TRUE(sentPackets().empty());
    s->getSeatWidget(1)->onSelect();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1514);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_COMPARECS>().target, 52u);
}

TEST_F(ThreeCardsSceneTest, APrivateRaiseStartsAtTheStakeForLookedCardsAndRefusesMoreThanTheCoins) {
    DataManager::getInstance()->setCoin(250);
    ThreeCardsScene* s = enter(2, 704, "123456");
    EXPECT_TRUE(s->isPrivate());
    EXPECT_TRUE(shown(s, "Panel_tips"));
    EXPECT_TRUE(shown(s, "Label_roomid1"));
    allData({{kSelf, 3, 0x01, 10, 20}});
    s->showRaiseUI();
    EXPECT_EQ(s->getPendingRaise(), 200);
    eng::Node* chip = s->findNode("Button_chip_500");
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(chip)));
    EXPECT_EQ(s->getPendingRaise(), 200);
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(
        s->findNode("Panel_raisebg_private")->getChildByName("Panel_raise")->getChildByName("Button_bet"))));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_BETCS>().kind, 1);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_BETCS>().amount, 100);
}

TEST_F(ThreeCardsSceneTest, AResultDuringTheVersusShowWaitsAndListsTheOwnRowThenTheWinner) {
    ThreeCardsScene* s = enter(2);
    seat({{61, 3}, {62, 4}});
    allData({{kSelf, 3, 0, 10, 20}, {61, 3, 0, 10, 20}, {62, 3, 0, 10, 20}});
    auto cmp = packet(1514);
    auto& c = cmp.Body<CSProto::CMD_ZJH_DO_COMPARESC>();
    c.tableId = kTable;
    c.challengerWon = 1;
    c.challenger = 61;
    c.challenged = 62;
    inject(cmp);
    ASSERT_TRUE(s->isCompareUIShow());
    auto end = packet(1505);
    auto& e = end.Body<CSProto::CMD_ZJH_END_ONEGAMESC>();
    e.tableId = kTable;
    auto row = [&](int64_t born, const char* name, uint8_t result, int64_t gains) {
        auto& r = e.settlement.rows[e.settlement.rows.count++];
        r.bornId = born;
        r.nickname.Assign(name);
        r.result = result;
        r.coinsWon = gains;
        r.cards.Assign(std::string("\x01\x0e\x35", 3));
    };
    row(9062, "loser", 2, -100);
    row(9061, "winner", 1, 300);
    row(kSelfBorn, "me", 3, -200);
    inject(end);
    EXPECT_EQ(s->getPhase(), 1);
    EXPECT_FALSE(s->isBalanceShown());
    ASSERT_TRUE(stepUntil([&] { return !s->isCompareUIShow(); }, 600, 0.05f));
    runSeconds(0.15, 0.05f);
    EXPECT_TRUE(s->isBalanceShown());
    EXPECT_EQ(s->getBalanceOrder(), (std::vector<std::string>{"me", "winner", "loser"}));
    EXPECT_TRUE(shown(s, "Panel_fail"));
    EXPECT_FALSE(shown(s, "Panel_win"));
    eng::Node* items = s->findNode("Panel_items");
    auto gains = dynamic_cast<eng::ui::Text*>(
        NodeHelper::GetChildByNameRecursion(items->getChildren()[1], "Label_itemgains"));
    ASSERT_NE(gains, nullptr);
    EXPECT_EQ(gains->getString().substr(0, 1), "+");
    EXPECT_TRUE(
        NodeHelper::GetChildByNameRecursion(items->getChildren()[0], "Image_itemdiscard")->isVisible());
    EXPECT_FALSE(items->getChildren()[3]->isVisible());
    // A touch before 1 s does nothing; the close button closes, the pot flies and the table resets.
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(s->findNode("Panel_balance"))));
    EXPECT_TRUE(s->isBalanceShown());
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(s->findNode("Button_closebalance"))));
    EXPECT_FALSE(s->isBalanceShown());
    runSeconds(0.6, 0.05f);
    EXPECT_EQ(s->getPotTotal(), 0);
    EXPECT_FALSE(s->isHandRunning());
}

TEST_F(ThreeCardsSceneTest, PacketsOfAnotherTableAreIgnored) {
    ThreeCardsScene* s = enter(2);
    tableUpdate(1, 3, 4, kTable + 1, 900);
    EXPECT_EQ(s->getPhase(), 1);
    EXPECT_EQ(s->getCurRound(), 0u);
    allData({{kSelf, 3, 0, 0, 0}}, kTable + 1);
    EXPECT_EQ(s->getSelfState(), 0);
    auto view = packet(1517);
    auto& v = view.Body<CSProto::CMD_ZJH_DO_VIEWCARDSC>();
    v.tableId = kTable + 1;
    v.cards.Assign(std::string("\x01\x02\x03", 3));
    inject(view);
    for (CardUI* card : s->getOwnCards()) EXPECT_EQ(card->getCardByte(), 0);
    // The own table's look turns the own cards to their faces; a byte outside the deck shows a back.
    v.tableId = kTable;
    v.cards.Assign(std::string("\x01\x63\x36", 3));
    inject(view);
    runSeconds(0.6, 0.05f);
    std::vector<CardUI*> cards = s->getOwnCards();
    ASSERT_EQ(cards.size(), 3u);
    std::sort(cards.begin(), cards.end(), [](CardUI* a, CardUI* b) { return a->getTag() < b->getTag(); });
    EXPECT_TRUE(cards[0]->isFrontShown());
    EXPECT_EQ(cards[0]->getChildByTag(CardUI::kFaceTag)->getName(), "Panel_d2");
    EXPECT_EQ(cards[1]->getChildByTag(CardUI::kFaceTag)->getName(), "Panel_back");
    EXPECT_EQ(cards[2]->getChildByTag(CardUI::kFaceTag)->getName(), "Panel_joker_c");
}

TEST_F(ThreeCardsSceneTest, TheEmojiPageLaysFourteenPicturesInRowsOfSixSixAndTwo) {
    ThreeCardsScene* s = enter(2);
    eng::Node* page = s->findNode("Panel_chat_data_2");
    ASSERT_NE(page, nullptr);
    std::map<float, int> rows;
    int count = 0;
    for (eng::Node* child : page->getChildren())
        if (child->getName() == "Image_emoji") {
            ++rows[child->getPositionY()];
            ++count;
            const int column = (child->getTag() - 1) % 6;
            EXPECT_FLOAT_EQ(child->getPositionX(), column * child->getContentSize().width + 60)
                << child->getTag();
        }
    EXPECT_EQ(count, 14);
    std::vector<int> perRow;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) perRow.push_back(it->second);
    EXPECT_EQ(perRow, (std::vector<int>{6, 6, 2}));
    // Touching one sends the emoji text for its number and closes the frame.
    s->showChatFrame();
    sentPackets();
    for (eng::Node* child : page->getChildren())
        if (child->getTag() == 14 && child->getName() == "Image_emoji") {
            s->selectChatTab(2);
            ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(child)));
        }
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 904);
    const auto& chat = sent[0]->Body<CSProto::CMD_CHATCS>();
    EXPECT_EQ(std::string(chat.text.View()).substr(0, 2), std::string("\x02\x0f", 2));
    EXPECT_FALSE(shown(s, "Panel_chat"));
}

TEST_F(ThreeCardsSceneTest, TheChatRecordKeepsTheNewestTwentyFiveAndTheOwnEchoEmptiesTheInput) {
    ThreeCardsScene* s = enter(2);
    seat({{71, 4}});
    auto chat = [&](uint32_t sender, const std::string& text, bool own) {
        auto p = packet(904);
        auto& c = p.Body<CSProto::CMD_CHATSC>();
        c.tableLine = 1;
        c.senderObjId = sender;
        c.ownLine = own ? 1 : 0;
        c.name.Assign("n" + std::to_string(sender));
        c.text.Assign(text);
        inject(p);
    };
    for (int i = 1; i <= 26; ++i) chat(71, zjh::encodeText("line " + std::to_string(i)), false);
    ASSERT_EQ(s->getChatRecordCount(), 25u);
    auto record = s->getChatRecord();
    EXPECT_EQ(record.front().second, "line 26");
    EXPECT_EQ(record.back().second, "line 2");
    // Emoji, phrases, unknown kinds and short texts add no row.
    chat(71, zjh::encodeEmoji(3), false);
    chat(71, zjh::encodePhrase(1), false);
    chat(71, std::string("\x09zz", 3), false);
    chat(71, std::string("\x03", 1), false);
    EXPECT_EQ(s->getChatRecord().front().second, "line 26");
    // The own free text: typed, sent, echoed.
    auto* field = dynamic_cast<eng::ui::TextField*>(s->findNode("TextField_chat_input"));
    ASSERT_NE(field, nullptr);
    field->setString("hello");
    sentPackets();
    s->sendChatInput();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0]->Body<CSProto::CMD_CHATCS>().text.View()).substr(0, 6), "\x03hello");
    EXPECT_EQ(field->getString(), "hello");
    chat(kSelf, zjh::encodeText("hello"), true);
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(s->getChatRecord().front(), (std::pair<bool, std::string>{true, "hello"}));
    // An empty input sends nothing.
    s->sendChatInput();
    EXPECT_TRUE(sentPackets().empty());
}

TEST_F(ThreeCardsSceneTest, BannerNoticesShowOneAfterAnotherThreeSecondsEach) {
    ThreeCardsScene* s = enter(2);
    for (int i = 0; i < 3; ++i) {
        auto p = packet(904);
        auto& c = p.Body<CSProto::CMD_CHATSC>();
        c.tableLine = 0;
        c.channel = 3;
        c.text.Assign("notice " + std::to_string(i));
        inject(p);
    }
    auto p = packet(904);
    p.Body<CSProto::CMD_CHATSC>().channel = 2;  // not a banner channel
    inject(p);
    EXPECT_TRUE(s->isBannerBusy());
    EXPECT_EQ(s->getBannerQueueSize(), 2u);
    runSeconds(3.05, 0.05f);
    EXPECT_EQ(s->getBannerQueueSize(), 1u);
    runSeconds(3.0, 0.05f);
    EXPECT_EQ(s->getBannerQueueSize(), 0u);
    EXPECT_TRUE(s->isBannerBusy());
    runSeconds(3.0, 0.05f);
    EXPECT_FALSE(s->isBannerBusy());
    EXPECT_FALSE(shown(s, "Panel_msgbanner"));
}

TEST_F(ThreeCardsSceneTest, SeatMarksCardsAndChipsBehaveOnceEach) {
    ThreeCardsScene* s = enter(2);
    seat({{81, 3}});
    ZJHPlayerUI* w = s->getSeatWidget(0);
    effects();
    w->check();
    w->check();
    auto played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/f_watch.ogg"), 1);
    EXPECT_TRUE(w->isLooked());
    EXPECT_TRUE(w->discard(false));
    EXPECT_FALSE(w->discard(false));
    EXPECT_TRUE(w->isLooked());
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(w->getCardGroup()->getChildByName("Image_discard")->isVisible());
    w->setPlayerPortait("a.png");
    EXPECT_TRUE(w->isPortraitSet());
    w->reset();
    EXPECT_FALSE(w->isPortraitSet());
    EXPECT_FALSE(w->isLooked());

    // A card turns from its face to its back when the face shows.
    CardUI* card = CardUI::create();
    ASSERT_NE(card, nullptr);
    s->addChild(card);
    card->setCard(14);
    card->showFront();
    card->turnover();
    runSeconds(0.55, 0.05f);
    EXPECT_FALSE(card->isFrontShown());
    EXPECT_TRUE(card->getChildByTag(CardUI::kBackTag)->isVisible());

    // Three chips of one value: a picture and two clones in the chip area; an unknown value flies none.
    eng::Node* area = s->findNode("Panel_counterarea");
    const size_t before = area->getChildrenCount();
    s->betCoin(81, 200, 3);
    EXPECT_EQ(area->getChildrenCount(), before + 3);
    s->betCoin(81, 333, 2);
    s->betCoin(kSelf, 200, 0);
    EXPECT_EQ(area->getChildrenCount(), before + 3);
    // The pot flies to the winner: the chips go, the landing areas stay.
    s->showPlayerWinCoinAnim(9081, nullptr);
    runSeconds(0.6, 0.05f);
    EXPECT_EQ(area->getChildrenCount(), before);
}

TEST_F(ThreeCardsSceneTest, AKickAnswerAskingForConfirmationResendsTheKickConfirmed) {
    ThreeCardsScene* s = enter(2);
    seat({{91, 3}});
    s->getSeatWidget(0)->onTouch(s->getSeatWidget(0));
    ASSERT_TRUE(shown(s, "Panel_kick"));
    eng::Node* kick = s->findNode("Panel_kick")->getChildByTag(0);
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(kick, "Button_kick"))));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1518);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_KICKPLAYERCS>().player, 9091);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_KICKPLAYERCS>().confirm, 0);
    auto answer = packet(1518);
    auto& a = answer.Body<CSProto::CMD_ZJH_DO_KICKPLAYERSC>();
    a.result = 0;
    a.notice.Assign("kick him for 100 diamonds?");
    a.player = 9091;
    inject(answer);
    EXPECT_FALSE(shown(s, "Panel_kick"));
    MsgBoxUI* box = nullptr;
    for (eng::Node* child : s->getChildren())
        if (auto* b = dynamic_cast<MsgBoxUI*>(child)) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRichContent(), "kick him for 100 diamonds?");
    box->pressButton(MsgBoxUI::kOk);
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ZJH_DO_KICKPLAYERCS>().confirm, 1);
}

}  // namespace
