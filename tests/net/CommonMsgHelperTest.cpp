// App-wide message handling against injected packets: login results, kick-off, errors, the four
// kinds of warp, enter-data messages, the ping answer, the error table and a failed connect.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/DataManager.h"
#include "core/FishingEntry.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "net/CommonMsgHelper.h"
#include "support/LinkCapture.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {

// Scenes standing for the start screen carry this tag, and the faked isMainMenuScene recognises
// them by nothing else.
constexpr int kStartTag = 4242;

// Replaces the app's scene factories with fakes that return bare tagged scenes, so a test can
// inject a packet, run a frame and tell from the running scene's tag or name where the helper
// went. Counters and statuses_ record what the scene alone can't show.
class CommonMsgHelperTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        // The shipped message box layout, so the box's title and buttons exist.
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                              std::filesystem::copy_options::recursive);
        // Files have just been added to the resource directory, so lookups cached before the copy
        // are dropped before anything reads the new ones.
        eng::FileUtils::getInstance().purgeCachedEntries();
        // Each row serves a case: 3 shows a box and goes back, 4 is known but hidden, 1006 answers
        // kick-off reason 6, and 9 appears twice to show which duplicate wins.
        writeFile("res/config/Errorcode.csv",
                  "# code,text,show,second,back\n3,wrong password,1,0,1\n4,hidden,0,0,0\n1006,kicked for "
                  "idling,1,1,0\n"
                  "short,line\n9,first,1,0,0\n9,second,1,0,0\n");
        writeFile("res/config/String_new.csv",
                  "connect_fail_msg,\"cannot connect\"\nmsgboxui_money_nenough,\"no goods to offer\"\n");
        // The text table is a singleton that may still hold another test's strings. It is emptied
        // and reloaded here, after String_new.csv has been written.
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        ServiceRegistry& services = ServiceRegistry::get();
        services.clear();
        services.lobby.createMainMenuScene = [this] { return tagged(kStartTag, ++starts_); };
        services.lobby.isMainMenuScene = [](const eng::Scene* s) { return s->getTag() == kStartTag; };
        // Only records the status. A return while the start screen already runs therefore shows up
        // in statuses_, while a return from another scene shows up in starts_.
        services.lobby.setMainMenuStatus = [this](eng::Scene*, int status) { statuses_.push_back(status); };
        services.lobby.createHallScene = [this] { return tagged(SceneTag::kHall, ++halls_); };
        // Every call gives a new scene with the same tag, so a replacement can be seen only by
        // comparing scene pointers.
        services.games.enterSlot = [](const CSProto::CMD_VELKORA_ENTERDATASC&) {
            return tagged(SceneTag::kSlot, 0);
        };
        services.games.enterReelSlot = [](const CSProto::CMD_LABA_ENTERDATASC&) {
            return tagged(SceneTag::kReelSlot, 0);
        };
        // Both chat rooms share one tag and differ only in name, "1" or "2", so tests of the
        // stored choice compare names.
        services.hall.chatRoomScene = [] { return tagged(1111119, 1); };
        services.hall.newChatRoomScene = [] { return tagged(1111119, 2); };
        fishing_ = tagged(77, 0);
        // The hook below hands out this same scene each time. The fixture's own reference keeps
        // the pointer valid after the director has popped the scene, until TearDown releases it.
        fishing_->retain();
        // The first hook tells whether the fishing game is running and the third supplies its
        // scene. The payment test replaces the first with one that returns true.
        setFishingEntryHooks({[] { return false; }, [] {}, [this] { return fishing_; }, nullptr});
        // This key becomes the prefix of the stored last map, which the warp test reads as
        // "acct_iLastMapID".
        DataManager::getInstance()->setAccUniqKey("acct");
        helper()->resetForTest();
        // Message boxes are looked up under the running scene, so one must exist before any packet
        // arrives. It is made directly and not through the factory, so starts_ stays 0.
        director()->runWithScene(tagged(kStartTag, 0));
        runFrames(1, 0.f);
        // Discards what the setup itself sent, so the first warpFins() of a test sees only that
        // test's packets.
        sentPackets();
    }
    void TearDown() override {
        // The hooks and the services hold lambdas that capture this fixture, so both are cleared
        // before it goes away.
        setFishingEntryHooks({});
        fishing_->release();
        ServiceRegistry::get().clear();
        DataManager::getInstance()->setAccUniqKey("");
        // These are globals that outlive the test. The warp test sets the build type to 0, which
        // would change how later tests treat a repeated hall warp.
        BuildGameUiType = CurrentGameUiType = 5;
        LinkCaptureFixture::TearDown();
    }

    static CommonMsgHelper* helper() { return CommonMsgHelper::getInstance(); }
    static eng::Director* director() { return eng::Director::getInstance(); }
    static eng::Scene* tagged(int tag, int name) {
        eng::Scene* s = eng::Scene::create();
        s->setTag(tag);
        s->setName(std::to_string(name));
        return s;
    }
    static eng::Scene* running() { return director()->getRunningScene(); }
    // Returns null when the running scene has no box. The box is a child of that scene, so a box
    // left on a replaced scene is not found.
    static MsgBoxUI* box() {
        return dynamic_cast<MsgBoxUI*>(running()->getChildByTag(CommonMsgHelper::kBoxTag));
    }
    // Needs a box on screen, because box() is dereferenced unchecked. Tests assert that it is not
    // null first.
    static eng::Node* boxPart(const char* name) {
        return NodeHelper::GetChildByNameRecursion(box()->getCurShowTheme(), name);
    }
    static std::string boxTitle() {
        auto* t = dynamic_cast<eng::ui::Text*>(boxPart("Label_title"));
        return t ? t->getString() : "<none>";
    }

    // The packet is zeroed, so body fields that a test does not set arrive as 0.
    static CSProto::packs packet(uint16_t cmd) {
        CSProto::packs p{};
        p.cmd = cmd;
        return p;
    }
    void injectWarp(int16_t map) {
        auto p = packet(204);
        p.Body<CSProto::CMD_WARPSC>().mapId = map;
        inject(p);
    }
    // The warp-finished maps sent since the last call.
    std::vector<int> warpFins() {
        // Reading the sent packets also empties the list, so packets of other commands are dropped
        // here and a second call in a row returns nothing.
        std::vector<int> maps;
        for (auto& p : sentPackets())
            if (p->cmd == 111) maps.push_back(p->Body<CSProto::CMD_CLT_FIN_WRAPCS>().mapId);
        return maps;
    }

    eng::Scene* fishing_ = nullptr;
    int starts_ = 0;
    int halls_ = 0;
    std::vector<int> statuses_;
};

TEST_F(CommonMsgHelperTest, TheErrorTableSkipsCommentsAndShortLinesAndKeepsTheLastOfACode) {
    const auto& table = helper()->getErrorTable();
    // Five rows are usable: 3, 4, 1006 and 9 twice. The two rows for 9 share one entry, which
    // leaves four.
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.at(9).text, "second");
    EXPECT_TRUE(table.at(3).back);
    EXPECT_FALSE(table.at(4).show);
    EXPECT_TRUE(table.at(1006).second);
}

TEST_F(CommonMsgHelperTest, LoginResultsFromThreeOnShowTheirBox) {
    struct Case {
        int result;
        bool box;
        std::string text;
    } cases[] = {
        {2, false, ""},
        {4, false, ""},  // in the table, not shown
        {7, true, "登陆错误, code:7"},
        {3, true, "wrong password"},
    };
    // The order matters. The cases without a box come first, since a box left by an earlier case
    // would still be found, and 3 comes last because its button is pressed after the loop.
    for (const Case& c : cases) {
        auto p = packet(200);
        p.Body<CSProto::CMD_ALOGINSC>().result = static_cast<uint8_t>(c.result);
        inject(p);
        runFrames(1, 0.f);
        ASSERT_EQ(box() != nullptr, c.box) << c.result;
        if (!c.box) continue;
        EXPECT_EQ(box()->getRichContent(), c.text);
        EXPECT_EQ(boxTitle(), "提示");
        ASSERT_NE(boxPart("Button_closepannel"), nullptr);
        EXPECT_FALSE(boxPart("Button_closepannel")->isVisible());
    }
    // 3 returns to the start screen: the running one goes back to idle.
    box()->pressButton(MsgBoxUI::kOk);
    EXPECT_EQ(statuses_, std::vector<int>{0});
}

TEST_F(CommonMsgHelperTest, AKickOffClosesTheLinkAndShowsItsReason) {
    auto p = packet(203);
    p.Body<CSProto::CMD_KICKOFF_ACCOUNTSC>().reason = 5;
    inject(p);
    // Checked before any further frame is run: the link closes while the packet is handled, not
    // when the box is answered.
    EXPECT_FALSE(dispatcher()->getConnector().hasLink());
    runFrames(1, 0.f);
    ASSERT_NE(box(), nullptr);
    // The reason is looked up as 1000 plus its value. Reason 5 means 1005, which has no row, so
    // the generic text with the raw code appears.
    EXPECT_EQ(box()->getRichContent(), "服务器通知下线, code:5");
    box()->pressButton(MsgBoxUI::kOk);  // no table entry: no return
    EXPECT_TRUE(statuses_.empty());
}

TEST_F(CommonMsgHelperTest, AKickOffDuringAWarpShowsItsBoxOverTheNewScene) {
    auto warp = packet(204);
    warp.Body<CSProto::CMD_WARPSC>().mapId = 1;
    auto kick = packet(203);
    kick.Body<CSProto::CMD_KICKOFF_ACCOUNTSC>().reason = 6;
    // Both frames arrive in one piece, so the kick-off is read while the change to the hall is
    // still pending. A box attached to the old scene would vanish with it.
    pipe_->inbox.push_back(peers::TestGateway::gameFrame(warp, key()) +
                           peers::TestGateway::gameFrame(kick, key()));
    runFrames(3, 0.f);
    EXPECT_EQ(running()->getTag(), SceneTag::kHall);
    ASSERT_NE(box(), nullptr);
    // Reason 6 is looked up as 1006, whose row supplies this text.
    EXPECT_EQ(box()->getRichContent(), "kicked for idling");
}

TEST_F(CommonMsgHelperTest, ErrorNoticesToastOrOfferARechargeOrStaySilent) {
    auto p = packet(101);
    // A reference into the packet, so later edits change what the next inject sends. The text
    // "silent" stays in place for code 4 as well, which proves that its toast does not come from
    // the message.
    auto& error = p.Body<CSProto::CMD_ERRORSC>();
    error.code = 91;
    error.message.Assign("silent");
    inject(p);
    EXPECT_TRUE(ToastUI::getInstance()->getCurrentMsg().text.empty());
    // 4: the quick recharge instead of a toast of the text (without goods it says so itself).
    error.code = 4;
    inject(p);
    EXPECT_EQ(ToastUI::getInstance()->getCurrentMsg().text, "no goods to offer");
    error.code = 12;
    error.message.Assign("no such room");
    inject(p);
    // No frame has run since the recharge toast, so that one is still current and the new one
    // waits in the queue.
    ASSERT_EQ(ToastUI::getInstance()->getQueue().size(), 1u);
    EXPECT_EQ(ToastUI::getInstance()->getQueue().front().text, "no such room");
    EXPECT_EQ(ToastUI::getInstance()->getQueue().front().fontSize, 30);
}

TEST_F(CommonMsgHelperTest, WarpsToTheHallChatRoomsFishingAndOtherMaps) {
    injectWarp(1);
    runFrames(1, 0.f);
    EXPECT_EQ(running()->getTag(), SceneTag::kHall);
    EXPECT_EQ(warpFins(), std::vector<int>{1});
    // The hall again while it runs: nothing, unless the build UI type is 5.
    BuildGameUiType = 0;
    injectWarp(1);
    runFrames(1, 0.f);
    // The factory was not called a second time, so the running hall was kept and not rebuilt.
    EXPECT_EQ(halls_, 1);
    EXPECT_TRUE(warpFins().empty());
    BuildGameUiType = 5;
    injectWarp(1);
    runFrames(1, 0.f);
    EXPECT_EQ(halls_, 2);
    EXPECT_EQ(warpFins(), std::vector<int>{1});
    // Fishing is pushed over the hall.
    eng::Scene* hall = running();
    injectWarp(1101);
    runFrames(1, 0.f);
    EXPECT_EQ(running(), fishing_);
    director()->popScene();
    runFrames(1, 0.f);
    // Getting the very same hall back proves that fishing was pushed on top. A replacement would
    // have left nothing to pop to.
    EXPECT_EQ(running(), hall);
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("acct_iLastMapID", 0), 1101);
    EXPECT_EQ(warpFins(), std::vector<int>{1101});
    // Chat rooms by the stored choice, with no warp-finished message.
    eng::UserDefault::getInstance().setIntegerForKey("iChatRoomFlag", 2);
    injectWarp(1001);
    runFrames(1, 0.f);
    EXPECT_EQ(running()->getName(), "2");
    EXPECT_TRUE(warpFins().empty());
    // Any other map is only remembered.
    injectWarp(777);
    runFrames(1, 0.f);
    EXPECT_EQ(running()->getName(), "2");
    EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("acct_iLastMapID", 0), 777);
    EXPECT_TRUE(warpFins().empty());
}

TEST_F(CommonMsgHelperTest, EnterDataMessagesReplaceTheSceneEachTimeButTheReelSlotOnlyOnce) {
    auto slot = packet(701);
    slot.Body<CSProto::CMD_VELKORA_ENTERDATASC>().mapId = 101;
    inject(slot);
    runFrames(1, 0.f);
    eng::Scene* first = running();
    EXPECT_EQ(first->getTag(), SceneTag::kSlot);
    inject(slot);
    runFrames(1, 0.f);
    EXPECT_NE(running(), first);
    // The finished message repeats the map of the enter-data packet, once for each replacement.
    EXPECT_EQ(warpFins(), (std::vector<int>{101, 101}));
    auto reel = packet(2000);
    reel.Body<CSProto::CMD_LABA_ENTERDATASC>().mapId = 1201;
    inject(reel);
    runFrames(1, 0.f);
    eng::Scene* reelScene = running();
    EXPECT_EQ(reelScene->getTag(), SceneTag::kReelSlot);
    inject(reel);
    runFrames(1, 0.f);
    EXPECT_EQ(running(), reelScene);
    // Two packets but one message: the repeat neither builds a scene nor reports a finished warp.
    EXPECT_EQ(warpFins(), std::vector<int>{1201});
    // A game without a scene changes nothing.
    auto car = packet(1001);
    // 1001 is a command here, not the chat room map of the same number used in the warp test.
    inject(car);
    runFrames(1, 0.f);
    EXPECT_EQ(running(), reelScene);
}

TEST_F(CommonMsgHelperTest, APingAnswerSetsTheDelaySentWithTheNextPing) {
    // The wall clock must be set before the packet is injected, because the delay is the current
    // stamp minus the echoed one: 250 - 100 = 150 ms.
    eng::Clock::setWallMillis(1700000000250LL);
    auto p = packet(202);
    p.Body<CSProto::CMD_PINGSC>().stamp = MsgHelper::PingStamp(1700000000100LL);
    inject(p);
    EXPECT_EQ(MsgHelper::s_connectDelayTime, 150u);
    // Across the stamp's wrap at 10000000 ms.
    eng::Clock::setWallMillis(5);  // a stamp of 5
    p.Body<CSProto::CMD_PINGSC>().stamp = 9999990;
    inject(p);
    // The plain difference 5 - 9999990 is negative, so one full stamp period is added: 5 - 9999990
    // + 10000000 = 15.
    EXPECT_EQ(MsgHelper::s_connectDelayTime, 15u);
}

TEST_F(CommonMsgHelperTest, AFailedConnectShowsItsCodeAndReturnsToTheStartScreen) {
    // Sent without a value, the event is shown as code 0. The box is up as soon as the dispatch
    // returns, with no frame in between.
    eng::EventDispatcher::getInstance().dispatchCustomEvent("connect_fail");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->getRichContent(), "cannot connect\ncode:0");
    ASSERT_NE(boxPart("Image_conectfail"), nullptr);
    EXPECT_TRUE(boxPart("Image_conectfail")->isVisible());
    EXPECT_FALSE(box()->isCloseWhenClickBg());
    eng::EventDispatcher::getInstance().dispatchCustomEvent("connect_fail", 7);
    EXPECT_EQ(box()->getRichContent(), "cannot connect\ncode:7");
    // Leaves the start screen first, so that OK has to create a new one. On the start screen
    // itself only its status would be set.
    injectWarp(1);
    runFrames(1, 0.f);
    eng::EventDispatcher::getInstance().dispatchCustomEvent("connect_fail", 28);
    box()->pressButton(MsgBoxUI::kOk);
    runFrames(1, 0.f);
    EXPECT_EQ(running()->getTag(), kStartTag);
    EXPECT_EQ(starts_, 1);
}

}  // namespace

namespace {

// The payment-success dialog as the hall services give it, recorded.
struct PaySuccRecord {
    PaySuccInfo info;
    std::function<void()> start, event;
    std::function<void(eng::Node*, long long)> gainEnd;
    long long coinBefore = 0;
    int closes = 0;
    eng::Node* dialog = nullptr;
};

// Records the callbacks that the helper gives to the payment dialog. A test then plays the
// dialog's part by calling gainEnd itself, which stands for the player having collected the coins.
class PaySuccTest : public CommonMsgHelperTest {
protected:
    void SetUp() override {
        // Must run first, because it clears the service registry and would wipe the hall functions
        // set below.
        CommonMsgHelperTest::SetUp();
        HallServices& hall = ServiceRegistry::get().hall;
        rec_.dialog = eng::Node::create();
        // The dialog is attached to and removed from several scenes, so the fixture holds a
        // reference of its own until TearDown.
        rec_.dialog->retain();
        hall.paySuccSetPaySucc = [this](const PaySuccInfo& i) { rec_.info = i; };
        hall.paySuccSetStartGainCoinCallback = [this](std::function<void()> f) { rec_.start = std::move(f); };
        // Calls whatever was stored last. An empty std::function would throw, so the start
        // callback has to be set before this is run.
        hall.paySuccRunStartGainCoinCallback = [this] { rec_.start(); };
        hall.paySuccSetEventCallBack = [this](std::function<void()> f) { rec_.event = std::move(f); };
        hall.paySuccSetGainCoinEndCallback = [this](std::function<void(eng::Node*, long long)> f) {
            rec_.gainEnd = std::move(f);
        };
        hall.paySuccGetCoinBeforeCharge = [this] { return rec_.coinBefore; };
        hall.paySuccSetCoinBeforeCharge = [this](long long c) { rec_.coinBefore = c; };
        hall.paySuccClose = [this] { ++rec_.closes; };
        hall.paySuccDialog = [this] { return rec_.dialog; };
        // A fruit-machine room with its coin picture and coin label.
        eng::Scene* room = tagged(SceneTag::kSlot, 0);
        image_ = eng::Node::create();
        image_->setName("Image_coinfg");
        room->addChild(image_);
        label_ = eng::ui::Text::create();
        label_->setName("Label_minecoin");
        room->addChild(label_);
        director()->replaceScene(room);
        runFrames(1, 0.f);
        // The balance before the payment. The helper saves it as coinBefore, and the label's roll
        // starts from it.
        DataManager::getInstance()->setCoin(5000);
    }
    void TearDown() override {
        rec_.dialog->removeFromParent();
        rec_.dialog->release();
        // The data manager is a singleton, so the balance and the wait flag are put back for the
        // tests that follow.
        DataManager::getInstance()->setCoin(0);
        DataManager::getInstance()->setWaitPaySucEnd(false);
        CommonMsgHelperTest::TearDown();
    }
    // Every amount is different, so a value in the wrong slot of the dialog is noticed. Kind 1
    // pays coins and kind 2 diamonds.
    void injectPaid(uint8_t kind) {
        auto p = packet(1603);
        auto& paid = p.Body<CSProto::CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC>();
        paid.kind = kind;
        paid.itemAmountA = 100;
        paid.itemAmountB = 200;
        paid.itemAmountC = 300;
        paid.rank = 4;
        paid.coinFigure = 60000;
        paid.coinsCredited = 70000;
        inject(p);
    }

    PaySuccRecord rec_;
    eng::Node* image_ = nullptr;
    eng::ui::Text* label_ = nullptr;
};

TEST_F(PaySuccTest, ThePaymentFillsTheDialogWaitsAndRollsTheCoinLabel) {
    injectPaid(1);
    EXPECT_TRUE(DataManager::getInstance()->getWaitPaySuccEnd());
    EXPECT_EQ(rec_.coinBefore, 5000);
    // For coins, amount A goes to slot 0, B to slot 2 and C to slot 6.
    const int expected[8] = {100, 0, 200, 0, 0, 0, 300, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rec_.info.values[i], expected[i]) << i;
    EXPECT_EQ(rec_.info.value, 4);
    EXPECT_EQ(rec_.info.first, 60000);
    EXPECT_EQ(rec_.info.second, 70000);
    EXPECT_EQ(rec_.dialog->getParent(), running());
    EXPECT_EQ(rec_.dialog->getLocalZOrder(), 104);

    // The new balance, 5000 + 70000, is set before the collection ends, so the roll has a higher
    // value to move to.
    DataManager::getInstance()->setCoin(75000);
    rec_.gainEnd(image_, 70000);
    EXPECT_EQ(label_->getString(), "5000");  // the roll starts at the coins before the charge
    // The dialog stays open for the first second after the collection and closes within the next
    // tenth. The wait ends along with it.
    runSeconds(1.0, 0.025f);
    EXPECT_EQ(rec_.closes, 0);
    runSeconds(0.1, 0.025f);
    EXPECT_EQ(rec_.closes, 1);
    EXPECT_FALSE(DataManager::getInstance()->getWaitPaySuccEnd());
    runSeconds(2.0, 0.025f);
    EXPECT_NE(label_->getString(), "5000");  // rolled on to the player's coins
}

TEST_F(PaySuccTest, TheWaitEndsAfterFiftySecondsWithoutACollection) {
    injectPaid(1);
    // Stops just short of the 50 second limit, and the next run goes just past it to 50.2, so
    // rounding in the summed frame times cannot decide the result.
    runSeconds(49.9, 0.1f);
    EXPECT_TRUE(DataManager::getInstance()->getWaitPaySuccEnd());
    runSeconds(0.3, 0.1f);
    EXPECT_FALSE(DataManager::getInstance()->getWaitPaySuccEnd());
}

// Every end of the dialog clears the wait: diamonds, a scene without the coin picture, and the guard
// when the scene the dialog opened over has been replaced.
TEST_F(PaySuccTest, EveryEndClearsTheWaitAndTheGuardOutlivesTheScene) {
    struct Case {
        const char* name;
        uint8_t kind;
        bool pictureScene;  // the end comes over a scene with the coin picture and label
        bool collect;       // the coins are collected (else the scene is replaced and the guard ends it)
    } cases[] = {
        {"diamonds", 2, true, true},
        {"no coin picture", 1, false, true},
        {"scene replaced", 1, true, false},
    };
    // The cases share one fixture, so each must leave the wait cleared and the dialog detached for
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        injectPaid(c.kind);
        ASSERT_TRUE(DataManager::getInstance()->getWaitPaySuccEnd());
        if (!c.pictureScene) {
            director()->replaceScene(tagged(9901, 0));
            runFrames(1, 0.f);
        }
        if (c.collect) {
            rec_.gainEnd(image_, 70000);
            // Checked without running a frame: with diamonds or without the coin picture, the wait
            // ends inside the callback, not after the one-second delay of the coin roll.
            EXPECT_FALSE(DataManager::getInstance()->getWaitPaySuccEnd());
        } else {
            eng::Scene* over = running();
            director()->replaceScene(tagged(9902, 0));
            runFrames(1, 0.f);
            ASSERT_NE(running(), over);
            // The dialog's scene is gone by now, so a timer tied to that scene would never fire
            // and the wait would stay set.
            runSeconds(50.3, 0.1f);
            EXPECT_FALSE(DataManager::getInstance()->getWaitPaySuccEnd());
        }
        // The next payment adds this same node to a scene again, so it must have no parent by
        // then.
        rec_.dialog->removeFromParent();
    }
}

TEST_F(PaySuccTest, DiamondsCloseTheDialogAndAnnounceTheBuyInsteadOfRollingCoins) {
    int bought = 0;
    auto id = eng::EventDispatcher::getInstance().addCustomEventListener(
        "buy_money_succ", [&](eng::EventCustom&) { ++bought; });
    injectPaid(2);
    // For diamonds, amount A moves from slot 0 to slot 7, while B and C keep their places.
    const int expected[8] = {0, 0, 200, 0, 0, 0, 300, 100};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rec_.info.values[i], expected[i]) << i;
    rec_.gainEnd(image_, 70000);
    EXPECT_EQ(rec_.closes, 1);
    EXPECT_EQ(bought, 1);
    // The label was created empty and must stay so, as no coin roll may touch it.
    EXPECT_EQ(label_->getString(), "");
    // The listener captures the local counter by reference, so it must be removed before the test
    // returns.
    eng::EventDispatcher::getInstance().removeEventListener(id);
}

TEST_F(PaySuccTest, NothingHappensWhileTheFishingGameRuns) {
    setFishingEntryHooks(
        {[] { return true; }, [] {}, [] { return static_cast<eng::Scene*>(nullptr); }, nullptr});
    injectPaid(1);
    EXPECT_FALSE(DataManager::getInstance()->getWaitPaySuccEnd());
    EXPECT_EQ(rec_.dialog->getParent(), nullptr);
    // The callback was never handed over, so the payment was dropped before the dialog was set up,
    // not merely left unshown.
    EXPECT_FALSE(static_cast<bool>(rec_.gainEnd));
}

}  // namespace
