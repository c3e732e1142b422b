// The login's native-library patch and game plug-ins: what the Java side is asked, and the names
// from the downloadable tables that are refused.
#include "LobbyFixture.h"
#include "core/CPrjCommonJNIHelper.h"
#include "core/DeviceManager.h"
#include "core/JniNatives.h"
#include "lobby/StartUpdates.h"
#include "net/GameUpdater.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"
#include "ui/UpdateResUI.h"

namespace {

// Plays the Java side of the update steps and checks what the game asks of it and what it
// installs. The first fixture covers the library patch and the plug-ins, both read from tables in
// the resource folder. The second covers packages fetched in the background, where a file's digest
// decides between install, patch and nothing. The third runs the start screen's update box against
// a local server through the shared GameUpdater. Tables and packages are real files under the
// test's own folder, so each must be written before the step that reads it.
class StartUpdatesTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        auto& java = platform::JavaHost::getInstance();
        // Both methods need an answer in every test, since a refused patch leads to a disable call
        // and an accepted one to an apply call.
        for (const char* m : {"disableSoPatchFile", "applySoPatchFile"})
            java.setResult(StartUpdates::kPatchHelperClass, m, CPrjCommonJNIHelper::kSignature,
                           std::string());
        java.setResult(StartUpdates::kJniHelperClass, "loadGamePlugin", CPrjCommonJNIHelper::kSignature,
                       std::string());
    }
    static std::vector<platform::JavaCall> calls(const char* cls, const char* method) {
        return platform::JavaHost::getInstance().callsTo(cls, method);
    }
    // The parameters travel as one Java map in the first argument. The result is a copy, and
    // reading an absent key from it with [] gives an empty string, so a parameter that was not
    // sent looks the same as an empty one.
    static std::map<std::string, std::string> mapOf(const platform::JavaCall& call) {
        CPrjCommonJNIHelper::StringMap out;
        CPrjCommonJNIHelper::createCMapObject(call.args.at(0), out);
        return {out.begin(), out.end()};
    }
};

TEST_F(StartUpdatesTest, TheLibraryPatchGoesOutOnlyWhenEnabledCompleteAndPlain) {
    // Each row after the third changes one thing in the accepted table: the missing digest, a
    // patch name that climbs out of the folder, or an absolute target path.
    struct Case {
        const char* table;  // null: no file
        bool applied;
    } cases[] = {
        {nullptr, false},
        {"[config]\nenable=0\npatchname=p.patch\nsourcemd5=a\ntargetname=lib.so\ntargetmd5=b\n", false},
        {"[config]\nenable=1\npatchname=p.patch\nsourcemd5=a\ntargetname=lib.so\ntargetmd5=b\n", true},
        {"[config]\nenable=1\npatchname=p.patch\nsourcemd5=a\ntargetname=lib.so\n", false},  // no digest
        {"[config]\nenable=1\npatchname=../../p.patch\nsourcemd5=a\ntargetname=lib.so\ntargetmd5=b\n", false},
        {"[config]\nenable=1\npatchname=p.patch\nsourcemd5=a\ntargetname=/system/lib.so\ntargetmd5=b\n",
         false},
    };
    // The patch file is there for every row, so a refusal comes from the table and not from a
    // missing patch.
    roots_.write("res/config/sopatch/p.patch", "patch");
    for (const Case& c : cases) {
        // The recorded calls add up otherwise, and the counts below are meant for one row.
        platform::JavaHost::getInstance().clearCalls();
        if (c.table)
            roots_.write("res/config/sopatch/so_patch_cfg.ini", c.table);
        else
            std::filesystem::remove(roots_.dir() + "/res/config/sopatch/so_patch_cfg.ini");
        // The table was replaced or removed behind the file layer's back, so what it remembers
        // about files has to be dropped before the next lookup.
        eng::FileUtils::getInstance().purgeCachedEntries();
        StartUpdates::checkGameSoPatchStatus();
        const auto applied = calls(StartUpdates::kPatchHelperClass, "applySoPatchFile");
        EXPECT_EQ(applied.size(), c.applied ? 1u : 0u) << (c.table ? c.table : "(none)");
        // Exactly one of the two calls goes out per row: a patch that is not applied is disabled,
        // also when there is no table at all.
        EXPECT_EQ(calls(StartUpdates::kPatchHelperClass, "disableSoPatchFile").size(), c.applied ? 0u : 1u);
        if (!applied.empty()) {
            auto map = mapOf(applied[0]);
            EXPECT_EQ(map["param_newsofilename"], "lib.so");
            EXPECT_EQ(map["param_sourcesomd5"], "a");
            EXPECT_EQ(map["param_forcerestarttime"], "0");
            // The path is sent with the folder in front, which differs from run to run, so only
            // its tail is compared.
            EXPECT_NE(map["param_patchfilepath"].find("config/sopatch/p.patch"), std::string::npos);
        }
    }
}

// Of the four entries, plugin_0 and plugin_2 are loaded. plugin_1 is refused because its path
// climbs out of the folder, and plugin_3 has no path, so the result is 2. A refused entry does not
// stop the ones after it.
TEST_F(StartUpdatesTest, EveryListedPluginWithAPlainPathIsLoaded) {
    roots_.write("res/plugin/GamePluginCfg.ini",
                 "[plugins]\ncount=4\n[plugin_0]\npath=plugin/a.jar\nclassName=A\nparam=x\n"
                 "[plugin_1]\npath=../b.jar\n[plugin_2]\npath=plugin/c.jar\n[plugin_3]\n");
    roots_.write("res/plugin/a.jar", "jar");
    eng::FileUtils::getInstance().purgeCachedEntries();
    EXPECT_EQ(StartUpdates::loadGamePlugins(), 2);
    const auto loaded = calls(StartUpdates::kJniHelperClass, "loadGamePlugin");
    ASSERT_EQ(loaded.size(), 2u);
    auto first = mapOf(loaded[0]);
    EXPECT_EQ(first["className"], "A");
    EXPECT_EQ(first["param"], "x");
    EXPECT_EQ(first["deviceId"], DM::DeviceManager::getInstance()->getDeviceUniqueId());
    EXPECT_NE(first["path"].find("plugin/a.jar"), std::string::npos);
    // The second call belongs to plugin_2, which names no class. It is loaded all the same,
    // although c.jar was never written here.
    EXPECT_EQ(mapOf(loaded[1])["className"], "");

    roots_.write("res/plugin/GamePluginCfg.ini", "[plugins]\ncount=0\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    EXPECT_EQ(StartUpdates::loadGamePlugins(), 0);
    // A missing table gives the same result as one that lists nothing.
    std::filesystem::remove(roots_.dir() + "/res/plugin/GamePluginCfg.ini");
    eng::FileUtils::getInstance().purgeCachedEntries();
    EXPECT_EQ(StartUpdates::loadGamePlugins(), 0);
}

}  // namespace

namespace {

// Answers for the Java download helper: a requested file is always reported as complete and is
// looked for under dl/. A test therefore decides what was fetched by writing that file, named
// after a digest, and whether its bytes match that name.
class PackageUpdateTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        auto& java = platform::JavaHost::getInstance();
        for (const char* m : {"downloadCacheFile", "applyApkPatchFile"})
            java.setResult(StartUpdates::kPatchHelperClass, m, CPrjCommonJNIHelper::kSignature,
                           std::string());
        // The handler keeps a pointer to the fixture, because the folder is known only at run
        // time. It echoes the requested name, so a package with digest D is read from dl/D.apk.
        java.setMethod(StartUpdates::kPatchHelperClass, "getDownloadFilePath",
                       CPrjCommonJNIHelper::kSignature,
                       [this](const platform::JavaArgs& args) -> platform::JavaValue {
                           CPrjCommonJNIHelper::StringMap map;
                           CPrjCommonJNIHelper::createCMapObject(args.at(0), map);
                           return roots_.dir() + "/dl/" + map["param_filename"];
                       });
        // Completion is never the reason for a refusal here, which leaves the file and its digest
        // to decide.
        java.setResult(StartUpdates::kPatchHelperClass, "isFileDownloadCompleted",
                       CPrjCommonJNIHelper::kSignature, std::string("1"));
        java.setMethod(platform::JavaHost::kJniHelperClass, "installApk", "(Ljava/lang/String;)V",
                       [](const platform::JavaArgs&) { return platform::JavaValue{}; });
    }
    // Decodes every call to one helper method, in call order, so that the order of the downloads
    // can be checked by index.
    static std::vector<std::map<std::string, std::string>> maps(const char* method) {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& call :
             platform::JavaHost::getInstance().callsTo(StartUpdates::kPatchHelperClass, method)) {
            CPrjCommonJNIHelper::StringMap map;
            CPrjCommonJNIHelper::createCMapObject(call.args.at(0), map);
            out.emplace_back(map.begin(), map.end());
        }
        return out;
    }
    static size_t installs() {
        return platform::JavaHost::getInstance()
            .callsTo(platform::JavaHost::kJniHelperClass, "installApk")
            .size();
    }
    // The digests are worked out from the same texts that the tests write as file contents, so a
    // file holding "new package" matches kNew and a file with other text does not.
    const std::string kNew = peers::TestHttpServer::md5Hex("new package");
    const std::string kOld = peers::TestHttpServer::md5Hex("old package");
    const std::string kPatch = peers::TestHttpServer::md5Hex("patch");
};

TEST_F(PackageUpdateTest, BackgroundDownloadsFollowTheTypePatchFirst) {
    // Each section sets only one of the two values, which leaves the other at its default: the
    // patch gets network type 2 from the table and 3 retries, the package gets network type 1 and
    // 5 retries from the table.
    roots_.write("res/config/CacheDownloadCfg.ini", "[patch]\nnetworktype=2\n[apk]\nretrytimes=5\n");
    eng::FileUtils::getInstance().purgeCachedEntries();
    // Type 3 asks for both files, the patch first, and the result is the number of downloads
    // started. Below, type 1 starts one and type 0 none.
    EXPECT_EQ(StartUpdates::onApkDownloadProcess(3, "http://p/x.patch", "http://p/x.apk", kNew, kPatch), 2);
    auto asked = maps("downloadCacheFile");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0]["param_md5filename"], kPatch + ".patch");
    EXPECT_EQ(asked[0]["param_networktype"], "2");
    EXPECT_EQ(asked[0]["param_retrytimes"], "3");
    EXPECT_EQ(asked[1]["param_md5filename"], kNew + ".apk");
    EXPECT_EQ(asked[1]["param_networktype"], "1");
    EXPECT_EQ(asked[1]["param_retrytimes"], "5");
    EXPECT_EQ(StartUpdates::onApkDownloadProcess(1, "http://p/x.patch", "http://p/x.apk", kNew, kPatch), 1);
    EXPECT_EQ(StartUpdates::onApkDownloadProcess(0, "http://p/x.patch", "http://p/x.apk", kNew, kPatch), 0);
    EXPECT_EQ(StartUpdates::onApkDownloadProcess(2, "", "http://p/x.apk", kNew, kPatch), 0);
    // The digest becomes part of a file name, as in kNew + ".apk" above, so a text with path steps
    // in its place must start no download.
    EXPECT_EQ(StartUpdates::onApkDownloadProcess(2, "a", "b", "../../evil", kPatch), 0);
}

TEST_F(PackageUpdateTest, AFetchedPackageIsInstalledOnlyWhenItMatchesItsDigestAndBeforeAPatch) {
    // The name claims the digest of the new package, but the bytes have another one. Only hashing
    // the content can tell.
    roots_.write("dl/" + kNew + ".apk", "tampered");
    roots_.write("dl/" + kPatch + ".patch", "patch");
    // The package does not match: the patch is applied instead.
    EXPECT_TRUE(StartUpdates::onCacheApkInstallProcess(2, kOld, kNew, kPatch));
    EXPECT_EQ(installs(), 0u);
    auto applied = maps("applyApkPatchFile");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0]["param_sourceapkmd5"], kOld);
    EXPECT_EQ(applied[0]["param_newapkmd5"], kNew);
    // No frame has run since the lock was set, so its full time is still left.
    EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("applyApkPatchFile"), 2000000);
    // Used once until the next login.
    EXPECT_FALSE(eng::UserDefault::getInstance().getBoolForKey("enablecacheapkinstall", true));
    // Both files are still in place, so it is the cleared flag alone that makes this second
    // attempt return false.
    EXPECT_FALSE(StartUpdates::onCacheApkInstallProcess(2, kOld, kNew, kPatch));

    // Stands in for the next login by setting the flag back. The patch file is still there, which
    // lets the checks below show that a matching package wins over it.
    eng::UserDefault::getInstance().setBoolForKey("enablecacheapkinstall", true);
    roots_.write("dl/" + kNew + ".apk", "new package");
    EXPECT_TRUE(StartUpdates::onCacheApkInstallProcess(2, kOld, kNew, kPatch));
    EXPECT_EQ(installs(), 1u);
    // The calls were not cleared in between, so this 1 is the patch from the first part of the
    // test.
    EXPECT_EQ(maps("applyApkPatchFile").size(), 1u);  // no second patch

    eng::UserDefault::getInstance().setBoolForKey("enablecacheapkinstall", true);
    // The flag is set and the matching package is present, so only type 0 can be the reason that
    // nothing is done.
    EXPECT_FALSE(StartUpdates::onCacheApkInstallProcess(0, kOld, kNew, kPatch));
}

// The digest is taken over the package's stored bytes, never over what the resource filter makes of
// them.
TEST_F(PackageUpdateTest, TheDigestIsTakenOverTheStoredBytes) {
    // The rows mirror each other. In the first only the filtered bytes match the digest, in the
    // second only the stored ones, so hashing the wrong bytes fails both rows.
    struct Case {
        const char* stored;
        const char* filtered;
        size_t installs;
    } cases[] = {{"tampered", "new package", 0}, {"new package", "filtered away", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        platform::JavaHost::getInstance().clearCalls();
        eng::UserDefault::getInstance().setBoolForKey("enablecacheapkinstall", true);
        roots_.write("dl/" + kNew + ".apk", c.stored);
        const std::string filtered = c.filtered;
        // The filter holds its own copy of the text. It acts on every file read through this
        // shared object, so it is taken out again before the results are checked.
        eng::FileUtils::getInstance().setDataFilter(
            [filtered](const std::string&, std::string& bytes) { bytes = filtered; });
        // No patch file is written in this test, so a package that fails its digest leaves nothing
        // else to start and the step returns false.
        EXPECT_EQ(StartUpdates::onCacheApkInstallProcess(2, kOld, kNew, kPatch), c.installs == 1);
        eng::FileUtils::getInstance().setDataFilter(nullptr);
        EXPECT_EQ(installs(), c.installs);
    }
}

// Plays the Java side's reply to a patch request. A result of "0" is not enough: bad.apk comes
// with it and is still not installed. A result of "7" is refused even with good.apk, and it is the
// one row that leaves the 3000 failure tip. Only "0" together with the matching file installs.
TEST_F(PackageUpdateTest, APatchedPackageIsInstalledOnlyWhenItMatchesTheNewDigest) {
    roots_.write("dl/" + kPatch + ".patch", "patch");
    const std::string bad = roots_.write("patched/bad.apk", "not the new package");
    const std::string good = roots_.write("patched/good.apk", "new package");
    struct Case {
        const char* result;
        std::string path;
        size_t installs;
        int failTip;  // the loading indicator's time left for the failure tip
    } cases[] = {{"0", bad, 0, 0}, {"7", good, 0, 3000}, {"0", "", 0, 0}, {"0", good, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.result);
        platform::JavaHost::getInstance().clearCalls();
        eng::UserDefault::getInstance().setBoolForKey("enablecacheapkinstall", true);
        // The step clears this flag when it runs, so each row has to set it again before it can
        // start a patch.
        ASSERT_TRUE(StartUpdates::onCacheApkInstallProcess(1, kOld, kNew, kPatch));
        auto applied = maps("applyApkPatchFile");
        ASSERT_EQ(applied.size(), 1u);
        // The reply must carry the function name that the request sent out, because that name is
        // how it finds its way back to the waiting callback.
        jni::nativeOnInvokeCFunction(
            platform::JavaMap{{"param_functionname", applied[0]["param_functionname"]},
                              {"param_patchresult", c.result},
                              {"param_newapkpath", c.path}});
        EXPECT_EQ(installs(), c.installs);
        EXPECT_EQ(LoadingUI::GetInstance()->getRemaining("applyApkPatchFile"), c.failTip);
        // The tip sits under the same key as the patch's own lock, so it is removed before the
        // next row uses that key.
        LoadingUI::GetInstance()->unlock("applyApkPatchFile");
    }
}

// The package-update box of the start screen: offered (update and cancel) or required (update
// only), the browser for a package that is not the app's own, and the in-app download with its
// progress dialog of the package kind, installed when fetched and matching the announced digest,
// opened in the browser when not, and never fetched without a digest.
class PackageBoxTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        roots_.write("res/publish/MsgBoxUi_1_new.csb", bundled("publish/MsgBoxUi_1_new.csb"));
        roots_.write("res/publish/UpdateResUi_1_new.csb", bundled("publish/UpdateResUi_1_new.csb"));
        // The download is written into this folder, whose file path the Java side hands out below.
        std::filesystem::create_directories(roots_.dir() + "/apk");
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass,
                                                    "getUpdateApkFilePath", "()Ljava/lang/String;",
                                                    roots_.dir() + "/apk/hall.apk");
    }
    // The updater is shared and outlives the test, so a running download must end and its callback
    // must be dropped before the base class takes down what they may still use.
    void TearDown() override {
        EXPECT_TRUE(pump([] { return !GameUpdater::getInstance()->isRunning(); }));
        GameUpdater::getInstance()->setEndCallback(nullptr);
        LobbyFixture::TearDown();
    }
    // Collects the first argument of each call. Calls without arguments, or with something other
    // than a text in first place, are passed over, so the lists hold only paths and addresses.
    static std::vector<std::string> calledWith(const char* method) {
        std::vector<std::string> out;
        for (const auto& call :
             platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, method))
            if (!call.args.empty())
                if (const auto* text = std::get_if<std::string>(&call.args[0])) out.push_back(*text);
        return out;
    }
};

TEST_F(PackageBoxTest, TheBoxAndItsButtonsOverTheDirectorysAnswers) {
    // The address is where the server offers the package and what the browser gets; the saved path
    // is what the installer gets. The table uses each in its own column, so a mix-up between them
    // shows.
    const std::string url = http_.url("/pkg/hall.apk");
    const std::string saved = roots_.dir() + "/apk/hall.apk";
    struct Case {
        const char* name;
        const char* code;  // 1002 required, 1003 offered
        const char* addrType;
        bool served;  // the package is on the server
        int button;
        int state;  // the start screen's state afterwards
        std::vector<std::string> installed;
        std::vector<std::string> browsed;
        bool dialog;                      // the download's progress dialog was shown
        const char* announced = nullptr;  // the bytes whose digest the directory gives
    };
    const int idle = MainMenuScene::kIdle;
    const int update = MsgBoxUI::kUpdate;
    // clang-format off
    const Case cases[] = {
        {"offered and declined", "1003", "self", true, MsgBoxUI::kCancel, MainMenuScene::kLogin, {}, {}, false},
        // Without the new package's digest nothing is fetched or installed: the browser instead.
        {"offered and taken", "1003", "self", true, update, idle, {}, {url}, false},
        {"required, no address type", "1002", "", true, update, idle, {}, {url}, false},
        {"required from a shop", "1002", "web", true, update, idle, {}, {url}, false},
        // The directory announces the new package's digest: the fetched one matches it, or not.
        {"required with its digest", "1002", "self", true, update, idle, {saved}, {}, true, "new package"},
        {"offered with its digest", "1003", "", true, update, idle, {saved}, {}, true, "new package"},
        {"required, another package fetched", "1002", "self", true, update, idle, {}, {url}, true, "other"},
        {"required, the download fails", "1002", "self", false, update, idle, {}, {url}, true, "new package"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::JavaHost::getInstance().clearCalls();
        // A package saved by an earlier row would otherwise still be there to be installed in this
        // one.
        std::filesystem::remove(saved);
        http_.clear();
        // In the row that is not served, the download is still tried: the request counts as a hit
        // and the dialog appears, but the box ends in the browser.
        if (c.served) http_.setFile("/pkg/hall.apk", "new package");
        MsgHelper::s_needUpdateGame = 1;
        MainMenuScene* menu = runStartScreen("");
        ASSERT_NE(menu, nullptr);
        // Starts with a comma because it is appended to the fields that the directory's answer
        // already has.
        std::string extra =
            ",\"ret_pkg_updateaddr\":\"" + url + "\",\"ret_pkg_addr_type\":\"" + c.addrType + "\"";
        // The digest of the new package is the only one that varies, and it is what the fetched
        // bytes are compared with. Announcing "other" while the server holds "new package" gives
        // the row where the download succeeds and the install is refused.
        if (c.announced)
            extra += ",\"pkg_update_type\":\"2\",\"inc_new_pkg_md5\":\"" +
                     peers::TestHttpServer::md5Hex(c.announced) + "\",\"inc_patch_pkg_md5\":\"" +
                     peers::TestHttpServer::md5Hex("patch") + "\",\"inc_orgin_pkg_md5\":\"" +
                     peers::TestHttpServer::md5Hex("old") +
                     "\",\"pkg_incupdate_addr\":\"http://127.0.0.1:1/p.patch\"";
        menu->onQueryAddressSuccess(directoryAnswer(c.code, extra));
        ASSERT_EQ(menu->getStatus(), MainMenuScene::kUpdateGame);
        MsgBoxUI* box = commonBox();
        ASSERT_NE(box, nullptr);
        const bool required = std::string(c.code) == "1002";
        EXPECT_EQ(box->getType(), required ? MsgBoxUI::kTypeUpdateOnly : MsgBoxUI::kTypeUpdate);
        EXPECT_EQ(box->getRichContent(), std::string("desc ") + c.code);
        // Searched for in two steps, so that the button is taken from the update panel and not
        // from another panel of the box's theme.
        eng::Node* cancel = NodeHelper::GetChildByNameRecursion(
            NodeHelper::GetChildByNameRecursion(box->getCurShowTheme(), "Panel_update"), "Button_cancel");
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->isVisible(), !required);

        box->pressButton(c.button);
        // Looked up before any further frame runs: the dialog must be there as soon as the button
        // is pressed, and a quick download could have closed it later.
        auto* dialog = dynamic_cast<UpdateResUI*>(menu->getChildByTag(MainMenuScene::kPackageDialogTag));
        EXPECT_EQ(dialog != nullptr, c.dialog);
        if (dialog) {
            EXPECT_EQ(dialog->getType(), UpdateResUI::UP_APK);
            EXPECT_EQ(dialog->getLocalZOrder(), StartUpdates::kDialogZOrder);
            EXPECT_EQ(dialog->getSwitchAnimType(), UIBase::kNone);
        }
        // Both conditions are needed. A declined box starts no download, so the updater is idle
        // from the start and only the status shows the end; after a download the updater and the
        // screen may finish in different frames.
        ASSERT_TRUE(pump([&] {
            return !GameUpdater::getInstance()->isRunning() &&
                   menu->getStatus() != MainMenuScene::kUpdateGame;
        }));
        // These frames pass no time; they only let pending work finish, so that the dialog is gone
        // when it is looked for below.
        runFrames(2, 0.f);
        EXPECT_EQ(menu->getStatus(), c.state);
        EXPECT_EQ(calledWith("installApk"), c.installed);
        EXPECT_EQ(calledWith("openUrl"), c.browsed);
        EXPECT_EQ(http_.hits("/pkg/hall.apk") > 0, c.dialog);
        EXPECT_EQ(menu->getChildByTag(MainMenuScene::kPackageDialogTag), nullptr);
        // Declining clears the mark that was set to 1 above; taking the update leaves it, whether
        // the install or the browser followed.
        EXPECT_EQ(MsgHelper::s_needUpdateGame, c.button == MsgBoxUI::kCancel ? 0 : 1);
        if (!c.installed.empty()) {
            EXPECT_EQ(roots_.read("apk/hall.apk"), "new package");
        }
        // Ends this row's screen, so the menu, box and dialog pointers must not be used past this
        // point.
        director()->reset();
    }
}

}  // namespace
