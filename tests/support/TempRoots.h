// A fresh temporary folder per test that serves as the file utilities' resource root ("res/", with
// an empty "res/config/") and writable root ("w/"), removed again at the end. Fixtures own one and
// call open() in SetUp and close() in TearDown; write/read/exists take paths below the folder.
#pragma once

#include <string>

namespace eng::test {

class TempRoots {
public:
    // Makes the folder under /tmp with the given prefix, resets the file utilities and points their
    // resource and writable roots into it. False when the folder cannot be made.
    bool open(const char* prefix);
    // As open, but the resource root is the given folder (the project's own resources, say) and
    // only the writable root ("w/") is fresh.
    bool openOver(const char* prefix, const std::string& resourceRoot);
    // Resets the file utilities and removes the folder.
    void close();

    // Writes a file below the folder (making its parents) and purges the file lookup cache.
    std::string write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

}  // namespace eng::test
