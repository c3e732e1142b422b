/*
 * Keeps cell nodes only for the stretch of the list that the view shows. The data source is
 * measured into a list of running start positions, which gives the container's size, each cell's
 * place and the test for what is in view. Each container move made through setContainerPosition,
 * each direct offset change and each reload of a list that has cells ends in scrollViewDidScroll,
 * which first recycles the cells that left and then asks for those that came in. A cell in the
 * used or the freed list carries one retain, which travels with it between the two. Data source
 * and delegate are plain pointers that are not retained.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

namespace eng::ui {

TableViewCell* TableViewCell::create() {
    return createRef<TableViewCell>();
}

// Ignores the index, so all cells get one size. cellSizeForTable gives zero by default, so a
// source overrides one of the two; otherwise all cells start at 0.
Size TableViewDataSource::tableCellSizeForIndex(TableView* table, ssize_t) {
    return cellSizeForTable(table);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size) {
    auto* t = new (std::nothrow) TableView();
    // The size is set before the data source, so onSizeChanged takes its branch without a source.
    // The calls below then only measure; no cell is requested until reloadData or the first
    // scrollViewDidScroll.
    if (t && t->initWithViewSize(size)) {
        t->autorelease();
        t->setDataSource(dataSource);
        t->updateCellPositions();
        t->updateContentSize();
        return t;
    }
    delete t;
    return nullptr;
}

bool TableView::initWithViewSize(const Size& size) {
    if (!ScrollView::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    setContentSize(size);
    return true;
}

TableView::~TableView() {
    for (TableViewCell* c : _cellsUsed) c->release();
    for (TableViewCell* c : _cellsFreed) c->release();
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_vordering == order) return;
    _vordering = order;
    // With no cells in use there is nothing to move; the next layout reads the new order.
    if (!_cellsUsed.empty()) reloadData();
}

void TableView::setDirection(Direction direction) {
    // A table runs along one axis, so NONE and BOTH become VERTICAL. The starts are not measured
    // again here, so a change after loading needs reloadData.
    ScrollView::setDirection(direction == Direction::HORIZONTAL ? Direction::HORIZONTAL
                                                                : Direction::VERTICAL);
}

void TableView::setInnerContainerSize(const Size& size) {
    // Sets the size as given, without raising it to the view's size: three rows of 50 stay 150
    // tall in a view of 480.
    _innerContainer->setContentSize(size);
}

Vec2 TableView::minContainerOffset() const {
    const Size& c = _innerContainer->getContentSize();
    // The offset at which the container's top and right edges meet the view's. With a view height
    // of 480, content of 1000 gives y = -520 and content of 150 gives y = 330.
    return Vec2(_contentSize.width - c.width, _contentSize.height - c.height);
}

void TableView::updateCellPositions() {
    _cellsPositions.clear();
    ssize_t n = _dataSource ? _dataSource->numberOfCellsInTableView(this) : 0;
    float along = 0.f;
    bool horizontal = _direction == Direction::HORIZONTAL;
    for (ssize_t i = 0; i < n; ++i) {
        _cellsPositions.push_back(along);
        Size s = _dataSource->tableCellSizeForIndex(this, i);
        along += horizontal ? s.width : s.height;
    }
    // The extra last entry is the total, so cell i always ends at entry i + 1. Heights 40, 60 and
    // 50 give 0, 40, 100, 150; an empty table gives just 0.
    _cellsPositions.push_back(along);
}

void TableView::updateContentSize() {
    float total = _cellsPositions.empty() ? 0.f : _cellsPositions.back();
    bool horizontal = _direction == Direction::HORIZONTAL;
    _innerContainer->setContentSize(horizontal ? Size(total, _contentSize.height)
                                               : Size(_contentSize.width, total));
    // Shows the top of a vertical table in either fill order. The position is written directly, so
    // no layout follows and the caller has to start one.
    _innerContainer->setPosition(horizontal ? Vec2::ZERO : Vec2(0.f, minContainerOffset().y));
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || idx + 1 >= static_cast<ssize_t>(_cellsPositions.size())) return Vec2::ZERO;
    float start = _cellsPositions[static_cast<size_t>(idx)];
    if (_direction == Direction::HORIZONTAL) return Vec2(start, 0.f);
    if (_vordering == VerticalFillOrder::BOTTOM_UP) return Vec2(0.f, start);
    // The container's y grows upwards, so a top-down cell sits at the total minus its end. With
    // starts 0, 40, 100, 150, cell 0 gets y = 110 and cell 1 gets y = 50.
    return Vec2(0.f, _cellsPositions.back() - _cellsPositions[static_cast<size_t>(idx) + 1]);
}

ssize_t TableView::indexFromOffset(float along) const {
    ssize_t n = static_cast<ssize_t>(_cellsPositions.size()) - 1;
    if (n <= 0) return -1;
    auto it = std::upper_bound(_cellsPositions.begin(), _cellsPositions.end(), along);
    ssize_t idx = static_cast<ssize_t>(it - _cellsPositions.begin()) - 1;
    return std::max<ssize_t>(0, std::min(idx, n - 1));
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    // The delegate is told first, while the cell still has its index and its place in the
    // container.
    if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
    auto it = std::find(_cellsUsed.begin(), _cellsUsed.end(), cell);
    if (it != _cellsUsed.end()) _cellsUsed.erase(it);
    _cellsFreed.push_back(cell);  // the retain moves with it
    // A recycled cell may return for another index, so the running touch must forget it.
    if (cell == _touchedCell) _touchedCell = nullptr;
    cell->reset();
    // The freed list already holds the cell's retain, so leaving the container does not destroy
    // it.
    if (cell->getParent() == _innerContainer) _innerContainer->removeChild(cell, true);
}

void TableView::setIndexForCell(ssize_t idx, TableViewCell* cell) {
    // offsetFromIndex gives the lower left corner, so the anchor has to be there too.
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
}

void TableView::addCellIfNecessary(TableViewCell* cell) {
    if (cell->getParent() != _innerContainer) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        _innerContainer->addChild(cell);
    }
    if (std::find(_cellsUsed.begin(), _cellsUsed.end(), cell) == _cellsUsed.end()) {
        cell->retain();
        // Inserted by index to keep the used list sorted. This is why setIndexForCell must run
        // before this method.
        auto pos =
            std::lower_bound(_cellsUsed.begin(), _cellsUsed.end(), cell,
                             [](TableViewCell* a, TableViewCell* b) { return a->getIdx() < b->getIdx(); });
        _cellsUsed.insert(pos, cell);
    }
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) {
    for (TableViewCell* c : _cellsUsed)
        if (c->getIdx() == idx) return c;
    return nullptr;
}

TableViewCell* TableView::dequeueCell() {
    if (_cellsFreed.empty()) return nullptr;
    TableViewCell* cell = _cellsFreed.front();
    _cellsFreed.erase(_cellsFreed.begin());
    // Hands the queue's retain to the autorelease pool, which keeps the cell alive while the data
    // source fills and returns it. addCellIfNecessary then takes a new retain.
    cell->autorelease();
    return cell;
}

void TableView::reloadData() {
    RefPtr<TableView> keep(this);
    // Walks a copy, because moveCellOutOfSight erases from _cellsUsed.
    std::vector<TableViewCell*> used = _cellsUsed;
    for (TableViewCell* c : used) moveCellOutOfSight(c);
    _cellsUsed.clear();
    updateCellPositions();
    updateContentSize();
    if (_dataSource && _dataSource->numberOfCellsInTableView(this) > 0) scrollViewDidScroll();
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (!_dataSource || idx < 0 || idx >= _dataSource->numberOfCellsInTableView(this)) return;
    // The old cell is recycled before the request, so the source can dequeue it again. The starts
    // are not measured again, so a cell with a changed size needs reloadData.
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    if (!cell) return;
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

void TableView::insertCellAtIndex(ssize_t) {
    // An insertion shifts the later indexes and starts, so everything is measured again, and the
    // offset returns to the start.
    reloadData();
}

void TableView::removeCellAtIndex(ssize_t) {
    reloadData();
}

void TableView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        startAutoScrollToDestination(offset, 0.15f, true);
        return;
    }
    // A timed scroll still running would move the container away from the new offset in a later
    // frame.
    stopAutoScroll();
    // Written directly, past the clamping in setContainerPosition, so the layout has to be started
    // here.
    _innerContainer->setPosition(offset);
    scrollViewDidScroll();
}

void TableView::onSizeChanged() {
    // Calls Layout rather than ScrollView, because here the container's size comes from the cells.
    // The null check below covers size changes before the container exists.
    Layout::onSizeChanged();
    if (!_innerContainer) return;
    if (_dataSource)
        reloadData();
    else
        updateContentSize();
}

void TableView::setContainerPosition(const Vec2& position) {
    Vec2 before = _innerContainer->getPosition();
    ScrollView::setContainerPosition(position);
    // Compares after the base class has clamped, so dragging against an edge does not lay out
    // again.
    if (_innerContainer->getPosition() != before) scrollViewDidScroll();
}

void TableView::scrollViewDidScroll() {
    RefPtr<TableView> keep(this);
    if (_tableViewDelegate) _tableViewDelegate->scrollViewDidScroll(this);
    // Data source and delegate calls below may come back here. The nested call still tells the
    // delegate but leaves the cells to the outer pass.
    if (_laying) return;
    _laying = true;
    ssize_t n = _dataSource ? _dataSource->numberOfCellsInTableView(this) : 0;
    // The source's count changed without reloadData. The starts must have n + 1 entries for the
    // lookups below, so they are measured again, but the offset is kept, unlike in
    // updateContentSize.
    if (static_cast<ssize_t>(_cellsPositions.size()) != n + 1) {
        updateCellPositions();
        float total = _cellsPositions.back();
        bool horizontal = _direction == Direction::HORIZONTAL;
        _innerContainer->setContentSize(horizontal ? Size(total, _contentSize.height)
                                                   : Size(_contentSize.width, total));
    }
    // The part of the cells' run that the view shows.
    Vec2 o = _innerContainer->getPosition();
    float start, end;
    if (_direction == Direction::HORIZONTAL) {
        start = -o.x;
        end = start + _contentSize.width;
    } else if (_vordering == VerticalFillOrder::BOTTOM_UP) {
        start = -o.y;
        end = start + _contentSize.height;
    } else {
        float total = _cellsPositions.back();
        // Measured down from the top: with a total of 1000, a view of 480 and y = -520, the range
        // is 0 to 480; at y = -420 it is 100 to 580.
        start = total + o.y - _contentSize.height;
        end = total + o.y;
    }
    auto inView = [&](ssize_t i) {
        // A cell that only touches an edge is out: with starts 0, 40, 100, 150 and a range of 40
        // to 100, only cell 1 is in view.
        return i >= 0 && i < n && _cellsPositions[static_cast<size_t>(i)] < end &&
               _cellsPositions[static_cast<size_t>(i) + 1] > start;
    };
    std::vector<TableViewCell*> used = _cellsUsed;
    // Leaving cells go first, so the requests below can dequeue them instead of making new ones.
    for (TableViewCell* c : used)
        if (!inView(c->getIdx())) moveCellOutOfSight(c);
    for (ssize_t i = 0; i < n; ++i) {
        if (!inView(i) || cellAtIndex(i)) continue;
        TableViewCell* cell = _dataSource->tableCellAtIndex(this, i);
        // A null cell leaves a gap, and the source is asked again at the next layout.
        if (!cell) continue;
        setIndexForCell(i, cell);
        addCellIfNecessary(cell);
    }
    _laying = false;
}

// ---- Touch ----

TableViewCell* TableView::cellAtTouch(const Vec2& worldPoint) {
    Vec2 p = _innerContainer->convertToNodeSpace(worldPoint);
    for (TableViewCell* c : _cellsUsed) {
        // Uses the source's size, the one the layout was built from, as the cell node's own
        // content size may differ.
        Size s = _dataSource ? _dataSource->tableCellSizeForIndex(this, c->getIdx()) : c->getContentSize();
        if (Rect(c->getPosition(), s).containsPoint(p)) return c;
    }
    return nullptr;
}

void TableView::unhighlightTouched() {
    if (_touchedCell && _tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
}

bool TableView::onTouchBegan(Touch* touch, EventTouch* event) {
    RefPtr<TableView> keep(this);
    bool taken = ScrollView::onTouchBegan(touch, event);
    _touchMoved = false;
    _touchedCell = taken ? cellAtTouch(touch->getLocation()) : nullptr;
    if (_touchedCell && _tableViewDelegate) _tableViewDelegate->tableCellHighlight(this, _touchedCell);
    return taken;
}

void TableView::onTouchMoved(Touch* touch, EventTouch* event) {
    RefPtr<TableView> keep(this);
    ScrollView::onTouchMoved(touch, event);
    if (!_touchMoved &&
        (touch->getLocation() - touch->getStartLocation()).length() > kChildFocusCancelOffset) {
        // Stays set until the next touch begins, so moving back to the start does not make it a
        // tap again.
        _touchMoved = true;
        unhighlightTouched();
        _touchedCell = nullptr;
    }
}

void TableView::onTouchEnded(Touch* touch, EventTouch* event) {
    RefPtr<TableView> keep(this);
    ScrollView::onTouchEnded(touch, event);
    // Read after the base call, so a cell recycled during that call is already null here. It is
    // cleared before the delegate runs, and keepCell holds the cell in case a callback reloads the
    // table.
    TableViewCell* cell = _touchedCell;
    _touchedCell = nullptr;
    if (!cell || _touchMoved) return;
    RefPtr<TableViewCell> keepCell(cell);
    if (_tableViewDelegate) {
        _tableViewDelegate->tableCellUnhighlight(this, cell);
        // A release outside the view ends the highlight but does not count as a tap.
        if (hitTest(touch->getLocation())) _tableViewDelegate->tableCellTouched(this, cell);
    }
}

void TableView::onTouchCancelled(Touch* touch, EventTouch* event) {
    RefPtr<TableView> keep(this);
    ScrollView::onTouchCancelled(touch, event);
    // After a drag the touched cell is already null, so the delegate gets no second unhighlight.
    unhighlightTouched();
    _touchedCell = nullptr;
}

}  // namespace eng::ui
