// The stored user settings: typed values under text keys, kept in one JSON file under the current
// writable root ("UserDefault.json") so they survive a restart. Every set writes the file at once,
// atomically (a temporary file in the same folder renamed over the old one); a missing, truncated or
// corrupt file reads as no settings at all. Values are stored as text; a value that does not read
// as the asked type gives the default.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace eng {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.json";

    static UserDefault& getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    int64_t getInt64ForKey(const std::string& key, int64_t defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setInt64ForKey(const std::string& key, int64_t value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Writes the file when something changed since the last successful write. False on failure.
    bool flush();

    // The file in use: the current writable root plus kFileName. When the root has moved since the
    // file was read, the next call reads the file under the new root.
    std::string getFilePath();

    // Test hooks. reload: forget the values in memory and read the file of the current writable root
    // again, as a new process would. reset: forget the values and delete the file (a fresh install).
    void reload();
    void reset();

private:
    UserDefault() = default;
    void ensureLoadedLocked();
    void loadLocked();
    bool writeLocked();
    void setRawLocked(const std::string& key, std::string value);
    bool lookupLocked(const std::string& key, std::string& out);

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::string path_;
    std::map<std::string, std::string> values_;
};

}  // namespace eng
