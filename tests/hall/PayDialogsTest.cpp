// The purchase flow's dialogs on their bundled layouts: the shop's cells, tabs and price texts, the
// pay-channel choosers' rows, the prepaid-card form's lengths and fields, and the payment-success
// dialog's rows and lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "core/GoodsManager.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "hall/HallRegistration.h"
#include "hall/Iap19PayUI.h"
#include "hall/MallUI.h"
#include "hall/PayManager.h"
#include "hall/PaySuccUI.h"
#include "hall/PayTypeSelectUi.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"
#include "support/LinkCapture.h"
#include "support/RefusedClones.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

// Builds one line of the goods table, with the columns in the order the loader reads them, so a
// comma inside a title would shift the rest. Prices are in fen. For example goodsRow(2, 0, "b",
// 50, 40) gives "2,0,b,first b,100,100,0,second b,50,publish/UI_new/coins_icon2.png,,40,," and a
// line end; the empty column before the weight is the missing hot picture.
std::string goodsRow(int id, int group, const std::string& title, int price, int weight, int secondSwitch = 0,
                     const std::string& hot = "") {
    return std::to_string(id) + "," + std::to_string(group) + "," + title + ",first " + title + ",100,100," +
           std::to_string(secondSwitch) + ",second " + title + "," + std::to_string(price) +
           ",publish/UI_new/coins_icon2.png," + hot + "," + std::to_string(weight) + ",,\n";
}

// Gives each test its own text, channel and goods tables and a fresh scene. The managers are
// singletons that outlive a test, so both SetUp and TearDown reset them; a new test that changes
// another global must put it back in the same way.
class PayDialogsTest : public linktest::LinkCaptureFixture {
protected:
    // The order matters: the config files are written first and the managers are reset or reloaded
    // after them, because a manager that loaded earlier would still hold the previous test's data.
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::FileUtils::getInstance().addSearchPath(HC_RES_DIR "/", false);
        // The formats that end in "0k" take an amount in ten-thousands, and the format supplies
        // the last zero: 50000 is passed as 5 and "%lld0k" makes "50k", while 12345 is 1.2345 and
        // "%.4f0k" makes "1.23450k". The tests' expected texts follow from these strings, so
        // change both together.
        writeFile("res/config/String_new.csv",
                  "money_format,\"%lld yuan\"\nmoney_format_fen,\"%.1f yuan\"\n"
                  "paycardnum_hint,\"number of %lld\"\npacardpassword_hint,\"password of %lld\"\n"
                  "paysuccui_coininfo_int,\"%lld0k\"\npaysuccui_coininfo,\"%.4f0k\"\n"
                  "paysuccui_rank,\"rank %lld\"\npaysuccui_norank,\"no rank\"\n"
                  "paysuccui_coininfo1,\"%.4f0k more\"\npaysuccui_coininfo_int1,\"%lld0k more\"\n"
                  "paysuccui_nocoininfo,\"charge more\"\npaysuccui_cominfo,\"enjoy\"\n");
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        // The last column is the platform number that orders and button names use: 1, 2, 3 and 17.
        // There is deliberately no row for qqwallet, which lets a test use it as a plugin the
        // table does not know.
        writeFile("res/config/PayChannelCfg.csv",
                  "alipay,Alipay,publish/pay/icon_alipay,1\nwxpay,WeChat,publish/pay/icon_wxpay,2\n"
                  "unionpay,Union,publish/pay/icon_unionpay,3\nbankpay,Bank,publish/pay/icon_web,17\n");
        // Five goods in group 0 with falling weights, and one in group 1 that must not turn up
        // among the coins. Only "a" has a hot picture and only "c" has the second-text switch, so
        // a test can tell these cells from their neighbours.
        writeFile("res/config/GoodsInfo_v21200_0.csv",
                  goodsRow(1, 0, "a", 600, 50, 0, "publish/mall/hot.png") + goodsRow(2, 0, "b", 50, 40) +
                      goodsRow(3, 0, "c", 1200, 30, 1) + goodsRow(4, 0, "d", 3000, 20) +
                      goodsRow(5, 0, "e", 6800, 10) + goodsRow(9, 1, "gems", 600, 10));
        // Has to follow the goods file, since setPlugins also reloads the goods table.
        setPlugins("alipay_wxpay_unionpay");
        DataManager::getInstance()->resetForTest();
        PayManager::getInstance()->resetForTest();
        savedUiType_ = CurrentGameUiType;
        CurrentGameUiType = 0;
        scene_ = runScene();
    }
    // The goods are reloaded after the base fixture's teardown, so that the table is read from the
    // state this leaves and not from the one set up here.
    void TearDown() override {
        CurrentGameUiType = savedUiType_;
        platform::JavaHost::getInstance().reset();
        PluginLoader::getInstance()->resetForTest();
        PayManager::getInstance()->resetForTest();
        DataManager::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
        GoodsManager::getInstance()->reloadCfg();
    }
    // Makes the Java side answer with the given plugin names, joined by underscores. The answer
    // must be in place before the loader is reset and the goods are read again, or both could go
    // on with the old list. An empty string stands for no plugins.
    static void setPlugins(const std::string& names) {
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPluginsName",
                                                    "()Ljava/lang/String;", names);
        PluginLoader::getInstance()->resetForTest();
        GoodsManager::getInstance()->reloadCfg();
    }
    static std::string textOf(eng::Node* root, const char* name) {
        auto* label = NodeHelper::find<eng::ui::Text>(root, name);
        return label ? label->getString() : "<none>";
    }
    // The chooser's own template (its list's rows carry the same name).
    static eng::Node* chooserTemplate(PayChooserBase* chooser, const char* name) {
        // Only direct children of the layout are looked at; a recursive search could return a row
        // of the list.
        return chooser->getRootWidget()->getChildByTag(UIBase::kRootWidgetTag)->getChildByName(name);
    }
    // Finds the goods list of the panel with tag 0, the one for group 0. It searches inside that
    // panel because the list's name alone does not say which tab it belongs to. The result is null
    // when no panel has that tag, so callers that check for null do so before reading rows.
    static eng::ui::ListView* coinList(MallUI* mall) {
        eng::Node* subs = NodeHelper::GetChildByNameRecursion(mall->getRootWidget(), "Panel_subs");
        for (eng::Node* sub : subs->getChildren())
            if (sub->getTag() == 0) return NodeHelper::find<eng::ui::ListView>(sub, "ListView_rank");
        return nullptr;
    }
    eng::Scene* scene_ = nullptr;
    int savedUiType_ = 0;
};

// Each row holds two cells, so five goods need three rows and leave one cell over. The weights 50,
// 40, 30, 20 and 10 put the goods in the order a to e, highest first.
TEST_F(PayDialogsTest, FiveGoodsFillThreeRowsInWeightOrderWithTheirTexts) {
    MallUI* mall = MallUI::create();
    ASSERT_NE(mall, nullptr);
    scene_->addChild(mall);
    eng::ui::ListView* list = coinList(mall);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 3u);
    std::vector<std::string> titles;
    // Cells are gathered row by row, left before right, which is the order the goods are laid out
    // in; hidden cells are passed over because they hold no goods.
    for (eng::ui::Widget* row : list->getItems())
        for (const char* name : {"Goods_button1", "Goods_button2"}) {
            eng::Node* cell = NodeHelper::GetChildByNameRecursion(row, name);
            if (cell->isVisible()) titles.push_back(textOf(cell, "Label_title"));
        }
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "b", "c", "d", "e"}));  // the sixth widget stays hidden
    eng::Node* first = NodeHelper::GetChildByNameRecursion(list->getItems()[0], "Goods_button1");
    eng::Node* second = NodeHelper::GetChildByNameRecursion(list->getItems()[0], "Goods_button2");
    // 600 fen is a whole 6 yuan and takes the format without decimals; 50 fen is 0.5 and takes the
    // one with a single decimal.
    EXPECT_EQ(textOf(first, "Label_price"), "6 yuan");
    EXPECT_EQ(textOf(second, "Label_price"), "0.5 yuan");  // 50 fen
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(first, "Image_hot")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(second, "Image_hot")->isVisible());
    // The data manager was reset in SetUp, so no charge is counted yet and the cell shows its
    // first text.
    EXPECT_EQ(textOf(first, "Label_content"), "first a");
}

// The shop is built before the charge count and the limited sale are set, so the cells read at the
// end must have been filled again after creation.
TEST_F(PayDialogsTest, TheChargeCountSwitchesTheContentAndTheLimitedSaleDropsItsGoods) {
    MallUI* mall = MallUI::create();
    scene_->addChild(mall);
    DataManager::getInstance()->setObjId(7001);
    DataManager::getInstance()->setTodayExchargeNum(1);
    DataManager::getInstance()->setIsOwnLimitedSale(true);
    CSProto::packs notice{};
    notice.cmd = 302;
    auto& change = notice.Body<CSProto::CMD_ATT_CHANGESC>();
    // The id equals the one given to setObjId above, which makes this a change of the player's own
    // attributes.
    change.objId = 7001;
    change.attributes.count = 1;
    change.attributes.items[0].type = 22;
    change.attributes.items[0].value = 1;
    inject(notice);
    eng::ui::ListView* list = coinList(mall);
    // Three rows remain although the four goods left would fit in two. Two of the six cells are
    // therefore hidden, and the loop below counts visible cells and not rows.
    ASSERT_EQ(list->getItems().size(), 3u);
    std::vector<std::string> contents;
    for (eng::ui::Widget* row : list->getItems())
        for (const char* name : {"Goods_button1", "Goods_button2"}) {
            eng::Node* cell = NodeHelper::GetChildByNameRecursion(row, name);
            if (cell->isVisible()) contents.push_back(textOf(cell, "Label_content"));
        }
    // "c" has the second-text switch: left out while the limited sale is held; the rest show "".
    EXPECT_EQ(contents, (std::vector<std::string>{"", "", "", ""}));
}

// Follows one shop through three states: the asked-for tab is available, its button is hidden, and
// the whole button bar is switched off by the function mask.
TEST_F(PayDialogsTest, TabsFallBackToTheFirstVisibleOneAndBit34HidesThem) {
    MallUI* mall = MallUI::create();
    scene_->addChild(mall);
    eng::Node* root = mall->getRootWidget();
    eng::Node* buttons = NodeHelper::GetChildByNameRecursion(root, "Panel_buttons");
    eng::Node* subs = NodeHelper::GetChildByNameRecursion(root, "Panel_subs");
    // Gives the tag of the first visible panel, or -1 when none is shown, so a shop with no open
    // panel cannot pass for tab 0.
    auto shownSub = [&] {
        for (eng::Node* sub : subs->getChildren())
            if (sub->isVisible()) return sub->getTag();
        return -1;
    };
    mall->switchSubPanel(1);
    EXPECT_EQ(shownSub(), 1);
    // With the button of tab 1 hidden, asking for tab 1 again must land on tab 0, the first one
    // whose button is still visible.
    buttons->getChildren()[1]->setVisible(false);
    mall->switchSubPanel(1);
    EXPECT_EQ(shownSub(), 0);
    auto* chosen = static_cast<eng::ui::Widget*>(buttons->getChildren()[0]);
    // The chosen tab is dimmed and takes no touches, so it cannot be tapped a second time, and its
    // other label is shown.
    EXPECT_FALSE(chosen->isBright());
    EXPECT_FALSE(chosen->isTouchEnabled());
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(chosen, "button_label2")->isVisible());
    // 0x400000000 is 4 followed by eight hex zeros, 2 to the power 34, so just bit 34 is set. The
    // bar goes but the goods panel stays.
    DataManager::getInstance()->setFuncMask(0x400000000LL);
    mall->switchSubPanel(0);
    EXPECT_FALSE(buttons->isVisible());
    EXPECT_EQ(shownSub(), 0);
}

TEST_F(PayDialogsTest, TheContentBackingIsTheLabelPlus20AndAtLeast134) {
    MallUI* mall = MallUI::create();
    scene_->addChild(mall);
    eng::Node* cell = NodeHelper::GetChildByNameRecursion(coinList(mall)->getItems()[0], "Goods_button1");
    auto* label = NodeHelper::find<eng::ui::Text>(cell, "Label_content");
    eng::Node* backing = NodeHelper::GetChildByNameRecursion(cell, "content_bg");
    const GoodsManager::GoodsInfo* goods = GoodsManager::getInstance()->getGoodsInfo(1);
    // The three widths cover the minimum, the plain sum and the rounding: 100 + 20 = 120 is raised
    // to 134, 150 + 20 = 170 is kept, and 150.7 + 20 = 170.7 is cut to 170.
    for (auto [width, expected] : {std::pair{100.f, 134.f}, {150.f, 170.f}, {150.7f, 170.f}}) {
        // Stops the label from sizing itself to its text, which would undo the width set on the
        // next line.
        label->ignoreContentAdaptWithSize(false);
        label->setContentSize(eng::Size(width, 20));
        // The label keeps the set width when its text is set again.
        mall->setupGoodsCell(static_cast<eng::ui::Widget*>(cell), *goods);
        EXPECT_FLOAT_EQ(backing->getContentSize().width, expected) << width;
    }
}

// Three plugins at two per row make two rows, with the last cell unused. The third plugin,
// qqwallet, has no line in the channel table, yet its button must be there and must send an order.
TEST_F(PayDialogsTest, TheGeneralChooserGivesTwoPluginsARowAndAnUnknownOneStillPays) {
    setPlugins("alipay_wxpay_qqwallet");
    PayTypeSelectUi* chooser = PayTypeSelectUi::create();
    scene_->addChild(chooser);
    chooser->updatePayItems(1);
    auto* list = NodeHelper::find<eng::ui::ListView>(chooser->getRootWidget(), "pay_items");
    ASSERT_EQ(list->getItems().size(), 2u);
    eng::Node* fourth = NodeHelper::GetChildByNameRecursion(list->getItems()[1], "paybutton_2");
    EXPECT_FALSE(fourth->isVisible());
    auto* unknown = NodeHelper::find<eng::ui::Button>(list->getItems()[1], "paybutton_1");
    ASSERT_TRUE(unknown->isVisible());
    // The template is only the pattern for the rows and is hidden once rows exist.
    EXPECT_FALSE(chooserTemplate(chooser, "payitem_default")->isVisible());
    // The dialog is opened and given a second to settle before the click, as a player would find
    // it.
    chooser->open();
    runSeconds(1);
    ASSERT_TRUE(eng::ui::simulateClick(unknown));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1601);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>().chargePlatform, 0);  // not in the table
}

// With no plugins nothing is cloned, so the list stays empty and the template itself is what the
// player sees.
TEST_F(PayDialogsTest, AGoodsWithoutPluginsShowsOnlyTheTemplate) {
    setPlugins("");
    PayTypeSelectUi* chooser = PayTypeSelectUi::create();
    scene_->addChild(chooser);
    chooser->updatePayItems(1);
    EXPECT_TRUE(
        NodeHelper::find<eng::ui::ListView>(chooser->getRootWidget(), "pay_items")->getItems().empty());
    EXPECT_TRUE(chooserTemplate(chooser, "payitem_default")->isVisible());
}

TEST_F(PayDialogsTest, TheUcChooserLabelsItsRowsAndTheYsdkChooserMapsPlatformsToButtons) {
    // Four names but three rows: "ucpayselect" picks the chooser and is not a channel of its own.
    setPlugins("ucpayselect_alipay_unionpay_bankpay");
    UcPayTypeSelectUi* uc = UcPayTypeSelectUi::create();
    scene_->addChild(uc);
    uc->updatePayItems(1);
    auto* list = NodeHelper::find<eng::ui::ListView>(uc->getRootWidget(), "pay_items");
    ASSERT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(textOf(list->getItems()[0], "Label_name"), "Alipay");

    YSDKTypeSelectUi* ysdk = YSDKTypeSelectUi::create();
    scene_->addChild(ysdk);
    // The button's name carries the platform numbers it serves, so 3 and 17 share one button. A
    // platform that has no button gives an empty name, and its channel gets no row.
    EXPECT_EQ(ysdk->getButtonNameByPayid(3), "Button_bank__3_17");
    EXPECT_EQ(ysdk->getButtonNameByPayid(17), "Button_bank__3_17");
    EXPECT_EQ(ysdk->getButtonNameByPayid(1), "");
    ysdk->updatePayItems(1);
    auto* rows = NodeHelper::find<eng::ui::ListView>(ysdk->getRootWidget(), "pay_items");
    ASSERT_EQ(rows->getItems().size(), 2u);  // alipay (platform 1) has no button
    for (eng::ui::Widget* row : rows->getItems()) {
        EXPECT_TRUE(row->getChildByName("Button_bank__3_17")->isVisible());
        EXPECT_FALSE(row->getChildByName("Button_qq__7")->isVisible());
    }
    // The two bytes are the yen sign in UTF-8. The literal is split because a hex escape takes in
    // every hex digit that follows, so "\xA5" joined to "6.00" would be read as one longer escape.
    EXPECT_EQ(textOf(ysdk->getRootWidget(), "Label_money"),
              "\xC2\xA5"
              "6.00");
    EXPECT_EQ(textOf(ysdk->getRootWidget(), "Label_title"), "a x 1");
    // The goods' line stays in sight once the template is hidden.
    auto* title = NodeHelper::find<eng::ui::Text>(ysdk->getRootWidget(), "Label_title");
    bool shown = true;
    // isVisible tells only a node's own flag, so the walk checks the label and each parent up to
    // the chooser; one hidden parent is enough to keep the line out of sight.
    for (eng::Node* n = title; n && n != ysdk; n = n->getParent()) shown = shown && n->isVisible();
    EXPECT_TRUE(shown);
}

// Goes through the form in the order a player would: a number too short, a password too short, a
// change of card type, and then a valid entry that sends a single packet.
TEST_F(PayDialogsTest, TheCardFormTakesEachTypesLengthsAndSendsTheTypePlusOne) {
    struct Case {
        int type;
        int number;
        int password;
    };
    for (const Case& c : {Case{0, 17, 18}, Case{1, 15, 19}, Case{2, 19, 18}, Case{5, 19, 19}}) {
        EXPECT_EQ(Iap19PayUI::getMaxCardNoSizeByType(c.type), c.number);
        EXPECT_EQ(Iap19PayUI::getMaxCardPwdSizeByType(c.type), c.password);
    }
    Iap19PayUI* form = Iap19PayUI::create();
    // A successful confirm takes the form out of the scene. Without this extra reference it could
    // be destroyed there, and the last check would read a freed object.
    eng::RefPtr<Iap19PayUI> keep(form);  // read after it removed itself
    scene_->addChild(form);
    std::map<std::string, std::string> order{
        {"pay_goodsid", "1"}, {"pay_innerorderid", "ord-77"}, {"pay_privateinfo", "pi"}};
    // The goods id in the order is what the form looks up: id 1 gives the title "a" and 600 fen as
    // "6 yuan". Type 0 is selected at the start, hence the hint for 17 digits.
    form->setPayInfo(order);
    EXPECT_EQ(textOf(form->getRootWidget(), "goods_title"), "a");
    EXPECT_EQ(textOf(form->getRootWidget(), "goods_price"), "6 yuan");
    EXPECT_TRUE(form->getCardPasswordField()->isPasswordEnabled());
    EXPECT_EQ(form->getCardNumberField()->getPlaceHolder(), "number of 17");

    // One digit short is refused, and the toast repeats the field's own hint.
    form->getCardNumberField()->setString("1234567890123456");  // 16 for type 0
    EXPECT_FALSE(form->confirm());
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "number of 17");
    form->getCardNumberField()->setString("12345678901234567");
    // The number now has its 17 digits, so it is the password, 17 digits where 18 are needed, that
    // stops the form. Neither refusal may send anything.
    form->getCardPasswordField()->setString("12345678901234567");  // 17 for type 0
    EXPECT_FALSE(form->confirm());
    EXPECT_TRUE(sentPackets().empty());

    // Another type empties both fields and changes the hints and limits.
    auto* box = NodeHelper::find<eng::ui::CheckBox>(form->getRootWidget(), "item1");
    ASSERT_NE(box, nullptr);
    form->open();
    runSeconds(1);
    ASSERT_TRUE(eng::ui::simulateClick(box));
    // Type 1 takes a 15-digit number and a 19-digit password, which the hint and the limit below
    // must follow.
    EXPECT_EQ(form->getCurrentSelectedCardType(), 1);
    EXPECT_EQ(form->getCardNumberField()->getString(), "");
    EXPECT_EQ(form->getCardPasswordField()->getString(), "");
    EXPECT_EQ(form->getCardPasswordField()->getPlaceHolder(), "password of 19");
    EXPECT_EQ(form->getCardNumberField()->getMaxLength(), 15);

    form->getCardNumberField()->setString("123456789012345");
    form->getCardPasswordField()->setString("1234567890123456789");
    EXPECT_TRUE(form->confirm());
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    // The packet counts card types from 1 and the form from 0, so the selected type 1 is sent as
    // 2.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYCS>().cardType, 2);
    EXPECT_EQ(form->getParent(), nullptr);
}

TEST_F(PayDialogsTest, TheSuccessDialogShowsTwoRowsALineAndTheCoinFigure) {
    PaySuccUI* dialog = PaySuccUI::create();
    scene_->addChild(dialog);
    // The gains below are matched to the configured rows by position and reach index 6, so at
    // least seven rows must exist.
    ASSERT_GE(dialog->getCfg().size(), 7u);
    PaySuccUI::PaySucc info;
    // Only indexes 2 and 6 are above zero, so two rows are expected; a zero gain takes no row and
    // leaves no gap.
    info.gains = {0, 0, 50000, 0, 0, 0, 120000, 0};
    info.rank = 0;
    info.coinInfo = 12345;
    info.totalCoin = 170000;
    dialog->setPaySucc(info);
    eng::Node* root = dialog->getRootWidget();
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(root, "Panel_info");
    eng::Node* model = NodeHelper::GetChildByNameRecursion(panel, "Panel_default");
    std::vector<eng::Node*> rows;
    // The template is a hidden child of the same panel, so filtering by visibility leaves just the
    // filled rows.
    for (eng::Node* child : panel->getChildren())
        if (child->isVisible()) rows.push_back(child);
    ASSERT_EQ(rows.size(), 2u);
    auto cfg = dialog->getCfg().begin();
    // The first visible row belongs to gain index 2, so its title is that of the third config
    // entry.
    std::advance(cfg, 2);
    EXPECT_EQ(textOf(rows[0], "Label_title"), cfg->second.title);
    EXPECT_EQ(textOf(rows[0], "Label_content"), "50k");
    EXPECT_EQ(textOf(rows[1], "Label_content"), "120k");
    EXPECT_FLOAT_EQ(rows[0]->getPositionX(), model->getPositionX());
    // Rows go two to a line. The second one sits half a panel width to the right of the template's
    // place, cut to a whole number, and at the same height.
    EXPECT_FLOAT_EQ(rows[1]->getPositionX(),
                    std::trunc(model->getPositionX() + panel->getContentSize().width / 2));
    EXPECT_FLOAT_EQ(rows[1]->getPositionY(), rows[0]->getPositionY());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(root, "Panel_frame2")->isVisible());
    // The first gain is zero here, and the total stays hidden even though other rows are shown;
    // below, with a first gain of 10000, it appears.
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(root, "Panel_totalcoin")->isVisible());
    EXPECT_EQ(textOf(root, "Label_rankinfo"), "no rank");
    EXPECT_EQ(textOf(root, "Label_coininfo"), "1.23450k more");  // 12345 is 1.2345 ten-thousands
    EXPECT_EQ(PaySuccUI::rowAmountText(12345), "1.23450k");
    // Zero and negative amounts have no figure to show and give the "charge more" line instead.
    EXPECT_EQ(PaySuccUI::coinLineText(0), "charge more");
    EXPECT_EQ(PaySuccUI::coinLineText(-5), "charge more");

    // A third row goes to the next line; fewer gains than rows end the walk.
    info.gains = {10000, 20000, 30000};
    info.rank = 4;
    dialog->setPaySucc(info);
    rows.clear();
    for (eng::Node* child : panel->getChildren())
        if (child->isVisible()) rows.push_back(child);
    ASSERT_EQ(rows.size(), 3u);
    // The second line starts one template height plus a gap of 10 below the first, again cut to a
    // whole number.
    EXPECT_FLOAT_EQ(rows[2]->getPositionY(),
                    std::trunc(model->getPositionY() - (10 + model->getContentSize().height)));
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(root, "Panel_totalcoin")->isVisible());
    EXPECT_EQ(textOf(root, "Label_rankinfo"), "rank 4");
    runSeconds(1.2);
    EXPECT_EQ(NodeHelper::find<eng::ui::TextAtlas>(root, "AtlasLabel_total")->getString(), "170000");

    // Gains that fill no row: nothing gained, and entries past the last item row ignored.
    info.gains.assign(dialog->getCfg().size(), 0);
    info.gains.push_back(70000);
    info.gains.push_back(80000);
    dialog->setPaySucc(info);
    size_t shown = 0;
    for (eng::Node* child : panel->getChildren()) shown += child->isVisible();
    EXPECT_EQ(shown, 0u);
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(root, "Panel_totalcoin")->isVisible());
}

// The clicks come at 0.5 and 1.0 seconds. At 1.9 the first click is 1.4 seconds old and still no
// event has come, so the second click dropped its timer; at 2.2, 1.2 seconds after the second
// click, the event has run once.
TEST_F(PayDialogsTest, TheSuccessButtonsRunTheCoinCallbackAndTheDetailsEventOnceLater) {
    PaySuccUI* dialog = PaySuccUI::create();
    scene_->addChild(dialog);
    PaySuccUI::PaySucc info;
    info.gains = {10000};
    info.totalCoin = 10000;
    dialog->setPaySucc(info);
    int ends = 0, events = 0;
    long long amount = 0;
    dialog->setGainCoinEndCallback([&](eng::Node* node, long long value) {
        ++ends;
        amount = value;
        EXPECT_EQ(node->getName(), "Panel_totalcoin");
    });
    dialog->setEventCallBack([&] { ++events; });
    runSeconds(0.5);
    auto* details = NodeHelper::find<eng::ui::Widget>(dialog->getRootWidget(), "Label_btndetial");
    ASSERT_TRUE(eng::ui::simulateClick(details));
    runSeconds(0.5);
    ASSERT_TRUE(eng::ui::simulateClick(details));  // replaces the pending one
    runSeconds(0.9);
    EXPECT_EQ(events, 0);
    runSeconds(0.3);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(amount, 10000);
}

}  // namespace

namespace {

// The form moves up by as much as the keyboard's top lies above the field. When the keyboard ends
// below the field the difference is negative and the form stays where it is.
TEST_F(PayDialogsTest, TheCardFormRisesAboveTheKeyboardButNeverBelowItsPlace) {
    Iap19PayUI* form = Iap19PayUI::create();
    scene_->addChild(form);
    form->setPosition(eng::Vec2(320, 480));
    // The place the form goes back to when the keyboard closes, set equal to its position so that
    // it starts at rest.
    form->setDestPos(eng::Vec2(320, 480));
    form->open();
    runSeconds(0.5);
    eng::ui::TextField* number = form->getCardNumberField();
    // Measured after the opening has finished and before any keyboard shows, so that it is the
    // field's height at rest.
    const float fieldY = number->convertToWorldSpace(eng::Vec2(0, 0)).y;
    struct Case {
        float keyboardAboveField;  // keyboard top minus the field's world y
        float moved;
    };
    for (const Case& c : {Case{100, 100}, Case{-100, 0}}) {
        SCOPED_TRACE(c.keyboardAboveField);
        form->setPosition(eng::Vec2(320, 480));
        // The form counts the keyboard's top as 8 above the reported height, so 8 is taken off
        // here. With a field at 500, the first case reports 592, and 592 + 8 - 500 moves the form
        // by 100; the second reports 392, which gives -100 and no move.
        DM::DeviceManager::getInstance()->setIMEHeight(static_cast<int>(fieldY + c.keyboardAboveField - 8));
        ASSERT_TRUE(number->attachWithIME());
        runSeconds(0.2);
        EXPECT_FLOAT_EQ(form->getPositionY(), 480 + c.moved);
        number->detachWithIME();
        runSeconds(0.2);
        EXPECT_FLOAT_EQ(form->getPositionY(), 480);
    }
    // The height is kept in a singleton, so it is cleared for the tests that follow.
    DM::DeviceManager::getInstance()->setIMEHeight(0);
}

TEST_F(PayDialogsTest, TypedCardTextStopsAtTheTypesLengthAndTheCursorFollowsIt) {
    Iap19PayUI* form = Iap19PayUI::create();
    scene_->addChild(form);
    form->open();
    runSeconds(0.5);
    eng::ui::TextField* password = form->getCardPasswordField();
    ASSERT_TRUE(password->attachWithIME());
    eng::Node* cursor = password->getChildByName("cursorName");
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->isVisible());
    const float start = cursor->getPositionX();
    // The text goes in as typed input and not through setString, since the limit under test is the
    // one on typing. Type 0 is selected, so the first 18 digits stay and the last four are
    // dropped.
    password->insertText("1234567890123456789012");  // 22 digits for an 18-digit password
    EXPECT_EQ(password->getString(), "123456789012345678");
    EXPECT_GT(cursor->getPositionX(), start);
    password->detachWithIME();
    EXPECT_FALSE(cursor->isVisible());

    // Another card type empties the shown text as well and puts the cursor back.
    auto* shown =
        dynamic_cast<RichTextUI*>(NodeHelper::GetChildByNameRecursion(password->getParent(), "cellName"));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->getElements().empty());
    ASSERT_TRUE(eng::ui::simulateClick(NodeHelper::find<eng::ui::CheckBox>(form->getRootWidget(), "item2")));
    EXPECT_TRUE(shown->getElements().empty());
    EXPECT_FLOAT_EQ(cursor->getPositionX(), Iap19PayUI::kCursorStartX);
}

TEST_F(PayDialogsTest, TheHallServicesReachTheFlagAndTheHallsEmbeddedShop) {
    // Cleared first so that the services called below can only be those that registerHallServices
    // puts in.
    ServiceRegistry::get().clear();
    HallServices& hall = ServiceRegistry::get().hall;
    registerHallServices();

    callService(hall.setNeedPayChannel, false);
    EXPECT_FALSE(PayManager::getInstance()->getNeedPayChannel());
    // The service gives the flag as a number, 0 or 1, where the manager gives a bool.
    EXPECT_EQ(callService(hall.getNeedPayChannel), 0);
    callService(hall.setNeedPayChannel, true);
    EXPECT_EQ(callService(hall.getNeedPayChannel), 1);

    // The bar's shop comes without its backdrop and holds the flag off while it is open.
    auto* mall = dynamic_cast<MallUI*>(callService(hall.createHallDialog, std::string("Panel_mall")));
    ASSERT_NE(mall, nullptr);
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(mall->getRootWidget(), "Panel_bg")->isVisible());
    // The shop from createMallUI keeps its backdrop, which shows that the embedded one hides it on
    // its own copy and not for every shop.
    auto* modal = dynamic_cast<MallUI*>(callService(hall.createMallUI));
    ASSERT_NE(modal, nullptr);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(modal->getRootWidget(), "Panel_bg")->isVisible());
    scene_->addChild(mall);
    mall->open();
    // The flag was set to true above, so the 0 comes from the open shop, and closing it must bring
    // back the 1 at once.
    EXPECT_EQ(callService(hall.getNeedPayChannel), 0);
    mall->close();
    EXPECT_EQ(callService(hall.getNeedPayChannel), 1);
    // A name the hall has no dialog for is logged and opens nothing.
    const size_t logged = platform::JavaHost::getInstance().logLines().size();
    EXPECT_EQ(callService(hall.createHallDialog, std::string("Panel_service")), nullptr);
    EXPECT_EQ(callService(hall.createHallDialog, std::string("")), nullptr);
    std::vector<std::string> lines;
    const auto log = platform::JavaHost::getInstance().logLines();
    for (size_t i = logged; i < log.size(); ++i) lines.push_back(log[i].text);
    EXPECT_EQ(lines, (std::vector<std::string>{"hall: no dialog named \"Panel_service\"",
                                               "hall: no dialog named \"\""}));
    // The registry is global, so the hall's services are taken out again before the next test.
    ServiceRegistry::get().clear();
}

// A list whose row template cannot be cloned shows no rows (none half-filled, no other row filled
// twice) and the dialog still opens.
TEST_F(PayDialogsTest, AListWhoseRowTemplateCannotBeClonedShowsNoRows) {
    struct Row {
        const char* dialog;
        const char* refusedName;
        std::function<int()> rows;  // builds the dialog and gives the rows its list holds
    } rows[] = {
        {"mall goods", "Panel_celldef",
         [this] {
             MallUI* mall = MallUI::create();
             if (!mall) return -1;
             scene_->addChild(mall);
             mall->open();
             runSeconds(1);
             eng::ui::ListView* list = coinList(mall);
             return list ? static_cast<int>(list->getItems().size()) : -1;
         }},
        {"general pay chooser", "payitem_default",
         [this] {
             // These plugins give two rows when cloning works, so a count of 0 comes from the
             // refusal and not from a lack of channels.
             setPlugins("alipay_wxpay_qqwallet");
             PayTypeSelectUi* chooser = PayTypeSelectUi::create();
             if (!chooser) return -1;
             scene_->addChild(chooser);
             chooser->updatePayItems(1);
             chooser->open();
             runSeconds(1);
             auto* list = NodeHelper::find<eng::ui::ListView>(chooser->getRootWidget(), "pay_items");
             return list ? static_cast<int>(list->getItems().size()) : -1;
         }},
        {"YSDK pay chooser", "Panel_def",
         [this] {
             // unionpay is platform 3, which has a button in this chooser, so at least one row
             // would be there if the template could be cloned.
             setPlugins("alipay_wxpay_unionpay");
             YSDKTypeSelectUi* chooser = YSDKTypeSelectUi::create();
             if (!chooser) return -1;
             scene_->addChild(chooser);
             chooser->updatePayItems(1);
             chooser->open();
             runSeconds(1);
             auto* list = NodeHelper::find<eng::ui::ListView>(chooser->getRootWidget(), "pay_items");
             return list ? static_cast<int>(list->getItems().size()) : -1;
         }},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.dialog);
        const std::string name = r.refusedName;
        // Set up before the dialog is built, because the rows may be cloned as early as create(),
        // and kept until the end of the loop's turn. Widgets with other names are still cloned as
        // usual.
        eng::test::RefusedClones refused([name](const eng::ui::Widget& w) { return w.getName() == name; });
        EXPECT_EQ(r.rows(), 0);
        // The log must name the template. That proves a clone was really asked for and refused,
        // which an empty list alone would not show.
        EXPECT_TRUE(refused.named(name))
            << (refused.lines().empty() ? "no log line" : refused.lines().front());
    }
}

}  // namespace
