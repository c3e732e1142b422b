// The hall's scrolling lists of titled text blocks read from an XML file (activities, the
// announcement). The file: a root element whose child elements are groups; in a group the first
// element named "content" and every element after it (whatever its name) is one entry; in an entry
// the first "name" child and the last "value" child each carry "fontSize" and "margonb" and a text.
// A font size that is missing or below 1 is 24, a missing margin 0. Each entry becomes one cell of
// the list: the value text at the bottom, the name text above it.
#pragma once

#include <string>
#include <vector>

namespace eng {
class Node;
}

class XmlTextList {
public:
    struct Item {
        int fontSize = 24;
        int margin = 0;
        std::string text;
    };
    struct Entry {
        Item name;
        Item value;
    };

    // The entries of an XML text (none when it does not parse).
    static std::vector<Entry> parse(const std::string& xml);
    // The entries of the file through the engine's file lookup (none when missing).
    static std::vector<Entry> read(const std::string& file);
    // The file's variant for the current channel and pay type: base + ".xml", or buyuBase + ".xml"
    // in the fishing-hall build (UI type 5 in force).
    static std::string fileFor(const std::string& base, const std::string& buyuBase);

    // Fills "ListView_content" of "Panel_content" under root: "Panel_default" becomes the item
    // model, one cell per entry, tagged from 0, the value text tagged 2i and the name text 2i + 1.
    static void fill(eng::Node* root, const std::vector<Entry>& entries);
};
