// The fishing scene's panels on their shipped layouts: tip box, exit confirmation, help pages, side
// menu, keyboard and gift panel, torpedo panel and quick bar, driven through their widgets' touch
// phases on the fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FishingFixture.h"
#include "engine/Armature.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "fishing/ui/UiPanels.h"
#include "fishing/ui/UiTorpedo.h"

namespace fishing::test {
namespace {

using Touch = eng::ui::Widget::TouchEventType;

// What the panels told their listener, in order.
struct Recorder : UiSideMenuListener, UiExitListener, UiGiveListener, UiLeiListener, UiUserLeiListener {
    // One entry per call, written as a verb and its arguments with spaces between. Tests compare
    // the whole vector, so a call in the wrong order or one too many fails as well as a missing
    // one.
    std::vector<std::string> calls;
    // Indexed by torpedo kind. The kinds run from 1 to 5, so index 0 is a filler; kind 1 starts
    // with two pieces, kind 3 with one and the others with none.
    int stock[6] = {0, 2, 0, 1, 0, 0};
    void showHelp() override { calls.push_back("help"); }
    void showDaoju() override { calls.push_back("daoju"); }
    void showExit() override { calls.push_back("exit"); }
    void onExitGame() override { calls.push_back("leave"); }
    void onGive(const std::string& id, int kind, int count) override {
        calls.push_back("give " + id + " " + std::to_string(kind) + " " + std::to_string(count));
    }
    void showTip(const char* text) override { calls.push_back(std::string("tip ") + text); }
    // Not recorded, so a panel may ask for the stock as often as it likes without upsetting the
    // expected call lists. The kind is used as an index as it stands and must lie in 0 to 5.
    int getKucun(int kind) override { return stock[kind]; }
    void showGiveUi(int kind) override { calls.push_back("giveUi " + std::to_string(kind)); }
    void buyYuLei(int kind) override { calls.push_back("buy " + std::to_string(kind)); }
    // The stock is returned either way; the tip entry needs both an empty stock and showTip. A
    // silent query therefore leaves no trace in the calls.
    int checkYuLeiKucun(int kind, bool showTip) override {
        if (stock[kind] == 0 && showTip) calls.push_back("noTorpedo");
        return stock[kind];
    }
    // A request is written as "ask" and a plain shot as "play": kind 1, request true, seat 0 and
    // amount 0 give "shoot 1 ask 0 0".
    void shootYuLei(int kind, bool request, int seat, long long amount) override {
        calls.push_back("shoot " + std::to_string(kind) + (request ? " ask " : " play ") +
                        std::to_string(seat) + " " + std::to_string(amount));
    }
};

// Each test builds its panel as a local on a named node of the side layout and passes it &rec.
// Locals die before the fixture's members, so the recorder outlives the panel that points to it.
class UiPanelsTest : public FishingFixture {
protected:
    void SetUp() override {
        FishingFixture::SetUp();
        // The positions expected in the tests belong to this portrait size: 225 is half the width
        // of 450 and 400 is half the height of 800.
        director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
        scene = runScene();
        eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "res/new2016/YuLeiAnimationLeft/YuLeiAnimationLeft.csb");
        side = eng::ui::LayoutReader::getInstance()->widgetFromFile("res/new2016/SideUi/SideUi.ExportJson");
        // A fatal failure here ends this SetUp and keeps the test body from running, so the tests
        // can use the side layout without checking it again.
        ASSERT_NE(side, nullptr);
        scene->addChild(side);
    }
    eng::Node* node(const char* name) { return side->getChildByName(name); }
    static eng::ui::Widget* widget(eng::Node* root, const std::string& name) {
        return fishing_ui::findWidget(root, name);
    }
    // A full press and release, sent straight to the widget's touch handling. It doesn't ask
    // whether the widget can be seen, which lets tests press buttons of a panel that has just been
    // hidden. The assert leaves this helper and not the calling test.
    static void tap(eng::ui::Widget* w) {
        ASSERT_NE(w, nullptr);
        w->runTouchPhase(Touch::BEGAN);
        w->runTouchPhase(Touch::ENDED);
    }
    eng::Scene* scene = nullptr;
    eng::ui::Widget* side = nullptr;
    Recorder rec;
};

// The box holds one action at a time. Showing a new text replaces it, the confirming button runs
// it and uses it up, and the close button throws it away.
TEST_F(UiPanelsTest, TipBoxRunsOnlyTheLatestActionAndCloseDropsIt) {
    UiTip tip(node("tip_bg"));
    eng::Node* root = node("tip_bg");
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(root->getPosition(), eng::Vec2(-400, 225));

    std::vector<std::string> ran;
    tip.showUi(true, nullptr, 0, [&] { ran.push_back("null"); });  // no text: nothing at all
    EXPECT_FALSE(root->isVisible());

    // The second argument picks the button: 1 shows "btn_buy" and 0 shows "btn_sure", with the
    // other one hidden.
    tip.showUi(true, "first", 1, [&] { ran.push_back("first"); });
    EXPECT_TRUE(widget(root, "btn_buy")->isVisible());
    EXPECT_FALSE(widget(root, "btn_sure")->isVisible());
    // Shown over the first text without closing it. The first action is replaced here, so the
    // later release runs "second" and nothing else.
    tip.showUi(true, "second", 0, [&] { ran.push_back("second"); });
    EXPECT_EQ(tip.getText(), "second");
    EXPECT_FALSE(widget(root, "btn_buy")->isVisible());
    EXPECT_TRUE(widget(root, "btn_sure")->isVisible());
    widget(root, "btn_sure")->runTouchPhase(Touch::BEGAN);  // a press alone does nothing
    EXPECT_TRUE(root->isVisible());
    widget(root, "btn_sure")->runTouchPhase(Touch::ENDED);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_FALSE(root->isVisible());
    tap(widget(root, "btn_sure"));  // the action was used up
    EXPECT_EQ(ran.size(), 1u);

    tip.showUi(true, "third", 0, [&] { ran.push_back("third"); });
    tap(widget(root, "btn_close"));
    EXPECT_FALSE(root->isVisible());
    // The box is hidden, but its button still takes the touch. If closing left the action in
    // place, "third" would be added to the list here.
    tap(widget(root, "btn_sure"));
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

// Hiding and leaving hang on different phases: the press hides the panel, and the release on
// "Button_Sure" reports the exit. That release must still be handled although the panel is hidden
// by then.
TEST_F(UiPanelsTest, ExitHidesOnAnyPressAndLeavesOnlyOnARelease) {
    UiExit exitPanel(node("exit"), &rec);
    eng::Node* root = node("exit");
    struct Row {
        const char* button;
        // The first phase is run apart from the rest so that the panel can be checked right after
        // it; a row therefore needs at least one phase.
        std::vector<Touch> phases;
        bool leaves;
    };
    const Row rows[] = {
        {"Button_Cancel", {Touch::BEGAN}, false},
        {"Button_Sure", {Touch::BEGAN, Touch::MOVED, Touch::CANCELED}, false},  // slid off
        {"Button_Sure", {Touch::BEGAN, Touch::ENDED}, true},
        {"Button_Cancel", {Touch::BEGAN, Touch::ENDED}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // The rows share one panel and one recorder. Clearing the calls and showing the panel
        // again keeps the "leave" of the third row out of the fourth.
        rec.calls.clear();
        exitPanel.showUi(true);
        widget(root, row.button)->runTouchPhase(row.phases.front());
        EXPECT_FALSE(root->isVisible());
        for (size_t i = 1; i < row.phases.size(); ++i) widget(root, row.button)->runTouchPhase(row.phases[i]);
        EXPECT_EQ(rec.calls, row.leaves ? std::vector<std::string>{"leave"} : std::vector<std::string>{});
    }
}

TEST_F(UiPanelsTest, HelpTurnsWithinItsPages) {
    UiHelp help(node("help"));
    auto* page = dynamic_cast<eng::ui::PageView*>(widget(node("help"), "page"));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getPages().size(), 3u);
    // On page 0 there is nothing to the left, so the index must stay at 0 and not wrap round to 2.
    tap(widget(node("help"), "Button_Left"));
    runSeconds(0.5);
    EXPECT_EQ(page->getCurrentPageIndex(), 0);
    // Three turns on three pages: the index goes 0, 1, 2 and then stays at 2. The half second
    // after each tap gives the page view time to finish a turn.
    for (int i = 0; i < 3; ++i) {
        tap(widget(node("help"), "Button_Right"));
        runSeconds(0.5);
    }
    EXPECT_EQ(page->getCurrentPageIndex(), 2);
    // Shown first, so that the hidden state checked below is the work of the close button.
    help.showUi(true);
    tap(widget(node("help"), "Button_Close"));
    EXPECT_FALSE(node("help")->isVisible());
}

// The menu starts open, and its timer is checked from both sides: still open after 4.9 seconds,
// closed after 5.1. Closing moves the root from x -45 to 27 and swaps the open and close buttons.
TEST_F(UiPanelsTest, SideMenuClosesItselfOnceAfterFiveSeconds) {
    UiSideMenu menu(node("bg"), &rec);
    eng::Node* root = node("bg");
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getPosition(), eng::Vec2(-45, 225));  // portrait, open
    EXPECT_EQ(widget(root, "btn_open")->getScaleX(), -1.f);
    EXPECT_EQ(widget(root, "btn_daoju")->getPositionX(), 68.f);
    runSeconds(4.9);
    EXPECT_TRUE(menu.isOpen());
    runSeconds(0.2);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(root->getPosition(), eng::Vec2(27, 225));
    EXPECT_TRUE(widget(root, "btn_open")->isVisible());
    EXPECT_FALSE(widget(root, "btn_close")->isVisible());
    tap(widget(root, "btn_open"));
    // More than twice the automatic delay, so a timer started again by the reopening would have
    // closed the menu by now.
    runSeconds(11);  // later openings stay
    EXPECT_TRUE(menu.isOpen());

    // The entries tell the listener, then close the menu; "btn_setup" opens the help.
    for (const char* entry : {"btn_daoju", "btn_exit", "btn_setup"}) {
        // An entry closes the menu, so each round opens it again. In the first round it is already
        // open, and one more tap on "btn_open" must do no harm.
        tap(widget(root, "btn_open"));
        tap(widget(root, entry));
        EXPECT_FALSE(menu.isOpen());
    }
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"daoju", "exit", "help"}));
}

// The first automatic close would fall due at five seconds. The menu is closed and reopened after
// one second, so a timer left running would shut the reopened menu about four seconds later.
TEST_F(UiPanelsTest, SideMenuClosedByHandCancelsTheAutoClose) {
    UiSideMenu menu(node("bg"), &rec);
    runSeconds(1);
    tap(widget(node("bg"), "btn_close"));
    tap(widget(node("bg"), "btn_open"));
    runSeconds(10);
    EXPECT_TRUE(menu.isOpen());
}

TEST_F(UiPanelsTest, KeyboardEditsTheGiftTextsAndFinishLowersThePanel) {
    // Declared before the gift panel, which keeps a pointer to it, so it is also destroyed after
    // that panel.
    UIKeyBoard keyboard(node("key"));
    UiGive give(node("send"), &rec, &keyboard);
    eng::Node* send = node("send");
    eng::Node* key = node("key");
    // Measured before anything raises the panel. The later checks compare with this height and
    // need no number from the layout.
    const float resting = send->getPositionY();
    give.showUi(true, 3);

    // The ID field raises the gift panel and opens the letter pad; the count field further down
    // opens the digit pad.
    tap(widget(send, "Button_ID"));
    EXPECT_TRUE(give.isRaised());
    EXPECT_TRUE(key->isVisible());
    EXPECT_TRUE(keyboard.letterPad()->isVisible());
    EXPECT_FALSE(keyboard.digitPad()->isVisible());
    tap(widget(keyboard.letterPad(), "Button_DELETE"));  // on an empty text
    EXPECT_EQ(give.getUserIdText(), "");
    // The text grows to U, U7 and U7X, DELETE takes the X away again, and the last key makes it
    // U71. The letter pad carries digits as well.
    for (const char* k : {"Button_U", "Button_7", "Button_X", "Button_DELETE", "Button_1"}) {
        tap(widget(keyboard.letterPad(), k));
    }
    EXPECT_EQ(give.getUserIdText(), "U71");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(widget(send, "text_userid"))->getString(), "U71");
    tap(widget(keyboard.letterPad(), "Button_FINISH"));
    EXPECT_EQ(send->getPositionY(), resting);
    EXPECT_FALSE(key->isVisible());
    EXPECT_EQ(give.getUserIdText(), "U71");
    EXPECT_FALSE(keyboard.hasCallback());

    // Hidden from outside (a touch on the sea): the gift panel is lowered through the finish key.
    tap(widget(send, "Button_Count"));
    EXPECT_TRUE(keyboard.digitPad()->isVisible());
    tap(widget(keyboard.digitPad(), "Button_0"));
    // Hides the keyboard without a tap on its finish key. The gift panel must still come down and
    // keep the "0" typed so far; otherwise it would stay raised with no keyboard under it.
    keyboard.showBoard(false, nullptr, false);
    EXPECT_EQ(send->getPositionY(), resting);
    EXPECT_EQ(give.getCountText(), "0");
    tap(widget(keyboard.digitPad(), "Button_5"));  // no callback any more
    EXPECT_EQ(give.getCountText(), "0");
}

// The ID is checked first, then an empty count, then a count of zero. A refused send keeps the
// fields and the panel; a successful one empties the texts, hides the panel and resets the kind to
// -1.
TEST_F(UiPanelsTest, GiftSendChecksItsFieldsInOrderAndClearsOnlyOnSuccess) {
    UIKeyBoard keyboard(node("key"));
    UiGive give(node("send"), &rec, &keyboard);
    eng::Node* send = node("send");
    // Fills one field the way a player would: open it, clear it, press the keys, finish. Clearing
    // first makes the result independent of what an earlier send left there.
    auto type = [&](const char* field, std::vector<const char*> keys) {
        tap(widget(send, field));
        eng::Node* pad = std::string(field) == "Button_ID" ? keyboard.letterPad() : keyboard.digitPad();
        tap(widget(pad, "Button_CLEAR"));
        for (const char* k : keys) tap(widget(pad, k));
        tap(widget(pad, "Button_FINISH"));
    };
    give.showUi(true, 2);
    tap(widget(send, "btn_send"));
    // The count is now 0 while the ID is still empty. The second tip is again the one about the
    // ID, which shows that the ID check comes before the zero check.
    type("Button_Count", {"Button_0"});
    tap(widget(send, "btn_send"));
    type("Button_ID", {"Button_9"});
    tap(widget(send, "btn_send"));  // count 0
    EXPECT_EQ(give.getUserIdText(), "9");
    EXPECT_EQ(give.getCountText(), "0");
    EXPECT_TRUE(send->isVisible());
    type("Button_Count", {"Button_1", "Button_2"});
    tap(widget(send, "btn_send"));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"tip 请先输入用户ID!", "tip 请先输入用户ID!",
                                                   "tip 鱼雷输入的数量不能为0!", "give 9 2 12"}));
    EXPECT_FALSE(send->isVisible());
    EXPECT_EQ(give.getKind(), -1);
    EXPECT_EQ(give.getUserIdText(), "");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(widget(send, "text_count"))->getString(), "");

    // The count pad has no length limit: past the int range the largest count goes out.
    rec.calls.clear();
    // The send above set the kind back to -1, so the panel has to be given a kind again before the
    // next gift.
    give.showUi(true, 1);
    type("Button_ID", {"Button_A"});
    tap(widget(send, "btn_send"));
    EXPECT_EQ(rec.calls, std::vector<std::string>{"tip 请先输入鱼雷的数量!"});
    // Twelve nines are 999,999,999,999, far above the largest int of 2,147,483,647. The count must
    // stop at that limit and not wrap round to a small or negative number.
    type("Button_Count", std::vector<const char*>(12, "Button_9"));
    tap(widget(send, "btn_send"));
    EXPECT_EQ(rec.calls.back(), "give A 1 2147483647");
}

class TorpedoPanelTest : public UiPanelsTest {
protected:
    // The base SetUp has to run first, because it creates the scene that the torpedo layout is
    // added to.
    void SetUp() override {
        UiPanelsTest::SetUp();
        lei = eng::ui::LayoutReader::getInstance()->widgetFromFile("res/new2016/lei/lei.ExportJson");
        ASSERT_NE(lei, nullptr);
        scene->addChild(lei);
    }
    eng::ui::Widget* lei = nullptr;
};

TEST_F(TorpedoPanelTest, CarouselShowsTheCurrentKindBetweenItsNeighbours) {
    // The prices are static and outlive a panel, with the kind less one as the index. A wrong
    // value is put in first so that the reset by the constructor can be seen.
    UiLei::s_fPrice[0] = 1.f;
    UiLei panel(lei, &rec);
    EXPECT_EQ(UiLei::s_fPrice[0], 10.f);  // building the panel resets the prices
    EXPECT_EQ(UiLei::s_fPrice[1], 100.f);
    // Called after the panel is built, since building it would put the prices back to 10 and 100.
    UiLei::onPrice(12.5f, 30.f);
    struct Row {
        int kind;
        // The current kind stands in the middle slot: slot s shows kind + s - 2, or 0 when that
        // falls outside 1 to 5. For kind 5 this gives 3, 4, 5 and two empty slots.
        int slots[5];
        const char* price;
        const char* stock;
    };
    const Row rows[] = {
        {1, {0, 0, 1, 2, 3}, "12.50d", "2"},
        {2, {0, 1, 2, 3, 4}, "30.00d", "0"},
        {3, {1, 2, 3, 4, 5}, "", "1"},
        {5, {3, 4, 5, 0, 0}, "", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        panel.showUi(true, row.kind);
        for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(panel.slotDisplay(slot), row.slots[slot]) << slot;
        EXPECT_EQ(dynamic_cast<eng::ui::Text*>(widget(lei, "Text_Price"))->getString(), row.price);
        EXPECT_EQ(dynamic_cast<eng::ui::Text*>(widget(lei, "Text_Kucun"))->getString(), row.stock);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(widget(lei, "Image_LeiName" + std::to_string(k))->isVisible(), k == row.kind);
        }
    }
    panel.showUi(false, -1);  // keeps the kind
    EXPECT_EQ(panel.getCurrent(), 5);
}

TEST_F(TorpedoPanelTest, PreviousAndNextStopAtTheEndsAndBuyPassesTheKindLessOne) {
    UiLei panel(lei, &rec);
    std::vector<eng::ui::Widget*> arrows;
    // The arrows are found by type among the layout's children and told apart by position, the
    // left one being "previous". The count of two guards this: another button at this level would
    // make the choice unsure.
    for (eng::Node* child : lei->getChildren()) {
        if (auto* b = dynamic_cast<eng::ui::Button*>(child)) arrows.push_back(b);
    }
    ASSERT_EQ(arrows.size(), 2u);
    eng::ui::Widget* previous = arrows[0]->getPositionX() < arrows[1]->getPositionX() ? arrows[0] : arrows[1];
    eng::ui::Widget* next = previous == arrows[0] ? arrows[1] : arrows[0];
    panel.showUi(true, 1);
    tap(previous);
    EXPECT_EQ(panel.getCurrent(), 1);
    // Still on kind 1, and the listener gets "buy 0". The gift button below passes its kind
    // unchanged, so kind 4 arrives as "giveUi 4".
    tap(widget(lei, "Button_Buy"));
    EXPECT_FALSE(lei->isVisible());
    panel.showUi(true, 5);
    tap(next);
    EXPECT_EQ(panel.getCurrent(), 5);
    tap(previous);
    EXPECT_EQ(panel.getCurrent(), 4);
    tap(widget(lei, "Button_Give"));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"buy 0", "giveUi 4"}));
    EXPECT_FALSE(lei->isVisible());
}

// The stock is looked up on the press and the shot goes out on the release. A press that finds
// nothing therefore has to turn the release after it into a blank.
TEST_F(TorpedoPanelTest, QuickBarFiresOnlyWhatHadStockWhenPressed) {
    eng::ui::Widget* bar = eng::ui::LayoutReader::getInstance()->widgetFromFile(
        "res/new2016/SelectLeiUi/SelectLeiUi.ExportJson");
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    UiUserLei quick(bar, &rec);
    EXPECT_EQ(quick.countText(1), "2");
    EXPECT_EQ(quick.countText(3), "1");
    EXPECT_EQ(bar->getPosition(), eng::Vec2(-400 - 195, 20));
    EXPECT_FALSE(quick.isStripShown());
    tap(quick.toggleButton());
    EXPECT_TRUE(quick.isStripShown());

    // Kind 2 has none: its press hides the strip and shows the tip, its release fires nothing.
    quick.kindButton(2)->runTouchPhase(Touch::BEGAN);
    EXPECT_FALSE(quick.isStripShown());
    quick.kindButton(2)->runTouchPhase(Touch::ENDED);
    quick.showUi(true);
    tap(quick.kindButton(1));
    EXPECT_FALSE(quick.isStripShown());
    // Kind 2 leaves just its tip, from a stock check that asked for one. Kind 1 is sent as a
    // request with seat 0 and amount 0.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"noTorpedo", "shoot 1 ask 0 0"}));
    // The bar copied its counts into labels when it was built, so onCountChange has to read the
    // stock again to turn the 2 into a 7.
    rec.stock[1] = 7;
    quick.onCountChange();
    EXPECT_EQ(quick.countText(1), "7");
}

}  // namespace
}  // namespace fishing::test
