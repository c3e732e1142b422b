// The package downloader against the loopback server: progress events from 0 %, three failed tries,
// the ".part" file renamed only when complete, and one download at a time.
#include "net/GameUpdater.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "DownloadFixture.h"
#include "engine/EventDispatcher.h"

namespace {

using peers::HttpFileAnswer;

// One record per call of the end callback, so the number of records also shows whether a download
// ended more than once or not at all.
struct End {
    bool ok = false;
    std::string path;
    std::string url;
};

// Collects what the updater reports: each status event as a list of bytes received, total bytes
// and seconds left, and each end as an End. The tests start a download, call finish() to step
// frames until it is over, then read the two lists.
class GameUpdaterTest : public nettest::DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        listener_ = eng::EventDispatcher::getInstance().addCustomEventListener(
            GameUpdater::kStatusEvent, [this](eng::EventCustom& e) {
                // A report from another thread is only remembered here and judged later in
                // finish(), on the test's own thread, which plays the part of the render thread.
                if (std::this_thread::get_id() != testThread_) offRenderThread_ = true;
                if (auto* v = e.get<std::vector<int64_t>>()) statuses_.push_back(*v);
            });
        GameUpdater::getInstance()->m_endCallback = [this](bool ok, const std::string& path,
                                                           const std::string& url) {
            if (std::this_thread::get_id() != testThread_) offRenderThread_ = true;
            ends_.push_back(End{ok, path, url});
        };
    }
    void TearDown() override {
        // No test leaves a download behind.
        EXPECT_TRUE(pump([] { return !GameUpdater::getInstance()->isRunning(); }));
        // The updater and the event dispatcher outlive the fixture, and both callbacks capture
        // this. They are detached only after the wait above, so that a late report cannot reach a
        // destroyed fixture.
        GameUpdater::getInstance()->m_endCallback = nullptr;
        eng::EventDispatcher::getInstance().removeEventListener(listener_);
        DownloadFixture::TearDown();
    }

    // Waits for both an end and an idle updater, because a new start is refused while a download
    // runs. It returns false if the pump's time runs out, so callers wrap it in an assertion.
    bool finish() {
        bool done = pump([this] { return !ends_.empty() && !GameUpdater::getInstance()->isRunning(); });
        EXPECT_FALSE(offRenderThread_);
        return done;
    }

    std::vector<std::vector<int64_t>> statuses_;
    std::vector<End> ends_;
    bool offRenderThread_ = false;
    eng::ListenerId listener_ = eng::kNoListener;
    // The id is taken while the fixture is constructed, on the thread that later runs the test
    // body.
    std::thread::id testThread_ = std::this_thread::get_id();
};

TEST_F(GameUpdaterTest, ProgressStartsAtZeroPercentAndTheCompleteFileReplacesThePath) {
    const std::string body(64000, 'k');
    // The slow answer stretches the transfer over many steps, so there are reports between the
    // first and the last.
    server_.setFileAnswers("/pkg/hall.apk", {HttpFileAnswer::slow(body, 4000, 5)});
    const std::string path = store_ + "dl/hall.apk";
    // An older file sits at the target path to show that the finished download replaces it instead
    // of failing on it or appending to it.
    writeFile(path, "old package");
    ASSERT_TRUE(GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/hall.apk"), path));
    ASSERT_TRUE(finish());
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(ends_[0].ok);
    EXPECT_EQ(ends_[0].path, path);
    EXPECT_EQ(ends_[0].url, server_.url("/pkg/hall.apk"));
    EXPECT_EQ(readFile(path), body);
    EXPECT_FALSE(exists(path + ".part"));

    ASSERT_GE(statuses_.size(), 2u);
    // The first report is 0 % with no bytes yet, so the seconds left are still unknown.
    EXPECT_EQ(statuses_.front()[0], 0);
    // 1000 is the value that secondsLeft gives when it cannot estimate yet.
    EXPECT_EQ(statuses_.front()[2], 1000);
    EXPECT_EQ(statuses_.back()[0], 64000);
    EXPECT_EQ(statuses_.back()[1], 64000);
    EXPECT_EQ(statuses_.back()[2], 0);
    // One report per whole percent.
    std::vector<int> percents;
    // The total can still be 0 in the first reports, so the division is guarded and such a report
    // counts as 0 %.
    for (const auto& s : statuses_) percents.push_back(s[1] > 0 ? static_cast<int>(100 * s[0] / s[1]) : 0);
    // Neighbours must differ, but a percent may be skipped when a large piece arrives at once.
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_NE(percents[i], percents[i - 1]);
}

TEST_F(GameUpdaterTest, ThreeNotFoundAnswersEndFalseAndKeepTheEarlierCompletePackage) {
    // A single answer is set, and it serves all three tries.
    server_.setFileAnswers("/pkg/hall.apk", {HttpFileAnswer::status404()});
    const std::string path = store_ + "hall.apk";
    writeFile(path, "complete earlier package");
    // The start succeeds even though the file does not exist on the server: a failed transfer is
    // told through the end callback, not through this return value.
    ASSERT_TRUE(GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/hall.apk"), path));
    ASSERT_TRUE(finish());
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_FALSE(ends_[0].ok);
    EXPECT_EQ(ends_[0].path, path);
    EXPECT_EQ(server_.hits("/pkg/hall.apk"), 3);
    // The old package survives because data goes to the ".part" file and the path itself is
    // touched only on success.
    EXPECT_EQ(readFile(path), "complete earlier package");
}

TEST_F(GameUpdaterTest, EachDownloadReportsItsOwnZeroPercent) {
    // A failed download's reports do not swallow the next one's first report.
    server_.setFileAnswers("/pkg/bad.apk", {HttpFileAnswer::status404()});
    ASSERT_TRUE(
        GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/bad.apk"), store_ + "bad.apk"));
    ASSERT_TRUE(finish());
    // Both lists are emptied so that front() and at(0) below belong to the second download and not
    // to the failed one.
    statuses_.clear();
    ends_.clear();
    server_.setFile("/pkg/good.apk", "tiny");
    ASSERT_TRUE(
        GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/good.apk"), store_ + "good.apk"));
    ASSERT_TRUE(finish());
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.front()[0], 0);
    EXPECT_EQ(statuses_.front()[2], 1000);
    EXPECT_TRUE(ends_.at(0).ok);
}

TEST_F(GameUpdaterTest, AnEmptyPathWritesToTheWritableFolderUnderTheUrlsLastSegment) {
    server_.setFile("/pkg/v2/hall-2.apk", "apk bytes");
    // Only the last segment, hall-2.apk, is used for the name; the v2 folder of the address does
    // not appear in the path.
    ASSERT_TRUE(GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/v2/hall-2.apk"), ""));
    ASSERT_TRUE(finish());
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(ends_[0].ok);
    EXPECT_EQ(ends_[0].path, store_ + "hall-2.apk");
    EXPECT_EQ(readFile(store_ + "hall-2.apk"), "apk bytes");
}

TEST_F(GameUpdaterTest, AnEmptyPathAndAUrlWithoutAFileNameFailWithoutATransfer) {
    // The address ends in a slash, so there is no last segment to name the file after. The call
    // returns false, yet the end callback still fires with ok false, which is what finish() waits
    // for.
    ASSERT_FALSE(GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/"), ""));
    ASSERT_TRUE(finish());
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_FALSE(ends_[0].ok);
    EXPECT_EQ(server_.hits("/pkg/"), 0);
}

TEST_F(GameUpdaterTest, ASecondStartWhileADownloadRunsIsRefused) {
    // The slow answer keeps the first download running while the second start is attempted.
    server_.setFileAnswers("/pkg/slow.apk", {HttpFileAnswer::slow(std::string(3000, 's'), 1000, 50)});
    server_.setFile("/pkg/other.apk", "other");
    ASSERT_TRUE(
        GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/slow.apk"), store_ + "slow.apk"));
    EXPECT_FALSE(
        GameUpdater::getInstance()->downloadAndUpdateGame(server_.url("/pkg/other.apk"), store_ + "o.apk"));
    // The refused call must leave the running download's own address in place. Unlike the start
    // without a file name, it triggers no end callback, so a single end is expected below.
    EXPECT_EQ(GameUpdater::getInstance()->getUrl(), server_.url("/pkg/slow.apk"));
    ASSERT_TRUE(finish());
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(ends_[0].ok);
    EXPECT_EQ(server_.hits("/pkg/other.apk"), 0);
    EXPECT_FALSE(exists(store_ + "o.apk"));
}

// The end is the download's last step: from its callback the next download starts, and its own end
// follows, however slowly the first one's answer came.
TEST_F(GameUpdaterTest, TheNextDownloadStartsFromTheEndOfTheLast) {
    server_.setFileAnswers("/pkg/slow.apk", {HttpFileAnswer::slow(std::string(3000, 's'), 500, 30)});
    server_.setFile("/pkg/next.apk", "next");
    bool restarted = false;
    GameUpdater* updater = GameUpdater::getInstance();
    // This replaces the fixture's callback for the test, so the thread of these ends is not
    // recorded. TearDown clears it again.
    updater->m_endCallback = [&](bool ok, const std::string& path, const std::string& url) {
        ends_.push_back(End{ok, path, url});
        // Only the first end starts another download; without this condition each end would start
        // the next one and the test would not finish.
        if (ends_.size() == 1)
            restarted = updater->downloadAndUpdateGame(server_.url("/pkg/next.apk"), store_ + "next.apk");
    };
    ASSERT_TRUE(updater->downloadAndUpdateGame(server_.url("/pkg/slow.apk"), store_ + "slow.apk"));
    // Two ends are needed here, where finish() would be content with one.
    ASSERT_TRUE(pump([this] { return ends_.size() == 2 && !GameUpdater::getInstance()->isRunning(); }));
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(ends_[0].ok);
    EXPECT_TRUE(ends_[1].ok);
    EXPECT_EQ(readFile(store_ + "next.apk"), "next");
}

TEST(GameUpdaterSecondsLeft, IsUnknownUntilBytesArriveAndComputedInFloatingPoint) {
    struct Case {
        double elapsed;
        int64_t received, total;
        int32_t left;
    };
    // The first two rows lack received bytes or a total and give 1000. In the third, 50 bytes in
    // 10 s leave 50 more, so 10 s. With 3 of 10 bytes after 1 s, 7/3 is 2.33, cut to 2. With 1 of
    // 5 after 0.5 s, 4 bytes at 2 per second give 2; whole-number seconds would lose the half.
    const Case cases[] = {
        {10, 0, 100, 1000}, {10, 50, 0, 1000}, {10, 50, 100, 10},
        {1, 3, 10, 2},      {0.5, 1, 5, 2},    {7, 100, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameUpdater::secondsLeft(c.elapsed, c.received, c.total), c.left)
            << c.elapsed << " " << c.received << " " << c.total;
    EXPECT_TRUE(GameUpdater::getInstance()->isSupportUpdateGame());
}

}  // namespace
