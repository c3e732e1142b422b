/*
 * Keeps the pages both in _pages, in order, and as children of the inner container. Page i lies at
 * x = i * view width, so a container at -i * width shows page i; updatePages restores this after a
 * change of the list or the size. A turn sets _turning and runs as a timed scroll of ScrollView,
 * whose end arrives in onAutoScrollEnded. A press or a jump clears _turning, so a turn cut short
 * reports nothing.
 */
#include "engine/ui/PageView.h"

#include <algorithm>

namespace eng::ui {

PageView* PageView::create() {
    return createRef<PageView>();
}

bool PageView::init() {
    if (!ScrollView::init()) return false;
    ScrollView::setDirection(Direction::HORIZONTAL);
    return true;
}

PageView::~PageView() {
    for (Layout* page : _pages) page->release();
}

// The argument is ignored, since pages and turns are laid out along x only.
void PageView::setDirection(Direction) {
    ScrollView::setDirection(Direction::HORIZONTAL);
}

void PageView::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void PageView::addChild(Node* child, int localZOrder) {
    auto* page = dynamic_cast<Layout*>(child);
    // Only a panel without a parent becomes a page. Anything else goes to ScrollView as plain
    // content and is not counted in _pages.
    if (!page || page->getParent()) {
        ScrollView::addChild(child, localZOrder);
        return;
    }
    page->setLocalZOrder(localZOrder);
    addPage(page);
}

void PageView::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void PageView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void PageView::addPage(Layout* page) {
    insertPage(page, static_cast<int>(_pages.size()));
}

void PageView::insertPage(Layout* page, int index) {
    // Refusing a page that is already listed or has a parent keeps _pages free of duplicates, with
    // one retain for each entry.
    if (!page || page->getParent() || std::find(_pages.begin(), _pages.end(), page) != _pages.end()) return;
    if (index < 0) index = 0;
    if (index > static_cast<int>(_pages.size())) index = static_cast<int>(_pages.size());
    page->retain();
    _pages.insert(_pages.begin() + index, page);
    ScrollView::addChild(page);
    // The first page becomes the current one. Later the index follows its page: with page 1
    // current, an insert at 0 or 1 makes it 2, an insert at 2 leaves it.
    if (_curPageIdx < 0)
        _curPageIdx = 0;
    else if (index <= _curPageIdx && _pages.size() > 1)
        ++_curPageIdx;
    updatePages();
}

void PageView::removePage(Layout* page) {
    auto it = std::find(_pages.begin(), _pages.end(), page);
    if (it != _pages.end()) removePageAtIndex(it - _pages.begin());
}

void PageView::removePageAtIndex(ssize_t index) {
    Layout* page = getPage(index);
    if (!page) return;
    // The page is still used after the list's reference is released.
    RefPtr<Layout> keep(page);
    _pages.erase(_pages.begin() + index);
    page->release();
    if (page->getParent() == _innerContainer) _innerContainer->removeChild(page, true);
    // A page removed before the current one shifts the index down. Removing the current page
    // passes the place to the page after it, or to the one before it if it was last: of 3 pages
    // with 2 current, removing 2 gives 1.
    if (_pages.empty())
        _curPageIdx = -1;
    else if (index < _curPageIdx || _curPageIdx >= static_cast<ssize_t>(_pages.size()))
        --_curPageIdx;
    updatePages();
}

void PageView::removeAllPages() {
    std::vector<Layout*> pages;
    // The list is emptied first, so getPage finds no page that is being removed.
    pages.swap(_pages);
    for (Layout* page : pages) {
        if (page->getParent() == _innerContainer) _innerContainer->removeChild(page, true);
        page->release();
    }
    _curPageIdx = -1;
    updatePages();
}

Layout* PageView::getPage(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(_pages.size())) return nullptr;
    return _pages[static_cast<size_t>(index)];
}

void PageView::updatePages() {
    // A size change may come before init has made the container.
    if (!_innerContainer) return;
    const Size view = _contentSize;
    for (size_t i = 0; i < _pages.size(); ++i) {
        Layout* page = _pages[i];
        page->setAnchorPoint(Vec2::ZERO);
        page->setContentSize(view);
        page->setPosition(Vec2(view.width * static_cast<float>(i), 0.f));
    }
    setInnerContainerSize(
        Size(view.width * static_cast<float>(std::max<size_t>(1, _pages.size())), view.height));
    // During a turn the running scroll sets the position, so the container is not snapped to the
    // page here.
    if (!_turning)
        _innerContainer->setPosition(
            clampPosition(Vec2(-view.width * static_cast<float>(std::max<ssize_t>(0, _curPageIdx)), 0.f)));
}

void PageView::onSizeChanged() {
    ScrollView::onSizeChanged();
    updatePages();
}

void PageView::setCurrentPageIndex(ssize_t index) {
    if (index < 0 || index >= static_cast<ssize_t>(_pages.size())) return;
    // Stopping the scroll and clearing the flag drops a turn under way, which would otherwise
    // carry on over the jump.
    stopAutoScroll();
    _turning = false;
    _curPageIdx = index;
    setContainerPosition(Vec2(-_contentSize.width * static_cast<float>(index), 0.f));
}

void PageView::scrollToPage(ssize_t index) {
    scrollToPage(index, kTurnTime);
}

void PageView::scrollToPage(ssize_t index, float time) {
    if (index < 0 || index >= static_cast<ssize_t>(_pages.size())) return;
    _curPageIdx = index;
    // Set before the start, because a time of 0 or less ends the scroll, and calls
    // onAutoScrollEnded, inside that call.
    _turning = true;
    startAutoScrollToDestination(Vec2(-_contentSize.width * static_cast<float>(index), 0.f), time, true);
}

void PageView::onAutoScrollEnded() {
    ScrollView::onAutoScrollEnded();
    if (!_turning) return;
    // Cleared before the callback, so that a new turn started from there keeps its own flag.
    _turning = false;
    if (_pageViewEventCallback) {
        // The callback may drop the view or replace the listener while it runs.
        RefPtr<PageView> keep(this);
        auto callback = _pageViewEventCallback;
        callback(this, EventType::TURNING);
    }
}

void PageView::handlePressLogic(Touch* touch) {
    ScrollView::handlePressLogic(touch);
    _turning = false;
    _pressPosition = _innerContainer->getPosition();
}

void PageView::handleReleaseLogic(Touch* touch) {
    // Read first, as ScrollView's handler resets _dragging.
    bool dragged = _dragging;
    ScrollView::handleReleaseLogic(touch);
    if (_pages.empty() || !dragged) return;
    // With a width of 400 the threshold is 100: from page 1 a move of -150 turns to page 2, while
    // -80 or exactly -100 slides back to page 1. The target is then held within the list.
    float moved = _innerContainer->getPositionX() - _pressPosition.x;  // < 0: towards the next page
    float threshold = _usingCustomScrollThreshold ? _customScrollThreshold : _contentSize.width / 4.f;
    ssize_t target = _curPageIdx;
    if (moved < -threshold)
        ++target;
    else if (moved > threshold)
        --target;
    target = std::max<ssize_t>(0, std::min<ssize_t>(target, static_cast<ssize_t>(_pages.size()) - 1));
    scrollToPage(target);
}

void PageView::copySpecialProperties(const Widget* model) {
    ScrollView::copySpecialProperties(model);
    auto* p = dynamic_cast<const PageView*>(model);
    if (!p) return;
    _customScrollThreshold = p->_customScrollThreshold;
    _usingCustomScrollThreshold = p->_usingCustomScrollThreshold;
    _pageViewEventCallback = p->_pageViewEventCallback;
}

void PageView::copyClonedWidgetChildren(const Widget* model) {
    auto* p = dynamic_cast<const PageView*>(model);
    if (!p) return;
    for (Layout* page : p->_pages)
        if (auto* c = dynamic_cast<Layout*>(page->clone())) addPage(c);
    // An empty model has index -1, which the call ignores.
    setCurrentPageIndex(p->_curPageIdx);
}

}  // namespace eng::ui
