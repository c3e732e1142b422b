/*
 * Finds nodes below a given node by name or by path, and reads layout files.
 */
#include "lobby/LobbyNodes.h"

#include "core/StringHelper.h"
#include "engine/Node.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

namespace lobby {

// The start node itself is not compared, only its descendants.
eng::Node* findByName(eng::Node* node, const std::string& name) {
    if (!node) return nullptr;
    for (eng::Node* child : node->getChildren()) {
        if (child->getName() == name) return child;
        if (eng::Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

eng::Node* findByPath(eng::Node* node, const std::string& path) {
    eng::Node* at = node;
    for (const std::string& segment : StringHelper::Split(path, "/")) {
        if (!at) return nullptr;
        if (segment.empty()) continue;
        if (segment.rfind("..", 0) == 0)
            at = findByName(at, segment.substr(2));
        else
            at = at->getChildByName(segment);
    }
    // A path without usable segments, such as "" or "/", never leaves the start node and gives
    // null. For "..list/row", list may be at any depth but row must be its direct child.
    return at == node ? nullptr : at;
}

eng::ui::Widget* loadLayout(const std::string& file) {
    return eng::ui::LayoutReader::getInstance()->widgetFromFile(file);
}

}  // namespace lobby
