// The strip of recent results of the shark and car rooms, under the layout's "Panel_bonusrecord":
// "Panel_gridsbg" holds the cells (cell i is its child tagged i), "Panel_grids" the shown icons
// (each tagged with its cell), "Panel_recorddef" one template per result code (tag = code) and
// "Image_new" the mark of the newest icon. The record itself is the list of codes the round data
// gives, newest first.
#pragma once

#include <vector>

#include "engine/Types.h"

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng

namespace banker {

class RecordStrip {
public:
    // strip: the "Panel_bonusrecord" widget; host: the scene the new icon flies over.
    void bind(eng::Node* strip, eng::Node* host);

    void setRecord(const unsigned char* codes, int count);
    const std::vector<int>& record() const { return m_record; }
    int cells() const;
    int icons() const;
    // The icon code in cell i (-1 for an empty cell).
    int iconCode(int cell) const;

    // Fills an empty strip from the record: one copy of each code's template in cells 0.. while
    // both last (codes without a template are skipped); a strip with icons is left as it is.
    void fill();
    // A new result: every icon moves one cell on, the one in the last cell shrinks away, and a copy
    // of the code's template flies from the world point at the given scale into cell 0.
    void push(const eng::Vec2& from, float scale, int code);

private:
    eng::Vec2 cellCentre(int cell) const;
    eng::ui::Widget* templateOf(int code) const;

    eng::Node* m_host = nullptr;
    eng::Node* m_cells = nullptr;
    eng::Node* m_grids = nullptr;
    eng::Node* m_templates = nullptr;
    eng::Node* m_new = nullptr;
    std::vector<int> m_record;
};

}  // namespace banker
