// The resource downloader against the loopback update server: whole archives, MD5-list runs and
// single files, each file checked beside its target before it replaces it, every callback and event
// on the render thread, and the old files intact after every failure.
#include "net/AssetsDownloader.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <thread>
#include <vector>

#include "DownloadFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/Ref.h"
#include "net/CurlFileTransfer.h"

namespace {

using peers::HttpFileAnswer;
using peers::TestHttpServer;

// What one run reported, in order.
struct Record {
    // Holds what the error callback was handed, which the tests expect to be the URL that failed,
    // not a message text.
    std::vector<std::string> errors;
    int ends = 0;
    // Pairs of files done and files total, kept in order of arrival so that a test can compare the
    // whole sequence.
    std::vector<std::pair<int, int>> fileProgress;
    std::vector<int> percents;
    // Full paths taken from the file-updated event, one entry for each event.
    std::vector<std::string> announced;
    // Once set it stays set until the record is replaced, so one stray callback among many is
    // enough to fail run().
    bool offRenderThread = false;
};

// The thread that runs the test plays the render thread: it steps the frames itself through
// pump(), so a callback on any other thread id is a failure. Every callback and the event listener
// write into the one rec_.
class AssetsDownloaderTest : public nettest::DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        // The listener captures this, so it must be gone before the fixture is destroyed. It hears
        // the event from whichever downloader sends it.
        listener_ = eng::EventDispatcher::getInstance().addCustomEventListener(
            AssetsDownloader::kFileUpdatedEvent, [this](eng::EventCustom& e) {
                check();
                if (auto* list = e.get<std::vector<std::string>>()) {
                    // ASSERT in a lambda leaves only the lambda, not the test. Here it keeps
                    // front() from being called on an empty list.
                    ASSERT_EQ(list->size(), 1u);
                    rec_.announced.push_back(list->front());
                }
            });
    }
    void TearDown() override {
        // Goes first, so that nothing the base class does while tearing down can still reach this
        // fixture's handler.
        eng::EventDispatcher::getInstance().removeEventListener(listener_);
        DownloadFixture::TearDown();
    }

    void check() {
        // Only takes a note; run() turns it into a test failure after the worker has ended.
        if (std::this_thread::get_id() != testThread_) rec_.offRenderThread = true;
    }

    // Gives back a downloader with all four callbacks bound to this fixture and no mode chosen.
    // The caller sets either a flag with a root or m_urlRoot with m_fileName, and does so before
    // the start. The callbacks hold this, so the downloader must not outlive the test.
    eng::RefPtr<AssetsDownloader> make() {
        eng::RefPtr<AssetsDownloader> dl(AssetsDownloader::craete());
        dl->m_errorCallback = [this](AssetsDownloader*, const std::string& what) {
            check();
            rec_.errors.push_back(what);
        };
        dl->m_endCallback = [this](AssetsDownloader*) {
            check();
            ++rec_.ends;
        };
        dl->m_fileProgressCallback = [this](AssetsDownloader*, int done, int total) {
            check();
            rec_.fileProgress.emplace_back(done, total);
        };
        // The two byte counts are dropped; the tests look at the percent alone.
        dl->m_progressCallback = [this](AssetsDownloader*, int64_t, int64_t, int percent) {
            check();
            rec_.percents.push_back(percent);
        };
        return dl;
    }

    // Starts the run and steps frames until its worker has ended and let go of it.
    void run(eng::RefPtr<AssetsDownloader>& dl) {
        // A failed ASSERT returns from run() only, and the calling test goes on with its own
        // checks.
        ASSERT_TRUE(dl->startDownload());
        // Both conditions are needed: the worker may have stopped while something else still holds
        // a reference. The count can fall to 1 only if the caller keeps a single RefPtr, so a test
        // must not hold a second one across this call.
        ASSERT_TRUE(pump([&] { return !dl->isRunning() && dl->getReferenceCount() == 1; }));
        EXPECT_FALSE(rec_.offRenderThread);
        // Exactly one of the end and the error callback per start.
        EXPECT_EQ(rec_.ends + static_cast<int>(rec_.errors.size()), 1);
    }

    // Plain joining without a separator, so store_ has to end in one and rel must not begin with
    // one.
    std::string store(const std::string& rel) const { return store_ + rel; }

    Record rec_;
    eng::ListenerId listener_ = eng::kNoListener;
    // Taken when the fixture is built, which happens on the same thread that later runs the test
    // body and pumps the frames.
    std::thread::id testThread_ = std::this_thread::get_id();
};

// ---- whole archive -------------------------------------------------------------------------------

TEST_F(AssetsDownloaderTest, WholeArchiveIsUnpackedIntoTheStorePathAndEachFileAnnounced) {
    // An older file at the target shows that unpacking replaces and does not just create.
    writeFile(store("config/Config.csv"), "old");
    // Four entries of different kinds: a folder entry, a file over an existing one, a file whose
    // parent folders have no entry of their own and so must be created, and a file of zero bytes.
    server_.setFile("/upd/all.zip",
                    TestHttpServer::makeZip({{"config/", ""},
                                             {"config/Config.csv", "key,value\n"},
                                             {"publish/ui/deep/a.json", std::string(20000, 'a')},
                                             {"empty.txt", ""}}));
    auto dl = make();
    dl->m_isAllZip = true;
    dl->setUrlRoot(server_.url("/upd/"));  // a root ending in "/" gets no second one
    run(dl);
    EXPECT_EQ(rec_.ends, 1);
    EXPECT_TRUE(dl->isEndReported());
    EXPECT_EQ(readFile(store("config/Config.csv")), "key,value\n");
    EXPECT_EQ(readFile(store("publish/ui/deep/a.json")), std::string(20000, 'a'));
    EXPECT_TRUE(exists(store("empty.txt")));
    // The side file has to be moved, not copied, or it would be left behind here.
    EXPECT_FALSE(exists(store("config/Config.csv.tmp")));
    // The order is that of the archive. Of the four entries three are announced: the folder entry
    // is not, the empty file is.
    EXPECT_EQ(rec_.announced,
              (std::vector<std::string>{store("config/Config.csv"), store("publish/ui/deep/a.json"),
                                        store("empty.txt")}));
    EXPECT_EQ(server_.hits("/upd/all.zip"), 1);
}

TEST_F(AssetsDownloaderTest, AnArchiveWithAnEscapingEntryIsRefusedBeforeAnythingIsWritten) {
    // Each name leaves the store in its own way: a leading parent step, an absolute path, a climb
    // that only shows when steps are counted (a is one down, two parent steps end one above),
    // backslashes as separators, a drive prefix and a bare parent step.
    const char* bad[] = {"../evil.txt",     "/etc/evil.txt", "a/../../evil.txt",
                         "a\\..\\evil.txt", "C:evil.txt",    ".."};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        // run() expects one end or error in total, so every further run within a test needs an
        // empty record.
        rec_ = Record{};
        writeFile(store("config/Config.csv"), "old");
        // The bad entry comes last, behind two good ones. The old file can stay and fresh.txt can
        // be absent only if all the names are checked before the first write.
        server_.setFile(
            "/upd/all.zip",
            TestHttpServer::makeZip({{"config/Config.csv", "new"}, {"fresh.txt", "x"}, {name, "boom"}}));
        auto dl = make();
        dl->m_isAllZip = true;
        dl->setUrlRoot(server_.url("/upd"));
        run(dl);
        // The failure names the archive, not the entry that was refused. The root had no closing
        // slash this time, and exactly one was put in.
        EXPECT_EQ(rec_.errors, (std::vector<std::string>{server_.url("/upd/all.zip")}));
        EXPECT_EQ(rec_.ends, 0);
        EXPECT_EQ(readFile(store("config/Config.csv")), "old");
        EXPECT_FALSE(exists(store("fresh.txt")));
        EXPECT_FALSE(exists(root_ + "evil.txt"));
        EXPECT_TRUE(rec_.announced.empty());
    }
}

TEST_F(AssetsDownloaderTest, AnArchiveThatCannotBeFetchedOrReadFailsWithItsUrl) {
    struct Case {
        const char* what;
        std::vector<HttpFileAnswer> answers;
        int hits;
    };
    // Tries are repeated only while the transfer itself fails, so the 404 costs three requests. A
    // body that arrived whole but cannot be read is not asked for again. Cutting the third archive
    // to 30 bytes keeps the start of its first entry and loses the directory at its end, without
    // which a zip cannot be listed.
    const Case cases[] = {
        {"three 404 answers", {HttpFileAnswer::status404()}, 3},
        {"a body that is no archive", {HttpFileAnswer::file("this is not a zip archive")}, 1},
        {"a truncated archive",
         {HttpFileAnswer::file(TestHttpServer::makeZip({{"a.txt", "abc"}}).substr(0, 30))},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec_ = Record{};
        // Each case compares its own number of hits, so the counts of the case before must not
        // carry over.
        server_.clear();
        writeFile(store("a.txt"), "old");
        server_.setFileAnswers("/upd/all.zip", c.answers);
        auto dl = make();
        dl->m_isAllZip = true;
        dl->setUrlRoot(server_.url("/upd"));
        run(dl);
        EXPECT_EQ(rec_.errors, (std::vector<std::string>{server_.url("/upd/all.zip")}));
        EXPECT_EQ(server_.hits("/upd/all.zip"), c.hits);
        EXPECT_EQ(readFile(store("a.txt")), "old");
    }
}

TEST_F(AssetsDownloaderTest, ARedirectedArchiveIsFollowedAndTheSecondTryMayWin) {
    server_.setFileAnswers("/upd/all.zip",
                           {HttpFileAnswer::status404(), HttpFileAnswer::redirect("/real/all.zip")});
    server_.setFile("/real/all.zip", TestHttpServer::makeZip({{"b.txt", "bee"}}));
    auto dl = make();
    dl->m_isAllZip = true;
    dl->setUrlRoot(server_.url("/upd"));
    run(dl);
    EXPECT_EQ(rec_.ends, 1);
    EXPECT_EQ(readFile(store("b.txt")), "bee");
    // The 404 and the redirect make two requests on this path. Following the redirect belongs to
    // the second try and does not use up a third.
    EXPECT_EQ(server_.hits("/upd/all.zip"), 2);
}

TEST_F(AssetsDownloaderTest, AnAnnouncedFileIsWhatTheLookupFindsWhileTheEventIsHandled) {
    // The bundled copy is resolved (and cached) first; the downloaded copy in the writable folder
    // must win from the announcement on.
    auto& fu = eng::FileUtils::getInstance();
    const std::string name = "config/String_new.csv";
    // This lookup must come before the download, as it puts the bundled path into the cache that
    // the announcement has to overcome. It is also an ASSERT that can leave the test early, so it
    // stands before the listener below is added.
    ASSERT_EQ(fu.fullPathForFilename(name), std::string(HC_RES_DIR) + "/" + name);
    std::string seen;
    // The handler refers to locals of this test, so it must be removed before they go out of
    // scope. A failure inside run() does not skip the removal, because its ASSERTs return from
    // run() only.
    auto id = eng::EventDispatcher::getInstance().addCustomEventListener(
        AssetsDownloader::kFileUpdatedEvent, [&](eng::EventCustom&) { seen = fu.fullPathForFilename(name); });
    server_.setFile("/f/texts.csv", "hello,\"hi\"\n");
    auto dl = make();
    // With neither mode flag set, m_urlRoot is the full URL of one file and m_fileName is its
    // target relative to the store.
    dl->m_urlRoot = server_.url("/f/texts.csv");
    dl->m_fileName = name;
    run(dl);
    eng::EventDispatcher::getInstance().removeEventListener(id);
    EXPECT_EQ(rec_.ends, 1);
    // The value was read inside the handler, so it proves that the lookup had already changed at
    // that moment and not just by the end of the run.
    EXPECT_EQ(seen, store(name));
}

// ---- MD5 list ------------------------------------------------------------------------------------

class Md5ListTest : public AssetsDownloaderTest {
protected:
    // The list travels as an archive holding MD5Code.txt, so both the name of the archive and the
    // name of the entry must match what the downloader asks for.
    void serveList(const std::string& root, const std::string& listText) {
        server_.setFile(root + "/MD5Code.txt.zip", TestHttpServer::makeZip({{"MD5Code.txt", listText}}));
    }
    eng::RefPtr<AssetsDownloader> makeList(const std::string& root) {
        auto dl = make();
        dl->m_isMd5List = true;
        dl->setUrlRoot(server_.url(root));
        return dl;
    }
};

TEST_F(Md5ListTest, OnlyMissingOrChangedFilesAreFetchedAndCountedFromZero) {
    // This file already has the listed content and must be skipped; the next one exists with other
    // content and must be fetched.
    writeFile(store("config/same.csv"), "same");
    writeFile(store("config/changed.csv"), "old");
    serveList("/g",
              TestHttpServer::makeMd5List(
                  {{"config/same.csv", "same"}, {"config/changed.csv", "new"}, {"img/new.png", "png"}}));
    // Served although it should not be asked for, so that a needless request would succeed quietly
    // and be caught by the hit count alone.
    server_.setFile("/g/config/same.csv", "same");
    server_.setFile("/g/config/changed.csv", "new");
    server_.setFile("/g/img/new.png", "png");
    auto dl = makeList("/g");
    run(dl);
    EXPECT_EQ(rec_.ends, 1);
    EXPECT_EQ(server_.hits("/g/config/same.csv"), 0);
    EXPECT_EQ(readFile(store("config/changed.csv")), "new");
    EXPECT_EQ(readFile(store("img/new.png")), "png");
    // Three lines are listed but one matches, so the total is 2. The first report comes before any
    // file is done, then one follows for each file in place.
    EXPECT_EQ(rec_.fileProgress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(dl->m_filesDone, 2);
    EXPECT_EQ(dl->m_filesTotal, 2);
    EXPECT_EQ(rec_.announced, (std::vector<std::string>{store("config/changed.csv"), store("img/new.png")}));
    EXPECT_FALSE(exists(store("config/changed.csv.tmp")));
}

TEST_F(Md5ListTest, AGameRootLineThatMatchesDropsTheSamePathTakenFromTheCommonRoot) {
    writeFile(store("shared.txt"), "local");
    // The local file does not match this list, so on the common list alone shared.txt would be
    // fetched. The game list then matches it and takes it out again.
    serveList("/com", TestHttpServer::makeMd5List(
                          {{"shared.txt", "common"}, {"only_common.txt", "c"}, {"both.txt", "b"}}));
    serveList("/g", TestHttpServer::makeMd5List({{"shared.txt", "local"}, {"both.txt", "b"}}));
    server_.setFile("/com/shared.txt", "common");
    server_.setFile("/com/only_common.txt", "c");
    server_.setFile("/com/both.txt", "b");
    server_.setFile("/g/both.txt", "b");
    auto dl = makeList("/g");
    // Adds the common root to the run. Its list is taken before the game's, which is why a path in
    // both lists is fetched from there.
    dl->m_useComRoot = true;
    dl->setComResRoot(server_.url("/com"));
    run(dl);
    EXPECT_EQ(rec_.ends, 1);
    // Without the removal, the common copy would overwrite the game's own valid file.
    EXPECT_EQ(server_.hits("/com/shared.txt"), 0);
    EXPECT_EQ(readFile(store("shared.txt")), "local");
    EXPECT_EQ(readFile(store("only_common.txt")), "c");
    // A line listed by both roots is fetched once, from the root that listed it first.
    EXPECT_EQ(readFile(store("both.txt")), "b");
    EXPECT_EQ(server_.hits("/com/both.txt"), 1);
    EXPECT_EQ(server_.hits("/g/both.txt"), 0);
    // Five lines in the two lists come down to two files: shared.txt is dropped and both.txt
    // counts once.
    EXPECT_EQ(rec_.fileProgress.front(), (std::pair<int, int>{0, 2}));
}

TEST_F(Md5ListTest, AMismatchIsTriedThreeTimesAndNeverMovedIntoPlace) {
    writeFile(store("a.txt"), "old");
    serveList("/g", TestHttpServer::makeMd5List({{"a.txt", "right"}}));
    // The transfer itself succeeds each time; only the MD5 comparison can tell that the content is
    // wrong.
    server_.setFile("/g/a.txt", "wrong content");
    auto dl = makeList("/g");
    run(dl);
    // Once the list has been read, a failure names the file's own URL and no longer that of the
    // list.
    EXPECT_EQ(rec_.errors, (std::vector<std::string>{server_.url("/g/a.txt")}));
    EXPECT_EQ(server_.hits("/g/a.txt"), 3);
    EXPECT_EQ(readFile(store("a.txt")), "old");
    EXPECT_FALSE(exists(store("a.txt.tmp")));
    EXPECT_TRUE(rec_.announced.empty());
    // The opening report is the only one, since a file that fails is never counted as done.
    EXPECT_EQ(rec_.fileProgress, (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(Md5ListTest, A404IsAFailedTryNotADownloadedFile) {
    writeFile(store("a.txt"), "old");
    writeFile(store("b.txt"), "old b");
    // The order matters: b.txt is listed first and so is in place before a.txt fails.
    serveList("/g", TestHttpServer::makeMd5List({{"b.txt", "new b"}, {"a.txt", "new"}}));
    server_.setFile("/g/b.txt", "new b");
    server_.setFileAnswers("/g/a.txt", {HttpFileAnswer::status404()});
    auto dl = makeList("/g");
    run(dl);
    EXPECT_EQ(rec_.errors, (std::vector<std::string>{server_.url("/g/a.txt")}));
    EXPECT_EQ(server_.hits("/g/a.txt"), 3);
    EXPECT_EQ(readFile(store("a.txt")), "old");
    // A file already moved into place stays.
    EXPECT_EQ(readFile(store("b.txt")), "new b");
    // One of two files was finished, and the failing one added no report of its own.
    EXPECT_EQ(rec_.fileProgress.back(), (std::pair<int, int>{1, 2}));
}

TEST_F(Md5ListTest, TheOneFileTransferReportsA404AsCode89) {
    server_.setFileAnswers("/missing", {HttpFileAnswer::status404()});
    server_.setFile("/there", "here");
    // libcurl's global setup has to come before the first easy handle is made.
    net::CurlFileTransfer::globalInit();
    // The test owns this handle and lends it to each download below, so a failed transfer must
    // leave it usable for the next one.
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(net::CurlFileTransfer::download(curl, server_.url("/missing"), store("m.bin"), 10, nullptr),
              89);
    EXPECT_EQ(net::CurlFileTransfer::download(curl, server_.url("/there"), store("t.bin"), 10, nullptr), 0);
    EXPECT_EQ(readFile(store("t.bin")), "here");
    // A target that cannot be opened runs no transfer.
    EXPECT_EQ(
        net::CurlFileTransfer::download(curl, server_.url("/there"), store("no/such/dir/t.bin"), 10, nullptr),
        net::CurlFileTransfer::kOpenFailure);
    // Two downloads named this URL but only one request arrived, so the target is opened before
    // the server is contacted.
    EXPECT_EQ(server_.hits("/there"), 1);
    curl_easy_cleanup(curl);
}

TEST_F(Md5ListTest, AMalformedOrEscapingListEndsTheRunBeforeAnyFileIsFetched) {
    const std::string good = TestHttpServer::makeMd5List({{"a.txt", "new"}});
    // Every list begins with a valid line, followed by one with a third field, one with a parent
    // step or one with an absolute path. A single bad line has to discard the good one as well.
    const std::string bad[] = {good + "b.txt 0123 extra\n",
                               good + "../x.txt " + TestHttpServer::md5Hex("x") + "\n",
                               good + "/abs.txt " + TestHttpServer::md5Hex("x") + "\n"};
    server_.setFile("/g/a.txt", "new");
    for (const auto& list : bad) {
        SCOPED_TRACE(list);
        rec_ = Record{};
        writeFile(store("a.txt"), "old");
        serveList("/g", list);
        auto dl = makeList("/g");
        run(dl);
        EXPECT_EQ(rec_.errors, (std::vector<std::string>{server_.url("/g/MD5Code.txt.zip")}));
        // Not even the opening report with zero files done is sent, because the total is not known
        // until the list is accepted.
        EXPECT_TRUE(rec_.fileProgress.empty());
        EXPECT_EQ(readFile(store("a.txt")), "old");
    }
    // Checked after the loop and with no clear in between, so it covers all three lists at once.
    EXPECT_EQ(server_.hits("/g/a.txt"), 0);
}

// With the common and the game's folder, the failure names the list that held the refused line.
TEST_F(Md5ListTest, ARefusedLineNamesTheFolderWhoseListHeldIt) {
    const std::string good = TestHttpServer::makeMd5List({{"a.txt", "new"}});
    const std::string bad = good + "../x.txt " + TestHttpServer::md5Hex("x") + "\n";
    // The good and the bad list change places between the two passes. Neither root serves a.txt,
    // so a fetch begun before both lists were checked would put another URL into the errors.
    for (const bool commonBad : {true, false}) {
        SCOPED_TRACE(commonBad ? "common list refused" : "game list refused");
        rec_ = Record{};
        serveList("/com", commonBad ? bad : good);
        serveList("/g", commonBad ? good : bad);
        auto dl = makeList("/g");
        dl->m_useComRoot = true;
        dl->setComResRoot(server_.url("/com"));
        run(dl);
        EXPECT_EQ(rec_.errors, (std::vector<std::string>{
                                   server_.url(commonBad ? "/com/MD5Code.txt.zip" : "/g/MD5Code.txt.zip")}));
        EXPECT_EQ(rec_.ends, 0);
    }
}

TEST_F(Md5ListTest, AListThatCannotBeFetchedOrReadFailsWithItsUrl) {
    struct Case {
        const char* what;
        HttpFileAnswer answer;
        int hits;
    };
    // As with the whole archive, only the failed transfer is tried three times. The list above the
    // cap consists of line ends alone, which would pass as a list of blank lines, so its size is
    // the one thing that can get it refused.
    const Case cases[] = {
        {"404", HttpFileAnswer::status404(), 3},
        {"archive without the list", HttpFileAnswer::file(TestHttpServer::makeZip({{"other.txt", "x"}})), 1},
        {"no archive", HttpFileAnswer::file("plain text"), 1},
        // A small archive whose list unpacks past the cap is not read whole.
        {"a list above the cap",
         HttpFileAnswer::file(TestHttpServer::makeZip(
             {{"MD5Code.txt", std::string(AssetsDownloader::kMaxMd5ListBytes + 1, '\n')}})),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec_ = Record{};
        server_.clear();
        server_.setFileAnswers("/g/MD5Code.txt.zip", {c.answer});
        auto dl = makeList("/g");
        run(dl);
        EXPECT_EQ(rec_.errors, (std::vector<std::string>{server_.url("/g/MD5Code.txt.zip")}));
        EXPECT_EQ(server_.hits("/g/MD5Code.txt.zip"), c.hits);
    }
}

TEST(Md5ListParse, AListAboveTheCapIsRefusedAndOneAtItRead) {
    const std::string line = "a.txt 0123456789abcdef0123456789abcdef\n";
    std::string text;
    while (text.size() + line.size() <= AssetsDownloader::kMaxMd5ListBytes) text += line;
    // Whole lines of 39 bytes are added while they fit; the rest is filled with line ends, which
    // parse as blank lines, to land exactly on the cap.
    text.append(AssetsDownloader::kMaxMd5ListBytes - text.size(), '\n');
    std::vector<AssetsDownloader::Md5Line> lines;
    EXPECT_TRUE(AssetsDownloader::parseMd5List(text, lines));
    EXPECT_FALSE(lines.empty());
    // Emptied so that the check below shows the refused call added nothing.
    lines.clear();
    // The extra byte is one more blank line, harmless in itself, so only the cap can refuse it.
    EXPECT_FALSE(AssetsDownloader::parseMd5List(text + "\n", lines));
    EXPECT_TRUE(lines.empty());
}

TEST(Md5ListParse, BlankLinesAndLinesWithoutABlankAreIgnored) {
    std::vector<AssetsDownloader::Md5Line> lines;
    // Blanks, tabs and the carriage return are trimmed from both ends before a line is split. Of
    // the five lines two are blank and one has no separator, which leaves two.
    ASSERT_TRUE(AssetsDownloader::parseMd5List("\n  a.txt 111  \r\nnoblank\n \n\tb/c.txt 222\n", lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].path, "a.txt");
    EXPECT_EQ(lines[0].md5, "111");
    // The stored line is the trimmed text, without the outer blanks and the carriage return.
    EXPECT_EQ(lines[0].line, "a.txt 111");
    EXPECT_EQ(lines[1].path, "b/c.txt");
    struct Case {
        const char* text;
        bool ok;
    };
    // Exactly one blank may separate the two fields, so a doubled blank is refused like a third
    // field. Dots inside a name are no parent step, and a single-dot step is allowed. The MD5 text
    // is not checked for length here: 1 and 111 pass.
    const Case cases[] = {{"a.txt  111", false},  {"a b c", false},    {"../a 1", false},
                          {"a/../../b 1", false}, {"C:/x 1", false},   {"a\\b 1", false},
                          {"a..b 1", true},       {"dir/./a 1", true}, {"", true}};
    for (const auto& c : cases) EXPECT_EQ(AssetsDownloader::parseMd5List(c.text, lines), c.ok) << c.text;
}

// ---- single file and progress --------------------------------------------------------------------

TEST_F(AssetsDownloaderTest, SingleFileModeReplacesTheFileAfterAWholeTransfer) {
    writeFile(store("cfg/one.ini"), "old");
    // The redirect leads to the real content, so the target's name must come from m_fileName and
    // not from the final URL.
    server_.setFileAnswers("/f/one.ini", {HttpFileAnswer::redirect("/f/real.ini")});
    server_.setFile("/f/real.ini", "[a]\nb=1\n");
    auto dl = make();
    dl->m_urlRoot = server_.url("/f/one.ini");
    dl->m_fileName = "cfg/one.ini";
    run(dl);
    EXPECT_EQ(rec_.ends, 1);
    EXPECT_EQ(readFile(store("cfg/one.ini")), "[a]\nb=1\n");
    EXPECT_EQ(rec_.announced, (std::vector<std::string>{store("cfg/one.ini")}));

    rec_ = Record{};
    // The same URL now fails, so the file from the first run is the old file that has to survive.
    server_.setFileAnswers("/f/one.ini", {HttpFileAnswer::status404()});
    // A fresh downloader, as the first one has already reported its end.
    auto again = make();
    again->m_urlRoot = server_.url("/f/one.ini");
    again->m_fileName = "cfg/one.ini";
    run(again);
    EXPECT_EQ(rec_.errors, (std::vector<std::string>{server_.url("/f/one.ini")}));
    EXPECT_EQ(readFile(store("cfg/one.ini")), "[a]\nb=1\n");
    EXPECT_FALSE(exists(store("cfg/one.ini.tmp")));
}

TEST_F(AssetsDownloaderTest, ByteProgressReportsEachWholePercentOnce) {
    const std::string body(100000, 'p');
    server_.setFileAnswers("/f/big.bin", {HttpFileAnswer::slow(body, 2500, 2)});
    auto dl = make();
    dl->m_urlRoot = server_.url("/f/big.bin");
    dl->m_fileName = "big.bin";
    run(dl);
    EXPECT_EQ(rec_.ends, 1);
    // Guards front() and back(), and makes sure that there is at least one pair to compare.
    ASSERT_GE(rec_.percents.size(), 2u);
    EXPECT_EQ(rec_.percents.front(), 0);
    EXPECT_EQ(rec_.percents.back(), 100);
    // Percents may be skipped but not repeated in a row: 0, 3, 100 would pass and 0, 0, 3 would
    // not.
    for (size_t i = 1; i < rec_.percents.size(); ++i) EXPECT_NE(rec_.percents[i], rec_.percents[i - 1]);
}

TEST_F(AssetsDownloaderTest, AnAnswerWithoutALengthReportsZeroPercent) {
    server_.setFileAnswers("/f/stream.bin", {HttpFileAnswer::noLength(std::string(50000, 's'))});
    auto dl = make();
    dl->m_urlRoot = server_.url("/f/stream.bin");
    dl->m_fileName = "stream.bin";
    run(dl);
    EXPECT_EQ(rec_.ends, 1);
    EXPECT_EQ(readFile(store("stream.bin")), std::string(50000, 's'));
    // With no total there is nothing to divide by, so the percent stays at 0. An unchanged percent
    // is not reported again, which leaves one entry and no closing 100.
    EXPECT_EQ(rec_.percents, (std::vector<int>{0}));
}

TEST_F(AssetsDownloaderTest, ASecondStartWhileTheWorkerRunsIsRefused) {
    // The answer is slowed so that the worker is still busy when the second start is made.
    server_.setFileAnswers("/f/slow.bin", {HttpFileAnswer::slow(std::string(4000, 'x'), 1000, 50)});
    auto dl = make();
    dl->m_urlRoot = server_.url("/f/slow.bin");
    dl->m_fileName = "slow.bin";
    ASSERT_TRUE(dl->startDownload());
    EXPECT_FALSE(dl->startDownload());
    // The wait from run() is repeated by hand, because run() would make a start of its own.
    ASSERT_TRUE(pump([&] { return !dl->isRunning() && dl->getReferenceCount() == 1; }));
    EXPECT_EQ(rec_.ends, 1);
    // The refused start neither sent a request nor added a second end, and the first run finished
    // undisturbed.
    EXPECT_EQ(server_.hits("/f/slow.bin"), 1);
}

TEST_F(AssetsDownloaderTest, TestRunsTheEndCallbackOnTheNextFrameWithoutAFetch) {
    auto dl = make();
    dl->test();
    // The callback must not run inside test() itself; it waits for the next frame.
    EXPECT_EQ(rec_.ends, 0);
    runFrames(1);
    EXPECT_EQ(rec_.ends, 1);
    // Whatever kept the downloader alive until that frame has let go of it again.
    EXPECT_EQ(dl->getReferenceCount(), 1u);
}

TEST_F(AssetsDownloaderTest, CreateDirectoryMakesTheFolderAndItsParents) {
    EXPECT_TRUE(AssetsDownloader::createDirectory(store("x/y/z")));
    EXPECT_TRUE(eng::FileUtils::getInstance().isDirectoryExist(store("x/y/z")));
    // The folder exists by now, so a repeated call counts as success, and a closing slash makes no
    // difference.
    EXPECT_TRUE(AssetsDownloader::createDirectory(store("x/y/z/")));
    EXPECT_FALSE(AssetsDownloader::createDirectory(""));
}

}  // namespace
