// The one way a room reaches a widget of its layout: by its layout name, or by the number its code
// uses for it in the room's table (RoomDescription::widgets). Every look-up walks the tree once and is kept,
// a missing widget too (as null).
//
//   banker::WidgetTable w{desc};
//   w.setRoot(root);
//   w.node(2);                                  // "Label_minecoin" in the shark room
//   w.as<eng::ui::Button>("Button_back");
#pragma once

#include <map>
#include <string>

#include "games/banker/RoomDescription.h"

namespace eng {
class Node;
}

namespace banker {

class WidgetTable {
public:
    explicit WidgetTable(const RoomDescription& desc) : m_desc(desc) {}

    // The layout the names are looked up in (forgets what was kept).
    void setRoot(eng::Node* root);
    eng::Node* root() const { return m_root; }

    eng::Node* named(const char* name) const;
    // A numbered widget of the room's table; null for a number the table does not have.
    eng::Node* node(int number) const;

    template <class T>
    T* as(const char* name) const {
        return dynamic_cast<T*>(named(name));
    }
    template <class T>
    T* as(int number) const {
        return dynamic_cast<T*>(node(number));
    }

private:
    const RoomDescription& m_desc;
    eng::Node* m_root = nullptr;
    mutable std::map<std::string, eng::Node*> m_named;
};

}  // namespace banker
