// Fuzz target for the XML files a resource update may replace: the card games' rules ("title" and
// "content" entries of each section) and the service contacts ("name" and "value" of each entry),
// both read with TinyXML-2 on the same input. Inputs reach the reader's nesting limit and the
// sizes of large files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "games/table/TableDialogs.h"
#include "lobby/InfoDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Every text read is a part of the input, so neither reader yields more bytes than it got.
    size_t rules = 0;
    for (const auto& section : ZJHelperUI::readSections(text)) {
        rules += section.title.size();
        for (const auto& line : section.contents) rules += line.size();
        if (section.titleFontSize <= 0) __builtin_trap();  // a missing or bad size falls back to 24
    }
    size_t contacts = 0;
    for (const auto& [name, value] : ServiceUI::readContacts(text)) contacts += name.size() + value.size();
    if (rules > size || contacts > size) __builtin_trap();
    return 0;
}
