/*
 * Shows recent result codes as icons cloned from templates, one per cell. bind() must come first,
 * as it finds the panels the other methods work on. setRecord() only stores codes, and fill()
 * draws them once into an empty strip. After that push() moves the icons themselves and leaves the
 * stored record unchanged. An icon's tag is its cell and its name is its code, which is how
 * iconCode() reads the strip back.
 */
#include "games/banker/RecordStrip.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/ui/Widget.h"

namespace banker {

namespace {
// Searches depth first, so a match inside an earlier child wins over a later sibling. The starting
// node's own name is not tested.
eng::Node* childNamed(eng::Node* node, const char* name) {
    if (!node) return nullptr;
    for (eng::Node* child : node->getChildren()) {
        if (child->getName() == name) return child;
        if (eng::Node* found = childNamed(child, name)) return found;
    }
    return nullptr;
}
}  // namespace

void RecordStrip::bind(eng::Node* strip, eng::Node* host) {
    m_host = host;
    m_cells = childNamed(strip, "Panel_gridsbg");
    m_grids = childNamed(strip, "Panel_grids");
    m_templates = childNamed(strip, "Panel_recorddef");
    m_new = childNamed(strip, "Image_new");
    // The templates serve only as sources for clone(), so their panel stays hidden and each copy
    // is made visible explicitly.
    if (m_templates) m_templates->setVisible(false);
}

void RecordStrip::setRecord(const unsigned char* codes, int count) {
    // A negative count counts as zero and leaves the record empty.
    m_record.assign(codes, codes + std::max(count, 0));
}

int RecordStrip::cells() const {
    return m_cells ? static_cast<int>(m_cells->getChildrenCount()) : 0;
}

int RecordStrip::icons() const {
    return m_grids ? static_cast<int>(m_grids->getChildrenCount()) : 0;
}

int RecordStrip::iconCode(int cell) const {
    if (!m_grids) return -1;
    for (eng::Node* icon : m_grids->getChildren())
        if (icon->getTag() == cell && !icon->getName().empty()) return std::atoi(icon->getName().c_str());
    return -1;
}

eng::Vec2 RecordStrip::cellCentre(int cell) const {
    eng::Node* c = m_cells ? m_cells->getChildByTag(cell) : nullptr;
    if (!c) return eng::Vec2(0, 0);
    const eng::Size size = c->getContentSize();
    // Half the size leads to the centre when a cell is anchored at its lower left corner: a 40 by
    // 40 cell at (80, 0) gives (100, 20). The result is in the coordinates of m_cells but is used
    // for children of m_grids, so the two panels have to line up.
    return eng::Vec2(c->getPositionX() + size.width / 2, c->getPositionY() + size.height / 2);
}

eng::ui::Widget* RecordStrip::templateOf(int code) const {
    return m_templates ? dynamic_cast<eng::ui::Widget*>(m_templates->getChildByTag(code)) : nullptr;
}

void RecordStrip::fill() {
    if (!m_grids || icons() > 0) return;
    if (m_new) m_new->setVisible(!m_record.empty());
    const int n = std::min(static_cast<int>(m_record.size()), cells());
    for (int i = 0; i < n; ++i) {
        eng::ui::Widget* tmpl = templateOf(m_record[static_cast<size_t>(i)]);
        // A skipped code still uses up its cell, because the cell is the record index. If the
        // second of three codes has no template, cells 0 and 2 are filled and cell 1 stays empty.
        if (!tmpl) continue;
        eng::ui::Widget* icon = tmpl->clone();
        if (!icon) continue;
        icon->setName(std::to_string(m_record[static_cast<size_t>(i)]));
        icon->setVisible(true);
        icon->setTag(i);
        icon->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        icon->setPosition(cellCentre(i));
        m_grids->addChild(icon);
    }
}

void RecordStrip::push(const eng::Vec2& from, float scale, int code) {
    if (!m_grids || !m_host) return;
    const int last = cells() - 1;
    // The loop walks a copy of the child list, so it does not depend on the strip's own list
    // staying unchanged.
    std::vector<eng::Node*> shown(m_grids->getChildren().begin(), m_grids->getChildren().end());
    for (eng::Node* icon : shown) {
        const int t = icon->getTag();
        // The tag changes at once, while the move takes half a second, so iconCode() already
        // reports the new layout during the animation. With 10 cells the icon in cell 8 goes to 9
        // and the one in 9 shrinks away.
        if (t + 1 <= last) {
            icon->runAction(eng::MoveTo::create(0.5f, cellCentre(t + 1)));
            icon->setTag(t + 1);
        } else {
            // Without its cell tag the shrinking icon can't be mistaken for the one now moving
            // into the last cell.
            icon->setTag(-1);
            icon->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.25f, 0.f), eng::RemoveSelf::create()}));
        }
    }
    eng::ui::Widget* tmpl = templateOf(code);
    // A template that cannot be copied leaves cell 0 empty, as a code without a template does.
    eng::ui::Widget* icon = tmpl && cells() > 0 ? tmpl->clone() : nullptr;
    if (icon) {
        icon->setName(std::to_string(code));
        icon->setVisible(true);
        icon->setTag(0);
        icon->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        icon->setScale(scale);
        icon->setPosition(m_host->convertToNodeSpace(from));
        // The flying icon is a child of the host, so icons() does not count it until its copy
        // settles in the strip.
        m_host->addChild(icon, 109);
        const float ownScale = tmpl->getScale();
        eng::Node* grids = m_grids;
        const eng::Vec2 target = cellCentre(0);
        // The target lies in strip coordinates, but the icon moves in the host's, so the point is
        // converted by way of world space.
        const eng::Vec2 world = m_grids->convertToWorldSpace(target);
        // At the end of the flight the icon settles into the strip (as a fresh copy, so the flying
        // one can remove itself with its actions).
        icon->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, m_host->convertToNodeSpace(world)),
                                               eng::ScaleTo::create(0.25f, ownScale),
                                               eng::CallFunc::create([tmpl, grids, target, code] {
                                                   // This runs after the flight, so the template and
                                                   // the strip must still exist then.
                                                   eng::ui::Widget* settled = tmpl->clone();
                                                   if (!settled) return;
                                                   settled->setName(std::to_string(code));
                                                   settled->setVisible(true);
                                                   settled->setTag(0);
                                                   settled->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                                                   settled->setPosition(target);
                                                   grids->addChild(settled, 0);
                                               }),
                                               eng::RemoveSelf::create()}));
    }
    if (m_new) {
        m_new->setScale(0.f);
        m_new->setVisible(false);
        // The wait of 0.75 s equals the icon's 0.5 s flight plus its 0.25 s scaling, so the mark
        // appears as the new icon settles.
        m_new->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.75f), eng::Show::create(), eng::ScaleTo::create(0.25f, 0.5f)}));
    }
}

}  // namespace banker
