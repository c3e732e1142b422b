// The application object the engine drives through the life of the process: made when the Java side
// loads the native library, it runs the start-up when the application has finished launching
// (folders, search paths, the packaged archive, design resolution, settings, singletons, build type,
// then the start screen) and pauses and resumes the game between background and foreground. It
// listens for replaced files, missing pictures and scene entries for the whole run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"

class AppDelegate {
public:
    // Reads the link's cipher fillers from the settings table and switches libcurl's trace (start-up,
    // right after the file set-up).
    static void applyLinkSettings();
    static constexpr const char* kFileKeyFillerSetting = "file_key_filler";
    static constexpr const char* kSessionKeyFillerSetting = "session_key_filler";
    static constexpr const char* kArchiveName = "1.bin";
    static constexpr const char* kUnzippedKey = "hasUnzipGameRes";
    static constexpr int kMissingPictureTag = 129;
    static constexpr int kMissingPictureFontSize = 28;

    // What the native library's load does: a debug line, the Java side handed to the plug-in host,
    // the Java natives registered, then the application object (kept for the whole run).
    static AppDelegate* onLibraryLoaded();
    // The application object made by onLibraryLoaded (null before).
    static AppDelegate* getInstance();

    AppDelegate();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The start-up steps in order; true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Unpacks the packaged archive into the writable root's "ori_res/" once ("hasUnzipGameRes").
    // False when the archive is missing or the run failed (an unreadable archive or entry, an entry
    // naming a path outside the folder, a folder or file that cannot be made); the next call starts
    // again.
    static bool upzipData();

    // Fills every slot of the service registry (and the server link's UI hooks) with the
    // subsystems' services.
    static void registerServices();

    // The names of the start-up steps that ran, in order.
    const std::vector<std::string>& getStartupSteps() const { return m_steps; }

    // The headless GL view: made by the first start-up with the app name as its title.
    static bool hasGLView();
    static const std::string& getGLViewTitle();
    // No application object, no GL view. Tests only.
    static void resetForTest();

private:
    void step(const char* name) { m_steps.push_back(name); }
    void makeStep(const std::function<void()>& make, const char* name) {
        if (!make) return;
        make();
        step(name);
    }
    void onFileNotFound(eng::EventCustom& event);

    eng::ListenerId m_fileNotFoundListener = eng::kNoListener;
    eng::ListenerId m_sceneEnterListener = eng::kNoListener;
    eng::ListenerId m_updateListener = eng::kNoListener;
    std::vector<std::string> m_steps;
};
