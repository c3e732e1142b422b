// What the start screen asks of the Java side at every login: the native-library patch of
// "config/sopatch/so_patch_cfg.ini" and the game plug-ins listed in "plugin/GamePluginCfg.ini".
// Names from these downloadable tables must be plain relative paths, and a patch goes out only with
// both digests its table gives (the Java side checks the library against them).
#pragma once

class StartUpdates {
public:
    static constexpr const char* kPatchHelperClass = "com/patch/utils/JniPatchHelper";
    static constexpr const char* kJniHelperClass = "com/Brenlow/Velkora/JniHelper";
    static constexpr const char* kSoPatchCfg = "config/sopatch/so_patch_cfg.ini";
    static constexpr const char* kGamePluginCfg = "plugin/GamePluginCfg.ini";
    // A plug-in count above this is a broken table.
    static constexpr int kMaxPlugins = 64;

    static void checkGameSoPatchStatus();
    static void disableGameSoPatch();
    // Returns the number of plug-ins asked for.
    static int loadGamePlugins();
};
