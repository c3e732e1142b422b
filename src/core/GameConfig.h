// The system-wide table of tuning values from "config/Config.csv" (key,value lines; "#" comments),
// read on first use and again when an update replaces the file. Every reader asks through a typed
// getter; the getters without a default enter a missing key with an empty value.
#pragma once

#include <ctime>
#include <map>
#include <string>

#include "engine/EventDispatcher.h"

class GameConfig {
public:
    static constexpr const char* kFileName = "config/Config.csv";

    static GameConfig* getInstance();
    ~GameConfig();

    bool hasKey(const std::string& key) const;
    std::string getValue(const std::string& key);
    std::string getValue(const std::string& key, const std::string& defaultValue) const;
    int getIntValue(const std::string& key);
    int getIntValue(const std::string& key, int defaultValue) const;
    long long getInt64Value(const std::string& key);
    long long getInt64Value(const std::string& key, long long defaultValue) const;
    double getDoubleValue(const std::string& key);
    double getDoubleValue(const std::string& key, double defaultValue);
    // "Y-M-D h:m:s" as local time (daylight saving off) in seconds since the epoch; 0 when missing.
    time_t getTimeValue(const std::string& key) const;
    void reloadCfg();

    // The key/value lines of a settings text, later keys replacing earlier ones.
    static std::map<std::string, std::string> parseCfg(const std::string& text);

private:
    GameConfig();
    void loadCfg();

    std::map<std::string, std::string> m_values;
    std::map<std::string, double> m_numbers;
    eng::ListenerId m_reloadListener = eng::kNoListener;
};
