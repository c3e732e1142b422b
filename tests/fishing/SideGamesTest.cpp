// The fishing room's side games on loopback, against the side-games script: the torpedo price, the ranking
// board and a notice; another seat's drop and shot; the player's torpedo and the refusal of the next;
// a gift asked and confirmed; a treasure round with a refused bet and its echo; a dragon-palace draw
// paid by its prize box and ended by the server.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "FishingFixture.h"
#include "core/ProcessSettings.h"
#include "engine/Armature.h"
#include "engine/Label.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/ui/PrizeBox.h"
#include "fishing/ui/TreasureGame.h"
#include "fishing/ui/UILayer.h"
#include "fishing/ui/UiPanels.h"
#include "fishing/ui/UiTorpedo.h"
#include "peers/FishingServer.h"

namespace fishing::test {
namespace {

class SideGamesTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        hall = eng::Scene::create();
        hall->setOnEnterCallback([] { updateDesignResolutionSize(false); });
        director()->runWithScene(hall);
        runFrames(1);
        std::ifstream in(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/fishing_side.txt");
        peers::FishingServer::Options options;
        options.scriptText = std::string(std::istreambuf_iterator<char>(in), {});
        server = std::make_unique<peers::FishingServer>(options);
        ASSERT_TRUE(server->start()) << server->scriptError();
        setServerAddress(server->url());
        eng::Scene* first = BY_GetBaseScene();
        ASSERT_NE(first, nullptr);
        director()->pushScene(first);
        GameCenter* gc = GameCenter::getInstance();
        ASSERT_TRUE(waitFor([&] { return ui() && gc->m_fishLayer && gc->m_seats[1]->userId == "u2"; }));
        // The setting that shows the treasure game, before its first round arrives.
        SystemConst::getInstance()->m_setting.guessBox = true;
    }
    void TearDown() override {
        if (BY_InScene()) BY_ExitGame();
        runFrames(3);
        server.reset();
        FishingFixture::TearDown();
    }
    static UILayer* ui() { return SystemConst::getInstance()->m_uiLayer; }
    std::string tipText() const { return ui()->tip()->isShown() ? ui()->tip()->getText() : std::string(); }
    void pressTip() {
        eng::ui::Widget* sure = fishing_ui::findWidget(fishing_ui::findWidget(ui(), "tip_bg"), "btn_sure");
        ASSERT_NE(sure, nullptr);
        sure->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        sure->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }

    eng::Scene* hall = nullptr;
    std::unique_ptr<peers::FishingServer> server;
};

TEST_F(SideGamesTest, TorpedoesGiftsTheTreasureRoundAndADragonPalaceDraw) {
    GameCenter* gc = GameCenter::getInstance();
    // The room's notices: the price, the ranking board, the banner, another seat's drop and shot.
    ASSERT_TRUE(waitFor([&] { return UiLei::s_fPrice[0] == 12.5f; }));
    EffectLayer* effect = gc->m_effectLayer;
    ASSERT_TRUE(waitFor([&] { return ui()->giftAnimation()->isVisible(); }));
    const int bobSeat = gc->getUserPosition(gc->getUserIndex("u2"));
    ASSERT_TRUE(waitFor([&] { return ui()->flightMarker(bobSeat) == bobSeat; }));
    EXPECT_EQ(ui()->flight(bobSeat)->getAnimation()->getCurrentMovementID(),
              "t" + std::to_string(bobSeat + 1) + "_2");
    EXPECT_TRUE(ui()->isTorpedoReady());  // another player's torpedo leaves the player's flag alone
    ASSERT_TRUE(waitFor([&] { return ui()->flightMarker(bobSeat) == -1; }));

    // The player's torpedo, then the refusal of the next request: the flag comes back for it.
    ui()->shootYuLei(1, true, 0, 0);
    ASSERT_TRUE(waitFor([&] { return gc->getYuLeiKuCun(1) == 2; }));
    ASSERT_TRUE(waitFor([&] { return ui()->isTorpedoReady(); }));
    EXPECT_EQ(gc->playerBullet(), 5300);
    ui()->shootYuLei(1, true, 0, 0);
    EXPECT_FALSE(ui()->isTorpedoReady());
    ASSERT_TRUE(waitFor([&] { return ui()->isTorpedoReady(); }));
    EXPECT_EQ(server->countOf("explode"), 2u);

    // A gift to bob: the confirmation names him, its button confirms, the result tip follows.
    ui()->onGive("u2", 1, 1);
    ASSERT_TRUE(waitFor([&] { return tipText() == "确定要给【bob】,赠送青铜鱼雷1枚吗?"; }));
    pressTip();
    ASSERT_TRUE(waitFor([&] { return tipText() == "您的礼物已送出"; }));
    EXPECT_EQ(server->countOf("send_explode_confirm"), 1u);
    EXPECT_EQ(gc->playerBullet(), 5290);

    // The treasure round: the panel from the guess button, one accepted bet and a refused one.
    ASSERT_TRUE(waitFor([&] {
        return effect->m_guessButton != nullptr && SystemConst::getInstance()->m_guessButtonOnScreen;
    }));
    effect->m_guessButton->menuShowGTCallback(nullptr);
    guessTreasureLayer* panel = gc->m_treasurePanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->targetButton(3)->isEnabled(); }));  // betting began
    panel->menuButton3Callback(nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->m_pendingStake == -100; }));
    ASSERT_TRUE(waitFor([&] { return panel->m_chips[2].size() == 1u; }));  // the accepted bet's echo
    panel->menuButton3Callback(nullptr);
    ASSERT_TRUE(waitFor([&] { return gc->m_tipsLayer && gc->m_tipsLayer->getTip() == 1; }));
    gc->m_tipsLayer->onButton();
    ASSERT_TRUE(waitFor([&] { return panel->m_wheel->getResultSection() == 5 && panel->m_earnings == 100; }));
    EXPECT_EQ(panel->m_chips[2].size(), 1u);  // the refused bet's echo is skipped
    panel->menuXCallback(nullptr);

    // The dragon-palace draw: its wheel spins onto section 2, the prize box pays 600 x 3 at the
    // player's seat, and the server's end closes it.
    ASSERT_TRUE(waitFor([&] { return COMMON::getStrValue(gc->m_dpPrize, "dragon_type") == "max600"; }));
    ASSERT_TRUE(stepUntil([&] { return effect->goldBoard() != nullptr; }, 2000, 0.1f));
    EXPECT_EQ(gc->playerBullet(), 5390);                                      // the gift, the bet and its win
    ASSERT_TRUE(waitFor([&] { return gc->playerBullet() == 5390 + 1800; }));  // the draw's end pays the prize
}

}  // namespace
}  // namespace fishing::test
