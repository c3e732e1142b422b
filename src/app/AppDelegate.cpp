#include "app/AppDelegate.h"

#include <unzip.h>

#include <memory>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/GameText.h"
#include "core/JniNatives.h"
#include "core/Log.h"
#include "core/PickImgManager.h"
#include "core/ProcessSettings.h"
#include "core/ScreenManager.h"
#include "core/ServiceRegistry.h"
#include "fishing/FishingModule.h"
#include "core/StringHelper.h"
#include "core/TC_Tea.h"
#include "core/GameConfig.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineLog.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "games/banker/BankerScenes.h"
#include "games/table/TableScenes.h"
#include "hall/HallRegistration.h"
#include "lobby/LobbyRegistration.h"
#include "net/CommonMsgHelper.h"
#include "net/LinkServices.h"
#include "net/LinkSocket.h"
#include "net/LinkUi.h"
#include "net/MsgHelper.h"
#include "platform/JavaHost.h"
#include "platform/PluginHost.h"
#include "ui/CustomParticleWidget.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"
#include "ui/WebImage.h"

namespace {

AppDelegate* g_app = nullptr;
bool g_hasGLView = false;
std::string g_glViewTitle;

constexpr size_t kCopyChunk = 8192;
constexpr size_t kMaxMessage = 255;

struct ZipCloser {
    void operator()(void* zip) const {
        if (zip) unzClose(zip);
    }
};

// Writes the current entry of the archive to path, 8192 bytes at a time.
bool copyEntry(unzFile zip, const std::string& path) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        unzCloseCurrentFile(zip);
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    bool ok = true;
    while (true) {
        int n = unzReadCurrentFile(zip, buffer.get(), kCopyChunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (std::fwrite(buffer.get(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            ok = false;
            break;
        }
    }
    if (std::fclose(out) != 0) ok = false;
    // A failed checksum shows when the entry is closed.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    return ok;
}

// A picture into the portrait folder under the given name; done runs once it is stored.
void downloadPicture(const std::string& url, const std::string& fileName, std::function<void()> done) {
    ImageDownloader* downloader = ImageDownloader::getInstance();
    downloader->setDestName(fileName);
    downloader->downloadImageFromUrl(url.c_str(), DataManager::getInstance(),
                                     [done = std::move(done)](const eng::NotificationCenter::Dict&) {
                                         if (done) done();
                                     });
}

}  // namespace

AppDelegate* AppDelegate::onLibraryLoaded() {
    auto& java = platform::JavaHost::getInstance();
    java.platformLog(3, "hallcore", "native library loaded: creating the application");
    platform::PluginHost::getInstance().setJavaVm(&java);
    jni::installJavaNatives();
    PickImgManager::installNative();
    if (!g_app) g_app = new AppDelegate();  // lives for the whole process
    return g_app;
}

AppDelegate* AppDelegate::getInstance() {
    return g_app;
}

bool AppDelegate::hasGLView() {
    return g_hasGLView;
}

const std::string& AppDelegate::getGLViewTitle() {
    return g_glViewTitle;
}

void AppDelegate::resetForTest() {
    delete g_app;
    g_app = nullptr;
    g_hasGLView = false;
    g_glViewTitle.clear();
}

AppDelegate::AppDelegate() {
    // What the engine layer refuses goes to the system's log.
    eng::setLogSink([](const std::string& line) { Log::log(Log::kWarn, "%s", line.c_str()); });
    auto& events = eng::EventDispatcher::getInstance();
    m_fileNotFoundListener = events.addCustomEventListener(
        eng::Sprite::EVENT_FILE_NOT_FOUND, [this](eng::EventCustom& event) { onFileNotFound(event); });
    m_sceneEnterListener = events.addCustomEventListener("onNewSceneEnter", [](eng::EventCustom& event) {
        const auto* pointer = event.get<void*>();
        updateDesignResolutionSize(pointer && *pointer);
    });
    m_updateListener = events.addCustomEventListener("update_file_succ", [](eng::EventCustom& event) {
        const auto* files = event.get<std::vector<std::string>>();
        if (!files || files->empty()) return;
        if (files->front().find("build_type.ini") != std::string::npos) loadBuildConfig();
    });
    // Removed by the destructor, so kept across the engine's test resets.
    events.keepOnReset(m_fileNotFoundListener);
    events.keepOnReset(m_sceneEnterListener);
    events.keepOnReset(m_updateListener);
}

AppDelegate::~AppDelegate() {
    auto& events = eng::EventDispatcher::getInstance();
    events.removeEventListener(m_fileNotFoundListener);
    events.removeEventListener(m_sceneEnterListener);
    events.removeEventListener(m_updateListener);
    if (g_app == this) g_app = nullptr;
}

void AppDelegate::onFileNotFound(eng::EventCustom& event) {
    const auto* pointer = event.get<void*>();
    if (!pointer || !*pointer) return;
    const auto* missing = static_cast<const eng::SpriteFileNotFound*>(*pointer);
    eng::Sprite* sprite = missing->sprite;
    if (!sprite) return;
    std::string path = missing->path;  // the event's data lives only during the dispatch
    // The box waits until the sprite runs its actions (it is on the screen); by then the sprite may
    // have been given a picture that exists.
    sprite->runAction(eng::CallFunc::create([sprite, path] {
        if (sprite->isFileFound()) return;
        const char* format = GameText::getInstance()->getText("image_file_not_found_alert");
        std::string text = StringHelper::FormatOne(format, path);
        if (text.empty()) text = path;  // a format that does not take one text shows the path alone
        text = StringHelper::CutUTF8(text, kMaxMessage);
        callService(ServiceRegistry::get().messageBox.showRichMessage, 0, text, kMissingPictureFontSize,
                    kMissingPictureTag);
    }));
}

namespace {
// The first character of a setting, or the default when it is missing or empty.
char settingChar(const char* key, char fallback) {
    const std::string value = GameConfig::getInstance()->getValue(key, "");
    return value.empty() ? fallback : value[0];
}
}  // namespace

void AppDelegate::applyLinkSettings() {
    // The cipher fillers shared with the resource tool and the gateway are settings, with the
    // values they always had as defaults; never logged.
    TC_Tea::setFileKeyFiller(settingChar(kFileKeyFillerSetting, TC_Tea::kDefaultFileKeyFiller));
    MsgHelper::setSessionKeyFiller(settingChar(kSessionKeyFillerSetting, MsgHelper::kDefaultSessionKeyFiller));
    // libcurl's trace of the link only for a developer asking for it.
    SM::CurlLinkSocket::setVerbose(DebugHelper::getInstance()->isDebug());
}

bool AppDelegate::applicationDidFinishLaunching() {
    m_steps.clear();
    auto* director = eng::Director::getInstance();
    ServiceRegistry& services = ServiceRegistry::get();

    // The GL view, titled with the app's name.
    if (!g_hasGLView) {
        g_hasGLView = true;
        g_glViewTitle = DM::DeviceManager::getInstance()->getAppName();
        step("glview");
    }
    // Frame statistics in debug builds; 60 frames a second.
    director->setDisplayStats(DebugHelper::getInstance()->isDebug());
    director->setAnimationInterval(1.0 / 60.0);
    step("frame_interval");
    // The file set-up: writable sub-folder, folders, search paths, channel suffix; then the link's
    // settings.
    setupFileLookup();
    applyLinkSettings();
    step("file_setup");
    // The packaged archive right after the file set-up, so "ori_res/" is filled before any scene.
    upzipData();
    step("unzip");
    // The design resolution of the hall.
    updateDesignResolutionSize(false);
    step("design_resolution");
    // The picture shown for missing pictures.
    eng::Sprite::setDefaultTexture(kDefaultPictureFile);
    step("default_picture");
    // The singletons and the sound and screen settings, in this order.
    // A singleton's step is recorded only when something made it.
    makeStep(services.startup.createNodeHelper, "node_helper");
    AudioManager::UpdateMusicVolume();
    step("sound_settings");
    ScreenManager::UpdateScreenSetting();
    step("screen_settings");
    makeStep(services.startup.createDataManager, "data_manager");
    makeStep(services.startup.createCommonMsgHelper, "common_msg_helper");
    makeStep(services.hall.createPayManager, "pay_manager");
    // The files the remove list names.
    FileHelper::RmFileByConfig();
    step("remove_files");
    // The custom widget classes of the layout reader.
    callService(services.startup.registerCustomWidgets);
    step("custom_widgets");
    // The random source, seeded from the time.
    eng::Random::seed(static_cast<long>(eng::Clock::wallSeconds()));
    step("random_seed");
    // The build type.
    loadBuildConfig();
    step("build_config");
    // The start screen.
    eng::Scene* start = callService(services.lobby.createMainMenuScene);
    if (start) director->runWithScene(start);
    step("start_scene");
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    auto& audio = eng::Audio::getInstance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    eng::EventDispatcher::getInstance().dispatchCustomEvent("enter_background");
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    auto& audio = eng::Audio::getInstance();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
    eng::EventDispatcher::getInstance().dispatchCustomEvent("enter_foreground");
}

bool AppDelegate::upzipData() {
    auto& settings = eng::UserDefault::getInstance();
    if (settings.getBoolForKey(kUnzippedKey, false)) return true;
    auto& files = eng::FileUtils::getInstance();
    std::string archive = files.fullPathForFilename(kArchiveName);
    if (archive.empty()) return false;
    std::unique_ptr<void, ZipCloser> zip(unzOpen(archive.c_str()));
    if (!zip) return false;
    if (files.getWritablePath(false).empty()) {
        // No writable folder: the entries would land in the working folder.
        Log::log(Log::kError, "[AppDelegate] upzipData refused: no writable folder");
        return false;
    }
    std::string target = files.getWritablePath(false) + "ori_res/";
    if (!files.createDirectory(target)) return false;  // start-up makes it; a lone call may come first

    int status = unzGoToFirstFile(zip.get());
    while (status == UNZ_OK) {
        unz_file_info info;
        char name[1024];
        if (unzGetCurrentFileInfo(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // A name that did not fit, or holds a NUL before its stored length, is not the entry's name.
        if (info.size_filename >= sizeof name || std::string(name).size() != info.size_filename) {
            Log::log(Log::kError, "[AppDelegate] upzipData: refused an entry with a bad name");
            return false;
        }
        std::string entry(name);
        bool folder = !entry.empty() && entry.back() == '/';
        std::string relative = folder ? entry.substr(0, entry.size() - 1) : entry;
        if (!FileHelper::IsSafeRelativePath(relative)) {
            Log::log(Log::kError, "[AppDelegate] upzipData: refused entry %s", entry.c_str());
            return false;
        }
        if (folder) {
            if (!files.createDirectory(target + relative)) return false;
        } else {
            for (size_t slash = entry.find('/'); slash != std::string::npos;
                 slash = entry.find('/', slash + 1))
                if (!files.createDirectory(target + entry.substr(0, slash))) return false;
            if (!copyEntry(zip.get(), target + entry)) return false;
        }
        status = unzGoToNextFile(zip.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) return false;
    settings.setBoolForKey(kUnzippedKey, true);
    settings.flush();
    files.purgeCachedEntries();  // names that were missing may now be found under "ori_res/"
    return true;
}

void AppDelegate::registerServices() {
    registerLobbyServices();
    registerBankerRooms();
    registerTableGames();
    registerHallServices();
    installFishingModule();
    ServiceRegistry& services = ServiceRegistry::get();
    services.startup.registerCustomWidgets = &registerCustomWidgets;
    services.startup.createNodeHelper = [] { NodeHelper::getInstance(); };
    services.startup.createDataManager = [] { DataManager::getInstance(); };
    services.startup.createCommonMsgHelper = [] { CommonMsgHelper::getInstance(); };
    SM::installLinkServices();
    services.pictures.download = &downloadPicture;
    // Stored pictures are announced through the player state's queue, in the next frame.
    ImageDownloader::getInstance()->setAnnouncer(
        [](const std::string& name) { DataManager::getInstance()->addDowloadImgName(name); });
    services.messageBox.showRichMessage = [](int type, const std::string& content, int fontSize, int tag) {
        MsgBoxUI::showRichMessage(type, content, fontSize, tag);
    };

    // What the server link shows and where it sends the player.
    SM::installDialogHooks();
    SM::LinkUi& link = SM::LinkUi::get();
    link.logoutToMainScene = &CommonMsgHelper::logoutToMainScene;
    link.goToStartScreen = &CommonMsgHelper::goToMainScene;
}
