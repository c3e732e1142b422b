// Fixture of the widget and touch tests: a running scene, a fresh resource folder, no touches down
// before or after a test, and small helpers that place widgets.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"
#include "engine/ui/Widget.h"

namespace eng::test {

class UiFixture : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        TouchInjector::reset();
        scene_ = runScene();
    }
    void TearDown() override {
        TouchInjector::reset();
        for (auto& l : EventDispatcher::getInstance().touchListeners())
            EventDispatcher::getInstance().removeEventListener(l->getId());
        GfxFixture::TearDown();
    }
    // A widget of the given size with its lower-left corner at (x, y), added to parent.
    template <class W>
    static W* place(W* widget, Node* parent, float x, float y, float w, float h) {
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(Vec2(x, y));
        parent->addChild(widget);
        return widget;
    }
    // Records the touch events of a widget as "B", "M", "E", "C" and clicks as "click".
    static void record(ui::Widget* w, std::vector<std::string>& log, const std::string& prefix = "") {
        w->addTouchEventListener([&log, prefix](Ref*, ui::Widget::TouchEventType t) {
            static const char* names[] = {"B", "M", "E", "C"};
            log.push_back(prefix + names[static_cast<int>(t)]);
        });
        w->addClickEventListener([&log, prefix](Ref*) { log.push_back(prefix + "click"); });
    }

    Scene* scene_ = nullptr;
};

}  // namespace eng::test
