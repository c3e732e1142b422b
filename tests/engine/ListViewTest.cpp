// Scroll, list and page views: the inner container, item stacking and its copies, dragging over
// buttons, timed scrolls on the frame clock, item clipping, page turns and their events.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/EngineLog.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "support/RefusedClones.h"

namespace eng::test {
namespace {

using ui::Button;
using ui::Layout;
using ui::ListView;
using ui::PageView;
using ui::ScrollView;
using ui::Widget;

// Drives list and page views in a running scene with injected touches and counted frames, and
// compares positions, clicks and events with numbers worked out by hand. A builder puts a view of
// known size into the scene with its items or pages, so the inner container's position follows
// from the sizes. World y grows upwards: a container taller than the view starts at a negative y
// with its top shown, and moves towards 0 as the bottom comes in. Layout, clipping flags and timed
// scrolls need a refresh or some frames before the checks that depend on them.
class ListViewTest : public UiFixture {
protected:
    // A 200 x 300 list at (100, 100) with n items of 200 x h, named item0, item1, ...
    ListView* list(int n, float h = 100.f, float margin = 0.f) {
        ListView* l = ListView::create();
        l->setContentSize(Size(200, 300));
        l->setPosition(Vec2(100, 100));
        l->setItemsMargin(margin);
        scene_->addChild(l);
        for (int i = 0; i < n; ++i) {
            Layout* item = Layout::create();
            item->setContentSize(Size(200, h));
            item->setName("item" + std::to_string(i));
            l->pushBackCustomItem(item);
        }
        // Places the items now, without waiting for a frame, so a test can read positions and the
        // container size straight after the call.
        l->refreshView();
        return l;
    }
};

// Heights and gaps add up to 3 * 100 + 2 * 10 = 320, with no margin above the first item or below
// the last. Item 0 therefore starts at 320 - 100 = 220 and item 1 at 220 - 10 - 100 = 110.
TEST_F(ListViewTest, ItemsStackFromTheTopWithTheMarginAndFillTheContainer) {
    ListView* l = list(3, 100.f, 10.f);
    EXPECT_EQ(l->getInnerContainerSize(), Size(200, 320));
    EXPECT_EQ(l->getItem(0)->getPosition(), Vec2(0, 220));
    EXPECT_EQ(l->getItem(1)->getPosition(), Vec2(0, 110));
    EXPECT_EQ(l->getItem(2)->getPosition(), Vec2(0, 0));
    // The top is shown first: the container's top at the view's top.
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -20));
    // A short list still fills the view, items from the top.
    ListView* s = list(1, 50.f);
    // One item 50 high needs less than the view's 300, so the container keeps 300 and the item's
    // lower edge lies at 300 - 50 = 250.
    EXPECT_EQ(s->getInnerContainerSize(), Size(200, 300));
    EXPECT_EQ(s->getItem(0)->getPosition(), Vec2(0, 250));
}

// Indexes shift as items come and go: after the insert the order is item0, extra, item1, item2;
// removing index 0 and then the last leaves extra and item1. Lookups that miss give null or -1.
TEST_F(ListViewTest, InsertRemoveAndLookUpItems) {
    ListView* l = list(3);
    Layout* extra = Layout::create();
    extra->setContentSize(Size(200, 40));
    l->insertCustomItem(extra, 1);
    EXPECT_EQ(l->getIndex(extra), 1);
    EXPECT_EQ(l->getItem(2)->getName(), "item1");
    EXPECT_EQ(l->getItems().size(), 4u);
    EXPECT_EQ(l->getChildrenCount(), 4u);  // the scroll view shows its container's children
    EXPECT_EQ(l->getChildByName("item2"), l->getItem(3));
    l->removeItem(0);
    EXPECT_EQ(l->getIndex(extra), 0);
    l->removeLastItem();
    EXPECT_EQ(l->getItems().size(), 2u);
    EXPECT_EQ(l->getItem(5), nullptr);
    EXPECT_EQ(l->getIndex(Layout::create()), -1);
    l->removeItem(-1);  // ignored
    l->removeAllItems();
    EXPECT_TRUE(l->getItems().empty());
    EXPECT_EQ(l->getChildrenCount(), 0u);
    // Children added like a layout file does become items.
    l->addChild(Layout::create());
    EXPECT_EQ(l->getItems().size(), 1u);
}

// The model stays out of the list, yet the handler set on it before the first copy is made has to
// answer for the copies too.
TEST_F(ListViewTest, DefaultItemsAreCopiesOfTheModelWithItsHandlers) {
    ListView* l = list(0);
    Button* model = Button::create();
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(200, 50));
    std::vector<int> clicked;
    model->addClickEventListener(
        [&clicked](Ref* sender) { clicked.push_back(static_cast<Node*>(sender)->getTag()); });
    l->setItemModel(model);
    l->pushBackDefaultItem();
    l->pushBackDefaultItem();
    l->insertDefaultItem(0);
    ASSERT_EQ(l->getItems().size(), 3u);
    // The copies share one handler, so the tag tells which of them was the sender. Tags are set
    // after the insert at 0, so they match the final order.
    for (int i = 0; i < 3; ++i) l->getItem(i)->setTag(i);
    EXPECT_NE(l->getItem(0), model);
    l->refreshView();
    // Item 1 sits at 50..100 from the container's top (300): world y 100 + 200..250.
    TouchInjector::tap(Vec2(150, 320));
    EXPECT_EQ(clicked, (std::vector<int>{1}));
}

// A default item is handed back as added, so a caller fills that very item; without a model, or
// with one that cannot be cloned, nothing is added and the caller gets null.
TEST_F(ListViewTest, ADefaultItemIsReturnedAsAddedOrNullWhenTheModelCannotBeCopied) {
    struct Row {
        const char* model;
        // Makes the model inside the loop, while its row is tried, and not when the table is
        // built.
        std::function<Widget*()> make;
        // Whether the two default-item calls should yield an item; in a row both succeed or both
        // fail.
        bool added;
    } rows[] = {
        {"no model", [] { return static_cast<Widget*>(nullptr); }, false},
        {"a layout", [] { return static_cast<Widget*>(Layout::create()); }, true},
        {"a class without a clone of its own",
         [] { return static_cast<Widget*>(eng::test::UncloneableLayout::create()); }, false},
    };
    // Each row gets a fresh list with one plain item, so the final order shows where the copies
    // went: inserted, first, pushed when the model can be copied, and first alone otherwise.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.model);
        ListView* l = list(0);
        Layout* first = Layout::create();
        l->pushBackCustomItem(first);
        l->setItemModel(r.make());
        // Swallows log lines during the two calls. The previous sink has to be back before the
        // ASSERT below, which could otherwise leave the test early with the silent one in place.
        const LogSink before = setLogSink([](const std::string&) {});
        Widget* pushed = l->pushBackDefaultItem();
        Widget* inserted = l->insertDefaultItem(0);
        setLogSink(before);
        EXPECT_EQ(pushed != nullptr, r.added);
        EXPECT_EQ(inserted != nullptr, r.added);
        ASSERT_EQ(l->getItems().size(), r.added ? 3u : 1u);
        if (r.added) {
            EXPECT_EQ(l->getItem(0), inserted);
            EXPECT_EQ(l->getItem(2), pushed);
        }
        EXPECT_EQ(l->getItem(r.added ? 1 : 0), first);
    }
}

// Six buttons of 100 make a container 600 high, so it starts at 300 - 600 = -300 and can move up
// to 0. The first drag starts on button 0, which then covers world y 300 to 400, and moves the
// container by its full 100.
TEST_F(ListViewTest, DraggingOverAButtonScrollsAndDoesNotClick) {
    ListView* l = list(0);
    for (int i = 0; i < 6; ++i) {
        Button* b = Button::create();
        b->ignoreContentAdaptWithSize(false);
        b->setContentSize(Size(200, 100));
        b->setTag(i);
        l->pushBackCustomItem(b);
    }
    l->refreshView();
    std::vector<int> clicked;
    // The handler sits on the buttons themselves, so no entry after the drag means that the button
    // under the finger gave up its click.
    for (Widget* item : l->getItems())
        item->addClickEventListener(
            [&clicked](Ref* s) { clicked.push_back(static_cast<Node*>(s)->getTag()); });
    std::vector<std::string> events;
    l->addEventListener([&events](Ref*, ListView::EventType t) {
        events.push_back(t == ListView::EventType::ON_SELECTED_ITEM_START ? "start" : "end");
    });
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -300));

    TouchInjector::drag(Vec2(150, 350), Vec2(150, 450), 4);  // up by 100: towards the bottom items
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -200));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(l->getCurSelectedIndex(), 0);  // the drag began on the top item

    // Dragging past the end stops at the end.
    TouchInjector::drag(Vec2(150, 150), Vec2(150, 700), 4);
    // The drag is 550 long but just 200 of the way remain, so the container stops at 0.
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, 0));
    // A short wobble still clicks.
    TouchInjector::drag(Vec2(150, 150), Vec2(152, 153), 2);
    // With the container at 0, button 5 covers world y 100 to 200 and takes the touch at 150; a
    // move of 2 by 3 is too small to become a scroll.
    EXPECT_EQ(clicked, (std::vector<int>{5}));
}

// The container can move between -300, with the top shown, and 0, with the bottom shown, so 50
// percent is -150.
TEST_F(ListViewTest, JumpsAreImmediateAndTimedScrollsArriveOnTheFrameClock) {
    ListView* l = list(6);
    std::vector<ScrollView::EventType> events;
    // ListView has a listener of its own with another event type, so the base class's one is
    // called by its qualified name.
    l->ScrollView::addEventListener([&events](Ref*, ScrollView::EventType t) { events.push_back(t); });
    l->jumpToBottom();
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, 0));
    l->jumpToPercentVertical(50);
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -150));
    l->jumpToTop();
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -300));
    // Forgets what the jumps may have reported, so that the checks below judge the timed scroll
    // alone.
    events.clear();
    l->scrollToBottom(0.5f, true);
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, -300));  // starts in the next frame
    // Stops part of the way through the half second, where the position has to lie strictly
    // between both ends. Another 16 frames take it past the end of the scroll.
    runFrames(15);
    float y = l->getInnerContainerPosition().y;
    EXPECT_LT(y, 0.f);
    EXPECT_GT(y, -300.f);
    EXPECT_TRUE(l->isAutoScrolling());
    runFrames(16);
    EXPECT_EQ(l->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_FALSE(l->isAutoScrolling());
    ASSERT_GE(events.size(), 2u);
    // The end event has to come last, after the arrival at the bottom was reported.
    EXPECT_EQ(events.back(), ScrollView::EventType::AUTOSCROLL_ENDED);
    EXPECT_NE(std::find(events.begin(), events.end(), ScrollView::EventType::SCROLL_TO_BOTTOM), events.end());
}

TEST_F(ListViewTest, ItemClippingSkipsItemsOutsideTheViewAndFollowsTheGlobalDefault) {
    ListView* l = list(6);  // container 600 high, view shows the top 300
    EXPECT_TRUE(l->isClippingItemsEnabled());
    // The flags are brought up to date while a frame runs, so one has to pass after a jump or a
    // change of the setting before they are read.
    runFrames(1);
    std::vector<bool> clipped;
    for (int i = 0; i < 6; ++i) clipped.push_back(l->isItemClipped(i));
    EXPECT_EQ(clipped, (std::vector<bool>{false, false, false, true, true, true}));
    l->jumpToBottom();
    runFrames(1);
    EXPECT_TRUE(l->isItemClipped(0));
    EXPECT_FALSE(l->isItemClipped(5));
    l->setClippingItemsEnabled(false);
    runFrames(1);
    // Turning clipping off has to clear a flag set earlier, or item 0, which now lies outside the
    // view, would stay marked as clipped.
    EXPECT_FALSE(l->isItemClipped(0));

    // The default is read when a list is created: this one keeps false although the default is put
    // back at once. Putting it back keeps the change from leaking into tests that run later in the
    // same process.
    ListView::setDefaultClippingItemsEnabled(false);
    ListView* later = ListView::create();
    ListView::setDefaultClippingItemsEnabled(true);
    EXPECT_FALSE(later->isClippingItemsEnabled());
}

// The copy has to hold its three items once: copying both the container's children and the item
// list would leave six children in the container.
TEST_F(ListViewTest, CopyOfAListCopiesItsItems) {
    ListView* l = list(3, 100.f, 5.f);
    auto* copy = dynamic_cast<ListView*>(l->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems().size(), 3u);
    EXPECT_EQ(copy->getItemsMargin(), 5.f);
    EXPECT_EQ(copy->getItem(2)->getName(), "item2");
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 3u);
}

// Uses pages 400 wide, so page i is in view when the container's x is -400 * i, and keeps a record
// of the page events.
class PageViewTest : public UiFixture {
protected:
    // The pages carry their starting index as a tag and get no size here. The listener is attached
    // last, so events raised while pages are added do not count as turns.
    PageView* pages(int n) {
        PageView* p = PageView::create();
        p->setContentSize(Size(400, 200));
        scene_->addChild(p);
        for (int i = 0; i < n; ++i) {
            Layout* page = Layout::create();
            page->setTag(i);
            p->addPage(page);
        }
        p->addEventListener([this](Ref* sender, PageView::EventType) {
            turns_.push_back(static_cast<int>(static_cast<PageView*>(sender)->getCurPageIndex()));
        });
        return p;
    }
    // The current page index at the time of each page event, in order; the same page may appear
    // twice in a row.
    std::vector<int> turns_;
};

// Pages made without a size take the view's 400 x 200, and page i lies at x = 400 * i: page 2 at
// 800, with 3 * 400 = 1200 for the container.
TEST_F(PageViewTest, PagesTakeTheViewSizeSideBySide) {
    PageView* p = pages(3);
    EXPECT_EQ(p->getPages().size(), 3u);
    EXPECT_EQ(p->getPage(1)->getContentSize(), Size(400, 200));
    EXPECT_EQ(p->getPage(2)->getPosition(), Vec2(800, 0));
    EXPECT_EQ(p->getInnerContainerSize(), Size(1200, 200));
    EXPECT_EQ(p->getCurPageIndex(), 0);
    EXPECT_EQ(p->getPage(3), nullptr);
}

// The index changes as soon as the scroll is asked for, while the event waits until the container
// arrives, which takes more than 10 frames and at most 20.
TEST_F(PageViewTest, ScrollToPageReportsTheTurnWhenItArrives) {
    PageView* p = pages(3);
    p->scrollToPage(2);
    EXPECT_EQ(p->getCurPageIndex(), 2);
    runFrames(10);
    EXPECT_TRUE(turns_.empty());
    runFrames(10);
    EXPECT_EQ(turns_, (std::vector<int>{2}));
    EXPECT_EQ(p->getInnerContainerPosition(), Vec2(-800, 0));
    p->scrollToPage(7);  // ignored
    // Setting the index moves the container without a turn event: after 30 frames the record still
    // holds just the 2.
    p->setCurrentPageIndex(1);
    runFrames(30);
    EXPECT_EQ(turns_, (std::vector<int>{2}));
    EXPECT_EQ(p->getInnerContainerPosition(), Vec2(-400, 0));
}

// A quarter of the 400 wide page is 100. Dragging left by 150 passes it and turns to page 1;
// dragging right by 60 does not, so the page slides back.
TEST_F(PageViewTest, ADragPastAQuarterTurnsAndAShortOneComesBack) {
    PageView* p = pages(3);
    TouchInjector::drag(Vec2(300, 100), Vec2(150, 100), 5);  // 150 > 100 towards the next page
    // Lets the slide after the release finish, so the event is in and the next drag starts from a
    // container at rest.
    runFrames(30);
    EXPECT_EQ(turns_, (std::vector<int>{1}));
    EXPECT_EQ(p->getInnerContainerPosition(), Vec2(-400, 0));
    TouchInjector::drag(Vec2(100, 100), Vec2(160, 100), 5);  // 60: back to page 1
    runFrames(30);
    // Coming back to the same page also sends an event, so a listener cannot take an event as
    // proof of a change.
    EXPECT_EQ(turns_, (std::vector<int>{1, 1}));
    EXPECT_EQ(p->getInnerContainerPosition(), Vec2(-400, 0));
    TouchInjector::drag(Vec2(100, 100), Vec2(390, 100), 5);
    runFrames(30);
    EXPECT_EQ(turns_, (std::vector<int>{1, 1, 0}));
    // Dragging before the first page stays on it.
    TouchInjector::drag(Vec2(100, 100), Vec2(390, 100), 5);
    runFrames(30);
    // Looks at the last entry alone, so it holds whether or not the blocked drag adds another 0.
    EXPECT_EQ(turns_.back(), 0);
}

// The index follows the page, not the place: the page tagged 1 is current at index 1, moves to 2
// when a page goes in before it, and returns to 1 when that page is removed.
TEST_F(PageViewTest, InsertedAndRemovedPagesKeepTheCurrentPage) {
    PageView* p = pages(2);
    p->setCurrentPageIndex(1);
    Layout* first = Layout::create();
    p->insertPage(first, 0);
    EXPECT_EQ(p->getCurPageIndex(), 2);
    EXPECT_EQ(p->getPage(0), first);
    Layout* late = Layout::create();
    p->insertPage(late, 9);  // past the end: appended
    EXPECT_EQ(p->getPage(3), late);
    p->removePageAtIndex(0);
    EXPECT_EQ(p->getCurPageIndex(), 1);
    EXPECT_EQ(p->getPage(1)->getTag(), 1);
    p->removeAllPages();
    // Without pages there is no current one, which is told by -1 and not by 0.
    EXPECT_EQ(p->getCurPageIndex(), -1);
}

}  // namespace
}  // namespace eng::test
