// The table view: a scroll view showing a long list of rows (cells) that a data source makes on
// demand, keeping only the cells in view and reusing the others (dequeueCell).
// Data source: the number of cells, the size of each cell (by default cellSizeForTable) and the cell
// at an index (a new one, or one taken back with dequeueCell). Delegate: scrollViewDidScroll after
// each move of the container, tableCellTouched when a touch ends on a cell without having dragged,
// tableCellHighlight / tableCellUnhighlight around that touch, tableCellWillRecycle before a cell
// leaves the view for reuse.
// Geometry: the container is exactly as large as the cells together (it may be smaller than the
// view); its position is the content offset. Vertical tables place cell 0 at the top (TOP_DOWN) or
// at the bottom (BOTTOM_UP). reloadData drops every cell to the reuse queue, re-measures, puts the
// offset at the start (the top for vertical tables) and asks again for the cells in view.
// setContentOffset is not limited to the scroll range; drags are.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/ui/ScrollView.h"

namespace eng::ui {

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    // Called when the cell goes to the reuse queue.
    virtual void reset() { _idx = -1; }
    std::string getDescription() const override { return "TableViewCell"; }
    TableViewCell() = default;

private:
    ssize_t _idx = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx);
    virtual Size cellSizeForTable(TableView*) { return Size::ZERO; }
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    static TableView* create(TableViewDataSource* dataSource, const Size& size);
    bool initWithViewSize(const Size& size);
    ~TableView() override;
    std::string getDescription() const override { return "TableView"; }

    void setDataSource(TableViewDataSource* source) { _dataSource = source; }
    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }
    TableViewDelegate* getDelegate() const { return _tableViewDelegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }
    void setDirection(Direction direction) override;

    void reloadData();
    // A cell from the reuse queue (autoreleased), or null when the queue is empty.
    TableViewCell* dequeueCell();
    // The cell shown at the index, or null.
    TableViewCell* cellAtIndex(ssize_t idx);
    // Asks the data source again for the cell at the index (when in view).
    void updateCellAtIndex(ssize_t idx);
    void insertCellAtIndex(ssize_t idx);
    void removeCellAtIndex(ssize_t idx);
    size_t getUsedCellCount() const { return _cellsUsed.size(); }
    size_t getFreeCellCount() const { return _cellsFreed.size(); }

    Layout* getContainer() const { return _innerContainer; }
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const { return _innerContainer->getPosition(); }
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2::ZERO; }
    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return _contentSize; }
    // Lays the cells in view out again (also run after each move of the container).
    void scrollViewDidScroll();
    // Where the cell at the index sits in the container.
    Vec2 offsetFromIndex(ssize_t idx) const;

    void setInnerContainerSize(const Size& size) override;
    bool onTouchBegan(Touch* touch, EventTouch* event) override;
    void onTouchMoved(Touch* touch, EventTouch* event) override;
    void onTouchEnded(Touch* touch, EventTouch* event) override;
    void onTouchCancelled(Touch* touch, EventTouch* event) override;
    TableView() = default;

protected:
    void setContainerPosition(const Vec2& position) override;
    void onSizeChanged() override;
    void updateCellPositions();
    void updateContentSize();
    ssize_t indexFromOffset(float along) const;
    void moveCellOutOfSight(TableViewCell* cell);
    void setIndexForCell(ssize_t idx, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    TableViewCell* cellAtTouch(const Vec2& worldPoint);
    void unhighlightTouched();

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
    std::vector<float> _cellsPositions;       // start of each cell along the direction, plus the total
    std::vector<TableViewCell*> _cellsUsed;   // retained, by index
    std::vector<TableViewCell*> _cellsFreed;  // retained
    TableViewCell* _touchedCell = nullptr;
    bool _touchMoved = false;
    bool _laying = false;
};

}  // namespace eng::ui
