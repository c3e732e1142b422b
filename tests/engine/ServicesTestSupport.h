// Small helpers for the engine-services tests: a temporary folder removed at the end of a test and
// whole-file helpers that bypass the engine.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace svc_test {

// Gives a test its own folder on disk: the constructor makes a uniquely named directory under the
// system temp path, and the destructor removes it with everything inside. The free functions use
// plain streams and stat on full paths, so a test can prepare or check files without the engine
// taking part.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hc-engine-XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern itself; if it fails, path_ stays empty
        // and the destructor deletes nothing.
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }  // ends with "/"
    std::string operator/(const std::string& rel) const { return path_ + rel; }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    // The parent folders must come first, because ofstream creates a file but not its folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace svc_test
