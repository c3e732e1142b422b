// The one reader of INI text used by every INI file of the system: "[section]" lines, "key=value"
// lines, ";" comments. Only the first occurrence of a section is read, and the first line of the
// section that starts with the key and "=" gives the value (trimmed). No inline comments, no quotes.
#pragma once

#include <string>
#include <vector>

class IniReader {
public:
    static std::string getStringValueByData(const char* section, const char* key, const char* text,
                                            const char* fallback);
    static std::string getStringValue(const char* section, const char* key, const char* file,
                                      const char* fallback);
    static int getIntValue(const char* section, const char* key, const char* file, int fallback);
    static int getIntValueByData(const char* section, const char* key, const char* text, int fallback);

    // A count of numbered entries ("count", "funcCount"): each entry needs a line of its own, so a
    // count beyond the lines of the text is cut to that number (and *cut set); below 0 is 0.
    static int getCountByData(const char* section, const char* key, const std::string& text,
                              bool* cut = nullptr);

    // The sections to apply for a section that includes further ones by "funcCount" and "func0",
    // "func1", ...: the section first, then each included one with its own includes, depth first.
    // A section already on the list is not applied again, so circular includes end.
    static std::vector<std::string> expandSectionIncludes(const std::string& text,
                                                          const std::string& section);
};
