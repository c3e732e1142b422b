// Fuzz target for the readers of configuration text: the settings table's CSV lines, the INI reader
// (values and section includes) and the text table's line format, all on the same input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/IniReader.h"
#include "core/StringHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    auto values = GameConfig::parseCfg(text);
    for (const auto& [key, value] : values) {
        StringHelper::IsMatching(std::atoi(value.c_str()), value);
        StringHelper::FormatTakes(value.c_str(), {FormatArg::Int64});
    }

    // The first line names the section and the key to look up in the rest.
    size_t nl = text.find('\n');
    std::string head = nl == std::string::npos ? text : text.substr(0, nl);
    std::string section = head.substr(0, head.find(' '));
    std::string key = head.find(' ') == std::string::npos ? "k" : head.substr(head.find(' ') + 1);
    IniReader::getStringValueByData(section.c_str(), key.c_str(), text.c_str(), "fb");
    IniReader::getIntValueByData(section.c_str(), key.c_str(), text.c_str(), -1);
    IniReader::expandSectionIncludes(text, section);

    for (const auto& [k, v] : GameText::parseText(text, "[appname]")) {
        StringHelper::GetUTF8StringSize(v);
        StringHelper::DealUTF8StringWithMaxLen(v, 12);
        StringHelper::CutUTF8(v, 15);
    }
    return 0;
}
