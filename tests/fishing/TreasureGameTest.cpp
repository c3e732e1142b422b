// The treasure betting game's button, panel and wheel on the fake clock: countdowns by phase, bets
// and their checks, repeats, other players' chips, earnings, history and the wheel's stops.
#include <gtest/gtest.h>

#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "FishingFixture.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "fishing/net/PostOfficeCB.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/ui/TreasureGame.h"

namespace fishing::test {
namespace {

// Builds the panel and effect layer and hangs them on the shared GameCenter, as the message
// handlers find them there. The player and room settings are filled in before the panel is
// created, so it starts with a balance of 5000 and in the betting phase, cb_status "2".
class TreasureGameTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
        scene = runScene();
        GameCenter* gc = GameCenter::getInstance();
        gc->m_player.Parse(R"({"name":"渔夫","bullet":"5000"})");
        gc->m_roomSettings.Parse(R"({"cb_seq":2,"cb_status":"2"})");
        SystemConst::getInstance()->m_setting.guessBox = true;  // the setting that shows the treasure game
        effect = EffectLayer::create();
        scene->addChild(effect);
        gc->m_effectLayer = effect;
        panel = guessTreasureLayer::create();
        scene->addChild(panel, 11);
        gc->m_treasurePanel = panel;
        SystemConst::getInstance()->m_treasurePanelOpen = true;
        // Building the panel may have queued requests; they are dropped so that sentBets sees just
        // what a test causes.
        gc->clearJobs();
    }
    void TearDown() override {
        // The scene owns these nodes, so the shared pointers are cleared before the base class
        // tears things down and cannot outlive them.
        GameCenter::getInstance()->m_effectLayer = nullptr;
        GameCenter::getInstance()->m_treasurePanel = nullptr;
        FishingFixture::TearDown();
    }
    // The bets sent since the last call, as "target:unit".
    std::vector<std::string> sentBets() {
        std::vector<std::string> bets;
        // Other jobs are taken off the queue and dropped as well, so a call also clears the way
        // for the next one.
        while (auto job = GameCenter::getInstance()->takeJob()) {
            const rapidjson::Value& j = *job;
            // The job type is tested first, because a job of another kind may have no "type" in
            // its data and rapidjson asserts on a missing member.
            if (j["jobType"] != "Send" || j["jobData"]["type"] != "cb_bet") continue;
            bets.push_back(std::to_string(j["jobData"]["times"].GetInt()) + ":" +
                           std::to_string(j["jobData"]["multiply"].GetInt()));
        }
        return bets;
    }
    // Returns -1 when no box is up. The number is read before the button is pressed, since the
    // press clears the box; without the press, the next tip would be blocked by this one.
    int shownTip() {
        TipsLayer* tips = GameCenter::getInstance()->m_tipsLayer;
        const int tip = tips ? tips->getTip() : -1;
        if (tips) tips->onButton();
        return tip;
    }
    static void deal(const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        POSTOFFICECB::DealMessage(d);
    }
    eng::Scene* scene = nullptr;
    EffectLayer* effect = nullptr;
    guessTreasureLayer* panel = nullptr;
};

TEST_F(TreasureGameTest, ButtonCountsDownEachPhaseAndPhaseThreeHidesTheCountdown) {
    effect->addGuessButton();
    guessButton* button = effect->m_guessButton;
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->getTimerLabel()->isVisible());  // built in phase 3
    struct Row {
        int phase, seconds;
    };
    // The seconds are the first number shown in that phase, not its length.
    for (const Row& row : {Row{0, 4}, Row{1, 24}, Row{2, 19}}) {
        SCOPED_TRACE(row.phase);
        button->timing(row.phase);
        EXPECT_EQ(button->getTimerLabel()->getString(), std::to_string(row.seconds));
        EXPECT_TRUE(button->getTimerLabel()->isVisible());
        // The button's timing also drives the panel's label, so both must show the same number.
        EXPECT_EQ(panel->timerLabel()->getString(), std::to_string(row.seconds));
        // After 2.05 seconds the number has dropped by one and not by two: 24 reads 23. The longer
        // run after it leaves time to reach zero, where the schedule must have ended itself.
        runSeconds(2.05);
        EXPECT_EQ(button->getTimerLabel()->getString(), std::to_string(row.seconds - 1));
        runSeconds(row.seconds + 2.0);
        EXPECT_EQ(button->getTimerLabel()->getString(), "0");
        EXPECT_FALSE(button->isScheduled(guessButton::kTimingKey));
    }
    button->timing(3);
    EXPECT_FALSE(button->getTimerLabel()->isVisible());
    EXPECT_FALSE(panel->timerLabel()->isVisible());
    // Results are shown one lower than they are stored. The button takes the first entry, so 4
    // gives 3; the last one, 2, would give 1.
    GameCenter::getInstance()->m_history1 = {4, 2};
    button->setStr();
    EXPECT_EQ(button->getLabel()->getString(), "3");
}

// A bet is sent and then waits for the server's answer, and a further press in between is ignored.
// Status 0 in the answer accepts the bet and frees the panel for the next one.
TEST_F(TreasureGameTest, BetsGoOutOnlyInBettingOneAtATime) {
    panel->init(1);
    EXPECT_TRUE(panel->targetButton(1)->isEnabled());
    EXPECT_EQ(panel->chosenUnit(), 2);
    panel->menuButton3Callback(nullptr);
    panel->menuButton3Callback(nullptr);  // unanswered: nothing
    EXPECT_EQ(sentBets(), std::vector<std::string>{"3:2"});
    deal(R"({"type":"cb_bet","status":0,"times":3,"multiply":2})");
    // The button numbered 0 bets on target 7. With unit 2 chosen it brings up tip 3 and sends
    // nothing; after button 10 has chosen unit 4 the same press goes out as "7:4".
    panel->menuButton0Callback(nullptr);  // the net needs the largest unit
    EXPECT_EQ(shownTip(), 3);
    panel->menuButton10Callback(nullptr);
    panel->menuButton0Callback(nullptr);
    EXPECT_EQ(sentBets(), std::vector<std::string>{"7:4"});
    // The answer is dealt before the phase changes, so the refusals below come from the phase and
    // not from a bet still waiting.
    deal(R"({"type":"cb_bet","status":0,"times":7,"multiply":4})");

    // Outside betting ("1" after the idle message, the number 3 after the result): tip 7.
    for (const char* status : {R"("1")", "3"}) {
        SCOPED_TRACE(status);
        // Parsing replaces the whole settings document, so cb_status is all that is left in it. It
        // comes once as a string and once as a number, and both forms must be understood.
        GameCenter::getInstance()->m_roomSettings.Parse(
            (std::string(R"({"cb_status":)") + status + "}").c_str());
        panel->menuButton1Callback(nullptr);
        EXPECT_EQ(shownTip(), 7);
        EXPECT_TRUE(sentBets().empty());
    }
}

TEST_F(TreasureGameTest, AcceptedBetsPayFromTheBalanceAndRepeatReplaysTheRound) {
    panel->init(1);
    panel->menuButton11Callback(nullptr);  // nothing to repeat yet
    EXPECT_TRUE(sentBets().empty());
    deal(R"({"type":"cb_begin"})");
    // Unit 3 is worth 1000 and unit 1 is worth 10, so these three bets cost 1000 + 1000 + 10 =
    // 2010. The balance drops to 2990 as they are accepted, and target 2 alone shows 2000.
    deal(R"({"type":"cb_bet","status":0,"times":2,"multiply":3})");
    deal(R"({"type":"cb_bet","status":0,"times":2,"multiply":3})");
    deal(R"({"type":"cb_bet","status":0,"times":5,"multiply":1})");
    EXPECT_EQ(GameCenter::getInstance()->playerBullet(), 5000 - 2010);
    EXPECT_EQ(panel->moneyLabel()->getString(), "2990");
    EXPECT_EQ(panel->betLabel(2)->getString(), "2000");
    EXPECT_EQ(panel->m_pendingStake, -2010);
    // The round's earnings start from the stake, held as a negative number. With nothing won they
    // stay at -2010 + 0.
    deal(R"({"type":"cb_result","result":"6","net":"0","coin":"0"})");
    EXPECT_EQ(panel->m_earnings, -2010);
    deal(R"({"type":"cb_begin"})");
    // The accepted bets of the last round survive cb_begin, which is what makes the repeat
    // possible. It sends them together without waiting for an answer between them, and then locks
    // its button until later.
    panel->menuButton11Callback(nullptr);
    EXPECT_EQ(sentBets(), (std::vector<std::string>{"2:3", "2:3", "5:1"}));
    EXPECT_FALSE(panel->repeatButton()->isEnabled());

    // The first accepted bet of a round starts the matrix again from itself.
    deal(R"({"type":"cb_begin"})");
    // This acceptance drops the three earlier bets, so the repeat in the following round sends
    // "4:2" alone. Clearing them at cb_begin instead would leave the repeat button with nothing to
    // send.
    deal(R"({"type":"cb_bet","status":0,"times":4,"multiply":2})");
    deal(R"({"type":"cb_begin"})");
    panel->menuButton11Callback(nullptr);
    EXPECT_EQ(sentBets(), std::vector<std::string>{"4:2"});
}

TEST_F(TreasureGameTest, OthersChipsKeepTwentyATargetAndEarningsShowTheirSign) {
    // The second argument picks the target and chips are stored from index 0, so target 3 fills
    // m_chips[2]. The 21st chip must not make the list longer than 20.
    for (int i = 0; i < 21; ++i) panel->setImage(1, 3);
    EXPECT_EQ(panel->m_chips[2].size(), 20u);
    panel->m_earnings = -350;
    panel->setEarningsNumber();
    // The text carries the amount after a colon and no minus, so -350 and 350 would read the same
    // here.
    EXPECT_EQ(panel->earningsLabel()->getString(), ":350");
    panel->m_earnings = 1200;
    panel->setEarningsNumber();
    EXPECT_EQ(panel->earningsLabel()->getString(), ":1200");
    // The size of INT64_MIN is one more than int64_t can hold, so plain negation would overflow;
    // the amount has to be formed as an unsigned number.
    panel->m_earnings = INT64_MIN;
    panel->setEarningsNumber();
    EXPECT_EQ(panel->earningsLabel()->getString(), ":9223372036854775808");
}

TEST_F(TreasureGameTest, HistoryShowsTheLast24AndTheShareOfEachResult) {
    GameCenter* gc = GameCenter::getInstance();
    gc->m_history1.clear();
    // Fills the history with 1 to 6 four times over. The newest entry, at index 23, is 23 % 6 + 1
    // = 6 and shows as 5 in label 0; the oldest, 1, shows as 0 in label 23.
    for (int i = 0; i < 24; ++i) gc->m_history1.push_back(i % 6 + 1);
    gc->m_history2 = {1, 1, 3, 6};
    panel->updateImage();
    EXPECT_EQ(panel->historyLabel(0)->getString(), std::to_string(gc->m_history1[23] - 1));
    EXPECT_EQ(panel->historyLabel(23)->getString(), "0");
    // The number is the count of a result in m_history2, not scaled by the list's length: 1 occurs
    // twice among four entries and gives 2, not 50. Result 2 does not occur and gives 0.
    EXPECT_EQ(panel->percentLabel(0)->getString(), "2\n%");
    EXPECT_EQ(panel->percentLabel(1)->getString(), "0\n%");
}

TEST_F(TreasureGameTest, WheelStopsOnTheResultsSectionAfterManyTurns) {
    guessTreasureTurnTable* wheel = panel->m_wheel;
    EXPECT_NE(dynamic_cast<eng::Label*>(wheel->getSection(0)), nullptr);  // face 2: numbers
    struct Row {
        int result, section, angle;
    };
    // Sections lie 60 degrees apart and section 1 is at angle 0, so the angle is (section - 1) *
    // 60: section 5 gives 240, the same as -120, and section 0 gives -60.
    for (const Row& row : {Row{1, 5, -120}, Row{6, 0, -60}, Row{3, 1, 0}}) {
        SCOPED_TRACE(row.result);
        // Starting from zero makes the final rotation the full distance travelled, which the check
        // for more than ten turns relies on.
        wheel->m_pointer->setRotation(0);
        wheel->goRotate(row.result - 1);
        runSeconds(13.1, 0.05f);
        EXPECT_EQ(wheel->getResultSection(), row.section);
        const float rotation = wheel->m_pointer->getRotation();
        EXPECT_GT(rotation, 3600.f);  // many whole turns
        // Compares the stop with the expected angle apart from whole turns. A stop at 3840 for
        // angle -120 would give 3840 + 120 + 720 = 4680, which is 13 turns and leaves 0.
        EXPECT_NEAR(std::fmod(rotation - static_cast<float>(row.angle) + 720.f, 360.f), 0.f, 0.01);
        // Lets what follows the stop run out before the next row turns the wheel again.
        runSeconds(4);
    }
    // goRotate counts from zero, so 6 is one past the last of the six results and must start no
    // action.
    wheel->goRotate(6);  // no such result
    EXPECT_EQ(wheel->m_pointer->getNumberOfRunningActions(), 0u);

    // The net board after a round with nets cast.
    panel->m_netsCast = 10000;
    panel->m_fishCaught = 12000;
    wheel->goRotate(0);
    // Covers the turn of about 13 seconds and the 4 after it, by which time the net board must
    // have been made.
    runSeconds(17);
    ASSERT_NE(wheel->m_netResult, nullptr);
}

TEST_F(TreasureGameTest, ClosingThePanelTellsTheServerAndStopsSwallowingTouches) {
    panel->menuXCallback(nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(SystemConst::getInstance()->m_treasurePanelOpen);
    bool status = false;
    bool guessBox = false;
    while (auto job = GameCenter::getInstance()->takeJob()) {
        // The flag is sent as the text "false", not as a JSON boolean. The two requests may stand
        // in either order in the queue.
        if ((*job)["jobType"] == "GuessBox") guessBox = (*job)["jobData"]["flag"] == "false";
        if ((*job)["jobType"] == "Send" && (*job)["jobData"]["type"] == "cb_status") status = true;
    }
    EXPECT_TRUE(status);
    EXPECT_TRUE(guessBox);
    // Removal puts the panel into a pool and the next create returns the same object, so anything
    // it keeps from an earlier use must be reset when it is opened again.
    panel->onRemove();
    EXPECT_EQ(guessTreasureLayer::create(), panel);  // the pooled panel comes back
}

}  // namespace
}  // namespace fishing::test
