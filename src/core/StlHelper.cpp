/*
 * Two independent helpers without shared state: a linear search, and a folder listing that does
 * not descend into sub-folders.
 */
#include "core/StlHelper.h"

#include <dirent.h>

int StlHelper::GetIdxInVector(std::vector<std::string>& list, std::string name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

void StlHelper::GetFilesInDirectory(std::vector<std::string>& out, const std::string& folder,
                                    std::string prefix, std::function<bool(const std::string&)> filter) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = prefix + entry->d_name;
        // The filter is given the name with the prefix already in front, not the bare entry name.
        if (!filter || filter(name)) out.push_back(name);
    }
    ::closedir(dir);
}
