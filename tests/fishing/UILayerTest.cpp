// The fishing scene's UI layer on the shipped layouts and armatures: torpedo requests and their
// throttle, flights and explosions at every seat, refusals, gifts, the shop way out and the quick
// bar, driven by the server's answers through the post office.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "FishingFixture.h"
#include "core/ServiceRegistry.h"
#include "engine/Armature.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/play/UserTradeBox.h"
#include "fishing/state/StateControl.h"
#include "fishing/ui/UILayer.h"
#include "fishing/ui/UiPanels.h"
#include "fishing/ui/UiTorpedo.h"

namespace fishing::test {
namespace {

void deal(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    POSTOFFICE::DealMessage(d);
}

// Brings the game to the point where the local player u1 sits in a room with u3, by dealing the
// server's messages instead of setting the fields one by one. The layers are registered with both
// GameCenter and SystemConst, since the code under test looks them up in either.
class UILayerTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
        scene = runScene();
        fish = FishLayer::create();
        user = UserLayer::create();
        effect = EffectLayer::create();
        bg = GameBgLayer::create();
        for (eng::Node* n : std::initializer_list<eng::Node*>{bg, fish, user, effect}) scene->addChild(n);
        GameCenter* gc = GameCenter::getInstance();
        gc->init();
        gc->m_fishLayer = fish;
        gc->m_userLayer = user;
        gc->m_effectLayer = effect;
        SystemConst* sc = SystemConst::getInstance();
        sc->m_userLayer = user;
        sc->m_effectLayer = effect;
        sc->m_bgLayer = bg;
        // Settings are loaded before the UI layer is created, and the layer is registered before
        // the first message is dealt, so the answers below can reach it.
        sc->loadSettings();
        ui = UILayer::create(scene);
        scene->addChild(ui, 11);
        sc->m_uiLayer = ui;
        gc->m_playScene = scene;  // this scene stands for the play scene: the room answer pushes none
        // This names u1 as the local player and sets the stocks the tests count on: 2 torpedoes of
        // kind 1 from qtbullet and none of kind 2 from bybullet.
        deal(
            R"({"type":"get_user_info","user_id":"u1","bullet":"5000","ship_number":"0","qtbullet":"2","bybullet":"0"})");
        deal(R"({"type":"into_ship","status":1,"scene":"1","user_id":"u1"})");
        gc->m_sceneNumber = 1;
        deal(
            R"({"type":"get_users_from_ship","bullet1":"5000","ship_number1":"0","user_id1":"u1","user_name1":"me",)"
            R"("bullet3":"3000","ship_number3":"2","user_id3":"u3","user_name3":"cat"})");
        // Marks the change to state 1 as pending and lets StateControl carry it out. The jobs this
        // and the messages caused are then dropped, so that sent() starts empty.
        gc->m_sceneState = 1;
        sc->m_sceneStatePending = true;
        StateControl::step();
        gc->clearJobs();
    }
    void TearDown() override {
        // These shared pointers are cleared before the base class tears things down, so they
        // cannot point at nodes that are gone.
        SystemConst::getInstance()->m_uiLayer = nullptr;
        GameCenter::getInstance()->m_playScene = nullptr;
        FishingFixture::TearDown();
    }
    // The requests sent since the last call, by "type".
    std::vector<std::string> sent() {
        std::vector<std::string> types;
        // The queue is emptied, other kinds of job included, so tests also call this and ignore
        // the result to discard earlier requests.
        while (auto job = GameCenter::getInstance()->takeJob()) {
            if ((*job)["jobType"] == "Send") types.push_back((*job)["jobData"]["type"].GetString());
        }
        return types;
    }
    // A hidden tip reads as an empty string, so comparing with "" means that no tip is up,
    // whatever text it last held.
    std::string tipText() const { return ui->tip()->isShown() ? ui->tip()->getText() : std::string(); }
    // Finds the button by name in the whole scene and plays a touch that begins and ends on it,
    // which runs the same handler as a real press. A failed ASSERT leaves this helper only, and
    // the calling test goes on.
    void pressTip(const char* button) {
        eng::ui::Widget* w = fishing_ui::findWidget(ui->tip() ? scene : nullptr, button);
        ASSERT_NE(w, nullptr);
        w->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        w->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }
    int mySeat() { return GameCenter::getInstance()->getMyUserPos(); }

    eng::Scene* scene = nullptr;
    FishLayer* fish = nullptr;
    UserLayer* user = nullptr;
    EffectLayer* effect = nullptr;
    GameBgLayer* bg = nullptr;
    UILayer* ui = nullptr;
};

// Follows one torpedo from request to explosion. The ready flag falls with the request and must
// stay down through the answer, the flight and the explosion; raising it at the end of the flight
// would allow overlapping shots.
TEST_F(UILayerTest, ATorpedoRequestWaitsForItsExplosionBeforeTheNext) {
    ui->shootYuLei(1, true, 0, 0);
    ui->shootYuLei(1, true, 0, 0);
    EXPECT_EQ(sent(), std::vector<std::string>{"explode"});
    EXPECT_EQ(tipText(), "使用太频繁了，请稍后再用");
    // The server counts kinds from 0 and the layer from 1, so explodetype 0 plays the movement
    // ending in "_1". The middle part is the seat plus one.
    deal(R"({"type":"explode","status":1,"explodetype":"0","num":"1","user_id":"u1","bullets":"300"})");
    const int seat = mySeat();
    // The marker holds the seat's own number while a flight is under way and -1 when there is
    // none.
    EXPECT_EQ(ui->flightMarker(seat), seat);
    EXPECT_TRUE(ui->flight(seat)->isVisible());
    EXPECT_EQ(ui->flight(seat)->getAnimation()->getCurrentMovementID(),
              "t" + std::to_string(seat + 1) + "_1");
    EXPECT_FALSE(ui->isTorpedoReady());
    ASSERT_TRUE(stepUntil([&] { return ui->flightMarker(seat) == -1; }, 600));  // the flight ends
    EXPECT_FALSE(ui->flight(seat)->isVisible());
    EXPECT_EQ(fish->liveCount(), 0u);
    EXPECT_NE(bg->getActionByTag(UILayer::kShakeTag), nullptr);
    EXPECT_FALSE(ui->isTorpedoReady());
    ASSERT_TRUE(stepUntil([&] { return ui->isTorpedoReady(); }, 600));  // then the explosion
    // The fixture gave 2 of this kind; after the shot the stock reads 1.
    EXPECT_EQ(GameCenter::getInstance()->getYuLeiKuCun(1), 1);
}

TEST_F(UILayerTest, AnotherSeatsTorpedoPlaysAtItsSeatAndLeavesTheLocalFlag) {
    // The own request is left without an answer on purpose: the other player's explosion must not
    // be taken for its answer.
    ui->shootYuLei(1, true, 0, 0);
    sent();
    deal(R"({"type":"explode","status":1,"explodetype":"4","num":"1","user_id":"u3","bullets":"700"})");
    // A player's place in the list and the seat on screen are different numbers, so the id is
    // turned into an index first and then into a position. A negative seat would index outside the
    // flights, hence the ASSERT.
    const int seat =
        GameCenter::getInstance()->getUserPosition(GameCenter::getInstance()->getUserIndex("u3"));
    ASSERT_GE(seat, 0);
    // Explodetype 4 is kind 5, so the movement ends in "_5".
    EXPECT_EQ(ui->flight(seat)->getAnimation()->getCurrentMovementID(),
              "t" + std::to_string(seat + 1) + "_5");
    runSeconds(3);
    EXPECT_EQ(ui->flightMarker(seat), -1);
    EXPECT_FALSE(ui->isTorpedoReady());  // the own request still waits
    // A seat outside the room (an unknown user): nothing plays.
    deal(R"({"type":"explode","status":1,"explodetype":"0","user_id":"ghost","bullets":"1"})");
    for (int s = 0; s < UILayer::kSeats; ++s) EXPECT_EQ(ui->flightMarker(s), -1);
}

// A refusal without a user_id counts as meant for the local player, and so does one that names u1.
// One that names u3 must leave the own request waiting, or a second shot could go out before the
// first is answered.
TEST_F(UILayerTest, RefusalsReArmOnlyTheOwnWaitingRequest) {
    struct Row {
        bool asked;
        const char* refusal;
        bool readyAfter;
    };
    const Row rows[] = {
        {true, R"({"type":"explode","status":-1})", true},
        {true, R"({"type":"explode","status":0,"user_id":"u1"})", true},
        {true, R"({"type":"explode","status":-1,"user_id":"u3"})", false},  // another player's
        {false, R"({"type":"explode","status":-1})", true},                 // nothing waited: stays
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refusal);
        // A new layer starts ready, so no row inherits the flag from the one before. It has to be
        // registered as well, since the post office delivers to the layer in SystemConst.
        UILayer* fresh = UILayer::create(scene);
        scene->addChild(fresh, 11);
        SystemConst::getInstance()->m_uiLayer = fresh;
        if (row.asked) fresh->shootYuLei(1, true, 0, 0);
        deal(row.refusal);
        EXPECT_EQ(fresh->isTorpedoReady(), row.readyAfter);
        fresh->removeFromParent();
    }
    // The last fresh layer has been removed from the scene, so the shared pointer goes back to the
    // fixture's own.
    SystemConst::getInstance()->m_uiLayer = ui;
}

TEST_F(UILayerTest, AMovementThatCannotPlayCompletesAtOnce) {
    // Registers an armature under the same name that holds just "t1_1", before the new layer is
    // created and builds its flights from it.
    eng::ArmatureDataManager::getInstance()->addArmatureFromJson(
        "test/torpedo_firing_short.csb",
        R"({"name":"torpedo_firing","movements":[{"name":"t1_1","frames":10}]})");
    UILayer* other = UILayer::create(scene);
    scene->addChild(other);
    // Kind 5 at seat 2 asks for "t3_5". With no such movement there is no end event to wait for,
    // so the flight must be closed at once; otherwise the marker would stay on 2 and the seat
    // would look busy.
    other->shootYuLei(5, false, 2, 900);  // "t3_5" is not in this armature
    EXPECT_EQ(other->flightMarker(2), -1);
    EXPECT_FALSE(other->flight(2)->isVisible());
}

TEST_F(UILayerTest, GiftsAskTheServerConfirmAndReportEachCode) {
    // A gift to oneself is refused on the spot, without asking the server.
    ui->onGive("u1", 1, 3);
    EXPECT_EQ(tipText(), "不能赠送给自己");
    EXPECT_TRUE(sent().empty());

    // A gift takes two requests. The first checks the receiver, and its answer brings nothing but
    // the name; the kind and the count of 4 in the question come from what the layer kept.
    // Pressing the button sends the second request and sets the kept kind back to -1.
    ui->onGive("u3", 2, 4);
    EXPECT_EQ(sent(), std::vector<std::string>{"send_explode"});
    deal(R"({"type":"send_explode","status":1,"recv_username":"cat"})");
    EXPECT_EQ(tipText(), "确定要给【cat】,赠送白银鱼雷4枚吗?");
    pressTip("btn_sure");
    EXPECT_EQ(sent(), std::vector<std::string>{"send_explode_confirm"});
    EXPECT_EQ(ui->pendingGiftKind(), -1);

    ui->onGive("u9", 3, 1);
    sent();
    deal(R"({"type":"send_explode","status":0})");
    EXPECT_EQ(tipText(), "你输入的用户ID不存在,请检查用户ID");
    // Here the same button has another job: it reopens the gift panel at kind 3, so the player can
    // correct the id, and sends nothing.
    pressTip("btn_sure");
    EXPECT_EQ(ui->giftPanel()->getKind(), 3);  // the gift panel again
    EXPECT_TRUE(sent().empty());

    struct Row {
        int code;
        const char* tip;
    };
    const Row rows[] = {{1, "您的礼物已送出"},    {-1, "您的子弹(手续费)不足"}, {-2, "您的鱼雷不足"},
                        {-3, "当前场景不能使用"}, {-4, "不能赠送给自己"},       {7, ""}};
    for (const Row& row : rows) {
        // The tip is hidden first, so the text of the row before cannot pass for this one's. Code
        // 7 has no message and must leave it hidden.
        ui->tip()->showUi(false, "", 0, nullptr);
        ui->showGiveResult(row.code);
        EXPECT_EQ(tipText(), row.tip) << row.code;
    }
}

TEST_F(UILayerTest, StockTipsQuickBarAndKeyboardFromTheAimingLayer) {
    // The call returns the stock, and its second argument says whether an empty stock may raise
    // the tip. Kind 2 is empty in the fixture and kind 1 holds 2.
    EXPECT_EQ(ui->checkYuLeiKucun(2, false), 0);
    EXPECT_EQ(tipText(), "");
    EXPECT_EQ(ui->checkYuLeiKucun(2, true), 0);
    EXPECT_EQ(tipText(), "没有鱼雷，该功能不能使用。");
    EXPECT_EQ(ui->checkYuLeiKucun(1, true), 2);
    ui->showFiveYuLei(true);
    EXPECT_TRUE(ui->quickBar()->isStripShown());
    ui->showFiveYuLei(false);
    EXPECT_FALSE(ui->quickBar()->isStripShown());
    ui->keyboard()->showBoard(true, nullptr, true);
    ui->hideKeyBoard();
    EXPECT_FALSE(ui->keyboard()->isShown());
    ui->showDaoju();
    EXPECT_TRUE(ui->torpedoPanel()->getRoot()->isVisible());
    // Asking to leave must also close the torpedo panel opened just above.
    ui->showExit();
    EXPECT_FALSE(ui->torpedoPanel()->getRoot()->isVisible());
}

TEST_F(UILayerTest, PricesArriveWithoutAUILayerAndTheShopLeavesTheGameFirst) {
    // Prices are static and the message can come before any UI layer exists, so handling it must
    // not go through the layer pointer.
    SystemConst::getInstance()->m_uiLayer = nullptr;
    deal(R"({"type":"update_explodeprice","qtPrice":"12.5","goldPrice":"30"})");
    EXPECT_FLOAT_EQ(UiLei::s_fPrice[0], 12.5f);
    EXPECT_FLOAT_EQ(UiLei::s_fPrice[1], 30.f);
    SystemConst::getInstance()->m_uiLayer = ui;

    int opened = 0;
    ServiceRegistry::get().fishing.openHallMall = [&] { ++opened; };
    ui->showMoneyTip();
    EXPECT_EQ(tipText(), "子弹不足,是否返回主页充值?");
    pressTip("btn_sure");
    // Leaving the game and opening the hall's mall both follow from one press, and the mall must
    // open once, not twice.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(SystemConst::getInstance()->m_roomType, 1);
    // The callback holds a reference to the local counter, so it must be taken out of the registry
    // before the test returns. The call after it checks that an empty callback is skipped and not
    // invoked.
    ServiceRegistry::get().fishing.openHallMall = nullptr;
    ui->onOpenMall();  // no hall: only the way out
}

TEST_F(UILayerTest, OutOfBulletsOpensTheExchangeOnceAndOutOfTorpedoesTheirPanel) {
    ui->onBulletBuzu();
    UserTradeBox* trade = effect->m_tradeBox;
    ASSERT_NE(trade, nullptr);
    // With an exchange box already up, a second report must keep it; a new one would stack on top
    // and change the pointer.
    ui->onBulletBuzu();
    EXPECT_EQ(effect->m_tradeBox, trade);
    ui->onYuleiBuzu(3);
    EXPECT_TRUE(ui->torpedoPanel()->getRoot()->isVisible());
    EXPECT_EQ(ui->torpedoPanel()->getCurrent(), 3);
}

TEST_F(UILayerTest, ThePrizePanelShowsOnTheServersWord) {
    ASSERT_NE(ui->prizePanel(), nullptr);
    EXPECT_FALSE(ui->prizePanel()->node()->isVisible());
    deal(R"({"type":"show_prize_panel"})");
    EXPECT_TRUE(ui->prizePanel()->node()->isVisible());
}

TEST_F(UILayerTest, TheGiftAnimationDropsAtTheSeatsThirdPoint) {
    ui->onLeiDiaoL(1, 3);
    EXPECT_TRUE(ui->giftAnimation()->isVisible());
    // The first argument is the seat, which chooses the point from the layout, and the second goes
    // unchanged into the movement's name, here "drop_3".
    EXPECT_EQ(ui->giftAnimation()->getPosition(), SystemConst::getInstance()->m_seatLayout[1].thirdPoint);
    EXPECT_EQ(ui->giftAnimation()->getAnimation()->getCurrentMovementID(), "drop_3");
    // Hidden by hand, so that the two calls after it can be seen to do nothing: one has no seat,
    // and the other asks for 5, which brings up no drop.
    ui->giftAnimation()->setVisible(false);
    ui->onLeiDiaoL(-1, 0);
    ui->onLeiDiaoL(0, 5);
    EXPECT_FALSE(ui->giftAnimation()->isVisible());
}

}  // namespace
}  // namespace fishing::test
