// Fuzz target for the path checks of the resource downloader: archive entry names and MD5-list
// lines from the update server. The first byte picks the check; every name that passes must stay
// below the folder it is joined to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/AssetsDownloader.h"

namespace {

// Walks the name's parts below a root; false when it would leave the root or names it oddly.
bool staysBelowRoot(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        std::vector<AssetsDownloader::Md5Line> lines;
        if (AssetsDownloader::parseMd5List(text, lines)) {
            for (const auto& line : lines) {
                if (!staysBelowRoot(line.path) || line.md5.empty() || line.md5.find(' ') != std::string::npos)
                    std::abort();
                if (line.line != line.path + " " + line.md5) std::abort();
            }
        } else if (!lines.empty()) {
            std::abort();  // a refused list hands nothing out
        }
    } else if (AssetsDownloader::isSafeEntryName(text) && !staysBelowRoot(text)) {
        std::abort();
    }
    return 0;
}
