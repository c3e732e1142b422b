// Fuzz target for the tables an update may replace: the CSV row reader every table shares (quotes,
// separators, line ends), the plug-in application settings and the MD5 list of the downloader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CsvTable.h"
#include "core/GameConfig.h"
#include "core/PluginLoader.h"
#include "net/AssetsDownloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t cells = 0;
    for (const auto& row : CsvTable::parse(text)) cells += row.size();
    (void)cells;
    GameConfig::parseCfg(text);
    PluginLoader::parseAppCfg(text);
    std::vector<AssetsDownloader::Md5Line> lines;
    if (AssetsDownloader::parseMd5List(text, lines))
        for (const auto& l : lines)
            if (!AssetsDownloader::isSafeEntryName(l.path)) __builtin_trap();  // a handed-out path is safe
    return 0;
}
