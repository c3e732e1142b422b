// The hall's server messages over a scripted link: attribute changes of the player and of others,
// the nickname, errors and warps hiding the entering marker, the limited-sale notice, the
// function switches, and the Back key with the three-card room list open.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/PluginLoader.h"
#include "core/ServiceRegistry.h"
#include "engine/Audio.h"
#include "engine/KeyCodes.h"
#include "engine/Timeline.h"
#include "engine/ui/Text.h"
#include "hall/HallRegistration.h"
#include "lobby/HallScene.h"
#include "lobby/RecordingHallDialog.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"
#include "ui/UIBase.h"

namespace {

// The golden miner's and the reel slot's cards (function bits 24 and 33) switched off: the cases
// below count the other cards.
constexpr long long kArcadeCardsOff = (1LL << 24) | (1LL << 33);

// Runs a real HallScene against a link whose socket is an in-memory pipe, and checks what server
// packets, keys and touches do to its labels, nodes and pop-ups. SetUp authenticates the
// dispatcher and fills in the player's id and coins before it creates the hall, so the cases start
// from a logged-in scene. inject() puts one packet on the pipe and runs a frame, so its effect can
// be checked straight after. What the hall sends back is read from the same pipe.
class HallMessagesTest : public LobbyFixture {
protected:
    static constexpr const char* kSession = "hall-session-0001";
    void SetUp() override {
        LobbyFixture::SetUp();
        pipe_ = std::make_shared<linktest::Pipe>();
        MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
        // The factory has to be set before connect(). It captures the shared pointer by value, so
        // the socket and the fixture work on the same pipe.
        dispatcher->getConnector().setSocketFactory(
            [pipe = pipe_] { return std::make_unique<linktest::PipeSocket>(pipe); });
        dispatcher->setUrl("127.0.0.1:1");
        // The answer is queued before connect(), ready for the login to read. Its session string
        // is the one inject() later derives the frame key from.
        pipe_->inbox.push_back(peers::TestGateway::authAnswerFrame(0, "ok", kSession));
        dispatcher->connect();
        // A fatal failure in SetUp makes gtest skip the test body, so no case runs with hall_
        // still null.
        ASSERT_TRUE(stepUntil([&] { return dispatcher->getConnector().isAuthenticated(); }, 10, 0.f));
        // Set before the hall is created: 7001 is the id the attribute cases use as the player's
        // own, and 500 is the amount the coin label starts with.
        DataManager::getInstance()->setObjId(7001);
        DataManager::getInstance()->setCoin(500);
        hall_ = HallScene::create();
        ASSERT_NE(hall_, nullptr);
        director()->runWithScene(hall_);
        runFrames(1, 0.f);
    }
    // The key comes from kSession, so game frames can be read only after the login that used the
    // same string. The single frame has a zero step: the packet is handled but no timed action
    // moves on.
    void inject(const CSProto::packs& packet) {
        pipe_->inbox.push_back(
            peers::TestGateway::gameFrame(packet, peers::TestGateway::deriveKey(kSession)));
        runFrames(1, 0.f);
    }
    // Builds message 302 with exactly one attribute in it. The value is signed, which lets the
    // rating case send -1.
    static CSProto::packs attributes(uint32_t objId, uint8_t type, int64_t value) {
        CSProto::packs p{};
        p.cmd = 302;
        auto& body = p.Body<CSProto::CMD_ATT_CHANGESC>();
        body.objId = objId;
        body.attributes.count = 1;
        body.attributes.items[0].type = type;
        body.attributes.items[0].value = value;
        return p;
    }
    // The cast is unchecked, so n must be the index of a Text node, such as 0 (name) or 2 (coins).
    // Node 1 is a TextAtlas and is cast where it is used.
    std::string label(int n) { return static_cast<eng::ui::Text*>(hall_->getNode(n))->getString(); }
    std::shared_ptr<linktest::Pipe> pipe_;
    HallScene* hall_ = nullptr;
};

TEST_F(HallMessagesTest, OnlyThePlayersOwnAttributesReachThePanelAndAHoldKeepsTheCoinsOff) {
    // 7002 is another player, so the label has to stay at 500 although the packet carries 99999.
    inject(attributes(7002, 2, 99999));
    EXPECT_EQ(label(2), "500");
    inject(attributes(7001, 2, 99999));
    EXPECT_EQ(label(2), "99999");
    inject(attributes(7001, 7, 4));
    auto* vip = static_cast<eng::ui::TextAtlas*>(hall_->getNode(1));
    EXPECT_EQ(vip->getString(), "4");
    // From here the coin label is held: 88888 arrives for the player's own id, yet the label keeps
    // 99999. inject() adds no time, so the hold cannot run out in between.
    hall_->onGainCoinStart(11);
    inject(attributes(7001, 2, 88888));
    EXPECT_EQ(label(2), "99999");
    CSProto::packs nick{};
    nick.cmd = 919;
    nick.Body<CSProto::CMD_MODIFY_NICKSC>().nick.Assign("新名字");
    inject(nick);
    EXPECT_EQ(label(0), "新名字");
}

TEST_F(HallMessagesTest, AnErrorOrTheFishingWarpHidesTheEnteringMarkerAndGoodsZeroPushesNoSale) {
    eng::Node* alert = NodeHelper::GetChildByNameRecursion(hall_->getRootWidget(), "Panel_enterscenealert");
    // The marker is shown by hand before each message, so finding it hidden afterwards can only be
    // the work of that message.
    hall_->showEnterSceneAlert();
    CSProto::packs warp{};
    warp.cmd = 204;
    warp.Body<CSProto::CMD_WARPSC>().mapId = 1101;
    inject(warp);
    EXPECT_FALSE(alert->isVisible());
    hall_->showEnterSceneAlert();
    CSProto::packs error{};
    error.cmd = 101;
    inject(error);
    EXPECT_FALSE(alert->isVisible());
    CSProto::packs sale{};
    sale.cmd = 922;
    // A zero id and an id without a goods entry must both be dropped, so the pop-up list is
    // checked once, after the two packets.
    sale.Body<CSProto::CMD_ADV_ALIPAY_GIFTPKGSC>().goodsId = 0;
    inject(sale);
    sale.Body<CSProto::CMD_ADV_ALIPAY_GIFTPKGSC>().goodsId = 424242;  // not in the goods table
    inject(sale);
    EXPECT_TRUE(hall_->getOpenedPopups().empty());
}

TEST_F(HallMessagesTest, TheFunctionSwitchesMessageBringsASwitchedOnCardBack) {
    // A set bit switches a card off. With bits 6 and 7 set beside the arcade ones six cards are
    // left; clearing bit 7 below makes it seven.
    DataManager::getInstance()->setFuncMask(kArcadeCardsOff | (1LL << 7) | (1LL << 6));
    // SetUp has already built the hall under the earlier mask, so the cards must be laid out again
    // by hand.
    hall_->initCards();
    EXPECT_EQ(hall_->getCardCount(), 6);  // five, and the bull fight's, which no switch hides
    DataManager::getInstance()->setFuncMask(kArcadeCardsOff | (1LL << 6));
    CSProto::packs bare{};
    // Only the command is filled in. The packet brings no mask, so the hall has to take the new
    // one from DataManager.
    bare.cmd = 2200;
    inject(bare);
    EXPECT_EQ(hall_->getCardCount(), 7);
}

TEST_F(HallMessagesTest, BackWithTheRoomListOpenClosesItInsteadOfOfferingTheExitBox) {
    eng::Node* list = eng::Node::create();
    // The hall finds the open list by this child name; a plain node is enough for that.
    list->setName("CardSessionUi");
    hall_->addChild(list, 100);
    director()->getEventDispatcher()->dispatchKeyEvent(eng::KeyCode::KEY_BACK, false);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(hall_->getChildByTag(MsgBoxUI::kExitConfirmTag), nullptr);
    // The list is hidden now, so the same key gets past it and brings up the exit box.
    director()->getEventDispatcher()->dispatchKeyEvent(eng::KeyCode::KEY_BACK, false);
    runFrames(1, 0.f);
    EXPECT_NE(hall_->getChildByTag(MsgBoxUI::kExitConfirmTag), nullptr);
}

// The room list opened from its card: its game's music and the games' toast look while it is open,
// the hall's again once it has closed; Back closes it as its own button would.
TEST_F(HallMessagesTest, TheRoomListSwitchesMusicAndToastsAndBackClosesIt) {
    int closeRequests = 0;
    ServiceRegistry::get().games.createThreeCardsSessionUI = [&closeRequests]() -> eng::Node* {
        auto* list = eng::createRef<UIBase>();
        list->setSwitchAnimType(UIBase::kNone);
        // The comparison yields 0 or 1, so only close requests are counted and the list's other
        // events add nothing.
        list->addEventCallback(
            [&closeRequests](UIBase::Event e) { closeRequests += e == UIBase::kCloseRequested; });
        return list;
    };
    EXPECT_TRUE(DataManager::getInstance()->isNeedDealBackDown());  // the hall handles Back
    // 700 is the three-card game's id and leads to the factory above. The second that follows
    // gives the opening time to finish before the list is looked up.
    hall_->openScene(700);
    runSeconds(1.0);
    auto* list = dynamic_cast<UIBase*>(hall_->getChildByName("CardSessionUi"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(eng::Audio::getInstance().getBackgroundMusic(), "music/back1.mp3");
    EXPECT_EQ(ToastUI::getInstance()->getImgType(), 1);

    director()->getEventDispatcher()->dispatchKeyEvent(eng::KeyCode::KEY_BACK, false);
    runSeconds(1.0);
    // Exactly one request shows that Back went through the list's own close path and did not just
    // hide the node.
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(hall_->getChildByTag(MsgBoxUI::kExitConfirmTag), nullptr);
    EXPECT_EQ(eng::Audio::getInstance().getBackgroundMusic(), "music/com_bg1.mp3");
    EXPECT_EQ(ToastUI::getInstance()->getImgType(), 0);
    // The lambda refers to a local of this case, so it must not stay in the shared registry, where
    // a later call would reach a dead variable.
    ServiceRegistry::get().games.createThreeCardsSessionUI = nullptr;

    // Leaving the hall must also give up the Back key, which the flag checked at the start stood
    // for.
    director()->replaceScene(eng::Scene::create());
    runFrames(2, 0.f);
    EXPECT_FALSE(DataManager::getInstance()->isNeedDealBackDown());
}

// Back with a login plug-in: the plug-in leads the exit only when it takes the logout over; one
// that reports nothing leaves the player the exit box.
TEST_F(HallMessagesTest, BackWithALoginPluginOffersTheExitBoxUnlessThePluginTakesTheLogout) {
    struct Case {
        const char* name;
        platform::PluginAnswer logout;
        bool box;
    } cases[] = {{"reports nothing", platform::PluginAnswer::none(), true},
                 {"takes the logout", platform::PluginAnswer::success(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parts have to agree before the configuration is loaded: the Java side reports
        // "ysdk", the row with that name points to "UserYsdk", and the class of that name is
        // defined below with this case's logout answer.
        roots_.write("res/config/PluginConfig.csv", "ysdk,,UserYsdk,5\n");
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass,
                                                    "getUserPluginName", "()Ljava/lang/String;",
                                                    std::string("ysdk"));
        platform::PluginClass cls;
        cls.login = true;
        cls.logoutAnswer = c.logout;
        platform::PluginHost::getInstance().defineClass("UserYsdk", cls);
        // The loader is a singleton, so it is reset in each round to load the class with the new
        // answer.
        PluginLoader::getInstance()->resetForTest();
        PluginLoader::getInstance()->loadPluginConfig();
        director()->getEventDispatcher()->dispatchKeyEvent(eng::KeyCode::KEY_BACK, false);
        runFrames(1, 0.f);
        EXPECT_EQ(hall_->getChildByTag(MsgBoxUI::kExitConfirmTag) != nullptr, c.box);
        // The first case leaves a box open; unless it is removed, the second would find it and
        // fail.
        if (MsgBoxUI* box = dynamic_cast<MsgBoxUI*>(hall_->getChildByTag(MsgBoxUI::kExitConfirmTag)))
            box->removeFromParent();
    }
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getUserPluginName",
                                                "()Ljava/lang/String;", std::string());
    PluginLoader::getInstance()->resetForTest();
}

TEST_F(HallMessagesTest, TheRatingButtonFollowsTheRatingStateAndTheInvitationOpensIt) {
    auto* comment = NodeHelper::find<eng::ui::Widget>(hall_->getRootWidget(), "Button_comment");
    ASSERT_NE(comment, nullptr);
    ASSERT_EQ(comment->getParent()->getName(), "Panel_buttons");
    struct Case {
        int64_t state;
        bool kept;
    } cases[] = {{1, true}, {0, true}, {2, false}, {-1, false}};  // read unsigned: -1 counts as rated
    for (const Case& c : cases) {
        // Shown again each time, so a button hidden by one state cannot pass for the result of the
        // next. States 0 and 1 keep it; -1 read as unsigned is the largest value, so it hides the
        // button just as 2 does.
        comment->setVisible(true);
        inject(attributes(7001, 25, c.state));
        EXPECT_EQ(DataManager::getInstance()->getRatingState(), c.state);
        EXPECT_EQ(comment->isVisible(), c.kept) << c.state;
    }
    // The record of openings is static and shared, so it is emptied to count only what the
    // invitation opens.
    RecordingHallDialog::openings().clear();
    CSProto::packs invite{};
    invite.cmd = 931;
    // The last state, -1, left the button hidden. The invitation is still marked as handled,
    // though no dialog opens.
    inject(invite);  // the button is hidden: nothing opens
    EXPECT_TRUE(DataManager::getInstance()->getRatingPromptHandled());
    EXPECT_TRUE(RecordingHallDialog::openings().empty());
    comment->setVisible(true);
    inject(invite);
    EXPECT_EQ(RecordingHallDialog::openings(), (std::vector<std::string>{"Panel_comment"}));
}

TEST_F(HallMessagesTest, QuickStartIsHiddenAndSendsOnlyAtTheEndOfItsTimeline) {
    auto* quick = NodeHelper::find<eng::ui::Widget>(hall_->getRootWidget(), "Button_quickstart");
    ASSERT_NE(quick, nullptr);
    EXPECT_FALSE(quick->isVisible());
    runFrames(2, 0.f);
    // Counted after two idle frames, so packets already on their way are not taken for the quick
    // start's.
    const size_t before = pipe_->sent.size();
    quick->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    runFrames(2, 0.f);
    EXPECT_EQ(pipe_->sent.size(), before);  // the layout has no "quickstart" timeline
    ASSERT_TRUE(eng::TimelineManager::getInstance()->loadFromJson(
        HallScene::kLayoutName, R"({"animations":[{"name":"quickstart","startFrame":0,"endFrame":30}]})"));
    // The timeline's 30 frames last half a second. Two steps of 0.1 s reach 0.2 s, so nothing may
    // be sent yet; ten more reach 1.2 s, well past its end.
    quick->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    runFrames(2, 0.1f);
    EXPECT_EQ(pipe_->sent.size(), before);
    runFrames(10, 0.1f);
    EXPECT_GT(pipe_->sent.size(), before);  // 208 once the half second has played
}

TEST_F(HallMessagesTest, TheRatingGiftClaimedThroughItsOwnButtonClosesWithItsEffect) {
    roots_.write("res/publish/CommentUi_1.csb", bundled("publish/CommentUi_1.csb"));
    registerHallServices();
    DataManager::getInstance()->setRatingState(1);
    auto* bar = NodeHelper::find<eng::ui::Widget>(hall_->getRootWidget(), "Button_comment");
    ASSERT_NE(bar, nullptr);
    // A full press, BEGAN and then ENDED, opens the dialog through the hall's own button, so the
    // hall's dialog list must know it afterwards.
    bar->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
    bar->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    runFrames(2);
    auto* rating = dynamic_cast<UIBase*>(hall_->getSubUi().findDialog("Panel_comment"));
    ASSERT_NE(rating, nullptr);
    runSeconds(1.0);  // its opening transition
    ASSERT_TRUE(rating->isVisible());
    auto* claim = NodeHelper::find<eng::ui::Widget>(rating, "Button_getreward");
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(claim->isVisible());
    ASSERT_TRUE(eng::ui::simulateClick(claim));
    EXPECT_FALSE(eng::ui::simulateClick(claim));  // the claim is out
    CSProto::packs gift{};
    gift.cmd = 932;
    gift.Body<CSProto::CMD_GET_APPSTORE_REPUTATION_GIFTSC>().coinsGained = 300;
    inject(gift);
    // The server's answer starts the hold, not the click. After 1.1 s it must be gone, far sooner
    // than the ten seconds after which a hold lapses by itself, so it is the effect's end that
    // releases it.
    EXPECT_TRUE(hall_->isCoinHeld(HallScene::kCommentHold));
    runSeconds(1.1);
    EXPECT_FALSE(rating->isVisible());
    EXPECT_FALSE(hall_->isCoinHeld(HallScene::kCommentHold));
}

}  // namespace
