// The room lists and the rules panel: room buttons' warps, private rooms behind the VIP threshold
// and the function switch, password and room number checks, and the rules built from an XML file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/StringHelper.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/table/TableDialogs.h"
#include "support/LinkCapture.h"
#include "ui/NodeHelper.h"

namespace {

// Dialogs are driven against a captured link: a click or submit leaves packets behind, which
// warps() narrows to command 204, and a refusal leaves text in the toast singleton, which toasts()
// reads. The last test goes the other way, injecting incoming packets and reading the labels they
// change. Resources and texts must be in place before a dialog is created, and a scene must be
// running because list() attaches to it. VIP level and function mask live in a singleton shared by
// the tests, so they are zeroed on both sides of each one.
class TableDialogsTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        std::filesystem::copy(std::string(HC_RES_DIR) + "/publish", dir_ + "res/publish",
                              std::filesystem::copy_options::recursive);
        for (const char* file : {"String_new.csv", "zjhelper.xml", "HBHelper.xml"})
            copyBundled(std::string("config/") + file);
        // The texts are dropped and read again only after String_new.csv has been copied; loading
        // earlier would leave the tip lookups without their table.
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        DataManager::getInstance()->setVipLv(0);
        DataManager::getInstance()->setFuncMask(0);
        runScene();
    }
    // The shared values are put back while the base fixture is still up, so a test that ends early
    // on a failed assertion does not pass its VIP level on.
    void TearDown() override {
        DataManager::getInstance()->setVipLv(0);
        DataManager::getInstance()->setFuncMask(0);
        LinkCaptureFixture::TearDown();
    }
    // The running scene takes the new list as a child, so the returned pointer is borrowed. Each
    // call adds another list and leaves earlier ones attached.
    ThreeCardsSessionUI* list() {
        ThreeCardsSessionUI* ui = ThreeCardsSessionUI::create();
        EXPECT_NE(ui, nullptr);
        director()->getRunningScene()->addChild(ui);
        return ui;
    }
    // Fields are copied out of the packet, so a result does not depend on the packet list it came
    // from. The number in value is the packet's value2.
    struct Warp {
        int map, value;
        std::string text;
    };
    // Packets with other commands are dropped. A call yields what was sent since the previous one:
    // the join loop below expects one warp per accepted case, not a running total, so calling this
    // twice for one action loses the result.
    std::vector<Warp> warps() {
        std::vector<Warp> out;
        for (auto& p : sentPackets())
            if (p->cmd == 204) {
                const auto& w = p->Body<CSProto::CMD_WARPCS>();
                // The view can carry terminating zeros, which would make it unequal to a plain
                // "246810"; they are stripped from the end.
                std::string text(w.text3.View());
                while (!text.empty() && text.back() == '\0') text.pop_back();
                out.push_back({w.mapId, w.value2, text});
            }
        return out;
    }
    // The toast on display comes first and the waiting ones follow in queue order, so front() is
    // the message the player sees first.
    static std::vector<std::string> toasts() {
        std::vector<std::string> out;
        ToastUI* t = ToastUI::getInstance();
        if (!t->getShownText().empty()) out.push_back(t->getShownText());
        for (const auto& m : t->getQueue()) out.push_back(m.text);
        return out;
    }
    // A fatal assertion returns only from this helper, not from the calling test, and it requires
    // the void return type.
    static void type(ThreeCardsSessionUI* ui, const char* field, const std::string& text) {
        auto* f = dynamic_cast<eng::ui::TextField*>(ui->findNode(field));
        ASSERT_NE(f, nullptr) << field;
        f->setString(text);
    }
};

TEST_F(TableDialogsTest, ARoomButtonWarpsToItsMapAndShowsTheEnteringNoticeForFiveSeconds) {
    ThreeCardsSessionUI* ui = list();
    // Tag 702 is both the button's tag and the map number expected in the warp. The search starts
    // inside the private panel, so a button with that tag elsewhere is not picked.
    auto* room = dynamic_cast<eng::ui::Widget*>(
        NodeHelper::GetChildByTagRecursion(ui->findNode("Panel_session_private"), 702));
    ASSERT_NE(room, nullptr);
    ui->open();
    runFrames(2);
    ASSERT_TRUE(eng::ui::simulateClick(room));
    auto sent = warps();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].map, 702);
    EXPECT_TRUE(ui->findNode("Panel_loadingalert")->isVisible());
    // 5.05 s in steps of 0.05 is 101 frames, one step past the five seconds, so rounding in the
    // summed time cannot leave the notice up.
    runSeconds(5.05, 0.05f);
    EXPECT_FALSE(ui->findNode("Panel_loadingalert")->isVisible());
}

TEST_F(TableDialogsTest, PrivateRoomsOpenFromTheVipThresholdAndHideWhenSwitchedOff) {
    // The threshold of 3 is written and reloaded before the list exists, so the list works with it
    // from the start.
    writeFile("res/config/Config.csv", "max_toast_num,5\nzjh_private_lv,3\n");
    GameConfig::getInstance()->reloadCfg();
    ThreeCardsSessionUI* ui = list();
    EXPECT_TRUE(ui->findNode("Panel_session_private")->isVisible());
    EXPECT_FALSE(ui->findNode("Panel_session")->isVisible());
    // Level 2 is just below the threshold of 3: pressing 704 must neither open the private panel
    // nor send a warp.
    DataManager::getInstance()->setVipLv(2);
    ui->pressRoom(704);
    EXPECT_FALSE(ui->findNode("Panel_private_main")->isVisible());
    EXPECT_TRUE(warps().empty());
    DataManager::getInstance()->setVipLv(3);
    if (DataManager::getInstance()->getVip() == 3) {
        ui->pressRoom(704);
        EXPECT_TRUE(ui->findNode("Panel_private_main")->isVisible());
    }
    // Bit 39 of the mask switches the private rooms off. The literal has to be 64 bits wide, since
    // a 32-bit int cannot be shifted that far. A fresh list is built afterwards, and the check is
    // made on that one.
    DataManager::getInstance()->setFuncMask(1LL << 39);
    ThreeCardsSessionUI* off = list();
    EXPECT_FALSE(off->findNode("Panel_session_private")->isVisible());
    EXPECT_TRUE(off->findNode("Panel_session")->isVisible());
}

TEST_F(TableDialogsTest, PasswordsAreSixDigitsAndRoomNumbersFitSixteenBits) {
    ThreeCardsSessionUI* ui = list();
    // The two keys differ only by a trailing 1: the plain one is the password tip, the other the
    // room number tip. Swapping them would make the join cases fail.
    const std::string pwdTip = GameText::getInstance()->getText("zjh_createroom_pwd_tips");
    const std::string roomTip = GameText::getInstance()->getText("zjh_createroom_pwd_tips1");
    // (The field itself stops at six characters.)
    for (const char* bad : {"12345", "12a456", "12 456", ""}) {
        // The panel is reopened for each attempt. The bad inputs are one digit short, a letter, a
        // space in a six-character text, and nothing at all.
        ui->openSubUi(ThreeCardsSessionUI::kPrivateCreate);
        type(ui, "TextField_input", bad);
        ui->submitCreate();
        EXPECT_TRUE(warps().empty()) << bad;
    }
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().front(), pwdTip);
    ToastUI::resetForTest();
    ui->openSubUi(ThreeCardsSessionUI::kPrivateCreate);
    type(ui, "TextField_input", "246810");
    ui->submitCreate();
    auto sent = warps();
    ASSERT_EQ(sent.size(), 1u);
    // Creating a room warps to map 704 with value 0 and the password as text; joining uses the
    // same text field but puts the room number in the value.
    EXPECT_EQ(sent[0].map, 704);
    EXPECT_EQ(sent[0].value, 0);
    EXPECT_EQ(sent[0].text, "246810");

    // The value is compared only when a packet is expected and the tip only when none is, so the
    // other member is filler in each row.
    struct Join {
        const char* room;
        const char* pwd;
        bool sent;
        int value;
        std::string tip;
    };
    // The limit is on the number, not its length. 65535 sets all sixteen bits and reads back from
    // the packet as -1; 65536 and 65537 need a seventeenth bit and are refused, where cutting
    // 65537 down would have led to room 1. Room 123 with a five-digit password gets the password
    // tip, so the room number had passed its own check.
    const Join cases[] = {
        {"", "123456", false, 0, roomTip},
        {"12x", "123456", false, 0, roomTip},
        {"65537", "123456", false, 0, roomTip},
        {"123", "12345", false, 0, pwdTip},
        {"65535", "654321", true, -1, ""},
        {"321", "654321", true, 321, ""},
        // Leading zeros: only the value counts.
        {"012345", "654321", true, 12345, ""},
        {"00065535", "654321", true, -1, ""},
        {"0065536", "123456", false, 0, roomTip},
        {"000", "654321", true, 0, ""},
    };
    for (const Join& c : cases) {
        // Without this, front() could still be the tip of an earlier refused case.
        ToastUI::resetForTest();
        ui->openSubUi(ThreeCardsSessionUI::kPrivateJoin);
        type(ui, "TextField_roomid", c.room);
        type(ui, "TextField_roompwd", c.pwd);
        ui->submitJoin();
        auto w = warps();
        // Being fatal, this check also guards the w[0] reads below.
        ASSERT_EQ(w.size(), c.sent ? 1u : 0u) << c.room;
        if (c.sent) {
            EXPECT_EQ(w[0].value, c.value);
            EXPECT_EQ(w[0].text, c.pwd);
        } else {
            ASSERT_FALSE(toasts().empty());
            EXPECT_EQ(toasts().front(), c.tip) << c.room;
        }
    }
}

TEST_F(TableDialogsTest, TheRulesPanelBuildsItsSectionsFromTheXmlFile) {
    ZJHelperUI probe;
    // Sections come from the root's children whatever their tags are called, here a, b and c. The
    // doubled backslash puts a literal backslash and n into the XML, which the parser turns into a
    // line break: "x\ny".
    probe.parseText(
        "<rules><a><title fontSize=\"30\">One</title><contents fontSize=\"20\"><content>x\\ny</content>"
        "<content>z</content></contents></a><b><title>Two</title><contents><content>w</content></contents></"
        "b>"
        "<c><title fontSize=\"-4\">Three</title></c></rules>");
    const auto& s = probe.getSections();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].title, "One");
    EXPECT_EQ(s[0].titleFontSize, 30);
    EXPECT_EQ(s[0].contentsFontSize, 20);
    EXPECT_EQ(s[0].contents, (std::vector<std::string>{"x\ny", "z"}));
    // A title without a size and one with -4 both fall back to 24, while contents without a size
    // stay at 0.
    EXPECT_EQ(s[1].titleFontSize, 24);
    EXPECT_EQ(s[1].contentsFontSize, 0);
    EXPECT_EQ(s[2].titleFontSize, 24);
    EXPECT_TRUE(s[2].contents.empty());
    // Unclosed tags yield no sections at all, not a partly built one.
    ZJHelperUI broken;
    broken.parseText("<rules><a><title>");
    EXPECT_TRUE(broken.getSections().empty());

    ZJHelperUI* panel = ZJHelperUI::create(1, true, true);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getSections().size(), 3u);
    auto* items = dynamic_cast<eng::ui::ListView*>(
        NodeHelper::GetChildByNameRecursion(panel->getRootWidget(), "ListView_item"));
    ASSERT_NE(items, nullptr);
    // The list view holds one item per section, and the item's contents panel holds one child per
    // paragraph.
    ASSERT_EQ(items->getItems().size(), 3u);
    eng::Node* first = items->getItems()[0];
    eng::Node* contents = NodeHelper::GetChildByNameRecursion(first, "Panel_contents");
    ASSERT_EQ(contents->getChildrenCount(), 3u);
    // Only the last paragraph loses its bottom line.
    EXPECT_NE(contents->getChildren()[0]->getChildByName("Image_linebottom"), nullptr);
    EXPECT_EQ(contents->getChildren()[2]->getChildByName("Image_linebottom"), nullptr);
    EXPECT_NE(contents->getChildren()[0]->getChildByName("Label_content"), nullptr);
    // The bull-fight rules (type 2) have their own layout and file, built the same way.
    ZJHelperUI* bull = ZJHelperUI::create(2, false, true);
    ASSERT_NE(bull, nullptr);
    ASSERT_NE(bull->getRootWidget(), nullptr);
    ASSERT_EQ(bull->getSections().size(), 3u);
    EXPECT_EQ(bull->getSections()[2].titleFontSize, 24);
    auto* bullItems = dynamic_cast<eng::ui::ListView*>(
        NodeHelper::GetChildByNameRecursion(bull->getRootWidget(), "ListView_item"));
    ASSERT_NE(bullItems, nullptr);
    EXPECT_EQ(bullItems->getItems().size(), 3u);
    // This panel was created with false as the second argument, and its mask is hidden.
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(bull->getRootWidget(), "Panel_mask")->isVisible());
    // A panel of another type has no layout and no sections.
    ZJHelperUI* other = ZJHelperUI::create(5, true, true);
    // An unknown type still gives an object, so a null check alone does not tell a caller that the
    // panel is empty.
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->getSections().empty());

    // Closing inside the room list's host hides the host.
    ThreeCardsSessionUI* ui = list();
    // The helper is placed in the host under the name passed here, which is how it is found again
    // below.
    ui->initSubUI("Panel_helper", ThreeCardsSessionUI::kHelper);
    eng::Node* host = ui->findNode("Panel_jhsubui");
    ASSERT_TRUE(host->isVisible());
    auto* helper = dynamic_cast<ZJHelperUI*>(host->getChildByName("Panel_helper"));
    ASSERT_NE(helper, nullptr);
    helper->close();
    EXPECT_FALSE(host->isVisible());
    ui->initSubUI("Panel_helper", ThreeCardsSessionUI::kHelper);
    // Opening again gives the same object: close() leaves the helper attached to the hidden host,
    // and initSubUI reuses it instead of building a second one.
    EXPECT_EQ(host->getChildByName("Panel_helper"), helper);
}

TEST_F(TableDialogsTest, TheRulesPanelMovesItsBodyAndNothingElse) {
    ZJHelperUI* panel = ZJHelperUI::create(1, true, true);
    ASSERT_NE(panel, nullptr);
    eng::Node* body = NodeHelper::GetChildByNameRecursion(panel->getRootWidget(), "Panel_content");
    eng::Node* mask = NodeHelper::GetChildByNameRecursion(panel->getRootWidget(), "Panel_mask");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(mask, nullptr);
    const eng::Vec2 maskAt = mask->getPosition();
    const eng::Vec2 panelAt = panel->getPosition();
    // The position is absolute, not an offset: after (30, -45), moving to (0, 0) must end at
    // exactly (0, 0).
    for (const eng::Vec2& to : {eng::Vec2(30, -45), eng::Vec2(0, 0), eng::Vec2(-600, 900)}) {
        panel->setInnerPosition(to);
        EXPECT_EQ(body->getPosition(), to);
        EXPECT_EQ(mask->getPosition(), maskAt);
        EXPECT_EQ(panel->getPosition(), panelAt);
    }
    // A panel without a layout has nothing to move.
    ZJHelperUI* other = ZJHelperUI::create(5, true, true);
    ASSERT_NE(other, nullptr);
    // There is nothing to compare here; the call only has to return without touching a missing
    // body.
    other->setInnerPosition(eng::Vec2(1, 2));
}

}  // namespace

namespace {

// The room lists follow the player: coins and VIP level (302, own object only) and the name (919).
TEST_F(TableDialogsTest, BothRoomListsFollowTheOwnCoinsVipAndName) {
    DataManager::getInstance()->setObjId(4242);
    // Both dialogs are reached through their common base, so one loop serves both; the three
    // strings are the node names in each layout.
    struct Labels {
        const char* name;
        std::function<UIBase*()> make;
        const char *coins, *vip, *nick;
    };
    const Labels lists[] = {
        {"three-card list", [] { return static_cast<UIBase*>(ThreeCardsSessionUI::create()); }, "Label_coin",
         "AtlasLabel_vip", "Label_name"},
        {"golden-miner list", [] { return static_cast<UIBase*>(GoldenMinerSessionUI::create()); },
         "Label_minecoin", "AtlasLabel_minevip", "Label_minename"},
    };
    for (const Labels& l : lists) {
        SCOPED_TRACE(l.name);
        UIBase* ui = l.make();
        ASSERT_NE(ui, nullptr);
        director()->getRunningScene()->addChild(ui);
        auto text = [ui](const char* name) {
            eng::Node* node = NodeHelper::GetChildByNameRecursion(ui->getRootWidget(), name);
            if (auto* t = dynamic_cast<eng::ui::Text*>(node)) return t->getString();
            if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node)) return a->getString();
            return std::string("<none>");
        };
        // Attribute 2 carries the coins and 7 the VIP level. The zeroed packet starts with count
        // 0, so each count++ gives the free slot and then the new length.
        auto attributes = [this](uint32_t who, long long coins, int vip) {
            CSProto::packs p{};
            p.cmd = 302;
            auto& body = p.Body<CSProto::CMD_ATT_CHANGESC>();
            body.objId = who;
            body.attributes.items[body.attributes.count++] = {2, coins};
            body.attributes.items[body.attributes.count++] = {7, vip};
            inject(p);
        };
        attributes(4242, 123456, 6);
        EXPECT_EQ(text(l.coins), StringHelper::Lltoa(123456, true, true));
        EXPECT_EQ(text(l.vip), "6");
        // The foreign packet says level 1, so a list that ignored the object id would show "1"
        // here.
        attributes(999, 5, 1);  // another player's
        EXPECT_EQ(text(l.vip), "6");
        CSProto::packs nick{};
        nick.cmd = 919;
        nick.Body<CSProto::CMD_MODIFY_NICKSC>().nick.Assign("Renamed");
        inject(nick);
        EXPECT_EQ(text(l.nick), "Renamed");
        // The tested list leaves the scene and a frame passes before the next one is built.
        ui->removeFromParent();
        runFrames(1);
    }
    // The fixture does not reset the object id, so the test puts it back itself.
    DataManager::getInstance()->setObjId(0);
}

}  // namespace
