/*
 * Keeps the settings in memory as a map of text keys to text values, read from the JSON file on
 * first use and rewritten as a whole after a change. Each public method that touches the map takes
 * mutex_ first; the Locked helpers expect it to be held and don't take it themselves, since one
 * thread can't lock a std::mutex twice. Getters fetch text through lookupLocked and parse it where
 * needed, and setters hand text to setRawLocked. dirty_ marks changes that have not reached the
 * disk, so a failed write can be tried again.
 */
#include "engine/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/FileUtils.h"
#include "engine/JsonRead.h"

namespace eng {
namespace {

// Succeeds only when strtoll uses the whole text: "42" gives 42, while "42px" and "4.5" give false
// and leave out untouched.
bool parseInt64(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    // strtoll reports overflow through errno and doesn't clear it on success, so a stale error
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    out = static_cast<int64_t>(v);
    return true;
}

bool parseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return false;
    // strtod may set ERANGE for underflow too. Overflow such as "1e999" comes back infinite and is
    // refused, while a tiny value such as "1e-320" is kept.
    if (errno == ERANGE && std::isinf(v)) return false;
    out = v;
    return true;
}

std::string formatDouble(double v, int digits) {
    char buf[64];
    // With 17 digits the longest result has 24 characters, as in "-1.2345678901234567e-308", so
    // buf has room to spare.
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

}  // namespace

UserDefault& UserDefault::getInstance() {
    // Created on the first call and never deleted, so code that runs during static destruction can
    // still use it.
    static UserDefault* instance = new UserDefault();
    return *instance;
}

void UserDefault::ensureLoadedLocked() {
    // The store follows the writable root: when the runner or a test moves the root, the settings
    // are those of the file under the new root.
    if (!loaded_ || path_ != FileUtils::getInstance().getWritablePath(false) + kFileName) loadLocked();
}

void UserDefault::loadLocked() {
    // Set before the read, so a missing or damaged file also counts as loaded and isn't read again
    // on each call.
    loaded_ = true;
    dirty_ = false;
    values_.clear();
    path_ = FileUtils::getInstance().getWritablePath(false) + kFileName;
    std::string text;
    if (!FileUtils::getInstance().readRawFile(path_, text)) return;
    rapidjson::Document doc;
    if (!json::parse(doc, text, json::kFileBounds) || !doc.IsObject()) return;  // damaged: start empty
    // Indexed walk: the member iterators' comparison operators are ambiguous under C++20.
    const auto first = doc.MemberBegin();
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto& m = *(first + i);
        // A write rebuilds the file from values_ alone, so a member skipped here is gone after the
        // next write. When a name occurs twice, the later string wins.
        if (!m.value.IsString()) continue;
        values_[std::string(m.name.GetString(), m.name.GetStringLength())] =
            std::string(m.value.GetString(), m.value.GetStringLength());
    }
}

bool UserDefault::writeLocked() {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buf);
    writer.StartObject();
    for (const auto& [k, v] : values_) {
        // Passing the lengths keeps a key or value whole even with a zero byte inside.
        writer.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
        writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
    }
    writer.EndObject();
    std::string text(buf.GetString(), buf.GetSize());
    text += '\n';
    auto& fu = FileUtils::getInstance();
    auto slash = path_.rfind('/');
    // A bare file name, or a file directly under "/", has no folder to create.
    if (slash != std::string::npos && slash > 0) fu.createDirectory(path_.substr(0, slash));
    bool ok = fu.writeFileAtomically(text, path_);
    // Stays set after a failure, so flush or the next set writes again.
    if (ok) dirty_ = false;
    return ok;
}

bool UserDefault::lookupLocked(const std::string& key, std::string& out) {
    ensureLoadedLocked();
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    out = it->second;
    return true;
}

void UserDefault::setRawLocked(const std::string& key, std::string value) {
    ensureLoadedLocked();
    auto it = values_.find(key);
    // Setting an equal value costs no write, unless an earlier write failed: then even the same
    // value tries the disk again.
    if (it != values_.end() && it->second == value && !dirty_) return;
    values_[key] = std::move(value);
    dirty_ = true;
    // The setters return nothing, so a failure here shows only through dirty_ and a later flush.
    writeLocked();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    if (!lookupLocked(key, v)) return defaultValue;
    // Only the exact words that setBoolForKey stores count; "1" or "True" gives the default.
    if (v == "true") return true;
    if (v == "false") return false;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    int64_t n;
    if (!lookupLocked(key, v) || !parseInt64(v, n)) return defaultValue;
    // A number stored by setInt64ForKey may not fit: with a 32-bit int, 3000000000 gives the
    // default here, while getInt64ForKey returns it.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(n);
}

int64_t UserDefault::getInt64ForKey(const std::string& key, int64_t defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    int64_t n;
    if (!lookupLocked(key, v) || !parseInt64(v, n)) return defaultValue;
    return n;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    double d;
    if (!lookupLocked(key, v) || !parseDouble(v, d)) return defaultValue;
    // A finite double beyond the float range, such as 1e39, must not reach the cast, where the
    // behaviour would be undefined. Infinity and NaN pass, since a float can hold them.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(d);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    double d;
    if (!lookupLocked(key, v) || !parseDouble(v, d)) return defaultValue;
    return d;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    if (!lookupLocked(key, v)) return defaultValue;
    return v;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setRawLocked(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setRawLocked(key, std::to_string(value));
}

void UserDefault::setInt64ForKey(const std::string& key, int64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setRawLocked(key, std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nine significant digits bring any finite float back unchanged; fewer could read back as a
    // neighbouring value.
    setRawLocked(key, formatDouble(value, 9));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A double needs 17 significant digits for the same round trip.
    setRawLocked(key, formatDouble(value, 17));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setRawLocked(key, value);
}

bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    return values_.count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    if (values_.erase(key) == 0) return;
    dirty_ = true;
    writeLocked();
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    return !dirty_ || writeLocked();
}

std::string UserDefault::getFilePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    return path_;
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
}

void UserDefault::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Built from the current root, because path_ may still be empty or name the file under an
    // earlier root.
    std::string path = FileUtils::getInstance().getWritablePath(false) + kFileName;
    FileUtils::getInstance().removeFile(path);
    FileUtils::getInstance().removeFile(path + ".tmp");
    values_.clear();
    dirty_ = false;
    // Makes the next call go through loadLocked, which also sets path_ again.
    loaded_ = false;
}

}  // namespace eng
