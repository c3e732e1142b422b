/*
 * Builds the text table by loading files from general to specific, each passing through
 * parseText() and then put(), where the last text for a key wins. The strings live in a deque and
 * the table holds pointers into it, so getText() can hand out plain C pointers that outlast a
 * reload. A reload lays the files over the existing table, so a key dropped from them keeps its
 * last text.
 */
#include "core/GameText.h"

#include <regex.h>

#include "core/DeviceManager.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"
#include "platform/JavaHost.h"

namespace {
// Group 1 is the key, group 2 the text up to the last quote, which must end the line. Quotes
// inside need no escaping: greeting,"Say "hi"" gives Say "hi".
constexpr const char* kLinePattern = "([a-z A-Z 0-9 _]+),\"(.*)\"$";
}

GameText* GameText::getInstance() {
    static GameText instance;
    return &instance;
}

GameText::GameText() {
    m_reloadListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "update_file_succ", [this](eng::EventCustom& event) {
            const auto* files = event.get<std::vector<std::string>>();
            if (!files || files->empty()) return;
            // One changed text file reloads the whole set, since reading it alone could override
            // entries of the more specific files.
            if (files->front().find("String") != std::string::npos) loadCfg();
        });
    // Process-wide: kept across the engine's test resets.
    eng::EventDispatcher::getInstance().keepOnReset(m_reloadListener);
    // A virtual call from a constructor does not reach an override in a derived class, so this
    // runs GameText::init().
    init();
}

GameText::~GameText() {
    eng::EventDispatcher::getInstance().removeEventListener(m_reloadListener);
}

bool GameText::init() {
    loadCfg();
    return true;
}

// After a reload a pointer obtained earlier still shows the old text; callers must ask again to
// see the new one.
const char* GameText::getText(const char* key) {
    static const char kEmpty[] = "";
    if (!key) return kEmpty;
    auto it = m_table.find(key);
    return it == m_table.end() ? kEmpty : it->second->c_str();
}

// The order decides which text wins. With pay type 3 on an English device it is "String_new.csv",
// "String_new3.csv", "String_new_en.csv", then "String_new_en3.csv".
void GameText::loadCfg() {
    auto& files = eng::FileUtils::getInstance();
    std::string payType = std::to_string(DM::DeviceManager::getInstance()->getPayType());
    loadCfg(kBaseFile);
    std::string payFile = "config/String_new" + payType + ".csv";
    if (files.isFileExist(payFile)) loadCfg(payFile);
    if (platform::JavaHost::getInstance().getLanguage() == "en") {
        loadCfg("config/String_new_en.csv");
        std::string enPayFile = "config/String_new_en" + payType + ".csv";
        if (files.isFileExist(enPayFile)) loadCfg(enPayFile);
    }
}

void GameText::loadCfg(const std::string& file) {
    std::string bytes = eng::FileUtils::getInstance().getDataFromFile(file);
    // An unreadable or empty file leaves the entries already loaded as they were.
    if (bytes.empty()) return;
    for (auto& [key, text] : parseText(bytes, DM::DeviceManager::getInstance()->getAppName())) put(key, text);
}

std::vector<std::pair<std::string, std::string>> GameText::parseText(const std::string& bytes,
                                                                     const std::string& appName) {
    std::vector<std::pair<std::string, std::string>> out;
    regex_t re;
    if (::regcomp(&re, kLinePattern, REG_EXTENDED | REG_NEWLINE) != 0) return out;
    std::string all = bytes;
    StringHelper::Trim(all);
    for (const auto& line : StringHelper::Split(all, "\n")) {
        if (line.empty() || line[0] == '#') continue;
        // A NUL inside a line ends what the expression sees, as it does for the C library.
        regmatch_t m[3];
        if (::regexec(&re, line.c_str(), 3, m, 0) != 0) continue;
        if (m[1].rm_so < 0 || m[2].rm_so < 0) continue;
        std::string key =
            line.substr(static_cast<size_t>(m[1].rm_so), static_cast<size_t>(m[1].rm_eo - m[1].rm_so));
        std::string text =
            line.substr(static_cast<size_t>(m[2].rm_so), static_cast<size_t>(m[2].rm_eo - m[2].rm_so));
        // Line feeds are replaced before the app name goes in, so a backslash and n within the
        // name itself stay as they are.
        StringHelper::Replace(text, "\\n", "\n");
        StringHelper::Replace(text, "[appname]", appName);
        out.emplace_back(std::move(key), std::move(text));
    }
    ::regfree(&re);
    return out;
}

// A text equal to the key's current one is not stored again, which limits growth over reloads. A
// changed text is appended and the old one kept; adding at the end of a deque does not move its
// elements, so the stored pointers hold.
void GameText::put(const std::string& key, const std::string& text) {
    auto it = m_table.find(key);
    if (it != m_table.end() && *it->second == text) return;
    m_texts.push_back(text);
    m_table[key] = &m_texts.back();
}

void GameText::resetForTest() {
    m_table.clear();
}
