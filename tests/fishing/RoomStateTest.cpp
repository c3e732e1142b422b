// The room state as the server messages drive it: the player's record, the seats, kills, other
// players' shots, joins and leaves, the scene-state machine and the treasure round.
#include <gtest/gtest.h>

#include "engine/Label.h"

#include <rapidjson/document.h>

#include <cmath>

#include "FishingFixture.h"
#include "core/AccountKey.h"
#include "fishing/net/PostOffice.h"
#include "fishing/net/PostOfficeCB.h"
#include "fishing/play/Bullet.h"
#include "fishing/play/Fish.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Rewards.h"
#include "fishing/state/StateControl.h"

namespace fishing::test {
namespace {

// Feeds server messages to the room as JSON text and checks the state they leave. A message goes
// through one of two DealMessage functions, which change GameCenter and SystemConst and reach the
// layers through pointers stored there. Some effects are complete when the call returns; others
// set a scene state that waits for the next StateControl::step(), which the tests call by hand.
// Entering a room therefore has a fixed order: player, room, seats, then one step in state 1.
rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    EXPECT_FALSE(d.HasParseError()) << text;
    return d;
}

// Handles the message at once on the calling thread, with no queue between, so the state can be
// checked on the next line.
void deal(const std::string& text) {
    POSTOFFICE::DealMessage(json(text));
}

// The treasure round's messages have a dispatcher of their own; a cb_ message belongs here and not
// in deal().
void dealCB(const std::string& text) {
    POSTOFFICECB::DealMessage(json(text));
}

const char* kPlayer =
    R"({"type":"get_user_info","user_id":"u1","bullet":"5000","ship_number":"0","qtbullet":"2","bybullet":"1"})";
// The member suffix counts from 1 and ship_number from 0, so bullet3 and user_id3 describe the
// player at seat 2.
const char* kSeats =
    R"({"type":"get_users_from_ship","bullet1":"5000","ship_number1":"0","user_id1":"u1","user_name1":"me","pearls1":"0","ex1":"0","cb_status1":"0",)"
    R"("bullet3":"3000","ship_number3":"2","user_id3":"u3","user_name3":"cat","pearls3":"4","ex3":"2","cb_status3":"1"})";

// A running scene holding the play layers, registered as the play scene registers them.
class RoomStateTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        // Portrait matters to the tests below: the gun's turn is worked out differently in a
        // landscape window.
        director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
        scene = runScene();
        fish = FishLayer::create();
        user = UserLayer::create();
        effect = EffectLayer::create();
        touch = TouchLayer::create();
        for (eng::Node* n : std::initializer_list<eng::Node*>{fish, user, effect, touch}) scene->addChild(n);
        GameCenter* gc = GameCenter::getInstance();
        gc->init();
        // The message handlers find the layers through these pointers and not by searching the
        // scene, so adding a layer to the scene is not enough.
        gc->m_fishLayer = fish;
        gc->m_userLayer = user;
        gc->m_effectLayer = effect;
        SystemConst* sc = SystemConst::getInstance();
        sc->m_userLayer = user;
        sc->m_effectLayer = effect;
        sc->m_touchLayer = touch;
        sc->loadSettings();
        // refresh_dragon builds its fish from this table; a route missing from it adds no fish.
        sc->m_routeTable = eng::readPlistFile("res/fish/new_points.plist");
    }
    // The player, the room and the seats, then the seat set-up of state 1.
    void enterRoom() {
        // Seat set-up waits for what these three messages bring. The state and its pending flag
        // are then set by hand, and the step that follows does the set-up.
        deal(kPlayer);
        deal(R"({"type":"into_ship","status":1,"scene":"1","guess_pearl_limit":"0","user_id":"u1"})");
        GameCenter::getInstance()->m_sceneNumber = 1;
        deal(kSeats);
        GameCenter::getInstance()->m_sceneState = 1;
        SystemConst::getInstance()->m_sceneStatePending = true;
        StateControl::step();
        GameCenter::getInstance()->m_inPlayScene = true;
    }
    // Dereferences without a check: i must be 0 to 3 and the seats must exist, which SetUp's
    // init() sees to.
    _tRoomUser& seat(int i) { return *GameCenter::getInstance()->m_seats[i]; }

    eng::Scene* scene = nullptr;
    FishLayer* fish = nullptr;
    UserLayer* user = nullptr;
    EffectLayer* effect = nullptr;
    TouchLayer* touch = nullptr;
};

TEST_F(RoomStateTest, SeatSetUpWaitsForTheThreeFlagsThenFillsTheSeats) {
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    gc->m_sceneState = 1;
    sc->m_sceneStatePending = true;
    StateControl::step();
    deal(kPlayer);  // user-information flag; sends into_ship, which marks the room as requested
    gc->m_roomRequested = false;
    StateControl::step();
    // A step that finds something missing leaves the state and the pending flag alone, so the
    // set-up is simply tried again on the next step.
    EXPECT_EQ(gc->m_sceneState, 1);
    deal(R"({"type":"into_ship","status":1,"scene":"1","user_id":"u1"})");
    StateControl::step();
    EXPECT_EQ(gc->m_sceneState, 1);
    EXPECT_TRUE(sc->m_sceneStatePending);
    deal(kSeats);
    StateControl::step();
    // -1 is the resting state. The pending flag falls with it, and later steps do not set the
    // seats up again.
    EXPECT_EQ(gc->m_sceneState, -1);
    EXPECT_FALSE(sc->m_sceneStatePending);
    EXPECT_EQ(seat(0).userId, "u1");
    EXPECT_EQ(seat(2).userId, "u3");
    EXPECT_EQ(seat(2).balance, 3000);
    EXPECT_EQ(seat(2).pearls, 4);
    ASSERT_NE(seat(2).bettingMarker, nullptr);
    EXPECT_TRUE(seat(2).bettingMarker->isVisible());
    // No stored gun value in the list: the first one.
    EXPECT_EQ(seat(0).seatBox->getGunIndex(), 0);
    EXPECT_EQ(seat(0).seatBox->getGunValue(), 1);
    EXPECT_EQ(gc->m_curBulletValue, 1);
    EXPECT_EQ(gc->m_mainGunColour, "red");
    // Kind 1 is read from the player's qtbullet, "2" here. The record has no entry for kind 3,
    // which counts as 0.
    EXPECT_EQ(gc->getYuLeiKuCun(1), 2);
    EXPECT_EQ(gc->getYuLeiKuCun(3), 0);
    // This into_ship carried no guess_pearl_limit, so the limit is the default.
    EXPECT_EQ(gc->getGuessPearLimit(), 1000);
    EXPECT_EQ(getAccountKey("buyu_lastgunvalue"), "_buyu_lastgunvalue");
}

TEST_F(RoomStateTest, SeatListIsPositionalByPresenceAndTheTopBoardOrdersByAmount) {
    rapidjson::Document list;
    // Suffixes 1 and 3 are present and 2 is not, so the list has two entries and suffix 3 lands at
    // index 1. An index in this list is not a seat number; the seat comes from ship_number.
    POSTOFFICE::splitMsgGetUsersFromShip(list,
                                         json(R"({"bullet1":"1","user_id1":"a","bullet3":"3","ex3":7})"));
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_STREQ(list[1]["bullet"].GetString(), "3");
    EXPECT_STREQ(list[1]["ex"].GetString(), "");  // not a text: empty
    // Only two members were given for this entry; the rest are filled in, so readers find the same
    // set in both entries.
    EXPECT_EQ(list[0].MemberCount(), 13u);

    effect->m_topBoard = TopsLayer::create();
    effect->addChild(effect->m_topBoard);
    GameCenter::getInstance()->m_roomRequested = true;
    // Splits to a with 5 and b with 20: the empty piece and c, which has no amount, are dropped.
    // The order is by number, since as text "5" would come before "20" in a falling order.
    deal(R"({"type":"top_board","content":"a|5,,b|20,c"})");
    const rapidjson::Document& board = GameCenter::getInstance()->m_topBoard;
    ASSERT_EQ(board.Size(), 2u);
    EXPECT_STREQ(board[0]["name"].GetString(), "b");
    EXPECT_STREQ(board[1]["num"].GetString(), "5");
    EXPECT_EQ(effect->m_topBoard->nameLabel(0)->getString(), "1.b");
    EXPECT_EQ(effect->m_topBoard->amountLabel(1)->getString(), "5金币");
}

TEST_F(RoomStateTest, KillsPayTheMainPlayerAndUnknownFishChangeNothing) {
    enterRoom();
    // The route "nope" is not in the table, so its id f3 gets no fish and two remain.
    deal(R"({"type":"refresh_dragon","scene":"1","types":"r1,r2,nope","ids":"f1,f2,f3"})");
    EXPECT_EQ(fish->fish().size(), 2u);
    // The kill names a fish that is not there: no payment and no reward picture, even though the
    // user is the main player.
    deal(R"({"type":"fish_dead","user_id":"u1","fish_id":"zz","coin":"200","real_coin":"100"})");
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), 5000);
    EXPECT_EQ(effect->lastReward().coins, 0);
    // The two amounts have different uses. coin is paid and shown, 5000 + 200 = 5200, while
    // real_coin picks the number of coins in the picture: 100 gives 5.
    deal(R"({"type":"fish_dead","user_id":"u1","fish_id":"f1","coin":"200","real_coin":"100","ex":"1"})");
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), 5200);
    EXPECT_EQ(seat(0).infoBox->getCoinCount(), 5200);
    EXPECT_EQ(effect->lastReward().label, ":200");
    EXPECT_EQ(effect->lastReward().coins, 5);
    EXPECT_EQ(effect->lastReward().position, 0);
    ASSERT_NE(effect->bigCoinLabel(), nullptr);
    EXPECT_EQ(effect->bigCoinLabel()->getString(), ":200");
    size_t tokens = 0;
    for (eng::Node* child : effect->getChildren()) tokens += dynamic_cast<EX*>(child) ? 1 : 0;
    EXPECT_EQ(tokens, 1u);
    EXPECT_EQ(seat(0).ex, 1);
    deal(R"({"type":"fish_dead","user_id":"u3","fish_id":"f2","coin":"50","real_coin":"5"})");
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), 5200);  // another player's kill
    // An unknown user and a fish that is already dying together; the message must pass without
    // effect.
    deal(R"({"type":"fish_dead","user_id":"nobody","fish_id":"f2","coin":"50"})");
    // Both are dying (or already gone, when no death frames are loaded); the map keeps their ids.
    for (const char* id : {"f1", "f2"}) {
        // The id can outlive its fish, so find() may give null here, and the cast of a null
        // pointer stays null.
        auto* f = static_cast<Fish*>(fish->find(id));
        EXPECT_TRUE(!f || f->isDead()) << id;
    }
    EXPECT_EQ(fish->fish().size(), 2u);
}

TEST_F(RoomStateTest, OnlyTheBigMultiplesShowTheBigCoinAndEachReplacesTheLast) {
    enterRoom();
    // The big coin goes with particular multiples and not with a range: 100 and 200 show it, 150
    // between them does not, and neither does 501, just past the last one.
    const struct {
        int real;
        bool big;
    } cases[] = {{5, false},  {79, false}, {80, true},  {100, true}, {150, false},
                 {200, true}, {300, true}, {500, true}, {501, false}};
    int n = 0;
    eng::Node* last = nullptr;
    for (const auto& c : cases) {
        // A kill uses up its fish, so each case brings in a new one under a new id.
        const std::string id = "k" + std::to_string(++n);
        deal(R"({"type":"refresh_dragon","scene":"1","types":"r1","ids":")" + id + "\"}");
        eng::Node* before = effect->m_bigCoin;
        deal(R"({"type":"fish_dead","user_id":"u3","fish_id":")" + id + R"(","coin":"10","real_coin":")" +
             std::to_string(c.real) + "\"}");
        EXPECT_EQ(effect->lastReward().label, ":10") << c.real;
        EXPECT_EQ(effect->lastReward().coins, SystemConst::getCount(c.real)) << c.real;
        // Comparing addresses works because the earlier big coin is retained below: its memory
        // cannot be handed to the new one.
        EXPECT_EQ(effect->m_bigCoin != before, c.big) << c.real;
        if (!c.big) continue;
        ASSERT_NE(effect->m_bigCoin, nullptr);
        if (last) {
            EXPECT_EQ(last->getParent(), nullptr) << "the earlier big coin is removed";
            // Pairs with the retain at the end of the turn that showed this coin; the last one
            // left is released after the loop.
            last->release();
        }
        last = effect->m_bigCoin;
        last->retain();  // kept alive to look at once it is replaced
    }
    // A torpedo's big coin takes the place of a kill's.
    ASSERT_NE(last, nullptr);
    GameCenter::getInstance()->onYuLeiExplore(2, 700);
    EXPECT_EQ(last->getParent(), nullptr);
    last->release();
    EXPECT_EQ(effect->bigCoinLabel()->getString(), ":700");
    // A kind of -1 is ignored, so the label still shows the 700 of the call before.
    GameCenter::getInstance()->onYuLeiExplore(-1, 800);
    EXPECT_EQ(effect->bigCoinLabel()->getString(), ":700");
}

TEST_F(RoomStateTest, OtherPlayersShotsTurnByTheSeatPair) {
    enterRoom();
    // Seat 2 faces the main seat 0: gun and bullet both at pi - d before the quarter turn.
    deal(
        R"({"type":"other_shoot_own_ship","user_id":"u3","direction":"0.5","bullet_type":"20","bullet_id":"b7"})");
    // With d = 0.5 this is pi - 0.5 - pi/2, about 1.071 radians or 61.35 degrees; the gun's
    // rotation is the negative of that, since node rotation counts clockwise.
    const float expected = static_cast<float>(M_PI) - 0.5f - static_cast<float>(M_PI) / 2;
    // A portrait window: the gun turns by -d degrees.
    EXPECT_NEAR(seat(2).seatBox->getNowGunSprite()->getRotation(), -expected * 57.29578f, 1e-3f);
    // Searches the touch layer anew on each call, so the later count sees bullets added in
    // between.
    auto bullets = [&] {
        std::vector<Bullet*> out;
        for (eng::Node* child : touch->getChildren())
            if (auto* b = dynamic_cast<Bullet*>(child)) out.push_back(b);
        return out;
    };
    ASSERT_EQ(bullets().size(), 1u);
    Bullet* bullet = bullets().front();
    EXPECT_EQ(bullet->bulletId(), "b7");
    EXPECT_EQ(bullet->colour(), "yellow");
    EXPECT_FALSE(bullet->isMine());
    EXPECT_TRUE(bullet->isFlying());
    EXPECT_NEAR(bullet->angle(), expected, 1e-5f);
    // The gun takes its value from the shot's bullet_type, so another player's gun follows what
    // that player fires.
    EXPECT_EQ(seat(2).seatBox->getGunValue(), 20);
    // A message about the main player's own id adds no bullet, and the count stays at 1.
    deal(R"({"type":"other_shoot_own_ship","user_id":"u1","direction":"0.5","bullet_type":"20"})");
    EXPECT_EQ(bullets().size(), 1u);  // the main player's own shot
}

TEST_F(RoomStateTest, ServerIndexesOutOfRangeAreIgnored) {
    enterRoom();
    // ship_number picks one of four seats, so 9 and -1 have to be refused before they are used as
    // an index.
    deal(R"({"type":"other_into_own_ship","ship_number":"9","user_id":"u9"})");
    deal(R"({"type":"other_into_own_ship","ship_number":"-1","user_id":"u9"})");
    for (int i = 0; i < 4; ++i) EXPECT_NE(seat(i).userId, "u9");
    deal(
        R"({"type":"other_into_own_ship","ship_number":"1","user_id":"u9","user_name":"dog","pearls":"1","ex":"0"})");
    EXPECT_EQ(seat(1).userId, "u9");
    EXPECT_TRUE(seat(1).infoBox->isVisible());
    // Leaving clears the id and hides the box, which frees the seat for the next player.
    deal(R"({"type":"other_left_own_ship","user_id":"u9"})");
    EXPECT_EQ(seat(1).userId, "");
    EXPECT_FALSE(seat(1).infoBox->isVisible());
    deal(R"({"type":"recv_explode","explodetype":"7","explodenum":"9"})");
    EXPECT_EQ(GameCenter::getInstance()->getYuLeiKuCun(1), 2);
    // Type 0 in the message is kind 1 in the code. The number replaces the stock instead of adding
    // to it: 2 becomes 9, not 11. Type 7 above matches no kind and changes nothing.
    deal(R"({"type":"recv_explode","explodetype":"0","explodenum":"9"})");
    EXPECT_EQ(GameCenter::getInstance()->getYuLeiKuCun(1), 9);
}

TEST_F(RoomStateTest, RefreshBeforeThePlaySceneAddsNoFishAndReturnsRunNextFrame) {
    // No room has been entered yet; the route is known, so it is the missing play scene that keeps
    // the fish out.
    deal(R"({"type":"refresh_dragon","scene":"-1","types":"r1","ids":"f1"})");
    EXPECT_TRUE(fish->fish().empty());
    enterRoom();
    GameCenter* gc = GameCenter::getInstance();
    gc->m_sceneNumber = 3;
    // The message puts the scene number back to 1 and sets state 0, but the reveal starts on the
    // next step and not inside the handler.
    deal(R"({"type":"dd_end"})");
    EXPECT_EQ(gc->m_sceneNumber, 1);
    EXPECT_EQ(gc->m_sceneState, 0);
    StateControl::step();
    EXPECT_EQ(gc->m_sceneState, -1);
    EXPECT_TRUE(effect->isRevealing());
    // Prize type 3 pays pearls to the named user: seat 2 had 4 and wins 5, giving 9.
    deal(R"({"type":"guess_pearl_step1","prize_type":"3","prize_value":"5","user_id":"u3"})");
    EXPECT_EQ(gc->m_sceneState, 2);
    EXPECT_EQ(seat(2).pearls, 9);
    StateControl::step();
    EXPECT_EQ(gc->m_sceneState, 2);  // no handler: it stays
}

TEST_F(RoomStateTest, AnEmptyBulletListAnEmptySeatListAndAnEmptyHistoryAreHandled) {
    GameCenter* gc = GameCenter::getInstance();
    // With no gun values there is no first one to fall back on, and the current bullet value must
    // become 0 without reading the empty list.
    SystemConst::getInstance()->m_setting._valueList.clear();
    deal(kPlayer);
    deal(R"({"type":"into_ship","status":1,"scene":"1","user_id":"u1"})");
    // No numbered members at all give an empty array and not a null, so the set-up still counts
    // the list as received and finishes.
    deal(R"({"type":"get_users_from_ship"})");
    EXPECT_TRUE(gc->m_seatList.IsArray() && gc->m_seatList.Empty());
    gc->m_sceneState = 1;
    SystemConst::getInstance()->m_sceneStatePending = true;
    StateControl::step();
    EXPECT_EQ(gc->m_sceneState, -1);
    EXPECT_EQ(gc->m_curBulletValue, 0);
    // The player's own id stays off the seats as well: seats are filled from the list, not from
    // the player's record.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seat(i).userId, "");
    // A round result with no history yet: the result is the whole history.
    SystemConst::getInstance()->m_setting.guessBox = true;  // the setting that shows the treasure game
    effect->addGuessButton();
    dealCB(R"({"type":"cb_result","result":"2"})");
    EXPECT_EQ(gc->m_history1, std::vector<int>{2});
    EXPECT_EQ(gc->m_history2, std::vector<int>{2});
}

TEST_F(RoomStateTest, TheTipUpFlagFallsWithItsBoxHoweverTheBoxLeaves) {
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    gc->showTips(3);
    ASSERT_NE(gc->m_tipsLayer, nullptr);
    EXPECT_TRUE(sc->m_tipUp);
    gc->showTips(4);  // one box at a time
    EXPECT_EQ(gc->m_tipsLayer->getTip(), 3);
    // The box itself lowers the flag and clears m_tipsLayer as it leaves its parent. Were that
    // left to the button, a box removed in another way would block all later tips.
    gc->m_tipsLayer->removeFromParent();  // taken off without its button
    EXPECT_FALSE(sc->m_tipUp);
    EXPECT_EQ(gc->m_tipsLayer, nullptr);
    gc->showTips(4);
    ASSERT_NE(gc->m_tipsLayer, nullptr);
    EXPECT_EQ(gc->m_tipsLayer->getTip(), 4);
    // The scene under it goes: the flag goes with it, and the next scene shows its tip.
    director()->replaceScene(eng::Scene::create());
    // replaceScene takes effect on the next frame, and only then does the old scene drop its box.
    runFrames(1);
    EXPECT_FALSE(sc->m_tipUp);
    gc->showTips(6);
    ASSERT_NE(gc->m_tipsLayer, nullptr);
    EXPECT_EQ(gc->m_tipsLayer->getTip(), 6);
    // A box whose button hid it does not clear a later box's flag when it leaves.
    TipsLayer* hidden = TipsLayer::create(false);
    director()->getRunningScene()->addChild(hidden);
    // The box raises the flag here and gives it up in onButton(), though it stays in the scene.
    hidden->holdTipUp();
    hidden->onButton();
    EXPECT_FALSE(sc->m_tipUp);
    gc->m_tipsLayer->removeFromParent();
    gc->showTips(7);
    // The flag now belongs to the box of tip 7. The hidden one has already given up its hold, so
    // its leaving must not lower it.
    hidden->removeFromParent();
    EXPECT_TRUE(sc->m_tipUp);
}

TEST_F(RoomStateTest, AnExchangeAnswerWithoutAUserMatchesNoSeat) {
    GameCenter* gc = GameCenter::getInstance();
    // Before the seats are known the player's seat has no id: an answer without one is not its.
    deal(R"({"type":"exchange","flag":"1"})");
    EXPECT_FALSE(SystemConst::getInstance()->m_tipUp);
    // Read anew on each call, because the answers below may replace the value.
    auto platCoin = [&] { return COMMON::getStrValue(gc->m_roomSettings, "plat_coin"); };
    gc->m_roomSettings.SetObject();
    // The empty id equals the player's seat id as text, as that seat is not filled yet; it must
    // still not count as a match.
    deal(R"({"type":"exchange","user_id":"","flag":"0","plat_coin":"9"})");
    EXPECT_EQ(platCoin(), "");
    enterRoom();
    deal(R"({"type":"exchange","flag":"0","plat_coin":"9"})");
    EXPECT_EQ(platCoin(), "");
    deal(R"({"type":"exchange","user_id":"u3","flag":"0","plat_coin":"9"})");
    EXPECT_EQ(platCoin(), "");
    // The same answer with the player's own id is the first to store plat_coin, which shows that
    // the ones above failed on the user alone.
    deal(R"({"type":"exchange","user_id":"u1","flag":"0","plat_coin":"9"})");
    EXPECT_EQ(platCoin(), "9");
}

TEST_F(RoomStateTest, ServerAmountsAtTheSixtyFourBitEndsSaturate) {
    enterRoom();
    GameCenter* gc = GameCenter::getInstance();
    const long long kMax = INT64_MAX, kMin = INT64_MIN;
    const std::string max = std::to_string(kMax), min = std::to_string(kMin);
    // A balance at the end of the range must stay there and not wrap round. The given torpedoes
    // subtract: 5000 - INT64_MIN would pass the top and becomes INT64_MAX, and -5 - INT64_MAX
    // would pass the bottom and becomes INT64_MIN. The other paths add, as in INT64_MAX - 10 +
    // 200.
    const struct {
        const char* path;
        long long balance;
        std::string message;
        long long expected;
    } cases[] = {
        {"kill", kMax - 10,
         R"({"type":"fish_dead","user_id":"u1","fish_id":"f1","coin":"200","real_coin":"2"})", kMax},
        {"draw end, up", 5000, R"({"type":"dp_end","user_id":"u1","bullet":")" + max + R"("})", kMax},
        {"draw end, down", -1, R"({"type":"dp_end","user_id":"u1","bullet":")" + min + R"("})", kMin},
        {"torpedo given, min", 5000,
         R"({"type":"send_explode_confirm","status":1,"explodetype":1,"explodenum":"1","bullets":")" + min +
             R"("})",
         kMax},
        {"torpedo given, max", -5,
         R"({"type":"send_explode_confirm","status":1,"explodetype":1,"explodenum":"1","bullets":")" + max +
             R"("})",
         kMin},
        {"torpedo won, max", 5000,
         R"({"type":"explode","status":1,"explodetype":1,"num":"1","user_id":"u1","bullets":")" + max +
             R"("})",
         kMax},
        {"torpedo won, min", -5,
         R"({"type":"explode","status":1,"explodetype":1,"num":"1","user_id":"u1","bullets":")" + min +
             R"("})",
         kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The kill needs a living fish f1, and an unknown one would leave the balance untouched.
        deal(R"({"type":"refresh_dragon","scene":"1","types":"r1","ids":"f1"})");
        gc->setPlayerBullet(c.balance);
        deal(c.message);
        EXPECT_EQ(gc->playerBullet(), c.expected);
        // The seat's box must show the capped amount as well, not a sum of its own.
        EXPECT_EQ(seat(0).infoBox->getCoinCount(), c.expected);
    }
    // Another seat's draw end: its own balance.
    seat(2).balance = kMax;
    deal(R"({"type":"dp_end","user_id":"u3","bullet":")" + max + R"("})");
    EXPECT_EQ(seat(2).balance, kMax);
    // A torpedo count at the top of the 32-bit range grows past it as text.
    gc->setPlayerText("qtbullet", "2147483647");
    // update_explode adds where recv_explode replaces: 2147483647 twice is 4294967294, above the
    // 32-bit range, and it is kept as text.
    deal(R"({"type":"update_explode","user_id":"u1","explodetype":0,"num":"2147483647"})");
    EXPECT_STREQ(gc->m_player["qtbullet"].GetString(), "4294967294");
}

// Starts from an entered room with the treasure panel open and active, so its tests can send round
// messages at once. The panel is registered in GameCenter, where the handlers look for it.
class TreasureTest : public RoomStateTest {
protected:
    void SetUp() override {
        RoomStateTest::SetUp();
        SystemConst::getInstance()->m_setting.guessBox = true;  // the setting that shows the treasure game
        enterRoom();
        panel = guessTreasureLayer::create();
        scene->addChild(panel);
        GameCenter::getInstance()->m_treasurePanel = panel;
        SystemConst::getInstance()->m_treasurePanelOpen = true;
        SystemConst::getInstance()->m_treasurePanelActive = true;
    }
    // Tells text from number, since the round stores "1" and "2" as text but 3 as a number, and a
    // reader has to accept both. The member must exist: RapidJSON's operator[] asserts when it is
    // missing.
    std::string roundStatus() {
        const auto& s = GameCenter::getInstance()->m_roomSettings;
        const auto& v = s["cb_status"];
        return v.IsString() ? std::string("text ") + v.GetString() : "number " + std::to_string(v.GetInt());
    }
    guessTreasureLayer* panel = nullptr;
};

TEST_F(TreasureTest, RoundStatusTextsFollowIdleBeginAndResult) {
    dealCB(R"({"type":"cb_last_open","result":"3,1,6"})");
    EXPECT_TRUE(SystemConst::getInstance()->m_guessButtonOnScreen);
    EXPECT_EQ(GameCenter::getInstance()->m_history1, (std::vector<int>{3, 1, 6}));
    dealCB(R"({"type":"CB_IDLE","no":"17"})");
    EXPECT_EQ(roundStatus(), "text 1");
    EXPECT_EQ(panel->m_wheel->getFace(), 17);
    dealCB(R"({"type":"cb_begin"})");
    EXPECT_EQ(roundStatus(), "text 2");
    EXPECT_TRUE(panel->m_targetsEnabled);
    const long long before = GameCenter::getInstance()->playerBullet();
    // The balance grows by net and coin together, 30 + 20 = 50.
    dealCB(R"({"type":"cb_result","result":"1","net":"30","coin":"20"})");
    EXPECT_EQ(roundStatus(), "number 3");
    // The result is not the place on the wheel: result 1 lies in section 5.
    EXPECT_EQ(panel->m_wheel->getResultSection(), 5);
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), before + 50);
    // This history keeps the last three results: 3, 1, 6 followed by 1 leaves 1, 6, 1.
    EXPECT_EQ(GameCenter::getInstance()->m_history2, (std::vector<int>{1, 6, 1}));
    // Stopped by hand so that a count of 0 after the bad result means no new spin began.
    panel->m_wheel->m_pointer->stopAllActions();
    dealCB(R"({"type":"cb_result","result":"7"})");  // no such wheel section
    EXPECT_EQ(panel->m_wheel->m_pointer->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(GameCenter::getInstance()->m_history2, (std::vector<int>{1, 6, 1}));
}

TEST_F(TreasureTest, RefusedBetsSkipTheirEchoAndAcceptedBetsCount) {
    GameCenter::getInstance()->setPlayerBullet(20000);
    // A refusal is remembered because the same bet still comes back as cb_other_bet; the count
    // says how many such echoes are to be skipped.
    dealCB(R"({"type":"cb_bet","status":-2,"times":3,"multiply":2})");
    EXPECT_EQ(SystemConst::getInstance()->m_refusedBets, 1);
    EXPECT_EQ(GameCenter::getInstance()->m_tipsLayer->getTip(), 9);
    // Matches the refused bet in times and multiply, so it uses up the count and lays no chip.
    dealCB(R"({"type":"cb_other_bet","times":3,"multiply":2})");
    EXPECT_TRUE(panel->m_chips[2].empty());
    dealCB(R"({"type":"cb_other_bet","times":3,"multiply":5})");  // no such unit: not an echo either
    dealCB(R"({"type":"cb_other_bet","times":0,"multiply":2})");
    for (const auto& chips : panel->m_chips) EXPECT_TRUE(chips.empty());
    EXPECT_EQ(SystemConst::getInstance()->m_refusedBets, 0);
    // The same message again, with no refusal left: now it is another player's bet and lays a
    // chip. Target 3 is list index 2.
    dealCB(R"({"type":"cb_other_bet","times":3,"multiply":2})");
    EXPECT_EQ(panel->m_chips[2].size(), 1u);
    panel->m_firstBetOfRound = true;
    // Multiply 4 stakes 10000, which the balance of 20000 covers. Target 7 with unit 4 is counted
    // at [6][3], both indexes one lower than in the message.
    dealCB(R"({"type":"cb_bet","status":0,"times":7,"multiply":4})");
    EXPECT_EQ(panel->m_pendingStake, -10000);
    EXPECT_EQ(panel->m_netsCast, 10000);
    EXPECT_EQ(panel->m_betCounts[6][3], 1);
    EXPECT_TRUE(panel->m_repeatAvailable);
    dealCB(R"({"type":"cb_bet","status":0,"times":8,"multiply":4})");  // no such target
    EXPECT_EQ(panel->m_pendingStake, -10000);
}

TEST_F(TreasureTest, RoundAmountsAndBadBetIndexesAtTheEndsOfTheirRangesSaturate) {
    const std::string max = std::to_string(INT64_MAX), min = std::to_string(INT64_MIN);
    dealCB(R"({"type":"cb_result","result":"2","net":")" + max + R"(","coin":")" + max + R"("})");
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), INT64_MAX);  // the balance saturates too
    EXPECT_EQ(panel->m_earnings, INT64_MAX);
    // The two amounts are summed first and capped at INT64_MIN, then added to the balance:
    // INT64_MAX + INT64_MIN = -1. Added one after the other they would end at INT64_MIN instead.
    dealCB(R"({"type":"cb_result","result":"2","net":")" + min + R"(","coin":")" + min + R"("})");
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), -1);  // INT64_MAX + INT64_MIN
    // A waiting stake of -1 on earnings already at the bottom must leave them there and not wrap
    // to a large gain.
    panel->m_earnings = INT64_MIN;
    panel->m_pendingStake = -1;
    dealCB(R"({"type":"cb_result","result":"2","net":"0","coin":"0"})");
    EXPECT_EQ(panel->m_earnings, INT64_MIN);
    // Bet indexes far out of range are ignored; their log line carries them without overflowing.
    for (const char* type : {"cb_other_bet", "cb_bet"}) {
        dealCB(std::string(R"({"type":")") + type +
               R"(","status":0,"multiply":2147483647,"times":2147483647})");
        dealCB(std::string(R"({"type":")") + type +
               R"(","status":0,"multiply":-2147483648,"times":-2147483648})");
    }
    for (const auto& chips : panel->m_chips) EXPECT_TRUE(chips.empty());
}

TEST_F(TreasureTest, AnEarlyBettingStatusIsAppliedOnceTheButtonExists) {
    // The seat list gave this player cb_status "1", so the marker starts visible, and this message
    // asks to hide it before there is a button.
    dealCB(R"({"type":"cb_status","user_id":"u3","flag":false})");
    EXPECT_TRUE(seat(2).bettingMarker->isVisible());
    // A step without the button keeps the stored status for a later one.
    StateControl::step();
    EXPECT_TRUE(seat(2).bettingMarker->isVisible());  // not yet: no button
    effect->addGuessButton();
    StateControl::step();
    EXPECT_FALSE(seat(2).bettingMarker->isVisible());
    // Cleared once applied, so a later step cannot bring the old status back over a newer one.
    EXPECT_TRUE(GameCenter::getInstance()->m_pendingTreasureStatus.IsNull());
    dealCB(R"({"type":"cb_status","user_id":"nobody","flag":1})");
    // With the button there, the status is applied inside the handler and needs no step. The flag
    // may be a number as well as a bool.
    dealCB(R"({"type":"cb_status","user_id":"u3","flag":1})");
    EXPECT_TRUE(seat(2).bettingMarker->isVisible());
}

}  // namespace
}  // namespace fishing::test
