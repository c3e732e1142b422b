/*
 * Sorts incoming chat messages onto pages of recorded lines and shows them in one of two ways. A
 * message goes through onChat, which picks the page and fills in a line, to the scene's own
 * dealChatMsg. ChatRoomScene adds the line to a list view at once, while NewChatRoomScene queues
 * it per page until that page's Datasource moves the queue into its table. The layout has to be
 * loaded before initChatMsg, which looks up the lists in it and registers the chat observer as its
 * last step.
 */
#include "hall/ChatRoomScenes.h"

#include <cmath>

#include "core/DebugHelper.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "hall/HallRewardDialog.h"
#include "net/MsgHelper.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kChat = 904;
constexpr int kChatChannel = 2;
// First byte of a broadcast's text; onChat strips it before the line is shown.
constexpr uint8_t kBroadcastMark = 3;
constexpr int kConfirmTag = 129;

// Cuts a text field at its first NUL, so "abc\0xyz" gives "abc". Without a NUL, find returns npos
// and substr keeps the whole text.
std::string wire(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

double nowSeconds() {
    return eng::Clock::wallSeconds();
}

// A touchable caption of the scene: font size 40, anchored at the given corner.
eng::ui::Text* caption(const std::string& text, const eng::Vec2& anchor, const eng::Vec2& at,
                       std::function<void()> onTap) {
    eng::ui::Text* label = eng::ui::Text::create(text, "", 40);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setBright(true);
    label->setLocalZOrder(10);
    label->setTouchEnabled(true);
    label->addTouchEventListener([onTap = std::move(onTap)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED && onTap) onTap();
    });
    return label;
}
}  // namespace

// ---- shared ------------------------------------------------------------------------------------

ChatRecordScene::~ChatRecordScene() {
    // The dispatcher was given this object and the address of m_onChat, so the registration has to
    // go before the member does.
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

// Builds what both scenes share, then leaves the page contents to initChatMsg. A layout that fails
// to load does not fail the scene: m_root stays null and the steps that depend on it are skipped.
bool ChatRecordScene::initScene(const char* clearKey) {
    if (!eng::Scene::init()) return false;
    setTag(SceneTag::kChatRecords);
    // Empty words are left out because find("") matches at position 0, which would send every line
    // to the keyword page.
    for (const std::string& word : DebugHelper::getInstance()->getChatMsgKeyword())
        if (!word.empty()) m_words.push_back(word);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_root = NodeHelper::CreateWidgetFromFile("publish/ChatRoomUi_1_new.csb");
    if (m_root) {
        m_root->setPosition(eng::Vec2(0, win.height - m_root->getContentSize().height));
        m_root->setTag(SceneTag::kChatRecords);
        addChild(m_root);
        if (auto* back = NodeHelper::find<eng::ui::Widget>(m_root, "Button_back"))
            back->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED) MsgHelper::SendWarpMsg(1, 0, "");
            });
    }
    if (eng::ui::Text* clear =
            caption(HallRewardDialog::text(clearKey), eng::Vec2(0, 1), eng::Vec2(0, win.height), [this] {
                MsgBoxUI* box = MsgBoxUI::showRichMessage(0, HallRewardDialog::text("chatroom_clear_confirm"),
                                                          28, kConfirmTag);
                // Nothing is cleared until the box is confirmed. clearAllRecords is virtual, so
                // what gets cleared depends on the scene.
                if (box)
                    box->setButtonCallback([this](MsgBoxUI::ButtonIndex button) {
                        if (button == MsgBoxUI::kOk) clearAllRecords();
                    });
            }))
        addChild(clear, 10);
    // A tab and its page share one tag: the tab's tag is captured by value and handed to
    // switchPanel. Children that are not widgets are skipped, and the first widget found decides
    // which page is open at the start.
    if (eng::Node* buttons =
            m_root ? NodeHelper::GetChildByNameRecursion(m_root, "Panel_buttons") : nullptr) {
        bool first = true;
        for (eng::Node* child : buttons->getChildren()) {
            auto* tab = dynamic_cast<eng::ui::Widget*>(child);
            if (!tab) continue;
            const int tag = tab->getTag();
            tab->setTouchEnabled(true);
            tab->addTouchEventListener([this, tag](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED) switchPanel(tag);
            });
            if (first) switchPanel(tag);
            first = false;
        }
    }
    // Runs last because it needs the loaded layout and starts the flow of chat lines, which are
    // checked against m_words from the first one on.
    initChatMsg();
    return true;
}

// The callback lives in a member because the dispatcher receives its address, not a temporary.
// Observing is tied to the scene's lifetime and not to onEnter or onExit, so lines are also
// recorded while the scene is off screen.
void ChatRecordScene::observeChat() {
    m_onChat = [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onChat(p.Body<CSProto::CMD_CHATSC>());
    };
    MsgDispatcher::getInstance()->addObserver(this, &m_onChat, kProcCommand, kChat);
}

void ChatRecordScene::onEnter() {
    eng::Scene::onEnter();
    setVisible(true);
}

void ChatRecordScene::onExit() {
    eng::Scene::onExit();
    setVisible(false);
}

// Shows the page whose tag matches and hides its siblings, then greys the chosen tab (166) and
// whitens the others. Only tabs that are Text widgets are recoloured.
void ChatRecordScene::switchPanel(int tag) {
    if (eng::Node* panels = NodeHelper::GetChildByNameRecursion(m_root, "Panel_panels"))
        for (eng::Node* page : panels->getChildren()) page->setVisible(page->getTag() == tag);
    if (eng::Node* buttons = NodeHelper::GetChildByNameRecursion(m_root, "Panel_buttons"))
        for (eng::Node* child : buttons->getChildren())
            if (auto* text = dynamic_cast<eng::ui::Text*>(child))
                text->setTextColor(child->getTag() == tag ? eng::Color4B(166, 166, 166, 255)
                                                          : eng::Color4B(255, 255, 255, 255));
}

void ChatRecordScene::onChat(const CSProto::CMD_CHATSC& chat) {
    const std::string text = wire(chat.text.View());
    ChatHelper::sChatInfo line;
    int page = 0;
    // A broadcast needs the mark and at least one byte after it. A text holding just the mark
    // fails here and, as tableLine is 1, also fails the next test, so it is dropped.
    if (chat.tableLine == 1 && text.size() > 1 && static_cast<uint8_t>(text[0]) == kBroadcastMark) {
        line.type = chat.channel == kChatChannel ? ChatHelper::kPlayerBracket : ChatHelper::kSystem;
        const std::string prefix = HallRewardDialog::text("chat_zjh_prefix");
        // The prefix is used as a format string, so it is first checked to take a single string
        // argument. If it does not, the text is shown without a prefix, still minus the mark.
        line.text = StringHelper::FormatTakes(prefix.c_str(), {FormatArg::String})
                        ? StringHelper::format(prefix.c_str(), text.substr(1).c_str())
                        : text.substr(1);
        page = kBroadcastPage;
    } else if (chat.tableLine == 0 && chat.channel == kChatChannel) {
        line.type = ChatHelper::kPlayerBracket;
        line.text = text;
        page = kChatPage;
    } else {
        return;
    }
    line.senderId = chat.senderId;
    line.name = wire(chat.name.View());
    line.vipLevel = chat.vipLevel;
    line.attribute = chat.attribute;
    line.fontSize = 36;
    dealChatMsg(page, line);
}

// Words are tried in the order they were loaded, each against text and name, and the search stops
// at the first hit. A line holding several words is therefore reported once.
std::string ChatRecordScene::watchedWordIn(const ChatHelper::sChatInfo& line) const {
    for (const std::string& word : m_words)
        if (line.text.find(word) != std::string::npos || line.name.find(word) != std::string::npos)
            return word;
    return "";
}

// ---- list pages --------------------------------------------------------------------------------

ChatRoomScene* ChatRoomScene::getInstance() {
    // Created on first use and held by the static pointer, so the page lists and records survive
    // leaving the scene.
    static ChatRoomScene* instance = [] {
        auto* scene = new ChatRoomScene();
        scene->init();
        return scene;
    }();
    return instance;
}

bool ChatRoomScene::init() {
    setName("ChatRoomScene");
    return initScene("chatroom_clear_all");
}

// Looks only among the direct children of "Panel_panels" for the page, then for the list inside
// it. Gives null if any of the three is absent, which addChatMsg takes as nothing to show.
eng::ui::ListView* ChatRoomScene::pageList(int tag) const {
    eng::Node* panels = NodeHelper::GetChildByNameRecursion(m_root, "Panel_panels");
    eng::Node* page = panels ? panels->getChildByTag(tag) : nullptr;
    return page ? NodeHelper::find<eng::ui::ListView>(page, "ListView_chatrecord") : nullptr;
}

void ChatRoomScene::initChatMsg() {
    // The condition does its work as a side effect and returns false for each node, so the search
    // does not stop at the first list. The other tree walks here use the same pattern.
    NodeHelper::GetChildByConditionRecursion(m_root, [](eng::Node* n) {
        if (auto* list = dynamic_cast<eng::ui::ListView*>(n); list && n->getName() == "ListView_chatrecord")
            list->setItemsMargin(10);
        return false;
    });
    observeChat();
}

// Shows the line on its own page and, on a watched word, also on the keyword page. m_records gets
// it once either way and drops its oldest entry when kRecordLimit is reached.
void ChatRoomScene::dealChatMsg(int tag, const ChatHelper::sChatInfo& line) {
    addChatMsg(tag, line);
    if (!watchedWordIn(line).empty()) addChatMsg(kKeywordPage, line);
    if (m_records.size() >= static_cast<size_t>(kRecordLimit)) m_records.pop_front();
    m_records.push_back(line);
}

void ChatRoomScene::addChatMsg(int tag, const ChatHelper::sChatInfo& line) {
    // Old rows are removed before the new one goes in, so a list holding 1000 rows loses its
    // oldest and ends at 1000 again.
    eng::ui::ListView* list = pageList(tag);
    if (!list) return;
    while (list->getItems().size() >= static_cast<size_t>(kLineLimit)) list->removeItem(0);
    eng::Node* inner = list->getInnerContainer();
    // Has to be read before the new row changes the layout. The inner container sits at y 0 at the
    // newest line and goes negative when scrolled back; the cast lets -1.9 still count as at the
    // end, but not -2. During a follow move y is negative too, so a running one also counts,
    // otherwise a burst of lines would stop the following.
    const bool follow = static_cast<int>(inner->getPositionY()) >= -1 || inner->getActionByTag(kFollowTag);
    if (RichTextUI* text = ChatHelper::getInstance()->createRichText(line, list->getContentSize().width))
        list->pushBackCustomItem(text);
    // Lays out the new row now, so that the position read below already includes its height.
    list->refreshView();
    if (!follow) return;
    // Time grows with distance at 0.0001 s per unit, with a floor of 0.02 s: 500 units take 0.05
    // s, while 100 units would give 0.01 s and are raised to 0.02 s.
    const float seconds = std::max(0.02f, std::fabs(inner->getPositionY()) * 0.0001f);
    // Replaces a follow move still under way, so two moves never pull on the container together.
    // The closing callback sets the exact end position, which the next call's test relies on.
    inner->stopActionByTag(kFollowTag);
    eng::Action* move =
        eng::Sequence::create(eng::MoveTo::create(seconds, eng::Vec2(0, 0)),
                              eng::CallFuncN::create([](eng::Node* n) { n->setPosition(eng::Vec2(0, 0)); }));
    move->setTag(kFollowTag);
    inner->runAction(move);
}

// Empties the rows on all pages; m_records is left as it is.
void ChatRoomScene::clearAllRecords() {
    NodeHelper::GetChildByConditionRecursion(m_root, [](eng::Node* n) {
        if (auto* list = dynamic_cast<eng::ui::ListView*>(n); list && n->getName() == "ListView_chatrecord")
            list->removeAllItems();
        return false;
    });
}

// Counts rows on display over all pages, so a line that is also on the keyword page counts twice.
int ChatRoomScene::getRecordsSize() const {
    int count = 0;
    NodeHelper::GetChildByConditionRecursion(m_root, [&count](eng::Node* n) {
        if (auto* list = dynamic_cast<eng::ui::ListView*>(n); list && n->getName() == "ListView_chatrecord")
            count += static_cast<int>(list->getItems().size());
        return false;
    });
    return count;
}

// ---- table pages -------------------------------------------------------------------------------

namespace {
// A page's table delegate: a pull past either end, then a return to the newest line, reloads.
class ChatTableDelegate : public eng::ui::TableViewDelegate {
public:
    ChatTableDelegate(eng::ui::TableView* t, NewChatRoomScene::Datasource* s)
        : table(t), source(s), stamp(nowSeconds()) {}
    void scrollViewDidScroll(eng::ui::ScrollView*) override {
        // Pulls are ignored for 3 s after the delegate is made and after each reload it starts.
        if (nowSeconds() - stamp < 3) return;
        const float viewH = table->getViewSize().height;
        const float contentH = table->getContainer()->getContentSize().height;
        const float y = table->getContentOffset().y;
        bool atBottom = false;
        // With content taller than the view, the offset runs from a negative value at the oldest
        // line to 0 at the newest, so y above 60 means a drag past the newest end.
        if (contentH > viewH) {
            if (y > 60) {
                pulled = true;
                return;
            }
            atBottom = std::fabs(y) < 0.001f;
        } else {
            // Short content rests at viewH - contentH, so the pull is measured from there. With a
            // view of 600 and content of 400 the rest position is 200, and an offset of 270 gives
            // e = 70, a pull.
            const float e = y - (viewH - contentH);
            if (e > 60) {
                pulled = true;
                return;
            }
            atBottom = std::fabs(e) < 10;
        }
        // The pull is only remembered while it lasts; the reload waits until the table has settled
        // back at its end.
        if (pulled && atBottom) {
            NewChatRoomScene::Datasource* s = source;
            // Runs as a delayed action on the table, so the data is not reloaded from inside the
            // table's own scroll callback.
            table->runAction(NodeHelper::createDtCallback(0.1f, [s] { s->updateChatInfo(true); }));
            stamp = nowSeconds();
            pulled = false;
        }
    }
    void tableCellTouched(eng::ui::TableView*, eng::ui::TableViewCell*) override {}
    eng::ui::TableView* table;
    NewChatRoomScene::Datasource* source;
    double stamp;
    bool pulled = false;
};

// Owns a page's data source and delegate; they go with it.
class PageOwner : public eng::Node {
public:
    bool init() override { return eng::Node::init(); }
    std::unique_ptr<NewChatRoomScene::Datasource> source;
    std::unique_ptr<ChatTableDelegate> delegate;
};
}  // namespace

NewChatRoomScene* NewChatRoomScene::getInstance() {
    static NewChatRoomScene* instance = [] {
        auto* scene = new NewChatRoomScene();
        scene->init();
        return scene;
    }();
    return instance;
}

bool NewChatRoomScene::init() {
    setName("NewChatRoomScene");
    return initScene("chatroom_clear");
}

NewChatRoomScene::Datasource* NewChatRoomScene::dataSource(int tag) const {
    auto it = m_sources.find(tag);
    return it == m_sources.end() ? nullptr : it->second;
}

void NewChatRoomScene::initChatMsg() {
    std::vector<eng::ui::ListView*> lists;
    NodeHelper::GetChildByConditionRecursion(m_root, [&lists](eng::Node* n) {
        if (auto* list = dynamic_cast<eng::ui::ListView*>(n); list && n->getName() == "ListView_chatrecord")
            lists.push_back(list);
        return false;
    });
    for (eng::ui::ListView* list : lists) {
        list->setItemsMargin(10);
        eng::Node* holder = list->getParent();
        // The page tag sits two levels above the list, on its holder's parent; 0 stands in when
        // there is no such node.
        const int tag = holder && holder->getParent() ? holder->getParent()->getTag() : 0;
        auto* owner = eng::createRef<PageOwner>();
        // The source keeps a reference to this map entry. std::map does not move its elements on
        // insertion, so the reference stays valid as long as the entry is not erased.
        owner->source = std::make_unique<Datasource>(m_pendingByPage[tag], list->getContentSize().width);
        Datasource* source = owner->source.get();
        // The table is 60 lower than the list, which leaves a strip for the captions: a list of
        // 700 gives a table of 640.
        const eng::Size size(list->getContentSize().width, list->getContentSize().height - 60);
        eng::ui::TableView* table = eng::ui::TableView::create(source, size);
        if (!table) continue;
        table->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
        table->setVerticalFillOrder(eng::ui::TableView::VerticalFillOrder::TOP_DOWN);
        table->setName("TableView_chatrecord");
        table->setPosition(list->getPosition());
        table->setAnchorPoint(list->getAnchorPoint());
        holder->addChild(table);
        // The list is only hidden: its position and size serve as the template for the table and
        // the captions.
        list->setVisible(false);
        source->table = table;
        owner->delegate = std::make_unique<ChatTableDelegate>(table, source);
        table->setDelegate(owner->delegate.get());
        m_sources[tag] = source;
        const float w = list->getContentSize().width;
        const float h = list->getContentSize().height;
        if (eng::ui::Text* update = caption(HallRewardDialog::text("chatroom_update"), eng::Vec2(0, 1),
                                            eng::Vec2(0, h), [source] { source->updateChatInfo(true); }))
            holder->addChild(update, 10);
        // Drops the lines on show and redraws; pending lines stay queued and can still be brought
        // in by the update caption.
        if (eng::ui::Text* clear =
                caption(HallRewardDialog::text("chatroom_clear"), eng::Vec2(1, 1), eng::Vec2(w, h), [source] {
                    source->clearShown();
                    source->reload(true);
                }))
            holder->addChild(clear, 10);
        // The table holds plain pointers to the source and the delegate, so their owner is
        // attached to the scene to keep them alive with it.
        addChild(owner);
    }
    observeChat();
}

// Queues the line first, then trims, then offers the queue to the table, so the page limit already
// holds when rows are moved. A watched word puts a separate copy through the same steps for the
// keyword page.
void NewChatRoomScene::dealChatMsg(int tag, const ChatHelper::sChatInfo& line) {
    m_pendingByPage[tag].push_back(line);
    if (Datasource* source = dataSource(tag)) {
        source->trim();
        source->updateChatInfo(false);
    }
    if (!watchedWordIn(line).empty()) {
        m_pendingByPage[kKeywordPage].push_back(line);
        if (Datasource* source = dataSource(kKeywordPage)) {
            source->trim();
            source->updateChatInfo(false);
        }
    }
    if (m_allRecords.size() >= static_cast<size_t>(kRecordLimit)) m_allRecords.pop_front();
    m_allRecords.push_back(line);
}

void NewChatRoomScene::clearAllRecords() {
    // Empties the queues but keeps the map entries, because each Datasource refers to its own.
    for (auto& [tag, pending] : m_pendingByPage) pending.clear();
}

// Counts the pages that have lines waiting, not the lines themselves.
int NewChatRoomScene::getRecordsSize() const {
    int pages = 0;
    for (const auto& [tag, pending] : m_pendingByPage)
        if (!pending.empty()) ++pages;
    return pages;
}

// Shown lines are older than pending ones, so they go first: 990 shown and 11 pending make 1001,
// and one shown line is dropped. Removal from the front shifts every row index, which makes the
// sizes stored by index invalid.
void NewChatRoomScene::Datasource::trim() {
    bool dropped = false;
    while (m_pending.size() + m_shown.size() > static_cast<size_t>(kPageLimit)) {
        if (!m_shown.empty())
            m_shown.pop_front();
        else
            m_pending.pop_front();
        dropped = true;
    }
    if (dropped) m_sizes.clear();
}

void NewChatRoomScene::Datasource::clearShown() {
    m_sizes.clear();
    m_shown.clear();
}

// A row not yet measured gets the default height of 100; once tableCellAtIndex has built it, its
// real height plus a gap of 10 applies, so 42 becomes 52.
eng::Size NewChatRoomScene::Datasource::tableCellSizeForIndex(eng::ui::TableView* t, ssize_t idx) {
    auto it = m_sizes.find(idx);
    if (it == m_sizes.end()) return cellSizeForTable(t);
    return eng::Size(it->second.width, it->second.height + 10);
}

eng::ui::TableViewCell* NewChatRoomScene::Datasource::tableCellAtIndex(eng::ui::TableView* t, ssize_t idx) {
    // trim can shorten m_shown while the table still works with the row count of its last reload,
    // so an index may lie past the end.
    if (idx < 0 || static_cast<size_t>(idx) >= m_shown.size()) return nullptr;
    RichTextUI* text = ChatHelper::getInstance()->createRichText(m_shown[static_cast<size_t>(idx)], m_width);
    eng::ui::TableViewCell* cell = t->dequeueCell();
    if (!cell) cell = eng::ui::TableViewCell::create();
    if (!cell) return nullptr;
    // A dequeued cell still carries the text of the row it served before.
    cell->removeChildByName("text_msg");
    if (text) {
        text->setName("text_msg");
        text->setPosition(eng::Vec2(0, 0));
        text->setAnchorPoint(eng::Vec2(0, 0));
        text->setTouchEnabled(false);
        // Remembers the measured size for the next time the table asks for this row's height.
        m_sizes[idx] = text->getContentSize();
        cell->addChild(text);
        cell->setContentSize(text->getContentSize());
    }
    return cell;
}

// Unforced, lines move in only when the reader is at the newest line (offset 0) or the content
// does not fill the view; otherwise they stay pending and the rows being read do not shift. A
// forced call skips that test.
void NewChatRoomScene::Datasource::updateChatInfo(bool force) {
    if (!table) return;
    if (!force) {
        const float y = table->getContentOffset().y;
        const bool shorter = table->getContainer()->getContentSize().height < table->getViewSize().height;
        if (y != 0 && !shorter) return;
    }
    while (!m_pending.empty()) {
        m_shown.push_back(std::move(m_pending.front()));
        m_pending.pop_front();
    }
    reload(force);
}

void NewChatRoomScene::Datasource::reload(bool force) {
    if (!table) return;
    const double now = nowSeconds();
    // Unforced reloads are limited to one per second and to a visible table. Lines already moved
    // into m_shown appear with the next reload that is carried out.
    if (!force && (!table->isVisible() || now - m_lastReload < 1)) return;
    m_lastReload = now;
    ++m_reloads;
    // Offset and height are taken before reloadData so that the reading position can be worked out
    // again from the new height.
    const eng::Vec2 p = table->getContentOffset();
    const float h0 = table->getContainer()->getContentSize().height;
    const float view = table->getViewSize().height;
    table->reloadData();
    const float h1 = table->getContainer()->getContentSize().height;
    if (p.y == 0) {
        // A reader at the newest line stays there.
        table->setContentOffset(eng::Vec2(p.x, 0));
    } else if (h0 < view) {
        // Content that was short is aligned to the top while it still fits: a view of 600 and a
        // new height of 500 give 100. Once it outgrows the view, the result is 0, the newest line.
        table->setContentOffset(eng::Vec2(p.x, std::max(view - h1, 0.f)));
    } else if (h1 > view && h0 > view) {
        // Keeps the distance from the oldest line: at -300 with the height going from 1000 to
        // 1200, the offset becomes -500. The cap at 0 prevents a shrunken table from ending up
        // past its newest line.
        table->setContentOffset(eng::Vec2(p.x, std::min(p.y + (h0 - h1), 0.f)));
    } else {
        return;
    }
    table->scrollViewDidScroll();
}
