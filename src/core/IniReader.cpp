/*
 * Reads values by scanning the text line by line on each call; nothing is cached. The file
 * variants load the text and pass it to the ByData variants, and the integer variants convert the
 * string result. Counts and section includes are built on the same lookups.
 */
#include "core/IniReader.h"

#include <cstdlib>
#include <set>

#include "core/StringHelper.h"
#include "engine/FileUtils.h"

namespace {
// Passed as the fallback to tell a missing key from a present one. A key with an empty value is
// present and reads as 0, not as the fallback.
constexpr const char* kMissing = "xxxxxx";

bool empty(const char* s) {
    return !s || !*s;
}
}  // namespace

std::string IniReader::getStringValueByData(const char* section, const char* key, const char* text,
                                            const char* fallback) {
    std::string fb = fallback ? fallback : "";
    if (!section || !key || !text) return fb;
    std::string header = std::string("[") + section + "]";
    // The sign belongs to the prefix, so "func1" does not match a "func10=" line; a blank before
    // the sign prevents a match too.
    std::string prefix = std::string(key) + "=";
    bool inSection = false;
    for (auto line : StringHelper::Split(text, "\n")) {
        StringHelper::Trim(line);
        if (!line.empty() && line[0] == ';') continue;
        if (!inSection) {
            if (line == header) inSection = true;
            continue;
        }
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::string value = line.substr(prefix.size());
            StringHelper::Trim(value);
            return value;
        }
        // The next section header ends the search, so a key found only further down gives the
        // fallback.
        if (!line.empty() && line[0] == '[') break;
    }
    return fb;
}

std::string IniReader::getStringValue(const char* section, const char* key, const char* file,
                                      const char* fallback) {
    std::string fb = fallback ? fallback : "";
    if (empty(section) || empty(key) || empty(file)) return fb;
    std::string text = eng::FileUtils::getInstance().getStringFromFile(file);
    if (text.empty()) return fb;
    StringHelper::Trim(text);
    return getStringValueByData(section, key, text.c_str(), fallback);
}

int IniReader::getIntValue(const char* section, const char* key, const char* file, int fallback) {
    std::string v = getStringValue(section, key, file, kMissing);
    if (v == kMissing) return fallback;
    return std::atoi(v.c_str());
}

int IniReader::getIntValueByData(const char* section, const char* key, const char* text, int fallback) {
    std::string v = getStringValueByData(section, key, text, kMissing);
    if (v == kMissing) return fallback;
    return std::atoi(v.c_str());
}

int IniReader::getCountByData(const char* section, const char* key, const std::string& text, bool* cut) {
    if (cut) *cut = false;
    const int count = getIntValueByData(section, key, text.c_str(), 0);
    if (count <= 0) return 0;
    // One more than the line breaks: a text with 9 breaks has 10 lines, so a count of 1000000
    // becomes 10 and bounds the callers' loops.
    long lines = 1;
    for (char c : text) lines += (c == '\n');
    if (count <= lines) return count;
    if (cut) *cut = true;
    return static_cast<int>(lines);
}

std::vector<std::string> IniReader::expandSectionIncludes(const std::string& text,
                                                          const std::string& section) {
    std::vector<std::string> order;
    std::set<std::string> seen;
    // An explicit stack instead of recursion: an include chain of any depth cannot exhaust it.
    std::vector<std::string> stack{section};
    while (!stack.empty()) {
        std::string name = stack.back();
        stack.pop_back();
        // Checked again when taken off the stack, because two sections may both have pushed the
        // same name before it was visited.
        if (!seen.insert(name).second) continue;
        order.push_back(name);
        const int count = getCountByData(name.c_str(), "funcCount", text);
        std::vector<std::string> included;
        for (int i = 0; i < count; ++i) {
            std::string inc =
                getStringValueByData(name.c_str(), ("func" + std::to_string(i)).c_str(), text.c_str(), "");
            if (!inc.empty() && !seen.count(inc)) included.push_back(inc);
        }
        // Pushed in reverse so that func0 is popped first. If A includes B and C, and B includes
        // D, the order is A, B, D, C.
        for (auto it = included.rbegin(); it != included.rend(); ++it) stack.push_back(*it);
    }
    return order;
}
