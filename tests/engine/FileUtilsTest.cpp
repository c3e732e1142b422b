// File lookup (search-path order, channel variant, cache), the data filter, the writable folder and
// the file operations.
#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ServicesTestSupport.h"

namespace {

using eng::FileUtils;
using svc_test::TempDir;
using svc_test::writeFile;

// Search paths, hooks, roots and the lookup cache live in one process-wide object, so each test
// starts and ends with a reset. The roots are set after the reset and lie in the test's own
// folder: "res" for resources, "w" for written files.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu().resetForTest();
        fu().setResourceRoot(dir / "res");
        fu().setWritableRoot(dir / "w");
    }
    void TearDown() override { fu().resetForTest(); }
    static FileUtils& fu() { return FileUtils::getInstance(); }
    TempDir dir;
};

TEST_F(FileUtilsTest, WritablePathWithAndWithoutTheSubFolder) {
    struct Row {
        std::string root, sub, without, with;
    };
    // The path ends in exactly one slash whether or not the root or the sub-folder was given with
    // one. An empty root gives an empty path even with a sub-folder set, not the relative
    // "10203_7/".
    const Row rows[] = {
        {"/data/files", "", "/data/files/", "/data/files/"},
        {"/data/files/", "10203_7", "/data/files/", "/data/files/10203_7/"},
        {"/data/files", "0_0/", "/data/files/", "/data/files/0_0/"},
        {"", "10203_7", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.root + " + " + r.sub);
        fu().setWritableRoot(r.root);
        fu().setWritableSubFolder(r.sub);
        EXPECT_EQ(fu().getWritablePath(), r.without);
        // Leaving the argument out means the same as false: the sub-folder is added only on
        // request.
        EXPECT_EQ(fu().getWritablePath(false), r.without);
        EXPECT_EQ(fu().getWritablePath(true), r.with);
    }
}

TEST_F(FileUtilsTest, RelativeSearchPathsHangBelowTheResourceRootWhichStaysLast) {
    // An absolute path is kept, a relative one is put below the resource root, and each gets a
    // closing slash. The root itself was not in the list; it is appended behind it.
    fu().setSearchPaths({"/abs/portait", "ori_res/"});
    EXPECT_EQ(fu().getSearchPaths(),
              (std::vector<std::string>{"/abs/portait/", dir / "res/ori_res/", dir / "res/"}));
    fu().addSearchPath("first", true);
    // Without the flag the path goes to the very end, behind the resource root, so a file in the
    // root wins over one found here.
    fu().addSearchPath("/last");
    EXPECT_EQ(fu().getSearchPaths().front(), dir / "res/first/");
    EXPECT_EQ(fu().getSearchPaths().back(), "/last/");
}

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheNameWins) {
    writeFile(dir / "a/same.txt", "from a");
    writeFile(dir / "b/same.txt", "from b");
    writeFile(dir / "b/only_b.txt", "b");
    writeFile(dir / "res/config/Config.csv", "root");
    // The root is not named here, yet config/Config.csv is found in it below, as the fallback
    // after a and b.
    fu().setSearchPaths({dir / "a", dir / "b"});
    EXPECT_EQ(fu().fullPathForFilename("same.txt"), dir / "a/same.txt");
    EXPECT_EQ(fu().fullPathForFilename("only_b.txt"), dir / "b/only_b.txt");
    EXPECT_EQ(fu().fullPathForFilename("config/Config.csv"), dir / "res/config/Config.csv");
    EXPECT_EQ(fu().fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(fu().fullPathForFilename(""), "");
    // An absolute name comes back unchanged even though no such file exists, so a result that is
    // not empty does not prove that the file is there.
    EXPECT_EQ(fu().fullPathForFilename("/abs/not/looked/up"), "/abs/not/looked/up");
    EXPECT_EQ(fu().getStringFromFile("same.txt"), "from a");
}

TEST_F(FileUtilsTest, ChannelVariantIsTriedBeforeThePlainName) {
    writeFile(dir / "res/a.png", "plain a");
    writeFile(dir / "res/a_channelxx3.png", "variant a");
    writeFile(dir / "res/b.png", "plain b");
    std::vector<std::string> asked;
    fu().setVariantLookup([&](const std::string& name) {
        asked.push_back(name);
        auto dot = name.rfind('.');
        // For "a.png" the dot is at 1, which gives "a" + "_channelxx3" + ".png". A name without a
        // dot gets an empty string, which means that it has no variant.
        return dot == std::string::npos ? std::string()
                                        : name.substr(0, dot) + "_channelxx3" + name.substr(dot);
    });
    EXPECT_EQ(fu().fullPathForFilename("a.png"), dir / "res/a_channelxx3.png");
    EXPECT_EQ(fu().getStringFromFile("a.png"), "variant a");
    EXPECT_EQ(fu().fullPathForFilename("b.png"), dir / "res/b.png");  // no variant beside it
    EXPECT_EQ(fu().fullPathForFilename("noext"), "");
    EXPECT_EQ(asked, (std::vector<std::string>{"a.png", "b.png", "noext"}));  // a.png came from the cache
}

TEST_F(FileUtilsTest, PlainLookupSkipsTheVariantAndHasItsOwnCacheEntry) {
    writeFile(dir / "res/t.txt", "plain");
    writeFile(dir / "res/t_v.txt", "variant");
    fu().setVariantLookup([](const std::string& n) { return n == "t.txt" ? std::string("t_v.txt") : ""; });
    // The order of the three lookups matters. With one cache entry for both kinds, the second
    // would return the plain file found by the first, or the third would return the variant.
    EXPECT_EQ(fu().fullPathForFilename("t.txt", false), dir / "res/t.txt");
    EXPECT_EQ(fu().fullPathForFilename("t.txt"), dir / "res/t_v.txt");
    EXPECT_EQ(fu().fullPathForFilename("t.txt", false), dir / "res/t.txt");
}

TEST_F(FileUtilsTest, VariantInAnEarlierFolderBeatsThePlainNameInAnyFolder) {
    writeFile(dir / "w/x.csv", "plain in first");
    writeFile(dir / "res/x_v.csv", "variant in last");
    fu().setSearchPaths({dir / "w"});
    fu().setVariantLookup([](const std::string& n) { return n == "x.csv" ? std::string("x_v.csv") : ""; });
    // The variant name is tried in all folders before the plain name is tried in any. Folder "w"
    // comes first and holds x.csv, but x_v.csv in the last folder still wins.
    EXPECT_EQ(fu().getStringFromFile("x.csv"), "variant in last");
}

TEST_F(FileUtilsTest, ResolvedNameIsCachedUntilPurged) {
    fu().setSearchPaths({dir / "w", dir / "res"});
    writeFile(dir / "res/img.png", "packaged");
    EXPECT_EQ(fu().fullPathForFilename("img.png"), dir / "res/img.png");
    writeFile(dir / "w/img.png", "downloaded");  // an update lands in the earlier folder
    // The cached path is returned although an earlier folder now holds the name. Code that adds
    // files meant to override others has to purge the cache before they are seen.
    EXPECT_EQ(fu().fullPathForFilename("img.png"), dir / "res/img.png");
    fu().purgeCachedEntries();
    EXPECT_EQ(fu().fullPathForFilename("img.png"), dir / "w/img.png");
    EXPECT_EQ(fu().getStringFromFile("img.png"), "downloaded");
}

TEST_F(FileUtilsTest, MissIsNotCachedSoAFileThatAppearsIsFound) {
    EXPECT_FALSE(fu().isFileExist("late.txt"));
    writeFile(dir / "res/late.txt", "here");
    // No purge is needed here, unlike when a name was already resolved to another file.
    EXPECT_TRUE(fu().isFileExist("late.txt"));
    EXPECT_EQ(fu().getDataFromFile("late.txt"), "here");
}

TEST_F(FileUtilsTest, DataFilterSeesEveryWholeFileReadButNotRawReads) {
    writeFile(dir / "res/enc.json", std::string("ept\x01\x02", 5));
    writeFile(dir / "res/plain.json", "{}");
    std::vector<std::string> filtered;
    // The filter gets the resolved full path, not the name asked for, and changes the bytes in
    // place.
    fu().setDataFilter([&](const std::string& path, std::string& bytes) {
        filtered.push_back(path);
        // `compare` shortens the range to the string's length, so the two bytes of "{}" are simply
        // unequal to "ept" and pass through unchanged.
        if (bytes.compare(0, 3, "ept") == 0) bytes = "deciphered";
    });
    EXPECT_EQ(fu().getDataFromFile("enc.json"), "deciphered");
    EXPECT_EQ(fu().getStringFromFile("plain.json"), "{}");
    std::string raw;
    EXPECT_TRUE(fu().readRawFile(dir / "res/enc.json", raw));
    EXPECT_EQ(raw, std::string("ept\x01\x02", 5));
    // A missing file gives an empty string and does not reach the filter, so the list below has
    // two entries.
    EXPECT_EQ(fu().getDataFromFile("missing.json"), "");
    EXPECT_EQ(filtered, (std::vector<std::string>{dir / "res/enc.json", dir / "res/plain.json"}));
}

TEST_F(FileUtilsTest, ExistenceTellsFilesFromFolders) {
    writeFile(dir / "res/publish/a.json", "{}");
    EXPECT_TRUE(fu().isFileExist("publish/a.json"));
    EXPECT_FALSE(fu().isFileExist("publish"));
    EXPECT_TRUE(fu().isDirectoryExist("publish"));
    EXPECT_TRUE(fu().isDirectoryExist("publish/"));
    EXPECT_TRUE(fu().isDirectoryExist(dir / "res/publish"));
    EXPECT_FALSE(fu().isDirectoryExist("publish/a.json"));
    EXPECT_FALSE(fu().isFileExist(""));
    EXPECT_EQ(fu().getFileSize("publish/a.json"), 2);
    // The -1 tells a missing file from an empty one, whose size is 0.
    EXPECT_EQ(fu().getFileSize("publish/none.json"), -1);
}

TEST_F(FileUtilsTest, FolderAndFileOperations) {
    const std::string deep = dir / "w/portait/x/y";
    // Missing parent folders are made too, here x above y.
    EXPECT_TRUE(fu().createDirectory(deep));
    EXPECT_TRUE(fu().isDirectoryExist(deep));
    EXPECT_TRUE(fu().createDirectory(deep + "/"));  // already there
    EXPECT_TRUE(fu().writeStringToFile("one", deep + "/1.png"));
    EXPECT_TRUE(fu().writeDataToFile(std::string("t\0o", 3), dir / "w/portait/2.png"));
    EXPECT_FALSE(fu().writeStringToFile("x", dir / "w/no/such/folder/f"));  // writes make no folders

    // Only direct children are listed, as full paths, and folders end in a slash. The file 1.png
    // deeper down is therefore absent.
    EXPECT_EQ(fu().listFiles(dir / "w/portait"),
              (std::vector<std::string>{dir / "w/portait/2.png", dir / "w/portait/x/"}));
    EXPECT_TRUE(fu().listFiles(dir / "w/portait/2.png").empty());

    writeFile(dir / "w/new.txt", "new");
    EXPECT_TRUE(fu().renameFile(dir / "w/new.txt", dir / "w/portait/2.png"));  // replaces the target
    EXPECT_EQ(svc_test::readFile(dir / "w/portait/2.png"), "new");
    EXPECT_FALSE(fu().renameFile(dir / "w/gone.txt", dir / "w/other.txt"));

    EXPECT_TRUE(fu().removeFile(dir / "w/portait/2.png"));
    // Removing what is already gone counts as a failure, for files here and for folders below.
    EXPECT_FALSE(fu().removeFile(dir / "w/portait/2.png"));
    // The folder is not empty: it still holds x/y/1.png, and the removal takes the whole tree.
    EXPECT_TRUE(fu().removeDirectory(dir / "w/portait"));
    EXPECT_FALSE(svc_test::exists(deep + "/1.png"));
    EXPECT_FALSE(fu().removeDirectory(dir / "w/portait"));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    const std::string target = dir / "w/data.bin";
    // The atomic write makes no folders either, so its target folder has to exist first.
    fu().createDirectory(dir / "w");
    EXPECT_TRUE(fu().writeFileAtomically("old", target));
    EXPECT_TRUE(fu().writeFileAtomically("newer bytes", target));
    EXPECT_EQ(svc_test::readFile(target), "newer bytes");
    EXPECT_FALSE(svc_test::exists(target + ".tmp"));
    // A failed write returns false, leaves no temporary behind and does not touch the earlier
    // target.
    EXPECT_FALSE(fu().writeFileAtomically("x", dir / "w/missing/data.bin"));
    EXPECT_FALSE(svc_test::exists(dir / "w/missing/data.bin.tmp"));
    EXPECT_EQ(svc_test::readFile(target), "newer bytes");
}

TEST_F(FileUtilsTest, WorkersMayReadWriteAndLookUpWhileTheCacheIsPurged) {
    fu().setSearchPaths({dir / "w", dir / "res"});
    fu().createDirectory(dir / "w");
    for (int i = 0; i < 8; ++i) writeFile(dir / ("res/f" + std::to_string(i) + ".txt"), "r");
    // Workers only count failures; the test thread checks the sum once they have all been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The index runs through f0 to f7, so each worker reads every file 25 times in its
                // 200 rounds, and cached names are looked up again and again.
                const std::string name = "f" + std::to_string(i % 8) + ".txt";
                if (fu().getStringFromFile(name).empty()) ++wrong;
                // Each worker writes its own file, so no two of them replace the same target.
                const std::string mine = dir / ("w/worker" + std::to_string(t) + ".tmp");
                if (!fu().writeFileAtomically("x", mine) || !fu().isFileExist(mine)) ++wrong;
                // One worker purges every tenth round, 20 times in all, while the others may be in
                // the middle of a lookup.
                if (t == 0 && i % 10 == 0) fu().purgeCachedEntries();
            }
        });
    }
    // The joins must come before the check and before the teardown, which resets the object the
    // workers use.
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
