// Widget lookups and layout loading of the lobby's screens: a name anywhere below a node (depth
// first in child order), a "/"-separated path whose ".."-prefixed segments are searched at any depth
// and whose plain segments are direct children, and a layout file read into its root widget.
#pragma once

#include <string>

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng

namespace lobby {
eng::Node* findByName(eng::Node* node, const std::string& name);
eng::Node* findByPath(eng::Node* node, const std::string& path);
template <class T>
T* find(eng::Node* node, const std::string& name) {
    return dynamic_cast<T*>(findByName(node, name));
}
// The root widget of a layout file (null when it cannot be read).
eng::ui::Widget* loadLayout(const std::string& file);
}  // namespace lobby
