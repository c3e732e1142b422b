// The purchase flow against a scripted server link: the order request and its answer, the plug-in
// that pays, fails, is cancelled or never answers, the charge notice before and after the client's
// end, refused orders, the prepaid card, the web pages and the full-package offer. Every row checks
// the report sent to the server (or that none was), the analytics charge reports and that both
// loading locks end released.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/GoodsManager.h"
#include "core/PluginLoader.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/WebView.h"
#include "hall/Iap19PayUI.h"
#include "hall/PayManager.h"
#include "hall/PayTypeSelectUi.h"
#include "hall/WebUi.h"
#include "net/GameUpdater.h"
#include "peers/TestHttpServer.h"
#include "platform/AnalyticsSink.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"
#include "support/LinkCapture.h"
#include "support/Pump.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/UpdateResUI.h"

namespace {

// Matches the first field of the goods row written in SetUp, so an order for it finds a title and
// a content. The record test uses 999 for the opposite case.
constexpr int kGoods = 101;

// A text as the client fills it: with its terminating zero.
std::string z(const std::string& s) {
    // Adds a real zero byte, so "ab" becomes three characters. Views of fields filled by the
    // client include that byte and would not compare equal to the bare text.
    return s + '\0';
}

// The managers and platform hosts used here are singletons that outlive a test, so the fixture
// resets them on both sides. A test then alternates three moves: start something on PayManager,
// inject() a server packet, and take what the client sent with sentPackets(), which hands over
// just the packets since its previous call.
class PurchaseFlowTest : public linktest::LinkCaptureFixture {
protected:
    // The order matters: the base fixture comes first, each config file is written before the
    // manager that loads it is told to read, and the scene the dialogs attach to is started last.
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::FileUtils::getInstance().addSearchPath(HC_RES_DIR "/", false);
        // The tests compare box texts with these literals, "card accepted" after a prepaid card
        // and "get the full package" on the package offer, so a change here has to be made there
        // too.
        writeFile(
            "res/config/String_new.csv",
            "alert_title,\"note\"\n19paysuccess_hint,\"card accepted\"\n"
            "paycardnum_hint,\"number of %lld digits\"\npacardpassword_hint,\"password of %lld digits\"\n"
            "mallapk_update_tip,\"get the full package\"\n");
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        // The last field is the channel number that the order answers carry as their platform: 1
        // pays through alipay, 19 opens the card form, 20 a web page. 77 and 156, used for refused
        // orders, have no row.
        writeFile("res/config/PayChannelCfg.csv",
                  "alipay,Alipay,publish/pay/icon_alipay,1\nwxpay,WeChat,publish/pay/icon_wxpay,2\n"
                  "19pay,Card,publish/pay/icon_19pay,19\ncommwappayweixin,Web,publish/pay/icon_web,20\n");
        // Maps a channel name to the plug-in that pays for it. "IAPAlipay" is the name under which
        // a test scripts the plug-in's answer, so the two must agree.
        writeFile("res/config/PluginConfig.csv", "alipay,IAPAlipay,\nwxpay,IAPWeixin,\n");
        // The third and fourth fields are the title and content that the order record is expected
        // to repeat.
        writeFile("res/config/GoodsInfo_v21200_0.csv",
                  "101,0,60k coins,get 60k,60000,70000,0,,600,publish/UI_new/coins_icon2.png,,100,,\n");
        // Two names joined by "_". With two plug-ins and none chosen, pay() has to ask the player,
        // which the chooser test relies on. The list is set before the plug-in loader is reset
        // below.
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPluginsName",
                                                    "()Ljava/lang/String;", std::string("alipay_wxpay"));
        platform::PluginHost::getInstance().reset();
        PluginLoader::getInstance()->resetForTest();
        GoodsManager::getInstance()->reloadCfg();
        platform::AnalyticsSink::getInstance().clearRecords();
        PayManager::getInstance()->resetForTest();
        DataManager::getInstance()->resetForTest();
        scene_ = runScene();
    }
    // Undoes SetUp for the next test. A download runs on a worker of its own, so it is brought to
    // its end first, while the singletons it reports to are still set up.
    void TearDown() override {
        finishDownload();  // no test leaves a package download behind
        // The updater outlives the test, and a callback left in it would be called for a later
        // test's download.
        GameUpdater::getInstance()->setEndCallback(nullptr);
        PayManager::getInstance()->resetForTest();
        platform::PluginHost::getInstance().reset();
        platform::JavaHost::getInstance().reset();
        PluginLoader::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
        // Comes after the base teardown because the goods table lives in a singleton and would
        // otherwise carry this fixture's setup into later tests.
        GoodsManager::getInstance()->reloadCfg();
    }

    // Steps frames (woken by the download worker) until no package download runs; at most 30 s of
    // real time. Before each frame, when given, runs the check.
    static void finishDownload(const std::function<void()>& eachFrame = nullptr) {
        // The condition is evaluated between frames and ends the wait once it returns true. The
        // check runs only while the download does, so it never sees the finished state. Running
        // into the time limit is not reported to the caller; a test that depends on the end has to
        // ask isRunning() itself.
        eng::test::pumpUntil(
            [&] {
                if (!GameUpdater::getInstance()->isRunning()) return true;
                if (eachFrame) eachFrame();
                return false;
            },
            30000, kFrameDt);
    }
    // Builds the server's answer to 1601. Request and answer share the command number and differ
    // in their body type, CS for the client's and SC for the server's. A non-zero stop refuses the
    // order even when the platform is a known one.
    static CSProto::packs orderAnswer(int platform, const char* orderId, int goodsId = kGoods,
                                      uint8_t stop = 0) {
        // The braces zero the whole packet, so the option count starts at 0 and addOption can
        // append to it.
        CSProto::packs p{};
        p.cmd = 1601;
        auto& body = p.Body<CSProto::CMD_PAYCENTER_GEN_ORDERSC>();
        body.chargePlatform = platform;
        body.pluginAppId.Assign("app-1");
        body.payCode.Assign("code-9");
        body.innerOrderId.Assign(orderId);
        body.privateInfo.Assign("private-3");
        body.goodsId = goodsId;
        body.price = 600;
        body.stop = stop;
        return p;
    }
    static void addOption(CSProto::packs& p, int key, const char* value) {
        auto& options = p.Body<CSProto::CMD_PAYCENTER_GEN_ORDERSC>().options;
        // The key is written with the count unchanged and the next statement raises it after
        // storing the value, so both land in the same entry: the first option fills items[0] and
        // leaves the count at 1.
        options.items[options.count].key = key;
        options.items[options.count++].value.Assign(value);
    }
    // The notice names nothing but the order id, so the client can match it to a purchase by that
    // id alone.
    static CSProto::packs chargeNotice(const char* orderId) {
        CSProto::packs p{};
        p.cmd = 910;
        p.Body<CSProto::CMD_NOTIFY_CHARGESUCCSC>().orderId.Assign(orderId);
        return p;
    }
    // Result 0 accepts the card; the failure test uses 3. The packet carries no order id, so the
    // client itself must remember which order's card is pending.
    static CSProto::packs prepaidAnswer(uint8_t result) {
        CSProto::packs p{};
        p.cmd = 1604;
        p.Body<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYSC>().result = result;
        return p;
    }
    // Counts by method name alone, whatever the Java class, since the last clearCalls(). The
    // comparison adds 1 for a match and 0 otherwise.
    static size_t javaCalls(const std::string& method) {
        size_t n = 0;
        for (const auto& call : platform::JavaHost::getInstance().calls()) n += call.method == method;
        return n;
    }
    // Counts since the last clearRecords(), so a test that loops over cases must clear the sink in
    // each round.
    static size_t chargeSuccesses() {
        return platform::AnalyticsSink::getInstance().recordsOf("onChargeSuccess").size();
    }
    // True when neither lock has time left, whether it was released, lapsed or was never taken. It
    // therefore proves a release only after something has taken the lock, as order() checks for
    // "pay".
    static bool locksReleased() {
        LoadingUI* loading = LoadingUI::GetInstance();
        return loading->getRemaining("pay") == 0 && loading->getRemaining("channelPay") == 0;
    }
    // Starts the purchase with the plug-in and checks the order request.
    void order(const char* plugin = "alipay") {
        // Sends 1601 and takes the "pay" lock. The request is consumed here, so the next
        // sentPackets() in a test starts with what the server's answer caused.
        PayManager::getInstance()->pay(kGoods, plugin);
        auto sent = sentPackets();
        // A fatal assertion in a helper leaves only the helper; the calling test continues with
        // its next line.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->cmd, 1601);
        EXPECT_EQ(sent[0]->Body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>().goodsId, kGoods);
        EXPECT_GT(LoadingUI::GetInstance()->getRemaining("pay"), 0);
    }
    // Finds an open dialog by its dynamic type among the direct children of the scene, or gives
    // null when there is none. With two of the same type it returns the one listed first, so tests
    // that loop close a dialog or start a new scene between cases.
    template <class T>
    T* topDialog() {
        for (eng::Node* child : scene_->getChildren())
            if (auto* d = dynamic_cast<T*>(child)) return d;
        return nullptr;
    }
    // Not owned. It has to be fetched again after another runScene(), or topDialog() would search
    // the scene that was left.
    eng::Scene* scene_ = nullptr;
};

// Runs one purchase per row from order to lapse. A credited charge needs two events, the plug-in's
// success and the server's notice for the same id, and they may come in either order; the 1602
// report needs the plug-in's success alone.
TEST_F(PurchaseFlowTest, EveryOrderPathReportsOnceAndReleasesItsLocks) {
    enum Notice { kNoNotice, kNoticeBefore, kNoticeAfter };
    struct Case {
        const char* name;
        platform::PluginAnswer answer;
        int platform;
        uint8_t stop;
        Notice notice;
        bool reported;     // 1602 sent and the charge request reported
        // Differs from reported when just one of the two events happened: "pays, no notice yet"
        // reports but credits 0, and "fails" gets a notice yet credits 0 because nothing was
        // reported.
        size_t successes;  // charge successes reported
        // Defaulted so that the other rows can leave it out.
        bool withoutId = false;
    };
    const Case cases[] = {
        {"pays, notice after", platform::PluginAnswer::success(), 1, 0, kNoticeAfter, true, 1},
        {"pays, notice before", platform::PluginAnswer::success(), 1, 0, kNoticeBefore, true, 1},
        {"pays, no notice yet", platform::PluginAnswer::success(), 1, 0, kNoNotice, true, 0},
        {"fails", platform::PluginAnswer::failure(platform::kPayFail), 1, 0, kNoticeAfter, false, 0},
        {"cancelled", platform::PluginAnswer::failure(platform::kPayCancel), 1, 0, kNoNotice, false, 0},
        {"never answers", platform::PluginAnswer::none(), 1, 0, kNoNotice, false, 0},
        {"stop byte", platform::PluginAnswer::success(), 1, 1, kNoNotice, false, 0},
        {"app-store platform", platform::PluginAnswer::success(), 156, 0, kNoNotice, false, 0},
        {"unknown platform", platform::PluginAnswer::success(), 77, 0, kNoNotice, false, 0},
        {"order without an id", platform::PluginAnswer::success(), 1, 0, kNoticeAfter, false, 0, true},
    };
    // Numbers the orders that have an id: the first row pays "order-1", the next "order-2". The
    // row without an id does not advance it.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PayManager keeps its lists of requested and notified orders between rows, and the sink
        // and the plug-in host keep their records, so each row starts from cleared ones.
        PayManager::getInstance()->resetForTest();
        platform::AnalyticsSink::getInstance().clearRecords();
        platform::PluginHost::getInstance().setPayAnswer("IAPAlipay", c.answer);
        platform::PluginHost::getInstance().clearCalls();
        const std::string orderId = c.withoutId ? "" : "order-" + std::to_string(++n);
        order();
        // The notice arrives while its order is still unknown to the client. It has to be kept and
        // matched once the plug-in has paid.
        if (c.notice == kNoticeBefore) inject(chargeNotice(orderId.c_str()));
        inject(orderAnswer(c.platform, orderId.c_str(), kGoods, c.stop));
        // Gives the plug-in's scripted answer time to arrive, so that a kNoticeAfter notice really
        // follows the client's end.
        runFrames(2);
        if (c.notice == kNoticeAfter) inject(chargeNotice(orderId.c_str()));
        auto sent = sentPackets();
        if (c.reported) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0]->cmd, 1602);
            const auto& end = sent[0]->Body<CSProto::CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS>();
            // A constant is enough because the reported rows all use platform 1.
            EXPECT_EQ(end.chargePlatform, 1);
            EXPECT_EQ(end.goodsId, kGoods);
            // The plug-in supplies no number of its own here, and the report then carries the
            // order id as both the outer and the inner id.
            EXPECT_EQ(end.outerOrderId.View(), z(orderId));
            EXPECT_EQ(end.innerOrderId.View(), z(orderId));
            EXPECT_EQ(platform::AnalyticsSink::getInstance().recordsOf("onChargeRequest").size(), 1u);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(platform::AnalyticsSink::getInstance().recordsOf("onChargeRequest").empty());
        }
        EXPECT_EQ(chargeSuccesses(), c.successes);
        if (c.withoutId) {
            EXPECT_TRUE(platform::PluginHost::getInstance().callsOf("pay").empty());  // nothing paid
            EXPECT_TRUE(PayManager::getInstance()->getSuccOrderIds().empty());        // its notice names none
        }
        // Left out for the plug-in that never answers: its lock may still be held at this point
        // and is checked after the wait below.
        if (c.answer.answers) {
            EXPECT_TRUE(locksReleased());
        }
        runSeconds(10.5);  // whatever still waits lapses
        EXPECT_TRUE(locksReleased());
    }
}

// Follows the two lists of ids. The first notice for "order-a" credits it and clears the request;
// the second finds no request left and adds no duplicate. "order-never" was not requested, so it
// is remembered without a credit.
TEST_F(PurchaseFlowTest, ARepeatedNoticeOrOneNeverOrderedCreditsNothingMore) {
    order();
    inject(orderAnswer(1, "order-a"));
    runFrames(2);
    inject(chargeNotice("order-a"));
    inject(chargeNotice("order-a"));
    inject(chargeNotice("order-never"));
    EXPECT_EQ(chargeSuccesses(), 1u);
    EXPECT_EQ(PayManager::getInstance()->getSuccOrderIds(),
              (std::vector<std::string>{"order-a", "order-never"}));
    EXPECT_TRUE(PayManager::getInstance()->getRequestOrderIds().empty());
}

// Bounds the list of notices kept for orders not yet finished. After 205 notices the oldest five,
// n-0 to n-4, are gone, and the order of arrival is kept.
TEST_F(PurchaseFlowTest, TheWaitingNoticesKeepTheNewest200Orders) {
    for (int i = 0; i < 205; ++i) inject(chargeNotice(("n-" + std::to_string(i)).c_str()));
    const auto& ids = PayManager::getInstance()->getSuccOrderIds();
    ASSERT_EQ(ids.size(), 200u);
    EXPECT_EQ(ids.front(), "n-5");
    EXPECT_EQ(ids.back(), "n-204");
}

// The record is a map from text to text, so the numbers 600 and 1 appear as strings. An option is
// stored under a name ending in its key: key 137 becomes "pay_optionpara_137".
TEST_F(PurchaseFlowTest, TheOrderRecordCarriesTheAnswerAndItsOptions) {
    CSProto::packs p = orderAnswer(1, "order-r");
    addOption(p, 137, "https://pay.example/x");
    const auto record = PayManager::buildOrderRecord(p.Body<CSProto::CMD_PAYCENTER_GEN_ORDERSC>());
    EXPECT_EQ(record.at("pay_goodstitile"), "60k coins");
    EXPECT_EQ(record.at("pay_goodscontent"), "get 60k");
    EXPECT_EQ(record.at("pay_goodsprice"), "600");
    EXPECT_EQ(record.at("pay_chargeplatform"), "1");
    EXPECT_EQ(record.at("pay_paycode"), "code-9");
    EXPECT_EQ(record.at("pay_innerorderid"), "order-r");
    EXPECT_EQ(record.at("pay_optionpara_137"), "https://pay.example/x");
    // A goods id not in the table leaves title and content empty; the order still goes on.
    const auto unknown =
        PayManager::buildOrderRecord(orderAnswer(1, "o", 999).Body<CSProto::CMD_PAYCENTER_GEN_ORDERSC>());
    EXPECT_EQ(unknown.at("pay_goodstitile"), "");
    EXPECT_EQ(unknown.at("pay_goodsid"), "999");
}

// Platform 19 opens a card form instead of a plug-in. Confirming it sends 1604 and makes that
// order pending; a 1604 answer with result 0 then sends the 1602 and clears it. The charge notice
// credits the order as it does for plug-in payments.
TEST_F(PurchaseFlowTest, APrepaidCardIsSentMaskedAndOnlyItsPendingAnswerEndsThePayment) {
    // A 1604 with nothing pending is ignored.
    inject(prepaidAnswer(0));
    EXPECT_TRUE(sentPackets().empty());

    order();
    inject(orderAnswer(19, "card-order"));
    Iap19PayUI* form = topDialog<Iap19PayUI>();
    ASSERT_NE(form, nullptr);
    form->getCardNumberField()->setString("12345678901234567");  // 17 digits, type 0
    form->getCardPasswordField()->setString("123456789012345678");
    // Asserted because a form that refuses its input sends nothing, and the packet checks below
    // would have no packet to read.
    ASSERT_TRUE(form->confirm());
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0]->cmd, 1604);
    const auto& card = sent[0]->Body<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYCS>();
    // The form's type 0 travels as 1.
    EXPECT_EQ(card.cardType, 1);
    EXPECT_EQ(card.goodsId, kGoods);
    EXPECT_EQ(card.innerOrderId.View(), z("card-order"));
    EXPECT_NE(std::string(card.cardNumber.View()), "12345678901234567");  // masked with the order id
    // A confirmed form is gone at once, before the server has answered.
    EXPECT_EQ(topDialog<Iap19PayUI>(), nullptr);

    // Acceptance is the end of the payment on the client's side, so it sends the same 1602 that a
    // plug-in's success would, with the card's platform.
    inject(prepaidAnswer(0));
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1602);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS>().chargePlatform, 19);
    MsgBoxUI* box = topDialog<MsgBoxUI>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRichContent(), "card accepted");
    inject(chargeNotice("card-order"));
    EXPECT_EQ(chargeSuccesses(), 1u);

    // The answer again: nothing pending any more.
    inject(prepaidAnswer(0));
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_TRUE(locksReleased());
}

// The 1604 ends the order whose card was sent, not the last order made: a form closed unsent leaves
// nothing waiting, and an order made on another channel while the form is open does not take the
// card's answer.
TEST_F(PurchaseFlowTest, APrepaidAnswerEndsTheOrderWhoseCardWasSent) {
    // First half: the form opens but is closed without confirm(). An order alone does not make a
    // card pending, so the 1604 that follows must send nothing.
    order();
    inject(orderAnswer(19, "card-unsent"));
    Iap19PayUI* unsent = topDialog<Iap19PayUI>();
    ASSERT_NE(unsent, nullptr);
    unsent->close();
    inject(prepaidAnswer(0));
    EXPECT_TRUE(sentPackets().empty());

    order();
    inject(orderAnswer(19, "card-order"));
    Iap19PayUI* form = topDialog<Iap19PayUI>();
    ASSERT_NE(form, nullptr);
    // The second order is made with the form still open, which replaces the last order while the
    // form keeps its own.
    order();
    inject(orderAnswer(1, "other-order"));  // paid through its plug-in meanwhile
    // Throws away what the other order sent, so that the count after confirm() sees the card
    // packet alone.
    sentPackets();
    // Makes sure the trap is set: if the 1604 ended the last order, the report below would name
    // platform 1 and "other-order" instead of 19 and "card-order".
    ASSERT_EQ(PayManager::getInstance()->getLastOrder().at("pay_innerorderid"), "other-order");
    form->getCardNumberField()->setString("12345678901234567");
    form->getCardPasswordField()->setString("123456789012345678");
    ASSERT_TRUE(form->confirm());
    ASSERT_EQ(sentPackets().size(), 1u);  // the card
    inject(prepaidAnswer(0));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1602);
    const auto& end = sent[0]->Body<CSProto::CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS>();
    EXPECT_EQ(end.chargePlatform, 19);
    EXPECT_EQ(std::string(end.innerOrderId.View()), z("card-order"));
}

// A non-zero result still has to end the wait. The card is confirmed and its packet taken first,
// so an empty list afterwards means that the failure itself sent nothing.
TEST_F(PurchaseFlowTest, AFailedPrepaidCardReportsNothingAndShowsNoBox) {
    order();
    inject(orderAnswer(19, "card-bad"));
    Iap19PayUI* form = topDialog<Iap19PayUI>();
    ASSERT_NE(form, nullptr);
    form->getCardNumberField()->setString("12345678901234567");
    form->getCardPasswordField()->setString("123456789012345678");
    ASSERT_TRUE(form->confirm());
    sentPackets();
    inject(prepaidAnswer(3));
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_EQ(topDialog<MsgBoxUI>(), nullptr);
    EXPECT_TRUE(locksReleased());
}

// The answer for platform 20 describes the page in its options: 139 chooses where it opens, 137 is
// the address and 136 the data posted to it. Both conditions must hold, a known mode and an http
// or https address; otherwise neither the page nor the browser opens, and the locks are still
// released.
TEST_F(PurchaseFlowTest, WebPagesOpenInTheGameOrTheBrowserAndOnlyForHttpAddresses) {
    struct Case {
        const char* mode;
        const char* url;
        bool page;
        bool browser;
    };
    const Case cases[] = {
        {"innerpage", "https://pay.example/order", true, false},
        {"browser", "http://pay.example/order", false, true},
        {"innerpage", "file:///etc/passwd", false, false},
        {"browser", "javascript:alert(1)", false, false},
        {"other", "https://pay.example/order", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.url);
        // The browser is observed through the recorded openUrl calls, so they are cleared to keep
        // the count to this row.
        platform::JavaHost::getInstance().clearCalls();
        order();
        CSProto::packs p = orderAnswer(20, "web-order");
        addOption(p, 139, c.mode);
        addOption(p, 137, c.url);
        addOption(p, 136, "amount=600&sign=abc");
        inject(p);
        WebUi* page = topDialog<WebUi>();
        EXPECT_EQ(page != nullptr, c.page);
        if (page) {
            ASSERT_NE(page->getWebView(), nullptr);
            // The page receives the address and the data separately; the data goes in the request
            // body and is not appended to the address.
            EXPECT_EQ(page->getWebView()->getLastRequest().url, c.url);
            EXPECT_EQ(page->getWebView()->getLastRequest().body, "amount=600&sign=abc");
            // The page must have left the scene before the next row, where topDialog() would find
            // it again and take it for a new one.
            page->close();
            runFrames(3);
            EXPECT_EQ(topDialog<WebUi>(), nullptr);
        }
        EXPECT_EQ(javaCalls("openUrl"), c.browser ? 1u : 0u);
        EXPECT_TRUE(sentPackets().empty());  // no client-side end for web orders
        EXPECT_TRUE(locksReleased());
    }
}

// An empty plug-in name means that the player has not chosen yet. Nothing is sent until a button
// is pressed, and the button then starts the order for its own channel.
TEST_F(PurchaseFlowTest, AGoodsWithoutAChosenPluginOpensTheChooserAndItsButtonOrders) {
    PayManager::getInstance()->pay(kGoods, "");
    EXPECT_TRUE(sentPackets().empty());
    auto* chooser = topDialog<PayTypeSelectUi>();
    ASSERT_NE(chooser, nullptr);
    runSeconds(1);  // the opening transition
    auto* list = NodeHelper::find<eng::ui::ListView>(chooser->getRootWidget(), "pay_items");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 1u);  // two plug-ins, one row
    // The buttons follow the plug-in list, "alipay_wxpay", so the second one belongs to wxpay,
    // whose channel number is 2.
    auto* second = NodeHelper::find<eng::ui::Widget>(list->getItems()[0], "paybutton_2");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(eng::ui::simulateClick(second));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>().chargePlatform, 2);  // wxpay
    // Lets the chooser finish closing before its absence is checked.
    runSeconds(1);
    EXPECT_EQ(topDialog<PayTypeSelectUi>(), nullptr);
}

// The rows fix the precedence. A UC or YSDK selector in the list wins over everything else, and of
// the two the one named first. Without them, an empty list with a package address gives the offer,
// a single plug-in with bit 30 orders directly, and the remaining rows open the general chooser.
// The package address does not matter while there is a plug-in.
TEST_F(PurchaseFlowTest, ThePluginListPicksAChooserTheDirectOrderOrThePackageOffer) {
    enum Outcome { kYsdk, kUc, kGeneral, kOrder, kOffer };
    struct Case {
        const char* name;
        const char* plugins;  // the platform's list, "_" between names
        bool directBit;       // function bit 30
        bool packageUrl;
        Outcome outcome;
        // 0 with kGeneral means that the chooser opens with an empty list, as it does when there
        // is neither a plug-in nor a package address.
        size_t rows;  // rows of the general chooser
    };
    const Case cases[] = {
        {"YSDK before UC", "x_ysdkpayselect_ucpayselect", false, false, kYsdk, 0},
        {"UC first", "alipay_ucpayselect_ysdkpayselect", true, true, kUc, 0},
        {"one plug-in, bit 30", "alipay", true, false, kOrder, 0},
        {"one plug-in, no bit 30", "alipay", false, false, kGeneral, 1},
        {"one plug-in, no bit 30, package address", "alipay", false, true, kGeneral, 1},
        {"no plug-ins, package address", "", true, true, kOffer, 0},
        {"no plug-ins, no package address", "", false, false, kGeneral, 0},
    };
    // The pay type is part of the config file's name and also the section inside it, so both are
    // built from the device's value.
    const int payType = DM::DeviceManager::getInstance()->getPayType();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene leaves the previous row's dialogs behind, and scene_ has to follow it for
        // topDialog() to look in the right place.
        runScene();
        scene_ = director()->getRunningScene();
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPluginsName",
                                                    "()Ljava/lang/String;", std::string(c.plugins));
        // Reset after the new list is set, so that this row's plug-ins replace those of the row
        // before.
        PluginLoader::getInstance()->resetForTest();
        GoodsManager::getInstance()->reloadCfg();
        // 0x40000000 is 1 << 30, the function bit that allows the direct order.
        DataManager::getInstance()->setFuncMask(c.directBit ? 0x40000000LL : 0);
        // Written in rows without an address too: the empty text overwrites the address an earlier
        // row left in the same file.
        writeFile("res/config/functionCfg_" + std::to_string(payType) + ".ini",
                  c.packageUrl
                      ? "[" + std::to_string(payType) + "]\nmall_apk_url=http://127.0.0.1:1/full.apk\n"
                      : std::string());
        LoadingUI::GetInstance()->lock("pay", "", PayManager::kLockMs, nullptr);  // as a chooser's tap
        PayManager::getInstance()->pay(kGoods, "");
        auto sent = sentPackets();
        EXPECT_EQ(sent.size(), c.outcome == kOrder ? 1u : 0u);
        EXPECT_EQ(topDialog<YSDKTypeSelectUi>() != nullptr, c.outcome == kYsdk);
        EXPECT_EQ(topDialog<UcPayTypeSelectUi>() != nullptr, c.outcome == kUc);
        EXPECT_EQ(topDialog<MsgBoxUI>() != nullptr, c.outcome == kOffer);
        PayTypeSelectUi* general = topDialog<PayTypeSelectUi>();
        EXPECT_EQ(general != nullptr, c.outcome == kGeneral);
        if (general) {
            auto* list = NodeHelper::find<eng::ui::ListView>(general->getRootWidget(), "pay_items");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->getItems().size(), c.rows);
        }
        // The UC and YSDK choosers release the lock a chooser's tap took; the others leave it.
        EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("pay") == 0, c.outcome == kYsdk || c.outcome == kUc);
        // The general chooser, the direct order and the offer leave the lock held, and it would
        // otherwise still be running in the next row.
        LoadingUI::resetForTest();
    }
}

// Accepting the offer downloads the package, compares its MD5 with the announced one and installs
// it on a match. When the digest differs or the download fails, the address is handed to the
// browser instead, so each row ends in exactly one of the two calls.
TEST_F(PurchaseFlowTest, ThePackageDownloadShowsItsProgressAndInstallsOnlyTheAnnouncedPackage) {
    peers::TestHttpServer server;
    ASSERT_GT(server.start(), 0);
    // Large and served slowly, so that the download lasts over several frames and partial progress
    // can be seen.
    const std::string package(64000, 'p');
    server.setFileAnswers("/full.apk", {peers::HttpFileAnswer::slow(package, 4000, 5)});
    server.setFileAnswers("/gone.apk", {peers::HttpFileAnswer::status404()});
    unsigned char digest[16];
    // 32 hex digits and the terminating zero.
    char hex[33] = {};
    FileHelper::CalcFileMd5(package.data(), package.size(), digest, hex);
    // The Java side decides where the package is stored; the scripted answer points it into the
    // test's own directory.
    const std::string path = dir_ + "w/full.apk";
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getUpdateApkFilePath",
                                                "()Ljava/lang/String;", path);
    struct Case {
        const char* name;
        const char* file;
        std::string digest;
        bool installed;
    };
    const Case cases[] = {
        {"matching digest", "/full.apk", hex, true},
        {"other digest", "/full.apk", "00112233445566778899aabbccddeeff", false},
        {"no digest announced", "/full.apk", "", false},
        {"download fails", "/gone.apk", hex, false},
    };
    const eng::Size& win = director()->getWinSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::JavaHost::getInstance().clearCalls();
        // Set before the button is pressed, because an empty digest already decides there that
        // nothing is fetched.
        DataManager::getInstance()->setInstallApkMd5(c.digest);
        const std::string url = server.url(c.file);
        // Earlier rows have fetched the same file, so "nothing was fetched" can only be shown as
        // an unchanged count, not as 0.
        const int hitsBefore = server.hits(c.file);
        PayManager::getInstance()->payApkUpdate(url);
        MsgBoxUI* box = topDialog<MsgBoxUI>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getRichContent(), "get the full package");
        box->pressButton(MsgBoxUI::kUpdate);
        if (c.digest.empty()) {
            // Nothing is fetched without a digest: the address goes to the browser at once.
            EXPECT_FALSE(GameUpdater::getInstance()->isRunning());
            EXPECT_EQ(scene_->getChildByTag(PayManager::kDownloadTag), nullptr);
            EXPECT_EQ(javaCalls("installApk"), 0u);
            EXPECT_EQ(javaCalls("openUrl"), 1u);
            EXPECT_EQ(server.hits(c.file), hitsBefore);
            // The box has gone before the next case opens its own.
            eng::RefPtr<MsgBoxUI> closing(box);
            // The reference held in closing keeps the box alive after it leaves the scene, so its
            // parent can still be read. The limit of 600 frames turns a box that never closes into
            // a failed check instead of an endless loop.
            for (int i = 0; i < 600 && closing->getParent(); ++i) director()->step(kFrameDt);
            EXPECT_EQ(closing->getParent(), nullptr);
            continue;
        }

        // The progress dialog of the package kind, in place at the window centre.
        eng::RefPtr<UpdateResUI> progress =
            dynamic_cast<UpdateResUI*>(scene_->getChildByTag(PayManager::kDownloadTag));
        // Held by a counted reference, since the dialog is removed when the download ends and its
        // byte counts are read after that.
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->getType(), UpdateResUI::UP_APK);
        EXPECT_EQ(progress->getLocalZOrder(), PayManager::kDownloadZOrder);
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(progress->getPosition(), eng::Vec2(win.width / 2, win.height / 2));
        EXPECT_TRUE(GameUpdater::getInstance()->isRunning());

        // It follows the download while it runs, and goes with the download's end.
        int shownBytes = 0;
        // Keeps the last count seen while the dialog was still in the scene. A value above 0 shows
        // that it was updated during the download and not just filled in at the end.
        finishDownload([&] {
            if (progress->getParent() == scene_) shownBytes = progress->getCurUpdatedBytes();
        });
        ASSERT_FALSE(GameUpdater::getInstance()->isRunning());
        EXPECT_EQ(progress->getParent(), nullptr);
        EXPECT_EQ(scene_->getChildByTag(PayManager::kDownloadTag), nullptr);
        // The missing file delivers no package, so there are no byte counts to expect from it.
        if (std::string(c.file) == "/full.apk") {
            EXPECT_GT(shownBytes, 0);
            EXPECT_EQ(progress->getCurUpdatedBytes(), 64000);
            EXPECT_EQ(progress->getTotalNeedUpdateBytes(), 64000);
        }
        EXPECT_EQ(javaCalls("installApk"), c.installed ? 1u : 0u);
        EXPECT_EQ(javaCalls("openUrl"), c.installed ? 0u : 1u);
    }
}

// The download here is started directly on the updater, not by PayManager. Accepting an offer
// meanwhile must neither start a second one nor replace the callback of the first.
TEST_F(PurchaseFlowTest, ASecondPackageOfferLeavesTheRunningDownloadItsDialogAndItsOwner) {
    peers::TestHttpServer server;
    ASSERT_GT(server.start(), 0);
    server.setFileAnswers("/slow.apk", {peers::HttpFileAnswer::slow(std::string(3000, 's'), 1000, 50)});
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getUpdateApkFilePath",
                                                "()Ljava/lang/String;", dir_ + "w/slow.apk");
    // Counts calls of the first owner's callback. 1 at the end means that it was neither replaced
    // by the offer nor called twice.
    int ownerEnds = 0;
    GameUpdater* updater = GameUpdater::getInstance();
    updater->setEndCallback([&](bool, const std::string&, const std::string&) { ++ownerEnds; });
    ASSERT_TRUE(updater->downloadAndUpdateGame(server.url("/slow.apk"), dir_ + "w/slow.apk"));
    PayManager::getInstance()->payApkUpdate(server.url("/slow.apk"));
    MsgBoxUI* box = topDialog<MsgBoxUI>();
    ASSERT_NE(box, nullptr);
    box->pressButton(MsgBoxUI::kUpdate);
    // No progress dialog appears, because the running download was not started by this offer.
    EXPECT_EQ(scene_->getChildByTag(PayManager::kDownloadTag), nullptr);
    finishDownload();
    EXPECT_EQ(ownerEnds, 1);
    // A single request reached the server although the same address was asked for twice.
    EXPECT_EQ(server.hits("/slow.apk"), 1);
}

}  // namespace
