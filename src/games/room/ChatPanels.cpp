#include "games/room/ChatPanels.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

namespace room {

void setNodeVisible(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void scrollAcross(eng::Node* panel, eng::Node* label, float width, float speed, std::function<void()> ended) {
    eng::Size size = panel->getContentSize();
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    label->setPosition(eng::Vec2(size.width, size.height / 2));
    float seconds = std::max(width, size.width) / (speed > 0 ? speed : 80.f);
    label->runAction(
        eng::Sequence::create({eng::MoveTo::create(seconds, eng::Vec2(-width, size.height / 2)),
                               eng::CallFunc::create(std::move(ended)), eng::RemoveSelf::create()}));
    panel->addChild(label);
    panel->setVisible(true);
}

void ChatListFeeder::add(eng::ui::Widget* item) {
    if (!m_list || !item) return;
    for (int n = chatItemsToDrop(static_cast<int>(m_list->getItems().size()), m_cap); n > 0; --n)
        m_list->removeItem(0);
    eng::ui::Layout* inner = m_list->getInnerContainer();
    bool follow = static_cast<int>(inner->getPositionY()) >= -1 || inner->getActionByTag(m_tag) != nullptr;
    m_list->pushBackCustomItem(item);
    m_list->refreshView();
    if (!follow) return;
    inner->stopActionByTag(m_tag);
    float y = inner->getPositionY();
    float seconds = std::max(std::fabs(y) * 0.0001f, 0.02f);
    auto* seq =
        eng::Sequence::create({eng::MoveTo::create(seconds, eng::Vec2(0, 0)),
                               eng::CallFunc::create([inner] { inner->setPosition(eng::Vec2(0, 0)); })});
    seq->setTag(m_tag);
    inner->runAction(seq);
}

int ChatListFeeder::size() const {
    return m_list ? static_cast<int>(m_list->getItems().size()) : 0;
}

}  // namespace room
