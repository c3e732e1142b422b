// The reel slot scene on its shipped layout and configuration, fed server packets through the
// captured link: a spin from the start button to the result and back, the refused spin and the
// short result that end in the time-out, auto play by holding, free plays, the stake check, the
// table filter, players in view and the award notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "core/DataManager.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyCodes.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/table/ExchangeUi.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/ReelSlotLineLayer.h"
#include "games/table/TableScenes.h"
#include "platform/JavaHost.h"
#include "support/LinkCapture.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

using Data = CReelSlotDataManager;
using Ctl = CReelSlotController;
// The table the player sits at: enter() and result() use it, and kTable + 1 serves as a foreign
// table.
constexpr int32_t kTable = 9;

// The packet starts out zeroed, so a body field that a test does not set reaches the handler as 0.
CSProto::packs packet(uint16_t cmd) {
    CSProto::packs p{};
    p.cmd = cmd;
    return p;
}

// A test enters the scene, taps or changes the state, injects a server packet and steps the fake
// clock. It then reads the result from three places: the singletons, the widgets of the layout and
// the trace lines collected in trace_.
class ReelSlotSceneTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        // The shipped layouts and the configuration files are copied into the test's own
        // directory, so the numbers expected below, such as 25 lines or a show of 3 s, are those
        // of the shipped configuration.
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                              std::filesystem::copy_options::recursive);
        for (const char* file :
             {"ReelSlot/ReelSlotCommonCfg.json", "ReelSlot/LaBaFullLineSeq.csv",
              "ReelSlot/LaBaAwardLinePos.csv", "ReelSlot/ExchangeGoodsCfg.csv", "String_new.csv"})
            copyBundled(std::string("config/") + file);
        // The texts are loaded again after String_new.csv has been copied, so that they come from
        // that file.
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        DataManager* me = DataManager::getInstance();
        // Start values that the tests count on: 500000 coins choose the line bet of 500, and VIP
        // level 3 leaves the line choice unlocked. Tests that need other values set them before
        // enter().
        me->setObjId(100);
        me->setCoin(500000);
        me->setDiamond(3000);
        me->setVipLv(3);
        eng::Audio::getInstance().resetForTest();
        // The sink holds a pointer to this fixture, so TearDown() has to remove it before the
        // fixture goes away.
        TableGameScene::setTraceSink([this](const std::string& line) { trace_.push_back(line); });
    }
    void TearDown() override {
        // Removed first, because the scene change below may still write trace lines.
        TableGameScene::setTraceSink(nullptr);
        // An empty scene takes over so that the reel slot leaves while the singletons and the
        // captured link are still set up. The two frames of 0 s carry out the change without
        // moving the clock.
        director()->runWithScene(eng::Scene::create());
        runFrames(2, 0.f);
        DataManager::getInstance()->setObjId(0);
        LinkCaptureFixture::TearDown();
    }

    // Back to an empty scene (a table of cases enters again: the reel slot leaves before it comes).
    void leave() {
        // Also called ahead of the first enter() in a test that loops over cases, where it merely
        // puts an empty scene in place.
        director()->runWithScene(eng::Scene::create());
        runFrames(2, 0.f);
        scene_ = nullptr;
    }
    // Builds the enter message by hand and hands it to the scene before the scene runs. The frame
    // of 0 s makes it the running scene with no time passed, so the waits measured in a test start
    // from zero.
    ReelSlotScene* enter(uint16_t map = 1201, int freePlays = 0) {
        CSProto::CMD_LABA_ENTERDATASC msg{};
        msg.mapId = map;
        msg.tableId = kTable;
        msg.pools = {500000, 200000, 100000, 50000};
        msg.freeSpins.freeSpins = freePlays;
        ReelSlotScene* scene = ReelSlotScene::create();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        EXPECT_TRUE(scene->InitEnterMsg(msg));
        director()->runWithScene(scene);
        runFrames(1, 0.f);
        scene_ = scene;
        return scene;
    }

    eng::ui::Widget* button(const char* name) {
        // The lookup goes through Panel_startbutton so that a node of the same name elsewhere in
        // the layout is not taken. It gives null when the panel or the button is missing, but
        // scene_ itself must be set.
        eng::Node* panel = NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_startbutton");
        return dynamic_cast<eng::ui::Widget*>(panel ? panel->getChildByName(name) : nullptr);
    }
    // A failed ASSERT leaves just this helper and marks the test as failed; the calling test runs
    // on.
    void tapStart() { ASSERT_TRUE(eng::ui::simulateClick(button("Button_start"))); }

    // Injects the answer to a spin. The length of stops matters: five make a full result and four
    // a short one, while an empty list with accepted = 0 is a refusal. The default table is the
    // player's own.
    void result(std::initializer_list<uint8_t> stops, int level, int64_t coinWin,
                std::initializer_list<std::pair<uint8_t, uint8_t>> lines = {}, int freeLeft = 0,
                uint8_t accepted = 1, int32_t table = kTable) {
        auto p = packet(2001);
        auto& body = p.Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDSC>();
        body.tableId = table;
        body.accepted = accepted;
        std::string bytes;
        // Each stop is one raw byte. Appending to a string with its own length keeps a stop of 0,
        // which would end a C string.
        for (uint8_t s : stops) bytes.push_back(static_cast<char>(s));
        body.stops.Assign(bytes);
        body.win1 = coinWin;
        body.awardEffect = static_cast<uint8_t>(level);
        // The count is raised while filling, and nothing here checks it against the room in the
        // message.
        for (const auto& [line, count] : lines) body.lines[body.lines.count++] = {line, count};
        body.freeSpins.freeSpins = freeLeft;
        inject(p);
    }
    // Counts the spins sent since the last call of sentPackets(), because reading the packets also
    // empties the list. Two calls in a row therefore give, for example, 1 and then 0.
    int spinsSent() {
        int n = 0;
        for (const auto& packet : sentPackets()) n += packet->cmd == 2001;
        return n;
    }
    // A reel at rest stands at minus its stop times the item height, so stop 7 means -7 heights.
    float reelY(int reel) { return Ctl::GetInstance()->GetReelWidget(reel)->getPositionY(); }
    int state() { return Ctl::GetInstance()->GetGameState(); }

    ReelSlotScene* scene_ = nullptr;
    std::vector<std::string> trace_;
};

TEST_F(ReelSlotSceneTest, ASpinGoesOutWithTheStakeTakenThenStopsOnTheServersStopsAndShowsItsLines) {
    ASSERT_NE(enter(), nullptr);
    Data* store = Data::GetInstance();
    EXPECT_EQ(state(), Ctl::NextRound);
    EXPECT_EQ(store->GetData(Data::LineCount), 25);
    EXPECT_EQ(store->GetData(Data::LineBet), 500);  // 500000 coins fall in [100000, 1000000)
    // Throws away what entering the table sent, so that the next read holds nothing but the spin.
    sentPackets();
    tapStart();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    const auto& spin = sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>();
    EXPECT_EQ(spin.freeSpin, 0);
    EXPECT_EQ(spin.lines, 25);
    EXPECT_EQ(spin.stake, 500);
    // The stake is taken when the spin goes out, before any answer: 25 lines at 500 make 12500 and
    // leave 487500.
    EXPECT_EQ(DataManager::getInstance()->getCoin(), 500000 - 25 * 500);
    EXPECT_EQ(state(), Ctl::Running);
    // Stop 0 on reel 3 is part of the check: it has to count as a stop like the others and not as
    // a missing one.
    result({3, 7, 1, 0, 5}, 1, 2500, {{1, 3}, {4, 5}});
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::ShowResult; }, 600));
    const float h = static_cast<float>(CReelSlotConfig::GetInstance()->GetRollerItemHeight());
    const int stops[] = {3, 7, 1, 0, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Ctl::GetInstance()->GetRoller(i).state, Ctl::Stopped) << "reel " << i;
        EXPECT_FLOAT_EQ(reelY(i), -stops[i] * h) << "reel " << i;
    }
    CReelSlotLineLayer* layer = Ctl::GetInstance()->GetLineLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getLines().size(), 2u);
    EXPECT_EQ(layer->getLines()[0].boxes.size(), 3u);
    EXPECT_EQ(layer->getLines()[1].boxes.size(), 5u);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_result")->isVisible());
    // The line show lasts its configured 3 s, then the next round.
    runSeconds(2.9, 0.1f);
    EXPECT_EQ(state(), Ctl::ShowResult);
    runSeconds(0.2, 0.1f);
    EXPECT_EQ(state(), Ctl::NextRound);
    const std::vector<std::string> expected = {"reelslot: state Running mode 0",
                                               "reelslot: stops 3 7 1 0 5 level 1 win 2500"};
    // Searches for the first expected line alone and then, from that point on, for the second.
    // This proves their order and still allows other trace lines between them.
    auto at = std::search(trace_.begin(), trace_.end(), expected.begin(), expected.begin() + 1);
    ASSERT_NE(at, trace_.end());
    EXPECT_NE(std::find(at, trace_.end(), expected[1]), trace_.end());
}

TEST_F(ReelSlotSceneTest, AShortResultEndsInTheTimeOutWithTheErrorToastAndEndsAutoPlay) {
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& c : {Case{"single play", Ctl::kSingle}, Case{"auto play", Ctl::kAuto}}) {
        SCOPED_TRACE(c.name);
        // Clears the toast of the previous case, whose equal text would otherwise satisfy the
        // check below.
        ToastUI::resetForTest();
        leave();
        ASSERT_NE(enter(), nullptr);
        sentPackets();
        // The state is changed directly and not by a tap, because a tap cannot choose auto play.
        Ctl::GetInstance()->ChangeGameState(Ctl::Running, c.mode);
        // Four stops for five reels: reel 4 gets none, and it is the reel whose stop ends the
        // round.
        result({1, 2, 3, 4}, 0, 0);
        // Reel 4 runs 0.4 + 0.3 + 1.8 s (1.0 s in auto play), then waits ten more seconds for stops
        // that never come.
        runSeconds(11.5, 0.1f);
        EXPECT_NE(Ctl::GetInstance()->GetRoller(4).state, Ctl::Stopped);
        // Reel 4 gives up 2.5 + 10 = 12.5 s after the start in single play and 1.7 + 10 = 11.7 s
        // in auto play. Both moments fall into the 2 s that these 20 frames add to the 11.5 s
        // above.
        ASSERT_TRUE(
            stepUntil([&] { return Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped; }, 20, 0.1f));
        // Error is left again within the same frame, so the state already reads NextRound and just
        // the trace still shows that the game went through Error.
        EXPECT_EQ(state(), Ctl::NextRound);
        EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kSingle);
        EXPECT_EQ(ToastUI::getInstance()->getShownText(),
                  GameText::getInstance()->getText("reelslot_gameplay_error"));
        const std::string error = std::string("reelslot: state Error mode ") + std::to_string(c.mode);
        EXPECT_NE(std::find(trace_.begin(), trace_.end(), error), trace_.end());
        // The error ended auto play: no further spin goes out.
        runSeconds(1.0, 0.1f);
        // The one spin is that of the case itself, since the list was emptied before the state
        // change.
        EXPECT_EQ(spinsSent(), 1);
        EXPECT_TRUE(button("Button_start")->isVisible());
        trace_.clear();
    }
}

TEST_F(ReelSlotSceneTest, ARefusedSpinEndsAtOnceInTheErrorToastWithItsStakeGivenBack) {
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& c : {Case{"single play", Ctl::kSingle}, Case{"auto play", Ctl::kAuto}}) {
        SCOPED_TRACE(c.name);
        ToastUI::resetForTest();
        // The coins are put back before entering, because the line bet is chosen from the balance
        // on entry.
        DataManager::getInstance()->setCoin(500000);
        leave();
        ASSERT_NE(enter(), nullptr);
        sentPackets();
        Ctl::GetInstance()->ChangeGameState(Ctl::Running, c.mode);
        // Shows that the stake really was taken; without this the check for its return would prove
        // nothing.
        EXPECT_EQ(DataManager::getInstance()->getCoin(), 500000 - 25 * 500);
        runSeconds(0.2, 0.1f);
        // Cleared just before the answer, so the comparison below can ask for exactly the lines
        // that the refusal causes.
        trace_.clear();
        // The last argument is accepted = 0; the stops are empty, as are the lines and the win.
        result({}, 0, 0, {}, 0, 0);
        // The error line still carries the mode of the spin and the next line mode 0, so auto play
        // ends between the two.
        const std::vector<std::string> ended = {"reelslot: state Error mode " + std::to_string(c.mode),
                                                "reelslot: state NextRound mode 0"};
        EXPECT_EQ(trace_, ended);
        EXPECT_EQ(state(), Ctl::NextRound);
        EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kSingle);
        EXPECT_EQ(ToastUI::getInstance()->getShownText(),
                  GameText::getInstance()->getText("reelslot_gameplay_error"));
        EXPECT_EQ(DataManager::getInstance()->getCoin(), 500000);
        // The balance is held twice, in DataManager and in the store's Coin, and both have to get
        // the stake back.
        EXPECT_EQ(Data::GetInstance()->GetData(Data::Coin), 500000);
        // The reels of the dead spin run on and give up, changing nothing: the start button stays
        // offered, no second toast comes.
        ToastUI::resetForTest();
        // The refusal ends the round but not the movement: the reels wait for stops until they
        // give up at 12.5 s at the latest, well within these 20 s.
        ASSERT_TRUE(
            stepUntil([&] { return Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped; }, 200, 0.1f));
        runSeconds(0.5, 0.1f);
        // The list is compared in full once more, so a second Error or NextRound caused by the old
        // reels would show up.
        EXPECT_EQ(trace_, ended);
        EXPECT_EQ(ToastUI::getInstance()->getShownText(), "");
        EXPECT_TRUE(button("Button_start")->isVisible());
        EXPECT_TRUE(button("Button_start")->isEnabled());
        EXPECT_FALSE(button("Button_stop")->isVisible());
        EXPECT_EQ(spinsSent(), 1);
        // A tap plays the next spin.
        tapStart();
        // Again 1 and not 2, because the count above emptied the list.
        EXPECT_EQ(spinsSent(), 1);
        EXPECT_EQ(state(), Ctl::Running);
        result({2, 2, 2, 2, 2}, 0, 0);
        ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 200, 0.05f));
        // The new spin stops on its own numbers, so nothing of the refused spin is left in the
        // reels.
        EXPECT_FLOAT_EQ(reelY(4), -2.f * CReelSlotConfig::GetInstance()->GetRollerItemHeight());
        trace_.clear();
    }
}

// An answer belongs to a spin that is out and not yet answered, refused or timed out. In the four
// cases there is none, and the packet must leave no trace in the state, the stops, the coins or
// the free plays.
TEST_F(ReelSlotSceneTest, AnAnswerWhileNoSpinIsOutChangesNothingAndIsLogged) {
    struct Case {
        const char* name;
        std::function<void()> before;  // leaves the game without a spin out
    };
    const Case cases[] = {
        {"before any spin", [] {}},
        {"a second answer to one spin",
         [this] {
             // The first answer is taken and the reels are still turning when the second one
             // comes, so it could overwrite stops that are in use.
             tapStart();
             result({1, 1, 1, 1, 1}, 0, 0);
         }},
        {"after the spin timed out",
         [this] {
             // No answer is injected here, so the reels run into their time-out; 200 frames of 0.1
             // s are 20 s, more than the 12.5 s needed.
             tapStart();
             ASSERT_TRUE(stepUntil([&] { return Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped; },
                                   200, 0.1f));
         }},
        {"after the spin was refused",
         [this] {
             // A refusal settles the spin as well, so an answer after it has nothing left to
             // answer.
             tapStart();
             result({}, 0, 0, {}, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave();
        ASSERT_NE(enter(), nullptr);
        c.before();
        // Taken after the preparation, since each case leaves the game in a different state.
        const int before = state();
        const int stop = Data::GetInstance()->GetRollerLineStopItemIndex(0);
        const long long coins = DataManager::getInstance()->getCoin();
        // Both logs are emptied here so that just the late answer can have written what is checked
        // below.
        platform::JavaHost::getInstance().clearLog();
        trace_.clear();
        // The values differ from those of the earlier answers: stop 6, level 3, a large win and 4
        // free plays. Any one of them being taken over would be seen.
        result({6, 6, 6, 6, 6}, 3, 99999, {{1, 5}}, 4);
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(trace_.empty());
        EXPECT_EQ(Data::GetInstance()->GetRollerLineStopItemIndex(0), stop);
        EXPECT_EQ(Data::GetInstance()->GetData(Data::FreePlayCount), 0);
        EXPECT_EQ(DataManager::getInstance()->getCoin(), coins);
        bool logged = false;
        for (const auto& line : platform::JavaHost::getInstance().logLines())
            logged = logged ||
                     line.text.find("reel slot: a spin answer while no spin is out") != std::string::npos;
        EXPECT_TRUE(logged);
        // In the second case the reels still turn and must finish on their first answer. The other
        // cases are in NextRound already and pass at once.
        ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 200, 0.05f));
        // One more second shows that the ignored answer starts nothing later, such as a free play.
        runSeconds(1.0, 0.1f);
        EXPECT_EQ(state(), Ctl::NextRound);
        EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kSingle);
    }
}

TEST_F(ReelSlotSceneTest, AResultNineSecondsLateStillStopsTheReels) {
    ASSERT_NE(enter(), nullptr);
    tapStart();
    // 2.5 s is the normal run of reel 4 and 9 s the wait after it. The answer thus comes at 11.5
    // s, one second before the reel would give up.
    runSeconds(2.5 + 9.0, 0.1f);
    result({0, 1, 2, 3, 4}, 0, 0);
    ASSERT_TRUE(stepUntil([&] { return Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped; }, 30, 0.1f));
    EXPECT_EQ(state(), Ctl::NextRound);
    // The trace is checked as well, because after an error the state would read NextRound too.
    EXPECT_EQ(std::find(trace_.begin(), trace_.end(), "reelslot: state Error mode 0"), trace_.end());
    EXPECT_FLOAT_EQ(reelY(4), -4.f * CReelSlotConfig::GetInstance()->GetRollerItemHeight());
}

TEST_F(ReelSlotSceneTest, HoldingStartPlaysAutomaticallyUntilStopAndReleasingStartsNoSecondSpin) {
    ASSERT_NE(enter(), nullptr);
    sentPackets();
    eng::ui::Widget* start = button("Button_start");
    // Touches are given in world coordinates, so the middle of the button is converted first.
    const eng::Vec2 at = start->convertToWorldSpace(
        eng::Vec2(start->getContentSize().width / 2, start->getContentSize().height / 2));
    eng::TouchInjector::began(1, at);
    // A hold becomes auto play after about one second: at 0.9 s nothing has happened yet, at 1.1 s
    // the spin runs although the finger is still down.
    runSeconds(0.9, 0.1f);
    EXPECT_EQ(state(), Ctl::NextRound);
    runSeconds(0.2, 0.1f);
    EXPECT_EQ(state(), Ctl::Running);
    EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kAuto);
    eng::TouchInjector::ended(1, at);
    // Releasing over the button must not count as a tap on top of the hold. This call also empties
    // the list for the next count.
    EXPECT_EQ(spinsSent(), 1);
    // Level 0 in auto play: the next spin leaves in the same frame as the last reel's stop.
    result({1, 1, 1, 1, 1}, 0, 0);
    // Counts the starts in the trace, where mode 2 is auto play. The state alone cannot show a
    // second spin, because it reads Running after both starts.
    auto runs = [&] { return std::count(trace_.begin(), trace_.end(), "reelslot: state Running mode 2"); };
    ASSERT_TRUE(stepUntil([&] { return runs() == 2; }, 600, 0.05f));
    // One NextRound lies between the two starts. It is entered and left within a single frame, so
    // stepping and reading the state would miss it.
    EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "reelslot: state NextRound mode 2"), 1);
    EXPECT_EQ(trace_[trace_.size() - 1], "reelslot: state Running mode 2");
    EXPECT_EQ(state(), Ctl::Running);
    // The spin sent by the automatic restart, the first one being counted above already.
    EXPECT_EQ(spinsSent(), 1);
    // The stop button ends auto play after this spin.
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::EnableStop; }, 100, 0.05f));
    ASSERT_TRUE(eng::ui::simulateClick(button("Button_stop")));
    // The mode falls back to single play at once, while the second spin is still out and
    // unanswered.
    EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kSingle);
    result({2, 2, 2, 2, 2}, 0, 0);
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 600, 0.05f));
    runSeconds(1.0, 0.1f);
    // Nothing was sent after the second spin, although a full second passed in NextRound.
    EXPECT_EQ(spinsSent(), 0);
}

// The finger goes up in the middle of the spin that the hold started, once before and once after
// the stop is offered. In both states the release must neither send, nor take a stake, nor end
// auto play.
TEST_F(ReelSlotSceneTest, AHoldReleasedWhileItsSpinRunsSendsNoSecondSpin) {
    struct Case {
        const char* name;
        int releaseIn;
    };
    for (const Case& c : {Case{"running", Ctl::Running}, Case{"stop enabled", Ctl::EnableStop}}) {
        SCOPED_TRACE(c.name);
        leave();
        ASSERT_NE(enter(), nullptr);
        sentPackets();
        eng::ui::Widget* start = button("Button_start");
        const eng::Vec2 at = start->convertToWorldSpace(
            eng::Vec2(start->getContentSize().width / 2, start->getContentSize().height / 2));
        eng::TouchInjector::began(1, at);
        // The touch is kept down through the hold of about one second and, for the second case,
        // until reel 2 is at full speed about 0.5 s later; the limit is 5 s.
        ASSERT_TRUE(stepUntil([&] { return state() == c.releaseIn; }, 100, 0.05f));
        eng::TouchInjector::ended(1, at);
        runFrames(1, 0.05f);
        EXPECT_EQ(spinsSent(), 1);
        EXPECT_EQ(state(), c.releaseIn);
        EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kAuto);
        // The stake has been taken exactly once.
        EXPECT_EQ(DataManager::getInstance()->getCoin(), 500000 - 25 * 500);
        // Needed so that the wait below can end: in auto play NextRound passes within one frame
        // and the state would never be seen there.
        Ctl::GetInstance()->OnSpinStop();
        result({1, 1, 1, 1, 1}, 0, 0);
        ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 200, 0.05f));
        // SetUp() runs once for both cases, so the coins are put back here before the next entry.
        DataManager::getInstance()->setCoin(500000);
    }
}

TEST_F(ReelSlotSceneTest, TheStopIsOfferedWhenReelTwoReachesFullSpeed) {
    ASSERT_NE(enter(), nullptr);
    tapStart();
    // Reel 2 is at full speed after 0.2 + 0.3 s, reel 3 after 0.3 + 0.3 s.
    std::vector<int> reelStates;
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::EnableStop; }, 100, 0.05f));
    // The five states are read in the very frame in which the stop appears. At about 0.5 s reels 0
    // and 1 have been at full speed since 0.3 s and 0.4 s, while reels 3 and 4 need 0.6 s and 0.7
    // s.
    for (int i = 0; i < 5; ++i) reelStates.push_back(Ctl::GetInstance()->GetRoller(i).state);
    EXPECT_EQ(reelStates, (std::vector<int>{Ctl::FullSpeed, Ctl::FullSpeed, Ctl::FullSpeed, Ctl::Accelerating,
                                            Ctl::Accelerating}));
    EXPECT_TRUE(button("Button_stop")->isVisible());
}

TEST_F(ReelSlotSceneTest, FreePlaysWonInAutoPlayWaitForTheFreeStartAndCostNothing) {
    ASSERT_NE(enter(), nullptr);
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kAuto);
    sentPackets();
    // Read after the start of the automatic spin, so its stake is already gone and the comparison
    // below concerns the free spin alone.
    const long long before = DataManager::getInstance()->getCoin();
    result({1, 1, 1, 1, 1}, 0, 0, {}, 2);
    // In auto play a round without free plays would start the next spin in the same frame. The
    // state stays in NextRound here because the free plays wait for their own button.
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 600, 0.05f));
    EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kFree);
    EXPECT_TRUE(button("Button_freestart")->isVisible());
    EXPECT_FALSE(button("Button_start")->isVisible());
    runSeconds(1.0, 0.1f);
    // A second without a new spin shows that auto play does not use up the free plays by itself.
    EXPECT_EQ(spinsSent(), 0);
    ASSERT_TRUE(eng::ui::simulateClick(button("Button_freestart")));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>().freeSpin, 1);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>().lines, 25);
    // The free spin carries a stake of 100 and not the player's bet of 500, and the coins remain
    // untouched.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>().stake, 100);
    EXPECT_EQ(DataManager::getInstance()->getCoin(), before);
}

TEST_F(ReelSlotSceneTest, AStakeAboveTheBalanceOffersTheQuickRechargeAndSendsNothing) {
    // Set before enter(), so the scene starts with this small balance.
    DataManager::getInstance()->setCoin(1000);
    ASSERT_NE(enter(), nullptr);
    sentPackets();
    // Written after entering, because entry picks a bet to suit the balance. A single line at 500
    // could be paid from 1000 coins but 25 lines cost 12500, so the check must use the whole
    // stake.
    Data::GetInstance()->SetData(Data::LineBet, 500);
    tapStart();
    EXPECT_EQ(spinsSent(), 0);
    EXPECT_EQ(state(), Ctl::NextRound);
    EXPECT_EQ(DataManager::getInstance()->getCoin(), 1000);
}

TEST_F(ReelSlotSceneTest, MessagesOfAnotherTableChangeNothing) {
    ASSERT_NE(enter(), nullptr);
    // A spin is out, so the answer below fails on its table number and not for want of a spin.
    tapStart();
    result({1, 2, 3, 4, 5}, 1, 900, {}, 0, 1, kTable + 1);
    EXPECT_FALSE(Data::GetInstance()->IsPlayRequestRespose());
    auto refresh = packet(2002);
    refresh.Body<CSProto::CMD_LABA_REFRESHDATASC>().tableId = kTable + 1;
    refresh.Body<CSProto::CMD_LABA_REFRESHDATASC>().refresh.pool1 = 7;
    inject(refresh);
    // Still the value of the enter message; the 7 from the other table was not taken.
    EXPECT_EQ(Data::GetInstance()->GetData(Data::PoolValue0), 500000);
}

TEST_F(ReelSlotSceneTest, PlayersInViewFillThePortraitRowAndBigWinsAnimateTheirCellOnce) {
    ASSERT_NE(enter(), nullptr);
    auto p = packet(205);
    auto& body = p.Body<CSProto::CMD_NTF_ENTERVIEWSC>();
    // Sent with the higher id first, so the order found in the row below cannot be the order of
    // arrival.
    for (uint32_t id : {30u, 20u}) {
        auto& o = body.objects[body.objects.count++];
        o.objId = id;
        o.kind = 2;
        // Player 20 also gets a URL but no portrait flag. The flag decides, and an empty URL is
        // stored.
        o.player.hasPortrait = id == 30 ? 1 : 0;
        o.player.portraitUrl.Assign("http://127.0.0.1:1/p.png");
    }
    inject(p);
    EXPECT_EQ(Data::GetInstance()->GetPlayerInfos().at(20), "");
    EXPECT_EQ(Data::GetInstance()->GetPlayerInfos().at(30), "http://127.0.0.1:1/p.png");
    eng::Node* row = NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_playerinfos");
    // Cells are filled from the left by rising player id, and the id is kept as the tag of the
    // cell; a free cell has tag 0.
    EXPECT_EQ(row->getChildByName("Panel_portaitinfo_0")->getTag(), 20);
    EXPECT_EQ(row->getChildByName("Panel_portaitinfo_1")->getTag(), 30);
    EXPECT_EQ(row->getChildByName("Panel_portaitinfo_2")->getTag(), 0);
    auto award = [&](uint32_t who, uint8_t level, uint8_t flag) {
        auto a = packet(2003);
        auto& m = a.Body<CSProto::CMD_LABA_PLAYER_AWARDINFOSC>();
        m.tableId = kTable;
        m.player = who;
        m.awardEffect = level;
        m.flag = flag;
        inject(a);
    };
    // Counts cells that hold an animation, looking for the child by name.
    auto animations = [&] {
        int n = 0;
        for (eng::Node* cell : row->getChildren()) n += cell->getChildByName("big_win_animation") != nullptr;
        return n;
    };
    award(20, 1, 0);  // a normal award shows nothing
    EXPECT_EQ(animations(), 0);
    // Level 2 asks for an animation, and so does the flag in the next award. As both concern the
    // same cell while the first still plays, one animation is expected.
    award(20, 2, 0);
    award(20, 0, 1);
    EXPECT_EQ(animations(), 1);
    award(99, 3, 0);  // nobody's cell
    EXPECT_EQ(animations(), 1);
    auto leave = packet(206);
    auto& l = leave.Body<CSProto::CMD_NTF_LEAVEVIEWSC>();
    // An id and a kind; the kind 2 is the one these players came in with.
    l.objects[l.objects.count++] = {20, 2};
    inject(leave);
    // The cells close up when a player leaves: 30 moves into the first one and the second is free
    // again.
    EXPECT_EQ(row->getChildByName("Panel_portaitinfo_0")->getTag(), 30);
    EXPECT_EQ(row->getChildByName("Panel_portaitinfo_1")->getTag(), 0);
}

// ---- exchange shop ----

class ReelSlotShopTest : public ReelSlotSceneTest {
protected:
    // Opens the shop in its own map and returns it still hidden: opening asks the server for the
    // sale list, and the answer shows the shop. A test therefore calls saleList() before it
    // expects anything on screen.
    ExchangeUi* openShop() {
        EXPECT_NE(enter(1202), nullptr);
        Ctl::GetInstance()->OpenExchangeUi();
        auto* shop =
            dynamic_cast<ExchangeUi*>(NodeHelper::GetChildByNameRecursion(scene_, "Panel_exchangeui"));
        EXPECT_NE(shop, nullptr);
        return shop;
    }
    // Each entry holds the goods id, the stock and the mark for hot goods, so {151, 5, 1} is five
    // pieces of 151 marked as hot.
    void saleList(std::initializer_list<CSProto::ItemStoreOneItem> items) {
        auto p = packet(2100);
        auto& body = p.Body<CSProto::CMD_ITEMSTORE_GETSALEHISSC>();
        for (const auto& item : items) body.items[body.items.count++] = item;
        inject(p);
    }
    // Searches inside one panel, so a label of the same name in another panel of the shop is not
    // picked up.
    eng::Node* in(ExchangeUi* shop, const char* panel, const char* name) {
        return NodeHelper::GetChildByNameRecursion(shop->findNode(panel), name);
    }
    static std::string textOf(eng::Node* node) {
        auto* label = dynamic_cast<eng::ui::Text*>(node);
        return label ? label->getString() : "<none>";
    }
};

TEST_F(ReelSlotShopTest, TheShopOpensOnlyWithAnUnemptySaleListAndShowsSoldOutGoodsDisabled) {
    ExchangeUi* shop = openShop();
    ASSERT_NE(shop, nullptr);
    auto sent = sentPackets();
    ASSERT_FALSE(sent.empty());
    // The request for the sale list is the last packet sent, after those of entering the table.
    EXPECT_EQ(sent.back()->cmd, 2100);
    EXPECT_FALSE(shop->isVisible());
    saleList({});
    EXPECT_FALSE(shop->isVisible());
    // The request had locked the screen under this name. An empty answer must release the lock
    // even though the shop stays closed.
    EXPECT_EQ(LoadingUI::GetInstance()->getLocks().count("sendGetSaleHisMessage"), 0u);
    // Opened a second time, since the empty answer ended the first attempt.
    Ctl::GetInstance()->OpenExchangeUi();
    saleList({{151, 5, 1}, {152, 0, 0}, {999, 3, 0}});
    EXPECT_TRUE(shop->isVisible());
    eng::Node* list = shop->findNode("Panel_goodslist");
    eng::Node* hot = NodeHelper::GetChildByNameRecursion(list, "goodsid_151");
    eng::Node* soldOut = NodeHelper::GetChildByNameRecursion(list, "goodsid_152");
    ASSERT_NE(hot, nullptr);
    ASSERT_NE(soldOut, nullptr);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(hot, "Image_hot")->isVisible());
    EXPECT_EQ(textOf(NodeHelper::GetChildByNameRecursion(hot, "Label_content")),
              std::string(GameText::getInstance()->getText("exchange_stock_name")) + "5");
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(soldOut, "Image_over")->isVisible());
    EXPECT_FALSE(dynamic_cast<eng::ui::Widget*>(soldOut)->isEnabled());
    // The click is refused because the cell is disabled; the details staying hidden is the visible
    // side of it.
    EXPECT_FALSE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(soldOut)));
    EXPECT_FALSE(shop->findNode("Panel_details")->isVisible());
    // The hidden row of the table is never shown.
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(list, "goodsid_154"), nullptr);
}

TEST_F(ReelSlotShopTest, TheCountStaysWithinOneAndTheStockAndABuyNeedsAContact) {
    ExchangeUi* shop = openShop();
    ASSERT_NE(shop, nullptr);
    saleList({{151, 2, 0}, {152, 9, 0}, {153, 9, 0}});
    // Set before the details open, because the panel shows the balance when it is opened.
    DataManager::getInstance()->setGoldLeaf(8000);
    shop->openGoodsInfoPanel(151);
    EXPECT_TRUE(shop->findNode("Panel_details")->isVisible());
    EXPECT_EQ(textOf(in(shop, "Panel_details", "Label_remaining")), "8000");
    auto tap = [&](const char* name) {
        eng::Node* button = in(shop, "Panel_details", name);
        ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(button))) << name;
    };
    // Four taps from 1 would give 5, but the stock of 151 is 2. On the way back four taps stop at
    // 1, so the count never reaches zero.
    for (int i = 0; i < 4; ++i) tap("Button_add");
    EXPECT_EQ(textOf(in(shop, "Panel_details", "Label_number")), "2");
    for (int i = 0; i < 4; ++i) tap("Button_sub");
    EXPECT_EQ(textOf(in(shop, "Panel_details", "Label_number")), "1");
    // Empties the list so that the next checks see nothing but purchases.
    sentPackets();
    tap("Button_exchange");  // no contact: the placeholder is toasted, nothing goes out
    EXPECT_TRUE(sentPackets().empty());
    auto* editor = dynamic_cast<eng::ui::TextField*>(in(shop, "Panel_details", "editor"));
    ASSERT_NE(editor, nullptr);
    // The hint in the empty field doubles as the message, so the test compares with the
    // placeholder and not with a fixed text.
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), editor->getPlaceHolder());
    editor->setString("13800000000");
    tap("Button_exchange");
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 2101);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ITEMSTORE_DOBUYCS>().goodsId, 151);
    // The count goes out as shown in the label, 1 after the taps down.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_ITEMSTORE_DOBUYCS>().count, 1);
    // A refusal of 151 refreshes the stock and leaves the details open; 0 is the purchase.
    auto answer = [&](int32_t result, int32_t stock) {
        auto p = packet(2101);
        auto& body = p.Body<CSProto::CMD_ITEMSTORE_DOBUYSC>();
        body.result = result;
        body.item = {151, stock, 0};
        inject(p);
    };
    answer(151, 1);
    EXPECT_TRUE(shop->findNode("Panel_details")->isVisible());
    // Even a refused purchase brings the current stock along, and the configuration takes it over:
    // 2 becomes 1.
    EXPECT_EQ(CReelSlotConfig::GetInstance()->GetExchangeGoods(151).stock, 1);
    // The new balance is in place before the success arrives, so the label has to be filled from
    // DataManager at that moment.
    DataManager::getInstance()->setGoldLeaf(7000);
    answer(0, 0);
    EXPECT_FALSE(shop->findNode("Panel_details")->isVisible());
    EXPECT_TRUE(shop->findNode("Panel_exchange_success")->isVisible());
    EXPECT_EQ(textOf(shop->findNode("Label_moneynumber")), "7000");
    // The purchase answer set the stock to 0, and the open list marks the item as sold out without
    // a new sale list.
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(shop->findNode("Panel_goodslist"), "goodsid_151")
                    ->getChildByName("Image_over")
                    ->isVisible());
    // The purchase holds a lock of its own, which the answer has to give back.
    EXPECT_EQ(LoadingUI::GetInstance()->getLocks().count("sendDoBuyMessage"), 0u);
}

TEST_F(ReelSlotShopTest, ASoldOutItemCannotBeBoughtAndNoPurchaseOfNothingIsSent) {
    ExchangeUi* shop = openShop();
    ASSERT_NE(shop, nullptr);
    saleList({{151, 2, 0}, {152, 0, 0}});
    shop->openGoodsInfoPanel(151);
    auto tap = [&](const char* name) {
        eng::Node* button = in(shop, "Panel_details", name);
        ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(button))) << name;
    };
    auto* editor = dynamic_cast<eng::ui::TextField*>(in(shop, "Panel_details", "editor"));
    ASSERT_NE(editor, nullptr);
    editor->setString("13800000000");
    // The server says sold out (151 with stock 0) while the details are open.
    auto p = packet(2101);
    p.Body<CSProto::CMD_ITEMSTORE_DOBUYSC>().result = 151;
    p.Body<CSProto::CMD_ITEMSTORE_DOBUYSC>().item = {151, 0, 0};
    inject(p);
    EXPECT_TRUE(shop->findNode("Panel_details")->isVisible());
    sentPackets();
    // With nothing in stock the count keeps its lower limit of 1 and does not drop to 0.
    for (int i = 0; i < 3; ++i) tap("Button_add");
    EXPECT_EQ(textOf(in(shop, "Panel_details", "Label_number")), "1");
    tap("Button_exchange");
    // The contact is filled in and the count is 1, so the missing stock is the one reason left for
    // sending nothing.
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_TRUE(shop->findNode("Panel_details")->isVisible());
    // A count of 0 written into the panel is not sent either.
    shop->openGoodsInfoPanel(152);
    // The label is the source of the count, so writing 0 into it stands for a purchase of nothing.
    dynamic_cast<eng::ui::Text*>(in(shop, "Panel_details", "Label_number"))->setString("0");
    // Goods in stock and a contact rule out the other two refusals, which leaves the count of 0 as
    // the cause.
    CReelSlotConfig::GetInstance()->SetExchangeGoodsStock(152, 4);
    editor->setString("13800000000");
    tap("Button_exchange");
    EXPECT_TRUE(sentPackets().empty());
    // A sold-out cell opens nothing even when it takes the touch.
    shop->findNode("Panel_details")->setVisible(false);
    CReelSlotConfig::GetInstance()->SetExchangeGoodsStock(152, 0);
    // Brings the cells in line with the changed stock, which disables the cell of 152 again.
    shop->updateGoodsInfo();
    auto* cell = dynamic_cast<eng::ui::Widget*>(
        NodeHelper::GetChildByNameRecursion(shop->findNode("Panel_goodslist"), "goodsid_152"));
    ASSERT_NE(cell, nullptr);
    // Enabled by hand so that the click gets through to the handler, which has to check the stock
    // itself.
    cell->setEnabled(true);
    ASSERT_TRUE(eng::ui::simulateClick(cell));
    EXPECT_FALSE(shop->findNode("Panel_details")->isVisible());
}

TEST_F(ReelSlotShopTest, TheRecordsShowTheirDatesInUtcOrTheNoRecordTip) {
    ExchangeUi* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // Sends the purchase log; a row holds the goods id, the count, the time in seconds since 1970,
    // the state and the contact.
    auto log = [&](std::initializer_list<std::tuple<int32_t, int32_t, int32_t, int32_t, const char*>> rows) {
        auto p = packet(2102);
        auto& body = p.Body<CSProto::CMD_ITEMSTORE_QUERY_BUYLOGSC>();
        for (const auto& [goods, count, time, state, contact] : rows) {
            auto& r = body.logs[body.logs.count++];
            r.goodsId = goods;
            r.count = count;
            r.time = time;
            r.state = state;
            r.contact.Assign(contact);
        }
        inject(p);
    };
    log({});
    // An empty log opens the panel as well, with the tip in place of the rows.
    EXPECT_TRUE(shop->findNode("Panel_records")->isVisible());
    EXPECT_TRUE(in(shop, "Panel_records", "Label_norecord_tip")->isVisible());
    log({{151, 2, 0, 1, "13800000000"}, {152, 1, 1700000000, 0, "139"}});
    EXPECT_FALSE(in(shop, "Panel_records", "Label_norecord_tip")->isVisible());
    eng::Node* first = in(shop, "Panel_records", "exchangeRecord_0");
    eng::Node* second = in(shop, "Panel_records", "exchangeRecord_1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(textOf(NodeHelper::GetChildByNameRecursion(first, "Label_date")), "1970/01/01");
    // 1700000000 is 22:13:20 UTC on 14 November 2023. A clock two hours further east would already
    // show the 15th, so this value exposes a conversion to local time.
    EXPECT_EQ(textOf(NodeHelper::GetChildByNameRecursion(second, "Label_date")), "2023/11/14");
    EXPECT_EQ(textOf(NodeHelper::GetChildByNameRecursion(first, "Label_title")),
              CReelSlotConfig::GetInstance()->GetExchangeGoods(151).name +
                  GameText::getInstance()->getText("exchange_record_count_sign") + "2");
    // State 1 is shown as sent and state 0 as waiting.
    EXPECT_EQ(textOf(NodeHelper::GetChildByNameRecursion(first, "Label_state")),
              GameText::getInstance()->getText("accountsystem_exchange_stat_send"));
    EXPECT_EQ(textOf(NodeHelper::GetChildByNameRecursion(second, "Label_state")),
              GameText::getInstance()->getText("accountsystem_exchange_stat_wait"));
    // The row from which the records are built stays hidden once real rows are there.
    EXPECT_FALSE(in(shop, "Panel_records", "defaultitem")->isVisible());
}

// ---- chat ----

class ReelSlotChatTest : public ReelSlotSceneTest {
protected:
    // The defaults describe a line of the whole hall from another player. scope = 1 makes it a
    // table or room line, and own = 1 makes it the echo of the player's own.
    void chat(uint8_t channel, const std::string& text, uint8_t scope = 0, uint8_t own = 0) {
        auto p = packet(904);
        auto& body = p.Body<CSProto::CMD_CHATSC>();
        body.channel = channel;
        body.name.Assign("p");
        body.text.Assign(text);
        body.tableLine = scope;
        body.ownLine = own;
        inject(p);
    }
    eng::ui::ListView* records() {
        return dynamic_cast<eng::ui::ListView*>(
            NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "ListView_chatrecord"));
    }
    eng::Node* sending() {
        return NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_sending");
    }
};

TEST_F(ReelSlotChatTest, RecordLinesComeFiveInEverySixFramesAndTheListKeepsFifty) {
    ASSERT_NE(enter(), nullptr);
    // The list may already hold lines from the layout, so the test counts from here and not from
    // 0.
    const size_t before = records()->getItems().size();
    chat(2, "scoped", 1);  // a table or room line changes nothing
    chat(7, "other channel");
    EXPECT_EQ(scene_->chatProcessor().recordQueueSize(), 0u);
    // Twelve lines in one frame, then six frames: five of them take one line each.
    for (int i = 0; i < 12; ++i) {
        // Given straight to the processor and not through inject(), so no frame can pass between
        // the twelve lines.
        CSProto::CMD_CHATSC line{};
        line.channel = 2;
        line.text.Assign("line " + std::to_string(i));
        scene_->chatProcessor().onChat(line);
    }
    EXPECT_EQ(scene_->chatProcessor().recordQueueSize(), 12u);
    EXPECT_EQ(records()->getItems().size(), before);
    // The counter is shared by the class and stands at any value after earlier frames. Starting at
    // 0 makes the six frames exactly one cycle, five of which take a line.
    CReelSlotChatProcessor::frameCounter() = 0;
    const size_t start = records()->getItems().size();
    runFrames(6, 0.f);
    EXPECT_EQ(records()->getItems().size() - start, 5u);
    // At most 7 + 60 = 67 lines wait now. At five lines in six frames, 120 frames have room for
    // 100, so the queue is empty afterwards.
    for (int i = 0; i < 60; ++i) chat(6, "more " + std::to_string(i));
    runFrames(120, 0.f);
    EXPECT_EQ(scene_->chatProcessor().recordQueueSize(), 0u);
    // More than fifty lines have gone into the list, so the oldest had to give way.
    EXPECT_EQ(records()->getItems().size(), 50u);
}

TEST_F(ReelSlotChatTest, BannerLinesWaitForTheRunningOneAndThePanelHidesAfterTheLast) {
    ASSERT_NE(enter(), nullptr);
    eng::Node* banner = NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_msgbanner");
    chat(1, "first");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(scene_->chatProcessor().bannerBusy());
    chat(3, "second");
    chat(5, "third");
    // The running line is not part of the queue: three were sent, one runs and two wait.
    EXPECT_EQ(scene_->chatProcessor().bannerQueueSize(), 2u);
    // The queue drops to 1 when the second line starts. The panel must still be visible then, so
    // it does not hide between two lines.
    ASSERT_TRUE(stepUntil([&] { return scene_->chatProcessor().bannerQueueSize() == 1; }, 2000, 0.1f));
    EXPECT_TRUE(banner->isVisible());
    ASSERT_TRUE(stepUntil([&] { return !scene_->chatProcessor().bannerBusy(); }, 2000, 0.1f));
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(ReelSlotChatTest, ASentLineShowsSendingUntilItsEchoASystemMessageOrFiveSeconds) {
    ASSERT_NE(enter(), nullptr);
    auto* field = dynamic_cast<eng::ui::TextField*>(
        NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "TextField"));
    auto* send = dynamic_cast<eng::ui::Widget*>(
        NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Button_send"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(send, nullptr);
    // Types a line and taps send. The click is not checked here; the sending sign tested after
    // each call shows that it worked.
    auto say = [&](const char* text) {
        field->setString(text);
        eng::ui::simulateClick(send);
    };
    say("hello");
    ASSERT_TRUE(sending()->isVisible());
    // The last argument marks the line as the player's own, and such an echo ends the waiting.
    chat(2, "hello", 0, 1);
    EXPECT_FALSE(sending()->isVisible());
    say("again");
    ASSERT_TRUE(sending()->isVisible());
    // A system message ends the waiting too, whatever its content: the packet is empty.
    inject(packet(101));
    EXPECT_FALSE(sending()->isVisible());
    say("third");
    ASSERT_TRUE(sending()->isVisible());
    // No answer at all this time; 4.9 s and 5.1 s lie on both sides of the limit.
    runSeconds(4.9, 0.1f);
    EXPECT_TRUE(sending()->isVisible());
    runSeconds(0.2, 0.1f);
    EXPECT_FALSE(sending()->isVisible());
}

TEST_F(ReelSlotChatTest, HistoryLinesAreSortedByChannelWithoutTheOwnLineStep) {
    ASSERT_NE(enter(), nullptr);
    auto p = packet(207);
    auto& body = p.Body<CSProto::CMD_SCENE_HISTORY_CHATMSGSC>();
    struct Row {
        uint8_t channel, scope;
    };
    // Two rows for the records, a scoped one, one on a channel that is dropped and one for the
    // banner.
    for (const Row& r : {Row{2, 0}, Row{6, 0}, Row{2, 1}, Row{4, 0}, Row{1, 0}}) {
        auto& line = body.lines[body.lines.count++];
        line.channel = r.channel;
        line.tableLine = r.scope;
        line.text.Assign("old");
    }
    // A record line can leave the queue for the list while frames run, so the check adds up both
    // places.
    const size_t before = records()->getItems().size();
    inject(p);
    // Channels 2 and 6 of the hall go to the records (queued or already shown), channel 1 to the
    // banner; the scoped line and channel 4 are dropped.
    EXPECT_EQ(scene_->chatProcessor().recordQueueSize() + (records()->getItems().size() - before), 2u);
    EXPECT_TRUE(scene_->chatProcessor().bannerBusy());
    // The one banner line is already running and therefore no longer waits.
    EXPECT_EQ(scene_->chatProcessor().bannerQueueSize(), 0u);
}

// ---- panels ----

TEST_F(ReelSlotSceneTest, TheBetChooserWrapsItsWheelsLocksTheLinesBelowTheVipLevelAndSetsTheMaximum) {
    // Set before enter(), which decides from the VIP level whether the lines are locked.
    DataManager::getInstance()->setVipLv(0);
    ASSERT_NE(enter(), nullptr);
    Data* store = Data::GetInstance();
    EXPECT_EQ(store->GetData(Data::LinesLocked), 1);
    eng::Node* root = scene_->getRootWidget();
    ASSERT_TRUE(eng::ui::simulateClick(
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(root, "Button_betinfo"))));
    eng::Node* option = NodeHelper::GetChildByNameRecursion(root, "Panel_betoption");
    EXPECT_TRUE(option->isVisible());
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(option, "Image_lockflag")->isVisible());
    auto* lines = dynamic_cast<eng::ui::Widget*>(
        NodeHelper::GetChildByNameRecursion(option, "Panel_listview_lineselect"));
    auto* bets = dynamic_cast<eng::ui::Widget*>(
        NodeHelper::GetChildByNameRecursion(option, "Panel_listview_betselect"));
    eng::Node* lineInner = lines->getChildByName("Panel_inner");
    eng::Node* betInner = bets->getChildByName("Panel_inner");
    const float lineY = lineInner->getPositionY();
    const float betY = betInner->getPositionY();
    // Drags from the middle of the wheel in ten steps, by dy in world units.
    auto drag = [](eng::ui::Widget* picker, float dy) {
        const eng::Vec2 at = picker->convertToWorldSpace(
            eng::Vec2(picker->getContentSize().width / 2, picker->getContentSize().height / 2));
        eng::TouchInjector::drag(at, at + eng::Vec2(0, dy), 10);
    };
    // More than two rows of 50, so an unlocked wheel would clearly have moved.
    drag(lines, 120);
    EXPECT_FLOAT_EQ(lineInner->getPositionY(), lineY);  // locked: only the toast
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "VIP1开放选线");
    // The bet wheel: dragged down past its first value it continues with its last.
    const std::vector<int> list = CReelSlotConfig::GetInstance()->GetBetNumList();
    const float turn = 50.f * static_cast<float>(list.size());
    // Six drags by 100 make 600 units or twelve rows of 50. The distance is split up because one
    // drag has to start inside the wheel.
    for (int i = 0; i < 6; ++i) drag(bets, -100);
    // Gives the wheel time to settle on a row after the last drag.
    runSeconds(0.5, 0.1f);
    const float y = betInner->getPositionY();
    EXPECT_NE(y, betY);
    // At rest the wheel stands on a whole row and never between two.
    EXPECT_EQ(static_cast<int>(y) % 50, 0);
    const float centre = static_cast<float>(static_cast<int>(bets->getContentSize().height / 2));
    // The lower and upper limits of the wheel, each with one row of slack. A wheel that simply
    // followed the drags without wrapping could end outside them.
    EXPECT_GE(y, centre - 50.f * (list.size() + 5) + 150.f - 50.f);
    EXPECT_LE(y, centre - 150.f + 50.f);
    (void)turn;
    // The maximum: the last entries of both lists.
    ASSERT_TRUE(eng::ui::simulateClick(
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(option, "Button_maxbet"))));
    EXPECT_FALSE(option->isVisible());
    // The lock concerns the wheel: the button still sets the last entry of the line list at VIP
    // level 0.
    EXPECT_EQ(store->GetData(Data::LineCount), CReelSlotConfig::GetInstance()->GetLineNumList().back());
    EXPECT_EQ(store->GetData(Data::LineBet), list.back());
    auto* label = dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(root, "Label_betline"));
    EXPECT_EQ(label->getString(), std::to_string(list.back()));
}

TEST_F(ReelSlotSceneTest, AnimationHoldersTakeOnlyTypedMembersAndStayAsLaidOutWithoutFrames) {
    // Builds a holder with a configuration text inside, runs the processing on its parent and
    // returns the holder, so that a test sees which child is left.
    auto holder = [](const std::string& json) {
        auto* root = eng::ui::Layout::create();
        auto* h = eng::ui::Layout::create();
        h->setName("Animation_test");
        h->setPosition(eng::Vec2(7, 9));
        auto* text = eng::ui::Text::create();
        text->setName("AnimationConfig");
        text->setString(json);
        h->addChild(text);
        root->addChild(h);
        ReelSlotScene::ProcessAnimationNode(root);
        return h;
    };
    eng::Node* built = holder(R"({"name": "publish/reelslot/ui/lamp_", "count": 2, "delay": 1, "loop": 1,
                                  "type": ".png", "scale": 2.0})");
    // The animation has taken the place of the text, so the number of children is the same as
    // before and the type has to be checked.
    ASSERT_EQ(built->getChildrenCount(), 1u);
    eng::Node* anim = built->getChildren()[0];
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(anim), nullptr);
    EXPECT_FLOAT_EQ(anim->getScale(), 2.f);
    // The animation stands where the holder stands, at (7, 9).
    EXPECT_EQ(anim->getPosition(), eng::Vec2(7, 9));
    auto* animate = dynamic_cast<eng::Animate*>(anim->getActionByTag(121));
    ASSERT_NE(animate, nullptr);
    // A delay written as an integer has the wrong type, so the default of 0.1 s per frame applies,
    // while the scale written as 2.0 is taken.
    EXPECT_FLOAT_EQ(animate->getAnimation()->getDelayPerUnit(), 0.1f);  // the integer 1 is not taken
    EXPECT_EQ(animate->getAnimation()->getFrames().size(), 2u);
    // Four ways to end up without frames: a count of 0, a name without pictures, text that is no
    // JSON and a count written as a string. The text staying in place shows that nothing was
    // replaced.
    for (const char* json :
         {R"({"name": "publish/reelslot/ui/lamp_", "count": 0})", R"({"name": "p", "count": 3})", "not json",
          R"({"name": "publish/reelslot/ui/lamp_", "count": "2"})"}) {
        eng::Node* kept = holder(json);
        ASSERT_EQ(kept->getChildrenCount(), 1u) << json;
        EXPECT_NE(dynamic_cast<eng::ui::Text*>(kept->getChildren()[0]), nullptr) << json;
    }
}

TEST_F(ReelSlotSceneTest, TheIdlePromptShowsAfterTheKickOutTimeAndATapHidesIt) {
    ASSERT_NE(enter(), nullptr);
    eng::Node* kick = NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_kickout");
    const float limit = CReelSlotConfig::GetInstance()->GetKickoutTime();
    // The waits below are limit - 1, so a limit of 0 would make the test meaningless.
    ASSERT_GT(limit, 0.f);
    runSeconds(limit - 1.0, 0.5f);
    EXPECT_FALSE(kick->isVisible());
    // Brings the idle time to half a second past the limit.
    runSeconds(1.5, 0.5f);
    EXPECT_TRUE(kick->isVisible());
    ASSERT_TRUE(eng::ui::simulateClick(dynamic_cast<eng::ui::Widget*>(kick)));
    EXPECT_FALSE(kick->isVisible());
    // The idle time has to start again with the tap. Had it run on, the prompt would be back here.
    runSeconds(limit - 1.0, 0.5f);
    EXPECT_FALSE(kick->isVisible());
    // A spin start resets the idle time too; nothing leaves the room on the prompt's account.
    tapStart();
    // Without the reset by the spin, limit - 1 plus 1.5 s would pass the limit again.
    runSeconds(1.5, 0.5f);
    EXPECT_FALSE(kick->isVisible());
    EXPECT_EQ(scene_, director()->getRunningScene());
}

TEST_F(ReelSlotSceneTest, ABonusLevelWithAWinShowsTheBonusPanelThenTheBigWinAndTheWinLabel) {
    ASSERT_NE(enter(), nullptr);
    eng::Node* root = scene_->getRootWidget();
    tapStart();
    // Built by hand because result() cannot set the second win.
    auto p = packet(2001);
    auto& body = p.Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDSC>();
    body.tableId = kTable;
    body.accepted = 1;
    // The length is given explicitly, so the string takes exactly these five bytes.
    body.stops.Assign(std::string("\x01\x02\x03\x04\x05", 5));
    body.win1 = 123456789;
    body.win2 = 70;
    body.awardEffect = 3;
    body.lines[body.lines.count++] = {2, 5};
    inject(p);
    // Expects the node to exist; a wrong name would crash here and not fail a check.
    auto shown = [root](const char* name) {
        return NodeHelper::GetChildByNameRecursion(root, name)->isVisible();
    };
    auto label = [root](const char* panel) {
        return dynamic_cast<eng::ui::TextBMFont*>(
                   NodeHelper::GetChildByNameRecursion(NodeHelper::GetChildByNameRecursion(root, panel),
                                                       "BitmapLabel_awardinfo"))
            ->getString();
    };
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::ShowResult; }, 600));
    runFrames(1, 0.f);  // the show's first step
    EXPECT_TRUE(shown("Panel_result"));
    EXPECT_TRUE(shown("Panel_supper_winner"));
    EXPECT_FALSE(shown("Panel_big_winner"));
    // The bonus panel shows the second win, 70, with the glyph z, while the win label below shows
    // the coins in full.
    EXPECT_EQ(label("Panel_supper_winner"), "70z");
    auto* win =
        dynamic_cast<eng::ui::TextBMFont*>(NodeHelper::GetChildByNameRecursion(root, "BitmapLabel_winnum"));
    EXPECT_EQ(win->getString(), "123456789");
    // After the bonus show's configured time, the big win in short form with the coin glyph.
    runSeconds(CReelSlotConfig::GetInstance()->GetAwardAnimTime(true, false) + 0.05, 0.05f);
    EXPECT_TRUE(shown("Panel_big_winner"));
    EXPECT_FALSE(shown("Panel_supper_winner"));
    // 123456789 divided by 100000000 is 1.23456789, and it is cut after four decimals: rounding
    // would give 1.2346.
    EXPECT_EQ(label("Panel_big_winner"),
              std::string("1.2345") + GameText::getInstance()->getText("number_uint_y") + "g");
    // A new spin clears the show.
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 600));
    // The next spin has to hide what the show left open, even though its own result is still to
    // come.
    tapStart();
    EXPECT_FALSE(shown("Panel_result"));
}

TEST_F(ReelSlotSceneTest, APoolRefreshRollsTheLabelsOverItsRollTime) {
    ASSERT_NE(enter(), nullptr);
    auto p = packet(2002);
    auto& body = p.Body<CSProto::CMD_LABA_REFRESHDATASC>();
    body.tableId = kTable;
    // Four pool values and the roll time of 3 s; only the first pool differs from the enter
    // message.
    body.refresh = {600000, 200000, 100000, 50000, 3};
    inject(p);
    EXPECT_EQ(Data::GetInstance()->GetData(Data::PoolRollTime), 3);
    // The store holds the new value at once, while the label gets there step by step.
    EXPECT_EQ(Data::GetInstance()->GetData(Data::PoolValue0), 600000);
    auto* pool = dynamic_cast<eng::ui::TextBMFont*>(
        NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "BitmapLabel_award_0"));
    runSeconds(1.0, 0.1f);
    // Some value between the old and the new one is shown after 1 s, so the test looks just for
    // the ending and the running action.
    EXPECT_NE(pool->getString().find("  z"), std::string::npos);
    EXPECT_EQ(pool->getNumberOfRunningActions(), 1u);
    // 3.5 s in all, past the roll time: the label stands at the exact value and its action is
    // gone.
    runSeconds(2.5, 0.1f);
    EXPECT_EQ(pool->getString(), "600000  z");
    EXPECT_EQ(pool->getNumberOfRunningActions(), 0u);
}

TEST_F(ReelSlotSceneTest, TheBackKeyOpensTheQuitBoxWhoseOkWarpsToTheHallAndTheBackFlagFollowsTheScene) {
    ASSERT_NE(enter(), nullptr);
    EXPECT_TRUE(DataManager::getInstance()->isNeedDealBackDown());
    // A press and its release, the pair that a real key sends.
    eng::Director::getInstance()->getEventDispatcher()->dispatchKeyEvent(eng::KeyCode::KEY_BACK, true);
    eng::Director::getInstance()->getEventDispatcher()->dispatchKeyEvent(eng::KeyCode::KEY_BACK, false);
    MsgBoxUI* box = nullptr;
    // Several message boxes can hang in the scene; the tag picks out the one for leaving.
    for (eng::Node* child : scene_->getChildren())
        if (auto* b = dynamic_cast<MsgBoxUI*>(child); b && b->getTag() == MsgBoxUI::kExitTag) box = b;
    ASSERT_NE(box, nullptr);
    sentPackets();
    box->pressButton(MsgBoxUI::kOk);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 204);
    // Map 1 is the hall; leaving the table is an ordinary warp request.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_WARPCS>().mapId, 1);
    director()->runWithScene(eng::Scene::create());
    runFrames(2, 0.f);
    // The flag was set while the scene ran and has to be taken back when it leaves, or other
    // scenes would get the back key treated in the same way.
    EXPECT_FALSE(DataManager::getInstance()->isNeedDealBackDown());
    // The exit dropped the store's handlers and the handler's observers: a late spin answer is inert.
    Data::GetInstance()->ClearRollerLineStopItem();
    // The stops were cleared just before, so a handler still connected to the link would fill them
    // again and be noticed.
    result({1, 2, 3, 4, 5}, 1, 10);
    EXPECT_FALSE(Data::GetInstance()->IsPlayRequestRespose());
}

TEST_F(ReelSlotSceneTest, APurchaseNoticeRollsTheBalanceLabelsToWhatDataManagerHolds) {
    ASSERT_NE(enter(), nullptr);
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_coininfo_0");
    auto* value =
        dynamic_cast<eng::ui::TextBMFont*>(NodeHelper::GetChildByNameRecursion(panel, "BitmapLabel_value"));
    auto* glyph = dynamic_cast<eng::ui::TextBMFont*>(
        NodeHelper::GetChildByNameRecursion(panel, "BitmapLabel_cointype"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(glyph->getString(), "g");
    // Lets the roll that starts on entry end, so the later change comes from the event alone.
    runSeconds(2.5, 0.1f);
    EXPECT_EQ(value->getString(), "500000");
    // Changed in DataManager first, then announced: the event carries no amount, so the label has
    // to fetch the value itself.
    DataManager::getInstance()->setCoin(1234567890);
    eng::EventDispatcher::getInstance().dispatchCustomEvent("buy_money_succ");
    runSeconds(2.5, 0.1f);
    // The expected text comes from the formatter, since this balance with its ten digits is shown
    // in short form.
    EXPECT_EQ(value->getString(), FormatShortNumber(1234567890, 9));
}

TEST_F(ReelSlotSceneTest, TheStartAndStopButtonsFollowTheSpinInSinglePlay) {
    ASSERT_NE(enter(), nullptr);
    // Puts visibility and enabling into one text, because the buttons change both and a failure
    // then names both.
    auto state_of = [this](const char* name) {
        eng::ui::Widget* b = button(name);
        return std::string(b->isVisible() ? "shown" : "hidden") + (b->isEnabled() ? " enabled" : " disabled");
    };
    EXPECT_EQ(state_of("Button_start"), "shown enabled");
    tapStart();
    EXPECT_EQ(state_of("Button_start"), "shown disabled");
    // The stop button is held back by hiding it, not by disabling it.
    EXPECT_EQ(state_of("Button_stop"), "hidden enabled");
    // The answer is there before the stop is offered, so the reels already know where to stop when
    // the button is pressed.
    result({4, 4, 4, 4, 4}, 0, 0);
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::EnableStop; }, 600, 0.05f));
    EXPECT_EQ(state_of("Button_stop"), "shown enabled");
    EXPECT_FALSE(button("Button_start")->isVisible());
    // The stop cuts the run: every reel stops as soon as its acceleration is over.
    ASSERT_TRUE(eng::ui::simulateClick(button("Button_stop")));
    // The start button returns at once but stays disabled until the round is over, so no second
    // spin can be sent.
    EXPECT_EQ(state_of("Button_start"), "shown disabled");
    // 40 frames are 2 s. The stop was offered at about 0.5 s and reel 4 would normally run until
    // 2.5 s before braking, so this limit is met just when the full-speed time is cut.
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 40, 0.05f));
    EXPECT_EQ(state_of("Button_start"), "shown enabled");
    // The early stop still ends on the server's stop 4.
    EXPECT_FLOAT_EQ(reelY(4), -4.f * CReelSlotConfig::GetInstance()->GetRollerItemHeight());
}

}  // namespace
