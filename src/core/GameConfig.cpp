/*
 * Reads a key,value file into a string table and converts values when they are asked for. Only
 * doubles are cached after conversion, in a second map that has to be emptied together with the
 * first. An update event naming the file rebuilds both through reloadCfg(). The maps have no lock,
 * and even some getters write to them.
 */
#include "core/GameConfig.h"

#include <cstdio>
#include <cstdlib>

#include "core/ProcessSettings.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"

GameConfig* GameConfig::getInstance() {
    static GameConfig instance;
    return &instance;
}

GameConfig::GameConfig() {
    loadCfg();
    m_reloadListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "update_file_succ", [this](eng::EventCustom& event) {
            const auto* files = event.get<std::vector<std::string>>();
            if (!files || files->empty()) return;
            // Only the first name in the event is looked at, and a match anywhere in it is enough.
            if (files->front().find("Config.csv") != std::string::npos) reloadCfg();
        });
    // Process-wide: kept across the engine's test resets.
    eng::EventDispatcher::getInstance().keepOnReset(m_reloadListener);
}

GameConfig::~GameConfig() {
    eng::EventDispatcher::getInstance().removeEventListener(m_reloadListener);
}

// The line "speed,12,fast" stores "12" under "speed"; fields after the second are dropped. A line
// without a comma is ignored, while "speed," stores an empty value.
std::map<std::string, std::string> GameConfig::parseCfg(const std::string& text) {
    std::map<std::string, std::string> out;
    std::string all = text;
    StringHelper::Trim(all);
    for (const auto& line : StringHelper::Split(all, "\n")) {
        if (line.empty() || line[0] == '#') continue;
        if (line.find(',') == std::string::npos) continue;
        auto fields = StringHelper::Split(line, ",");
        out[fields[0]] = fields.size() > 1 ? fields[1] : std::string();
    }
    return out;
}

// Adds to the table without clearing it, so keys gone from the file disappear only through
// reloadCfg().
void GameConfig::loadCfg() {
    for (auto& [key, value] : parseCfg(eng::FileUtils::getInstance().getStringFromFile(kFileName)))
        m_values[key] = value;
    // A missing key or 0 passes true; a non-zero number passes false. It runs on every load, so a
    // reload also updates this default.
    setListViewClippingItemsDefault(getIntValue("disable_listview_clippingitems", 0) == 0);
}

void GameConfig::reloadCfg() {
    m_values.clear();
    // Reloaded numbers take effect: the cache of converted values goes with the old table.
    m_numbers.clear();
    loadCfg();
}

bool GameConfig::hasKey(const std::string& key) const {
    return m_values.count(key) != 0;
}

// The lookup inserts a missing key. From then on hasKey() is true for it, and the getters with a
// default find the empty value instead of returning their default.
std::string GameConfig::getValue(const std::string& key) {
    return m_values[key];
}

std::string GameConfig::getValue(const std::string& key, const std::string& defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

// Text that does not start with a number gives 0, the same as a missing key.
int GameConfig::getIntValue(const std::string& key) {
    return std::atoi(getValue(key).c_str());
}

int GameConfig::getIntValue(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : std::atoi(it->second.c_str());
}

long long GameConfig::getInt64Value(const std::string& key) {
    return std::atoll(getValue(key).c_str());
}

long long GameConfig::getInt64Value(const std::string& key, long long defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : std::atoll(it->second.c_str());
}

// Converts a key once and then answers from m_numbers, so a changed value shows only after
// reloadCfg() has emptied that map.
double GameConfig::getDoubleValue(const std::string& key) {
    auto it = m_numbers.find(key);
    if (it != m_numbers.end()) return it->second;
    double v = std::strtod(getValue(key).c_str(), nullptr);
    m_numbers[key] = v;
    return v;
}

// Tests the key first, so a missing one is neither entered nor cached.
double GameConfig::getDoubleValue(const std::string& key, double defaultValue) {
    return hasKey(key) ? getDoubleValue(key) : defaultValue;
}

time_t GameConfig::getTimeValue(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    // Fields that sscanf() does not reach stay 0, so a date without a time means midnight.
    int f[6] = {0, 0, 0, 0, 0, 0};
    std::sscanf(it->second.c_str(), "%d-%d-%d %d:%d:%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    // struct tm counts years from 1900 and months from 0: "2024-3-5" becomes year 124, month 2,
    // day 5.
    struct tm t = {};
    t.tm_year = f[0] - 1900;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    t.tm_isdst = -1;  // local time as the zone has it on that date, summer time included
    return std::mktime(&t);
}
