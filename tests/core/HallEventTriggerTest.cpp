/*
 * Checks the queue that shows hall pop-ups one at a time, and the loading of the VIP level table.
 * Pop-ups are registered with an open and a close function, pushed by name, and opened once the
 * hall is entered; the completion callback given to the open function removes the entry and starts
 * the next. The fixture's fake pop-ups keep that callback, so a case decides when, or how late, a
 * pop-up finishes. Leaving the hall clears both queue and registrations.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/HallEventTriggerManager.h"
#include "core/VipPrivilegeManager.h"

namespace {

using Done = HallEventTriggerManager::CloseCallback;

class HallEventTriggerTest : public ::testing::Test {
protected:
    void SetUp() override { m()->resetForTest(); }
    // The registered functions capture the fixture, while the manager is a singleton that outlives
    // it, so nothing may stay registered after a case.
    void TearDown() override { m()->resetForTest(); }
    static HallEventTriggerManager* m() { return HallEventTriggerManager::getInstance(); }

    // A pop-up that records its opening and closing and keeps its completion callback; with
    // closeCompletes its close function calls the completion at once.
    void popup(const std::string& name, bool closeCompletes = false) {
        m()->RegisterHallEventTrigger(
            name,
            [this, name](Done done) {
                log.push_back("open " + name);
                // A later opening under the same name replaces the stored callback; a case that
                // needs the earlier one must copy it first.
                done_[name] = done;
            },
            [this, name, closeCompletes] {
                log.push_back("close " + name);
                if (closeCompletes) complete(name);
            });
    }
    void complete(const std::string& name) {
        // Copied before the call, because finishing a pop-up may open one with the same name,
        // which assigns done_[name] while the callback is still running.
        Done done = done_[name];
        ASSERT_TRUE(done) << name;
        done(name);
    }
    // Lists the waiting names in order and marks the one on screen with a star.
    std::vector<std::string> queued() {
        std::vector<std::string> out;
        for (const auto& e : m()->getQueue()) out.push_back(e.name + (e.shown ? "*" : ""));
        return out;
    }

    std::vector<std::string> log;
    std::map<std::string, Done> done_;
};

TEST_F(HallEventTriggerTest, EventsQueuedBeforeTheHallOpenOneAfterAnother) {
    popup("openConLoginGiftUI");
    popup("openAnnouncementUI");
    m()->PushHallEvent("openConLoginGiftUI");
    m()->PushHallEvent("openAnnouncementUI");
    EXPECT_TRUE(log.empty());
    m()->OnHallEnter();
    EXPECT_EQ(log, (std::vector<std::string>{"open openConLoginGiftUI"}));
    complete("openConLoginGiftUI");
    EXPECT_EQ(log.back(), "open openAnnouncementUI");
    // The finished entry has left the queue, while the one on screen stays in it until its own
    // completion.
    EXPECT_EQ(queued(), (std::vector<std::string>{"openAnnouncementUI*"}));
}

TEST_F(HallEventTriggerTest,
       RequeuingTheShownPopupClosesItAndOpensTheNextWhetherCloseCompletesAtOnceOrLater) {
    for (bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "completion at once" : "completion later");
        m()->resetForTest();
        log.clear();
        done_.clear();
        popup("openAnnouncementUI", atOnce);
        popup("openVerifyCodeUI");
        // The hall is entered first, so the next push opens its pop-up at once and the one after
        // that has to wait.
        m()->OnHallEnter();
        m()->PushHallEvent("openAnnouncementUI");
        m()->PushHallEvent("openVerifyCodeUI");
        Done stale = done_["openAnnouncementUI"];
        // Pushing the shown name again closes it and puts it at the tail, so the waiting
        // openVerifyCodeUI moves up. If the close function completes at once, the manager is
        // re-entered in the middle of this push, yet the outcome must be the same.
        m()->PushHallEvent("openAnnouncementUI");
        EXPECT_EQ(log, (std::vector<std::string>{"open openAnnouncementUI", "close openAnnouncementUI",
                                                 "open openVerifyCodeUI"}));
        EXPECT_EQ(queued(), (std::vector<std::string>{"openVerifyCodeUI*", "openAnnouncementUI"}));
        // The closed pop-up's completion (again, or for the first time) leaves the new one queued.
        stale("openAnnouncementUI");
        EXPECT_EQ(queued(), (std::vector<std::string>{"openVerifyCodeUI*", "openAnnouncementUI"}));
        complete("openVerifyCodeUI");
        EXPECT_EQ(log.back(), "open openAnnouncementUI");
        EXPECT_EQ(queued(), (std::vector<std::string>{"openAnnouncementUI*"}));
    }
}

TEST_F(HallEventTriggerTest, AnEventWithoutTriggerIsDroppedAndNeverBlocks) {
    popup("openLimitedSaleUI");
    m()->OnHallEnter();
    m()->PushHallEvent("openNothing");
    EXPECT_TRUE(m()->getQueue().empty());
    m()->OnHallExit();
    m()->PushHallEvent("openNothing");
    // Leaving the hall dropped the registration, so the pop-up has to be registered again before
    // it can open.
    popup("openLimitedSaleUI");
    m()->PushHallEvent("openLimitedSaleUI");
    // openNothing was pushed ahead of openLimitedSaleUI, yet it does not hold it up.
    m()->OnHallEnter();
    EXPECT_EQ(log, (std::vector<std::string>{"open openLimitedSaleUI"}));
}

TEST_F(HallEventTriggerTest, LeavingTheHallDropsTheQueueAndALateCompletionFindsNothing) {
    popup("openConLoginGiftUI");
    popup("openAnnouncementUI");
    m()->OnHallEnter();
    m()->PushHallEvent("openConLoginGiftUI");
    m()->PushHallEvent("openAnnouncementUI");
    m()->OnHallExit();
    EXPECT_TRUE(m()->getQueue().empty());
    EXPECT_FALSE(m()->hasTrigger("openAnnouncementUI"));
    popup("openConLoginGiftUI");
    m()->PushHallEvent("openConLoginGiftUI");  // queued while away
    // The stored callback is still the one from the first opening, since the new entry has not
    // been opened. It must not remove that entry, although both carry the same name.
    complete("openConLoginGiftUI");            // the old pop-up closes late
    EXPECT_EQ(queued(), (std::vector<std::string>{"openConLoginGiftUI"}));
    m()->OnHallEnter();
    EXPECT_EQ(log.back(), "open openConLoginGiftUI");
}

TEST_F(HallEventTriggerTest, APopupThatCompletesInsideItsOpenLetsTheQueueMoveOn) {
    // The open function completes before it returns, so the manager moves on while still inside
    // the opening of a. The close function is null, which is accepted at registration.
    m()->RegisterHallEventTrigger(
        "a",
        [this](Done done) {
            log.push_back("open a");
            done("a");
        },
        nullptr);
    popup("b");
    m()->PushHallEvent("a");
    m()->PushHallEvent("b");
    m()->OnHallEnter();
    EXPECT_EQ(log, (std::vector<std::string>{"open a", "open b"}));
    EXPECT_EQ(queued(), (std::vector<std::string>{"b*"}));
}

class VipPrivilegeTest : public CoreFixture {};

TEST_F(VipPrivilegeTest, LevelsZeroToFifteenAndReloadOnUpdate) {
    std::string csv = "# level,charge hint,login bonus,lottery,charge bonus,bank bonus\n";
    // Level 3, for example, becomes "3,300,0.3,3,0.25,0.5".
    for (int lv = 0; lv <= 15; ++lv)
        csv += std::to_string(lv) + "," + std::to_string(lv * 100) + ",0." + std::to_string(lv % 10) +
               ",3,0.25,0.5\n";
    // A row with three fields is skipped, so the highest level stays 15.
    csv += "16,1,2\n";
    write("res/config/vip.csv", csv);
    auto* m = VipPrivilegeManager::getInstance();
    m->reload();
    EXPECT_EQ(m->getMaxPrivilegeVipLv(), 15);
    ASSERT_NE(m->getVipPrivilegeInfo(3), nullptr);
    EXPECT_EQ(m->getVipPrivilegeInfo(3)->chargeHint, 300);
    EXPECT_FLOAT_EQ(m->getVipPrivilegeInfo(3)->loginBonus, 0.3f);
    EXPECT_DOUBLE_EQ(m->getVipPrivilegeInfo(3)->bankBonus, 0.5);
    EXPECT_EQ(m->getVipPrivilegeInfo(16), nullptr);

    // The new file replaces the table instead of merging into it: level 3 disappears. Of the two
    // rows for level 2 the later one counts, giving 10.
    write("res/config/vip.csv", "2,9,0,0,0,0\n2,10,0,0,0,0\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    eng::EventDispatcher::getInstance().dispatchCustomEvent("update_file_succ",
                                                            std::vector<std::string>{"config/vip.csv"});
    EXPECT_EQ(m->getMaxPrivilegeVipLv(), 2);
    EXPECT_EQ(m->getVipPrivilegeInfo(2)->chargeHint, 10);
    EXPECT_EQ(m->getVipPrivilegeInfo(3), nullptr);

    // Once the file is gone, a reload empties the table and the highest level falls back to 0
    // instead of keeping the old value.
    std::filesystem::remove(dir_ + "res/config/vip.csv");
    eng::FileUtils::getInstance().purgeCachedEntries();
    m->reload();
    EXPECT_EQ(m->getMaxPrivilegeVipLv(), 0);
}

}  // namespace
