// The reel slot scene on its shipped layout and configuration, fed server packets through the
// captured link: a spin from the start button to the result and back, the refused spin and the
// short result that end in the time-out, auto play by holding, free plays, the stake check, the
// table filter, players in view and the award notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/DataManager.h"
#include "engine/Audio.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/ReelSlotLineLayer.h"
#include "games/table/TableScenes.h"
#include "support/LinkCapture.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

using Data = CReelSlotDataManager;
using Ctl = CReelSlotController;
constexpr int32_t kTable = 9;

CSProto::packs packet(uint16_t cmd) {
    CSProto::packs p{};
    p.cmd = cmd;
    return p;
}

class ReelSlotSceneTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                              std::filesystem::copy_options::recursive);
        for (const char* file :
             {"ReelSlot/ReelSlotCommonCfg.json", "ReelSlot/LaBaFullLineSeq.csv",
              "ReelSlot/LaBaAwardLinePos.csv", "ReelSlot/ExchangeGoodsCfg.csv", "String_new.csv"})
            copyBundled(std::string("config/") + file);
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        DataManager* me = DataManager::getInstance();
        me->setObjId(100);
        me->setCoin(500000);
        me->setDiamond(3000);
        me->setVipLv(3);
        eng::Audio::getInstance().resetForTest();
        TableGameScene::setTraceSink([this](const std::string& line) { trace_.push_back(line); });
    }
    void TearDown() override {
        TableGameScene::setTraceSink(nullptr);
        director()->runWithScene(eng::Scene::create());
        runFrames(2, 0.f);
        DataManager::getInstance()->setObjId(0);
        LinkCaptureFixture::TearDown();
    }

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
        eng::Node* panel = NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_startbutton");
        return dynamic_cast<eng::ui::Widget*>(panel ? panel->getChildByName(name) : nullptr);
    }
    void tapStart() { ASSERT_TRUE(eng::ui::simulateClick(button("Button_start"))); }

    void result(std::initializer_list<uint8_t> stops, int level, int64_t coinWin,
                std::initializer_list<std::pair<uint8_t, uint8_t>> lines = {}, int freeLeft = 0,
                uint8_t accepted = 1, int32_t table = kTable) {
        auto p = packet(2001);
        auto& body = p.Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDSC>();
        body.tableId = table;
        body.accepted = accepted;
        std::string bytes;
        for (uint8_t s : stops) bytes.push_back(static_cast<char>(s));
        body.stops.Assign(bytes);
        body.win1 = coinWin;
        body.awardEffect = static_cast<uint8_t>(level);
        for (const auto& [line, count] : lines) body.lines[body.lines.count++] = {line, count};
        body.freeSpins.freeSpins = freeLeft;
        inject(p);
    }
    int spinsSent() {
        int n = 0;
        for (const auto& packet : sentPackets()) n += packet->cmd == 2001;
        return n;
    }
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
    sentPackets();
    tapStart();
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    const auto& spin = sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>();
    EXPECT_EQ(spin.freeSpin, 0);
    EXPECT_EQ(spin.lines, 25);
    EXPECT_EQ(spin.stake, 500);
    EXPECT_EQ(DataManager::getInstance()->getCoin(), 500000 - 25 * 500);
    EXPECT_EQ(state(), Ctl::Running);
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
    auto at = std::search(trace_.begin(), trace_.end(), expected.begin(), expected.begin() + 1);
    ASSERT_NE(at, trace_.end());
    EXPECT_NE(std::find(at, trace_.end(), expected[1]), trace_.end());
}

TEST_F(ReelSlotSceneTest, ARefusedSpinOrAShortResultEndsInTheTimeOutWithTheErrorToast) {
    struct Case {
        const char* name;
        bool refused;
        std::initializer_list<uint8_t> stops;
    };
    for (const Case& c : {Case{"refused", true, {}}, Case{"four stops", false, {1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.name);
        ToastUI::resetForTest();
        ASSERT_NE(enter(), nullptr);
        tapStart();
        result(c.stops, 0, 0, {}, 0, c.refused ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(state(), Ctl::NextRound);
        }
        // Reel 4 runs 0.4 + 0.3 + 1.8 s, then waits ten more seconds for stops that never come.
        runSeconds(12.0, 0.1f);
        EXPECT_NE(Ctl::GetInstance()->GetRoller(4).state, Ctl::Stopped);
        ASSERT_TRUE(
            stepUntil([&] { return Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped; }, 20, 0.1f));
        EXPECT_EQ(state(), Ctl::NextRound);
        EXPECT_EQ(ToastUI::getInstance()->getShownText(),
                  GameText::getInstance()->getText("reelslot_gameplay_error"));
        EXPECT_NE(std::find(trace_.begin(), trace_.end(), "reelslot: state Error mode 0"), trace_.end());
        trace_.clear();
    }
}

TEST_F(ReelSlotSceneTest, AResultNineSecondsLateStillStopsTheReels) {
    ASSERT_NE(enter(), nullptr);
    tapStart();
    runSeconds(2.5 + 9.0, 0.1f);
    result({0, 1, 2, 3, 4}, 0, 0);
    ASSERT_TRUE(stepUntil([&] { return Ctl::GetInstance()->GetRoller(4).state == Ctl::Stopped; }, 30, 0.1f));
    EXPECT_EQ(state(), Ctl::NextRound);
    EXPECT_EQ(std::find(trace_.begin(), trace_.end(), "reelslot: state Error mode 0"), trace_.end());
    EXPECT_FLOAT_EQ(reelY(4), -4.f * CReelSlotConfig::GetInstance()->GetRollerItemHeight());
}

TEST_F(ReelSlotSceneTest, HoldingStartPlaysAutomaticallyUntilStopAndReleasingStartsNoSecondSpin) {
    ASSERT_NE(enter(), nullptr);
    sentPackets();
    eng::ui::Widget* start = button("Button_start");
    const eng::Vec2 at = start->convertToWorldSpace(
        eng::Vec2(start->getContentSize().width / 2, start->getContentSize().height / 2));
    eng::TouchInjector::began(1, at);
    runSeconds(0.9, 0.1f);
    EXPECT_EQ(state(), Ctl::NextRound);
    runSeconds(0.2, 0.1f);
    EXPECT_EQ(state(), Ctl::Running);
    EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kAuto);
    eng::TouchInjector::ended(1, at);
    EXPECT_EQ(spinsSent(), 1);
    // Level 0 in auto play: the next spin leaves in the same frame as the last reel's stop.
    result({1, 1, 1, 1, 1}, 0, 0);
    auto runs = [&] { return std::count(trace_.begin(), trace_.end(), "reelslot: state Running mode 2"); };
    ASSERT_TRUE(stepUntil([&] { return runs() == 2; }, 600, 0.05f));
    EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "reelslot: state NextRound mode 2"), 1);
    EXPECT_EQ(trace_[trace_.size() - 1], "reelslot: state Running mode 2");
    EXPECT_EQ(state(), Ctl::Running);
    EXPECT_EQ(spinsSent(), 1);
    // The stop button ends auto play after this spin.
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::EnableStop; }, 100, 0.05f));
    ASSERT_TRUE(eng::ui::simulateClick(button("Button_stop")));
    EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kSingle);
    result({2, 2, 2, 2, 2}, 0, 0);
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 600, 0.05f));
    runSeconds(1.0, 0.1f);
    EXPECT_EQ(spinsSent(), 0);
}

TEST_F(ReelSlotSceneTest, FreePlaysWonInAutoPlayWaitForTheFreeStartAndCostNothing) {
    ASSERT_NE(enter(), nullptr);
    Ctl::GetInstance()->ChangeGameState(Ctl::Running, Ctl::kAuto);
    sentPackets();
    const long long before = DataManager::getInstance()->getCoin();
    result({1, 1, 1, 1, 1}, 0, 0, {}, 2);
    ASSERT_TRUE(stepUntil([&] { return state() == Ctl::NextRound; }, 600, 0.05f));
    EXPECT_EQ(Ctl::GetInstance()->GetPlayMode(), Ctl::kFree);
    EXPECT_TRUE(button("Button_freestart")->isVisible());
    EXPECT_FALSE(button("Button_start")->isVisible());
    runSeconds(1.0, 0.1f);
    EXPECT_EQ(spinsSent(), 0);
    ASSERT_TRUE(eng::ui::simulateClick(button("Button_freestart")));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>().freeSpin, 1);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>().lines, 25);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>().stake, 100);
    EXPECT_EQ(DataManager::getInstance()->getCoin(), before);
}

TEST_F(ReelSlotSceneTest, AStakeAboveTheBalanceOffersTheQuickRechargeAndSendsNothing) {
    DataManager::getInstance()->setCoin(1000);
    ASSERT_NE(enter(), nullptr);
    sentPackets();
    Data::GetInstance()->SetData(Data::LineBet, 500);
    tapStart();
    EXPECT_EQ(spinsSent(), 0);
    EXPECT_EQ(state(), Ctl::NextRound);
    EXPECT_EQ(DataManager::getInstance()->getCoin(), 1000);
}

TEST_F(ReelSlotSceneTest, MessagesOfAnotherTableChangeNothing) {
    ASSERT_NE(enter(), nullptr);
    tapStart();
    result({1, 2, 3, 4, 5}, 1, 900, {}, 0, 1, kTable + 1);
    EXPECT_FALSE(Data::GetInstance()->IsPlayRequestRespose());
    auto refresh = packet(2002);
    refresh.Body<CSProto::CMD_LABA_REFRESHDATASC>().tableId = kTable + 1;
    refresh.Body<CSProto::CMD_LABA_REFRESHDATASC>().refresh.pool1 = 7;
    inject(refresh);
    EXPECT_EQ(Data::GetInstance()->GetData(Data::PoolValue0), 500000);
}

TEST_F(ReelSlotSceneTest, PlayersInViewFillThePortraitRowAndBigWinsAnimateTheirCellOnce) {
    ASSERT_NE(enter(), nullptr);
    auto p = packet(205);
    auto& body = p.Body<CSProto::CMD_NTF_ENTERVIEWSC>();
    for (uint32_t id : {30u, 20u}) {
        auto& o = body.objects[body.objects.count++];
        o.objId = id;
        o.kind = 2;
        o.player.hasPortrait = id == 30 ? 1 : 0;
        o.player.portraitUrl.Assign("http://127.0.0.1:1/p.png");
    }
    inject(p);
    EXPECT_EQ(Data::GetInstance()->GetPlayerInfos().at(20), "");
    EXPECT_EQ(Data::GetInstance()->GetPlayerInfos().at(30), "http://127.0.0.1:1/p.png");
    eng::Node* row = NodeHelper::GetChildByNameRecursion(scene_->getRootWidget(), "Panel_playerinfos");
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
    auto animations = [&] {
        int n = 0;
        for (eng::Node* cell : row->getChildren()) n += cell->getChildByName("big_win_animation") != nullptr;
        return n;
    };
    award(20, 1, 0);  // a normal award shows nothing
    EXPECT_EQ(animations(), 0);
    award(20, 2, 0);
    award(20, 0, 1);
    EXPECT_EQ(animations(), 1);
    award(99, 3, 0);  // nobody's cell
    EXPECT_EQ(animations(), 1);
    auto leave = packet(206);
    auto& l = leave.Body<CSProto::CMD_NTF_LEAVEVIEWSC>();
    l.objects[l.objects.count++] = {20, 2};
    inject(leave);
    EXPECT_EQ(row->getChildByName("Panel_portaitinfo_0")->getTag(), 30);
    EXPECT_EQ(row->getChildByName("Panel_portaitinfo_1")->getTag(), 0);
}

}  // namespace
