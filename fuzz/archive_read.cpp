// Fuzz target for reading the packaged resource archive: the input is the archive's bytes, unpacked
// by start-up's unpacking step into a temporary writable folder. Damaged, truncated and hostile
// archives must fail or unpack below "ori_res/" only, never write elsewhere.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppDelegate.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

namespace fs = std::filesystem;

const std::string& root() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/hc_fuzz_archive_XXXXXX";
        if (!mkdtemp(tmpl)) __builtin_trap();
        std::string d = std::string(tmpl) + "/";
        fs::create_directories(d + "res");
        fs::create_directories(d + "w");
        auto& files = eng::FileUtils::getInstance();
        files.setResourceRoot(d + "res/");
        files.setWritableRoot(d + "w/");
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = root();
    {
        std::ofstream out(dir + "res/" + AppDelegate::kArchiveName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::FileUtils::getInstance().purgeCachedEntries();
    eng::UserDefault::getInstance().setBoolForKey(AppDelegate::kUnzippedKey, false);
    AppDelegate::upzipData();
    // Whatever happened, the temporary folder holds only the archive, the settings and "ori_res/".
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != "res" && entry.path().filename() != "w") __builtin_trap();
    for (const auto& entry : fs::directory_iterator(dir + "w"))
        if (entry.path().filename() != "ori_res" && !entry.is_regular_file()) __builtin_trap();
    std::error_code ec;
    fs::remove_all(dir + "w/ori_res", ec);
    return 0;
}
