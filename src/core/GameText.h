// The table of player-visible texts, keyed by name, read from "config/String_new.csv", its pay-type
// variant and, on an English device, the English files; later entries override earlier ones. It
// reloads when an update replaces a text file. Returned pointers stay valid for the whole run.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/EventDispatcher.h"

class GameText {
public:
    static constexpr const char* kBaseFile = "config/String_new.csv";

    static GameText* getInstance();
    virtual ~GameText();
    virtual bool init();

    // The text of the key, or "" (never null) when no file defines it.
    const char* getText(const char* key);
    void loadCfg();
    void loadCfg(const std::string& file);

    // The entries of one file's text in file order, escapes applied ("\n" becomes a line feed, then
    // "[appname]" the app's display name). Lines that are comments or do not match are left out.
    static std::vector<std::pair<std::string, std::string>> parseText(const std::string& bytes,
                                                                      const std::string& appName);

    // Forgets every entry (texts handed out earlier stay readable). Tests only.
    void resetForTest();

private:
    GameText();
    void put(const std::string& key, const std::string& text);

    std::map<std::string, const std::string*> m_table;
    std::deque<std::string> m_texts;  // every text ever stored; never shrinks, so pointers stay valid
    eng::ListenerId m_reloadListener = eng::kNoListener;
};
