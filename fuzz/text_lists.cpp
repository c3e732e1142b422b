// Fuzz target for the hall's XML text lists (activities, announcement): groups, "content" entries
// and their name and value items with font sizes and margins, at any nesting and size, parsed and
// then filled into a list as the dialogs do (each item's text decoded as mark-up and laid out).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "hall/XmlTextList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const std::vector<XmlTextList::Entry> entries = XmlTextList::parse(xml);
    for (const XmlTextList::Entry& entry : entries) {
        if (entry.name.fontSize < 1 || entry.value.fontSize < 1) __builtin_trap();
    }
    // The dialog's frame: "Panel_content" with the list and its cell template.
    eng::RefPtr<eng::ui::Layout> root(eng::ui::Layout::create());
    auto* panel = eng::ui::Layout::create();
    panel->setName("Panel_content");
    auto* list = eng::ui::ListView::create();
    list->setName("ListView_content");
    list->setContentSize(eng::Size(560, 700));
    auto* cell = eng::ui::Layout::create();
    cell->setName("Panel_default");
    cell->setContentSize(eng::Size(560, 40));
    panel->addChild(list);
    panel->addChild(cell);
    root->addChild(panel);
    XmlTextList::fill(root.get(), entries);
    if (list->getItems().size() != entries.size()) __builtin_trap();
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
