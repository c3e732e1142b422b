// File helpers of the writable folder: folder creation, copies and moves (replacing the destination
// atomically), removal, MD5 digests in hex, the pay-type and channel variants of resource names,
// background preloading of pictures, and the start-up clean-up listed in "config/RmList.csv".
// The folder, move and digest functions keep no shared state and may run on download workers.
#pragma once

#include <string>
#include <vector>

class FileHelper {
public:
    static constexpr const char* kRemoveList = "config/RmList.csv";

    static bool IsFolderExist(const std::string& path);
    // Makes sure the folder part of the path (everything before its last "/") exists, parents first,
    // with mode 0700. False for a path without "/" or whose only "/" is the first character.
    static bool CreateFolder(const std::string& path);
    static bool CreateFolderIfNotExist(const std::string& path);
    static bool RmFile(const std::string& path);
    // Reads the source through the file lookup and replaces the destination with its bytes (written
    // beside it first, then renamed over it). An unreadable source leaves the destination as it was.
    static bool CopyFile(const std::string& from, const std::string& to);
    // Renames, or copies the stored bytes and removes the source. With absolute false both paths are
    // relative to the versioned writable folder and must stay inside it.
    static bool MvFile(const std::string& from, const std::string& to, bool absolute);
    static void CalcFileMd5(const void* data, unsigned long length, unsigned char* digest, char* hex);
    static void CalcMd5Capital(const void* data, unsigned long length, unsigned char* digest, char* hex);
    static std::string GetResFileNameByChannelAndPayType(std::string base, std::string ext);
    static std::string GetResFileNameByChannelAndPayType1(std::string base, std::string ext);
    static void LoadResAsync(const std::vector<std::string>& images);
    static void LoadResAsync(const std::string& listFile);
    // Removes every file the remove list names under the versioned writable folder. A list naming a
    // path that could leave that folder removes nothing. False when nothing was attempted for that.
    static bool RmFileByConfig();

    // A relative path that stays below the folder it is joined to: not empty, not absolute, no "..",
    // backslash, drive letter or NUL.
    static bool IsSafeRelativePath(const std::string& path);
};
