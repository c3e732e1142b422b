/*
 * Builds two list dialogs whose rows are clones of a model cell and whose content arrives page by
 * page. init() registers the packet handlers, installs the model and gives the paging helper a
 * callback that sends a page query; open() then restarts the paging. An accepted answer appends
 * cells, fills them through the cell's update() and is reported back with answered(). A task claim
 * runs from the award button through beginClaim(), and the cell changes once answerClaim() accepts
 * the reply. On the leaderboard the current tab is shared state: it goes into the query, filters
 * the answers and picks the text format.
 */
#include "hall/TaskUI.h"

#include <sstream>

#include "core/DataManager.h"
#include "core/TalkingDataHelper.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "hall/RewardUI.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"

namespace {
constexpr int kTaskList = 500;
constexpr int kTaskAward = 501;
constexpr int kRankPage = 903;

// A cell's children: its layout file loaded, or (for the list's copies) copied from the model.
template <class Cell>
Cell* makeCell(const char* file) {
    // Layout::init() is called by its qualified name, so the cell's own init() override does not
    // run here. A null `file` gives the empty cell that createCloneInstance() needs: its children
    // are copied from the model, and loading the layout as well would double them. If the file
    // yields no widget, the result is an empty cell, not null.
    auto* cell = new (std::nothrow) Cell();
    if (!cell || !cell->eng::ui::Layout::init()) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    if (file)
        if (eng::ui::Widget* content = NodeHelper::CreateWidgetFromFile(file)) {
            // The list arranges its rows by their content size, so the wrapper takes over the size
            // of the loaded layout.
            cell->setContentSize(content->getContentSize());
            cell->addChild(content);
        }
    return cell;
}

void textIn(eng::Node* root, const char* name, const std::string& value) {
    HallRewardDialog::setText(NodeHelper::GetChildByNameRecursion(root, name), value);
}
}  // namespace

// ---- task cells --------------------------------------------------------------------------------

TaskCell* TaskCell::create() {
    return makeCell<TaskCell>("publish/TaskCell_1.csb");
}

bool TaskCell::init() {
    return eng::ui::Layout::init();
}

// Supplies the object that cloning fills. Because it is a TaskCell and not a plain Layout, the
// dynamic_cast on a freshly pushed list item succeeds.
eng::ui::Widget* TaskCell::createCloneInstance() const {
    return makeCell<TaskCell>(nullptr);
}

void TaskCell::setTitle(const std::string& text) {
    textIn(this, "Label_title", text);
}

void TaskCell::setContent(const std::string& text) {
    textIn(this, "Label_content", text);
}

void TaskCell::setGold(int value) {
    textIn(this, "Label_gold", std::to_string(value));
}

void TaskCell::setDiamond(int value) {
    textIn(this, "Label_diamond", std::to_string(value));
}

// The bar works on whole numbers and gets its percentage from RewardUI::barPercent(), while the
// label prints both values as they are: 3 of 10 reads "3/10". "Label_12" is looked up inside
// "Panel_rate", so a label of that name elsewhere in the cell is not touched.
void TaskCell::setRate(float progress, float target) {
    if (auto* bar = NodeHelper::find<eng::ui::LoadingBar>(this, "ProgressBar_rate"))
        bar->setPercent(RewardUI::barPercent(static_cast<int>(progress), static_cast<int>(target)));
    std::ostringstream shown;
    shown << progress << "/" << target;
    textIn(NodeHelper::GetChildByNameRecursion(this, "Panel_rate"), "Label_12", shown.str());
}

// 1 is in progress, 2 is finished and claimable, 3 is already claimed. The button's brightness is
// more than looks: the award listener tests it, so a tap claims in status 2 alone. Another value
// leaves the button as it was but is still stored as the task's state.
void TaskCell::setStatus(int status) {
    auto* button = NodeHelper::find<eng::ui::Button>(this, "Button_award");
    if (button && status >= 1 && status <= 3) {
        button->setTitleColor(eng::Color3B(255, 225, 255));
        if (status == 2) {
            button->setBright(true);
            button->setTitleText(HallRewardDialog::text("taskcell_status_finished"));
            button->setColor(eng::Color3B(255, 255, 255));
        } else {
            button->setBright(false);
            button->setTitleText(
                HallRewardDialog::text(status == 3 ? "taskcell_status_hasgot" : "taskcell_status_working"));
            button->loadTextureDisabled(status == 3 ? "publish/UI/but_recieved.png"
                                                    : "publish/UI/but_uncomplete.png");
        }
    }
    m_task.state = static_cast<uint8_t>(status);
}

void TaskCell::update(const CSProto::OneTask& task) {
    setTitle(HallRewardDialog::wireText(task.title.View()));
    setContent(HallRewardDialog::wireText(task.description.View()));
    setGold(task.reward);
    setDiamond(task.value8);
    setRate(static_cast<float>(task.progress), static_cast<float>(task.needed));
    setStatus(task.state);
    // The whole record is copied last; from here on getData() returns this task's id, by which the
    // award answer finds the cell.
    m_task = task;
}

// Runs after the server has confirmed the claim. The cell first turns to claimed; a task that does
// not repeat stays that way.
void TaskCell::award() {
    setStatus(3);
    // A repeatable task starts over at once: with 10 needed, the cell goes back to "0/10" and
    // status 1, so its button is dimmed until a later update() brings status 2.
    if (m_task.repeats == 1) {
        m_task.progress = 0;
        m_task.state = 1;
        setRate(0, static_cast<float>(m_task.needed));
        setStatus(1);
    }
}

// The listener captures this cell and its button, so it has to be set on each list copy and not on
// the model. Without a "Button_award" the callback is dropped.
void TaskCell::setOnAwardBtnClicked(std::function<void(TaskCell*)> fn) {
    auto* button = NodeHelper::find<eng::ui::Widget>(this, "Button_award");
    if (!button) return;
    button->setTouchEnabled(true);
    button->addTouchEventListener(
        [this, button, fn = std::move(fn)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            // Fires on release over the button, and the brightness is read at that moment, so a
            // status change after the listener was set is respected.
            if (type == eng::ui::Widget::TouchEventType::ENDED && button->isBright() && fn) fn(this);
        });
}

// ---- task list ---------------------------------------------------------------------------------

TaskUI* TaskUI::create() {
    return eng::createRef<TaskUI>();
}

bool TaskUI::init() {
    if (!initDialog("publish/TaskUi_1.csb")) return false;
    auto* list = find<eng::ui::ListView>("ListView_task");
    observe(
        kTaskList,
        [this](const CSProto::packs& p) {
            const auto& page = p.Body<CSProto::CMD_TASK_LISTSC>();
            // A page the paging helper refuses, or one that arrives while the dialog is hidden,
            // adds no cells and does not reach answered().
            if (!m_paging.accept(page.paging.page) || !isVisible()) return;
            eng::ui::ListView* l = getList();
            if (!l) return;
            for (const CSProto::OneTask& task : page.tasks) {
                // pushBackDefaultItem() appends a clone of the model and returns nothing, so the
                // new cell is fetched as the last item.
                l->pushBackDefaultItem();
                auto* cell =
                    dynamic_cast<TaskCell*>(l->getItem(static_cast<ssize_t>(l->getItems().size()) - 1));
                if (!cell) continue;
                // The id is copied out because `task` refers into the packet, which the click
                // handler can outlive.
                const int16_t id = task.taskId;
                cell->setOnAwardBtnClicked([this, id](TaskCell* claimed) {
                    // The request is sent only if beginClaim() agrees; the same id comes back in
                    // the award answer and is matched there by answerClaim().
                    if (beginClaim(id, NodeHelper::find<eng::ui::Widget>(claimed, "Button_award")))
                        MsgHelper::SendGetTaskAwardMsg(id);
                });
                cell->update(task);
            }
            l->refreshView();
            m_paging.answered(page.paging.page, page.paging.pageCount);
        },
        false);
    observe(
        kTaskAward,
        [this](const CSProto::packs& p) {
            const int16_t id = p.Body<CSProto::CMD_GET_TASK_AWARDSC>().taskId;
            // An answer that answerClaim() does not recognise changes no cell and reports no
            // event.
            if (!answerClaim(id)) return;
            if (eng::ui::ListView* l = getList())
                for (eng::ui::Widget* item : l->getItems())
                    if (auto* cell = dynamic_cast<TaskCell*>(item); cell && cell->getData() == id) {
                        cell->award();
                        TalkingDataHelper::getInstance()->onEventReceiveTaskGift(id);
                    }
        },
        true);
    if (list) {
        // The model must be in place before the first page arrives, since the page handler builds
        // its cells from it.
        list->setItemModel(TaskCell::create());
        list->setItemsMargin(10);
    }
    m_paging.attach(list, [](int page) { MsgHelper::SendTaskQueryPageMsg(static_cast<int16_t>(page)); });
    return true;
}

// The dialog is opened before the paging restarts, because the page handler discards answers while
// it is not visible.
void TaskUI::open() {
    UIBase::open();
    m_paging.reset(0, 0);
    m_paging.restart();
}

// ---- leaderboard cells -------------------------------------------------------------------------

TopCell* TopCell::create() {
    return makeCell<TopCell>("publish/TopCell_1.csb");
}

bool TopCell::init() {
    return eng::ui::Layout::init();
}

eng::ui::Widget* TopCell::createCloneInstance() const {
    return makeCell<TopCell>(nullptr);
}

bool TopCell::needShowOutLine() const {
    return !m_header && !m_own && m_row.position >= 1 && m_row.position <= 3;
}

// Looks at the position alone and knows nothing of header or own row; needShowOutLine() makes that
// distinction.
std::optional<eng::Color4B> TopCell::getTextOutlineColor() const {
    switch (m_row.position) {
        case 1:
            return eng::Color4B(180, 55, 0, 255);
        case 2:
            return eng::Color4B(94, 94, 94, 255);
        case 3:
            return eng::Color4B(111, 42, 18, 255);
        default:
            return std::nullopt;
    }
}

// The order of the tests is the priority: header, then own row, then rank. A player in second
// place therefore sees the own row in green, not in the silver of rank 2.
eng::Color4B TopCell::getTextColor() const {
    if (m_header) return eng::Color4B(255, 170, 59, 255);
    if (m_own) return eng::Color4B(11, 102, 11, 255);
    switch (m_row.position) {
        case 1:
            return eng::Color4B(255, 246, 0, 255);
        case 2:
            return eng::Color4B(220, 220, 220, 255);
        case 3:
            return eng::Color4B(220, 143, 0, 255);
        default:
            return eng::Color4B(0, 0, 0, 255);
    }
}

// Colour and font size are taken from the cell's state at the moment of the call and are not
// refreshed later. So m_header, m_own and m_row have to be set before a text is written.
void TopCell::styleLabel(const char* name, const std::string& value) {
    auto* label = NodeHelper::find<eng::ui::Text>(this, name);
    if (!label) return;
    label->setString(value);
    label->setTextColor(getTextColor());
    label->setTextHorizontalAlignment(eng::TextHAlignment::CENTER);
    label->setTextVerticalAlignment(eng::TextVAlignment::CENTER);
    label->setFontSize(static_cast<float>(getFontSize()));
}

void TopCell::setRank(const std::string& text) {
    styleLabel("Label_rank", text);
}

void TopCell::setRank(int rank) {
    styleLabel("Label_rank", std::to_string(rank));
}

void TopCell::setNickname(const std::string& text) {
    styleLabel("Label_name", text);
}

// The size argument is ignored; styleLabel() takes the size from getFontSize(), 24 for the header
// and 20 for other rows.
void TopCell::setContent(const std::string& text, int) {
    styleLabel("Label_content", text);
}

// `type` is the tab number. Tab 1 shows `a` alone, tabs 2 and 3 show both values on two lines, so
// tab 2 with 5 and 7 gives "BB 5" above "RB 7". Another type leaves the text empty.
void TopCell::updateContent(int type, long long a, long long b) {
    std::string out;
    if (type == 1) out = StringHelper::format("VIP %lld", a);
    if (type == 2) out = StringHelper::format("BB %lld\nRB %lld", a, b);
    if (type == 3)
        out = StringHelper::format("%s %lld\n%s %lld", HallRewardDialog::text("coin").c_str(), a,
                                   HallRewardDialog::text("diamond").c_str(), b);
    // The limit counts bytes, not characters.
    if (out.size() > 63) out.resize(63);
    setContent(out, getFontSize());
}

void TopCell::update(const CSProto::OneRankData& row, int type) {
    m_own = false;
    m_row = row;
    setRank(row.position);
    setNickname(HallRewardDialog::wireText(row.nickname.View()));
    updateContent(type, row.firstValue, row.secondValue);
}

// Marks the cell as the own row before the texts are set, so they get its colour. The name comes
// from the local player data instead of the answer.
void TopCell::update(const CSProto::MyRankData& own, int type) {
    m_own = true;
    m_mine = own;
    // When `ranked` is 0 the position is not shown and a fixed text takes its place.
    setRank(own.ranked != 0 ? std::to_string(own.position) : std::string(">1\xE4\xB8\x87\xE5\x90\x8D"));
    setNickname(DataManager::getInstance()->getName());
    updateContent(type, own.firstValue, own.secondValue);
}

// The children of "Panel_bg" are alternatives told apart by tag: the one tagged `index` is shown
// and its siblings are hidden. An index without a matching child leaves the panel empty.
void TopCell::showBg(int index) {
    eng::Node* bg = NodeHelper::GetChildByNameRecursion(this, "Panel_bg");
    if (!bg) return;
    for (eng::Node* child : bg->getChildren()) child->setVisible(child->getTag() == index);
    bg->setVisible(true);
}

void TopCell::hideBg() {
    if (eng::Node* bg = NodeHelper::GetChildByNameRecursion(this, "Panel_bg")) bg->setVisible(false);
}

// ---- leaderboard -------------------------------------------------------------------------------

TopUI* TopUI::create() {
    return eng::createRef<TopUI>();
}

bool TopUI::init() {
    if (!initDialog("publish/TopUi_1.csb")) return false;
    if (eng::Node* title = node("Panel_listTitle")) {
        m_header = TopCell::create();
        if (m_header) {
            // Must come before the setRank() and setNickname() calls below, which would otherwise
            // style the texts as an ordinary row.
            m_header->setHeader(true);
            m_header->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            m_header->setPosition(
                eng::Vec2(title->getContentSize().width / 2, title->getContentSize().height / 2));
            title->addChild(m_header);
            m_header->setRank(text("topui_title_rank"));
            m_header->setNickname(text("topui_title_nickname"));
        }
    }
    const char* const tabs[] = {"Button_vip", "Button_honor", "Button_wealth"};
    for (int t = 1; t <= 3; ++t) {
        if (auto* button = find<eng::ui::Button>(tabs[t - 1])) button->setScale9Enabled(true);
        onRelease(node(tabs[t - 1]), [this, t] { selectTab(t, true); });
    }
    observe(
        kRankPage, [this](const CSProto::packs& p) { onPage(p.Body<CSProto::CMD_RANK_QUERYPAGESC>()); },
        false);
    auto* list = find<eng::ui::ListView>("ListView_top");
    if (list) list->setItemModel(TopCell::create());
    // The query callback holds a pointer to m_type, not a copy, so a page requested later names
    // the tab chosen by then. m_type and m_paging are members of the same dialog.
    const TopType* type = &m_type;
    m_paging.attach(list, [type](int page) {
        MsgHelper::SendRankQueryPageMsg(static_cast<uint8_t>(*type), 0, static_cast<int16_t>(page), 0);
    });
    // Puts the first tab in place without sending anything; the query is left to open(). It comes
    // last because it uses the header cell and the attached list.
    selectTab(1, false);
    return true;
}

void TopUI::open() {
    UIBase::open();
    m_paging.reset(0, 0);
    m_paging.restart();
}

// Switches the tab's look, empties the list and points the paging at the new list kind. The chosen
// button is disabled, so tapping the current tab again does not reload it. With `request` false no
// query is started.
void TopUI::selectTab(TopType type, bool request) {
    const char* const tabs[] = {"Button_vip", "Button_honor", "Button_wealth"};
    for (int t = 1; t <= 3; ++t) {
        auto* button = find<eng::ui::Button>(tabs[t - 1]);
        if (!button) continue;
        const bool chosen = t == type;
        button->setTitleColor(chosen ? eng::Color3B(255, 170, 59) : eng::Color3B(142, 111, 71));
        button->setBright(!chosen);
        button->setEnabled(!chosen);
        button->setLocalZOrder(chosen ? 1 : 0);
    }
    // The blank first entry lets the tab number 1 to 3 serve directly as the index.
    static const char* const keys[] = {"", "topui_title_viplv", "topui_title_honor", "topui_title_wealth"};
    if (m_header && type >= 1 && type <= 3) m_header->setContent(text(keys[type]), 24);
    // Removing the old rows also matters to onPage(), which adds the own row only to an empty
    // list.
    if (eng::ui::ListView* list = getList()) list->removeAllItems();
    // Has to change before restart(), because the query callback reads it. The list key set next
    // lets accept() turn away a late answer for the previous tab.
    m_type = type;
    m_paging.setListKey(type);
    m_paging.reset(1, 0);
    if (request) {
        m_paging.reset(0, 0);
        m_paging.restart();
    }
}

void TopUI::onPage(const CSProto::CMD_RANK_QUERYPAGESC& page) {
    if (!m_paging.accept(page.paging.page, page.listKind) || !isVisible()) return;
    eng::ui::ListView* list = getList();
    if (!list) return;
    // Counting on from the rows already present keeps the stripes alternating across pages. With
    // the own row and 8 ranked rows on page 1, the last row has index 8 and background 0, so page
    // 2 starts at index 9 with background 1.
    int index = static_cast<int>(list->getItems().size());
    // The own row is added once, at the top; a first page that meets a filled list does not add
    // another.
    if (page.paging.page == 1 && list->getItems().empty()) {
        list->pushBackDefaultItem();
        if (auto* own = dynamic_cast<TopCell*>(list->getItem(0))) {
            own->update(page.ownPlace, m_type);
            own->showBg(0);
        }
        index = 1;
    }
    for (const CSProto::OneRankData& row : page.rows) {
        list->pushBackDefaultItem();
        if (auto* cell =
                dynamic_cast<TopCell*>(list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1))) {
            cell->update(row, m_type);
            cell->showBg(index % 2);
        }
        ++index;
    }
    list->refreshView();
    m_paging.answered(page.paging.page, page.paging.pageCount);
}
