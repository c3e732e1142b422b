/*
 * Gives a test its own folder and points the process-wide file utilities at it. Opening makes the
 * folder first and touches the shared utilities only once that has worked; closing resets them
 * before the folder goes. Paths passed to write, read and exists are appended to the stored folder
 * name, which ends in a slash and is empty while nothing is open.
 */
#include "support/TempRoots.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/FileUtils.h"

namespace eng::test {

bool TempRoots::open(const char* prefix) {
    return openOver(prefix, "");
}

bool TempRoots::openOver(const char* prefix, const std::string& resourceRoot) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable buffer that ends in a null byte.
    std::vector<char> tmpl(pattern.begin(), pattern.end());
    tmpl.push_back('\0');
    if (::mkdtemp(tmpl.data()) == nullptr) return false;
    dir_ = std::string(tmpl.data()) + "/";
    std::filesystem::create_directories(dir_ + "res/config");
    std::filesystem::create_directories(dir_ + "w");
    auto& files = FileUtils::getInstance();
    files.resetForTest();
    files.setResourceRoot(resourceRoot.empty() ? dir_ + "res/" : resourceRoot);
    files.setWritableRoot(dir_ + "w/");
    return true;
}

void TempRoots::close() {
    FileUtils::getInstance().resetForTest();
    // After a failed open, or on a second close, there is no folder to remove.
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
}

std::string TempRoots::write(const std::string& relative, const std::string& bytes) const {
    std::string path = dir_ + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    FileUtils::getInstance().purgeCachedEntries();
    return path;
}

std::string TempRoots::read(const std::string& relative) const {
    std::ifstream in(dir_ + relative, std::ios::binary);
    // A file that cannot be opened reads as an empty string; use exists to tell the two apart.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempRoots::exists(const std::string& relative) const {
    return std::filesystem::exists(dir_ + relative);
}

}  // namespace eng::test
