/*
 * Moves chat lines with engine actions: across a panel, into a list, or up a panel one text line
 * at a time. scrollAcross does the work of the header's ScrollBanner, whose callback starts the
 * next line, while LineBanner draws on its own queue at the end of each sequence. In both, the
 * callback runs before the finished node removes itself, so the next line joins the panel first.
 */
#include "games/room/ChatPanels.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "ui/RichText.h"

namespace room {

void setNodeVisible(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void scrollAcross(eng::Node* panel, eng::Node* label, float width, float speed, std::function<void()> ended) {
    eng::Size size = panel->getContentSize();
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    label->setPosition(eng::Vec2(size.width, size.height / 2));
    // The larger width sets the time: 600 points at speed 80 take 7.5 seconds. A speed of zero or
    // less falls back to 80, which also avoids dividing by zero.
    float seconds = std::max(width, size.width) / (speed > 0 ? speed : 80.f);
    label->runAction(
        eng::Sequence::create({eng::MoveTo::create(seconds, eng::Vec2(-width, size.height / 2)),
                               eng::CallFunc::create(std::move(ended)), eng::RemoveSelf::create()}));
    panel->addChild(label);
    panel->setVisible(true);
}

void ChatListFeeder::add(eng::ui::Widget* item) {
    if (!m_list || !item) return;
    // Room is made before the add: with a cap of 50, a list of 50 loses one item and a list of 53
    // loses four.
    for (int n = chatItemsToDrop(static_cast<int>(m_list->getItems().size()), m_cap); n > 0; --n)
        m_list->removeItem(0);
    eng::ui::Layout* inner = m_list->getInnerContainer();
    // This is decided before the new item goes in, since adding it can shift the container. The
    // cast drops the fraction, so -1.9 still counts as the end, and so does a scroll under way.
    bool follow = static_cast<int>(inner->getPositionY()) >= -1 || inner->getActionByTag(m_tag) != nullptr;
    m_list->pushBackCustomItem(item);
    m_list->refreshView();
    if (!follow) return;
    inner->stopActionByTag(m_tag);
    float y = inner->getPositionY();
    // The time grows with the distance but never falls below 0.02 s: 500 points take 0.05 s, while
    // 100 points would take 0.01 s and are raised to 0.02.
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

void LineBanner::show(const ChatHelper::sChatInfo& line) {
    if (m_busy) {
        m_queue.push_back(line);
        return;
    }
    run(line);
}

void LineBanner::stop() {
    // The next show runs its own line at once, and the lines still queued follow it.
    m_busy = false;
    if (!m_panel) return;
    // An ending line and its successor briefly share this name, hence the loop. Stopping the
    // actions keeps the sequence from going on to start a queued line.
    while (eng::Node* text = m_panel->getChildByName("Label_banner")) {
        text->stopAllActions();
        text->removeFromParent();
    }
    m_panel->setVisible(false);
}

void LineBanner::run(const ChatHelper::sChatInfo& line) {
    eng::Node* banner = m_panel;
    if (!banner) return;
    const eng::Size bannerSize = banner->getContentSize();
    RichTextUI* text = ChatHelper::getInstance()->createRichText(line, std::max(1.f, bannerSize.width - 20));
    if (!text) return;
    m_busy = true;
    banner->setVisible(true);
    text->setAnchorPoint(eng::Vec2(0, 1));
    text->setName("Label_banner");
    text->setPosition(eng::Vec2(10, 0));
    text->setVisible(false);
    banner->addChild(text);
    const std::vector<float> heights = text->getLineHeights();
    const float y0 =
        heights.empty() ? (bannerSize.height - 5) / 2 : (bannerSize.height - heights.front()) / 2;
    std::vector<eng::FiniteTimeAction*> steps;
    float y = y0;
    for (float h : heights) {
        // The anchor is the text's top left corner, so y is where its top goes. In a panel 40 high
        // with two lines of 20, y0 is 10 and the tops are 30 and 50: each line in turn fills the
        // band from 10 to 30.
        y += h;
        steps.push_back(eng::CallFunc::create([text, y] {
            text->setPositionY(y);
            text->setVisible(true);
        }));
        steps.push_back(eng::DelayTime::create(m_perLine));
    }
    if (heights.empty()) {
        steps.push_back(eng::CallFunc::create([text, y0] {
            text->setPositionY(y0);
            text->setVisible(true);
        }));
        steps.push_back(eng::DelayTime::create(m_perLine));
    }
    // The callback holds this, so the banner object must outlive the running text, or stop must be
    // called first. The next line is copied out because pop_front destroys the original.
    steps.push_back(eng::CallFunc::create([this, banner] {
        if (!m_queue.empty()) {
            ChatHelper::sChatInfo next = m_queue.front();
            m_queue.pop_front();
            run(next);
            return;
        }
        banner->setVisible(false);
        m_busy = false;
    }));
    steps.push_back(eng::RemoveSelf::create());
    text->runAction(eng::Sequence::create(steps));
}

}  // namespace room
