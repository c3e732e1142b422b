/*
 * Checks the start-up settings: the build file, the design resolution, the file lookup with its
 * channel variants, the picture shown for a missing file, and the sound and screen values passed
 * on to the platform. Apart from the first check, the cases run on a fixture that resets the
 * director and the channel suffix before and after each of them, since both outlive a single case.
 * A case writes its input into the scratch folders or the user settings, calls one start-up
 * function and then reads the result back from the engine singletons, the globals or the recorded
 * host calls. Inputs have to be in place before the call, because they are read while it runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "CoreFixture.h"
#include "core/AudioManager.h"
#include "core/FileHelper.h"
#include "core/ProcessSettings.h"
#include "core/ScreenManager.h"
#include "core/TC_Tea.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/RenderQueue.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace {

using platform::JavaHost;

// The leading bytes of a PNG picture of the given size (all the texture cache measures).
std::string pngHeader(uint32_t w, uint32_t h) {
    // The length is given because the text holds zero bytes; built from the pointer alone, the
    // string would end after the 8 signature bytes. Sixteen is signature (8), chunk length (4) and
    // chunk name (4).
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores both numbers with the highest byte first, so 40 becomes 00 00 00 28 in hex.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    // Fills up the 13 bytes of the header chunk (8 for the size, 5 here) and adds four zero bytes
    // in the place of the checksum.
    b += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return b;
}

TEST(ProcessSettingsStart, BuildSettingsAreFiveUntilTheBuildFileIsRead) {
    // Checked in a fresh run of this program (the thread-safe death-test style starts the program
    // again), so whatever other tests read before does not decide the outcome.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the only way back for the four values is the exit
    // code: 0 when all of them hold, 1 otherwise. std::_Exit ends the child without running exit
    // handlers or static destructors.
    EXPECT_EXIT(
        {
            const bool startValues =
                BuildGameUiType == 5 && BuildGameUiVersion == 5 && CurrentGameUiType == 5 && !IsBuyuVersion;
            std::_Exit(startValues ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class ProcessSettingsTest : public CoreFixture {
protected:
    // The base fixture comes first here and last in TearDown, so the resets always run while its
    // set-up is still in force.
    void SetUp() override {
        CoreFixture::SetUp();
        eng::Director::getInstance()->reset();
        setChannelSuffix("");
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        setChannelSuffix("");
        CoreFixture::TearDown();
    }
};

TEST_F(ProcessSettingsTest, BuildFileSetsTypeVersionAndFishingFlag) {
    // A missing version takes the build number (4 gives 4, 4), only buyu=1 turns the fishing flag
    // on, and a file without the uitype section gives 0 for both numbers instead of keeping the
    // earlier ones.
    struct {
        const char* ini;
        int type, version;
        bool buyu;
    } cases[] = {
        {"[uitype]\nbuild=3\nversion=7\nbuyu=1\n", 3, 7, true},
        {"[uitype]\nbuild=4\n", 4, 4, false},
        {"[uitype]\nbuild=4\nbuyu=2\n", 4, 4, false},
        {"[other]\nbuild=4\n", 0, 0, false},
    };
    for (const auto& c : cases) {
        write("res/config/build_type.ini", c.ini);
        // Cleared so that the check below shows a value set by this load. Without it the 4 left by
        // the second row would already satisfy the third.
        CurrentGameUiType = 0;
        loadBuildConfig();
        EXPECT_EQ(BuildGameUiType, c.type) << c.ini;
        EXPECT_EQ(BuildGameUiVersion, c.version) << c.ini;
        EXPECT_EQ(CurrentGameUiType, c.type) << c.ini;
        EXPECT_EQ(IsBuyuVersion, c.buyu) << c.ini;
    }
    // Leaves the scratch tree and reads the project's own resources, whose build file must give
    // type 5 with fishing off.
    eng::FileUtils::getInstance().setResourceRoot(HC_RES_DIR);
    loadBuildConfig();
    EXPECT_EQ(BuildGameUiType, 5);
    EXPECT_FALSE(IsBuyuVersion);
}

TEST_F(ProcessSettingsTest, DesignResolutionFollowsTheFrameRatio) {
    auto* director = eng::Director::getInstance();
    // The hall design is 640 wide and the fishing design 450. A 1080x1920 frame (ratio 0.5625) and
    // the wider 768x1024 (0.75) are fitted exactly, while the tall 1080x2340 (about 0.46) holds
    // the width fixed.
    struct {
        float w, h;
        bool fishing;
        eng::ResolutionPolicy policy;
        float designW;
    } cases[] = {
        {1080, 1920, false, eng::ResolutionPolicy::EXACT_FIT, 640},
        {1080, 2340, false, eng::ResolutionPolicy::FIXED_WIDTH, 640},
        {768, 1024, false, eng::ResolutionPolicy::EXACT_FIT, 640},
        {1080, 1920, true, eng::ResolutionPolicy::EXACT_FIT, 450},
        {1080, 2340, true, eng::ResolutionPolicy::FIXED_WIDTH, 450},
    };
    for (const auto& c : cases) {
        // The frame size goes in first, because the update picks its policy from the frame it
        // finds at that moment.
        director->setFrameSize(c.w, c.h);
        updateDesignResolutionSize(c.fishing);
        EXPECT_EQ(s_isInBuyu, c.fishing);
        EXPECT_EQ(director->getResolutionPolicy(), c.policy) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(director->getDesignResolutionSize().width, c.designW) << c.w << "x" << c.h;
    }
    // Back to the exactly fitted frame, where the heights are the designs' own: 640x1136 for the
    // hall and 450x800 for fishing.
    director->setFrameSize(1080, 1920);
    updateDesignResolutionSize(false);
    EXPECT_FLOAT_EQ(getDesignResolutionHeight(), 1136);
    updateDesignResolutionSize(true);
    EXPECT_FLOAT_EQ(getDesignResolutionHeight(), 800);
}

TEST_F(ProcessSettingsTest, FullScreenBackgroundShowsOnlyForTheHallDesign) {
    auto* director = eng::Director::getInstance();
    eng::Node* top = eng::Node::create();
    eng::Node* bg = eng::Node::create();
    // The update is handed no node; it gets to this one through the notification node and its
    // name, so both must be set before the first call.
    bg->setName("iphoneX_bg");
    top->addChild(bg);
    director->setNotificationNode(top);
    updateDesignResolutionSize(true);
    EXPECT_FALSE(bg->isVisible());
    updateDesignResolutionSize(false);
    EXPECT_TRUE(bg->isVisible());
}

TEST_F(ProcessSettingsTest, FileSetUpOrdersSearchPathsAndTriesTheChannelVariantFirst) {
    // Version 1.2.3 becomes the code 10203, with two digits each for the last two parts, and
    // resource version 7 completes the folder name 10203_7. The pay type supplies the number in
    // the channel suffix.
    setDeviceText("getAppVersion", "1.2.3");
    setPayType(3);
    eng::UserDefault::getInstance().setIntegerForKey("iResVersion", 7);
    write("res/a.png", "plain");
    write("res/a_channelxx3.png", "channel");
    write("res/b.png", "plain b");
    write("res/config/x.v1.csv", "plain csv");
    setupFileLookup();

    auto& files = eng::FileUtils::getInstance();
    EXPECT_EQ(files.getWritableSubFolder(), "10203_7");
    // The case has put nothing under w/ so far; the set-up itself has to create these folders.
    EXPECT_TRUE(exists("w/portait"));
    EXPECT_TRUE(exists("w/ori_res"));
    EXPECT_TRUE(exists("w/10203_7"));
    auto paths = files.getSearchPaths();
    // Stops the case here if the list is too short, as the lines below index into it. Earlier
    // paths win, so downloaded folders stand ahead of the packaged res/.
    ASSERT_GE(paths.size(), 4u);
    EXPECT_EQ(paths[0], dir_ + "w/portait/");
    EXPECT_EQ(paths[1], dir_ + "w/10203_7/");
    EXPECT_EQ(paths[2], dir_ + "w/ori_res/");
    EXPECT_EQ(paths[3], dir_ + "res/");

    EXPECT_EQ(getChannelSuffix(), "_channelxx3");
    // a.png has a channel file beside it and that one is read; b.png has none and falls back to
    // its plain name.
    EXPECT_EQ(files.getStringFromFile("a.png"), "channel");
    EXPECT_EQ(files.getStringFromFile("b.png"), "plain b");
    // The suffix goes in before the last dot, so the dot in x.v1 stays untouched. A name without
    // an extension has no variant and gives an empty text.
    EXPECT_EQ(channelVariantName("config/x.v1.csv"), "config/x.v1_channelxx3.csv");
    EXPECT_EQ(channelVariantName("noext"), "");
    EXPECT_EQ(files.getStringFromFile("config/x.v1.csv"), "plain csv");

    // A downloaded copy in the versioned folder wins over the packaged one.
    write("w/10203_7/b.png", "downloaded b");
    // b.png was already found in res/ above; the purge drops that remembered place so the search
    // runs through the folders again.
    files.purgeCachedEntries();
    EXPECT_EQ(files.getStringFromFile("b.png"), "downloaded b");
}

TEST_F(ProcessSettingsTest, FileSetUpDeciphersResourcesButLeavesTheScreenAndDefaultPictureToStartUp) {
    const std::string plain = "[uitype]\nbuild=4\n";
    // The key is asked for by the bare file name, yet the read below goes through config/, so the
    // folder plays no part in the key.
    const std::string key = TC_Tea::getFileDecryptKey("build_type.ini");
    std::vector<char> sealed = TC_Tea::encrypt(key.data(), plain.data(), plain.size());
    // The stored form is the mark "ept" followed by the cipher bytes. Those are copied by iterator
    // because a zero byte among them would cut a C string short.
    write("res/config/build_type.ini", std::string("ept") + std::string(sealed.begin(), sealed.end()));
    eng::Sprite::setDefaultTexture("");
    // The fishing width of 450 is set beforehand so that a design resolution applied by the file
    // set-up would show up in the check below.
    updateDesignResolutionSize(true);
    setupFileLookup();
    EXPECT_EQ(eng::FileUtils::getInstance().getStringFromFile("config/build_type.ini"), plain);
    // Start-up's own next two steps set these, once each.
    EXPECT_EQ(eng::Sprite::getDefaultTexture(), "");
    EXPECT_FLOAT_EQ(eng::Director::getInstance()->getDesignResolutionSize().width, 450);
    // The filter sits on the shared file utilities; taking it off lets later reads return the
    // stored bytes as they are.
    eng::FileUtils::getInstance().setDataFilter(nullptr);
}

TEST_F(ProcessSettingsTest, MissingPicturesShowTheDefaultPictureAndSayWhichFileWasMissing) {
    // Textures stay cached across cases, and a default picture loaded earlier would hide that the
    // file is absent here.
    eng::TextureCache::getInstance()->removeAllTextures();
    setupFileLookup();
    eng::Sprite::setDefaultTexture(kDefaultPictureFile);  // start-up's step after the file set-up
    int missing = 0;
    auto& events = eng::EventDispatcher::getInstance();
    auto id = events.addCustomEventListener("Sprite:filenotfound", [&](eng::EventCustom&) { ++missing; });

    eng::Sprite* white = eng::Sprite::create("nothing_here.png");
    EXPECT_FALSE(white->isFileFound());
    EXPECT_FLOAT_EQ(white->getContentSize().width, 64);
    EXPECT_EQ(missing, 0);

    write("res/publish/UI_new/404.png", pngHeader(40, 30));
    eng::FileUtils::getInstance().purgeCachedEntries();
    eng::Sprite* standIn = eng::Sprite::create("still_nothing.png");
    EXPECT_FALSE(standIn->isFileFound());
    EXPECT_FLOAT_EQ(standIn->getContentSize().width, 40);
    EXPECT_EQ(missing, 1);
    // The listener holds a reference to the local counter and must be gone before the case
    // returns.
    events.removeEventListener(id);
    eng::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(ProcessSettingsTest, PicturesOfAListArePreloadedInTheBackground) {
    eng::TextureCache::getInstance()->removeAllTextures();
    write("res/ui/a.png", pngHeader(2, 2));
    write("res/ui/b.png", pngHeader(3, 3));
    // The empty line in the list must be passed over, and the picture after it must still be
    // loaded.
    write("res/config/preload.txt", "ui/a.png\n\nui/b.png\n");
    FileHelper::LoadResAsync("config/preload.txt");
    // First the background loads have to finish, then drain runs the work queued for this thread;
    // only after both can the textures be expected in the cache. They are kept under the full
    // path, not the name in the list.
    eng::TextureCache::getInstance()->waitForAsyncLoads();
    eng::RenderQueue::getInstance().drain();
    EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey(dir_ + "res/ui/a.png"), nullptr);
    EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey(dir_ + "res/ui/b.png"), nullptr);
    eng::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(ProcessSettingsTest, SoundSettingsAreSentOnlyWhenTheyChange) {
    auto& audio = eng::Audio::getInstance();
    audio.resetForTest();
    // These last sent values are static and survive earlier cases. No real volume is -1, so the
    // first update has to send both.
    AudioManager::s_lastBgVolume = -1;
    AudioManager::s_lastEffectVolume = -1;
    AudioManager::UpdateMusicVolume();
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.5f);
    EXPECT_EQ(audio.logLines().size(), 2u);

    // Only the music goes to 0. The effects still stand at the 0.5 sent before, so a single line
    // is logged.
    eng::UserDefault::getInstance().setBoolForKey("bBgMusic", false);
    audio.clearLog();
    AudioManager::UpdateMusicVolume();
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.5f);
    EXPECT_EQ(audio.logLines().size(), 1u);
    audio.clearLog();
    // Nothing has changed since the last call, so nothing may reach the audio engine.
    AudioManager::UpdateMusicVolume();
    EXPECT_TRUE(audio.logLines().empty());
}

TEST_F(ProcessSettingsTest, ScreenSettingsAreSentOnlyWhenTheyChange) {
    auto& host = JavaHost::getInstance();
    // As with the volumes, -1 forgets what was sent before. With no brightness stored none is
    // sent, while keeping the screen awake defaults to true and is sent once.
    ScreenManager::s_lastScreenBrightness = -1;
    ScreenManager::s_isScreenKeep = -1;
    ScreenManager::UpdateScreenSetting();
    EXPECT_TRUE(host.callsTo(JavaHost::kDeviceManagerClass, "setBrightness").empty());
    auto wakes = host.callsTo(JavaHost::kDeviceManagerClass, "setScreenWake");
    ASSERT_EQ(wakes.size(), 1u);
    EXPECT_TRUE(platform::javaBool(wakes[0].args[0]));
    ScreenManager::UpdateScreenSetting();
    // The host keeps its earlier calls, so a count still at 1 means the second update added none.
    EXPECT_EQ(host.callsTo(JavaHost::kDeviceManagerClass, "setScreenWake").size(), 1u);

    // A stored brightness of 0 goes out as 1, the lowest value sent.
    eng::UserDefault::getInstance().setIntegerForKey("iBrilliance", 0);
    ScreenManager::UpdateScreenSetting();
    auto sent = host.callsTo(JavaHost::kDeviceManagerClass, "setBrightness");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(platform::javaInt(sent[0].args[0]), 1);
    // Both settings change before one update, and back() picks the newest call from the growing
    // record.
    eng::UserDefault::getInstance().setIntegerForKey("iBrilliance", 60);
    eng::UserDefault::getInstance().setBoolForKey("bKeepScreen", false);
    ScreenManager::UpdateScreenSetting();
    EXPECT_EQ(platform::javaInt(host.callsTo(JavaHost::kDeviceManagerClass, "setBrightness").back().args[0]),
              60);
    EXPECT_FALSE(
        platform::javaBool(host.callsTo(JavaHost::kDeviceManagerClass, "setScreenWake").back().args[0]));
}

}  // namespace
