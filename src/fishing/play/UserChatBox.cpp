/*
 * Shows the chat messages queued in GameCenter as labels stacked in a scroll container, sends
 * typed text, and animates a pooled turtle along a route. Both the opening fill in init and the
 * timer go through showQueued, which turns a running sequence number into a place in the trimmed
 * queue, and addLabel then lays the line out. The turtle is taken from the pool or built, started
 * with onGenerate, and handed back by onRemove when its action sequence ends.
 */
#include "fishing/play/UserChatBox.h"

#include <cmath>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/ui/ScrollView.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/ui/UiPanels.h"

namespace {

// Bytes of the UTF-8 character starting at the lead byte.
size_t charLength(unsigned char lead) {
    // The lead byte's range gives the length: 0xE7 is at least 0xE0, so 3 bytes. A stray
    // continuation byte such as 0x85 counts as 1, so a loop over the text still moves forward.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

// ---- UserChatBox ----

bool UserChatBox::init() {
    if (!eng::Layer::init()) return false;
    eng::Sprite* bg = eng::Sprite::create("res/UI/chatbg.png");
    addChild(bg, 1);
    m_scroll = eng::ui::ScrollView::create();
    m_scroll->setContentSize({280, 195});
    m_scroll->setInnerContainerSize({280, 2000});
    m_scroll->setPosition({-140, -97});
    addChild(m_scroll, 2);
    m_container = m_scroll->getInnerContainer();
    m_input = eng::ui::EditBox::create({237, 27}, "res/UI/Inputbox-02.png");
    m_input->setPosition({-35, -115});
    m_input->setDelegate(this);
    addChild(m_input, 1);
    auto sendItem = eng::MenuItemImage::create("res/UI/sendbuttom-01.png", "res/UI/sendbuttom-02.png",
                                               [this](eng::Ref*) { send(); });
    eng::Menu* sendMenu = eng::Menu::create(sendItem);
    sendMenu->setPosition({120, -116});
    addChild(sendMenu, 2);
    auto closeItem = eng::MenuItemImage::create("res/UI/Xbuttom-01.png", "res/UI/Xbuttom-01.png",
                                                [this](eng::Ref*) { back(); });
    eng::Menu* closeMenu = eng::Menu::create(closeItem);
    closeMenu->setPosition({150, 120});
    addChild(closeMenu, 2);
    // Everything queued so far, oldest first.
    GameCenter* gc = GameCenter::getInstance();
    // m_chatReceived is a running total while the queue holds just the newest messages, so the
    // difference is the sequence number of the front entry. With 130 received and 100 queued, the
    // front is number 30.
    const unsigned long long first = gc->m_chatReceived - gc->m_chatQueue.size();
    // This must be set before the loop below. Each showQueued call raises it by at least one,
    // which is what ends the loop.
    m_shownUpTo = first;
    while (m_shownUpTo < gc->m_chatReceived) showQueued(m_shownUpTo);
    schedule([this](float) { upDateLabel(); }, 0.2f, eng::Scheduler::REPEAT_FOREVER, 0.1f, kUpdateKey);
    return true;
}

// The dimmer is entered after the base layer and stopped before the base layer exits, so the two
// methods mirror each other.
void UserChatBox::onEnter() {
    eng::Layer::onEnter();
    m_dimmer.enter(this);
}

void UserChatBox::onExit() {
    m_dimmer.stopListening();
    eng::Layer::onExit();
}

// Shows one queued message by sequence number. With 130 received and 100 queued, asking for 25
// moves up to 30 and reads queue slot 0, while asking for 130 returns with nothing changed.
void UserChatBox::showQueued(unsigned long long index) {
    GameCenter* gc = GameCenter::getInstance();
    const unsigned long long first = gc->m_chatReceived - gc->m_chatQueue.size();
    if (index < first) index = first;  // trimmed meanwhile: the oldest still queued comes next
    if (index >= gc->m_chatReceived) return;
    const JsonDoc& message = *gc->m_chatQueue[static_cast<size_t>(index - first)];
    addLabel(COMMON::getStrValue(message, "name") + ":" + COMMON::getStrValue(message, "content"));
    // Taken from the adjusted index, so messages trimmed from the queue are skipped instead of
    // being asked for again.
    m_shownUpTo = index + 1;
    // Counted after addLabel has run, because addLabel compares this count with the labels already
    // there to decide whether the oldest must go.
    if (m_linesShown < kLineLimit) ++m_linesShown;
}

// Estimates the break from the average width per byte, rounded up so that the first line tends to
// come out short. A text of 60 bytes and width 400 gives ceil(6.67) = 7 per byte and a break at
// 280 / 7 = 40 bytes. A text that is not broken reports its full size through firstBytes.
std::string UserChatBox::breakLine(const std::string& text, float width, size_t* firstBytes) {
    if (firstBytes) *firstBytes = text.size();
    if (width <= kLineWidth || text.empty()) return text;
    const double perByte = std::ceil(static_cast<double>(width) / static_cast<double>(text.size()));
    size_t n = static_cast<size_t>(std::floor(kLineWidth / perByte));
    if (n >= text.size()) return text;
    // Back to the start of the character n falls in.
    size_t start = 0;
    // Walks whole characters so that the break cannot split one. With 3-byte characters and n = 40
    // it stops at 39, since the next character would end at 42.
    while (start < n) {
        const size_t length = charLength(static_cast<unsigned char>(text[start]));
        if (start + length > n) break;
        start += length;
    }
    n = start;
    if (firstBytes) *firstBytes = n;
    return text.substr(0, n) + "\n" + text.substr(n);
}

// Puts the new line at the bottom of the container and lifts the older ones. h is how far they
// rise and y is the height of the new label's centre: 18 and 9 for a single line, the measured
// height plus 6 and 27 for a broken one.
void UserChatBox::addLabel(const std::string& text) {
    eng::Label* label = eng::Label::createWithSystemFont(text, "FZY4JW_0", 18);
    float h = 18, y = 9;
    const float width = label->getContentSize().width;
    if (width > kLineWidth) {
        label->setString(breakLine(text, width));
        h = label->getContentSize().height + 6;
        y = 27;
    }
    // The position is that of the label's centre, so half the width as x puts the left edge at 0.
    // The width is read again here because the break has changed it.
    label->setPosition({label->getContentSize().width / 2, y});
    label->setColor({255, 255, 255});
    m_container->addChild(label);
    // Lines coming from showQueued find as many labels as were counted, so the oldest is dropped
    // only once 100 are present. A direct call does not raise the count, and then at most one
    // label more than the count remains.
    if (static_cast<int>(m_labels.size()) > m_linesShown || static_cast<int>(m_labels.size()) >= kLineLimit) {
        m_labels.front()->removeFromParent();
        m_labels.erase(m_labels.begin());
    }
    // The new label is not in the list yet, so it keeps its place while the others move up.
    for (eng::Label* kept : m_labels) kept->setPositionY(kept->getPositionY() + h);
    m_labels.push_back(label);
}

void UserChatBox::upDateLabel() {
    GameCenter* gc = GameCenter::getInstance();
    if (m_shownUpTo < gc->m_chatReceived) showQueued(m_shownUpTo);
}

// Serves both the button and the edit box's return. Empty text is ignored, and the sent line is
// not added here: it appears once it arrives in GameCenter's queue.
void UserChatBox::send() {
    const std::string text = m_input->getText();
    if (text.empty()) return;
    POSTOFFICE::Send_ChatSend(text);
    m_input->setText("");
}

// Removing the box from its parent can drop the last reference to it, so keep holds it until the
// method ends. The effect layer's pointer is cleared only if it still points at this box, which
// leaves another box registered there untouched.
void UserChatBox::back() {
    eng::RefPtr<UserChatBox> keep(this);
    removeFromParent();
    GameCenter* gc = GameCenter::getInstance();
    gc->m_chatOpen = false;
    if (gc->m_effectLayer && gc->m_effectLayer->m_chatBox == this) gc->m_effectLayer->m_chatBox = nullptr;
}

// ---- TURTLE ----

TURTLE* TURTLE::create() {
    // A pooled turtle skips init and keeps the children it was built with; reuse only undoes the
    // hiding done by unuse.
    if (TURTLE* turtle = Pool::getInstance()->take<TURTLE>(kPoolKey)) {
        turtle->reuse();
        return turtle;
    }
    return eng::createRef<TURTLE>();
}

bool TURTLE::init() {
    if (!eng::Sprite::init()) return false;
    m_body = eng::Sprite::create();
    m_body->setSpriteFrame("turtle1.png");
    addChild(m_body, 1);
    // The animation may be null, in which case the body stays on its first frame. The pearl below
    // is handled the same way.
    if (eng::Action* swim = COMMON::getTurtleAnimation()) m_body->runAction(swim);
    m_pearl = eng::Sprite::create();
    m_pearl->setSpriteFrame("pearlshow11.png");
    m_pearl->setPosition({0, -5});
    addChild(m_pearl, 2);
    if (eng::Action* shine = COMMON::getTurtlePearlAnimation()) m_pearl->runAction(shine);
    return true;
}

// Builds one sequence out of the route, the caller's action and the removal. With a single point
// the turtle is just placed there, and with none it stays where it is; the removal step is added
// in either case, so the turtle still goes back to the pool.
void TURTLE::onGenerate(const std::vector<eng::Vec2>& points, eng::Action* then) {
    m_swimming = true;
    // The x value marks that there is no previous position yet, so a reused turtle does not turn
    // towards where its last swim ended.
    m_previous = {-100000.f, -1.f};
    scheduleUpdate();
    if (!points.empty()) setPosition(points.front());
    std::vector<eng::FiniteTimeAction*> steps;
    if (points.size() >= 2) steps.push_back(eng::CardinalSplineTo::create(8.5f, points, -1.f));
    // A sequence takes only actions with an end, so a null action or one of another kind is left
    // out.
    if (auto* step = dynamic_cast<eng::FiniteTimeAction*>(then)) steps.push_back(step);
    steps.push_back(eng::CallFunc::create([this] { onRemove(); }));
    runAction(eng::Sequence::create(steps));
}

// Turns the turtle along the step made since the last frame. The first frame after onGenerate only
// records the position.
void TURTLE::update(float) {
    const eng::Vec2 current = getPosition();
    if (m_previous.x != -100000.f) setRotation(COMMON::updateDirection(m_previous, current, 1) - 90.f);
    m_previous = current;
}

// May be called twice for one swim: by UserLayer::onTurtleDone and by the last step of the
// turtle's own sequence. The flag lets just the first call put the turtle into the pool, where a
// second entry could hand it to two users.
void TURTLE::onRemove() {
    if (!m_swimming) return;
    m_swimming = false;
    Pool::getInstance()->putAway(this, kPoolKey);
}

// Stopping the actions also drops whatever is left of the sequence from onGenerate, so a turtle
// that has been put away does not keep moving along its route.
void TURTLE::unuse() {
    setVisible(false);
    stopAllActions();
}
