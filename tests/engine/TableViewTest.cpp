// Table views: cells asked of the data source only while in view, reuse through dequeueCell,
// reloadData, fill orders, cell touches and the scroll callback.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/Touch.h"
#include "engine/ui/TableView.h"

namespace eng::test {
namespace {

using ui::ScrollView;
using ui::TableView;
using ui::TableViewCell;

// Drives a table view from a fake data source and delegate that log what the table asks and
// reports. Each test builds a table 250 high over rows that are 100 high by default, then scrolls,
// reloads or taps it and compares the visible rows with the logs. Rows are counted from the top,
// but positions grow upwards from the bottom of the container, so most expected numbers come from
// turning one into the other.
class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return Size(300, 100); }
    Size tableCellSizeForIndex(TableView* t, ssize_t idx) override {
        auto it = sizes.find(idx);
        // Rows without an entry in sizes fall back to the common size, so a test lists only the
        // rows that differ.
        return it == sizes.end() ? cellSizeForTable(t) : it->second;
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(static_cast<int>(idx));
        // dequeueCell gives null while no recycled cell is free, so the made and reused counters
        // together show where each cell came from.
        TableViewCell* cell = table->dequeueCell();
        if (cell)
            ++reused;
        else
            cell = TableViewCell::create(), ++made;
        cell->setTag(static_cast<int>(idx));
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        touched.push_back(static_cast<int>(cell->getIdx()));
    }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override {
        // The cell must still carry its row index at this moment, since the log depends on it.
        recycled.push_back(static_cast<int>(cell->getIdx()));
    }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }

    ssize_t count = 20;
    std::map<ssize_t, Size> sizes;
    std::vector<int> asked, touched, recycled;
    int made = 0, reused = 0, scrolls = 0;
};

class TableViewTest : public UiFixture {
protected:
    // Direction, fill order and delegate are set before reloadData, because that call lays out the
    // rows and asks for the first cells.
    TableView* table(TableView::VerticalFillOrder order = TableView::VerticalFillOrder::TOP_DOWN) {
        TableView* t = TableView::create(&source_, Size(300, 250));
        t->setDirection(ScrollView::Direction::VERTICAL);
        t->setVerticalFillOrder(order);
        t->setDelegate(&source_);
        t->setPosition(Vec2(100, 100));
        scene_->addChild(t);
        t->reloadData();
        return t;
    }
    std::vector<int> shown(TableView* t) {
        std::vector<int> idx;
        // Probes 20 indexes whatever the current count is; a row that is out of view or past the
        // end must give null, not fail.
        for (int i = 0; i < 20; ++i)
            if (t->cellAtIndex(i)) idx.push_back(i);
        return idx;
    }
    Source source_;
};

// 20 rows of 100 make a container 2000 high. With a view of 250 the start offset is 250 - 2000 =
// -1750, and the view then touches rows 0, 1 and half of 2.
TEST_F(TableViewTest, OnlyTheCellsInViewAreMadeTopDown) {
    TableView* t = table();
    EXPECT_EQ(t->getContainer()->getContentSize(), Size(300, 2000));
    EXPECT_EQ(t->getContentOffset(), Vec2(0, -1750));  // the top of the cells at the top of the view
    EXPECT_EQ(shown(t), (std::vector<int>{0, 1, 2}));
    // Row i sits at 2000 - 100 * (i + 1), so row 0 is at 1900 and row 2 at 1700.
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 1900));
    EXPECT_EQ(t->cellAtIndex(2)->getPosition(), Vec2(0, 1700));
    EXPECT_EQ(source_.made, 3);
}

TEST_F(TableViewTest, ScrollingRecyclesCellsAndReusesThem) {
    TableView* t = table();
    // Drops the requests made by the first layout, so only those caused by the scroll remain.
    source_.asked.clear();
    t->setContentOffset(Vec2(0, -1450));  // the view shows rows 3..5 (300..550 from the top)
    EXPECT_EQ(shown(t), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(source_.recycled, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(source_.asked, (std::vector<int>{3, 4, 5}));
    // Still 3 cells made: the rows that left the view were recycled before the new rows were asked
    // for. In the other order dequeueCell would find nothing and the count would rise to 6.
    EXPECT_EQ(source_.made, 3);
    EXPECT_EQ(source_.reused, 3);
    EXPECT_EQ(t->getUsedCellCount(), 3u);
    EXPECT_EQ(t->getFreeCellCount(), 0u);
    // The container holds just the cells in use, with no leftover children from the recycled rows.
    EXPECT_EQ(t->getContainer()->getChildrenCount(), 3u);
    EXPECT_GE(source_.scrolls, 1);
    // A drag moves the cells too, limited to the scroll range.
    TouchInjector::drag(Vec2(200, 200), Vec2(200, 2000), 3);
    // The drag of 1800 would take the offset from -1450 to 350, so it is held at 0, where the last
    // rows are in view.
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(shown(t), (std::vector<int>{17, 18, 19}));
    EXPECT_TRUE(source_.touched.empty());  // a drag is no touch on a cell
}

// A reload must forget the old scroll position as well as the old rows, even when the new content
// is shorter than the view.
TEST_F(TableViewTest, ReloadDataStartsAgainFromTheTopWithTheNewCount) {
    TableView* t = table();
    t->setContentOffset(Vec2(0, -1000));
    source_.count = 2;
    source_.sizes[1] = Size(300, 40);
    t->reloadData();
    // Row 0 keeps 100 and row 1 has 40, so the container is 140 high and the offset is 250 - 140 =
    // 110, a positive value.
    EXPECT_EQ(t->getContainer()->getContentSize(), Size(300, 140));
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 110));  // smaller than the view: its top at the view's top
    EXPECT_EQ(shown(t), (std::vector<int>{0, 1}));
    EXPECT_EQ(t->cellAtIndex(1)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 40));
    // With no rows left the cells must go from the container too, not only from the list of used
    // ones.
    source_.count = 0;
    t->reloadData();
    EXPECT_EQ(t->getUsedCellCount(), 0u);
    EXPECT_EQ(t->getContainer()->getChildrenCount(), 0u);
}

// Row i now sits at 100 * i, so offset 0 shows rows 0 to 2 and row 2 starts at 200.
TEST_F(TableViewTest, BottomUpPutsTheFirstCellAtTheBottom) {
    TableView* t = table(TableView::VerticalFillOrder::BOTTOM_UP);
    EXPECT_EQ(t->cellAtIndex(19) != nullptr, true);  // the start offset shows the top: the last cells
    t->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(shown(t), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t->cellAtIndex(2)->getPosition(), Vec2(0, 200));
}

TEST_F(TableViewTest, ATapOnACellTellsTheDelegate) {
    TableView* t = table();
    // Row 1 spans 100..200 from the top: world y 100 + 250 - 200 .. 100 + 250 - 100.
    TouchInjector::tap(Vec2(150, 200));
    // The view's top edge is at world y 350, so a tap at 200 lies 150 below it, inside row 1.
    EXPECT_EQ(source_.touched, (std::vector<int>{1}));
    t->setEnabled(false);
    TouchInjector::tap(Vec2(150, 200));
    // The log still has its single entry, so the disabled table did not report the second tap.
    EXPECT_EQ(source_.touched, (std::vector<int>{1}));
}

}  // namespace
}  // namespace eng::test
