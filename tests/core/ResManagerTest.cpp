/*
 * Takes the resource manager through its two tables: the scene table, which says which version
 * each scene's folder should have, and the address table, which gives the resource version and
 * download folders for a channel. Scene versions live both in the manager's memory and in the user
 * settings, and the cases compare the two after downloads, reloads and version changes. The
 * manager is a singleton, so the fixture resets it around each case, after writing the scene table
 * and fixing the app version. A case that rewrites a file already read purges the file cache
 * before loading it again. Some cases send the file update event instead of calling the manager,
 * to show that it listens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/DebugHelper.h"
#include "core/ResManager.h"

namespace {

class ResManagerTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The version must stand before the manager is reset, as it becomes part of each wanted
        // version and of the address table's name.
        setDeviceText("getAppVersion", "1.2.3");
        DebugHelper::getInstance()->reloadForTest();
        // While updating is off, needUptRes answers false even for scenes whose versions differ,
        // so the cases need it on.
        DebugHelper::getInstance()->enableUpdateRes();
        // Besides two good scenes the table holds a comment line, a repeated row for 300 and a row
        // with too few columns, which must not become a scene.
        write("res/config/Res4scene.csv",
              "# id,folder,version\n300,fruit,5\n301,shark,2\n300,fruit,5\n9,x\n");
        m()->resetForTest();
    }
    void TearDown() override {
        DebugHelper::getInstance()->reloadForTest();
        CoreFixture::TearDown();
        m()->resetForTest();
    }
    static ResManager* m() { return ResManager::getInstance(); }
    static eng::UserDefault& settings() { return eng::UserDefault::getInstance(); }
};

TEST_F(ResManagerTest, WantedVersionCarriesTheAppVersionCodeAndDownloadStoresIt) {
    ASSERT_NE(m()->getCfg(300), nullptr);
    // 1.2.3 gives 10203 and the row gives 5, joined as 10203:5. A scene never downloaded counts as
    // 0:0, and the difference is what asks for an update.
    EXPECT_EQ(m()->getCfg(300)->wantedVersion, "10203:5");
    EXPECT_EQ(m()->getCfg(300)->storedVersion, "0:0");
    EXPECT_EQ(m()->getCfg(9), nullptr);
    EXPECT_TRUE(m()->needUptRes(300));
    m()->downloadSucc(300);
    EXPECT_FALSE(m()->needUptRes(300));
    EXPECT_EQ(settings().getStringForKey("sRes4Scenefruit"), "10203:5");
    // Reading the table anew takes the stored version from the settings, so the download must
    // still count afterwards.
    m()->reload();
    EXPECT_FALSE(m()->needUptRes(300));
    // Scene 777 is not in the table: it needs no update, and reporting a download for it must do
    // no harm.
    EXPECT_FALSE(m()->needUptRes(777));
    m()->downloadSucc(777);
    EXPECT_TRUE(m()->hasRes(777));
}

TEST_F(ResManagerTest, NoSceneNeedsAnUpdateWhileResourceUpdatingIsOff) {
    DebugHelper::getInstance()->disableUpdateRes();
    EXPECT_FALSE(m()->needUptRes(300));
    EXPECT_FALSE(m()->needUptRes(301));
}

TEST_F(ResManagerTest, AddressRowIsTheFirstWhoseChannelFilterMatches) {
    EXPECT_EQ(m()->getVer2pathFilename(), "ver2path/ver2path_10203.csv");
    // A filter is an inclusive range, and -1 takes any channel. Channel 2 lies in 1-3 and gets r1,
    // channel 7 falls through to r2, and channel 1 fits both rows but takes the first. The short
    // row is ignored.
    write("res/ver2path/ver2path_10203.csv", "1-3,7,r1,c1,m1\n-1,8,r2,c2,m2\nshort,1\n");
    struct Case {
        const char* channel;
        int version;
        const char* folder;
    } cases[] = {{"2", 7, "r1"}, {"7", 8, "r2"}, {"1", 7, "r1"}};
    for (const auto& c : cases) {
        setDeviceText("getChannelId", c.channel);
        m()->loadAddressCfg(m()->getVer2pathFilename());
        ASSERT_NE(m()->getAddressCfg(), nullptr) << c.channel;
        EXPECT_EQ(m()->getAddressCfg()->resVersion, c.version) << c.channel;
        EXPECT_EQ(m()->getAddressCfg()->resFolder, c.folder) << c.channel;
        EXPECT_EQ(settings().getIntegerForKey("iResVersion"), c.version) << c.channel;
    }
}

TEST_F(ResManagerTest, NoMatchingRowKeepsTheRowAndVersion) {
    write("res/ver2path/ver2path_10203.csv", "1-3,7,r1,c1,m1\n");
    setDeviceText("getChannelId", "2");
    m()->loadAddressCfg(m()->getVer2pathFilename());
    // Channel 9 is outside 1-3 and there is no row for all channels, so the row and version from
    // the first load must stay.
    setDeviceText("getChannelId", "9");
    m()->loadAddressCfg(m()->getVer2pathFilename());
    EXPECT_EQ(m()->getAddressCfg()->resFolder, "r1");
    EXPECT_EQ(settings().getIntegerForKey("iResVersion"), 7);
}

TEST_F(ResManagerTest, ARowWithABadVersionOrFolderIsRefusedAndChangesNothing) {
    // A good row first, so that version 4 and folder r are there to be compared after each
    // refusal.
    write("res/ver2path/ver2path_10203.csv", "-1,4,r,c,m\n");
    ASSERT_TRUE(m()->loadAddressCfg(m()->getVer2pathFilename()));
    // The first four rows spoil the version: no number, negative, trailing letter, too large for
    // an int. The others spoil a folder with a parent step, a leading slash, a backslash or a
    // colon, and the last hides its parent steps behind a plain name.
    for (const char* row :
         {"-1,x,r,c,m", "-1,-5,r,c,m", "-1,5x,r,c,m", "-1,99999999999,r,c,m", "-1,5,../r,c,m", "-1,5,r,/c,m",
          "-1,5,r,c,a\\m", "-1,5,r,c:,m", "-1,5,r,c/../..,m"}) {
        // The good row behind the bad one must not be taken: a refused row that matches the
        // channel ends the search instead of passing it on.
        write("res/ver2path/ver2path_10203.csv", std::string(row) + "\n-1,6,r6,c6,m6\n");
        eng::FileUtils::getInstance().purgeCachedEntries();
        EXPECT_FALSE(m()->loadAddressCfg(m()->getVer2pathFilename())) << row;
        EXPECT_TRUE(m()->isAddressRowRefused()) << row;
        EXPECT_EQ(m()->getAddressCfg()->resFolder, "r") << row;
        EXPECT_EQ(settings().getIntegerForKey("iResVersion"), 4) << row;
    }
    // Blanks around the version are no fault; an empty folder is the root's.
    write("res/ver2path/ver2path_10203.csv", "-1, 5 ,r5,,m5\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    EXPECT_TRUE(m()->loadAddressCfg(m()->getVer2pathFilename()));
    EXPECT_EQ(m()->getAddressCfg()->resVersion, 5);
    EXPECT_EQ(m()->getAddressCfg()->cfgFolder, "");
    // A refused row of another channel is passed over like any other.
    write("res/ver2path/ver2path_10203.csv", "77,x,../r,c,m\n-1,6,r6,c6,m6\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    EXPECT_TRUE(m()->loadAddressCfg(m()->getVer2pathFilename()));
    EXPECT_FALSE(m()->isAddressRowRefused());
    EXPECT_EQ(m()->getAddressCfg()->resFolder, "r6");
}

TEST_F(ResManagerTest, ANewResourceVersionClearsEveryStoredSceneVersionTheSameOneNone) {
    write("res/ver2path/ver2path_10203.csv", "-1,4,r,c,m\n");
    // The stored resource version already equals the one in the file, so this load is no change
    // and the scene version just downloaded must survive it.
    settings().setIntegerForKey("iResVersion", 4);
    m()->downloadSucc(300);
    m()->loadAddressCfg(m()->getVer2pathFilename());
    EXPECT_EQ(settings().getStringForKey("sRes4Scenefruit"), "10203:5");
    EXPECT_FALSE(m()->needUptRes(300));

    write("res/ver2path/ver2path_10203.csv", "-1,5,r,c,m\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    m()->loadAddressCfg(m()->getVer2pathFilename());
    // Going from 4 to 5 sets all scenes back to 0:0, including shark, which was never downloaded.
    EXPECT_EQ(settings().getStringForKey("sRes4Scenefruit"), "0:0");
    EXPECT_EQ(settings().getStringForKey("sRes4Sceneshark"), "0:0");
    EXPECT_TRUE(m()->needUptRes(300));  // the table in memory follows at once
}

TEST_F(ResManagerTest, DownloadAddressesJoinTheFoldersWithSingleSlashes) {
    write("res/ver2path/ver2path_10203.csv", "-1,1,r1,cfg,com\n");
    m()->loadAddressCfg(m()->getVer2pathFilename());
    // The blanks and the line break around the root are trimmed before the folders are joined to
    // it.
    m()->setResRootUrl("  http://upd.example/root \n");
    EXPECT_EQ(m()->getResUptUrl(300), "http://upd.example/root/r1/fruit/");
    // A scene without a row adds no folder, so the address ends at the resource folder.
    EXPECT_EQ(m()->getResUptUrl(777), "http://upd.example/root/r1/");
    EXPECT_EQ(m()->getCfgUptUrl(), "http://upd.example/root/cfg/");
    // This root brings its own closing slash, which must not be doubled.
    m()->setResRootUrl("http://upd.example/root/");
    EXPECT_EQ(m()->getComUptUrl(), "http://upd.example/root/com/");
    m()->resetForTest();
    EXPECT_EQ(m()->getResUptUrl(300), "fruit/");  // nothing before the first part: no slash
    m()->setResRootUrl("http://a");
    EXPECT_EQ(m()->getResUptUrl(300), "http://a/fruit/");
}

TEST_F(ResManagerTest, SearchPathMovesWithTheResourceVersionOnlyWhenTheWritableFolderIsListed) {
    auto& files = eng::FileUtils::getInstance();
    files.setWritableSubFolder("10203_0");
    std::string old = files.getWritablePath(true);
    // The current writable folder is placed between two others, so the check can tell a
    // replacement in place from a removal and a new entry at one end.
    files.setSearchPaths({"a/", old, "b/"});
    write("res/ver2path/ver2path_10203.csv", "-1,6,r,c,m\n");
    // The event alone makes the manager load the address table. Its version 6 turns 10203_0 into
    // 10203_6, creates the folder and swaps the second path.
    eng::EventDispatcher::getInstance().dispatchCustomEvent(
        "update_file_succ", std::vector<std::string>{"config/ver2path/ver2path_10203.csv"});
    EXPECT_EQ(files.getWritableSubFolder(), "10203_6");
    std::vector<std::string> paths = files.getSearchPaths();
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths[1], files.getWritablePath(true));
    EXPECT_EQ(paths[1], dir_ + "w/10203_6/");
    EXPECT_TRUE(exists("w/10203_6"));

    files.setSearchPaths({"a/", "b/"});
    std::vector<std::string> before = files.getSearchPaths();
    // A new version is stored, but the writable folder is no longer listed, so neither the folder
    // name nor the list may move.
    settings().setIntegerForKey("iResVersion", 9);
    m()->updateSearchPath();
    EXPECT_EQ(files.getWritableSubFolder(), "10203_6");
    EXPECT_EQ(files.getSearchPaths(), before);
}

TEST_F(ResManagerTest, UpdateOfTheSceneTableReloadsIt) {
    // The new table replaces the old one instead of adding to it, so scene 300 must be gone after
    // the event.
    write("res/config/Res4scene.csv", "400,car,1\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    eng::EventDispatcher::getInstance().dispatchCustomEvent("update_file_succ",
                                                            std::vector<std::string>{"config/Res4scene.csv"});
    EXPECT_EQ(m()->getCfg(300), nullptr);
    ASSERT_NE(m()->getCfg(400), nullptr);
    EXPECT_EQ(m()->getCfg(400)->wantedVersion, "10203:1");
}

}  // namespace
