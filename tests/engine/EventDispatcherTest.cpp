// Custom and key events: payloads, order, and listeners added or removed while a dispatch runs.
#include "engine/EventDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using eng::EventCustom;
using eng::EventDispatcher;
using eng::EventUserData;
using eng::KeyCode;
using eng::ListenerId;
using eng::ListenerKind;

// The dispatcher is one object for the whole process, so listeners left by one test would still be
// heard in the next. The fixture therefore empties it before and after each test. Callbacks
// capture test locals and `calls` by reference, which is valid only while the test that added them
// is running.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { d().removeAllListeners(); }
    void TearDown() override { d().removeAllListeners(); }
    static EventDispatcher& d() { return EventDispatcher::getInstance(); }
    std::vector<std::string> calls;
};

TEST_F(EventDispatcherTest, EveryKindOfPayloadReachesTheListener) {
    int target = 0;
    // The values sit where a careless copy or conversion would show: 9'000'000'000 does not fit in
    // 32 bits, and the string is built with an explicit length of 3 so that the NUL inside it is
    // kept.
    const std::vector<EventUserData> payloads = {
        std::monostate{},
        int{-7},
        int64_t{9'000'000'000LL},
        std::string("a\0b", 3),
        std::vector<std::string>{"res/a.png", "config/Config.csv"},
        std::map<std::string, std::string>{{"kPath", "/w/portait/1.png"}, {"kNotifyName", "1.png"}},
        static_cast<void*>(&target),
    };
    std::vector<EventUserData> seen;
    d().addCustomEventListener("update_file_succ", [&](EventCustom& e) {
        EXPECT_EQ(e.name, "update_file_succ");
        seen.push_back(e.data);
    });
    for (const auto& p : payloads) d().dispatchCustomEvent("update_file_succ", p);
    // Dispatch calls its listeners before it returns, so `seen` is complete here. The size check
    // must stop the test on a mismatch, because the loop below indexes both vectors.
    ASSERT_EQ(seen.size(), payloads.size());
    for (size_t i = 0; i < payloads.size(); ++i) EXPECT_EQ(seen[i], payloads[i]) << "payload " << i;

    EventCustom e{"x", int64_t{5}};
    EXPECT_TRUE(e.hasData());
    // `get` matches the stored type exactly and does not convert: an int64_t holding 5 is no int,
    // even though 5 would fit. The caller gets a null pointer and has to test it before use.
    EXPECT_EQ(e.get<int>(), nullptr);
    ASSERT_NE(e.get<int64_t>(), nullptr);
    EXPECT_EQ(*e.get<int64_t>(), 5);
    const EventCustom empty{"y", {}};
    EXPECT_FALSE(empty.hasData());
}

TEST_F(EventDispatcherTest, ListenersOfTheNameRunInOrderOfAddition) {
    d().addCustomEventListener("connect_succ", [&](EventCustom&) { calls.push_back("a"); });
    d().addCustomEventListener("connect_fail", [&](EventCustom&) { calls.push_back("other"); });
    d().addCustomEventListener("connect_succ", [&](EventCustom&) { calls.push_back("b"); });
    d().dispatchCustomEvent("connect_succ");
    // A name without listeners is no error; the dispatch just calls nobody.
    d().dispatchCustomEvent("nobody_listens");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfIsNotCalledAgain) {
    ListenerId self = 0;
    // The id is known only after the listener has been added, so `self` is captured by reference;
    // a copy would still hold 0. `keep` is owned by the callback itself, so reading it after the
    // removal shows that the callable lives until it returns.
    self = d().addCustomEventListener("e", [&, keep = std::make_shared<int>(1)](EventCustom&) {
        calls.push_back("self " + std::to_string(*keep));  // its own state stays valid while it runs
        d().removeEventListener(self);
        calls.push_back("after removal " + std::to_string(*keep));
    });
    d().addCustomEventListener("e", [&](EventCustom&) { calls.push_back("next"); });
    d().dispatchCustomEvent("e");
    d().dispatchCustomEvent("e");
    // The first dispatch gives the two "self" entries and one "next"; the second finds only the
    // other listener and adds the last "next".
    EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "after removal 1", "next", "next"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedByAnEarlierOneIsSkippedInTheSameDispatch) {
    ListenerId later = 0;
    d().addCustomEventListener("e", [&](EventCustom&) {
        calls.push_back("first");
        d().removeEventListener(later);
    });
    // `later` is filled in after the first callback captured it by reference, but before the
    // dispatch, so the removal gets the real id.
    later = d().addCustomEventListener("e", [&](EventCustom&) { calls.push_back("later"); });
    d().dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(EventDispatcherTest, RemovingAllOfTheNameDuringDispatchStopsTheRest) {
    d().addCustomEventListener("e", [&](EventCustom&) {
        calls.push_back("first");
        d().removeCustomEventListeners("e");
    });
    d().addCustomEventListener("e", [&](EventCustom&) { calls.push_back("second"); });
    d().dispatchCustomEvent("e");
    // The second dispatch finds no listener under the name, so `calls` keeps its single entry.
    d().dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(d().hasCustomEventListener("e"));
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchFirstHearsTheNextOne) {
    bool added = false;
    d().addCustomEventListener("e", [&](EventCustom&) {
        calls.push_back("old");
        // The flag keeps the old listener from registering one more on each dispatch. The new
        // callback touches only the fixture's `calls`, not locals of the callback that created it,
        // so it can outlive that call.
        if (!added) {
            added = true;
            d().addCustomEventListener("e", [&](EventCustom&) { calls.push_back("new"); });
        }
    });
    d().dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"old"}));
    d().dispatchCustomEvent("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"old", "old", "new"}));
}

TEST_F(EventDispatcherTest, NestedDispatchFromAListenerCompletes) {
    d().addCustomEventListener("outer", [&](EventCustom&) {
        calls.push_back("outer");
        // The literal 3 travels as an int, so `get<int>()` in the inner listener is not null. Both
        // listeners have run by the time the outer dispatch returns.
        d().dispatchCustomEvent("inner", 3);
    });
    d().addCustomEventListener(
        "inner", [&](EventCustom& e) { calls.push_back("inner " + std::to_string(*e.get<int>())); });
    d().dispatchCustomEvent("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner 3"}));
}

TEST_F(EventDispatcherTest, RemovingByOwnerDropsOnlyThatOwnersListeners) {
    // Only the addresses of these two variables matter: they are the owner keys.
    int sceneA = 0, sceneB = 0;
    d().addCustomEventListener(
        "e", [&](EventCustom&) { calls.push_back("A"); }, &sceneA);
    d().addKeyListener([&](KeyCode, bool) { calls.push_back("A key"); }, &sceneA);
    d().addCustomEventListener(
        "e", [&](EventCustom&) { calls.push_back("B"); }, &sceneB);
    const ListenerId secondOfB = d().addCustomEventListener(
        "e", [&](EventCustom&) { calls.push_back("B2"); }, &sceneB);
    d().addCustomEventListener(
        "e", [&](EventCustom&) { calls.push_back("B3"); }, &sceneB);
    d().removeEventListener(secondOfB);
    // Owner A has one custom and one key listener, which shows that the count spans both kinds.
    // Owner B added three, and the removal by id left two.
    EXPECT_EQ(d().listenerCountForOwner(&sceneA), 2u);
    EXPECT_EQ(d().listenerCountForOwner(&sceneB), 2u);
    d().removeListenersForOwner(&sceneA);
    d().dispatchCustomEvent("e");
    // A's key listener went together with its custom one, so this event reaches nobody and "A key"
    // is absent from `calls`.
    d().dispatchKeyEvent(KeyCode::KEY_BACK, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "B3"}));
    EXPECT_EQ(d().listenerCount(ListenerKind::Keyboard), 0u);
    EXPECT_EQ(d().listenerCountForOwner(&sceneA), 0u);
    EXPECT_FALSE(d().isListenerRegistered(secondOfB));
    d().removeListenersForOwner(&sceneB);
    EXPECT_EQ(d().listenerCountForOwner(&sceneB), 0u);
    EXPECT_FALSE(d().hasCustomEventListener("e"));
}

TEST_F(EventDispatcherTest, KeyListenersGetTheCodeAndWhetherItWasPressed) {
    std::vector<std::pair<int, bool>> keys;
    ListenerId id =
        d().addKeyListener([&](KeyCode c, bool pressed) { keys.emplace_back(eng::toInt(c), pressed); });
    d().dispatchKeyEvent(KeyCode::KEY_BACK, true);
    d().dispatchKeyEvent(KeyCode::KEY_BACK, false);
    d().dispatchKeyEvent(KeyCode::KEY_ALT_BACK, false);
    d().dispatchCustomEvent("e");  // custom events do not reach key listeners
    d().removeEventListener(id);
    d().dispatchKeyEvent(KeyCode::KEY_MENU, false);
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}, {21, false}}));
    // Both names stand for one value, so code that handles keys cannot tell them apart, and a
    // switch cannot have a case for each.
    EXPECT_EQ(KeyCode::KEY_ESCAPE, KeyCode::KEY_BACK);
}

TEST_F(EventDispatcherTest, EmptyCallbackIsRefused) {
    // The refusal is told by the returned id alone, and nothing is stored. That id can be passed
    // on to a removal without a check first.
    EXPECT_EQ(d().addCustomEventListener("e", nullptr), eng::kNoListener);
    EXPECT_EQ(d().listenerCount(ListenerKind::Custom), 0u);
    d().removeEventListener(eng::kNoListener);  // harmless
}

}  // namespace
