#include "core/CsvTable.h"

#include "core/StringHelper.h"
#include "engine/FileUtils.h"

std::vector<CsvTable::Row> CsvTable::parse(const std::string& text) {
    std::vector<Row> rows;
    std::string all = text;
    StringHelper::Trim(all);
    if (all.empty()) return rows;
    for (const auto& line : StringHelper::Split(all, "\n")) {
        if (line.empty() || line[0] == '#') continue;
        rows.push_back(StringHelper::Split(line, ","));
    }
    return rows;
}

std::vector<CsvTable::Row> CsvTable::read(const std::string& file) {
    return parse(eng::FileUtils::getInstance().getStringFromFile(file));
}
