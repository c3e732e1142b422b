// Fuzz target for the hall's XML text lists (activities, announcement): groups, "content" entries
// and their name and value items with font sizes and margins, at any nesting and size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hall/XmlTextList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    for (const XmlTextList::Entry& entry : XmlTextList::parse(xml)) {
        if (entry.name.fontSize < 1 || entry.value.fontSize < 1) __builtin_trap();
    }
    return 0;
}
