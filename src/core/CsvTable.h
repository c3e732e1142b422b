// The rows of the system's CSV tables, cut the way the settings table cuts its file: the whole text
// trimmed, lines at "\n" (one trailing carriage return dropped), empty lines and lines beginning with
// "#" skipped, every line cut at each ",", pieces taken as they are. The goods, pay-channel, plug-in,
// VIP and resource-version tables read through here.
#pragma once

#include <string>
#include <vector>

class CsvTable {
public:
    using Row = std::vector<std::string>;

    static std::vector<Row> parse(const std::string& text);
    // The file through the engine's file lookup (channel variant first); no rows when it is missing.
    static std::vector<Row> read(const std::string& file);
};
