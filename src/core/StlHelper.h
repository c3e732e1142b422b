// Two small container helpers: the index of a name in a list, and the entries of a folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

class StlHelper {
public:
    // Index of the first element equal to name, -1 when none.
    static int GetIdxInVector(std::vector<std::string>& list, std::string name);
    // Appends prefix + entry name for every entry of the folder in the file system's order ("." and
    // ".." included) that the filter accepts (all when the filter is empty); nothing when the folder
    // cannot be opened.
    static void GetFilesInDirectory(std::vector<std::string>& out, const std::string& folder,
                                    std::string prefix, std::function<bool(const std::string&)> filter);
};
