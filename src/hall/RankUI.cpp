/*
 * Shows the rank lists behind two levels of tabs and fills the visible one page by page from the
 * server; the charge rewards come from a local table instead. Tab handlers switch panels first and
 * ask for a refresh afterwards, because currentList finds its target by visibility. switchRank
 * turns a rank type into a request, ties the paging to the visible list and starts it. Replies
 * reach onPage, which lets the paging check that they belong to that list before it adds rows.
 */
#include "hall/RankUI.h"

#include <algorithm>

#include "core/CsvTable.h"
#include "core/DebugHelper.h"
#include "core/ServiceRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"
#include "ui/WebImage.h"

namespace {
constexpr int kRankPage = 903;
// A list of this kind is emptied by switchRank and sends no request.
constexpr uint8_t kNoRequestKind = 255;
}  // namespace

RankUI* RankUI::create() {
    return eng::createRef<RankUI>();
}

bool RankUI::init() {
    if (!initDialog("publish/RankUi_1_new.csb")) return false;
    // Without the per-frame update, a wanted refresh would never be carried out.
    scheduleUpdate();
    initSubUI();
    initChargeRewardCfgs();
    observe(
        kRankPage, [this](const CSProto::packs& p) { onPage(p.Body<CSProto::CMD_RANK_QUERYPAGESC>()); },
        false);
    return true;
}

// Packs both halves of a request into one number, so lists that share a kind stay distinct: {5, 1}
// gives 5 * 2^32 + 1 = 21474836481, one more than {5, 0}. The cast must come before the shift,
// since a uint8_t promotes to int, which is too narrow to shift by 32.
long long RankUI::listKey(uint8_t kind, uint32_t parameter) {
    return static_cast<long long>(kind) << 32 | parameter;
}

// Maps a list's type to the kind and parameter the server is asked for. Types 1 and 2 share a kind
// and differ by parameter. A type not listed, such as 3, becomes {0, 0}, which is still sent as a
// request.
std::pair<uint8_t, uint32_t> RankUI::requestOf(RankType type) {
    switch (type) {
        case 1:
            return {5, 0};
        case 2:
            return {5, 1};
        case 4:
            return {6, 0};
        case 5:
            return {7, 0};
        case 6:
            return {8, 0};
        case 7:
            return {1, 0};
        case 8:
            return {3, 0};
        case 9:
            return {11, 0};
        case 10:
            return {12, 0};
        case 11:
            return {13, 0};
        default:
            return {0, 0};
    }
}

// Exactly 100000 is still written in full; above it the value is cut to whole ten-thousands, not
// rounded, so 129999 gives 12 and the unit.
std::string RankUI::amountText(long long value) {
    if (value > 100000) return std::to_string(value / 10000) + text("rankui_coin_unit");
    return std::to_string(value);
}

void RankUI::initSubUI() {
    m_subPanels.clear();
    if (eng::Node* subs = node("Panel_subs")) {
        for (eng::Node* panel : subs->getChildren()) {
            eng::Node* subsubs = panel->getChildByName("Panel_subsubs");
            eng::Node* buttons = panel->getChildByName("Panel_buttons");
            if (subsubs && buttons) {
                bool first = true;
                // A copy: selecting a sub-tab reorders the buttons.
                const std::vector<eng::Node*> tabs(buttons->getChildren().begin(),
                                                   buttons->getChildren().end());
                for (eng::Node* button : tabs) {
                    if (!dynamic_cast<eng::ui::Button*>(button)) continue;
                    const int tag = button->getTag();
                    onRelease(button,
                              [this, buttons, subsubs, tag] { selectSubTab(buttons, subsubs, tag, true); });
                    // The first button becomes the starting sub-tab. No refresh is asked for, as
                    // the lists get their row templates only further down.
                    if (first) selectSubTab(buttons, subsubs, tag, false);
                    first = false;
                }
            }
            if (subsubs) {
                subsubs->setVisible(true);
                for (eng::Node* child : subsubs->getChildren()) {
                    auto* list = dynamic_cast<eng::ui::ListView*>(child->getChildByName("ListView_rank"));
                    auto* model = dynamic_cast<eng::ui::Widget*>(child->getChildByName("Panel_celldef"));
                    // Passes the list's own margin back in, so the spacing from the layout is
                    // kept.
                    if (list) PagedList::useTemplate(list, model, list->getItemsMargin());
                }
            }
            // Panels are found by tag, so a title button opens the panel with the same tag, and
            // two panels must not share one.
            m_subPanels[panel->getTag()] = panel;
        }
    }
    if (eng::Node* titles = node("Panel_titlebtns"))
        for (eng::Node* child : titles->getChildren()) {
            auto* button = dynamic_cast<eng::ui::Widget*>(child);
            if (!button) continue;
            const int tag = button->getTag();
            onRelease(button, [this, tag] { switchSubPanel(tag, true); });
            m_titleButtons.push_back(button);
        }
    // Sets the starting panel without loading; open and setVisible ask for the data.
    switchSubPanel(1, false);
}

void RankUI::selectSubTab(eng::Node* buttons, eng::Node* subs, int subTag, bool refresh) {
    for (eng::Node* child : subs->getChildren()) child->setVisible(child->getTag() == subTag);
    // Changing the z-order below can reorder the children, so the loop runs over a copy.
    const std::vector<eng::Node*> tabs(buttons->getChildren().begin(), buttons->getChildren().end());
    for (eng::Node* child : tabs) {
        auto* button = dynamic_cast<eng::ui::Button*>(child);
        if (!button) continue;
        // This method runs at each selection, so the buttons already hooked are remembered to keep
        // a second listener off them.
        if (std::find(m_hookedButtons.begin(), m_hookedButtons.end(), button) == m_hookedButtons.end()) {
            m_hookedButtons.push_back(button);
            button->addPressStateListener([button](bool normal) {
                show(button->getChildByName("Label_title"), normal);
                show(button->getChildByName("Label_title1"), !normal);
            });
        }
        const bool chosen = button->getTag() == subTag;
        // The chosen tab is disabled, so tapping it again doesn't reload the list.
        button->setEnabled(!chosen);
        button->setBright(!chosen);
        button->setLocalZOrder(chosen ? 1 : 0);
    }
    if (refresh) switchRank();
}

void RankUI::switchSubPanel(int tag, bool refresh) {
    // A tag without a panel hides them all.
    for (auto& [panelTag, panel] : m_subPanels) panel->setVisible(panelTag == tag);
    for (eng::ui::Widget* button : m_titleButtons) {
        button->setEnabled(button->getTag() != tag);
        button->setBright(button->getTag() != tag);
    }
    if (refresh) switchRank();
}

// Both inner steps run without a refresh, so the list is asked for once, after panel and sub-tab
// are in their final state.
void RankUI::switchSubPanel(int tag, int subTag, bool refresh) {
    switchSubPanel(tag, false);
    auto it = m_subPanels.find(tag);
    if (it != m_subPanels.end()) {
        eng::Node* subs = it->second->getChildByName("Panel_subsubs");
        eng::Node* buttons = it->second->getChildByName("Panel_buttons");
        if (subs && buttons) selectSubTab(buttons, subs, subTag, false);
    }
    if (refresh) switchRank();
}

void RankUI::setCloseCallBack(std::function<void()> callback) {
    if (auto* button = find<eng::ui::Widget>("Button_close"))
        button->addTouchEventListener([callback](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED && callback) callback();
        });
}

// Several lists share one name, so the one wanted is the first whose ancestors are all visible
// too; its own flag would not reveal a hidden tab above it. The walk stops below the root, so a
// hidden dialog still has a current list. Null means that no list qualifies.
eng::ui::ListView* RankUI::currentList() const {
    eng::Node* root = getRootWidget();
    if (!root) return nullptr;
    return dynamic_cast<eng::ui::ListView*>(
        NodeHelper::GetChildByConditionRecursion(root, [root](eng::Node* n) {
            if (n->getName() != "ListView_rank") return false;
            for (eng::Node* up = n; up && up != root; up = up->getParent())
                if (!up->isVisible()) return false;
            return true;
        }));
}

void RankUI::update(float) {
    if (!m_refreshWanted) return;
    // The list's tag doubles as its rank type, which ties the layout to the numbers in requestOf.
    if (eng::ui::ListView* list = currentList()) switchRank(list->getTag());
    // Cleared even when no list is visible, so such a request is dropped and not retried on the
    // next frame.
    m_refreshWanted = false;
}

void RankUI::open() {
    UIBase::open();
    switchRank();
}

void RankUI::setVisible(bool visible) {
    UIBase::setVisible(visible);
    // onPage adds no rows while the dialog is hidden, so showing it again asks for fresh data.
    if (visible) switchRank();
}

void RankUI::switchRank(RankType type) {
    if (type == kChargeRewards) {
        updateChargeReward();
    } else if (eng::ui::ListView* list = currentList()) {
        const std::pair<uint8_t, uint32_t> request = requestOf(type);
        const uint8_t kind = request.first;
        const uint32_t parameter = request.second;
        m_kind = kind;
        m_parameter = parameter;
        // The request is captured by value, so later pages of this list keep asking for the same
        // kind and parameter whatever the members hold by then.
        m_paging.attach(list, [kind, parameter](int page) {
            MsgHelper::SendRankQueryPageMsg(kind, parameter, static_cast<int16_t>(page), 0);
        });
        // The key must be set before the paging restarts, because onPage compares replies by it.
        m_paging.setListKey(listKey(kind, parameter));
        m_paging.reset(1, 0);
        if (kind != kNoRequestKind) {
            m_paging.restart();
        } else {
            // A list without a request: empty, and nothing in the air.
            list->removeAllItems();
        }
    }
    m_rankType = type;
}

void RankUI::onPage(const CSProto::CMD_RANK_QUERYPAGESC& page) {
    // A late reply for a list the user has left carries another key. The paging sees the reply
    // before visibility is tested, so it is consulted for a hidden dialog as well.
    if (!m_paging.accept(page.paging.page, listKey(page.listKind, page.subKind)) || !isVisible()) return;
    eng::ui::ListView* list = currentList();
    if (!list) return;
    for (const CSProto::OneRankData& row : page.rows) {
        list->pushBackDefaultItem();
        // The row just added is the last one, so with five items it is index 4.
        eng::ui::Widget* cell = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
        if (!cell) continue;
        const int p = row.position;
        // Places 1 to 3 have an image of their own and later places share one. A position of 0 or
        // less shows none of them.
        show(childOf(cell, "Image_rankone"), p == 1);
        show(childOf(cell, "Image_ranktow"), p == 2);
        show(childOf(cell, "Image_rankthree"), p == 3);
        show(childOf(cell, "Image_rank1"), p > 3);
        setText(childOf(cell, "Label_rank"), std::to_string(p));
        setText(childOf(cell, "Label_id"),
                formatText(64, "rankui_idformat", static_cast<long long>(row.playerId)));
        const std::string name = wireText(row.nickname.View());
        if (eng::Node* label = childOf(cell, "Label_name"))
            setText(label, StringHelper::DealUTF8StringWithMaxLen(name, label->getTag()));
        setText(childOf(cell, "Label_str1"), amountText(row.firstValue));
        setText(childOf(cell, "Label_str2"), amountText(row.secondValue));
        setText(childOf(cell, "Label_reward"), amountText(row.reward));
        setText(childOf(cell, "AtlasLabel_vip"), StringHelper::Lltoa(row.firstValue, false, false));
        auto* record = eng::createRef<RowRecord>();
        record->playerId = row.playerId;
        // Keeps the low 32 bits of the value: 0x100000007 becomes 7.
        record->vip =
            static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(row.firstValue) & 0xFFFFFFFFu));
        record->name = name;
        // The cell holds the record for the tap handler, which has just a raw pointer to it.
        // Giving the cell another user object would leave that pointer dangling.
        cell->setUserObject(record);
        onRelease(cell, [record] {
            // Checked at the tap, so a change of GM state applies to rows already built.
            if (DebugHelper::getInstance()->isGM())
                callService(ServiceRegistry::get().hall.createGMUI, record->playerId, record->name,
                            record->vip, std::string());
        });
        if (eng::Node* def = childOf(cell, "Panel_portaitdef")) def->setLocalZOrder(-2);
        auto* portrait = dynamic_cast<eng::ui::Widget*>(childOf(cell, "Panel_portait"));
        const std::string url = wireText(row.portraitUrl.View());
        if (portrait) {
            // Without a picture address the portrait is hidden, and the default one, placed at a
            // lower z-order, remains in view.
            portrait->setVisible(!url.empty());
            if (!url.empty())
                if (WebImageSprite* image = NodeHelper::CreatePortait(portrait))
                    image->startDownload(url.c_str());
        }
    }
    // A first page starts the list at its top, while later pages leave the scroll position alone
    // so that the reader keeps their place.
    if (page.paging.page == 1)
        list->scrollToTop(0.001f, false);
    else
        list->refreshView();
    m_paging.answered(0, page.paging.pageCount);
}

void RankUI::initChargeRewardCfgs() {
    // The table is read once and kept; if it gave no rows, the next call tries again.
    if (!m_chargeRewards.empty()) return;
    for (const CsvTable::Row& row : CsvTable::read("config/ChargeReward.csv"))
        if (row.size() >= 2) m_chargeRewards.emplace_back(row[0], row[1]);
}

void RankUI::updateChargeReward() {
    initChargeRewardCfgs();
    eng::Node* root = getRootWidget();
    // Looks the list up by tag and not by visibility, so it is found even behind a hidden tab.
    auto* list = dynamic_cast<eng::ui::ListView*>(NodeHelper::GetChildByConditionRecursion(
        root, [](eng::Node* n) { return n->getName() == "ListView_rank" && n->getTag() == kChargeRewards; }));
    // The rewards come from a fixed table, so a list that already has rows is left as it is.
    if (!list || !list->getItems().empty()) return;
    for (const auto& [rank, reward] : m_chargeRewards) {
        list->pushBackDefaultItem();
        eng::ui::Widget* cell = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
        if (!cell) continue;
        // The rank is text and may be a range: "4-10" parses as 4 and gets the shared image, while
        // the label shows the whole text.
        const int n = std::atoi(rank.c_str());
        show(childOf(cell, "Image_rankone"), n == 1);
        show(childOf(cell, "Image_ranktow"), n == 2);
        show(childOf(cell, "Image_rankthree"), n == 3);
        show(childOf(cell, "Image_rank1"), n > 3);
        setText(childOf(cell, "Label_rank"), rank);
        setText(childOf(cell, "Label_str1"), reward);
    }
}
