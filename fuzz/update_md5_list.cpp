// Fuzz target for the MD5 list of a resource update as the downloader reads it: the list archive
// ("MD5Code.txt" inside "MD5Code.txt.zip") unpacked with its size cap, then its lines. The first
// byte picks the form: the rest as the archive's bytes, or the rest as the list's text repeated past
// the cap. A list is read whole or refused; nothing above the cap is ever handed out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/AssetsDownloader.h"

namespace {

void checkLines(const std::string& text) {
    std::vector<AssetsDownloader::Md5Line> lines;
    const bool ok = AssetsDownloader::parseMd5List(text, lines);
    if (ok && text.size() > AssetsDownloader::kMaxMd5ListBytes) __builtin_trap();
    if (!ok && !lines.empty()) __builtin_trap();
    for (const auto& line : lines)
        if (!AssetsDownloader::isSafeEntryName(line.path) || line.line != line.path + " " + line.md5)
            __builtin_trap();
}

std::string archivePath() {
    static const std::string path = "/tmp/hc_fuzz_md5list_" + std::to_string(::getpid()) + ".zip";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        if (rest.empty()) return 0;
        std::string text;
        while (text.size() <= AssetsDownloader::kMaxMd5ListBytes) text += rest;
        checkLines(text);
        return 0;
    }
    FILE* file = std::fopen(archivePath().c_str(), "wb");
    if (!file) return 0;
    const bool written = std::fwrite(rest.data(), 1, rest.size(), file) == rest.size();
    std::fclose(file);
    if (!written) return 0;
    std::string text;
    if (AssetsDownloader::readZipEntry(archivePath(), AssetsDownloader::kMd5List, text,
                                       AssetsDownloader::kMaxMd5ListBytes)) {
        if (text.size() > AssetsDownloader::kMaxMd5ListBytes) __builtin_trap();
        checkLines(text);
    } else if (!text.empty()) {
        __builtin_trap();  // a refused archive hands nothing out
    }
    std::remove(archivePath().c_str());
    return 0;
}
