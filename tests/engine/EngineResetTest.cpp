// The engine-wide reset the fixtures run between tests.
#include <gtest/gtest.h>

#include "engine/EngineReset.h"
#include "engine/EventDispatcher.h"
#include "engine/IMEDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/Timeline.h"
#include "engine/Touch.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class EngineResetTest : public test::EngineFixture {};

TEST_F(EngineResetTest, LeavesNoListenerObserverTimelineOrSwitchBehindButKeepsProcessWideListeners) {
    auto& events = EventDispatcher::getInstance();
    // Other code may have registered listeners for the whole process, so the later count is
    // compared with this starting value and not with zero.
    const size_t customBefore = events.listenerCount(ListenerKind::Custom);
    int heard = 0;
    ListenerId kept = events.addCustomEventListener("process_wide", [&](EventCustom&) { ++heard; });
    // Marks the listener to survive the reset; the next one is registered the same way but without
    // the mark.
    events.keepOnReset(kept);
    events.addCustomEventListener("from_a_test", [&](EventCustom&) { ++heard; });
    events.addKeyListener([&](KeyCode, bool) { ++heard; });
    int target = 0;
    NotificationCenter::getInstance().addObserver(&target, "n", [&](const NotificationCenter::Dict&) { ++heard; });
    TimelineAction* timeline = TimelineAction::create("a", 0, 600);
    TimelineManager::getInstance()->addTimeline("Screen.csb", timeline);
    timeline->play();
    ui::ListView::setDefaultClippingItemsEnabled(false);
    ui::LayoutReader::getInstance()->registerTypeAndCallBack("Made", [] { return ui::Widget::create(); }, nullptr);
    // The touch is begun and never ended, so it would stay active if the reset did not drop it.
    TouchInjector::began(3, Vec2(1, 1));

    resetEngineForTests();

    events.dispatchCustomEvent("from_a_test");
    events.dispatchKeyEvent(KeyCode::KEY_BACK, false);
    NotificationCenter::getInstance().postNotification("n");
    // Every callback raises the same counter, so a single zero covers the custom, keyboard and
    // notification paths.
    EXPECT_EQ(heard, 0);
    events.dispatchCustomEvent("process_wide");
    EXPECT_EQ(heard, 1);
    // Exactly one more than before: the kept listener is still there, and the one from the test is
    // gone.
    EXPECT_EQ(events.listenerCount(ListenerKind::Custom), customBefore + 1);
    EXPECT_EQ(events.listenerCount(ListenerKind::Keyboard), 0u);
    EXPECT_EQ(NotificationCenter::getInstance().observerCount(), 0u);
    EXPECT_FALSE(TimelineManager::getInstance()->hasFile("Screen.csb"));
    // The default is a static switch shared by all list views; the reset has to turn it back on.
    EXPECT_TRUE(ui::ListView::isDefaultClippingItemsEnabled());
    EXPECT_FALSE(ui::LayoutReader::getInstance()->isTypeRegistered("Made"));
    EXPECT_EQ(TouchInjector::activeTouchCount(), 0u);
    // This listener outlives resets and its callback refers to a local counter, so it must be
    // removed before the test returns, or a later dispatch would write to a variable that no
    // longer exists.
    events.removeEventListener(kept);
}

}  // namespace
}  // namespace eng
