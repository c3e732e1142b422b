/*
 * Path-based file work on top of eng::FileUtils, with a few resource helpers beside it. Copies,
 * and moves that cannot rename, end in replaceWith(), which makes the folder before the bytes are
 * written. Relative paths for moves and for the clean-up list must pass IsSafeRelativePath()
 * before they are joined to the writable folder. The resource-name functions ask the device
 * manager for the pay type or channel and take the first variant that exists.
 */
#include "core/FileHelper.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdio>

#include "core/DeviceManager.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"
#include "engine/TextureCache.h"

namespace {

eng::FileUtils& files() {
    return eng::FileUtils::getInstance();
}

// Either output may be null and is then skipped. A digest buffer needs 16 bytes and a hex buffer
// 33, for 32 digits and the closing NUL. The high half of a byte comes first, so 0x3F is written
// as "3f" with the lower-case digits.
void md5Hex(const void* data, unsigned long length, unsigned char* digest, char* hex, const char* digits) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // A failed digest gives 16 zero bytes rather than an error, so callers get no other sign of
    // it.
    if (EVP_Digest(data, length, d, &n, EVP_md5(), nullptr) != 1 || n != 16) {
        n = 16;
        for (unsigned i = 0; i < 16; ++i) d[i] = 0;
    }
    for (unsigned i = 0; i < 16; ++i) {
        if (digest) digest[i] = d[i];
        if (hex) {
            hex[2 * i] = digits[d[i] >> 4];
            hex[2 * i + 1] = digits[d[i] & 0x0F];
        }
    }
    if (hex) hex[32] = '\0';
}

// Writes the bytes beside the destination and renames them over it.
bool replaceWith(const std::string& bytes, const std::string& to) {
    if (!FileHelper::CreateFolder(to)) return false;
    return files().writeFileAtomically(bytes, to);
}

}  // namespace

// True for whatever stat() finds, a plain file as well as a folder. CreateFolder() relies on this
// to return at once when the destination file is already there.
bool FileHelper::IsFolderExist(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Works on the parent of the path, one level per call. For "/a/b/c.txt" with only "/a" present,
// the inner call for "/a/b" finds "/a" and returns true, then this call makes "/a/b". The last
// part, "c.txt", is never made.
bool FileHelper::CreateFolder(const std::string& path) {
    if (IsFolderExist(path)) return true;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    std::string parent = path.substr(0, slash);
    if (IsFolderExist(parent)) return true;
    if (!CreateFolder(parent)) return false;
    // Another thread may make the same folder between the test and mkdir(), so a failed mkdir()
    // still counts as success if the folder is there now.
    return ::mkdir(parent.c_str(), 0700) == 0 || IsFolderExist(parent);
}

bool FileHelper::CreateFolderIfNotExist(const std::string& path) {
    return IsFolderExist(path) || CreateFolder(path);
}

bool FileHelper::RmFile(const std::string& path) {
    return files().removeFile(path);
}

bool FileHelper::CopyFile(const std::string& from, const std::string& to) {
    std::string source = files().fullPathForFilename(from);
    if (source.empty()) return false;
    std::string bytes = files().getDataFromFile(from);
    // An empty read of a non-empty file is a failed read, not an empty file.
    if (bytes.empty() && files().getFileSize(source) != 0) return false;
    return replaceWith(bytes, to);
}

bool FileHelper::MvFile(const std::string& from, const std::string& to, bool absolute) {
    std::string src = from;
    std::string dst = to;
    if (!absolute) {
        // Both paths are checked before anything is touched, so a bad destination leaves the
        // source in place.
        if (!IsSafeRelativePath(from) || !IsSafeRelativePath(to)) {
            Log::log(Log::kError, "[FileHelper] MvFile refused: %s -> %s", from.c_str(), to.c_str());
            return false;
        }
        std::string root = files().getWritablePath(true);
        if (root.empty()) {
            // No writable folder: a relative path would act in the working folder.
            Log::log(Log::kError, "[FileHelper] MvFile refused: no writable folder");
            return false;
        }
        src = root + from;
        dst = root + to;
    }
    // Comes before the rename, which cannot create missing folders.
    if (!CreateFolder(dst)) return false;
    if (files().renameFile(src, dst)) return true;
    // Another file system: the stored bytes as they are (no deciphering), then the source goes.
    std::string bytes;
    if (!files().readRawFile(src, bytes)) return false;
    if (!replaceWith(bytes, dst)) return false;
    // The source goes only after the destination has been replaced, so a failed read or write
    // never loses it. The result of the removal does not change the return value.
    RmFile(src);
    return true;
}

void FileHelper::CalcFileMd5(const void* data, unsigned long length, unsigned char* digest, char* hex) {
    md5Hex(data, length, digest, hex, "0123456789abcdef");
}

void FileHelper::CalcMd5Capital(const void* data, unsigned long length, unsigned char* digest, char* hex) {
    md5Hex(data, length, digest, hex, "0123456789ABCDEF");
}

// Goes from the most specific name to the most general. With base "logo", ext ".png", pay type 2
// and channel "abc" it tries "logo2_abc.png", then "logo2.png", and falls back to "logo0.png"
// without testing that it exists.
std::string FileHelper::GetResFileNameByChannelAndPayType(std::string base, std::string ext) {
    auto* dm = DM::DeviceManager::getInstance();
    std::string payType = std::to_string(dm->getPayType());
    std::string withChannel = base + payType + "_" + dm->getChannelId() + ext;
    if (files().isFileExist(withChannel)) return withChannel;
    std::string withPayType = base + payType + ext;
    if (files().isFileExist(withPayType)) return withPayType;
    return base + "0" + ext;
}

// The same idea without the pay type: "logo_abc.png" if it exists, otherwise "logo.png" untested.
std::string FileHelper::GetResFileNameByChannelAndPayType1(std::string base, std::string ext) {
    std::string withChannel = base + "_" + DM::DeviceManager::getInstance()->getChannelId() + ext;
    if (files().isFileExist(withChannel)) return withChannel;
    return base + ext;
}

// The callback does nothing because the call is made only to fill the texture cache. Empty names,
// such as blank lines of a list file, are skipped.
void FileHelper::LoadResAsync(const std::vector<std::string>& images) {
    for (const auto& name : images)
        if (!name.empty()) eng::TextureCache::getInstance()->addImageAsync(name, [](eng::Texture2D*) {});
}

void FileHelper::LoadResAsync(const std::string& listFile) {
    std::string text = files().getStringFromFile(listFile);
    StringHelper::Trim(text);
    LoadResAsync(StringHelper::Split(text, "\n"));
}

bool FileHelper::IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    // A NUL would cut the path short once it is passed on as a C string, so what was checked would
    // differ from what is used.
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
    if (path.size() >= 2 && path[1] == ':') return false;
    // Only a whole part equal to ".." is refused, so "a/../b" fails while "a..b" passes.
    for (const auto& part : StringHelper::Split(path, "/"))
        if (part == "..") return false;
    return true;
}

// Works in two passes: the whole list is checked first, and files are removed only once every
// entry has passed. Only the text before the first comma of a line is the path. True means the
// removals were attempted, not that each file existed or went.
bool FileHelper::RmFileByConfig() {
    std::string text = files().getStringFromFile(kRemoveList);
    StringHelper::Trim(text);
    std::vector<std::string> paths;
    for (const auto& line : StringHelper::Split(text, "\n")) {
        if (line.empty() || line[0] == '#') continue;
        std::string path = StringHelper::Split(line, ",")[0];
        if (!IsSafeRelativePath(path)) {
            Log::log(Log::kError, "[FileHelper] RmFileByConfig: refused entry %s", path.c_str());
            return false;
        }
        paths.push_back(path);
    }
    std::string root = files().getWritablePath(true);
    // With an empty root the listed paths would be taken relative to the working folder.
    if (root.empty()) {
        Log::log(Log::kError, "[FileHelper] RmFileByConfig refused: no writable folder");
        return false;
    }
    for (const auto& path : paths) RmFile(root + path);
    return true;
}
