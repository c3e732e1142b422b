// Notifications per target and name, posted over a snapshot of the observers.
#include "engine/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::NotificationCenter;
using Dict = NotificationCenter::Dict;

// The notification center is one shared instance, and the observers added here capture the fixture
// and its members. Clearing before each test drops leftovers, and clearing after it keeps a
// callback from outliving the vector it writes to.
class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    void clear() {
        for (void* t : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&c)})
            nc().removeAllObservers(t);
    }
    static NotificationCenter& nc() { return NotificationCenter::getInstance(); }
    // Only the addresses of these matter, as three distinct targets; their values are not read. A
    // test that uses a further target must add it to clear() as well.
    int a = 0, b = 0, c = 0;
    std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, PostHandsTheDictionaryToObserversOfThatName) {
    nc().addObserver(&a, "1.png", [&](const Dict& d) { calls.push_back("a " + d.at("kPath")); });
    nc().addObserver(&b, "2.png", [&](const Dict&) { calls.push_back("b"); });
    nc().postNotification("1.png", {{"kPath", "/w/portait/1.png"}, {"kNotifyName", "1.png"}});
    // A name without observers is posted without effect, so the list still holds one entry.
    nc().postNotification("3.png");
    EXPECT_EQ(calls, (std::vector<std::string>{"a /w/portait/1.png"}));
}

TEST_F(NotificationCenterTest, OneObserverPerTargetAndName) {
    EXPECT_TRUE(nc().addObserver(&a, "n", [&](const Dict&) { calls.push_back("first"); }));
    // The pair of target and name is the key. The second observer is refused with false and the
    // first one stays, while another target may use the same name.
    EXPECT_FALSE(nc().addObserver(&a, "n", [&](const Dict&) { calls.push_back("second"); }));
    EXPECT_TRUE(nc().addObserver(&b, "n", [&](const Dict&) { calls.push_back("b"); }));
    nc().postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "b"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled) {
    // The first post holds a, b and c. The callback of a removes b before its turn, so b must be
    // skipped although the snapshot was taken with it; a also removes itself while it runs. That
    // post gives "a", "c" and the second one only "c".
    nc().addObserver(&a, "n", [&](const Dict&) {
        calls.push_back("a");
        nc().removeObserver(&b, "n");
        nc().removeObserver(&a, "n");
    });
    nc().addObserver(&b, "n", [&](const Dict&) { calls.push_back("b"); });
    nc().addObserver(&c, "n", [&](const Dict&) { calls.push_back("c"); });
    nc().postNotification("n");
    nc().postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "c"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextPost) {
    nc().addObserver(&a, "n", [&](const Dict&) {
        calls.push_back("a");
        // On the second post this call runs again, but b is already registered for "n" and the
        // duplicate is refused. That is why "b" appears once and not twice.
        nc().addObserver(&b, "n", [&](const Dict&) { calls.push_back("b"); });
    });
    nc().postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    nc().postNotification("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(NotificationCenterTest, RemoveAllObserversDropsEveryNameOfTheTarget) {
    nc().addObserver(&a, "x", [&](const Dict&) { calls.push_back("ax"); });
    nc().addObserver(&a, "y", [&](const Dict&) { calls.push_back("ay"); });
    nc().addObserver(&b, "x", [&](const Dict&) { calls.push_back("bx"); });
    // The result is the number of observers dropped, here "x" and "y" of a. The observer of b
    // under the shared name "x" is untouched.
    EXPECT_EQ(nc().removeAllObservers(&a), 2);
    nc().postNotification("x");
    nc().postNotification("y");
    EXPECT_EQ(calls, (std::vector<std::string>{"bx"}));
    EXPECT_FALSE(nc().hasObserver(&a, "x"));
    EXPECT_TRUE(nc().hasObserver(&b, "x"));
}

}  // namespace
