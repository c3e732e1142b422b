// Catches and server amounts in a room: a fish is paid once however often its death is reported, a
// dying fish is neither caught again nor reported by a net, the removal of a replaced fish leaves the
// newer one's entry, and amounts are read as 64 bits, held at the ends, and change nothing when the
// frame does not carry them.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "PlayFixture.h"
#include "fishing/play/Rewards.h"

namespace fishing::test {
namespace {

class CatchesTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        enterRoom();
    }
    _tRoomUser& seat(int i) { return *GameCenter::getInstance()->m_seats[i]; }
    // The coin labels shown now, and the coins flying now.
    size_t labels() { return childrenOf<CoinLabel>(effect).size(); }
    size_t coins() { return childrenOf<Coin>(effect).size(); }
    static std::string kill(const std::string& user, const std::string& id,
                            const std::string& coin = "\"100\"") {
        return R"({"type":"fish_dead","user_id":")" + user + R"(","fish_id":")" + id + R"(","coin":)" + coin +
               R"(,"real_coin":"500"})";
    }
};

TEST_F(CatchesTest, AFishIsPaidOnceWhoeverReportsItAgain) {
    GameCenter* gc = GameCenter::getInstance();
    const struct {
        const char* name;
        std::function<void(FishLayer*)> before;  // what happens to fish "fa" before the frames
        std::vector<std::string> frames;
        long long balance;
        size_t labels;
    } rows[] = {
        {"one catch", nullptr, {kill("u1", "fa")}, 5100, 1},
        {"the frame repeated", nullptr, {kill("u1", "fa"), kill("u1", "fa")}, 5100, 1},
        {"a second catcher", nullptr, {kill("u1", "fa"), kill("u3", "fa")}, 5100, 1},
        {"another catcher first", nullptr, {kill("u3", "fa"), kill("u1", "fa")}, 5000, 1},
        {"a fish that swam away",
         [](FishLayer* layer) { layer->find("fa")->onSuddenDeath(); },
         {kill("u1", "fa")},
         5000,
         0},
        {"an id never seen", nullptr, {kill("u1", "nobody")}, 5000, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gc->setPlayerBullet(5000);
        seat(0).infoBox->setCoinCount(5000);
        effect->removeBigCoin();
        standingFish("r1", "fa", {200, 400});
        if (row.before) row.before(fish);
        for (const std::string& frame : row.frames) deal(frame);
        EXPECT_EQ(gc->playerBullet(), row.balance);
        EXPECT_EQ(seat(0).infoBox->getCoinCount(), row.balance);
        EXPECT_EQ(labels(), row.labels);
        EXPECT_EQ(coins(), row.labels * 7);
        EXPECT_EQ(effect->bigCoinLabel() != nullptr, row.labels > 0);
        runSeconds(5.5);  // the labels, coins, big coin and dying fish go
        EXPECT_EQ(labels(), 0u);
    }
}

TEST_F(CatchesTest, ADyingFishDiesOnceAndNoNetReportsIt) {
    // Its death plays once: a second death half-way does not start it again.
    Fish* f = standingFish("r1", "fa", {200, 400});
    auto* death = dynamic_cast<eng::FiniteTimeAction*>(COMMON::getFishDeadAnimation(f->className()));
    ASSERT_NE(death, nullptr);
    const float dying = death->getDuration();
    ASSERT_GT(dying, 0.5f);
    f->onDead();
    EXPECT_FALSE(f->isCatchable());
    runSeconds(dying / 2);
    f->onDead();
    runSeconds(dying / 2 + 0.1);
    EXPECT_EQ(f->getParent(), nullptr);
    EXPECT_EQ(fish->find("fa"), nullptr);

    // A net over a dying fish (its shapes still in the space) touches nothing and reports nothing.
    Fish* g = standingFish("r1", "fb", {200, 400});
    ASSERT_FALSE(FishLayer::isUnknown(fish->killFish("fb")));
    ASSERT_FALSE(g->shapes().empty());
    sent();
    FishNet* net = FishNet::create("red", "b7", true);
    net->onGenerate({200, 400});
    touch->addChild(net, 2);
    runFrames(1);
    EXPECT_EQ(net->touchedCount(), 0u);
    runSeconds(0.6);
    EXPECT_EQ(count(sent(), "hit"), 0u);
}

TEST_F(CatchesTest, AReplacedFishLeavingKeepsTheNewerFishsEntry) {
    fish->addFish("r1", "fa");
    FishBase* older = fish->find("fa");
    fish->addFish("r2", "fa");
    FishBase* newer = fish->find("fa");
    ASSERT_NE(older, newer);
    older->onSuddenDeath();
    EXPECT_EQ(fish->find("fa"), newer);
    deal(kill("u1", "fa"));
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), 5100);
    // The newer one leaving empties the entry.
    runSeconds(5.5);
    EXPECT_EQ(fish->find("fa"), nullptr);
}

TEST_F(CatchesTest, ServerAmountsAreReadAs64BitsAndAFrameWithoutItsAmountLeavesTheBalance) {
    GameCenter* gc = GameCenter::getInstance();
    const struct {
        const char* name;
        std::string frame;
        long long balance;
        const char* label;  // the catch's label, "" for none
    } rows[] = {
        {"a catch past 32 bits as text", kill("u1", "fa", R"("3000000000")"), 3000005000LL, ":3000000000"},
        {"a catch past 32 bits as a number", kill("u1", "fa", "3000000000"), 3000005000LL, ":3000000000"},
        {"a catch past 64 bits as text", kill("u1", "fa", R"("99999999999999999999")"), LLONG_MAX,
         ":9223372036854775807"},
        {"a catch past 64 bits as a number", kill("u1", "fa", "18446744073709551615"), LLONG_MAX,
         ":9223372036854775807"},
        {"a catch without its coin",
         R"({"type":"fish_dead","user_id":"u1","fish_id":"fa","real_coin":"500"})", 5000, ""},
        {"a catch whose coin is no number", kill("u1", "fa", R"("many")"), 5000, ""},
        {"a dragon palace's end past 32 bits", R"({"type":"dp_end","user_id":"u1","bullet":"3000000000"})",
         3000005000LL, ""},
        {"a dragon palace's end without its bullets", R"({"type":"dp_end","user_id":"u1"})", 5000, ""},
        {"a torpedo's shot without its bullets",
         R"({"type":"explode","status":1,"explodetype":"0","num":"1","user_id":"u1"})", 5000, ""},
        {"a gift confirmed without its bullets",
         R"({"type":"send_explode_confirm","status":1,"explodetype":"0","explodenum":"1"})", 5000, ""},
        {"a bullet update without its value", R"({"type":"bullet_update","user_id":"u1","level":"3"})", 5000,
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gc->setPlayerBullet(5000);
        seat(0).balance = 5000;
        seat(0).infoBox->setCoinCount(5000);
        standingFish("r1", "fa", {200, 400});
        deal(row.frame);
        EXPECT_EQ(gc->playerBullet(), row.balance);
        EXPECT_EQ(seat(0).infoBox->getCoinCount(), row.balance);
        const std::vector<CoinLabel*> shown = childrenOf<CoinLabel>(effect);
        if (*row.label) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0]->getString(), row.label);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        runSeconds(5.5);
    }
}

TEST_F(CatchesTest, APearlRollerThatEndsAfterTheVisitFindsItsSeatEmpty) {
    // The roller's end shows the seat's pearls; the visit ends while it rolls (a lost link): the
    // seat it holds is emptied, not freed, and its pearl count stays at the start.
    GameCenter* gc = GameCenter::getInstance();
    deal(R"({"type":"guess_pearl_step1","prize_type":"3","prize_value":"6","user_id":"u1"})");
    EXPECT_EQ(seat(0).pearls, 6);
    _tRoomUser* held = &seat(0);
    gc->endVisit();
    EXPECT_EQ(&seat(0), held);
    EXPECT_EQ(seat(0).pearls, 0);
    EXPECT_EQ(seat(0).infoBox, nullptr);
    runSeconds(30.0, 0.1f);  // the roller runs out and calls back
    EXPECT_EQ(seat(0).pearls, 0);
    EXPECT_EQ(seat(0).userId, "");
}

}  // namespace
}  // namespace fishing::test
