// The per-account key and the fishing game's entry points as the core sees them.
#include <gtest/gtest.h>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/FishingEntry.h"

namespace {

// Covers two small pieces that rest on process-wide state: the account key kept by the DataManager
// singleton and the one set of fishing hooks behind the BY_ functions. Both outlive a test, so the
// tests that set them empty them again at the end.
TEST(AccountKeyTest, JoinsTheAccountKeyAndTheNameWithAnUnderscore) {
    struct Row {
        std::string account, name, key;
    } rows[] = {
        {"u123", "iLastMapID", "u123_iLastMapID"},
        {"u123", "portait_11.jpg", "u123_portait_11.jpg"},
        {"", "iNewGuideSteps", "_iNewGuideSteps"},
        {"u1", "", "u1_"},
    };
    for (const auto& r : rows) {
        DataManager::getInstance()->setAccUniqKey(r.account);
        EXPECT_EQ(getAccountKey(r.name.c_str()), r.key);
    }
    DataManager::getInstance()->setAccUniqKey("");
}

TEST(FishingEntryTest, WithoutTheFishingModuleNothingRunsAndThereIsNoScene) {
    // With empty hooks the entry points must answer on their own: false, no action and a null
    // scene.
    setFishingEntryHooks({});
    EXPECT_FALSE(BY_InScene());
    BY_ExitGame();
    EXPECT_EQ(BY_GetBaseScene(), nullptr);
}

TEST(FishingEntryTest, EntryPointsForwardToTheRegisteredHooks) {
    int exits = 0;
    bool inScene = true;
    setFishingEntryHooks(
        {[&] { return inScene; }, [&] { ++exits; }, [] { return static_cast<eng::Scene*>(nullptr); }, nullptr});
    EXPECT_TRUE(BY_InScene());
    inScene = false;
    EXPECT_FALSE(BY_InScene());
    BY_ExitGame();
    EXPECT_EQ(exits, 1);
    // The hooks capture this test's locals by reference, so they must be gone before it returns.
    setFishingEntryHooks({});
}

}  // namespace
