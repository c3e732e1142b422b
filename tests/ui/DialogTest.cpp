// The dialog base: the order of its events for each open and close transition, the next-frame end
// step, transitions cut off by the other one, the three kinds of motion, the close button, the
// automatic close and a dialog whose layout is missing.
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "ui/UIBase.h"

namespace {

// Drives a dialog through its transitions and compares the event numbers it reports with the
// expected order. Dialog adds only a log to UIBase: once listen() has been called, events are
// appended as plain ints. The fixture writes a layout, and make() builds a dialog and puts it in a
// running scene without opening it; the tests then advance frames or seconds by hand. A complete
// opening reads 0, 4, 1 in the log and a complete closing 2, 5, 3, where 1 and 3 are the end
// steps.
class Dialog : public UIBase {
public:
    // Only a fully loaded dialog goes to the autorelease pool. A failed one is not in the pool
    // yet, so it is deleted directly and the caller gets null.
    static Dialog* create(const char* file) {
        auto* d = new Dialog();
        if (d->init() && d->initWithFile(file)) {
            d->autorelease();
            return d;
        }
        delete d;
        return nullptr;
    }
    std::vector<int> events;
    void listen() {
        addEventCallback([this](Event e) { events.push_back(e); });
    }
};

class DialogTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        write("res/publish/Dialog.csb",
              R"({"root": {"class": "Layout", "name": "Panel_root", "size": [300, 200],
          "children": [{"class": "Button", "name": "Button_close", "position": [280, 180]}]}})");
        scene_ = runScene();
    }
    Dialog* make(UIBase::SwitchAnimType type) {
        Dialog* d = Dialog::create("publish/Dialog.csb");
        // The type is set before the dialog joins the scene, and nothing is opened here, so tests
        // can look at the hidden state and the slide positions first.
        d->setSwitchAnimType(type);
        d->listen();
        scene_->addChild(d, 100);
        return d;
    }
    eng::Scene* scene_ = nullptr;
};

using V = std::vector<int>;

TEST_F(DialogTest, AFullOpenAndCloseTellEveryListenerInOrderWithTheEndStepsInTheNextFrame) {
    Dialog* d = make(UIBase::kNone);
    std::vector<int> second;
    // The offset of 10 marks the second listener's log: event 4 is stored as 14.
    d->addEventCallback([&second](UIBase::Event e) { second.push_back(e + 10); });
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->getRootWidget()->getTag(), 1);
    EXPECT_EQ(d->getContentSize(), eng::Size(300, 200));
    d->open();
    // 0 and 4 arrive inside open() itself. Even without an animation, 1 waits for a frame, so code
    // that relies on the end of the opening cannot run straight after open().
    EXPECT_EQ(d->events, (V{0, 4}));
    runFrames(1);
    EXPECT_EQ(d->events, (V{0, 4, 1}));
    d->close();
    EXPECT_EQ(d->events, (V{0, 4, 1, 2}));
    EXPECT_TRUE(d->isVisible());
    runFrames(1);
    EXPECT_EQ(d->events, (V{0, 4, 1, 2, 5, 3}));
    EXPECT_EQ(second, (V{10, 14, 11, 12, 15, 13}));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->getParent(), scene_);  // closing only hides
}

TEST_F(DialogTest, OpeningAVisibleDialogOnlyTellsTheRequest) {
    Dialog* d = make(UIBase::kNone);
    d->open();
    runFrames(2);
    d->events.clear();
    // An arbitrary position; finding it unchanged afterwards shows that the second open() did not
    // move the dialog.
    d->setPosition(eng::Vec2(1, 1));
    d->open();
    runFrames(2);
    EXPECT_EQ(d->events, (V{0}));
    EXPECT_EQ(d->getPosition(), eng::Vec2(1, 1));
}

TEST_F(DialogTest, ASlideEntersFromTheTopEdgeAndLeavesByTheBottomEdge) {
    const eng::Size win = director()->getWinSize();
    Dialog* d = make(UIBase::kSlide);
    EXPECT_EQ(d->getBeginPos(), eng::Vec2(win.width / 2, win.height));
    EXPECT_EQ(d->getEndPos(), eng::Vec2(win.width / 2, 0));
    d->open();
    EXPECT_EQ(d->getPosition(), eng::Vec2(win.width / 2, win.height));
    // A sample in the middle of the slide: the start events are there and 1 is not. At 0.55
    // seconds in total the slide has ended at the centre.
    runSeconds(0.25);
    EXPECT_EQ(d->events, (V{0, 4}));
    runSeconds(0.3);
    EXPECT_EQ(d->events, (V{0, 4, 1}));
    EXPECT_EQ(d->getPosition(), eng::Vec2(win.width / 2, win.height / 2));
    d->close();
    runSeconds(0.55);
    EXPECT_EQ(d->getPosition(), eng::Vec2(win.width / 2, 0));
    EXPECT_EQ(d->events, (V{0, 4, 1, 2, 5, 3}));
}

TEST_F(DialogTest, AScaleGrowsFromNothingAndShrinksBack) {
    Dialog* d = make(UIBase::kScale);
    d->open();
    EXPECT_EQ(d->getScale(), 0.f);
    runSeconds(0.4);
    EXPECT_EQ(d->getScale(), 1.f);
    d->close();
    runSeconds(0.4);
    EXPECT_EQ(d->getScale(), 0.f);
    EXPECT_EQ(d->events, (V{0, 4, 1, 2, 5, 3}));
}

TEST_F(DialogTest, ACloseDuringTheOpeningCutsItOffAndClosesFromWhereItStands) {
    Dialog* d = make(UIBase::kSlide);
    d->open();
    runSeconds(0.2);
    const eng::Vec2 midway = d->getPosition();
    d->close();
    EXPECT_FALSE(d->isOpening());
    EXPECT_TRUE(d->isClosing());
    runFrames(1);
    EXPECT_LT(d->getPosition().y, midway.y + 40);  // from where it stood, not from the open position
    runSeconds(0.6);
    EXPECT_EQ(d->events, (V{0, 4, 2, 5, 3}));  // the opening never ended
}

TEST_F(DialogTest, AnOpenDuringTheClosingOnlyTellsTheRequestAndTheDialogEndsHidden) {
    Dialog* d = make(UIBase::kSlide);
    d->open();
    runSeconds(0.6);
    d->close();
    runSeconds(0.2);
    d->open();
    runSeconds(0.6);
    // The second 0 is the open() made during the closing. No 4 follows it, and the closing runs on
    // to its own 5 and 3.
    EXPECT_EQ(d->events, (V{0, 4, 1, 2, 0, 5, 3}));
    EXPECT_FALSE(d->isVisible());
}

TEST_F(DialogTest, TheCloseButtonClosesAndAnAutomaticCloseCanBeReplaced) {
    Dialog* d = make(UIBase::kNone);
    d->open();
    runFrames(1);
    auto* button = NodeHelper::find<eng::ui::Button>(d, "Button_close");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(eng::ui::simulateClick(button));
    runFrames(1);
    EXPECT_EQ(d->events, (V{0, 4, 1, 2, 5, 3}));

    d->events.clear();
    d->open();
    d->autoClose(5);
    runSeconds(2);
    // By the last check 3.1 seconds have passed since autoClose(5), so that timer would still be
    // waiting; the closing in the log can only come from this one.
    d->autoClose(1);  // replaces the first
    runSeconds(1.1);
    EXPECT_EQ(d->events, (V{0, 4, 1, 2, 5, 3}));
}

TEST_F(DialogTest, ADialogWhoseLayoutIsMissingStillOpensAndCloses) {
    // Built by hand because create() deletes the dialog when initWithFile() fails. Here the object
    // is kept after the failure and must still have a root widget.
    auto* d = new Dialog();
    ASSERT_TRUE(d->init());
    EXPECT_FALSE(d->initWithFile("publish/Nowhere.csb"));
    d->autorelease();
    d->listen();
    d->setSwitchAnimType(UIBase::kNone);
    scene_->addChild(d);
    ASSERT_NE(d->getRootWidget(), nullptr);
    d->open();
    // Closing before a frame has passed cuts off the opening's end step, so the log goes from 4
    // straight to 2 without a 1.
    d->close();
    runFrames(1);
    EXPECT_EQ(d->events, (V{0, 4, 2, 5, 3}));
}

}  // namespace
