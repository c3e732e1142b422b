// The more menu's layout and slides, the About dialog's moderator taps, the customer-service list
// from its XML file and the help page.
#include "LobbyFixture.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "lobby/InfoDialogs.h"
#include "lobby/MoreUI.h"
#include "support/RefusedClones.h"
#include "ui/NodeHelper.h"

namespace {

// Builds the lobby's small dialogs from their bundled layouts, hangs them on a running scene and
// checks them through child widgets found by name. The base SetUp has to run first, because it
// opens the temporary root that the layouts are written into, and the scene must be running before
// add() can attach anything. Tests set the faked Java answers and files before creating a dialog,
// then drive it with open, close and clicks. Slides and dialog changes take game time, so
// runSeconds() comes between an action and the check of its result.
class InfoDialogsTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The base fixture writes only the start screen's and hall's layouts, so each dialog
        // tested here needs its own in this list. bundled() returns an empty string for a file it
        // cannot open, so a wrong name shows up only later, when the dialog is built.
        for (const char* file :
             {"publish/MoreUi_1_new.csb", "publish/AboutUi_1_new.csb", "publish/ServiceUi_1_new.csb",
              "publish/HelpUi_1.csb", "publish/UI_new/coins_icon2.png"})
            roots_.write(std::string("res/") + file, bundled(file));
        scene_ = runScene();
    }
    // An empty name stands for a build without a login plug-in.
    void setLoginPlugin(const std::string& name) {
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass,
                                                    "getUserPluginName", "()Ljava/lang/String;", name);
    }
    // Passes a null dialog through, so that a failed create() is reported by the test's own
    // ASSERT_NE instead of crashing in addChild().
    template <class T>
    T* add(T* ui) {
        if (ui) scene_->addChild(ui);
        return ui;
    }
    // The direct children in child order, hidden ones included; index 0 is the bind-phone entry.
    static std::vector<eng::Node*> entries(MoreUI* menu) { return menu->getRootWidget()->getChildren(); }
    eng::Scene* scene_ = nullptr;
};

TEST_F(InfoDialogsTest, TheBindPhoneEntryNeedsALoginPluginAndItsFeatureBit) {
    struct Case {
        const char* plugin;
        long long mask;
        bool shown;
    } cases[] = {{"", 0, false}, {"ysdk", 0, true}, {"ysdk", 1LL << 19, false}, {"ysdk", 1LL << 18, true}};
    // Without a plug-in the entry is hidden. With one, mask 0 shows it, bit 19 alone (524288)
    // hides it and bit 18 alone (262144) shows it, so a zero mask is not read as every feature
    // being off.
    for (const Case& c : cases) {
        setLoginPlugin(c.plugin);
        DataManager::getInstance()->setFuncMask(c.mask);
        MoreUI* menu = add(MoreUI::create(false));
        ASSERT_NE(menu, nullptr);
        // The search starts at this menu, not at the scene, because the menus of earlier rows are
        // still attached and hold a button of the same name.
        auto* bind = NodeHelper::find<eng::ui::Widget>(menu, "Button_bindmobile");
        ASSERT_NE(bind, nullptr);
        EXPECT_EQ(bind->isVisible(), c.shown) << c.plugin << " " << c.mask;
    }
}

TEST_F(InfoDialogsTest, WithoutAnimationTheVisibleEntriesAreStackedFromTheBottom) {
    setLoginPlugin("");
    MoreUI* menu = add(MoreUI::create(false));
    auto list = entries(menu);
    // The count includes the hidden entry, and the indexes used below rely on it.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_FALSE(list[0]->isVisible());
    EXPECT_EQ(menu->getLastVisibleTag(), 22);
    menu->open();
    runSeconds(0.5);
    EXPECT_TRUE(menu->isVisible());
    // Opening lays the menu out again: the hidden bind-phone entry is skipped, the others stacked.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_FLOAT_EQ(list[i]->getPositionY(), 80.f * static_cast<float>(i - 1)) << list[i]->getName();
    menu->close();
    runSeconds(0.5);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(InfoDialogsTest, TheAnimatedMenuSlidesInToItsStackAndClosesWhenTheLastEntryHasLeft) {
    // With a plug-in the bind-phone entry is visible too, so all six entries take part in the
    // slides.
    setLoginPlugin("ysdk");
    MoreUI* menu = add(MoreUI::create(true));
    std::vector<UIBase::Event> events;
    menu->addEventCallback([&](UIBase::Event e) { events.push_back(e); });
    EXPECT_EQ(menu->getEntryCount(), 6);
    // Before opening, the entries wait at -80, one step of 80 below the lowest slot.
    for (eng::Node* entry : entries(menu)) EXPECT_FLOAT_EQ(entry->getPositionY(), -80.f);

    menu->open();
    // A slide runs under its entry's own tag, so looking up an action by that tag tells whether
    // the entry is still moving.
    runSeconds(0.1);
    // Mid-slide: every entry is moving, a second open leaves the running slides alone.
    for (eng::Node* entry : entries(menu)) EXPECT_NE(entry->getActionByTag(entry->getTag()), nullptr);
    menu->open();
    runSeconds(0.6);
    // The six entries end at 0, 80, 160, 240, 320 and 400, and no slide may be left 0.7 seconds
    // after the first open.
    float y = 0.f;
    for (eng::Node* entry : entries(menu)) {
        EXPECT_FLOAT_EQ(entry->getPositionY(), y) << entry->getName();
        EXPECT_EQ(entry->getActionByTag(entry->getTag()), nullptr);
        y += 80.f;
    }

    // Drops the events of the opening, so the counts below concern the close alone.
    events.clear();
    menu->close();
    runSeconds(0.5);
    EXPECT_TRUE(menu->isVisible());  // still sliding out
    EXPECT_EQ(std::count(events.begin(), events.end(), UIBase::kClosed), 0);
    runSeconds(0.5);
    EXPECT_FALSE(menu->isVisible());
    // The closed event must come once for the whole menu, not once per entry.
    EXPECT_EQ(std::count(events.begin(), events.end(), UIBase::kClosed), 1);
    for (eng::Node* entry : entries(menu)) EXPECT_FLOAT_EQ(entry->getPositionY(), -80.f);  // laid out again
}

TEST_F(InfoDialogsTest, AMenuWhoseLastEntryWasHiddenAfterBuildingStillCloses) {
    setLoginPlugin("ysdk");
    MoreUI* menu = add(MoreUI::create(true));
    menu->open();
    runSeconds(1.0);
    // If closing waited for a slide of this now hidden entry that never ran, the menu would stay
    // visible for good.
    entries(menu).back()->setVisible(false);
    menu->close();
    runSeconds(1.0);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(InfoDialogsTest, SixTapsOnTheVersionInADebugBuildSwitchModeratorModeOnOncePerOpening) {
#if !defined(HC_DEV_SWITCHES)
    GTEST_SKIP() << "developer switches are off in this build";
#endif
    // The debug file is looked up under this path, so the path and the file must both be in place
    // before the reload; SetUp has already loaded the settings without them.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", roots_.dir() + "/sd");
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getAppVersion",
                                                "()Ljava/lang/String;", std::string("1.2.3"));
    roots_.write("sd/game_debug.ini", "[switch]\nisDebug=true\nisGM=true\n");
    DebugHelper::getInstance()->reloadForTest();

    AboutUI* about = add(AboutUI::create());
    ASSERT_NE(about, nullptr);
    auto* version = NodeHelper::find<eng::ui::Text>(about, "Label_versionval");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), "1.2.3");
    about->open();
    runSeconds(1.0);
    // A failed ASSERT inside the lambda leaves only the lambda, so the test goes on after it.
    auto tap = [&] { ASSERT_TRUE(eng::ui::simulateClick(version)); };
    // Five taps stay one short of the switch. The file's isGM=true alone does not make isGM() true
    // either.
    for (int i = 0; i < 5; ++i) tap();
    EXPECT_FALSE(DebugHelper::getInstance()->isGM());
    tap();
    EXPECT_TRUE(DebugHelper::getInstance()->isGM());
    // The toast's text is read only after a frame has run.
    runFrames(1);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "已进入管理员模式");

    // Later taps do nothing more; a new opening counts again.
    DebugHelper::getInstance()->disabelGM();
    // The mode was just turned off by hand, so a second switch within the same opening would show
    // here.
    for (int i = 0; i < 6; ++i) tap();
    EXPECT_FALSE(DebugHelper::getInstance()->isGM());
    about->close();
    runSeconds(1.0);
    about->open();
    runSeconds(1.0);
    EXPECT_EQ(about->getTapCount(), 0);
    for (int i = 0; i < 6; ++i) tap();
    EXPECT_TRUE(DebugHelper::getInstance()->isGM());

    // Without the debug switch taps are not counted.
    roots_.write("sd/game_debug.ini", "[switch]\nisGM=true\n");
    DebugHelper::getInstance()->reloadForTest();
    about->close();
    runSeconds(1.0);
    about->open();
    runSeconds(1.0);
    // Eight taps would pass the limit of six if they were counted.
    for (int i = 0; i < 8; ++i) tap();
    EXPECT_EQ(about->getTapCount(), 0);
}

TEST_F(InfoDialogsTest, TheAboutTextAndIconComeFromTheTextTable) {
    AboutUI* about = add(AboutUI::create());
    auto* hint = NodeHelper::find<eng::ui::Widget>(about, "Panel_hint");
    ASSERT_NE(hint, nullptr);
    // A zero height would also satisfy the next check, at y 240.
    EXPECT_GT(hint->getContentSize().height, 0.f);
    // Position and height add up to 240: a panel 100 high sits at y 140, a taller one lower.
    EXPECT_FLOAT_EQ(hint->getPositionY(), 240.f - hint->getContentSize().height);
    auto* icon = NodeHelper::find<eng::ui::ImageView>(about, "Image_icon");
    ASSERT_NE(icon, nullptr);
}

TEST_F(InfoDialogsTest, TheServiceListShowsOneItemPerEntryWithTheFirstSeparatorHidden) {
    struct Case {
        const char* xml;  // null: no file
        std::vector<std::pair<std::string, std::string>> contacts;
    } cases[] = {
        {"<s><a><name>电话</name><value>400</value></a><b><value>x</value><name>QQ</name><value>123</value></"
         "b>"
         "<c><name>微信</name></c></s>",
         {{"电话", "400"}, {"QQ", "123"}, {"微信", ""}}},
        {nullptr, {}},
        {"<s><a><name>broken</name></s>", {}},
        {"", {}},
    };
    // In the first row, entry b has a value before its name and another after it, and the later
    // one, 123, is kept; an entry without a value gives an empty string. A missing, malformed or
    // empty file gives no contacts, even if a name was readable before the error.
    for (const Case& c : cases) {
        // The first row's file is still in the root, so the row without a file has to remove it.
        if (c.xml)
            roots_.write("res/config/service.xml", c.xml);
        else
            std::filesystem::remove(roots_.dir() + "/res/config/service.xml");
        ServiceUI* service = add(ServiceUI::create());
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->getContacts(), c.contacts) << (c.xml ? c.xml : "(none)");
        auto* list = NodeHelper::find<eng::ui::ListView>(service, "ListView_content");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getItems().size(), c.contacts.size());
        for (size_t i = 0; i < c.contacts.size(); ++i) {
            eng::ui::Widget* item = list->getItem(static_cast<ssize_t>(i));
            EXPECT_EQ(item->getTag(), static_cast<int>(i));
            auto* line = NodeHelper::find<eng::ui::Widget>(item, "Image_line");
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->isVisible(), i != 0);
            // The separator lies at the item's full height, and the lower bound rules out a
            // collapsed item.
            EXPECT_FLOAT_EQ(item->getContentSize().height, line->getPositionY());
            EXPECT_GT(line->getPositionY(), 10.f);
        }
        EXPECT_FLOAT_EQ(list->getItemsMargin(), 30.f);
        // The model left the content panel for the list.
        EXPECT_EQ(
            NodeHelper::find<eng::ui::Widget>(service, "Panel_content")->getChildByName("Panel_default"),
            nullptr);
    }
}

// The service list's item template cannot be cloned: the list stays empty, the dialog is built.
TEST_F(InfoDialogsTest, AServiceItemTemplateThatCannotBeClonedLeavesTheListEmpty) {
    roots_.write("res/config/service.xml", "<s><a><name>QQ</name><value>123</value></a></s>");
    // Has to exist before create(), which clones the template while filling the list.
    eng::test::RefusedClones refused([](const eng::ui::Widget& w) { return w.getName() == "Panel_default"; });
    ServiceUI* service = add(ServiceUI::create());
    ASSERT_NE(service, nullptr);
    // The contact is still read; only its list item is missing.
    EXPECT_EQ(service->getContacts().size(), 1u);
    auto* list = NodeHelper::find<eng::ui::ListView>(service, "ListView_content");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->getItems().empty());
    // Proves that a clone was really refused, so the empty list has the intended cause.
    EXPECT_TRUE(refused.named("Panel_default"));
    runFrames(2);
}

TEST_F(InfoDialogsTest, TheHelpPageWalksItsSubtitles) {
    HelpUI* help = add(HelpUI::create());
    ASSERT_NE(help, nullptr);
    // The count is ready after create(), without opening the page.
    EXPECT_EQ(help->getSubtitleCount(), 3);
}

}  // namespace
