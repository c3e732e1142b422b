/*
 * Turns resource names into paths and reads, writes and lists files with POSIX calls and
 * std::filesystem. A read goes from the name through fullPathForFilename (cache, variant hook,
 * search paths) to readRawFile and then the data filter. One mutex guards the roots, search paths,
 * cache and hooks. It is not recursive, so code holding it calls only helpers that take no lock,
 * and both hooks are copied out and run after it is released. Every change to the search paths or
 * the variant hook clears the cache, since its entries record what the earlier setup found.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {

// stat follows symbolic links, so a link counts as its target and a dangling one as missing. st is
// filled in only when this returns true.
bool statPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool existsAny(const std::string& path) {
    struct stat st;
    return statPath(path, st);
}

bool isRegular(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool isDir(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

// Only builds the path, without creating the folder: from /home/app it gives
// "/home/app/writable/". If the working directory cannot be read, the relative form is used. The
// final slash matters because file names are appended directly.
std::string defaultWritableRoot() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return "writable/";
    return (cwd / "writable").string() + "/";
}

// write may accept fewer bytes than asked: if it takes 6 of 10, p moves on by 6 and the loop runs
// again with 4 left. Empty input succeeds without a write.
bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before anything was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    // Held by pointer and not deleted, so it still works for code that runs during static
    // destruction.
    static FileUtils* instance = new FileUtils();
    return *instance;
}

FileUtils::FileUtils() {
    resetForTest();
}

void FileUtils::resetForTest() {
    std::lock_guard<std::mutex> lock(mutex_);
    writableRoot_ = defaultWritableRoot();
    writableSubFolder_.clear();
    resourceRoot_.clear();
    // The root has just been emptied, so the single search path is "" and names resolve against
    // the working directory.
    searchPaths_.assign(1, resourceRoot_);
    cache_.clear();
    variantLookup_ = nullptr;
    dataFilter_ = nullptr;
}

// With root "res/", "img" becomes "res/img/", "/data" becomes "/data/" and "" becomes "res/". An
// empty result gets no slash, because "/" would mean the top of the file system.
std::string FileUtils::normalizeFolder(const std::string& path) const {
    std::string p = isAbsolutePath(path) ? path : resourceRoot_ + path;
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// --- writable folder ------------------------------------------------------------------------------

void FileUtils::setWritableRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writableRoot_ = path;
    if (!writableRoot_.empty() && writableRoot_.back() != '/') writableRoot_ += '/';
}

std::string FileUtils::getWritablePath(bool withSubFolder) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!withSubFolder || writableRoot_.empty() || writableSubFolder_.empty()) return writableRoot_;
    return writableRoot_ + writableSubFolder_ + "/";
}

void FileUtils::setWritableSubFolder(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // getWritablePath adds the slash itself, so "v2//" is stored as "v2", and "/" ends up as no
    // sub-folder.
    writableSubFolder_ = name;
    while (!writableSubFolder_.empty() && writableSubFolder_.back() == '/') writableSubFolder_.pop_back();
}

std::string FileUtils::getWritableSubFolder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writableSubFolder_;
}

// --- resource lookup ------------------------------------------------------------------------------

void FileUtils::setResourceRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = path;
    if (!resourceRoot_.empty() && resourceRoot_.back() != '/') resourceRoot_ += '/';
    // The old entries already have the previous root joined to them, so they cannot be carried
    // over.
    searchPaths_.assign(1, resourceRoot_);
    cache_.clear();
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(normalizeFolder(p));
    // An entry "" normalizes to the root itself, so a caller can list it to choose the root's
    // place in the order.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), resourceRoot_) == searchPaths_.end())
        searchPaths_.push_back(resourceRoot_);
    cache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string p = normalizeFolder(path);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
    cache_.clear();
}

// Takes no lock, so the caller must hold mutex_. Each entry is empty or ends with a slash, which
// is why plain joining is enough.
std::string FileUtils::resolveInSearchPaths(const std::string& name) const {
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (existsAny(candidate)) return candidate;
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& name, bool tryVariant) const {
    if (name.empty()) return {};
    // Existence is not checked here, so a non-empty result does not prove that the file is there.
    if (isAbsolutePath(name)) return name;
    // Plain-only lookups are cached apart from the variant-first ones.
    const std::string key = tryVariant ? name : std::string(1, '\0') + name;
    VariantLookup lookup;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(key);
        // A hit is not checked against the disk, so a file deleted since then still resolves until
        // the cache is cleared.
        if (it != cache_.end()) return it->second;
        if (tryVariant) lookup = variantLookup_;
    }
    // The hook runs unlocked: it may ask this object for other things.
    std::string variant = lookup ? lookup(name) : std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    std::string found;
    // The variant is tried in all search paths before the plain name. With paths p/ and q/, and
    // "a_x.png" as the variant of "a.png", q/a_x.png beats p/a.png.
    if (!variant.empty() && variant != name) {
        found = isAbsolutePath(variant) ? (existsAny(variant) ? variant : std::string())
                                        : resolveInSearchPaths(variant);
    }
    if (found.empty()) found = resolveInSearchPaths(name);
    // The key is the requested name even when the variant was found, so later calls skip the hook
    // as well.
    if (!found.empty()) cache_[key] = found;
    return found;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
}

void FileUtils::setVariantLookup(VariantLookup lookup) {
    std::lock_guard<std::mutex> lock(mutex_);
    variantLookup_ = std::move(lookup);
    cache_.clear();
}

void FileUtils::setDataFilter(DataFilter filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The cache holds paths and not file contents, so it stays valid under a new filter.
    dataFilter_ = std::move(filter);
}

bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty()) return false;
    // The lookup also accepts folders, so the kind is tested on the resolved path.
    return isRegular(fullPathForFilename(name));
}

bool FileUtils::isDirectoryExist(const std::string& name) const {
    if (name.empty()) return false;
    if (isAbsolutePath(name)) return isDir(name);
    std::string trimmed = name;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return isDir(fullPathForFilename(trimmed));
}

// --- reading --------------------------------------------------------------------------------------

bool FileUtils::readRawFile(const std::string& path, std::string& out) const {
    out.clear();
    // Turns away folders, which open would accept for reading, and pipes, where open could block.
    if (!isRegular(path)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // Drops a partial read, so a failure leaves out empty. An empty file also leaves it empty but
    // returns true.
    if (!ok) out.clear();
    return ok;
}

std::string FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    std::string bytes;
    if (path.empty() || !readRawFile(path, bytes)) return {};
    DataFilter filter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        filter = dataFilter_;
    }
    // The filter receives the resolved path, which may be the variant's, and also runs for an
    // empty file.
    if (filter) filter(path, bytes);
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    return getDataFromFile(name);
}

// Gives the stored size of the resolved file, which can differ from the length of
// getDataFromFile's result when the filter changes the bytes. Folders give -1.
long FileUtils::getFileSize(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    struct stat st;
    if (!statPath(full, st) || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

// --- writing --------------------------------------------------------------------------------------

bool FileUtils::writeDataToFile(const std::string& bytes, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    // Truncation happens at open, so a later failure has already lost the old content;
    // writeFileAtomically keeps it. Parent folders are not created.
    int fd = ::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    // Some file systems report a delayed write error only at close, so its result counts too.
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeDataToFile(text, fullPath);
}

bool FileUtils::writeFileAtomically(const std::string& bytes, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    const std::string tmp = fullPath + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data is flushed before the rename, so that the final name is not given to content still
    // waiting to be written. A failed write skips the flush.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    // Both names are in one folder, so rename swaps the file in a single step and a reader opens
    // either the old or the new one.
    if (ok) ok = ::rename(tmp.c_str(), fullPath.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (isDir(path)) return true;
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    // The final check decides, not ec, so a folder made meanwhile by another thread counts as
    // success, while a regular file at that path gives false.
    return isDir(path);
}

bool FileUtils::removeFile(const std::string& path) const {
    if (path.empty()) return false;
    // remove also deletes an empty folder; a missing path gives false.
    return ::remove(path.c_str()) == 0;
}

bool FileUtils::removeDirectory(const std::string& path) const {
    if (!isDir(path)) return false;
    std::error_code ec;
    fs::remove_all(fs::path(path), ec);
    return !ec && !existsAny(path);
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) const {
    if (oldPath.empty() || newPath.empty()) return false;
    // rename works only within one file system, so a move to another mount fails.
    return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> out;
    std::string dir = isAbsolutePath(dirPath) ? dirPath : fullPathForFilename(dirPath);
    if (!isDir(dir)) return out;
    if (dir.back() != '/') dir += '/';
    std::error_code ec;
    // The error_code forms do not throw; an error while listing ends the loop and the entries
    // gathered so far are returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string full = dir + it->path().filename().string();
        if (isDir(full)) full += '/';
        out.push_back(std::move(full));
    }
    // The iterator's order is unspecified. The slash on folders takes part in the sort, so "a.txt"
    // comes before "a/".
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace eng
