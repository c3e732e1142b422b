/*
 * Looks widgets up by name through a cache that lasts until setRoot; a number is first turned into
 * its name by the room's description.
 */
#include "games/banker/WidgetTable.h"

#include "ui/NodeHelper.h"

namespace banker {

void WidgetTable::setRoot(eng::Node* root) {
    m_root = root;
    m_named.clear();
}

eng::Node* WidgetTable::named(const char* name) const {
    // A null name cannot become a std::string key.
    if (!name) return nullptr;
    auto it = m_named.find(name);
    if (it != m_named.end()) return it->second;
    eng::Node* node = m_root ? NodeHelper::GetChildByNameRecursion(m_root, name) : nullptr;
    // A widget added to the tree after a failed look-up stays unseen until setRoot clears the kept
    // null.
    m_named.emplace(name, node);
    return node;
}

eng::Node* WidgetTable::node(int number) const {
    return named(m_desc.widgetName(number));
}

}  // namespace banker
