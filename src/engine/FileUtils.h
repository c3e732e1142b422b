// The engine's file utilities: the writable folder (a root plus the system's version sub-folder),
// the ordered search paths through which relative resource names resolve (with a cache of resolved
// names and a hook that tries a channel variant of each name first), whole-file reads through a data
// filter (the hook that deciphers enciphered resources), and plain folder and file operations.
// Reads, writes, existence checks, renames, removals and folder creation may be called from workers.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    // Returns the name to try before the plain one (e.g. with a channel suffix), or "" for none.
    using VariantLookup = std::function<std::string(const std::string& name)>;
    // Called on the bytes of every whole-file read (not on raw reads); may replace them.
    using DataFilter = std::function<void(const std::string& fullPath, std::string& bytes)>;

    static FileUtils& getInstance();

    // --- writable folder --------------------------------------------------------------------------
    // The root, ending with "/" (an empty root stays empty). The default root is "./writable/" under
    // the working directory until the runner or a test sets one.
    void setWritableRoot(const std::string& path);
    // Without the sub-folder: the root. With it: root + sub-folder + "/" (the root alone while the
    // sub-folder is empty, and "" while the root is empty).
    std::string getWritablePath(bool withSubFolder = false) const;
    void setWritableSubFolder(const std::string& name);
    std::string getWritableSubFolder() const;

    // --- resource lookup --------------------------------------------------------------------------
    // The folder relative search paths are taken from ("" = the working directory). Setting it
    // makes it the only search path and clears the cache.
    void setResourceRoot(const std::string& path);
    std::string getResourceRoot() const;

    // Entries are kept as given when absolute, else prefixed with the resource root; each ends with
    // "/". setSearchPaths keeps the resource root as the last entry when the list lacks it.
    std::vector<std::string> getSearchPaths() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);

    // An absolute name is returned as it is. A relative one is tried, through the variant hook first
    // (unless tryVariant is false, e.g. for checksums of the stored file), in each search path in
    // order; the first existing file or folder wins and is cached. "" when nothing exists (misses
    // are not cached, so a file that appears later is found).
    std::string fullPathForFilename(const std::string& name, bool tryVariant = true) const;
    // Call after files were added or moved in the search paths, or when the hook's answers change.
    void purgeCachedEntries();
    void setVariantLookup(VariantLookup lookup);  // clears the cache
    void setDataFilter(DataFilter filter);

    bool isFileExist(const std::string& name) const;       // relative names go through the lookup
    bool isDirectoryExist(const std::string& name) const;  // likewise
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    // --- reading ----------------------------------------------------------------------------------
    // The whole file (resolved as above) through the data filter; "" when missing or unreadable.
    std::string getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    // The stored bytes of a path as given: no lookup, no filter. False when it cannot be read.
    bool readRawFile(const std::string& path, std::string& out) const;
    long getFileSize(const std::string& path) const;  // -1 when missing

    // --- writing (paths as given) -----------------------------------------------------------------
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    bool writeDataToFile(const std::string& bytes, const std::string& fullPath) const;
    // Writes fullPath + ".tmp" in the same folder, flushes it, then renames it over fullPath; on any
    // failure the temporary file is removed and the old file is untouched.
    bool writeFileAtomically(const std::string& bytes, const std::string& fullPath) const;

    bool createDirectory(const std::string& path) const;  // with all missing parents; true if it exists
    bool removeFile(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;                            // with its contents
    bool renameFile(const std::string& oldPath, const std::string& newPath) const;  // replaces newPath
    // Full paths of the entries of a folder, sorted; folders end with "/". Empty when not a folder.
    std::vector<std::string> listFiles(const std::string& dirPath) const;

    // Back to the defaults (root, sub-folder, search paths, hooks, cache). Tests only.
    void resetForTest();

private:
    FileUtils();
    std::string normalizeFolder(const std::string& path) const;  // caller holds mutex_
    std::string resolveLocked(const std::string& name) const;    // caller holds mutex_
    std::string resolveInSearchPaths(const std::string& name) const;

    mutable std::mutex mutex_;
    std::string writableRoot_;
    std::string writableSubFolder_;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> cache_;
    VariantLookup variantLookup_;
    DataFilter dataFilter_;
};

}  // namespace eng
