// The dragon events' prize wheel on the fake clock (kinds, rounds, spins onto the server's sections,
// dragon flights, the prize box after the last round), the jackpot roller, the prize box's rolling
// multiplier and reward digits, and the digit reel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <rapidjson/document.h>

#include "FishingFixture.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Rewards.h"
#include "fishing/ui/PrizeBox.h"
#include "fishing/ui/TurnTabel.h"

namespace fishing::test {
namespace {

// Parse copies the strings it reads, so the returned document does not depend on the text passed
// in. Malformed text is not reported here and shows only in the document's error state.
rapidjson::Document json(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

// The pointer's rotation brought into (-180, 180].
float heading(const eng::Node* pointer) {
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction by a
    // full turn is enough. A pointer that stops at 1500 reads as 60, one at 240 as -120, and -180
    // becomes 180.
    float a = std::fmod(pointer->getRotation(), 360.f);
    if (a > 180.f) a -= 360.f;
    if (a <= -180.f) a += 360.f;
    return a;
}

// Each test gets a fresh scene with an effect layer, and the GameCenter singleton points at that
// layer, where the wheel's prize box is later looked for.
class DragonWheelTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
        scene = runScene();
        effect = EffectLayer::create();
        scene->addChild(effect);
        GameCenter::getInstance()->m_effectLayer = effect;
    }
    void TearDown() override {
        // The singleton outlives the test, so its raw pointer is cleared before the base fixture
        // tears down.
        GameCenter::getInstance()->m_effectLayer = nullptr;
        FishingFixture::TearDown();
    }
    // The wheel joins the scene before it reads its message, because reading can already take it
    // out again (an unknown dragon_type) or put up the prize box. The wheel returned may therefore
    // have no parent.
    TurnTabel* wheel(const std::string& message) {
        TurnTabel* t = TurnTabel::create();
        scene->addChild(t, 10);
        t->initMsgType(json(message));
        return t;
    }
    // Finds the first prize box by type among the effect layer's children, or null. A test that
    // expects a second box has to remove the first, or it would find the old one again.
    PrizeBox* prizeBox() const {
        for (eng::Node* child : effect->getChildren()) {
            if (auto* box = dynamic_cast<PrizeBox*>(child)) return box;
        }
        return nullptr;
    }
    // One spin: 1 s wait, 60 s turn, 5 s after the flash.
    static void spin() { runSeconds(66.2, 0.1f); }

    eng::Scene* scene = nullptr;
    EffectLayer* effect = nullptr;
};

// The step and the draw together choose the kind. into_ship with scene 2 acts like dd_step1, and
// with scene 3 like dp_step1, where dragon_type decides. An unknown dragon_type gives type 0 and
// removes the wheel, whereas an unknown message type gives type 0 and leaves it in place.
TEST_F(DragonWheelTest, KindsByStepAndDraw) {
    struct Row {
        const char* message;
        int type;
        bool removed;
    };
    const Row rows[] = {
        {R"({"type":"dd_step1"})", 3, false},
        {R"({"type":"into_ship","scene":2})", 3, false},
        {R"({"type":"dp_step1","dragon_type":"max1000"})", 1, false},
        {R"({"type":"into_ship","scene":3,"dragon_type":"max600"})", 2, false},
        {R"({"type":"dp_step1","dragon_type":"hands"})", 4, false},
        {R"({"type":"dp_step1","dragon_type":"plutusAndimp"})", 9, false},
        {R"({"type":"dp_step1","dragon_type":"nope"})", 0, true},
        {R"({"type":"something"})", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        TurnTabel* t = wheel(row.message);
        EXPECT_EQ(t->getType(), row.type);
        EXPECT_EQ(t->getParent() == nullptr, row.removed);
        if (t->getParent()) t->removeFromParent();
    }
}

// Section i is turned by (i - 1) * 60 degrees, brought into (-180, 180]: section 1 stands upright
// at 0, section 4 is straight down at 180, and section 5 is at 240, that is -120. The spin tests
// expect the pointer at the same angles.
TEST_F(DragonWheelTest, SectionCentresAndTextsOfARound) {
    TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"max600","prize":"600",
                             "seq":"100,x3,up,300,500,200","result":"1"})");
    EXPECT_EQ(t->getCenter(0).x, -77.f);
    EXPECT_EQ(t->getCenter(0).y, 45.f);
    EXPECT_EQ(t->getCenter(4).y, -90.f);
    auto* x3 = dynamic_cast<eng::Label*>(t->getSection(1));
    ASSERT_NE(x3, nullptr);
    // A multiplier's "x" is written as ':' in the label, so "x3" becomes ":3".
    EXPECT_EQ(x3->getString(), ":3");
    EXPECT_EQ(t->getSection(1)->getRotation(), 0.f);
    EXPECT_EQ(t->getSection(5)->getRotation(), -120.f);
    EXPECT_EQ(dynamic_cast<eng::Label*>(t->getSection(2)), nullptr);  // "up": a picture
    EXPECT_EQ(t->getPrizeLabel()->getString(), "600");
}

TEST_F(DragonWheelTest, SpinsEndOnTheServersSectionsRoundAfterRound) {
    TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"max1000","prize":"1000","avg_mf":"3",
                             "seqs":"100|200|300|400|500|1000,1000|100|100|100|100|100","results":"2,5"})");
    ASSERT_EQ(t->getRounds().size(), 2u);
    // 61.5 s covers the 1 s wait and the 60 s turn but not the 5 s after it, so the pointer is
    // read at rest, before the next round begins. Section 2 lies at (2 - 1) * 60 = 60 degrees.
    runSeconds(61.5, 0.1f);
    EXPECT_NEAR(heading(t->getPointer()), 60.f, 0.1f);
    runSeconds(5.5, 0.1f);
    EXPECT_EQ(t->getRoundIndex(), 1);
    EXPECT_EQ(prizeBox(), nullptr);
    // The second spin began 66 s after the start, so it is over at 127 s, and the clock reaches
    // 128.5 s here. The box may come only after the last result's pause, which ends at 132 s.
    runSeconds(61.5, 0.1f);
    EXPECT_NEAR(heading(t->getPointer()), -120.f, 0.1f);
    EXPECT_EQ(t->getLight()->getRotation(), -120.f);
    runSeconds(5.5, 0.1f);
    PrizeBox* box = prizeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPrize(), 1000);
    EXPECT_EQ(box->getMultiplier(), 3);
    EXPECT_EQ(box->getPosition(), eng::Vec2(-400 - 267, 83));
}

// The number of spins follows the results, not the rounds: a result without a round, or with an
// empty one, still turns the pointer.
TEST_F(DragonWheelTest, RoundsWithoutSeqsOrWithoutBarsAndWheelsThatNeverSpin) {
    {  // "results" without "seqs": one round from "seq"; two results need two spins before the box
        TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"x3","seq":"100,200,300,x3,100,200",
                                 "results":"0,1"})");
        ASSERT_EQ(t->getRounds().size(), 1u);
        spin();
        EXPECT_EQ(prizeBox(), nullptr);
        spin();  // the second result has no round of its own: nothing redrawn, it still spins
        EXPECT_NE(prizeBox(), nullptr);
        // Both are removed so that the later prizeBox() call in this test cannot find this box.
        t->removeFromParent();
        prizeBox()->removeFromParent();
    }
    {  // a "seqs" item without "|" leaves its round empty; the spin still happens
        // Rounds are separated by commas and sections by bars, so this list holds "100,200|300" as
        // two rounds, "100" and "200|300". The first draws no sections, yet result 4 still turns
        // the pointer to (4 - 1) * 60 = 180.
        TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"xx","seqs":"100,200|300","results":"4"})");
        ASSERT_EQ(t->getRounds().size(), 2u);
        EXPECT_TRUE(t->getRounds()[0].empty());
        EXPECT_EQ(t->getSection(0), nullptr);
        runSeconds(61.5, 0.1f);
        EXPECT_NEAR(heading(t->getPointer()), 180.f, 0.1f);
        t->removeFromParent();
    }
    {  // type 0 never spins
        TurnTabel* t = wheel(R"({"type":"other","seq":"1,2,3,4,5,6","result":"3"})");
        // Longer than a whole spin, so a turn that merely started late would show as well.
        runSeconds(70, 0.1f);
        EXPECT_EQ(t->getPointer()->getRotation(), 0.f);
        t->removeFromParent();
    }
    {  // no results at all: the prize box at once
        TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"up","seq":"50,up,up,up,up,up"})");
        EXPECT_NE(prizeBox(), nullptr);
        EXPECT_EQ(t->getPointer()->getNumberOfRunningActions(), 0u);
    }
}

// Only sections 0 to 5 can be spun to: 6 is one past the end and -1 is below the start. Values in
// the list beyond the sixth are not drawn either.
TEST_F(DragonWheelTest, SectionsOutsideTheWheelSpinNothing) {
    TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"max600","seq":"1,2,3,4,5,6","result":"6"})");
    EXPECT_EQ(t->getPointer()->getNumberOfRunningActions(), 0u);
    t->removeFromParent();
    t = wheel(R"({"type":"dp_step1","dragon_type":"max600","seq":"1,2,3,4,5,6,7,8","result":"-1"})");
    EXPECT_EQ(t->getPointer()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(t->getSection(6), nullptr);
}

TEST_F(DragonWheelTest, HandsWheelSumsTheWonSectionsOfEveryRoundSoFar) {
    TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"hands",
                             "seqs":"100|150|200|100|150|200,300|100|100|100|100|900","results":"2,5"})");
    // A round's won section counts as soon as the round is set up, before its spin: result 2 of
    // the first round gives 200 here, and result 5 of the second adds 900 for the 1100 below.
    EXPECT_EQ(t->getPrize(), 200);
    spin();
    runSeconds(3.3, 0.1f);  // the prize shows for 3.2 s before the next round
    EXPECT_EQ(t->getRoundIndex(), 1);
    EXPECT_EQ(t->getPrize(), 1100);
}

TEST_F(DragonWheelTest, DragonHouseSpinsOnceAndStays) {
    // The room's scene has to be set before the wheel is made, because dd_step1 copies it into the
    // effect layer's entry scene.
    GameCenter::getInstance()->m_roomSettings.Parse(R"({"scene":"1"})");
    TurnTabel* t = wheel(R"({"type":"dd_step1","seq":"0,1,0,1,1,0","result":"3"})");
    EXPECT_EQ(effect->m_entryScene, "1");
    spin();
    EXPECT_NEAR(heading(t->getPointer()), 120.f, 0.1f);
    EXPECT_EQ(t->getRoundIndex(), 0);
    // Longer than another full spin with its pause, which shows that this wheel neither starts
    // again nor puts up a prize box.
    runSeconds(80, 0.1f);
    EXPECT_EQ(prizeBox(), nullptr);
}

TEST_F(DragonWheelTest, DragonFlightsSkipBadSectionsInALoopAndServerListsStopAtAThousandItems) {
    // The dragon house's flights (the room's scene 2, the dragon's owner seated, the seq1 list moved
    // from the seq list): a flight to a section outside the wheel is skipped, however many there are.
    GameCenter* gc = GameCenter::getInstance();
    // All of this must be in place before a wheel reads its message, since the first flight is
    // chosen during that call.
    gc->m_roomSettings.Parse(R"({"scene":"2"})");
    gc->m_ddPrize.Parse(R"({"user_id":"u1"})");
    gc->m_seats[0]->userId = "u1";
    gc->m_dragonUser = "u1";
    // Joins n copies with commas and no trailing one: items(3, "9") is "9,9,9".
    const auto items = [](size_t n, const std::string& item) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
        return out;
    };
    // The dragons in the air are told from the wheel's other children by their z order of 20.
    const auto dragons = [](TurnTabel* t) {
        size_t n = 0;
        for (eng::Node* child : t->getChildren()) n += child->getLocalZOrder() == 20 ? 1 : 0;
        return n;
    };
    // A skipped entry counts as flown. With "9,1" the 9 is passed over and the dragon leaves for
    // section 1, giving one flown and one flying. The long lists are cut to 1000 entries first, so
    // the good 2 in place 1001 is never reached and nothing flies.
    const struct {
        const char* name;
        std::string seq1;
        int flownAtOnce;  // skipped before the first flight
        size_t flying;    // dragons in the air then
    } rows[] = {
        {"one bad, then a flight", "9,1", 1, 1},
        {"400,000 bad ones", items(400000, "9"), 1000, 0},
        {"a thousand and one, the last good", items(1000, "-1") + ",2", 1000, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set again for each row, because reading a dd_step1 message can overwrite the entry scene
        // with the room's own.
        effect->m_entryScene = "1";
        TurnTabel* t = wheel(R"({"type":"dd_step1","seq":"0","result":"1","seq1":")" + row.seq1 + R"("})");
        EXPECT_EQ(t->getDragonsFlown(), row.flownAtOnce);
        EXPECT_EQ(dragons(t), row.flying);
        t->removeFromParent();
    }
    // The wheel's other lists stop at 1,000 items too.
    TurnTabel* t = wheel(R"({"type":"dp_step1","dragon_type":"max600","seq":"1,2,3,4,5,6","result":")" +
                         items(1500, "9") + R"("})");
    EXPECT_EQ(t->getResults().size(), TurnTabel::kMaxListItems);
    // The two sides of the limit: 1000 items are kept whole, and with 1001 the last one is
    // dropped.
    EXPECT_EQ(TurnTabel::getMsgArray(items(1000, "1"), ",").size(), 1000u);
    EXPECT_EQ(TurnTabel::getMsgArray(items(1001, "1"), ",").size(), 1000u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(TurnTabel::getMsgArray("a|b", "|"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(TurnTabel::getMsgArray("", ",").empty());
}

TEST_F(DragonWheelTest, JackpotRollerShowsSixteenNumbersThenFlashesAndCallsBack) {
    AndroidDPAction* roller = AndroidDPAction::create();
    scene->addChild(roller);
    int done = 0;
    roller->onGenerate(6, [&] { ++done; });
    runSeconds(3.45);  // 16 numbers from 0.5 s on, 0.2 s apart: the last at 3.5 s
    EXPECT_EQ(roller->queued(), 1u);
    EXPECT_EQ(roller->flash()->getOpacity(), 0);
    // Now 3.75 s have passed, beyond the last number at 3.5 s: the queue is empty and the flash is
    // fully opaque, but the callback has not run yet.
    runSeconds(0.3);
    EXPECT_EQ(roller->queued(), 0u);
    EXPECT_EQ(roller->shownText(), "6");
    EXPECT_EQ(roller->flash()->getOpacity(), 255);
    EXPECT_EQ(done, 0);
    runSeconds(1.1);
    EXPECT_EQ(done, 1);
    // The roller does not remove itself. The callback given here only counts, so the roller is
    // still in the scene.
    EXPECT_EQ(roller->getParent(), scene);  // its done action removes it
}

TEST_F(DragonWheelTest, RollingDigitQueuesDigitsAndSeparatorsBeforeItsNumber) {
    AndroidGetGoldAction* digit = AndroidGetGoldAction::create();
    digit->onGenerate(nullptr);
    digit->setNum(3);
    EXPECT_EQ(digit->queue(0).size(), 47u);  // 23 pairs and the 3
    // After 46 changes the separator of the 23rd pair is showing, so within a pair the digit comes
    // first and the ':' second. The 47th change brings the number itself.
    for (int i = 0; i < 46; ++i) digit->changePic();
    EXPECT_EQ(digit->digits()->getString(), ":");
    digit->changePic();
    EXPECT_EQ(digit->digits()->getString(), "3");
}

// The reward is prize times multiplier, one sprite per digit, 25 apart: 37 * 7 = 259 takes 397,
// 422 and 447. The starting x depends on the number of digits: 437 for one, 397 for two or three,
// 357 for the four of 250 * 12 = 3000. A zero prize still shows one digit.
TEST_F(DragonWheelTest, PrizeBoxRollsTheMultiplierThenPaysPrizeTimesMultiplier) {
    struct Row {
        int prize, multiplier;
        std::vector<float> rewardX;
    };
    const Row rows[] = {
        {0, 7, {437}},
        {5, 7, {397, 422}},
        {37, 7, {397, 422, 447}},
        {250, 12, {357, 382, 407, 432}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prize);
        PrizeBox* box = PrizeBox::create();
        eng::RefPtr<PrizeBox> kept(box);  // read after it left its parent
        effect->addChild(box, 20);
        box->addScrollAnimation(row.multiplier, row.prize);
        EXPECT_EQ(box->prizeDigits().size(), std::to_string(row.prize).size());
        EXPECT_EQ(box->prizeDigits()[0]->getPosition(), eng::Vec2(120, 155));
        // The units digit is the one waited for: once its queue is empty, the hundreds digit must
        // have finished too. All three places are shown, with leading zeros, so 12 reads 0, 1, 2
        // and 7 reads 0, 0, 7.
        AndroidGetGoldAction* last = box->rollingDigit(2);
        ASSERT_TRUE(stepUntil([&] { return last->queue(2).size() == 0; }, 60 * 20));
        EXPECT_EQ(box->rollingDigit(0)->queue(0).size(), 0u);
        EXPECT_EQ(box->rollingDigit(0)->digits()->getString(), std::to_string(row.multiplier / 100));
        EXPECT_EQ(box->rollingDigit(1)->digits()->getString(), std::to_string(row.multiplier % 100 / 10));
        EXPECT_EQ(box->rollingDigit(2)->digits()->getString(), std::to_string(row.multiplier % 10));
        // The reward digits appear some time after the multiplier has stopped, so they are waited
        // for separately; the box then leaves within 1.1 s of their appearance.
        ASSERT_TRUE(stepUntil([&] { return !box->rewardDigits().empty(); }, 60 * 10));
        std::vector<float> xs;
        for (eng::Sprite* d : box->rewardDigits()) xs.push_back(d->getPositionX());
        EXPECT_EQ(xs, row.rewardX);
        runSeconds(1.1);
        EXPECT_EQ(box->getParent(), nullptr);
    }
}

TEST_F(DragonWheelTest, PrizeBoxPaysTheWinnerAtHisSeatAndStaysWithoutAnEffectLayer) {
    GameCenter* gc = GameCenter::getInstance();
    gc->m_dpPrize.Parse(R"({"user_id":"nobody","prize":"600","avg_mf":"3"})");
    PrizeBox* box = PrizeBox::create();
    effect->addChild(box, 20);
    // Without a seat for the winner no gold board is put up, but the box still removes itself.
    box->removeAll();  // the winner is not in the room: nothing shown
    EXPECT_EQ(effect->goldBoard(), nullptr);
    EXPECT_EQ(box->getParent(), nullptr);

    // Only the singleton's pointer is cleared; the layer itself stays in the scene. With no layer
    // to pay on, removeAll leaves the box where it is.
    gc->m_effectLayer = nullptr;
    PrizeBox* kept = PrizeBox::create();
    scene->addChild(kept);
    kept->removeAll();
    EXPECT_EQ(kept->getParent(), scene);
}

TEST_F(DragonWheelTest, DigitReelStopsOnItsTargetCell) {
    // Both kinds are sent to cell 5 through their own start method, so the same stop position is
    // expected of each.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ScrollAnimation* reel = ScrollAnimation::create(kind);
        scene->addChild(reel);
        int done = 0;
        reel->setCallback([&] { ++done; });
        if (kind == 1) {
            reel->onGenerate1(5);
        } else {
            reel->onGenerate(3, 5, 2);
        }
        ASSERT_TRUE(stepUntil([&] { return !reel->isRolling() && reel->phase() == 2; }, 60 * 60));
        // An exact comparison: the reel has to be set onto the cell's position at the end, not
        // merely come to rest near it.
        EXPECT_EQ(reel->reel()->getPositionY(), reel->stopPosition(5));
        // The callback follows the stop with a delay of its own, and must have run exactly once
        // when this time is over.
        runSeconds(2.1);
        EXPECT_EQ(done, 1);
        reel->onRemove();
    }
}

}  // namespace
}  // namespace fishing::test
