/*
 * Exercises the file helpers on real files below the fixture's folder, where "res/" holds
 * resources and "w/" is the writable root. Copying takes its source from the resources, while
 * relative moves and the remove list work under the writable sub folder, which a test has to set
 * first. Refused operations are checked twice, by the returned value and by the files that must
 * still be there. The later cases cover path checks, MD5 text, the choice of resource variants and
 * folder listing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include "CoreFixture.h"

#include "core/FileHelper.h"
#include "core/StlHelper.h"

namespace {

class FileHelperTest : public CoreFixture {
protected:
    // Gives a full path in the writable root, above any versioned sub folder.
    std::string w(const std::string& rel) { return dir_ + "w/" + rel; }
};

TEST_F(FileHelperTest, CreateFolderMakesTheFolderPartOfThePath) {
    // A trailing "/" names the folder itself; a file path names its folder.
    EXPECT_TRUE(FileHelper::CreateFolder(w("one/")));
    EXPECT_TRUE(exists("w/one"));
    // Without a trailing "/", "two" is taken as a file name: its parent is ensured and the call
    // succeeds, but no folder "two" appears.
    EXPECT_TRUE(FileHelper::CreateFolder(w("two")));
    EXPECT_FALSE(exists("w/two"));
    EXPECT_TRUE(FileHelper::CreateFolder(w("a/b/c/")));
    EXPECT_TRUE(exists("w/a/b/c"));
    EXPECT_TRUE(FileHelper::CreateFolder(w("x/y/file.txt")));
    EXPECT_TRUE(exists("w/x/y"));
    EXPECT_FALSE(exists("w/x/y/file.txt"));
    // A bare name has no folder part, and in "/rootonly" that part is just the root; both count as
    // failure.
    EXPECT_FALSE(FileHelper::CreateFolder("bare_name"));
    EXPECT_FALSE(FileHelper::CreateFolder("/rootonly"));
    EXPECT_FALSE(std::filesystem::exists("bare_name"));
    // A folder that is already there counts as success.
    EXPECT_TRUE(FileHelper::CreateFolderIfNotExist(w("a/b/c/")));
    EXPECT_TRUE(FileHelper::IsFolderExist(w("a/b")));
    EXPECT_FALSE(FileHelper::IsFolderExist(w("nothing")));
}

TEST_F(FileHelperTest, CopyFileCreatesTheFolderAndReplacesTheDestination) {
    write("res/src.txt", "bytes");
    write("w/dst/old.txt", "old");
    EXPECT_TRUE(FileHelper::CopyFile("src.txt", w("new/deep/copy.txt")));
    EXPECT_EQ(read("w/new/deep/copy.txt"), "bytes");
    EXPECT_TRUE(FileHelper::CopyFile("src.txt", w("dst/old.txt")));
    EXPECT_EQ(read("w/dst/old.txt"), "bytes");
    // An empty source is still a valid source, so it does replace the destination with nothing,
    // unlike the unreadable sources in the next test.
    write("res/empty.txt", "");
    EXPECT_TRUE(FileHelper::CopyFile("empty.txt", w("dst/old.txt")));
    EXPECT_EQ(read("w/dst/old.txt"), "");
    // No temporary file may stay beside the destination after a copy.
    EXPECT_FALSE(exists("w/dst/old.txt.tmp"));
}

TEST_F(FileHelperTest, AnUnreadableSourceNeverEmptiesTheDestination) {
    write("w/keep.txt", "precious");
    std::filesystem::create_directories(dir_ + "res/a_folder");
    // Three ways to fail: no such file, a folder, and no name. The folder matters because Linux
    // can let a folder be opened for reading and fail only at the read, too late if the
    // destination was already emptied.
    const char* sources[] = {"missing.txt", "a_folder", ""};
    for (const char* src : sources) {
        EXPECT_FALSE(FileHelper::CopyFile(src, w("keep.txt"))) << src;
        EXPECT_EQ(read("w/keep.txt"), "precious") << src;
    }
    // Passing true goes with full paths here; the tests below pass false for paths relative to the
    // versioned folder.
    EXPECT_FALSE(FileHelper::MvFile(w("missing.txt"), w("keep.txt"), true));
    EXPECT_EQ(read("w/keep.txt"), "precious");
}

TEST_F(FileHelperTest, MoveRelativeToTheVersionedFolderStaysInsideIt) {
    eng::FileUtils::getInstance().setWritableSubFolder("10000_1");
    write("w/10000_1/dl/a.png.tmp", "png");
    // Both names resolve under w/10000_1, so the file goes from w/10000_1/dl/a.png.tmp to
    // w/10000_1/res/a.png.
    EXPECT_TRUE(FileHelper::MvFile("dl/a.png.tmp", "res/a.png", false));
    EXPECT_EQ(read("w/10000_1/res/a.png"), "png");
    EXPECT_FALSE(exists("w/10000_1/dl/a.png.tmp"));

    // The source exists, so a refusal below can come only from the target name. "../outside.txt"
    // would land on the file written next, one level above the versioned folder.
    write("w/10000_1/x.tmp", "x");
    write("w/outside.txt", "outside");
    const char* targets[] = {"../outside.txt", "/etc/passwd", "a\\b", "C:/x", ""};
    for (const char* to : targets) {
        EXPECT_FALSE(FileHelper::MvFile("x.tmp", to, false)) << to;
        EXPECT_EQ(read("w/outside.txt"), "outside");
    }
    // The source name is held to the same rule as the target, so a move cannot pull a file in from
    // above the folder.
    EXPECT_FALSE(FileHelper::MvFile("../outside.txt", "y.txt", false));
    EXPECT_TRUE(exists("w/outside.txt"));
}

TEST_F(FileHelperTest, RemoveListDeletesUnderTheVersionedFolder) {
    eng::FileUtils::getInstance().setWritableSubFolder("10000_1");
    write("w/10000_1/old/a.csv", "a");
    write("w/10000_1/b.png", "b");
    write("w/10000_1/commented.txt", "c");
    // Lines starting with "#" and blank lines are skipped, text after the comma is ignored, and a
    // carriage return is tolerated: "old/a.csv,stale table\r" removes old/a.csv. A listed file
    // that does not exist is no failure.
    write("res/config/RmList.csv", "# commented.txt\n\nold/a.csv,stale table\r\nb.png\nnot_there.txt,x\n");
    EXPECT_TRUE(FileHelper::RmFileByConfig());
    EXPECT_FALSE(exists("w/10000_1/old/a.csv"));
    EXPECT_FALSE(exists("w/10000_1/b.png"));
    EXPECT_TRUE(exists("w/10000_1/commented.txt"));
}

TEST_F(FileHelperTest, ARemoveListWithAnEscapingPathRemovesNothing) {
    eng::FileUtils::getInstance().setWritableSubFolder("10000_1");
    write("w/10000_1/a.txt", "a");
    write("w/victim.txt", "v");
    // The acceptable entry comes first on purpose: a.txt survives only if the whole list is
    // checked before the first deletion.
    write("res/config/RmList.csv", "a.txt\n../victim.txt\n");
    EXPECT_FALSE(FileHelper::RmFileByConfig());
    EXPECT_TRUE(exists("w/10000_1/a.txt"));
    EXPECT_TRUE(exists("w/victim.txt"));
    std::filesystem::remove(dir_ + "res/config/RmList.csv");
    // Having no remove list counts as success, since there is nothing to do.
    EXPECT_TRUE(FileHelper::RmFileByConfig());
}

TEST_F(FileHelperTest, WithoutAWritableFolderNoRelativeFileOperationRuns) {
    // The working folder holds files a relative operation would reach.
    const std::string work = dir_ + "work/";
    write("work/a.txt", "a");
    write("work/from.txt", "f");
    write("res/config/RmList.csv", "a.txt\n");
    // The current path belongs to the whole process, so it is saved here and put back before the
    // results are checked.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(work);
    // An empty root means there is no writable folder. Both calls must then fail instead of
    // resolving their names against the working folder.
    eng::FileUtils::getInstance().setWritableRoot("");
    eng::FileUtils::getInstance().setWritableSubFolder("10000_1");
    const bool removed = FileHelper::RmFileByConfig();
    write("work/sub/kept.txt", "k");
    // Into a folder that exists there, so that nothing but the missing writable folder stops it.
    const bool moved = FileHelper::MvFile("from.txt", "sub/to.txt", false);
    std::filesystem::current_path(previous);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(exists("work/a.txt"));
    EXPECT_TRUE(exists("work/from.txt"));
    EXPECT_FALSE(exists("work/sub/to.txt"));
}

// ".." is refused as a whole path part, so "a..b/c" passes while "a/../b" does not. The string
// with a null byte is built with an explicit length, because a plain literal would end at "a".
TEST(FileHelperPaths, SafeRelativePaths) {
    struct {
        std::string path;
        bool safe;
    } cases[] = {
        {"a/b.txt", true}, {"a..b/c", true}, {"..", false},
        {"a/../b", false}, {"/abs", false},  {"a\\b", false},
        {"C:x", false},    {"", false},      {std::string("a\0b", 3), false},
        {"./a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(FileHelper::IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(FileHelperDigest, Md5InLowerAndUpperHex) {
    unsigned char digest[16];
    // Room for 32 hex digits and the terminating null.
    char hex[33];
    FileHelper::CalcFileMd5("abc", 3, digest, hex);
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(digest[0], 0x90);
    FileHelper::CalcMd5Capital("", 0, digest, hex);
    EXPECT_STREQ(hex, "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(FileHelperTest, ResourceVariantsByPayTypeAndChannel) {
    setPayType(3);
    setDeviceText("getChannelId", "1001");
    // The search goes from pay type and channel, to pay type alone, to "0". That last name is
    // returned although this test never writes goods0.csv, so a result does not prove the file
    // exists.
    EXPECT_EQ(FileHelper::GetResFileNameByChannelAndPayType("config/goods", ".csv"), "config/goods0.csv");
    write("res/config/goods3.csv", "");
    EXPECT_EQ(FileHelper::GetResFileNameByChannelAndPayType("config/goods", ".csv"), "config/goods3.csv");
    write("res/config/goods3_1001.csv", "");
    EXPECT_EQ(FileHelper::GetResFileNameByChannelAndPayType("config/goods", ".csv"),
              "config/goods3_1001.csv");

    // This variant looks for the channel suffix alone and falls back to the plain name; pay type 3
    // does not show up in it.
    EXPECT_EQ(FileHelper::GetResFileNameByChannelAndPayType1("config/help", ".xml"), "config/help.xml");
    write("res/config/help_1001.xml", "");
    EXPECT_EQ(FileHelper::GetResFileNameByChannelAndPayType1("config/help", ".xml"), "config/help_1001.xml");
}

}  // namespace

namespace {

class StlHelperTest : public CoreFixture {};

TEST_F(StlHelperTest, FolderEntriesAndIndexes) {
    write("w/list/a.png", "");
    write("w/list/b.txt", "");
    std::vector<std::string> all;
    StlHelper::GetFilesInDirectory(all, dir_ + "w/list", "p/", nullptr);
    // Folder entries come in no fixed order, so they are sorted before comparing. The result
    // includes "." and "..", and the prefix is put on those too.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"p/.", "p/..", "p/a.png", "p/b.txt"}));
    std::vector<std::string> pngs;
    StlHelper::GetFilesInDirectory(pngs, dir_ + "w/list", "", [](const std::string& n) {
        // The size test keeps the unsigned subtraction from wrapping on names shorter than the
        // suffix.
        return n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0;
    });
    EXPECT_EQ(pngs, (std::vector<std::string>{"a.png"}));
    // A missing folder adds nothing and leaves the vector's earlier entry in place.
    StlHelper::GetFilesInDirectory(pngs, dir_ + "w/none", "", nullptr);
    EXPECT_EQ(pngs.size(), 1u);
    EXPECT_EQ(StlHelper::GetIdxInVector(all, "p/b.txt"), 3);
    // The lookup needs the whole string, prefix included, and gives -1 when nothing matches.
    EXPECT_EQ(StlHelper::GetIdxInVector(all, "b.txt"), -1);
}

}  // namespace
