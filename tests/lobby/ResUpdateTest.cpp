// The resource update before a login against the loopback HTTP server, through the start screen's
// first state change: the address table of the app version (pass 1), then the MD5 lists of the
// config and common folders it names (pass 2), fetched into the versioned writable folder that the
// start-up put among the search paths. The road as a table over what the server serves: nothing to
// fetch, files fetched, the folder moved by a new resource version, files that fail (retried, the
// old copy kept), and the bad inputs (a table row with a bad version or folder, a list naming a file
// outside its folder).
#include <future>

#include "LobbyFixture.h"
#include "core/ProcessSettings.h"
#include "core/ResManager.h"
#include "engine/ui/Text.h"
#include "lobby/StartUpdates.h"
#include "net/AssetsDownloader.h"
#include "ui/NodeHelper.h"
#include "ui/UpdateResUI.h"

namespace {

using peers::HttpFileAnswer;
using peers::TestHttpServer;
using Files = std::vector<std::pair<std::string, std::string>>;

constexpr int kStoredVersion = 3;  // the app's version code is 10000 (version 1.0.0)

class ResUpdateTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        roots_.write("res/publish/UpdateResUi_1_new.csb", bundled("publish/UpdateResUi_1_new.csb"));
        roots_.write("res/config/a.txt", "bundled a");
        // The packaged table names other folders: the fetched one must win.
        roots_.write("res/ver2path/ver2path_10000.csv", "-1,1,res_v1,cfg_v1,common_v1\n");
        eng::UserDefault::getInstance().setIntegerForKey("iResVersion", kStoredVersion);
        // As start-up does: the versioned writable folder joins the search paths.
        setupFileLookup();
        ResManager::getInstance()->resetForTest();
        ResManager::getInstance()->setResRootUrl(http_.url("/res/"));
    }
    void TearDown() override {
        EXPECT_TRUE(pump([] { return AssetsDownloader::liveCount() == 0; }));
        AssetsDownloader::setWorkerTailForTest(nullptr);
        if (dialog_) dialog_->release();
        dialog_ = nullptr;
        LobbyFixture::TearDown();
    }
    void serveTable(const std::string& table) { http_.setFile("/res/ver2path/ver2path_10000.csv", table); }
    void serveList(const std::string& folder, const Files& files) {
        http_.setFile("/res/" + folder + "/MD5Code.txt.zip",
                      TestHttpServer::makeZip({{"MD5Code.txt", TestHttpServer::makeMd5List(files)}}));
    }
    // Runs the start screen's update state to its end: the state it moves to (-1: still updating).
    int run() {
        menu_ = runStartScreen("");
        if (!menu_) return -1;
        opened_ = false;
        menu_->setStatus(MainMenuScene::kUpdateRes);
        alert_ = NodeHelper::GetChildByNameRecursion(menu_->getRootWidget(), "Panel_checkresalert");
        alertShown_ = alert_ && alert_->isVisible();
        dialog_ = dynamic_cast<UpdateResUI*>(menu_->getChildByTag(StartUpdates::kDialogTag));
        if (dialog_) {
            dialog_->retain();
            dialog_->addEventCallback(
                [this](UIBase::Event e) { opened_ = opened_ || e == UIBase::kOpenRequested; });
        }
        pump([this] { return menu_->getStatus() != MainMenuScene::kUpdateRes; }, 10000);
        runFrames(2, 0.f);
        return menu_->getStatus();
    }
    std::string label(const char* name) const {
        auto* text = dialog_ ? NodeHelper::find<eng::ui::Text>(dialog_->getCurrentPanel(), name) : nullptr;
        return text ? text->getString() : "<none>";
    }
    static std::string analytics(const std::string& name) {
        std::string param = "<none>";
        for (const auto& record : platform::AnalyticsSink::getInstance().records())
            if (!record.args.empty() && record.args[0] == name)
                param = record.params.count("fileUrl") ? record.params.at("fileUrl") : "";
        return param;
    }

    MainMenuScene* menu_ = nullptr;
    UpdateResUI* dialog_ = nullptr;
    bool opened_ = false;
    eng::Node* alert_ = nullptr;
    bool alertShown_ = false;  // the check-resources panel while the update starts
};

TEST_F(ResUpdateTest, TheUpdateRoadOverWhatTheServerServes) {
    const std::string big = "new a, a longer text than the four bytes that arrive";
    struct Case {
        const char* name;
        std::string table;
        Files cfg;                             // the config folder's list
        std::vector<HttpFileAnswer> aAnswers;  // for config/a.txt of the config folder
        bool oldCopy;                          // a copy of config/a.txt fetched by an earlier update
        int state;                             // where the start screen goes: 2 logging in, 0 back
        int aHits;
        std::string aRead;  // config/a.txt as the game reads it afterwards
        std::string folder;
        int version;
    } cases[] = {
        {"the bundled copy is current",
         "-1,3,res,cfg,com\n",
         {{"config/a.txt", "bundled a"}},
         {},
         false,
         2,
         0,
         "bundled a",
         "10000_3",
         3},
        {"the fetched copy is current",
         "-1,3,res,cfg,com\n",
         {{"config/a.txt", "old a"}},
         {},
         true,
         2,
         0,
         "old a",
         "10000_3",
         3},
        {"files fetched",
         "-1,3,res,cfg,com\n",
         {{"config/a.txt", "new a"}},
         {HttpFileAnswer::file("new a")},
         true,
         2,
         1,
         "new a",
         "10000_3",
         3},
        {"a new version moves the folder",
         "1-99,9,x,x,x\n-1,4,res,cfg,com\n",
         {{"config/a.txt", "new a"}},
         {HttpFileAnswer::file("new a")},
         true,
         2,
         1,
         "new a",
         "10000_4",
         4},
        {"a file that does not match its digest",
         "-1,3,res,cfg,com\n",
         {{"config/a.txt", "new a"}},
         {HttpFileAnswer::file("garbled")},
         true,
         0,
         AssetsDownloader::kTries,
         "old a",
         "10000_3",
         3},
        {"a download failing half way",
         "-1,3,res,cfg,com\n",
         {{"config/a.txt", big}},
         {HttpFileAnswer::cut(big, 4)},
         true,
         0,
         AssetsDownloader::kTries,
         "old a",
         "10000_3",
         3},
        {"a file missing on the server",
         "-1,3,res,cfg,com\n",
         {{"config/a.txt", "new a"}},
         {HttpFileAnswer::status404()},
         false,
         0,
         AssetsDownloader::kTries,
         "bundled a",
         "10000_3",
         3},
        {"a row with a bad version",
         "-1,4x,res,cfg,com\n",
         {{"config/a.txt", "new a"}},
         {},
         false,
         0,
         0,
         "bundled a",
         "10000_3",
         3},
        {"a row with a negative version",
         "-1,-4,res,cfg,com\n",
         {{"config/a.txt", "new a"}},
         {},
         false,
         0,
         0,
         "bundled a",
         "10000_3",
         3},
        {"a row with a folder going up",
         "-1,4,res,../cfg,com\n",
         {{"config/a.txt", "new a"}},
         {},
         false,
         0,
         0,
         "bundled a",
         "10000_3",
         3},
        {"a row with an absolute folder",
         "-1,4,res,cfg,/com\n",
         {{"config/a.txt", "new a"}},
         {},
         false,
         0,
         0,
         "bundled a",
         "10000_3",
         3},
        {"a list naming a file outside its folder",
         "-1,3,res,cfg,com\n",
         {{"config/a.txt", "new a"}, {"../../outside.txt", "x"}},
         {HttpFileAnswer::file("new a")},
         false,
         0,
         0,
         "bundled a",
         "10000_3",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& files = eng::FileUtils::getInstance();
        // Each case from the stored version's folder, with the earlier copy or without it.
        eng::UserDefault::getInstance().setIntegerForKey("iResVersion", kStoredVersion);
        ResManager::getInstance()->updateSearchPath();
        std::filesystem::remove_all(roots_.dir() + "/w/10000_3");
        std::filesystem::remove_all(roots_.dir() + "/w/10000_4");
        std::filesystem::create_directories(roots_.dir() + "/w/10000_3");
        if (c.oldCopy) roots_.write("w/10000_3/config/a.txt", "old a");
        files.purgeCachedEntries();
        http_.clear();
        platform::AnalyticsSink::getInstance().reset();
        ToastUI::resetForTest();
        serveTable(c.table);
        serveList("cfg", c.cfg);
        serveList("com", {{"publish/b.txt", "b"}});
        http_.setFile("/res/com/publish/b.txt", "b");
        if (!c.aAnswers.empty()) http_.setFileAnswers("/res/cfg/config/a.txt", c.aAnswers);

        EXPECT_EQ(run(), c.state);
        EXPECT_EQ(http_.hits("/res/ver2path/ver2path_10000.csv"), 1);
        EXPECT_EQ(http_.hits("/res/cfg/config/a.txt"), c.aHits);
        EXPECT_EQ(files.getStringFromFile("config/a.txt"), c.aRead);
        EXPECT_EQ(files.getWritableSubFolder(), c.folder);
        EXPECT_EQ(eng::UserDefault::getInstance().getIntegerForKey("iResVersion"), c.version);
        // The writable folder in force is the one among the search paths.
        const auto paths = files.getSearchPaths();
        EXPECT_NE(std::find(paths.begin(), paths.end(), files.getWritablePath(true)), paths.end());
        EXPECT_FALSE(roots_.exists("w/" + c.folder + "/config/a.txt.tmp"));
        EXPECT_FALSE(roots_.exists("outside.txt"));
        EXPECT_FALSE(roots_.exists("w/outside.txt"));
        EXPECT_EQ(menu_->getChildByTag(StartUpdates::kDialogTag), nullptr);
        EXPECT_TRUE(alertShown_);
        ASSERT_NE(alert_, nullptr);
        EXPECT_FALSE(alert_->isVisible());
        if (c.state == MainMenuScene::kLogin) {
            // Pass 2 asked both lists of the table's folders, the common one first.
            EXPECT_EQ(http_.hits("/res/com/MD5Code.txt.zip"), 1);
            EXPECT_EQ(http_.hits("/res/cfg/MD5Code.txt.zip"), 1);
            EXPECT_EQ(roots_.read("w/" + c.folder + "/publish/b.txt"), "b");
            EXPECT_EQ(analytics("UpdateResSuccess"), "");
            EXPECT_EQ(analytics("UpdateResFail"), "<none>");
            // The dialog opens only when there is something to fetch; it counts the files.
            EXPECT_TRUE(opened_);
            EXPECT_EQ(label("Label_leftcontent"), c.aHits ? "2/2" : "1/1");
            EXPECT_EQ(label("Label_title"), GameText::getInstance()->getText("game_update_hint1"));
        } else {
            EXPECT_EQ(analytics("UpdateResSuccess"), "<none>");
            EXPECT_NE(analytics("UpdateResFail"), "<none>");
            ToastUI* toast = ToastUI::getInstance();
            const std::string shown =
                toast->getQueue().empty() ? toast->getShownText() : toast->getQueue().back().text;
            EXPECT_EQ(shown, GameText::getInstance()->getText("game_update_fail"));
        }
        // A refused row fails the update before any list is asked for.
        const bool rowRefused = std::string(c.name).rfind("a row", 0) == 0;
        EXPECT_EQ(http_.hits("/res/cfg/MD5Code.txt.zip"), rowRefused ? 0 : 1);
        director()->reset();
        if (dialog_) dialog_->release();
        dialog_ = nullptr;
        EXPECT_TRUE(pump([] { return AssetsDownloader::liveCount() == 0; }));
    }
}

TEST_F(ResUpdateTest, NothingToFetchNeverOpensTheDialog) {
    serveTable("-1,3,res,cfg,com\n");
    serveList("cfg", {{"config/a.txt", "bundled a"}});
    serveList("com", {});
    EXPECT_EQ(run(), MainMenuScene::kLogin);
    EXPECT_FALSE(opened_);
    EXPECT_EQ(label("Label_leftcontent"), "0/0");
    EXPECT_EQ(analytics("UpdateResSuccess"), "");
}

TEST_F(ResUpdateTest, AMissingAddressTableFailsTheUpdate) {
    EXPECT_EQ(run(), MainMenuScene::kIdle);
    EXPECT_EQ(http_.hits("/res/ver2path/ver2path_10000.csv"), AssetsDownloader::kTries);
    EXPECT_EQ(analytics("UpdateResFail"), http_.url("/res/ver2path/ver2path_10000.csv"));
    EXPECT_EQ(http_.hits("/res/cfg/MD5Code.txt.zip"), 0);
    EXPECT_FALSE(opened_);
}

// A slow machine: the server trickles its answers and the first pass's worker returns long after
// its end has been reported. The second pass waits for the worker, then updates, and the screen
// logs in; nothing fails meanwhile.
TEST_F(ResUpdateTest, ASlowWorkerDelaysTheSecondPassWithoutFailingIt) {
    const std::string table = "-1,3,res,cfg,com\n";
    http_.setFileAnswers("/res/ver2path/ver2path_10000.csv", {HttpFileAnswer::slow(table, 4, 20)});
    serveList("cfg", {{"config/a.txt", "new a"}});
    serveList("com", {});
    http_.setFileAnswers("/res/cfg/config/a.txt", {HttpFileAnswer::slow("new a", 2, 20)});
    // Lets the held worker go however the test ends.
    struct Hold {
        std::promise<void> promise;
        bool released = false;
        void release() {
            if (!released) promise.set_value();
            released = true;
        }
        ~Hold() { release(); }
    } hold;
    std::shared_future<void> released = hold.promise.get_future().share();
    auto tails = std::make_shared<std::atomic<int>>(0);
    AssetsDownloader::setWorkerTailForTest([released, tails] {
        if ((*tails)++ == 0) released.wait();  // only the first pass's worker is held
    });

    menu_ = runStartScreen("");
    ASSERT_NE(menu_, nullptr);
    menu_->setStatus(MainMenuScene::kUpdateRes);
    dialog_ = dynamic_cast<UpdateResUI*>(menu_->getChildByTag(StartUpdates::kDialogTag));
    ASSERT_NE(dialog_, nullptr);
    dialog_->retain();
    // The first pass has reported its end: the dialog shows the second pass's title.
    const std::string second = GameText::getInstance()->getText("game_update_hint1");
    const bool firstEnded = pump([&] { return label("Label_title") == second; }, 10000);
    EXPECT_TRUE(firstEnded);
    // Its worker has not returned: however many frames go by, the update neither fails nor moves on.
    runFrames(120, 1.f / 60);
    EXPECT_EQ(menu_->getStatus(), MainMenuScene::kUpdateRes);
    EXPECT_EQ(analytics("UpdateResFail"), "<none>");
    EXPECT_EQ(http_.hits("/res/cfg/MD5Code.txt.zip"), 0);
    hold.release();
    EXPECT_TRUE(pump([this] { return menu_->getStatus() != MainMenuScene::kUpdateRes; }, 10000));
    EXPECT_TRUE(pump([] { return AssetsDownloader::liveCount() == 0; }));
    AssetsDownloader::setWorkerTailForTest(nullptr);
    EXPECT_EQ(menu_->getStatus(), MainMenuScene::kLogin);
    EXPECT_EQ(http_.hits("/res/cfg/config/a.txt"), 1);
    EXPECT_EQ(eng::FileUtils::getInstance().getStringFromFile("config/a.txt"), "new a");
    EXPECT_EQ(analytics("UpdateResSuccess"), "");
    EXPECT_EQ(StartUpdates::lastFailure(), "");
}

// A failure names the file and why: the HTTP status, a digest that does not match, a refused row.
TEST_F(ResUpdateTest, AFailureNamesTheFileAndTheCause) {
    struct Case {
        const char* name;
        std::string table;
        std::vector<HttpFileAnswer> aAnswers;
        std::string file;  // the path the failure names, below the server
        std::string cause;
    } cases[] = {
        {"a file missing",
         "-1,3,res,cfg,com\n",
         {HttpFileAnswer::status404()},
         "/res/cfg/config/a.txt",
         "HTTP status 404"},
        {"a garbled file",
         "-1,3,res,cfg,com\n",
         {HttpFileAnswer::file("garbled")},
         "/res/cfg/config/a.txt",
         "digest mismatch"},
        {"a refused row",
         "-1,4x,res,cfg,com\n",
         {},
         "/res/ver2path/ver2path_10000.csv",
         "refused address table row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http_.clear();
        serveTable(c.table);
        serveList("cfg", {{"config/a.txt", "new a"}});
        serveList("com", {});
        if (!c.aAnswers.empty()) http_.setFileAnswers("/res/cfg/config/a.txt", c.aAnswers);
        EXPECT_EQ(run(), MainMenuScene::kIdle);
        EXPECT_EQ(StartUpdates::lastFailure(), http_.url(c.file) + ": " + c.cause);
        director()->reset();
        if (dialog_) dialog_->release();
        dialog_ = nullptr;
        EXPECT_TRUE(pump([] { return AssetsDownloader::liveCount() == 0; }));
    }
}

}  // namespace
