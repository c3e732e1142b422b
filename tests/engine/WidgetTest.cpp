// Widgets: press and release rules, enabled and visible states, hit tests under clipping panels,
// copies keeping their handlers, percent sizes and positions, box layouts, buttons, pictures, texts.
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/EngineLog.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/WebView.h"

namespace eng::test {
namespace {

using ui::Button;
using ui::ImageView;
using ui::Layout;
using ui::Text;
using ui::Widget;

// Builds small widget trees under scene_, sends touches at world positions and checks which
// handlers run and what the widgets then report. Touches go through the event dispatcher to the
// widgets' listeners, where visibility, enabling and clipping of the widget and its ancestors
// decide who takes them. Handlers write to a log or a counter, so tests can compare the exact
// order of callbacks. Other tests copy widgets, lay them out or compare their sizes with pictures
// and text metrics. Expected positions rest on the sizes and offsets given to place, so changing
// one means working out the numbers again.
class WidgetTest : public UiFixture {};

TEST_F(WidgetTest, ReleaseOnTheButtonCallsTheTouchCallbackThenTheClick) {
    // Covers 100 to 150 in x and 100 to 140 in y, so both touch points below lie inside.
    Button* b = place(Button::create(), scene_, 100, 100, 50, 40);
    std::vector<std::string> log;
    record(b, log);
    TouchInjector::began(0, Vec2(120, 120));
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_EQ(b->getShownRenderer(), Button::Renderer::NORMAL);  // no pressed picture
    TouchInjector::moved(0, Vec2(125, 121));
    TouchInjector::ended(0, Vec2(125, 121));
    // The touch callback hears the end before the click listener runs, so a click handler can rely
    // on the touch being over.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "M", "E", "click"}));
    EXPECT_FALSE(b->isHighlighted());
    // Moving does not overwrite the starting point; start and end stay readable after the release.
    EXPECT_EQ(b->getTouchBeganPosition(), Vec2(120, 120));
    EXPECT_EQ(b->getTouchEndPosition(), Vec2(125, 121));
}

TEST_F(WidgetTest, EndingOffTheButtonCancelsWithoutAClick) {
    Button* b = place(Button::create(), scene_, 100, 100, 50, 40);
    std::vector<std::string> log;
    record(b, log);
    TouchInjector::began(0, Vec2(120, 120));
    TouchInjector::moved(0, Vec2(300, 300));
    // The highlight goes as soon as the finger leaves the button, although the touch is still held
    // and its moves still arrive.
    EXPECT_FALSE(b->isHighlighted());
    TouchInjector::ended(0, Vec2(300, 300));
    // Where the finger lifts decides between end and cancel: (300, 300) is outside, so "C"
    // replaces "E" and there is no click.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "M", "C"}));
    log.clear();
    TouchInjector::began(0, Vec2(120, 120));
    // The point is inside the button, yet a cancelled touch never counts as a release, so no click
    // follows.
    TouchInjector::cancelled(0, Vec2(120, 120));
    EXPECT_EQ(log, (std::vector<std::string>{"B", "C"}));
}

TEST_F(WidgetTest, RefusedTouchesFallThroughToTheWidgetBehind) {
    // Lies under the whole button and takes touches itself, so one that the button refuses has
    // somewhere to land.
    Layout* back = place(Layout::create(), scene_, 0, 0, 400, 400);
    back->setTouchEnabled(true);
    Button* b = place(Button::create(), scene_, 100, 100, 50, 40);
    std::vector<std::string> log;
    // Both widgets write to the same log, so the comparisons below also prove that the other one
    // heard nothing.
    record(back, log, "back:");
    record(b, log, "button:");

    struct Case {
        const char* what;
        // undo must reverse change fully, as the cases share one button and the next starts from
        // its working state.
        std::function<void()> change, undo;
    };
    std::vector<Case> cases = {
        {"disabled", [&] { b->setEnabled(false); }, [&] { b->setEnabled(true); }},
        {"invisible", [&] { b->setVisible(false); }, [&] { b->setVisible(true); }},
        {"hide bit", [&] { b->addHideBit(0); }, [&] { b->clearHideBit(0); }},
        {"touch off", [&] { b->setTouchEnabled(false); }, [&] { b->setTouchEnabled(true); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.change();
        TouchInjector::tap(Vec2(120, 120));
        // The panel gets the whole sequence, click included: a refusal at the beginning hands over
        // the entire touch, not just its first event.
        EXPECT_EQ(log, (std::vector<std::string>{"back:B", "back:E", "back:click"}));
        c.undo();
        log.clear();
        TouchInjector::tap(Vec2(120, 120));
        // Once the button works again it keeps the touch to itself, and the panel behind logs
        // nothing.
        EXPECT_EQ(log, (std::vector<std::string>{"button:B", "button:E", "button:click"}));
    }
}

TEST_F(WidgetTest, ATouchLiftedAfterTheWidgetOrItsParentWasDisabledEndsWithoutAClick) {
    Layout* panel = place(Layout::create(), scene_, 0, 0, 400, 400);
    Button* b = place(Button::create(), panel, 100, 100, 50, 40);
    std::vector<std::string> log;
    record(b, log);
    // First the button itself is disabled, then the panel above it. The second case shows that the
    // ancestors are looked at again when the touch ends.
    for (Widget* disabled : {static_cast<Widget*>(b), static_cast<Widget*>(panel)}) {
        log.clear();
        TouchInjector::began(0, Vec2(120, 120));
        // Switched off between press and release, so the touch was accepted at first and must
        // still be brought to an end.
        disabled->setEnabled(false);
        TouchInjector::ended(0, Vec2(120, 120));
        // The finger lifts inside the button, but it may no longer click, so the touch ends as a
        // cancel.
        EXPECT_EQ(log, (std::vector<std::string>{"B", "C"}));
        disabled->setEnabled(true);
        log.clear();
        TouchInjector::tap(Vec2(120, 120));
        // Shows that the interrupted touch left nothing behind that would block the next one.
        EXPECT_EQ(log, (std::vector<std::string>{"B", "E", "click"}));
    }
}

TEST_F(WidgetTest, DisablingShowsTheDisabledLookAndADisabledParentRefusesForItsChildren) {
    writeFile("n.png", pngBytes(30, 20));
    writeFile("d.png", pngBytes(30, 20));
    // The empty name means no pressed picture; only the normal and the disabled look are given.
    Button* b = Button::create("n.png", "", "d.png");
    ASSERT_NE(b, nullptr);
    // No size was set, so the button takes that of its normal picture, 30 by 20.
    EXPECT_EQ(b->getContentSize(), Size(30, 20));
    b->setEnabled(false);
    EXPECT_FALSE(b->isBright());
    EXPECT_EQ(b->getShownRenderer(), Button::Renderer::DISABLED);
    b->setEnabled(true);
    EXPECT_EQ(b->getShownRenderer(), Button::Renderer::NORMAL);

    Layout* panel = place(Layout::create(), scene_, 0, 0, 200, 200);
    panel->addChild(b);
    b->setPosition(Vec2(50, 50));
    panel->setEnabled(false);
    // The button's own flag is still on. The refusal comes from the panel, so asking the button
    // alone would give the wrong answer.
    EXPECT_FALSE(ui::simulateClick(b));
    panel->setEnabled(true);
    EXPECT_TRUE(ui::simulateClick(b));
}

TEST_F(WidgetTest, PressedPictureShowsWhileHighlighted) {
    writeFile("n.png", pngBytes(30, 20));
    writeFile("p.png", pngBytes(30, 20));
    Button* b = Button::create("n.png", "p.png");
    scene_->addChild(b);
    b->setPosition(Vec2(100, 100));  // centred anchor: 85..115 x 90..110
    TouchInjector::began(0, Vec2(100, 100));
    EXPECT_EQ(b->getShownRenderer(), Button::Renderer::PRESSED);
    // The looks are separate renderers and visibility picks between them, so showing one must hide
    // the other.
    EXPECT_TRUE(b->getRendererClicked()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    TouchInjector::ended(0, Vec2(100, 100));
    EXPECT_EQ(b->getShownRenderer(), Button::Renderer::NORMAL);
}

TEST_F(WidgetTest, ClippingPanelRefusesTouchesOutsideItsRectangle) {
    Layout* clip = place(Layout::create(), scene_, 100, 100, 100, 100);
    clip->setClippingEnabled(true);
    // Does not clip itself and stands between the button and the clipping panel, so the search has
    // to go on past the direct parent.
    Layout* inner = place(Layout::create(), clip, 0, 0, 100, 100);
    // The button sticks out of the clipping panel on the right: 150..250 in world x.
    Button* b = place(Button::create(), inner, 50, 10, 100, 50);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });

    struct Case {
        Vec2 point;
        bool clipping;
        int clicks;
    };
    // The button spans 150 to 250 in x and 110 to 160 in y, and the panel ends at x 200. So 170 is
    // inside both, 230 counts only with clipping off, and 120 is inside the panel but left of the
    // button.
    for (const Case& c : std::vector<Case>{{{170, 130}, true, 1},
                                           {{230, 130}, true, 0},
                                           {{230, 130}, false, 1},
                                           {{200, 130}, true, 1},  // the edge counts as inside
                                           {{120, 130}, true, 0}}) {
        // Reset for each row, so c.clicks is the result of that one tap.
        clicks = 0;
        clip->setClippingEnabled(c.clipping);
        TouchInjector::tap(c.point);
        EXPECT_EQ(clicks, c.clicks) << c.point.x << (c.clipping ? " clipped" : " unclipped");
    }
    // Clipping ancestors count at any depth: a second one further up also limits.
    clip->setClippingEnabled(false);
    // 160 wide from the scene's left edge. The button still starts at x 150, so only 150 to 160
    // can be touched: the tap at 170 misses and the one at 155 gives the single click.
    Layout* outer = Layout::create();
    outer->setContentSize(Size(160, 500));
    outer->setClippingEnabled(true);
    scene_->addChild(outer);
    // false leaves out the cleanup, as the panel is only moved to another parent and its button
    // has to go on working.
    clip->removeFromParentAndCleanup(false);
    outer->addChild(clip);
    clicks = 0;
    TouchInjector::tap(Vec2(170, 130));
    TouchInjector::tap(Vec2(155, 130));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, MovedOutsideTheClippingPanelTheWidgetIsMissed) {
    Layout* clip = place(Layout::create(), scene_, 0, 0, 100, 100);
    clip->setClippingEnabled(true);
    Button* b = place(Button::create(), clip, 10, 10, 30, 30);
    // At 10 to 40 in both directions the button lies wholly inside the panel.
    EXPECT_TRUE(ui::simulateClick(b));
    // From x 150 on it is past the panel's right edge at 100. The button's own flags have not
    // changed; only the clipping refuses it now.
    b->setPosition(Vec2(150, 10));
    EXPECT_FALSE(ui::simulateClick(b));
}

TEST_F(WidgetTest, CloneKeepsHandlersPropertiesAndWidgetChildren) {
    Layout* page = place(Layout::create(), scene_, 0, 0, 300, 300);
    page->setName("page");
    page->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    page->setBackGroundColor(Color3B(1, 2, 3));
    page->setClippingEnabled(true);
    Button* cell = place(Button::create(), page, 10, 10, 60, 60);
    cell->setName("cell");
    cell->setTag(7);
    cell->setTitleText("go");
    // A hidden cell shows that hide bits are copied too. The copy's bit has to be cleared later,
    // or the tap on it would be refused.
    cell->addHideBit(3);
    std::vector<int> clicked;
    cell->addClickEventListener(
        [&clicked](Ref* sender) { clicked.push_back(static_cast<Node*>(sender)->getTag()); });
    Node* plain = Node::create();  // not a widget: not copied
    page->addChild(plain);

    auto* copy = static_cast<Layout*>(page->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "page");
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getContentSize(), Size(300, 300));
    // The page has two children, the cell and the plain node; only the widget is copied.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    auto* cellCopy = dynamic_cast<Button*>(copy->getChildByName("cell"));
    ASSERT_NE(cellCopy, nullptr);
    EXPECT_NE(cellCopy, cell);
    EXPECT_EQ(cellCopy->getTitleText(), "go");
    EXPECT_TRUE(cellCopy->hasHideBit(3));
    EXPECT_TRUE(cellCopy->isTouchEnabled());
    EXPECT_EQ(cellCopy->getPosition(), Vec2(10, 10));
    EXPECT_EQ(cellCopy->getContentSize(), Size(60, 60));

    cellCopy->clearHideBit(3);
    // The copy started with tag 7 like its model; a new number tells their clicks apart.
    cellCopy->setTag(27);
    // Moves the copied page clear of the original, which covers 0 to 300. The copied cell then
    // spans 410 to 470 in x and 10 to 70 in y, so the tap at (430, 30) can only hit the copy.
    copy->setPosition(Vec2(400, 0));
    scene_->addChild(copy);
    TouchInjector::tap(Vec2(430, 30));
    // The handler was added to the original alone, yet it runs for the copy and with the copy as
    // its sender.
    EXPECT_EQ(clicked, (std::vector<int>{27}));
}

// A class that adds to a layout and makes no clone instance of its own.
class MarkedPanel : public Layout {
public:
    static MarkedPanel* create() { return createRef<MarkedPanel>(); }
    // This name appears in the refusal's log line, which the test below compares word for word.
    std::string getDescription() const override { return "MarkedPanel"; }
    int mark = 5;
};

// The same class with its own clone instance.
class CopiedPanel : public MarkedPanel {
public:
    // Hides the inherited create, which would build a MarkedPanel.
    static CopiedPanel* create() { return createRef<CopiedPanel>(); }

protected:
    // clone asks this for the empty widget it then fills. A subclass that leaves it out is
    // refused, as the test below shows with MarkedPanel.
    Widget* createCloneInstance() const override { return CopiedPanel::create(); }
};

TEST_F(WidgetTest, ACloneKeepsTheWidgetsClassOrIsRefusedWithALogLine) {
    struct Row {
        const char* name;
        // A plain function pointer: the lambdas capture nothing, so they convert to it, and their
        // casts make the return type match.
        Widget* (*make)();
    };
    const Row rows[] = {
        {"Widget", [] { return Widget::create(); }},
        {"Layout", [] { return static_cast<Widget*>(Layout::create()); }},
        {"VBox", [] { return static_cast<Widget*>(ui::VBox::create()); }},
        {"HBox", [] { return static_cast<Widget*>(ui::HBox::create()); }},
        {"Button", [] { return static_cast<Widget*>(Button::create()); }},
        {"ImageView", [] { return static_cast<Widget*>(ImageView::create()); }},
        {"Text", [] { return static_cast<Widget*>(Text::create()); }},
        {"TextAtlas", [] { return static_cast<Widget*>(ui::TextAtlas::create()); }},
        {"TextBMFont", [] { return static_cast<Widget*>(ui::TextBMFont::create()); }},
        {"TextField", [] { return static_cast<Widget*>(ui::TextField::create()); }},
        {"ScrollView", [] { return static_cast<Widget*>(ui::ScrollView::create()); }},
        {"ListView", [] { return static_cast<Widget*>(ui::ListView::create()); }},
        {"PageView", [] { return static_cast<Widget*>(ui::PageView::create()); }},
        {"CheckBox", [] { return static_cast<Widget*>(ui::CheckBox::create()); }},
        {"Slider", [] { return static_cast<Widget*>(ui::Slider::create()); }},
        {"LoadingBar", [] { return static_cast<Widget*>(ui::LoadingBar::create()); }},
        {"WebView", [] { return static_cast<Widget*>(ui::WebView::create()); }},
        {"EditBox", [] { return static_cast<Widget*>(ui::EditBox::create(Size(80, 20), "")); }},
        {"CopiedPanel", [] { return static_cast<Widget*>(CopiedPanel::create()); }},
    };
    std::vector<std::string> lines;
    // The new sink refers to the local list, so the earlier one is kept in before and put back at
    // the end of the test.
    LogSink before = setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    for (const Row& row : rows) {
        Widget* model = row.make();
        ASSERT_NE(model, nullptr) << row.name;
        Widget* copy = model->clone();
        ASSERT_NE(copy, nullptr) << row.name;
        // typeid on the objects gives their real class and not Widget, so a CopiedPanel that came
        // back as a plain Layout would be noticed.
        EXPECT_EQ(typeid(*copy), typeid(*model)) << row.name;
    }
    // None of the classes in the table may be refused. It also means that the counts of log lines
    // below start from zero.
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);

    // Refused, not sliced into a plain layout; inside a cloned parent it is left out.
    MarkedPanel* marked = MarkedPanel::create();
    marked->setName("marked");
    EXPECT_EQ(marked->clone(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "clone refused: MarkedPanel \"marked\" makes no clone of its own class");
    Layout* parent = Layout::create();
    parent->addChild(MarkedPanel::create());
    parent->addChild(Button::create());
    Widget* copy = parent->clone();
    ASSERT_NE(copy, nullptr);
    // Of the two children only the button is copied; one refused child does not stop its parent
    // from being cloned.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Button*>(copy->getChildren().front()), nullptr);
    // The nested refusal is logged as well, as the second line after the direct one.
    EXPECT_EQ(lines.size(), 2u);
    // Put back before lines goes out of scope; the sink would otherwise write to a list that no
    // longer exists.
    setLogSink(std::move(before));
}

TEST_F(WidgetTest, PercentSizeAndPositionFollowTheParent) {
    Layout* parent = place(Layout::create(), scene_, 0, 0, 200, 100);
    Layout* child = Layout::create();
    child->setSizeType(Widget::SizeType::PERCENT);
    // Fractions and not hundredths: 0.5 and 0.25 of 200 by 100 give the 100 by 25 expected below.
    child->setSizePercent(Vec2(0.5f, 0.25f));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.5f, 1.f));
    // The child has no parent while its percentages are set, so they can only be worked out once
    // it is added.
    parent->addChild(child);
    EXPECT_EQ(child->getContentSize(), Size(100, 25));
    EXPECT_EQ(child->getPosition(), Vec2(100, 100));
    // Nothing is called on the child; the parent's new size has to reach it. Half of 400 is 200
    // and a quarter of 40 is 10.
    parent->setContentSize(Size(400, 40));
    EXPECT_EQ(child->getContentSize(), Size(200, 10));
    EXPECT_EQ(child->getPosition(), Vec2(200, 40));
    // An absolute widget keeps its place; its percent is derived.
    Layout* fixed = place(Layout::create(), parent, 100, 10, 40, 4);
    // 100 of 400 and 10 of 40 both give 0.25.
    EXPECT_EQ(fixed->getPositionPercent(), Vec2(0.25f, 0.25f));
    parent->setContentSize(Size(800, 80));
    // The place in units is what counts for an absolute widget. Had the derived 0.25 been used, it
    // would have moved to (200, 20).
    EXPECT_EQ(fixed->getPosition(), Vec2(100, 10));
    EXPECT_EQ(fixed->getContentSize(), Size(40, 4));
}

TEST_F(WidgetTest, WorldPositionIsTheAnchorInWorldSpace) {
    Layout* parent = place(Layout::create(), scene_, 50, 60, 200, 100);
    Layout* child = place(Layout::create(), parent, 10, 20, 40, 30);
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // 50 + 10 and 60 + 20. The anchor point sits on the position, so the middle anchor does not
    // change this result; it only shifts the rectangle, whose lower left corner is now at (40,
    // 65).
    EXPECT_EQ(child->getWorldPosition(), Vec2(60, 80));
}

TEST_F(WidgetTest, VerticalAndHorizontalBoxesStackTheirChildrenWithMargins) {
    ui::VBox* v = ui::VBox::create(Size(100, 200));
    scene_->addChild(v);
    Layout* a = Layout::create();
    a->setContentSize(Size(20, 30));
    Layout* b = Layout::create();
    b->setContentSize(Size(40, 50));
    ui::LinearLayoutParameter p;
    // The order is left, top, right, bottom, as the sums below show.
    p.margin = ui::Margin(5, 10, 0, 2);
    a->setLayoutParameter(p);
    // The same p is changed for the second child after the first has taken it, so a widget must
    // keep its own copy; otherwise a would end up with b's margins.
    p.gravity = ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL;
    p.margin = ui::Margin(0, 4, 0, 0);
    b->setLayoutParameter(p);
    v->addChild(a);
    v->addChild(b);
    // The box places its children in the course of a frame, so their positions are only right
    // after one has run.
    runFrames(1);
    EXPECT_EQ(a->getPosition(), Vec2(5, 160));   // top 200 - 10 - 30
    EXPECT_EQ(b->getPosition(), Vec2(30, 104));  // 160 - 2 - 4 - 50, centred

    ui::HBox* h = ui::HBox::create(Size(300, 100));
    scene_->addChild(h);
    Layout* c = Layout::create();
    c->setContentSize(Size(20, 30));
    Layout* d = Layout::create();
    d->setContentSize(Size(40, 50));
    ui::LinearLayoutParameter q;
    q.margin = ui::Margin(3, 0, 7, 0);
    c->setLayoutParameter(q);
    q.gravity = ui::LinearLayoutParameter::LinearGravity::BOTTOM;
    q.margin = ui::Margin(1, 0, 0, 6);
    d->setLayoutParameter(q);
    h->addChild(c);
    h->addChild(d);
    // Lays out at once, for callers that need the positions before the next frame.
    h->forceDoLayout();
    // Left margin 3; without a gravity the child sits at the top, 100 - 30 = 70.
    EXPECT_EQ(c->getPosition(), Vec2(3, 70));
    // 3 + 20 + 7 ends the first child with its margin, and 1 more is the second's left margin: 31.
    // The bottom gravity leaves just the bottom margin of 6.
    EXPECT_EQ(d->getPosition(), Vec2(31, 6));
}

TEST_F(WidgetTest, SimulatedClickFollowsTheTouchRules) {
    Button* b = place(Button::create(), scene_, 0, 0, 10, 10);
    std::vector<std::string> log;
    record(b, log);
    EXPECT_TRUE(ui::simulateClick(b));
    // The simulated click runs the same begin and end as a finger, not just the click handler.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "E", "click"}));
    log.clear();
    b->setEnabled(false);
    EXPECT_FALSE(ui::simulateClick(b));
    // The refusal comes before anything is sent, so not even a "B" is logged.
    EXPECT_TRUE(log.empty());
    // Null is allowed and counts as a widget that could not be clicked.
    EXPECT_FALSE(ui::simulateClick(nullptr));
}

TEST_F(WidgetTest, ClickHandlerMayRemoveTheButton) {
    Button* b = place(Button::create(), scene_, 0, 0, 10, 10);
    int clicks = 0;
    b->addClickEventListener([&](Ref* sender) {
        ++clicks;
        // Takes the button out of the tree while its own click is still being delivered, so the
        // delivery must not depend on the parent keeping it alive.
        static_cast<Node*>(sender)->removeFromParent();
    });
    TouchInjector::tap(Vec2(5, 5));
    runFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // The same spot again: a removed button must not leave a listener that still answers.
    TouchInjector::tap(Vec2(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, ImageViewTakesThePictureSizeUnlessStretched) {
    writeFile("pic.png", pngBytes(48, 24));
    ImageView* v = ImageView::create("pic.png");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getContentSize(), Size(48, 24));
    EXPECT_EQ(v->getFileName(), "pic.png");
    // From here the size is the caller's to choose; until now it followed the picture.
    v->setScale9Enabled(true);
    v->setContentSize(Size(100, 10));
    EXPECT_EQ(v->getContentSize(), Size(100, 10));
    // The picture's renderer still reports its own 48 by 24, so code that needs the stretched size
    // has to ask the widget.
    EXPECT_EQ(v->getImageRenderer()->getContentSize(), Size(48, 24));
    EXPECT_TRUE(v->getChildren().empty());
    // The renderer is a protected child, which keeps it out of loops over the ordinary children.
    EXPECT_EQ(v->getProtectedChildren().size(), 1u);
}

TEST_F(WidgetTest, ButtonTitleAndTextFollowTheLabelMetrics) {
    Button* b = Button::create();
    b->setTitleText("OK");
    b->setTitleFontSize(20);
    b->setTitleColor(Color3B::RED);
    EXPECT_EQ(b->getTitleText(), "OK");
    // Size and colour belong to the label inside the button, so they are read from the title
    // renderer.
    EXPECT_EQ(b->getTitleRenderer()->getFontSize(), 20);
    EXPECT_EQ(b->getTitleRenderer()->getColor(), Color3B::RED);

    Text* t = Text::create("ab\xE4\xB8\xAD", "Arial", 20);
    ASSERT_NE(t, nullptr);
    // The last three bytes are the UTF-8 form of one character. Characters are counted, not bytes:
    // 3 and not 5.
    EXPECT_EQ(t->getStringLength(), 3);
    EXPECT_EQ(t->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(t->getContentSize(), Size(40, 24));  // 10 + 10 + 20 wide, 1.2 x 20 high
    t->setString("abcd");
    // Four narrow characters at 10 each are as wide as the two narrow and one wide before.
    EXPECT_EQ(t->getContentSize(), Size(40, 24));
    t->setFontSize(10);
    // Half the font size halves both: 4 times 5 wide and 1.2 times 10 high.
    EXPECT_EQ(t->getContentSize(), Size(20, 12));
    t->setTextAreaSize(Size(100, 50));
    // A fixed text area replaces the measured size, although the text would need only 20 by 12.
    EXPECT_EQ(t->getContentSize(), Size(100, 50));
}

TEST_F(WidgetTest, ItemsScrolledOutOfAScrollViewCannotBeTouched) {
    ui::ScrollView* view = ui::ScrollView::create();
    view->setContentSize(Size(100, 100));
    view->setInnerContainerSize(Size(100, 300));
    scene_->addChild(view);
    // The container's top is at the view's top: container y 200..300 is on screen.
    Button* low = place(Button::create(), view, 0, 0, 100, 50);
    // At 250 to 300 in a container that hangs 200 below the view's origin, it shows at 50 to 100
    // in the view, where the tap at y 75 finds it.
    Button* high = place(Button::create(), view, 0, 250, 100, 50);
    // Adding to the view really adds to its inner container, which is why scrolling moves the
    // buttons.
    EXPECT_EQ(low->getParent(), view->getInnerContainer());
    int lowClicks = 0, highClicks = 0;
    low->addClickEventListener([&](Ref*) { ++lowClicks; });
    high->addClickEventListener([&](Ref*) { ++highClicks; });
    EXPECT_FALSE(ui::simulateClick(low));  // its centre lies below the view
    TouchInjector::tap(Vec2(50, 75));
    EXPECT_EQ(highClicks, 1);
    // Brings the container's bottom to the view's bottom, so the low button now shows at 0 to 50
    // and the tap at y 25 hits it.
    view->jumpToBottom();
    TouchInjector::tap(Vec2(50, 25));
    EXPECT_EQ(lowClicks, 1);
}

TEST_F(WidgetTest, HiddenAncestorRefusesTouchesForItsWidgets) {
    Layout* panel = place(Layout::create(), scene_, 0, 0, 200, 200);
    Button* b = place(Button::create(), panel, 0, 0, 50, 50);
    // Set on the panel only; the button's own flags stay as they were, so the refusal has to come
    // from looking at its ancestors.
    panel->addHideBit(0);
    EXPECT_FALSE(ui::simulateClick(b));
    panel->clearHideBit(0);
    // Hide bits and the visible flag are separate switches. The bit is cleared first, so this
    // refusal is due to the flag alone.
    panel->setVisible(false);
    EXPECT_FALSE(ui::simulateClick(b));
    panel->setVisible(true);
    EXPECT_TRUE(ui::simulateClick(b));
}

TEST_F(WidgetTest, TouchEnablingAgainRestoresAListenerTheDispatcherDropped) {
    Button* b = place(Button::create(), scene_, 0, 0, 50, 50);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    // The dispatcher forgets the button, but the button's own flag still says that touches are
    // enabled.
    EventDispatcher::getInstance().removeAllListeners();
    TouchInjector::tap(Vec2(10, 10));
    EXPECT_EQ(clicks, 0);
    // The value does not change here, so a setter that returned early on an equal value would
    // leave the button without its listener.
    b->setTouchEnabled(true);
    TouchInjector::tap(Vec2(10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, CopiedTextFieldKeepsItsEventHandlerAndLimits) {
    ui::TextField* f = ui::TextField::create("name", "Arial", 20);
    f->setMaxLengthEnabled(true);
    f->setMaxLength(4);
    f->setPasswordEnabled(true);
    std::vector<std::string> seen;
    f->addEventListener([&seen](Ref* sender, ui::TextField::EventType t) {
        // Other event types are left out, so the list holds only what insertions reported.
        if (t == ui::TextField::EventType::INSERT_TEXT)
            seen.push_back(static_cast<ui::TextField*>(sender)->getInsertedText());
    });
    auto* copy = dynamic_cast<ui::TextField*>(f->clone());
    ASSERT_NE(copy, nullptr);
    scene_->addChild(copy);
    EXPECT_EQ(copy->getPlaceHolder(), "name");
    EXPECT_TRUE(copy->isPasswordEnabled());
    copy->insertText("abcdef");
    // Six characters meet the copied limit of 4: the text is cut to fit instead of being refused
    // as a whole.
    EXPECT_EQ(copy->getString(), "abcd");
    // The handler was given to the original and runs for the copy. It sees the text that was
    // really inserted, already cut, and just once.
    EXPECT_EQ(seen, (std::vector<std::string>{"abcd"}));
}

TEST_F(WidgetTest, AtlasAndBitmapFontTextsFollowTheirLabels) {
    // 140 by 20 holds ten cells of 14 by 20, one for each digit from "0".
    writeFile("digits.png", pngBytes(140, 20));
    ui::TextAtlas* atlas = ui::TextAtlas::create("1234", "digits.png", 14, 20, "0");
    ASSERT_NE(atlas, nullptr);
    // Four characters of 14 make 56; the height is that of one cell.
    EXPECT_EQ(atlas->getContentSize(), Size(56, 20));
    // The colon comes right after "9", so counted from "0" it has index 10, past the ten cells of
    // the picture. It still counts as a character and takes a full cell of width.
    atlas->setString("12:5");
    EXPECT_EQ(atlas->getString(), "12:5");
    EXPECT_EQ(atlas->getStringLength(), 4);
    EXPECT_EQ(atlas->getLabelRenderer()->getStartChar(), '0');
    auto* atlasCopy = dynamic_cast<ui::TextAtlas*>(atlas->clone());
    ASSERT_NE(atlasCopy, nullptr);
    EXPECT_EQ(atlasCopy->getString(), "12:5");
    EXPECT_EQ(atlasCopy->getContentSize(), Size(56, 20));

    ui::TextBMFont* bm = ui::TextBMFont::create("ab", "missing.fnt");  // no font file: 16 per character
    ASSERT_NE(bm, nullptr);
    // Two characters at 16 each; the third one added below makes 48, while the height stays.
    EXPECT_EQ(bm->getContentSize(), Size(32, 32));
    bm->setString("abc");
    EXPECT_EQ(bm->getContentSize(), Size(48, 32));
    EXPECT_EQ(bm->getFntFile(), "missing.fnt");
}

TEST_F(WidgetTest, FlippingMirrorsThePictureAndSurvivesACopy) {
    ImageView* v = ImageView::create("pic.png");
    v->setFlippedX(true);
    // The flag is passed on to the renderer, which is what draws the picture.
    EXPECT_TRUE(v->getImageRenderer()->isFlippedX());
    auto* copy = dynamic_cast<ImageView*>(v->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isFlippedX());
    // The copy has a renderer of its own, so copying the widget's flag alone would still show the
    // picture the wrong way round.
    EXPECT_TRUE(copy->getImageRenderer()->isFlippedX());
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

using ui::Widget;

// Counts its draw calls, which lets a test tell whether a frame visited it at all.
class DrawCounter : public Node {
public:
    static DrawCounter* create() { return createRef<DrawCounter>(); }
    void draw() override { ++draws; }
    int draws = 0;
};

TEST_F(WidgetTest, ProtectedChildrenHaveTheirWidgetAsParentAndAreVisitedWithIt) {
    Widget* w = place(Widget::create(), scene_, 100, 100, 50, 50);
    Widget* inner = Widget::create();
    RefPtr<Widget> keepInner(inner);  // read again after it leaves its parent
    // Lets the size set next stand instead of one taken from the widget's content.
    inner->ignoreContentAdaptWithSize(false);
    inner->setContentSize(Size(20, 20));
    inner->setAnchorPoint(Vec2::ZERO);
    inner->setPosition(Vec2(10, 10));
    w->addProtectedChild(inner);
    DrawCounter* renderer = DrawCounter::create();
    w->addProtectedChild(renderer);
    EXPECT_EQ(inner->getParent(), w);
    EXPECT_TRUE(inner->isProtectedChild());
    // Protected children are kept in a list of their own, so code that walks the ordinary children
    // does not meet them.
    EXPECT_TRUE(w->getChildren().empty());
    // World space and hit tests go through the widget.
    EXPECT_EQ(inner->convertToWorldSpace(Vec2::ZERO), Vec2(110, 110));
    // The inner widget spans 110 to 130 in world space: 100 from its parent, 10 from itself, 20 in
    // size.
    EXPECT_TRUE(inner->hitTest(Vec2(115, 115)));
    // (15, 15) would be inside if the parent's position were left out, since the inner widget
    // alone sits at 10 to 30.
    EXPECT_FALSE(inner->hitTest(Vec2(15, 15)));
    runFrames(1);
    EXPECT_EQ(renderer->draws, 1);
    w->addHideBit(2);
    // It has no hide bit of its own; being shown depends on the widget that holds it.
    EXPECT_FALSE(inner->isShow());
    runFrames(1);
    // Still 1: a hidden widget's protected children are skipped along with it.
    EXPECT_EQ(renderer->draws, 1);
    w->clearHideBit(2);
    // A renderer that already has a parent cannot be taken by another widget.
    Widget* other = Widget::create();
    RefPtr<Widget> keepOther(other);
    // Refused without effect: the inner widget stays with w, which the removal below relies on.
    other->addProtectedChild(inner);
    EXPECT_TRUE(other->getProtectedChildren().empty());
    // Removed from its parent like any node.
    inner->removeFromParent();
    EXPECT_EQ(inner->getParent(), nullptr);
    // Only the inner widget left; the draw counter is still held by w.
    EXPECT_EQ(w->getProtectedChildren().size(), 1u);
}

}  // namespace
}  // namespace eng::test
