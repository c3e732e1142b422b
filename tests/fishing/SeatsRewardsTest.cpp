// Seats and their boxes, kill rewards, the effect layer's scenes and panels, the coin exchange and the
// chat box, each against the real widgets of the play scene.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayFixture.h"
#include "core/AccountKey.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/UserDefault.h"
#include "fishing/play/Rewards.h"
#include "fishing/play/Scenes.h"
#include "fishing/play/UserChatBox.h"
#include "fishing/play/UserTradeBox.h"

namespace fishing::test {
namespace {

// Plays the room's seats, rewards, coin exchange and chat against live widgets. SetUp builds the
// scene, registers a background layer in SystemConst and then enters the room, after which seats
// hold their boxes. Tests call widgets directly or deal server messages as JSON, let time pass
// with runSeconds, and read the result from labels, child lists, GameCenter or the list of sent
// messages. Name cutting and line breaking are checked as plain functions without a scene.
class SeatsRewardsTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        bg = GameBgLayer::create();
        scene->addChild(bg, 0);
        // The layer is registered before enterRoom, so it is already in place while the room is
        // being entered.
        SystemConst::getInstance()->m_bgLayer = bg;
        enterRoom();
    }
    // Returns the shared seat itself, not a copy: a change made here is what the layers read. It
    // is usable only once enterRoom has filled the seats.
    _tRoomUser& seat(int i) { return *GameCenter::getInstance()->m_seats[i]; }
    GameBgLayer* bg = nullptr;
};

TEST_F(SeatsRewardsTest, GunValuesWrapOnTheMainSeatOnlyAndTheLastListedValueWins) {
    UserBox* mine = seat(0).seatBox;
    UserBox* other = seat(2).seatBox;
    ASSERT_TRUE(mine->isMainSeat());
    ASSERT_FALSE(other->isMainSeat());
    const std::vector<int> values = mine->gunValues();
    ASSERT_EQ(values.size(), 5u);
    // Starts at the last of five values, index 4, so one step up has to wrap to 0.
    mine->setGunValue(values.back(), false);
    mine->gunPlus();
    EXPECT_EQ(mine->getGunIndex(), 0);
    EXPECT_EQ(GameCenter::getInstance()->m_curBulletValue, values.front());
    // The new value is also stored under the account's key. The default of -1 makes a missing
    // write show up as a failure.
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey(getAccountKey("buyu_lastgunvalue"), -1),
              values.front());
    mine->gunMinus();
    EXPECT_EQ(mine->getGunIndex(), 4);
    EXPECT_EQ(mine->valueText(), std::to_string(values.back()));
    other->gunPlus();
    other->gunMinus();
    EXPECT_EQ(other->getGunIndex(), 0);
    // The index is 4 at this point, so ending at 0 shows that an unlisted value falls back to the
    // first entry and is not just ignored.
    mine->setGunValue(12345, false);
    EXPECT_EQ(mine->getGunIndex(), 0);
    // A value listed twice: the later one.
    SystemConst::getInstance()->m_setting._valueList = {1, 5, 5, 9};
    // The box is created after the list is replaced. In {1, 5, 5, 9} the value 5 sits at 1 and 2,
    // and the search ends on 2.
    UserBox* twice = UserBox::create("red");
    twice->setGunValue(5, false);
    EXPECT_EQ(twice->getGunIndex(), 2);
    // The gun picture follows the value's gun type (thresholds 1, 20, 50, 100), buttons 0 to 3.
    SystemConst::getInstance()->m_setting._valueList = {1, 20, 50, 100, 5000};
    UserBox* types = UserBox::create("red");
    // The thresholds are inclusive: 20 is already type 2. A value above the last one, such as
    // 5000, stays at type 4.
    for (const auto& [value, type] :
         std::vector<std::pair<int, int>>{{1, 1}, {20, 2}, {50, 3}, {100, 4}, {5000, 4}}) {
        types->setGunValue(value, false);
        EXPECT_EQ(types->getGunType(), type) << value;
        EXPECT_TRUE(types->getNowGunSprite()->isVisible()) << value;
    }
    // Portrait: -d degrees; landscape: 90 - d.
    mine->fireGun(0.5f);
    EXPECT_NEAR(mine->getNowGunSprite()->getRotation(), -0.5f * 57.29578f, 1e-3f);
    // Only the design size changes between the two shots, so the orientation must be looked up
    // when the gun fires and not kept from creation.
    director()->setDesignResolutionSize(800, 450, eng::ResolutionPolicy::EXACT_FIT);
    mine->fireGun(0.5f);
    EXPECT_NEAR(mine->getNowGunSprite()->getRotation(), 90.f - 0.5f * 57.29578f, 1e-3f);
}

TEST_F(SeatsRewardsTest, SeatsShowTheirBoxesAndTheLuckHaloWhileTaken) {
    EXPECT_TRUE(seat(0).infoBox->isVisible());
    EXPECT_TRUE(seat(2).vipBox->isVisible());
    EXPECT_FALSE(seat(1).infoBox->isVisible());
    EXPECT_EQ(seat(2).vipBox->getName(), "cat");
    EXPECT_EQ(seat(2).infoBox->getPearlCount(), 4);
    EXPECT_EQ(seat(2).infoBox->getLongCount(), 2);
    // The seat is found by user_id. Numbers arrive as text, and the level is padded to two digits,
    // so "7" is shown as L07.
    deal(
        R"({"type":"bullet_update","user_id":"u3","value":"2999","use_bullet":"250","level":"7","lucky_flag":1})");
    EXPECT_EQ(seat(2).infoBox->getCoinCount(), 2999);
    EXPECT_EQ(seat(2).vipBox->vipText(), "L07");
    EXPECT_TRUE(seat(2).seatBox->isLuckShown());
    deal(R"({"type":"bullet_update","user_id":"u3","value":"2999","lucky_flag":0})");
    EXPECT_FALSE(seat(2).seatBox->isLuckShown());
    // Joining names the seat by ship_number, here index 1, while the leaving message below carries
    // only the user_id and the seat has to be looked up from it.
    deal(
        R"({"type":"other_into_own_ship","ship_number":"1","user_id":"u2","user_name":"dog","bullet":"10"})");
    EXPECT_TRUE(seat(1).infoBox->isVisible());
    EXPECT_TRUE(seat(1).seatBox->getButtonStatus());
    deal(R"({"type":"other_left_own_ship","user_id":"u2"})");
    EXPECT_FALSE(seat(1).infoBox->isVisible());
    EXPECT_FALSE(seat(1).seatBox->getButtonStatus());
    // The boxes of the seat across are mirrored both ways.
    EXPECT_FLOAT_EQ(seat(3).infoBox->getScaleX(), -1.f);
    EXPECT_FLOAT_EQ(seat(3).infoBox->getScaleY(), -1.f);
}

TEST_F(SeatsRewardsTest, CoinCountsScaleByTheirSizeAndTheEnergyMarkerShowsFromFivePercent) {
    UserInfoBox* box = seat(0).infoBox;
    eng::Label* label = box->coinLabel();
    // The label may start with a scale of its own, so each expected value is a factor of this
    // first reading.
    const float first = label->getScaleX();
    // The sizes go up and come back down on purpose. If a factor were applied to the current scale
    // instead of the first one, returning from 0.7 to 99999999 would not give the full size again.
    // Nine digits shrink to 0.9, ten to 0.8 and eleven to 0.7; zero and the negative number keep
    // full size.
    const struct {
        long long n;
        float scale;
    } sizes[] = {{99999999, 1.f}, {100000000, 0.9f}, {1000000000, 0.8f},    {10000000000LL, 0.7f},
                 {99999999, 1.f}, {-5, 1.f},         {10000000000LL, 0.7f}, {0, 1.f}};
    for (const auto& s : sizes) {
        box->setCoinCount(s.n);
        EXPECT_NEAR(label->getScaleX(), first * s.scale, 1e-5f) << s.n;
        EXPECT_EQ(label->getString(), std::to_string(s.n));
    }
    // A full 100 percent reads back as an empty bar with no marker. 4 percent fills the bar but
    // still hides the marker, and 5 is the first value to show it, at opacity 175.
    const struct {
        float percent;
        uint8_t marker;
    } energies[] = {{100.f, 0}, {4.f, 0}, {5.f, 175}, {50.f, 175}};
    for (const auto& e : energies) {
        box->setEnergyProgress(e.percent);
        // The marker and bar are given a moment to reach their new state before they are read.
        runSeconds(0.2);
        EXPECT_EQ(box->energyMarker()->getOpacity(), e.marker) << e.percent;
        EXPECT_NEAR(box->energyBar()->getPercentage(), e.percent == 100.f ? 0.f : e.percent, 1e-3f);
    }
    // The class numbers do not rise with the count: below 100 it is 0, from 100 it is 2 and from
    // 1000 it is 1.
    box->setLongCount(99);
    EXPECT_EQ(box->longSizeClass(), 0);
    box->setLongCount(100);
    EXPECT_EQ(box->longSizeClass(), 2);
    box->setLongCount(1000);
    EXPECT_EQ(box->longSizeClass(), 1);
}

TEST(NameBoxNames, LongNamesAreCutByTheirCost) {
    // One-byte characters cost 1 and longer ones cost 2. Characters are taken while the cost so
    // far is below 12, so eleven letters plus a three-byte character reach 13 and the character is
    // still kept. Seven two-byte characters stop after six, at exactly 12. A character missing its
    // last byte is dropped whole. The dots depend on the byte length of the name, not on whether
    // something was cut.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"abcdefghijkl", "abcdefghijkl"},
        {"abcdefghijklm", "abcdefghijkl..."},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9..."},
        // Five three-byte characters cost 10 of 12: all kept, the dots still follow (15 bytes > 12).
        {"\xE7\x8E\xA9\xE5\xAE\xB6\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89",
         "\xE7\x8E\xA9\xE5\xAE\xB6\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89..."},
        {"abcdefghijk\xE7\x8E\xA9z", "abcdefghijk\xE7\x8E\xA9..."},
        {"abcdefghijk\xE7\x8E", "abcdefghijk..."},
    };
    for (const auto& c : cases) EXPECT_EQ(UserInfoVipBox::getNameCB(c.name, 12), c.shown) << c.name;
}

TEST_F(SeatsRewardsTest, KillRewardsLayOutTheirCoinsLabelsAndBigCoin) {
    // Coins stand 50 apart. An odd count starts at the centre and alternates right and left; an
    // even count starts 25 to the left of it, so 4 gives 175, 225, 125, 275. The centre's 200.5 is
    // reduced to 200, and the row lies 10 below the given height.
    const struct {
        int n;
        std::vector<float> xs;
    } rows[] = {
        {1, {200}}, {2, {175, 225}}, {7, {200, 250, 150, 300, 100, 350, 50}}, {4, {175, 225, 125, 275}}};
    for (const auto& r : rows) {
        const auto places = EffectLayer::coinPlaces(r.n, {200.5f, 300}, false);
        ASSERT_EQ(places.size(), r.xs.size()) << r.n;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_FLOAT_EQ(places[i].x, r.xs[i]) << r.n << " #" << i;
            EXPECT_FLOAT_EQ(places[i].y, 290.f);
        }
    }
    // Portrait: along the turned y.
    const auto turned = EffectLayer::coinPlaces(3, {100, 300}, true);
    // The second of three coins is one step along: 300 + 50 = 350 is negated into x, and 100 - 10
    // = 90 becomes y.
    EXPECT_EQ(turned[1], eng::Vec2(-350, 90));
    // Kills: real_coin 20 one coin, 500 seven coins into the catcher's seat.
    for (const auto& [real, coins] : std::vector<std::pair<int, int>>{{20, 1}, {500, 7}}) {
        // The label shows the first amount while the second one decides the number of coins, so
        // both rounds read :12345.
        effect->addCoin(12345, real, {200, 300}, 2);
        EXPECT_EQ(effect->lastReward().coins, coins);
        EXPECT_EQ(effect->lastReward().label, ":12345");
        size_t flying = 0;
        for (Coin* c : childrenOf<Coin>(effect)) flying += c->isFlying() && c->targetPosition() == 2 ? 1 : 0;
        EXPECT_EQ(flying, static_cast<size_t>(coins));
        // By now the coins and the label have removed themselves, so the next round starts from an
        // empty layer and its count is not mixed with this one.
        runSeconds(2.1);
        EXPECT_TRUE(childrenOf<Coin>(effect).empty());
        EXPECT_TRUE(childrenOf<CoinLabel>(effect).empty());
    }
    // A second big coin replaces the first at once.
    effect->addBigCoin(100, 0);
    eng::Node* first = effect->m_bigCoin;
    // Keeps the first big coin alive past its replacement so that its parent can still be read.
    first->retain();
    effect->addBigCoin(200, 0);
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    EXPECT_EQ(effect->bigCoinLabel()->getString(), ":200");
    runSeconds(5.3);
    // Both pointers must be null once the coin has gone; a leftover one would lead the next
    // addBigCoin to a dead node.
    EXPECT_EQ(effect->m_bigCoin, nullptr);
    EXPECT_EQ(effect->bigCoinLabel(), nullptr);
    // The jackpot board's picture by amount.
    for (const auto& [amount, frame] :
         std::vector<std::pair<long long, std::string>>{{999, "getcoinsp1.png"},
                                                        {1000, "getcoinsp2.png"},
                                                        {49999, "getcoinsp5.png"},
                                                        {50000, "getcoinsp6.png"}})
        EXPECT_EQ(EffectLayer::goldBoardFrame(amount), frame) << amount;
    // A dragon token flies to the seat and then shows the seat's count.
    seat(0).ex = 3;
    // The box ends at 3, the value set in the seat's ex just before, so the landing copies that
    // field and does not add one to the number shown.
    effect->addEX({200, 250}, 0);
    runSeconds(1.7);
    EXPECT_EQ(seat(0).infoBox->getLongCount(), 3);
    EXPECT_TRUE(childrenOf<EX>(effect).empty());
}

TEST_F(SeatsRewardsTest, RollingDigitsQueueTwentyThreePairsThenTheNumber) {
    AndroidGetGoldAction* roll = AndroidGetGoldAction::create();
    roll->onGenerate(nullptr);
    roll->setNum(3);
    const auto& q = roll->queue(0);
    ASSERT_EQ(q.size(), 47u);
    // The digits count up from 0 and start over after 9: entry 18 is 9, entry 20 is 0 again and
    // entry 44 is 2. The target number stands alone at the end with no colon after it.
    for (size_t i = 0; i < 46; i += 2) {
        EXPECT_EQ(q[i], std::to_string((i / 2) % 10));
        EXPECT_EQ(q[i + 1], ":");
    }
    EXPECT_EQ(q.back(), "3");
    // Each change takes one entry from the front, so the first picture is 0 and 46 entries remain.
    roll->changePic();
    EXPECT_EQ(roll->digits()->getString(), "0");
    EXPECT_EQ(roll->queue(0).size(), 46u);
}

TEST_F(SeatsRewardsTest, TheRoomsSceneCodePicksTheEntryAndThePresetsBuildNoMenu) {
    GameCenter* gc = GameCenter::getInstance();
    // Codes outside 1 to 4, including an empty one, end on background 3.
    for (const auto& [code, background] : std::vector<std::pair<std::string, int>>{
             {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"7", 3}, {"", 3}}) {
        // Starts the room afresh, because AddMember does not replace an existing name and would
        // pile up a second "scene" each round.
        gc->m_room.SetObject();
        // The code is copied into the room's allocator, so the document does not point into a
        // string owned by the loop's list.
        gc->m_room.AddMember("scene", rapidjson::Value(code.c_str(), gc->m_room.GetAllocator()),
                             gc->m_room.GetAllocator());
        gc->m_room.AddMember("user_id", "u3", gc->m_room.GetAllocator());
        EffectLayer* entry = EffectLayer::create();
        scene->addChild(entry, 10);
        // The new layer takes the shared slot before intoShip, so code that goes through
        // GameCenter reaches this layer and not the fixture's.
        gc->m_effectLayer = entry;
        entry->intoShip();
        runSeconds(0.2);
        EXPECT_EQ(bg->getIndex(), background) << code;
        EXPECT_EQ(entry->sideMenu(), nullptr) << code;  // the built-in presets: no side menu
        if (code != "1" && code != "4") EXPECT_EQ(entry->m_entryScene, "1") << code;
        // The fixture's layer goes back into the slot before the temporary one is removed, so the
        // slot does not point at a layer that may be gone.
        gc->m_effectLayer = effect;
        entry->removeFromParent();
        // Codes 3, 7 and the empty one share a picture. Going back to 0 makes sure each round
        // really has to change it, since asking for the current picture does nothing.
        bg->changeBackground(0);
    }
    gc->m_effectLayer = effect;
}

TEST_F(SeatsRewardsTest, AnotherServersSettingBuildsTheMenuWhoseChatAndSoundItemsWork) {
    SystemConst* sc = SystemConst::getInstance();
    // An address that matches none of the built-in presets is what makes initButton build the side
    // menu.
    sc->m_setting.server = "ws://elsewhere.invalid/";
    effect->initButton();
    ASSERT_NE(effect->sideMenu(), nullptr);
    ASSERT_NE(effect->m_tradeBox, nullptr);  // the shop opens at once
    ASSERT_NE(effect->m_tipsRing, nullptr);
    ASSERT_NE(effect->m_topBoard, nullptr);
    // Building the menu stops no sound and leaves sound on.
    EXPECT_FALSE(effect->isSoundOff());
    // Music is started first so that the sound item has something to stop.
    eng::Audio::getInstance().playBackgroundMusic("res/sound/bg01.ogg", true);
    effect->menuSetMusicCallback();
    EXPECT_TRUE(effect->isSoundOff());
    EXPECT_FALSE(eng::Audio::getInstance().isBackgroundMusicPlaying());
    effect->menuSetMusicCallback();
    EXPECT_FALSE(effect->isSoundOff());
    EXPECT_FALSE(eng::Audio::getInstance().isBackgroundMusicPlaying());  // nothing restarts
    // A second chat press while the box is open does nothing.
    effect->menuChatCallback();
    UserChatBox* box = effect->m_chatBox;
    ASSERT_NE(box, nullptr);
    effect->menuChatCallback();
    EXPECT_EQ(effect->m_chatBox, box);
    EXPECT_EQ(childrenOf<UserChatBox>(effect).size(), 1u);
    // Closing from inside the box clears the layer's pointer as well as the chat flag, so the
    // local pointer must not be used after this.
    box->back();
    EXPECT_EQ(effect->m_chatBox, nullptr);
    EXPECT_FALSE(GameCenter::getInstance()->m_chatOpen);
}

TEST_F(SeatsRewardsTest, TheExchangeRoundsTypedAmountsAndChecksTheBeans) {
    // Amounts are rounded down to whole hundreds, so 250 becomes 200. Text below one unit is left
    // as typed instead of turning into 0, and empty text stays empty.
    EXPECT_EQ(UserTradeBox::roundedText("250", 100), "200");
    EXPECT_EQ(UserTradeBox::roundedText("99", 100), "99");
    EXPECT_EQ(UserTradeBox::roundedText("100", 100), "100");
    EXPECT_EQ(UserTradeBox::roundedText("", 100), "");
    // Starts as true so that the first check proves the flag is cleared too, not only set.
    bool mark = true;
    // Ten million is still written in full. One more is divided by 10000 and cut to 1000, with the
    // flag telling the caller that the number was shortened.
    EXPECT_EQ(UserTradeBox::beansText(10000000, &mark), "10000000");
    EXPECT_FALSE(mark);
    EXPECT_EQ(UserTradeBox::beansText(10000001, &mark), "1000");
    EXPECT_TRUE(mark);
    GameCenter* gc = GameCenter::getInstance();
    // The balance is kept as text. Passing the allocator makes a copy, so the argument may go away
    // afterwards; plat_coin has to exist already, as the index operator does not create it.
    auto setBeans = [&](const std::string& beans) {
        auto& a = gc->m_roomSettings.GetAllocator();
        gc->m_roomSettings["plat_coin"].SetString(beans.c_str(),
                                                  static_cast<rapidjson::SizeType>(beans.size()), a);
    };
    // Gives -1 when no tip is open, so a missing tip fails the comparison instead of crashing.
    auto tip = [&] { return gc->m_tipsLayer ? gc->m_tipsLayer->getTip() : -1; };
    auto closeTip = [&] {
        if (gc->m_tipsLayer) gc->m_tipsLayer->onButton();
    };
    // Exactly 10 beans: the 100 pack is refused (more is needed), typing 100 is taken.
    setBeans("10");
    effect->addBuyLayer();
    UserTradeBox* box = effect->m_tradeBox;
    ASSERT_NE(box, nullptr);
    box->menuG100Callback();
    EXPECT_EQ(tip(), 2);
    EXPECT_TRUE(sent().empty());
    closeTip();
    box->amountBox()->setText("100");
    box->Buy();
    std::vector<rapidjson::Document> texts;
    ASSERT_EQ(sent(&texts), std::vector<std::string>{"exchange"});
    EXPECT_EQ(texts[0]["coin"].GetInt(), 100);
    EXPECT_EQ(COMMON::getStrValue(gc->m_roomSettings, "plat_coin"), "0");
    EXPECT_EQ(effect->m_tradeBox, nullptr);
    // An empty box: tip 8; beans past float precision are kept exactly.
    effect->addBuyLayer();
    // The purchase above closed the earlier box, so the pointer has to be fetched again after each
    // opening.
    box = effect->m_tradeBox;
    box->amountBox()->setText("");
    box->Buy();
    EXPECT_EQ(tip(), 8);
    closeTip();
    setBeans("123456789");  // a float would hold 123456792
    box->amountBox()->setText("100");
    box->Buy();
    EXPECT_EQ(COMMON::getStrValue(gc->m_roomSettings, "plat_coin"), "123456778");
    // A pack with enough beans goes out and closes the box.
    effect->addBuyLayer();
    effect->m_tradeBox->menuG500Callback();
    // Only the last message is compared, because the typed purchase just before has sent an
    // exchange of its own.
    EXPECT_EQ(sent(&texts).back(), "exchange");
    EXPECT_EQ(effect->m_tradeBox, nullptr);
}

TEST(ChatLines, ALongLineBreaksOnceOnACharacterBoundary) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "\xE7\x8E\xA9";  // 60 bytes
    size_t first = 0;
    const std::string broken = UserChatBox::breakLine(text, 300.f, &first);
    // 280 points at ceil(300 / 60) = 5 points a byte: 56 bytes, back to 54 (a whole character).
    EXPECT_EQ(first, 54u);
    // 54 bytes are 18 whole characters, which leaves 2 for the second line. The break adds one
    // newline and loses no text.
    EXPECT_EQ(broken, text.substr(0, 54) + "\n" + text.substr(54));
    EXPECT_EQ(UserChatBox::breakLine("short", 100.f), "short");
}

TEST_F(SeatsRewardsTest, TheChatBoxShowsEachQueuedLineOnceOnePerPollAndSends) {
    GameCenter* gc = GameCenter::getInstance();
    // The menu is not built in this test, so the ring is created and attached by hand.
    effect->m_tipsRing = BGTipsAround::create();
    effect->addChild(effect->m_tipsRing);
    // Queues a message whose name carries the number, so chat(6) must appear as n6:c and the order
    // can be read from the labels.
    auto chat = [&](int i) {
        gc->addTipsArrayAround(
            json(R"({"type":"chat","chat_type":1,"name":"n)" + std::to_string(i) + R"(","content":"c"})"));
    };
    // These lines are queued before the box exists; opening it shows all five at once, the oldest
    // at the top.
    for (int i = 1; i <= 5; ++i) chat(i);
    effect->addChatLayer();
    UserChatBox* box = effect->m_chatBox;
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->labels().size(), 5u);
    EXPECT_EQ(box->labels().back()->getString(), "n5:c");
    EXPECT_GT(box->labels().front()->getPositionY(), box->labels().back()->getPositionY());
    // One while open: within 0.2 s at the bottom.
    chat(6);
    runSeconds(0.25);
    EXPECT_EQ(box->labels().back()->getString(), "n6:c");
    // Two at once: one per poll, in order.
    chat(7);
    chat(8);
    // Each wait covers one poll, so n8 must still be held back after the first wait even though
    // both lines were queued together.
    runSeconds(0.2);
    EXPECT_EQ(box->labels().back()->getString(), "n7:c");
    runSeconds(0.2);
    EXPECT_EQ(box->labels().back()->getString(), "n8:c");
    // A queue trimmed past the box's place: the oldest still queued comes next, never twice.
    for (int i = 9; i <= 150; ++i) chat(i);
    runSeconds(0.2);
    EXPECT_EQ(box->labels().back()->getString(), "n51:c");
    // The 99 lines left need about 20 seconds at one per 0.2 s, so 30 is enough to reach the end.
    runSeconds(30);
    EXPECT_EQ(box->labels().back()->getString(), "n150:c");
    EXPECT_LE(box->labels().size(), static_cast<size_t>(UserChatBox::kLineLimit));
    // Send: empty sends nothing; text once, then the box is empty.
    box->input()->setText("");
    box->send();
    EXPECT_TRUE(sent().empty());
    box->input()->setText("hi");
    box->send();
    // The whole list is compared, so a second message from a single press would fail here.
    EXPECT_EQ(sent(), std::vector<std::string>{"chat"});
    EXPECT_EQ(box->input()->getText(), "");
    (void)gc;
}

}  // namespace
}  // namespace fishing::test
