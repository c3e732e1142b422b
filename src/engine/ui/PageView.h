// The page view: a horizontal row of pages (layout panels), each as large as the view, one shown at
// a time. A drag moves the pages with the finger; on release the view turns to the next or the
// previous page when the drag went further than a quarter of the view's width (or the custom
// threshold), else it goes back. Turning (by a drag or scrollToPage) slides over 0.3 s and reports
// TURNING when it arrives (also when it came back to the same page). setCurrentPageIndex jumps at
// once and reports nothing. Indices outside the pages are ignored.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

class PageView : public ScrollView {
public:
    enum class EventType { TURNING };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;
    static constexpr float kTurnTime = 0.3f;

    static PageView* create();
    bool init() override;
    ~PageView() override;
    std::string getDescription() const override { return "PageView"; }

    void addPage(Layout* page);
    // An index past the end appends.
    void insertPage(Layout* page, int index);
    void removePage(Layout* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    const std::vector<Layout*>& getPages() const { return _pages; }
    Layout* getPage(ssize_t index) const;
    ssize_t getCurPageIndex() const { return _curPageIdx; }
    ssize_t getCurrentPageIndex() const { return _curPageIdx; }
    void setCurrentPageIndex(ssize_t index);
    void scrollToPage(ssize_t index);
    void scrollToPage(ssize_t index, float time);
    void setCustomScrollThreshold(float threshold) { _customScrollThreshold = threshold; }
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool flag) { _usingCustomScrollThreshold = flag; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }
    void addEventListener(ccPageViewCallback callback) { _pageViewEventCallback = std::move(callback); }
    using ScrollView::addEventListener;
    void setDirection(Direction) override;
    // A layout panel added as a child becomes the last page.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    PageView() = default;

protected:
    void handlePressLogic(Touch* touch) override;
    void handleReleaseLogic(Touch* touch) override;
    void onAutoScrollEnded() override;
    void onSizeChanged() override;
    void updatePages();
    Widget* createCloneInstance() const override { return PageView::create(); }
    void copySpecialProperties(const Widget* model) override;
    void copyClonedWidgetChildren(const Widget* model) override;

    std::vector<Layout*> _pages;  // retained
    ssize_t _curPageIdx = -1;
    float _customScrollThreshold = 0.f;
    bool _usingCustomScrollThreshold = false;
    bool _turning = false;
    Vec2 _pressPosition;
    ccPageViewCallback _pageViewEventCallback;
};

}  // namespace eng::ui
