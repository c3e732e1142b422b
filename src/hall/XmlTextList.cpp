/*
 * Turns an XML text file into a scrolling list of name and value pairs. fileFor() picks the file
 * name, read() loads it and parse() yields plain entries, which fill() lays out as rich text.
 * Missing or malformed input ends as an empty entry list, not as an error.
 */
#include "hall/XmlTextList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

#include "core/FileHelper.h"
#include "core/ProcessSettings.h"
#include "core/Saturate.h"
#include "engine/FileUtils.h"
#include "engine/ui/ListView.h"
#include "hall/PagedList.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
constexpr int kDefaultFontSize = 24;

XmlTextList::Item itemOf(const tinyxml2::XMLElement* element) {
    XmlTextList::Item item;
    if (!element) return item;
    int size = 0;
    // A missing, non-numeric or non-positive size falls back to 24, so the text stays visible.
    if (element->QueryIntAttribute("fontSize", &size) != tinyxml2::XML_SUCCESS || size < 1)
        size = kDefaultFontSize;
    item.fontSize = size;
    int margin = 0;
    // The attribute is spelled "margonb" and is matched literally; under another spelling the
    // margin is 0. Negative values pass through here and are clamped in fill().
    if (element->QueryIntAttribute("margonb", &margin) != tinyxml2::XML_SUCCESS) margin = 0;
    item.margin = margin;
    if (const char* text = element->GetText()) item.text = text;
    return item;
}

const tinyxml2::XMLElement* lastChild(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* last = nullptr;
    for (auto* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) last = e;
    return last;
}
}  // namespace

// The children of the root are groups, whatever their names. Within a group the entries start at
// the first "content" element, and from there on each following sibling counts, whatever it is
// called. A group without "content" adds nothing.
std::vector<XmlTextList::Entry> XmlTextList::parse(const std::string& xml) {
    std::vector<Entry> entries;
    if (xml.empty()) return entries;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return entries;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return entries;
    for (auto* group = root->FirstChildElement(); group; group = group->NextSiblingElement()) {
        const tinyxml2::XMLElement* first = group->FirstChildElement("content");
        for (auto* e = first; e; e = e->NextSiblingElement()) {
            Entry entry;
            // The first "name" but the last "value" is taken, so of several values the final one
            // is shown. If either is absent, its half of the entry keeps the defaults of Item.
            entry.name = itemOf(e->FirstChildElement("name"));
            entry.value = itemOf(lastChild(e, "value"));
            entries.push_back(entry);
        }
    }
    return entries;
}

std::vector<XmlTextList::Entry> XmlTextList::read(const std::string& file) {
    auto& files = eng::FileUtils::getInstance();
    if (file.empty() || !files.isFileExist(file)) return {};
    return parse(files.getStringFromFile(file));
}

std::string XmlTextList::fileFor(const std::string& base, const std::string& buyuBase) {
    // UI type 5 uses its own base name; the helper then resolves the chosen base to a file name.
    return FileHelper::GetResFileNameByChannelAndPayType1(CurrentGameUiType == 5 ? buyuBase : base, ".xml");
}

void XmlTextList::fill(eng::Node* root, const std::vector<Entry>& entries) {
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(root, "Panel_content");
    auto* list = NodeHelper::find<eng::ui::ListView>(panel, "ListView_content");
    auto* model = NodeHelper::find<eng::ui::Widget>(panel, "Panel_default");
    // The code below uses list and model without further tests, so this is the one guard for a
    // layout that lacks them.
    if (!PagedList::useTemplate(list, model, 0)) return;
    const eng::Size cell = model->getContentSize();
    // A margin is a distance inside the list: 0 to the list's own height.
    const float most = std::max(0.f, list->getContentSize().height);
    const auto margin = [most](int m) { return std::clamp(static_cast<float>(m), 0.f, most); };
    const eng::Color3B white(255, 255, 255);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        list->pushBackDefaultItem();
        eng::ui::Widget* item = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
        if (!item) continue;
        item->setTag(static_cast<int>(i));
        // Texts are numbered in pairs across the list: entry 3 has value tag 6 and name tag 7.
        int valueTag = static_cast<int>(2 * i);
        RichTextUI* value = NodeHelper::getInstance()->quickCreateText(
            item, eng::Vec2(0, 0), entry.value.text, white, entry.value.fontSize, valueTag, cell.width);
        const float valueMargin = margin(entry.value.margin);
        float valueHeight = 0;
        if (value) {
            value->setTag(static_cast<int>(2 * i));
            value->setPosition(eng::Vec2(0, valueMargin));
            valueHeight = value->getContentSize().height;
        }
        // The row is stacked from the bottom up, with the value below and the name above it. For a
        // value margin of 10, a value 30 high and a name margin of 5, the name sits at 45. The sum
        // is formed in double and then clamped to the int range.
        const int y2 = core::clampedCast<int>(static_cast<double>(valueMargin) + valueHeight +
                                              static_cast<double>(margin(entry.name.margin)));
        int nameTag = static_cast<int>(2 * i + 1);
        RichTextUI* name = NodeHelper::getInstance()->quickCreateText(
            item, eng::Vec2(0, 0), entry.name.text, white, entry.name.fontSize, nameTag, cell.width);
        float nameHeight = 0;
        if (name) {
            name->setTag(static_cast<int>(2 * i + 1));
            name->setPosition(eng::Vec2(0, static_cast<float>(y2)));
            nameHeight = name->getContentSize().height;
        }
        // The template's own height is added on top as spacing: a name 24 high at 45 with a
        // template of 40 makes a row of 109. A text that could not be created counts as height 0.
        const int height = core::clampedCast<int>(static_cast<double>(y2) + nameHeight + cell.height);
        item->setContentSize(eng::Size(cell.width, static_cast<float>(height)));
    }
    // The heights were changed after the items had been added, so the list has to be laid out
    // again.
    list->refreshView();
}
