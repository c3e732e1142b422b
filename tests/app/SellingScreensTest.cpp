// Every selling screen that exists, with the services as start-up registers them: the hall's bar,
// the three-card table and its room list, the golden-miner room list, the fruit machine and the
// shop link of the hall's dialogs open the one shop, stamp their selling-screen code while the
// payment manager asks for one, and a goods tapped in that shop orders under that code; the hall's
// own dialogs (login streak, online gift, money tree, lucky draw, VIP, limited sale) order under theirs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "hall/MallUI.h"
#include "hall/PayManager.h"
#include "lobby/HallSubUI.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"
#include "support/LinkCapture.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace {

// The id of the one goods row that SetUp writes, so the first cell of the shop's list is this
// goods.
constexpr int kGoods = 101;
// Bit 30 of the function mask: 1 << 30 is 0x40000000.
constexpr long long kSingleDirectPayBit = 0x40000000LL;

// Runs the real screens and services while the link's outgoing packets are captured, so an order
// can be read back without a server. The tests share one course: open a screen, tap its purchase
// control, tap or confirm the goods, then compare the channel code in the captured order with the
// screen's own.
class SellingScreensTest : public linktest::LinkCaptureFixture {
protected:
    // The order matters. The tables are written before the goods are reloaded, the managers are
    // reset before the function mask is set, and the registry is emptied before the app registers
    // its services, so nothing from an earlier test is mixed in.
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::FileUtils::getInstance().addSearchPath(HC_RES_DIR "/", false);
        // The key alipay has to agree in the channel table, the plug-in table and the Java answer
        // below, so that exactly one plug-in is usable.
        writeFile("res/config/PayChannelCfg.csv", "alipay,Alipay,publish/pay/icon_alipay,1\n");
        writeFile("res/config/PluginConfig.csv", "alipay,IAPAlipay,\n");
        writeFile("res/config/GoodsInfo_v21200_0.csv",
                  "101,0,60k coins,get 60k,60000,70000,0,,600,publish/UI_new/coins_icon2.png,,100,,\n");
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPluginsName",
                                                    "()Ljava/lang/String;", std::string("alipay"));
        platform::PluginHost::getInstance().reset();
        PluginLoader::getInstance()->resetForTest();
        GoodsManager::getInstance()->reloadCfg();
        DataManager::getInstance()->resetForTest();
        // One usable plug-in and function bit 30: a tapped goods orders at once.
        DataManager::getInstance()->setFuncMask(kSingleDirectPayBit);
        PayManager::getInstance()->resetForTest();
        // This is a global shared by the whole process, so its value is kept here and put back in
        // TearDown.
        savedUiType_ = CurrentGameUiType;
        CurrentGameUiType = 0;
        ServiceRegistry::get().clear();
        AppDelegate::registerServices();
    }
    // The director is reset first, so the scenes go while the services and managers they use are
    // still set up. The goods are reloaded after the base teardown, so the table written for this
    // test does not stay in the manager.
    void TearDown() override {
        director()->reset();
        ServiceRegistry::get().clear();
        CurrentGameUiType = savedUiType_;
        PayManager::getInstance()->resetForTest();
        DataManager::getInstance()->resetForTest();
        platform::JavaHost::getInstance().reset();
        platform::PluginHost::getInstance().reset();
        PluginLoader::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
        GoodsManager::getInstance()->reloadCfg();
    }

    // Searches depth first, starting with the node itself, and returns the first shop found. A
    // null node or a tree without a shop gives null.
    static MallUI* findMall(eng::Node* node) {
        if (!node) return nullptr;
        if (auto* mall = dynamic_cast<MallUI*>(node)) return mall;
        for (eng::Node* child : node->getChildren())
            if (MallUI* mall = findMall(child)) return mall;
        return nullptr;
    }
    // Runs the two touch phases on the widget directly, then two frames for what the tap starts.
    // If the name is not found the assertion leaves just this helper, so the caller goes on with
    // the failure recorded.
    static void tap(eng::Node* root, const char* name) {
        auto* button = NodeHelper::find<eng::ui::Widget>(root, name);
        ASSERT_NE(button, nullptr) << name;
        button->runTouchPhase(eng::ui::Widget::TouchEventType::BEGAN);
        button->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
        runFrames(2);
    }
    // A null scene is handed back unchanged, so a service that made nothing is caught by the
    // caller's null check. The single frame has zero length, so it brings the scene up without
    // moving its timers on.
    static eng::Scene* run(eng::Scene* scene) {
        if (scene) director()->runWithScene(scene);
        runFrames(1, 0.f);
        return scene;
    }
    // A running scene holding the node, opened as the hall opens its dialogs.
    static eng::Node* host(eng::Node* node) {
        eng::Scene* scene = eng::Scene::create();
        if (node) scene->addChild(node);
        // A dialog is placed at the window's centre and opened with no switch animation, so it is
        // at rest when the scene starts. Any other node is just added, and a null node leaves an
        // empty scene.
        if (auto* dialog = dynamic_cast<UIBase*>(node)) {
            const eng::Size& win = director()->getWinSize();
            dialog->setSwitchAnimType(UIBase::kNone);
            dialog->setDestPos(eng::Vec2(win.width / 2, win.height / 2));
            dialog->open();
        }
        run(scene);
        return node;
    }
    // A small hall bar: the two shop buttons and the panel that holds its dialogs.
    eng::Node* hallBar() {
        auto* root = eng::ui::Layout::create();
        root->setContentSize(eng::Size(640, 1136));
        auto* sub = eng::ui::Layout::create();
        sub->setName("Panel_subui");
        sub->setContentSize(eng::Size(600, 800));
        root->addChild(sub);
        for (auto [name, tag] : {std::pair<const char*, int>{"Button_mall", 2}, {"Button_purchase", 16}}) {
            auto* button = eng::ui::Button::create();
            button->setName(name);
            button->setTag(tag);
            root->addChild(button);
        }
        host(root);
        // The bar is built after its root is in the running scene. It is held by the fixture
        // because the taps come after this function has returned, and a second call replaces the
        // earlier bar.
        bar_ = std::make_unique<HallSubUI>();
        bar_->init(root);
        return root;
    }

    std::unique_ptr<HallSubUI> bar_;
    int savedUiType_ = 0;
};

// For each row an old code is planted, the screen is opened and tapped, the shop is found in the
// running scene, and its first goods is ordered. The code must agree in the payment manager and in
// the packet, and closing the shop must raise the flag again for the next screen.
TEST_F(SellingScreensTest, EachSellingScreenOpensTheShopAndItsGoodsOrderUnderTheScreensCode) {
    ServiceRegistry& services = ServiceRegistry::get();
    struct Screen {
        const char* name;
        std::function<eng::Node*()> open;  // makes the screen running; returns the node to tap in
        const char* button;                // null: opening the screen opens the shop
        const char* code;                  // null: the room lists stamp none of their own (the earlier stays)
    };
    auto threeCards = [&]() -> eng::Node* {
        // The account's last map is set to the same 701 that the message carries, so the stored
        // room and the entered room agree.
        eng::UserDefault::getInstance().setIntegerForKey(getAccountKey("iLastMapID").c_str(), 701);
        CSProto::CMD_ZJH_ENTERDATASC msg{};
        msg.mapId = 701;
        msg.tableId = 3;
        msg.ownSeat = 1;
        msg.table.betUnit = 100;
        return run(callService(services.games.enterThreeCards, msg));
    };
    auto fruitMachine = [&]() -> eng::Node* {
        CSProto::CMD_VELKORA_ENTERDATASC msg{};
        msg.mapId = 3001;
        msg.state.roundIndex = 7;
        msg.state.status = 1;
        msg.state.countdown = 30;
        return run(callService(services.games.enterSlot, msg));
    };
    auto reelSlot = [&]() -> eng::Node* {
        CSProto::CMD_LABA_ENTERDATASC msg{};
        msg.mapId = 1201;
        msg.tableId = 9;
        return run(callService(services.games.enterReelSlot, msg));
    };
    auto goldenMiner = [&]() -> eng::Node* {
        CSProto::CMD_GOLDMINER_ENTERDATASC msg{};
        msg.mapId = 901;
        return run(callService(services.games.enterGoldenMiner, msg));
    };
    const Screen screens[] = {
        {"hall bar, shop", [&] { return hallBar(); }, "Button_mall", "001"},
        {"hall bar, purchase", [&] { return hallBar(); }, "Button_purchase", "009"},
        {"three-card table, recharge", threeCards, "Button_recharge", "009"},
        {"three-card table, more coins", threeCards, "Button_add_jinbi", "009"},
        {"three-card room list", [&] { return host(callService(services.games.createThreeCardsSessionUI)); },
         "Button_addcoin", nullptr},
        {"golden-miner room list",
         [&] { return host(callService(services.games.createGoldenMinerSessionUI)); }, "Button_recharge",
         nullptr},
        {"fruit machine", fruitMachine, "Button_recharge", "009"},
        {"reel slot", reelSlot, "Button_recharge", "009"},
        {"golden miner", goldenMiner, "Button_recharge", "009"},
        {"a dialog's shop link",
         [&] {
             eng::Node* parent = host(eng::Node::create());
             // The parent is already in the running scene, so the shop opens where the search
             // below can find it. The point is the middle of a 640 by 1136 screen.
             NodeHelper::alertMallUI(parent, eng::Vec2(320, 568), "008");
             return parent;
         },
         nullptr, "008"},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        PayManager::getInstance()->resetForTest();
        // Set after the reset, which would otherwise wipe it. No row expects 011 as its own code,
        // so a screen that should stamp and does not is caught, and the two room lists are seen to
        // leave it alone.
        PayManager::getInstance()->setChannelCode("011");  // what an earlier screen stamped
        LoadingUI::resetForTest();
        eng::Node* screen = s.open();
        ASSERT_NE(screen, nullptr);
        if (s.button) tap(screen, s.button);
        MallUI* mall = findMall(director()->getRunningScene());
        ASSERT_NE(mall, nullptr);
        EXPECT_TRUE(mall->isVisible());
        runFrames(60);  // past any opening transition: the shop stands inside the window
        // The shop's position is relative to its parent, so it is turned into world coordinates
        // before it is compared with the window.
        const eng::Vec2 at = mall->getParent()->convertToWorldSpace(mall->getPosition());
        const eng::Size& win = director()->getWinSize();
        EXPECT_TRUE(at.x > 0 && at.x < win.width && at.y > 0 && at.y < win.height) << at.x << "," << at.y;
        // rfind from position 0 is a prefix test. It matches both three-card table rows but not
        // the three-card room list, whose shop has a different host.
        if (std::string(s.name).rfind("three-card table", 0) == 0) {  // centred in its host, and rests there
            const eng::Size& room = mall->getParent()->getContentSize();
            EXPECT_EQ(mall->getParent()->getName(), "Panel_sub");
            EXPECT_FLOAT_EQ(mall->getPosition().x, room.width / 2);
            EXPECT_FLOAT_EQ(mall->getPosition().y, room.height / 2);
            EXPECT_FLOAT_EQ(mall->getDestPos().x, room.width / 2);
        }
        const std::string code = s.code ? s.code : "011";
        EXPECT_EQ(PayManager::getInstance()->getChannelCode(), code);
        EXPECT_FALSE(PayManager::getInstance()->getNeedPayChannel());  // the open shop holds the flag off

        eng::Node* subs = NodeHelper::GetChildByNameRecursion(mall->getRootWidget(), "Panel_subs");
        ASSERT_NE(subs, nullptr);
        // The pages are told apart by tag, and the goods of this test are looked for on page 0.
        eng::ui::ListView* list = nullptr;
        for (eng::Node* sub : subs->getChildren())
            if (sub->getTag() == 0) list = NodeHelper::find<eng::ui::ListView>(sub, "ListView_rank");
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->getItems().empty());
        auto* cell = NodeHelper::find<eng::ui::Widget>(list->getItems()[0], "Goods_button1");
        ASSERT_NE(cell, nullptr);
        // Takes away whatever was sent while the screen and shop opened, so the count of 1 below
        // belongs to the tap alone.
        sentPackets();
        ASSERT_TRUE(eng::ui::simulateClick(cell));
        auto sent = sentPackets();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->cmd, 1601);
        const auto& order = sent[0]->Body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>();
        EXPECT_EQ(order.goodsId, kGoods);
        // The code sits in a fixed-size field, so the text is cut at the first zero byte: 009
        // followed by zeros compares as "009". With no zero byte the whole field is used.
        EXPECT_EQ(std::string(order.channelCode.View().substr(0, order.channelCode.View().find('\0'))), code);

        mall->close();
        // The frames let the closing finish, which is when the flag must be up again.
        runFrames(30);
        EXPECT_TRUE(PayManager::getInstance()->getNeedPayChannel());
        runFrames(1);
    }
}

TEST_F(SellingScreensTest, TheReelSlotsShopOpensOverItsLayoutOnTheTabOfTheRoomsCurrency) {
    struct Case {
        uint16_t map;
        int tab;
    };
    // The two rooms differ in map id alone, so the tab shown must follow from it: 1201 gives page
    // 0 and 1202 gives page 1.
    for (const Case& c : {Case{1201, 0}, Case{1202, 1}}) {
        SCOPED_TRACE(c.map);
        CSProto::CMD_LABA_ENTERDATASC msg{};
        msg.mapId = c.map;
        msg.tableId = 9;
        eng::Scene* scene = run(callService(ServiceRegistry::get().games.enterReelSlot, msg));
        ASSERT_NE(scene, nullptr);
        tap(scene, "Button_recharge");
        MallUI* mall = findMall(scene);
        ASSERT_NE(mall, nullptr);
        EXPECT_EQ(mall->getName(), "Panel_mall");
        EXPECT_EQ(mall->getLocalZOrder(), 100);
        EXPECT_EQ(mall->getParent()->getName(), "Panel_root");
        eng::Node* subs = NodeHelper::GetChildByNameRecursion(mall->getRootWidget(), "Panel_subs");
        ASSERT_NE(subs, nullptr);
        // Starts at -1, which is no page's expected tag, so a shop with no visible page fails in
        // both cases.
        int shown = -1;
        for (eng::Node* sub : subs->getChildren())
            if (sub->isVisible()) shown = sub->getTag();
        EXPECT_EQ(shown, c.tab);
        // An empty scene replaces the slot and its shop before the next map's slot is made.
        director()->runWithScene(eng::Scene::create());
        runFrames(2);
    }
}

TEST_F(SellingScreensTest, WhileTheFlagIsOffOnlyThePurchaseButtonStampsItsCode) {
    // A screen that opened the shop over itself cleared the flag and keeps its own code.
    PayManager* pay = PayManager::getInstance();
    CSProto::CMD_VELKORA_ENTERDATASC fruit{};
    fruit.mapId = 3001;
    fruit.state.status = 1;
    fruit.state.countdown = 30;
    struct Case {
        const char* name;
        std::function<eng::Node*()> open;
        const char* button;
        const char* code;
    };
    const Case cases[] = {
        {"hall bar, shop", [&] { return hallBar(); }, "Button_mall", "005"},
        {"hall bar, purchase", [&] { return hallBar(); }, "Button_purchase", "009"},
        {"fruit machine", [&] { return run(callService(ServiceRegistry::get().games.enterSlot, fruit)); },
         "Button_recharge", "005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pay->resetForTest();
        // Both values are set after the reset so that it cannot undo them. 005 is neither 001 nor
        // 009, so a kept code and a stamped one cannot be confused: the shop button and the fruit
        // machine must leave 005, and the purchase button must change it to 009.
        pay->setChannelCode("005");
        pay->setNeedPayChannel(false);
        tap(c.open(), c.button);
        EXPECT_NE(findMall(director()->getRunningScene()), nullptr);
        EXPECT_EQ(pay->getChannelCode(), c.code);
        runFrames(1);
    }
}

TEST_F(SellingScreensTest, TheHallsDialogsOrderUnderTheirOwnCodes) {
    DataManager* player = DataManager::getInstance();
    player->setMaxVipExp(5);  // 5 yuan to the next VIP level: goods 101 suits
    struct Dialog {
        const char* panel;
        const char* button;  // the purchase control
        const char* code;
        bool shop;  // it opens the shop (else a goods box)
    };
    // There are three ways to an order here. The shop rows need a goods tapped in the shop, the
    // limited sale orders on the first tap, and the rest go through a goods box. The lottery needs
    // one more tap to bring its box up.
    const Dialog dialogs[] = {
        {"Panel_conloginRoot", "Button_getvip", "004", false},
        {"Panel_online_gift", "Button_pay", "005", false},
        {"Panel_cashcow", "Button_quickpay", "006", true},
        {"Panel_lottery", "Button_start", "007", false},
        {"Panel_vip", "Button_vipupgrade", "008", true},
        {"Panel_lSUI", "Button_pay", "011", false},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.panel);
        PayManager::getInstance()->resetForTest();
        // The sale goods and the gift's remaining time are set before the dialog is created, so it
        // finds them when it fills itself.
        player->setLimitedSaleGoodsId(kGoods);
        player->setOnlineGiftLeftSec(600);
        LoadingUI::resetForTest();
        eng::Node* dialog = callService(ServiceRegistry::get().hall.createHallDialog, std::string(d.panel));
        ASSERT_NE(dialog, nullptr);
        host(dialog);
        auto* ui = dynamic_cast<UIBase*>(dialog);
        ASSERT_NE(ui, nullptr);
        eng::Node* root = ui->getRootWidget();
        // Emptied before the first tap, because the limited sale sends its order at that tap.
        sentPackets();
        tap(root, d.button);
        if (std::string(d.panel) == "Panel_lottery") {
            // No draws left: the used-up box offers the VIP goods.
            eng::Node* box = NodeHelper::GetChildByNameRecursion(root, "TimesUseUpBox");
            ASSERT_NE(box, nullptr);
            player->setVipLv(1);
            tap(box, "Button_upvip");
        }
        if (d.shop) {
            MallUI* mall = findMall(director()->getRunningScene());
            ASSERT_NE(mall, nullptr);
            eng::Node* subs = NodeHelper::GetChildByNameRecursion(mall->getRootWidget(), "Panel_subs");
            eng::ui::ListView* list = nullptr;
            for (eng::Node* sub : subs->getChildren())
                if (sub->getTag() == 0) list = NodeHelper::find<eng::ui::ListView>(sub, "ListView_rank");
            ASSERT_NE(list, nullptr);
            ASSERT_FALSE(list->getItems().empty());
            ASSERT_TRUE(eng::ui::simulateClick(
                NodeHelper::find<eng::ui::Widget>(list->getItems()[0], "Goods_button1")));
        } else if (std::string(d.panel) != "Panel_lSUI") {
            // The goods box is a direct child of the scene and not of the dialog. If there were
            // several, the last one in the child list would be used.
            MsgBoxUI* box = nullptr;
            for (eng::Node* child : director()->getRunningScene()->getChildren())
                if (auto* b = dynamic_cast<MsgBoxUI*>(child)) box = b;
            ASSERT_NE(box, nullptr);
            box->pressButton(MsgBoxUI::kPurchase);
        }
        auto sent = sentPackets();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->cmd, 1601);
        const auto& order = sent[0]->Body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>();
        EXPECT_EQ(order.goodsId, kGoods);
        EXPECT_EQ(std::string(order.channelCode.View().substr(0, order.channelCode.View().find('\0'))),
                  d.code);
        // The frames let the order's effects settle before the VIP level goes back to 0. The
        // lottery row raised it to 1, and the dialogs after it must not start from that.
        runFrames(30);
        player->setVipLv(0);
    }
}

}  // namespace
