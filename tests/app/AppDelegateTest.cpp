/*
 * Checks the app's start-up and what it leaves in place: settings, unpacked files, listeners, the
 * first scene and the services offered to games and hall. Most tests write their input files under
 * the fixture's folder, then call onLibraryLoaded, registerServices and
 * applicationDidFinishLaunching in that order. A test that replaces a service does so between the
 * last two, after registration has filled the registry and before the launch uses it. Much of the
 * state sits in singletons and statics, so tests that change it put it back or reset the app
 * between rounds. The last tests drive Runner itself, with arguments, plug-in scripts and the
 * bundled resources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <zip.h>
#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "app/Runner.h"
#include "core/DebugHelper.h"
#include "core/GameConfig.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ResManager.h"
#include "core/TC_Tea.h"
#include "core/VipPrivilegeManager.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "games/banker/BankerScenes.h"
#include "games/table/TableScenes.h"
#include "hall/ChatRoomScenes.h"
#include "hall/PayManager.h"
#include "lobby/HallScene.h"
#include "lobby/MainMenuScene.h"
#include "net/LinkSocket.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "platform/AnalyticsSink.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {

using Entry = std::pair<std::string, std::string>;  // name, bytes ("" and a name ending in "/": folder)

// A zip archive of the entries, written with minizip.
std::string makeZip(const std::string& path, const std::vector<Entry>& entries) {
    std::filesystem::remove(path);  // minizip writes over an old archive without cutting it
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    // The EXPECT form is needed: gtest's ASSERT macros return without a value, which a function
    // returning a string does not allow.
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info = {};
        EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        // An entry without bytes is still opened and closed, which is how a folder such as
        // "config/" gets its record.
        if (!bytes.empty()) zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's central directory; before that no reader can open the file.
    zipClose(zip, nullptr);
    return path;
}

// Builds only the start of a PNG: the signature and the header chunk with the given size, 33 bytes
// in all. There is no pixel data and the checksum is left as zeros, so it serves code that needs
// the size, not code that decodes the picture.
std::string png(uint32_t w, uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&b](uint32_t v) {
        // PNG numbers are big-endian, so the top byte goes first: 13 becomes 00 00 00 0D.
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    be32(13);
    b += "IHDR";
    be32(w);
    be32(h);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    b += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);
    return b;
}

class AppDelegateTest : public AppFixture {
protected:
    // Starts the app with its registered services untouched. Tests that replace a service or check
    // the launch result themselves repeat these calls instead.
    AppDelegate* startApp() {
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        EXPECT_TRUE(app->applicationDidFinishLaunching());
        // The start scene becomes the running scene only with a frame, and callers look for it
        // right after this.
        runFrames(1);
        return app;
    }
};

TEST_F(AppDelegateTest, AStartUpStepOfASingletonIsRecordedOnlyWhenItWasMade) {
    AppDelegate* app = AppDelegate::onLibraryLoaded();
    AppDelegate::registerServices();
    StartupServices& startup = ServiceRegistry::get().startup;
    // Emptied after registration, which would otherwise fill them in again. The launch has to cope
    // with empty hooks and still succeed.
    startup.createNodeHelper = nullptr;
    startup.createCommonMsgHelper = nullptr;
    ServiceRegistry::get().hall.createPayManager = nullptr;
    bool madeData = false;
    // One hook stays usable, so the test sees a recorded step next to the skipped ones.
    startup.createDataManager = [&] { madeData = true; };
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    const auto& steps = app->getStartupSteps();
    auto has = [&](const char* name) { return std::find(steps.begin(), steps.end(), name) != steps.end(); };
    EXPECT_TRUE(madeData);
    EXPECT_TRUE(has("data_manager"));
    EXPECT_FALSE(has("node_helper"));
    EXPECT_FALSE(has("common_msg_helper"));
    EXPECT_FALSE(has("pay_manager"));
    // A step that depends on none of the emptied hooks is still recorded, so a skipped step does
    // not end the start-up.
    EXPECT_TRUE(has("sound_settings"));
}

TEST_F(AppDelegateTest, TheCipherFillersAreSettingsReadAtStartUpWithTheirDefaults) {
    // The three rounds cover a table without the keys, one with both values and one with both keys
    // but empty values. The first and last must give the defaults.
    struct Case {
        std::string config;
        char fileFiller;
        char sessionFiller;
    } cases[] = {
        {"other,1\n", TC_Tea::kDefaultFileKeyFiller, MsgHelper::kDefaultSessionKeyFiller},
        {"file_key_filler,7\nsession_key_filler,x\n", '7', 'x'},
        {"file_key_filler,\nsession_key_filler,\n", TC_Tea::kDefaultFileKeyFiller,
         MsgHelper::kDefaultSessionKeyFiller},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        write("res/config/Config.csv", c.config);
        // The table may have been read before, so the new file has to be loaded explicitly.
        GameConfig::getInstance()->reloadCfg();
        // A character none of the rounds expects: if the launch failed to set a filler, the '?'
        // would still be there.
        TC_Tea::setFileKeyFiller('?');
        MsgHelper::setSessionKeyFiller('?');
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        EXPECT_EQ(TC_Tea::getFileKeyFiller(), c.fileFiller);
        EXPECT_EQ(MsgHelper::getSessionKeyFiller(), c.sessionFiller);
        // Each round performs a full launch, so the app is reset before the next one.
        AppDelegate::resetForTest();
    }
    // The fillers are static and would carry the last round's values into other tests.
    TC_Tea::setFileKeyFiller(TC_Tea::kDefaultFileKeyFiller);
    MsgHelper::setSessionKeyFiller(MsgHelper::kDefaultSessionKeyFiller);
}

// The link's libcurl trace is on only for a developer build whose switches file sets debug mode;
// start-up switches it off otherwise, whatever it was before.
TEST_F(AppDelegateTest, StartUpSwitchesTheLinkTraceByTheDebugSwitch) {
    // The switches file is looked for in the folder the Java side reports, so that answer is
    // pointed at the test's own "sd/" folder.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", dir_ + "sd/");
    struct Case {
        const char* switches;  // nullptr: no switches file
        bool trace;
    } cases[] = {{nullptr, false}, {"[switch]\nisDebug=false\n", false}, {"[switch]\nisDebug=true\n", true}};
    // The order of the rounds matters: a file written in one round stays for the next, so the
    // round without a file has to be first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches ? c.switches : "no file");
        if (c.switches) write("sd/game_debug.ini", c.switches);
        // The switches are kept once read; without this the second and third rounds would see the
        // first round's state.
        DebugHelper::getInstance()->reloadForTest();
        // Set to the opposite of the round's value, so a launch that left the switch alone would
        // be noticed in a developer build.
        SM::CurlLinkSocket::setVerbose(!c.trace);
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
#if defined(HC_DEV_SWITCHES)
        EXPECT_EQ(SM::CurlLinkSocket::isVerbose(), c.trace);
#else
        // In other builds the file has no say: even isDebug=true leaves the trace off.
        EXPECT_FALSE(SM::CurlLinkSocket::isVerbose());
#endif
        AppDelegate::resetForTest();
    }
    // The file is removed before the reload, so that the reload finds no switches and later tests
    // start without debug mode.
    std::filesystem::remove(dir_ + "sd/game_debug.ini");
    DebugHelper::getInstance()->reloadForTest();
    SM::CurlLinkSocket::setVerbose(false);
}

TEST_F(AppDelegateTest, StartUpRunsItsStepsInOrderAndShowsTheStartScreen) {
    std::vector<std::string> made;
    AppDelegate* app = AppDelegate::onLibraryLoaded();
    AppDelegate::registerServices();
    StartupServices& startup = ServiceRegistry::get().startup;
    // The replacements only note their names, which shows the order of the hooks separately from
    // the recorded steps.
    startup.createNodeHelper = [&] { made.push_back("NodeHelper"); };
    startup.createDataManager = [&] { made.push_back("DataManager"); };
    startup.createCommonMsgHelper = [&] { made.push_back("CommonMsgHelper"); };
    startup.registerCustomWidgets = [&] { made.push_back("CustomParticleWidget"); };
    write("res/config/build_type.ini", "[uitype]\nbuild=3\n");
    // The removal list names one file that exists in the update folder and one that does not; the
    // missing one must not upset the launch.
    write("w/10000_0/old.txt", "x");
    write("res/config/RmList.csv", "old.txt,gone\n");
    // The clock is fixed so that the random seed can be predicted: 1700000123456 ms is 1700000123
    // whole seconds.
    eng::Clock::setWallMillis(1700000123456LL);

    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // The whole list is compared, so a step that is added, dropped or moved has to be changed here
    // as well.
    EXPECT_EQ(
        app->getStartupSteps(),
        (std::vector<std::string>{"glview", "frame_interval", "file_setup", "unzip", "design_resolution",
                                  "default_picture", "node_helper", "sound_settings", "screen_settings",
                                  "data_manager", "common_msg_helper", "pay_manager", "remove_files",
                                  "custom_widgets", "random_seed", "build_config", "start_scene"}));
    EXPECT_EQ(made, (std::vector<std::string>{"NodeHelper", "DataManager", "CommonMsgHelper",
                                              "CustomParticleWidget"}));
    EXPECT_TRUE(AppDelegate::hasGLView());
    EXPECT_EQ(AppDelegate::getGLViewTitle(), "欢乐游戏大厅");
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    auto paths = eng::FileUtils::getInstance().getSearchPaths();
    ASSERT_GE(paths.size(), 3u);
    // The order decides which copy of a file is found first: stored pictures, then updates, then
    // the unpacked archive.
    EXPECT_EQ(paths[0], dir_ + "w/portait/");
    EXPECT_EQ(paths[1], dir_ + "w/10000_0/");
    EXPECT_EQ(paths[2], dir_ + "w/ori_res/");
    EXPECT_EQ(eng::Sprite::getDefaultTexture(), "publish/UI_new/404.png");
    EXPECT_FALSE(exists("w/10000_0/old.txt"));
    EXPECT_EQ(BuildGameUiType, 3);
    // This number is drawn from the generator as the launch left it. Seeding again with the
    // expected seconds and drawing once more gives the same number only if the launch used that
    // seed and nothing has drawn from it since.
    long expected = eng::Random::nextInt();
    eng::Random::seed(1700000123L);
    EXPECT_EQ(eng::Random::nextInt(), expected);

    // The launch only hands the scene over; it takes a frame until it is the running one.
    runFrames(1);
    auto* start = dynamic_cast<MainMenuScene*>(director()->getRunningScene());
    ASSERT_NE(start, nullptr);
    ASSERT_NE(director()->getNotificationNode(), nullptr);
    EXPECT_TRUE(director()->getNotificationNode()->isRunning());
    EXPECT_EQ(director()->getDesignResolutionSize().width, 640.f);
}

TEST_F(AppDelegateTest, TheStartScreenKeepsAnExistingNotificationNode) {
    eng::Node* top = eng::Node::create();
    // A node is set before the screen is made, to show that making the screen does not replace one
    // that is already there.
    director()->setNotificationNode(top);
    MainMenuScene* start = MainMenuScene::create();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(director()->getNotificationNode(), top);
    start->setStatus(2);
    EXPECT_EQ(start->getStatus(), 2);
}

TEST_F(AppDelegateTest, TheStartScreenHearsTheLoginAnswerWhileItIsUp) {
    platform::AnalyticsSink::getInstance().reset();
    // Counted before the launch, so the check below measures what the launch adds.
    size_t before = MsgDispatcher::getInstance()->getObserverCount();
    startApp();
    auto* start = dynamic_cast<MainMenuScene*>(director()->getRunningScene());
    ASSERT_NE(start, nullptr);
    // Besides the start screen's observer, the player state's and the app-wide handling's.
    const size_t withStart = MsgDispatcher::getInstance()->getObserverCount();
    EXPECT_GT(withStart, before);

    // Zeroed first, so fields not set below are empty rather than random.
    CSProto::CMD_ALOGINSC answer{};
    answer.result = 2;
    answer.message.Assign("发现新版本");
    answer.packageUrl.Assign("http://upd.example/full.apk");
    // The handler is called directly, without a server or the dispatcher; the observer count
    // further down covers the registration.
    start->onAloginResult(answer);
    EXPECT_EQ(start->getUpdateDesc(), "发现新版本");
    EXPECT_EQ(start->getUpdateUrl(), "http://upd.example/full.apk");
    EXPECT_EQ(start->getUpdateMode(), 2);
    auto* box = dynamic_cast<MsgBoxUI*>(start->getChildByTag(MsgBoxUI::kCommonTag));
    ASSERT_NE(box, nullptr);
    // Result 2 offers the update in a box of type 5, with the text and address taken from the
    // answer.
    EXPECT_EQ(box->getType(), 5);
    // A status of 3 is set by hand to tell the next two answers apart: result 3 leaves it alone,
    // result 7 puts it back to 0.
    start->setStatus(3);
    answer.result = 3;
    start->onAloginResult(answer);
    EXPECT_EQ(start->getStatus(), 3);
    answer.result = 7;
    start->onAloginResult(answer);
    EXPECT_EQ(start->getStatus(), 0);
    auto events = platform::AnalyticsSink::getInstance().recordsOf("onEvent");
    // One record for each of the three answers, in order, so the last one carries result 7.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].args.at(0), "OnALoingResult");
    EXPECT_EQ(events[2].params.at("result"), "7");

    // Replacing the scene must take away exactly the start screen's own observer and leave the
    // app-wide ones.
    director()->replaceScene(eng::Scene::create());
    runFrames(1);
    EXPECT_EQ(MsgDispatcher::getInstance()->getObserverCount(), withStart - 1);
}

TEST_F(AppDelegateTest, AnUpdateOfTheBuildTypeFileReadsItAgainAtOnce) {
    write("res/config/build_type.ini", "[uitype]\nbuild=4\nversion=2\n");
    startApp();
    EXPECT_EQ(CurrentGameUiType, 4);
    // Overwritten by hand: the file still says 4, so a value that stays 0 proves that the file was
    // not read again.
    CurrentGameUiType = 0;
    auto& events = eng::EventDispatcher::getInstance();
    // Neither an empty list nor a list with the bare name "build_type.ini" counts; the entry has
    // to include its "config/" folder.
    events.dispatchCustomEvent("update_file_succ", std::vector<std::string>{});
    events.dispatchCustomEvent("update_file_succ",
                               std::vector<std::string>{"config/Config.csv", "build_type.ini"});
    EXPECT_EQ(CurrentGameUiType, 0);
    write("res/config/build_type.ini", "[uitype]\nbuild=6\nbuyu=1\n");
    events.dispatchCustomEvent("update_file_succ", std::vector<std::string>{"config/build_type.ini"});
    EXPECT_EQ(CurrentGameUiType, 6);
    // The new file has no version line, and the version then equals the build number 6 rather than
    // keeping the earlier 2.
    EXPECT_EQ(BuildGameUiVersion, 6);
    EXPECT_TRUE(IsBuyuVersion);
}

TEST_F(AppDelegateTest, NewSceneEnterPicksTheFishingDesignForANonNullPointer) {
    startApp();
    // Only its address is used. The receiver tests the pointer for null and has no need of the
    // value behind it.
    int marker = 0;
    auto& events = eng::EventDispatcher::getInstance();
    events.dispatchCustomEvent("onNewSceneEnter", static_cast<void*>(&marker));
    EXPECT_TRUE(s_isInBuyu);
    EXPECT_EQ(director()->getDesignResolutionSize().width, 450.f);
    // The cast matters: a bare nullptr would be stored as its own type, not as the void* used in
    // the other call.
    events.dispatchCustomEvent("onNewSceneEnter", static_cast<void*>(nullptr));
    EXPECT_FALSE(s_isInBuyu);
    EXPECT_EQ(director()->getDesignResolutionSize().width, 640.f);
}

TEST_F(AppDelegateTest, MissingPicturesShowOneBoxNamingThePathOnceTheSpriteRuns) {
    // The launch names this file as the default picture, so it has to exist before any sprite
    // falls back on it.
    write("res/publish/UI_new/404.png", png(8, 8));
    write("res/publish/real.png", png(4, 4));
    write("res/publish/UI_new/iphoneX_bg.png", png(4, 4));  // the start screen's own backdrop
    write("res/config/String_new.csv", "image_file_not_found_alert,\"图片文件不存在：%s\"\n");
    // The text table was loaded earlier, so the alert text just written is picked up by loading it
    // again.
    GameText::getInstance()->loadCfg();
    startApp();
    eng::Scene* scene = director()->getRunningScene();
    ASSERT_NE(scene, nullptr);

    // Two missing pictures come before any frame has run. The expected outcome is a single box,
    // not one for each sprite.
    eng::Sprite* first = eng::Sprite::create("publish/missing_a.png");
    scene->addChild(first);
    eng::Sprite* second = eng::Sprite::create("publish/missing_b.png");
    scene->addChild(second);
    EXPECT_FALSE(first->isFileFound());
    EXPECT_EQ(scene->getChildByTag(MsgBoxUI::kCommonTag), nullptr);  // not before the sprite runs
    runFrames(2);
    // Counted by hand, because a lookup by tag returns one child and would not reveal a second
    // box.
    int boxes = 0;
    for (eng::Node* child : scene->getChildren())
        if (child->getTag() == MsgBoxUI::kCommonTag) ++boxes;
    EXPECT_EQ(boxes, 1);
    auto* box = dynamic_cast<MsgBoxUI*>(scene->getChildByTag(MsgBoxUI::kCommonTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), 0);
    EXPECT_EQ(box->getFontSize(), 28);
    EXPECT_EQ(box->getLocalZOrder(), 108);
    EXPECT_NE(box->getRichContent().find("图片文件不存在："), std::string::npos);
    EXPECT_NE(box->getRichContent().find("missing_b.png"), std::string::npos);  // the later one replaced it

    // A sprite that got a real picture before it ran brings no box.
    box->removeFromParent();
    eng::Sprite* fixed = eng::Sprite::create("publish/missing_c.png");
    // The real picture arrives while the sprite is still outside the scene. The alert waits until
    // a sprite runs, so by then there is nothing left to report.
    fixed->setTexture("publish/real.png");
    scene->addChild(fixed);
    runFrames(2);
    EXPECT_EQ(scene->getChildByTag(MsgBoxUI::kCommonTag), nullptr);
}

TEST_F(AppDelegateTest, AMissingPictureBoxTextIsCutTo255BytesOnACharacterBoundary) {
    write("res/publish/UI_new/404.png", png(8, 8));
    write("res/config/String_new.csv", "image_file_not_found_alert,\"图片文件不存在：%s\"\n");
    GameText::getInstance()->loadCfg();
    startApp();
    eng::Scene* scene = director()->getRunningScene();
    std::string longName;
    // The character takes three bytes in UTF-8, so the name alone is 300 bytes and the text must
    // be cut.
    for (int i = 0; i < 100; ++i) longName += "图";
    scene->addChild(eng::Sprite::create("publish/" + longName + ".png"));
    runFrames(2);
    auto* box = dynamic_cast<MsgBoxUI*>(scene->getChildByTag(MsgBoxUI::kCommonTag));
    ASSERT_NE(box, nullptr);
    const std::string& text = box->getRichContent();
    EXPECT_LE(text.size(), 255u);
    // Backing up to a whole three-byte character costs at most two bytes. Much less than 255 would
    // mean that the cut removes too much.
    EXPECT_GT(text.size(), 250u);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "图");  // cut after a whole character
}

TEST_F(AppDelegateTest, BackgroundAndForegroundPauseAndResumeThenPostTheirEvents) {
    AppDelegate* app = startApp();
    std::vector<std::string> heard;
    auto& events = eng::EventDispatcher::getInstance();
    // Each listener notes whether the event carries data and whether the animation is stopped when
    // it is heard. This fixes the order: the pause comes before the background event, and the
    // resume comes before the foreground event.
    auto a = events.addCustomEventListener("enter_background", [&](eng::EventCustom& e) {
        heard.push_back(std::string("background") + (e.hasData() ? "+data" : "") +
                        (director()->isAnimationStopped() ? " stopped" : ""));
    });
    auto b = events.addCustomEventListener("enter_foreground", [&](eng::EventCustom& e) {
        heard.push_back(std::string("foreground") + (e.hasData() ? "+data" : "") +
                        (director()->isAnimationStopped() ? " stopped" : ""));
    });
    // Music has to be playing first, or the pause and resume would have nothing to show.
    eng::Audio::getInstance().playBackgroundMusic("bg.mp3", true);
    app->applicationDidEnterBackground();
    EXPECT_FALSE(eng::Audio::getInstance().isBackgroundMusicPlaying());
    app->applicationWillEnterForeground();
    EXPECT_TRUE(eng::Audio::getInstance().isBackgroundMusicPlaying());
    EXPECT_EQ(heard, (std::vector<std::string>{"background stopped", "foreground"}));
    // The listeners hold references to this test's local list, so they have to go before it does.
    events.removeEventListener(a);
    events.removeEventListener(b);
    eng::Audio::getInstance().stopBackgroundMusic();
}

TEST_F(AppDelegateTest, ThePackagedArchiveIsUnpackedOnceIntoOriRes) {
    // The entries differ on purpose: a folder record, a file in that folder, a file whose folders
    // have no record and must be made on the way, and a longer file that must come out whole.
    makeZip(dir_ + "res/1.bin", {{"config/", ""},
                                 {"config/a.csv", "a,1\n"},
                                 {"publish/deep/b.png", png(2, 2)},
                                 {"top.txt", std::string(20000, 'z')}});
    EXPECT_TRUE(AppDelegate::upzipData());
    EXPECT_EQ(read("w/ori_res/config/a.csv"), "a,1\n");
    EXPECT_EQ(read("w/ori_res/top.txt"), std::string(20000, 'z'));
    EXPECT_TRUE(exists("w/ori_res/publish/deep/b.png"));
    EXPECT_TRUE(eng::UserDefault::getInstance().getBoolForKey("hasUnzipGameRes"));

    // The archive now holds other bytes. The second call still reports success, but the old
    // content stays, because the stored flag says the work is done.
    makeZip(dir_ + "res/1.bin", {{"config/a.csv", "a,2\n"}});
    EXPECT_TRUE(AppDelegate::upzipData());
    EXPECT_EQ(read("w/ori_res/config/a.csv"), "a,1\n");
}

TEST_F(AppDelegateTest, WithoutAWritableFolderTheArchiveIsNotUnpackedIntoTheWorkingFolder) {
    makeZip(dir_ + "res/1.bin", {{"config/", ""}, {"config/a.csv", "a,1\n"}});
    // This also gives the test a folder to make its working folder.
    write("work/kept.txt", "k");
    const std::string root = eng::FileUtils::getInstance().getWritablePath(false);
    const auto previous = std::filesystem::current_path();
    // An empty writable root turns the target into a relative path. Working from "work/" makes any
    // file wrongly written there visible, without touching the real working folder.
    std::filesystem::current_path(dir_ + "work/");
    eng::FileUtils::getInstance().setWritableRoot("");
    // The result is kept and checked only after both the working folder and the writable root are
    // back in place.
    const bool unpacked = AppDelegate::upzipData();
    std::filesystem::current_path(previous);
    eng::FileUtils::getInstance().setWritableRoot(root);
    EXPECT_FALSE(unpacked);
    EXPECT_FALSE(exists("work/ori_res"));
    EXPECT_FALSE(eng::UserDefault::getInstance().getBoolForKey("hasUnzipGameRes"));
    EXPECT_TRUE(AppDelegate::upzipData());  // tried again once there is a writable folder
    EXPECT_EQ(read("w/ori_res/config/a.csv"), "a,1\n");
}

TEST_F(AppDelegateTest, TheArchiveOfThePayTypeComesFirst) {
    // Pay type 3 selects the archive whose name ends in 3.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPayType", "()I",
                                                3);
    // Both archives hold the same file name with different text, so the unpacked file tells which
    // one was used.
    makeZip(dir_ + "res/1.bin", {{"which.txt", "plain"}});
    makeZip(dir_ + "res/1_channelxx3.bin", {{"which.txt", "channel"}});
    startApp();
    EXPECT_EQ(read("w/ori_res/which.txt"), "channel");
}

TEST_F(AppDelegateTest, AnArchiveWithAnEscapingEntryIsRefusedAndTriedAgainNextTime) {
    // The names try different ways out of the target folder: parent steps at the start and in the
    // middle, an absolute path, a backslash, a drive letter and a bare parent folder.
    const char* bad[] = {"../evil.txt", "a/../../evil.txt", "/tmp/evil.txt",
                         "a\\evil.txt", "C:evil.txt",       "../"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        // The good entry comes first, so the run has to fail as a whole even though part of the
        // archive is acceptable.
        makeZip(dir_ + "res/1.bin", {{"good.txt", "g"}, {name, "evil"}});
        EXPECT_FALSE(AppDelegate::upzipData());
        EXPECT_FALSE(eng::UserDefault::getInstance().getBoolForKey("hasUnzipGameRes"));
        // One step up from "w/ori_res/" is "w/", two steps up is the test's own folder; both are
        // searched for the file.
        EXPECT_FALSE(exists("w/evil.txt"));
        EXPECT_FALSE(exists("evil.txt"));
        bool logged = false;
        for (const auto& line : platform::JavaHost::getInstance().logLines())
            if (line.text.find("refused") != std::string::npos) logged = true;
        EXPECT_TRUE(logged);
        // Cleared so that each round must produce its own log line and cannot pass on an earlier
        // one.
        platform::JavaHost::getInstance().clearLog();
    }
    makeZip(dir_ + "res/1.bin", {{"good.txt", "g"}});
    // Since no refused run has set the flag, a good archive is still unpacked afterwards.
    EXPECT_TRUE(AppDelegate::upzipData());
}

TEST_F(AppDelegateTest, AMissingOrDamagedArchiveLeavesTheFlagClear) {
    // The first call finds no archive at all, the second finds a file that is not a zip. Both must
    // leave the flag unset so that a later start can try again.
    EXPECT_FALSE(AppDelegate::upzipData());
    write("res/1.bin", "not a zip at all");
    EXPECT_FALSE(AppDelegate::upzipData());
    EXPECT_FALSE(eng::UserDefault::getInstance().getBoolForKey("hasUnzipGameRes"));
    // An output that cannot be written (a folder stands where the file goes) fails the run too.
    std::filesystem::create_directories(dir_ + "w/ori_res/blocked.txt");
    makeZip(dir_ + "res/1.bin", {{"blocked.txt", "x"}});
    EXPECT_FALSE(AppDelegate::upzipData());
    EXPECT_FALSE(eng::UserDefault::getInstance().getBoolForKey("hasUnzipGameRes"));
}

TEST_F(AppDelegateTest, TheDestructionRemovesTheThreeListeners) {
    auto& events = eng::EventDispatcher::getInstance();
    size_t before = events.listenerCount(eng::ListenerKind::Custom);
    {
        AppDelegate app;
        EXPECT_EQ(events.listenerCount(eng::ListenerKind::Custom), before + 3);
    }
    EXPECT_EQ(events.listenerCount(eng::ListenerKind::Custom), before);
}

TEST_F(AppDelegateTest, RegisteredServicesAnswerForTheGamesAndTheHall) {
    // The big wheel and the bull fight are real rooms: they need their shipped layouts.
    for (const char* file : {BigWheelScene::kLayoutFile, HBullFightScene::kLayoutFile}) {
        // Opened in binary mode so that the layout is copied byte for byte into the test's
        // resource folder.
        std::ifstream in(std::string(HC_RES_DIR) + "/" + file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        write(std::string("res/") + file, bytes.str());
    }
    startApp();
    ServiceRegistry& services = ServiceRegistry::get();
    CSProto::CMD_LOTTERY_ENTERSC wheel{};
    // A number chosen for the test; finding it in the scene below proves that the answer reached
    // the room.
    wheel.round.roundId = 4321;
    eng::Scene* scene = callService(services.games.enterBigWheel, wheel);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTag(), SceneTag::kBigWheel);
    // The room took its enter answer.
    EXPECT_EQ(static_cast<BigWheelScene*>(scene)->getRoundId(), 4321u);
    // The shark and car rooms are the real rooms on their shipped layouts.
    for (const char* layout : {"publish/SharkUi_1_new.csb", "publish/CarUi_1_new.csb"}) {
        std::ifstream in(std::string(HC_RES_DIR) + "/" + layout, std::ios::binary);
        roots_.write(std::string("res/") + layout,
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // The zeroed answers are enough here, since only the scene, its tag and a few widgets from the
    // layout are checked.
    CSProto::CMD_SHARK_ENTERDATASC shark{};
    scene = callService(services.games.enterShark, shark);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTag(), SceneTag::kShark);
    EXPECT_NE(NodeHelper::GetChildByNameRecursion(scene, "Button_recharge"), nullptr);
    EXPECT_NE(NodeHelper::GetChildByNameRecursion(scene, "Label_minecoin"), nullptr);
    CSProto::CMD_CAR_ENTERDATASC car{};
    scene = callService(services.games.enterCar, car);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTag(), SceneTag::kCar);
    EXPECT_NE(NodeHelper::GetChildByNameRecursion(scene, "Button_recharge"), nullptr);
    CSProto::CMD_BULL_ENTERDATASC bull{};
    EXPECT_EQ(callService(services.games.enterBullFight, bull)->getTag(), SceneTag::kBullFight);
    // The reel slot and the golden miner are the games themselves: without their layouts no scene.
    CSProto::CMD_LABA_ENTERDATASC laba{};
    CSProto::CMD_GOLDMINER_ENTERDATASC miner{};
    // Both calls must return null before the layouts are copied, which shows that a missing layout
    // gives no scene rather than an empty one.
    EXPECT_EQ(callService(services.games.enterReelSlot, laba), nullptr);
    EXPECT_EQ(callService(services.games.enterGoldenMiner, miner), nullptr);
    std::filesystem::create_directories(dir_ + "res/publish");
    for (const char* layout : {"ReelSlotUi.csb", "GoldenMinerUi_1.csb"})
        std::filesystem::copy_file(std::string(HC_RES_DIR) + "/publish/" + layout,
                                   dir_ + "res/publish/" + layout);
    // The two failed attempts may have left the files remembered as missing, so those lookups are
    // dropped before the second try.
    eng::FileUtils::getInstance().purgeCachedEntries();
    eng::Scene* reels = callService(services.games.enterReelSlot, laba);
    ASSERT_NE(reels, nullptr);
    EXPECT_EQ(reels->getTag(), SceneTag::kReelSlot);
    eng::Scene* mine = callService(services.games.enterGoldenMiner, miner);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->getTag(), SceneTag::kGoldenMiner);
    // Compared with plain numbers, so a change to one of the tag constants is caught here.
    EXPECT_EQ(SceneTag::kBullFight, 1111117);
    EXPECT_EQ(SceneTag::kGoldenMiner, 1111118);
    EXPECT_EQ(SceneTag::kChatRecords, 1111119);
    EXPECT_EQ(BigWheelScene::getServerWheelIndex(6), 8);

    // Reset first, so the code "003" can only have come through the service call.
    PayManager::getInstance()->resetForTest();
    callService(services.hall.setChannelCode, "003");
    EXPECT_EQ(PayManager::getInstance()->getChannelCode(), "003");
    EXPECT_EQ(callService(services.hall.getNeedPayChannel), 1);
    EXPECT_FALSE(callService(services.hall.isChinaMobile));
    EXPECT_NE(callService(services.hall.createMallUI), nullptr);
    // The chat records are one scene kept for the run, carrying its tag.
    eng::Scene* records = callService(services.hall.chatRoomScene);
    ASSERT_NE(records, nullptr);
    // The service must return the shared instance itself, not a second scene of the same kind.
    EXPECT_EQ(records, ChatRoomScene::getInstance());
    EXPECT_EQ(records->getTag(), SceneTag::kChatRecords);
    EXPECT_EQ(NewChatRoomScene::getInstance()->getTag(), SceneTag::kChatRecords);
    EXPECT_TRUE(callService(services.lobby.isMainMenuScene, director()->getRunningScene()));
}

TEST_F(AppDelegateTest, HallPopupsStillOpenAfterAPushedSceneIsPopped) {
    startApp();
    eng::Scene* hallScene = callService(ServiceRegistry::get().lobby.createHallScene);
    ASSERT_NE(hallScene, nullptr);
    auto* hall = static_cast<HallScene*>(hallScene);
    EXPECT_EQ(hall->getTag(), SceneTag::kHall);
    EXPECT_NE(hall->getRootWidget(), nullptr);
    director()->replaceScene(hall);
    // The hall has to be running before the first event, because the test expects its pop-up to
    // open at once.
    runFrames(1);
    auto* queue = HallEventTriggerManager::getInstance();
    queue->PushHallEvent("openAnnouncementUI");
    EXPECT_EQ(hall->getOpenedPopups(), (std::vector<std::string>{"openAnnouncementUI"}));

    director()->pushScene(eng::Scene::create());  // e.g. the fishing game over the hall
    runFrames(1);
    queue->PushHallEvent("openConLoginGiftUI");
    // The hall is covered now, so the new event opens nothing and the count stays at one.
    EXPECT_EQ(hall->getOpenedPopups().size(), 1u);
    director()->popScene();
    runFrames(1);
    queue->PushHallEvent("openConLoginGiftUI");
    // Only the last entry is compared, so the test leaves open whether the event sent while the
    // hall was covered opens as well.
    EXPECT_EQ(hall->getOpenedPopups().back(), "openConLoginGiftUI");
}

TEST_F(AppDelegateTest, TheRunnerPerformsTheWholeStartUpOnTheBundledResources) {
    RunnerOptions options;
    // Five frames are enough for the start scene to appear, and the limit makes the run end by
    // itself.
    options.fast = true;
    options.maxFrames = 5;
    options.resDir = HC_RES_DIR;
    options.writableDir = dir_ + "w/";
    std::vector<std::string> lines;
    Runner runner(options, [&](const std::string& line) { lines.push_back(line); });
    // The runner works on the real clock here, not on a fake one.
    eng::Clock::useFake(false);
    // The function passed in is the launch itself, and its result tells the runner whether to go
    // on.
    int code = runner.run([] {
        AppDelegate* app = AppDelegate::onLibraryLoaded();
        AppDelegate::registerServices();
        return app->applicationDidFinishLaunching();
    });
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "scene: MainMenuScene");
    EXPECT_TRUE(exists("w/10000_0"));
    EXPECT_TRUE(exists("w/portait"));
    EXPECT_TRUE(eng::ui::LayoutReader::getInstance()->isTypeRegistered("CustomParticleWidget"));

    // The bundled tables read as their columns say.
    PluginLoader::getInstance()->loadPluginConfig();
    GoodsManager* goods = GoodsManager::getInstance();
    goods->reloadCfg();
    ASSERT_NE(goods->getGoodsInfosByMoney(), nullptr);
    EXPECT_EQ(goods->getGoodsInfosByMoney()->front().id, 106);  // the heaviest
    EXPECT_EQ(goods->getGoodsInfo(107), nullptr);               // needs the QQ plug-in
    EXPECT_EQ(goods->getGoodsInfo(108), nullptr);               // weight 0
    EXPECT_EQ(goods->getChargePlatformByPluginName("ysdk"), 7);
    EXPECT_EQ(goods->getSuitableInfo(10)->id, 102);
    VipPrivilegeManager::getInstance()->reload();
    EXPECT_EQ(VipPrivilegeManager::getInstance()->getMaxPrivilegeVipLv(), 15);
    // State left by earlier tests is dropped, so the wanted version below comes from the bundled
    // table.
    ResManager::getInstance()->resetForTest();
    EXPECT_EQ(ResManager::getInstance()->getCfg(300)->wantedVersion, "10000:1");
    ResManager::getInstance()->loadAddressCfg(ResManager::getInstance()->getVer2pathFilename());
    // The ASSERT stops the test here on a null result, which the next line would dereference.
    ASSERT_NE(ResManager::getInstance()->getAddressCfg(), nullptr);
    EXPECT_EQ(ResManager::getInstance()->getAddressCfg()->resFolder, "res_v1");
}

}  // namespace

namespace {

TEST(RunnerPluginArgsTest, ReadsThePluginScriptAndWritableFolderSwitches) {
    // The first entry stands for the program name, as in a real argument list, so the count of 5
    // covers two switches with their values.
    const char* argv[] = {"hallcore", "--plugins", "p.txt", "--writable", "/tmp/w"};
    RunnerOptions options;
    std::string error;
    bool help = false;
    ASSERT_TRUE(Runner::parseArgs(5, const_cast<char**>(argv), options, error, help)) << error;
    EXPECT_EQ(options.pluginScript, "p.txt");
    EXPECT_EQ(options.writableDir, "/tmp/w");
    // The switch is the last argument and its value is missing. Parsing must fail with a message
    // instead of reading past the end.
    const char* bad[] = {"hallcore", "--plugins"};
    EXPECT_FALSE(Runner::parseArgs(2, const_cast<char**>(bad), options, error, help));
    EXPECT_EQ(error, "--plugins needs a file");
}

// Adds nothing to the fixture; it only gives the script tests a suite name of their own.
class RunnerPluginScriptTest : public AppFixture {};

TEST_F(RunnerPluginScriptTest, APluginScriptDefinesClassesAndABadOneStopsTheRun) {
    RunnerOptions options;
    options.fast = true;
    options.maxFrames = 1;
    options.resDir = dir_ + "res/";
    // One class per line: its name, its kind and its settings. The path that write returns goes
    // straight into the options.
    options.pluginScript = write("plugins.txt", "IAPTest pay pay=none\n");
    std::vector<std::string> lines;
    eng::Clock::useFake(false);
    // No launch function is given, so the run covers the script and the frame without starting the
    // app.
    EXPECT_EQ(Runner(options, [&](const std::string& l) { lines.push_back(l); }).run(nullptr), 0);
    EXPECT_TRUE(platform::PluginHost::getInstance().hasClass("IAPTest"));
    // The same file is overwritten with a kind the script reader does not know. The run must end
    // with code 1, and its last line must count the bad lines.
    options.pluginScript = write("plugins.txt", "IAPTest sideways\n");
    EXPECT_EQ(Runner(options, [&](const std::string& l) { lines.push_back(l); }).run(nullptr), 1);
    EXPECT_NE(lines.back().find("1 bad line(s)"), std::string::npos) << lines.back();
}

}  // namespace
