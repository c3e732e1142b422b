// The hall: its player panel and coin display, the card carousel's gestures, opening a game by
// its scene id, the server messages it follows and its pop-up queue across a pushed scene.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/AccountKey.h"
#include "core/StringHelper.h"
#include "engine/Touch.h"
#include "engine/ui/Text.h"
#include "lobby/AccountSystemUi.h"
#include "lobby/HallScene.h"
#include "ui/NodeHelper.h"
#include "ui/WebImage.h"

namespace {

// The golden miner's and the reel slot's cards (function bits 24 and 33) switched off: the cases
// below count the other cards.
constexpr long long kArcadeCardsOff = (1LL << 24) | (1LL << 33);

// The head of a PNG file of the size: enough for the texture cache to take it.
std::string png(int w, int h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (int v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

class HallTest : public LobbyFixture {
protected:
    HallScene* runHall() {
        HallScene* hall = HallScene::create();
        if (!hall) return nullptr;
        director()->runWithScene(hall);
        runFrames(1, 0.f);
        return hall;
    }
    // A point of the cards panel in world space.
    eng::Vec2 at(HallScene* hall, float x, float y) {
        eng::Node* panel = NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Panel_cards");
        return panel->convertToWorldSpace(eng::Vec2(x, y));
    }
    void drag(HallScene* hall, eng::Vec2 from, eng::Vec2 to) {
        eng::TouchInjector::began(0, at(hall, from.x, from.y));
        eng::TouchInjector::moved(0, at(hall, to.x, to.y));
        eng::TouchInjector::ended(0, at(hall, to.x, to.y));
    }
    std::string coinText(HallScene* hall) {
        return static_cast<eng::ui::Text*>(hall->getNode(2))->getString();
    }
};

TEST_F(HallTest, ThePlayerPanelCutsTheNameAndFormatsTheCoins) {
    DataManager* player = DataManager::getInstance();
    player->setName("abcdefghijkl");
    player->setCoin(100000);
    HallScene* hall = runHall();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getTag(), SceneTag::kHall);
    EXPECT_EQ(HallScene::GetCurInstance(), hall);
    auto* name = static_cast<eng::ui::Text*>(hall->getNode(0));
    EXPECT_EQ(name->getString(), "abcdefghijkl");
    hall->setName("ABCDEFG");
    EXPECT_EQ(name->getString(), "ABCDEF..");
    hall->setName("一二三四五六七");
    EXPECT_EQ(name->getString(), "一二三四五六..");
    EXPECT_EQ(coinText(hall), "100000");
    hall->setCoin(100001);
    EXPECT_EQ(coinText(hall),
              StringHelper::format(GameText::getInstance()->getText("fruit_coin_format"), 10.0001));
    hall->setCoin(-5);
    EXPECT_EQ(coinText(hall), "0");
    EXPECT_NE(NodeHelper::GetChildByNameRecursion(hall, "Image_coinfg"), nullptr);
}

// The coin format comes from the text table: used only when it takes exactly the amount, and the
// text cut on a character boundary.
TEST_F(HallTest, TheCoinFormatIsCheckedAndCutOnACharacterBoundary) {
    struct Case {
        const char* format;
        std::string shown;  // for 12345678 coins
    } cases[] = {
        {"%.4f万", "1234.5678万"},
        {"%d万", "12345678"},
        {"%s万", "12345678"},
        {"%.4f万 %n", "12345678"},
        // 30 bytes of digits and a dot, then a three-byte character that would cross byte 31.
        {"%.25f万", StringHelper::format("%.25f", 1234.5678)},
    };
    const std::string table = bundled("config/String_new.csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        roots_.write("res/config/String_new.csv",
                     table + "fruit_coin_format,\"" + std::string(c.format) + "\"\n");
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        HallScene* hall = runHall();
        ASSERT_NE(hall, nullptr);
        hall->setCoin(12345678);
        EXPECT_EQ(coinText(hall), c.shown);
        director()->reset();
    }
}

TEST_F(HallTest, TheAccountButtonsShowForOwnAccountsByThePhoneAndOpenTheAccountDialog) {
    struct Case {
        int authChannel;
        const char* phone;
        bool panel, bind, password;
    } cases[] = {
        {0, "0", true, true, false}, {0, "13800000000", true, false, true}, {3, "0", false, true, false}};
    for (int i = 0; i < 7; ++i) {
        const std::string frame = "publish/accountSystem/to_login_000" + std::to_string(i) + ".png";
        roots_.write("res/" + frame, bundled(frame));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        DataManager::getInstance()->setAuthChannel(c.authChannel);
        DataManager::getInstance()->setPhoneNumber(c.phone);
        HallScene* hall = runHall();
        ASSERT_NE(hall, nullptr);
        auto* panel = NodeHelper::find<eng::ui::Widget>(hall->getRootWidget(), "Panel_accountbtn");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->isVisible(), c.panel);
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(panel, "Button_bindaccount")->isVisible(), c.bind);
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(panel, "Button_setpassword")->isVisible(), c.password);
        eng::Node* effect = NodeHelper::GetChildByNameRecursion(panel, "Panel_effect");
        ASSERT_EQ(effect->getChildrenCount(), 1u);
        EXPECT_GT(effect->getChildren().front()->getNumberOfRunningActions(), 0u);  // the frame animation
    }
    auto* password =
        NodeHelper::find<eng::ui::Widget>(HallScene::GetCurInstance()->getRootWidget(), "Button_setpassword");
    password->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    runFrames(1, 0.f);
    auto* dialog =
        dynamic_cast<AccountSystemUi*>(HallScene::GetCurInstance()->getChildByTag(AccountSystemUi::kTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getUiType(), AccountSystemUi::kSetPwd);
}

TEST_F(HallTest, AHoldKeepsServerCoinsOffTheLabelUntilTheEffectEndsOrTenSecondsPass) {
    DataManager::getInstance()->setCoin(500);
    HallScene* hall = runHall();
    hall->onGainCoinStart(8);
    EXPECT_FALSE(hall->needAutoUpdateCoin());
    runSeconds(9.9);
    EXPECT_TRUE(hall->isCoinHeld(8));
    runSeconds(0.2);
    EXPECT_FALSE(hall->isCoinHeld(8));  // no end came: the label is free again
    hall->onGainCoinStart(8);
    hall->onGainCoinStart(11);
    DataManager::getInstance()->setCoin(900);
    hall->onGainCoinEnd(8, nullptr, 400);
    runSeconds(1.1);
    EXPECT_FALSE(hall->isCoinHeld(8));
    EXPECT_TRUE(hall->isCoinHeld(11));  // the other dialog keeps its own fallback
    EXPECT_EQ(coinText(hall), "900");
}

TEST_F(HallTest, TheCarouselCentresTheMiddleCardAndSwipesAndTapsFollowTheirThresholds) {
    DataManager::getInstance()->setFuncMask(
        kArcadeCardsOff | (1LL << 6));  // six cards: the table's, the miner's and the reel slot's are off
    writeHallWithoutCard("Panel_card9");  // (and the bull fight's, which no switch hides, left out)
    HallScene* hall = runHall();
    ASSERT_EQ(hall->getCardCount(), 6);
    EXPECT_EQ(hall->getCurCardIndex(), 3);  // no last map: the card at count / 2
    const float w = 640, h = 460;
    const eng::Vec2 mid(w / 2, h / 2);
    // A swipe of exactly 20 is no swipe, and as it left the 10-point press it is no tap either.
    drag(hall, mid, mid + eng::Vec2(20, 0));
    EXPECT_EQ(hall->getCurCardIndex(), 3);
    EXPECT_TRUE(hall->getEnteredSteps().empty());
    // A drag of exactly 10 ends the press although 10 * 10 is below 160.
    drag(hall, mid, mid + eng::Vec2(10, 0));
    EXPECT_TRUE(hall->getEnteredSteps().empty());
    // A swipe of 21 to the left moves to the next card; the panel waits for the slide.
    drag(hall, mid, mid + eng::Vec2(-21, 0));
    EXPECT_EQ(hall->getCurCardIndex(), 4);
    runSeconds(0.6);
    drag(hall, mid, mid + eng::Vec2(-30, 0));
    EXPECT_EQ(hall->getCurCardIndex(), 5);
    runSeconds(0.6);
    drag(hall, mid, mid + eng::Vec2(-30, 0));  // no card beyond the last
    EXPECT_EQ(hall->getCurCardIndex(), 5);
    // A tap in the left zone moves back.
    eng::TouchInjector::tap(at(hall, 40, h / 2));
    EXPECT_EQ(hall->getCurCardIndex(), 4);
    runSeconds(0.6);
    const eng::Node* centre = hall->getCards()[4];
    EXPECT_FLOAT_EQ(centre->getPositionX(), 320.f);
    EXPECT_FLOAT_EQ(centre->getScale(), 1.f);
    EXPECT_FLOAT_EQ(hall->getCards()[3]->getScale(), HallScene::kSideScale);
    // (Entering a game is tested last: the failed link's box then covers the hall.)
    // A release at distance squared 160 (12, 4) is no tap; just below it is.
    drag(hall, mid, mid + eng::Vec2(9, 9));  // 162
    EXPECT_TRUE(hall->getEnteredSteps().empty());
    drag(hall, mid, mid + eng::Vec2(8, 9));  // 145
    runSeconds(0.2);                         // the card's timeline
    ASSERT_EQ(hall->getEnteredSteps().size(), 1u);
    EXPECT_EQ(hall->getEnteredSteps()[0], "warp 801");
}

TEST_F(HallTest, TheLastMapCentresItsGameAndSwitchedOffCardsAreLeftOut) {
    DataManager::getInstance()->setAccUniqKey("U9");
    eng::UserDefault::getInstance().setIntegerForKey(getAccountKey("iLastMapID").c_str(), 302);
    // The big wheel's card (601) and the three-card table's are off; the bull fight's is left out.
    DataManager::getInstance()->setFuncMask(kArcadeCardsOff | (1LL << 4) | (1LL << 6));
    writeHallWithoutCard("Panel_card9");
    HallScene* hall = runHall();
    EXPECT_EQ(hall->getCardCount(), 5);
    ASSERT_GE(hall->getCurCardIndex(), 0);
    EXPECT_EQ(hall->getCardTags()[hall->getCurCardIndex()], 1000300);  // 302 reduces to game 30
    // The switch back on and message 2200 bring the card back and centre the last game again.
    DataManager::getInstance()->setFuncMask(kArcadeCardsOff | (1LL << 6));
    hall->onFunctionSwitches();
    EXPECT_EQ(hall->getCardCount(), 6);
    EXPECT_EQ(hall->getCardTags()[hall->getCurCardIndex()], 1000300);
}

TEST_F(HallTest, NoCardAndOneCard) {
    // Without the bull fight's card, which no function switch hides.
    writeHallWithoutCard("Panel_card9");
    DataManager::getInstance()->setFuncMask(kArcadeCardsOff | (1LL << 0) | (1LL << 1) | (1LL << 2) |
                                            (1LL << 4) | (1LL << 6) | (1LL << 7) | (1LL << 32));
    HallScene* none = runHall();
    EXPECT_EQ(none->getCardCount(), 0);
    EXPECT_EQ(none->getCurCardIndex(), -1);
    eng::TouchInjector::tap(at(none, 320, 230));
    none->slideCards(true);
    EXPECT_TRUE(none->getEnteredSteps().empty());

    director()->reset();
    DataManager::getInstance()->setFuncMask(kArcadeCardsOff | (1LL << 0) | (1LL << 1) | (1LL << 2) |
                                            (1LL << 4) | (1LL << 6) | (1LL << 7));
    HallScene* one = runHall();
    ASSERT_EQ(one->getCardCount(), 1);
    EXPECT_EQ(one->getCurCardIndex(), 0);
    EXPECT_FLOAT_EQ(one->getCards()[0]->getPositionX(), 320.f);
    EXPECT_FLOAT_EQ(one->getCards()[0]->getScale(), 1.f);
    drag(one, eng::Vec2(320, 230), eng::Vec2(200, 230));
    EXPECT_EQ(one->getCurCardIndex(), 0);
}

TEST_F(HallTest, OpeningAGameRoutesEachKindOfId) {
    HallScene* hall = runHall();
    for (int id : {300, 500, 1200, 700, 900, 9000, 101}) hall->openScene(id);
    EXPECT_EQ(hall->getEnteredSteps(), (std::vector<std::string>{"rooms 300", "rooms 500", "rooms 1200", "tc",
                                                                 "gm", "live", "warp 101"}));
    eng::Node* alert = NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Panel_enterscenealert");
    EXPECT_TRUE(alert->isVisible());
    runSeconds(5.1);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(HallScene::cardGameCode(1000300), 30);
    EXPECT_EQ(HallScene::cardGameCodeOf(309, 1000300), 30);
    EXPECT_EQ(HallScene::cardGameCode(1101), 1101);
    EXPECT_EQ(HallScene::cardFuncBit(1101), 32);
    EXPECT_EQ(HallScene::cardFuncBit(4242), -1);
}

TEST_F(HallTest, PopupsStillOpenAfterAPushedSceneIsPopped) {
    HallScene* hall = runHall();
    auto* queue = HallEventTriggerManager::getInstance();
    queue->PushHallEvent("openAnnouncementUI");
    EXPECT_EQ(hall->getOpenedPopups(), (std::vector<std::string>{"openAnnouncementUI"}));
    director()->pushScene(eng::Scene::create());  // the fishing game over the hall
    runFrames(1, 0.f);
    queue->PushHallEvent("openConLoginGiftUI");
    EXPECT_EQ(hall->getOpenedPopups().size(), 1u);
    EXPECT_EQ(HallScene::GetCurInstance(), hall);
    director()->popScene();
    runFrames(1, 0.f);
    EXPECT_EQ(hall->getOpenedPopups().back(), "openConLoginGiftUI");
    director()->replaceScene(eng::Scene::create());
    runFrames(2, 0.f);
    EXPECT_EQ(HallScene::GetCurInstance(), nullptr);
}

TEST_F(HallTest, TheFishingHallOffersItsButtonsAndItsMoreGamesButtonGoesBackToTheCards) {
    BuildGameUiType = 5;
    CurrentGameUiType = 5;
    DataManager::getInstance()->setFuncMask(1LL << 36);
    HallScene* hall = runHall();
    EXPECT_EQ(hall->getCardCount(), 0);
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Button_gd")->isVisible());
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Button_buyuhall")->isVisible());
    DataManager::getInstance()->setFuncMask(0);
    auto* more = NodeHelper::find<eng::ui::Widget>(hall->getRootWidget(), "Button_gd");
    more->setVisible(true);
    eng::ui::simulateClick(more);
    EXPECT_EQ(CurrentGameUiType, 0);
    EXPECT_EQ(hall->getEnteredSteps().back(), "warp 1");
}

TEST_F(HallTest, ThePortraitMaskShowsThePlayersOwnPictureOnlyWhenItsFileExists) {
    DataManager::getInstance()->setAccUniqKey("acct");
    eng::FileUtils::getInstance().addSearchPath(ImageDownloader::folder(), true);
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        if (withFile) roots_.write("w/portait/" + NodeHelper::minePortraitName(), png(30, 20));
        HallScene* hall = runHall();
        ASSERT_NE(hall, nullptr);
        eng::Node* mask = NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Panel_mask");
        ASSERT_NE(mask, nullptr);
        WebImageSprite* picture = nullptr;
        for (eng::Node* child : mask->getChildren())
            if (auto* sprite = dynamic_cast<WebImageSprite*>(child)) picture = sprite;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(mask->isVisible(), withFile);
        if (withFile) EXPECT_EQ(picture->getTexture()->getContentSize(), eng::Size(30, 20));
        EXPECT_EQ(
            NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Panel_portaitdef")->getLocalZOrder(),
            -2);
        director()->reset();
    }
}

TEST_F(HallTest, TheIconGoesToThePlatformOnlyWhenItsFileIsFoundButDoesNotLoad) {
    struct Row {
        const char* name;   // the text of "com_icon_name"
        bool file;          // whether the file is there under the resource root
        std::string bytes;  // its bytes
        bool asked;
    };
    const Row rows[] = {
        {"publish/UI_new/icon_png.png", true, png(8, 8), false},
        {"publish/UI_new/icon_text.png", true, "not a picture", true},
        {"publish/UI_new/icon_missing.png", false, "", false},
        {"", false, "", false},
    };
    const std::string table = bundled("config/String_new.csv");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        roots_.write("res/config/String_new.csv",
                     table + "com_icon_name,\"" + std::string(row.name) + "\"\n");
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        const std::string file = row.file ? roots_.write(std::string("res/") + row.name, row.bytes) : "";
        platform::JavaHost::getInstance().reset();
        HallScene* hall = runHall();
        ASSERT_NE(hall, nullptr);
        std::vector<std::string> asked;
        for (const auto& call : platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass,
                                                                          "LoadFileByPlatform"))
            asked.push_back(platform::javaString(call.args.at(0)));
        EXPECT_EQ(asked,
                  row.asked
                      ? std::vector<std::string>{eng::FileUtils::getInstance().fullPathForFilename(row.name)}
                      : std::vector<std::string>{});
        if (row.asked) EXPECT_EQ(asked[0], file);
        director()->reset();
    }
}

TEST_F(HallTest, TheCentredCardsPicturesWithChildrenBlinkTheirChildrenInTurn) {
    // The first card's picture gets two eyes shown for 1 s each after a 0.5 s wait, once each way
    // (the hundred-thousands digit 1); the other cards' pictures keep no children.
    std::string json = bundled("publish/HallUi_1_new.csb");
    const std::string key = "\"name\": \"Image_content\",";
    const size_t at = json.find(key);
    ASSERT_NE(at, std::string::npos);
    json.insert(
        at + key.size(),
        " \"tag\": 100050, \"children\": [{\"class\": \"ImageView\", \"name\": \"eye1\", \"tag\": 100},"
        " {\"class\": \"ImageView\", \"name\": \"eye2\", \"tag\": 100}],");
    roots_.write("res/publish/HallUi_1_new.csb", json);
    DataManager::getInstance()->setFuncMask(kArcadeCardsOff);
    HallScene* hall = runHall();
    ASSERT_NE(hall, nullptr);
    ASSERT_GT(hall->getCardCount(), 1);
    eng::Node* eyes = nullptr;
    std::vector<eng::Node*> plain;
    for (eng::Node* card : hall->getCards())
        for (eng::Node* child : card->getChildren()) {
            if (child->getName().find("Image_content") == std::string::npos) continue;
            if (child->getChildren().empty())
                plain.push_back(child);
            else
                eyes = child;
        }
    ASSERT_NE(eyes, nullptr);
    ASSERT_FALSE(plain.empty());
    for (eng::Node* picture : plain) EXPECT_EQ(picture->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(eyes->getNumberOfRunningActions(), 1u);
    const auto shown = [eyes] {
        std::string s;
        for (eng::Node* c : eyes->getChildren())
            if (c->isVisible()) s += c->getName();
        return s;
    };
    std::vector<std::string> seen;
    double now = 0;
    for (double t : {0.25, 1.0, 2.0, 2.75, 3.5}) {
        runSeconds(t - now, 0.125f);
        now = t;
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "eye1", "eye2", "", "eye1"}));
    // The function switches lay the cards out again: the blinking starts over, once.
    hall->onFunctionSwitches();
    EXPECT_EQ(eyes->getNumberOfRunningActions(), 1u);
    runSeconds(0.25, 0.125f);
    EXPECT_EQ(shown(), "");
    runSeconds(0.75, 0.125f);
    EXPECT_EQ(shown(), "eye1");
}

}  // namespace
