/*
 * Fills the shop dialog in one of two shapes, chosen once in init from the build's UI type. Types
 * 1 to 3 get a single list built from the goods ordered by money; other types get tabs whose sub
 * panels are each filled from the goods group with the same number as the panel's tag. In both
 * shapes one cell is taken out of the layout as a template, cloned per row and then filled, and a
 * tap hands that goods to PayManager. After that, a change of the player's own charge count
 * attribute rebuilds the grouped cells.
 */
#include "hall/MallUI.h"

#include <cmath>

#include "core/DataManager.h"
#include "core/GameText.h"
#include "core/ProcessSettings.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "hall/PayManager.h"
#include "ui/NodeHelper.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kAttributeChange = 302;

// A missing key yields an empty string, because constructing std::string from a null pointer is
// undefined.
std::string text(const char* key) {
    const char* value = GameText::getInstance()->getText(key);
    return value ? value : "";
}

void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void setText(eng::Node* root, const char* name, const std::string& value) {
    if (auto* label = NodeHelper::find<eng::ui::Text>(root, name)) label->setString(value);
}

// The listener holds its own copy of the goods, so a later tap does not depend on the table entry
// still existing. Only the ENDED phase buys; reacting to the other phases as well would start
// several payments for one tap.
void buyOnTouch(eng::ui::Widget* widget, const GoodsManager::GoodsInfo& goods) {
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([goods](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) PayManager::getInstance()->pay(goods);
    });
}
}  // namespace

MallUI* MallUI::create() {
    return eng::createRef<MallUI>();
}

// Gives back the reference taken when the template was detached. m_template stays null if the
// layout had no Panel_celldef.
MallUI::~MallUI() {
    if (m_template) m_template->release();
}

// Any value outside 1 to 3, zero included, gets the tabbed layout. This split must stay in step
// with tabbed(), which decides how the loaded layout is filled.
const char* MallUI::layoutFor(int uiType) {
    switch (uiType) {
        case 1:
            return "publish/MallUi01.csb";
        case 2:
            return "publish/MallUi02.csb";
        case 3:
            return "publish/MallUi03.csb";
        default:
            return "publish/MallUi_1_new.csb";
    }
}

std::string MallUI::priceText(const GoodsManager::GoodsInfo& goods) {
    if (goods.priceYuan < 1)
        return StringHelper::FormatOne(text("money_format_fen").c_str(), goods.price / 100.0);
    return StringHelper::FormatOne(text("money_format").c_str(), static_cast<long long>(goods.priceYuan));
}

// The order matters. The UI type is stored first because the layout, tabbed() and the message
// handler all depend on it. In the tabbed shape initUI must run before initData, as it gives the
// lists the item model that updateCells needs. The observer is added last, when there are cells to
// rebuild.
bool MallUI::init() {
    if (!eng::ui::Layout::init()) return false;
    setName("MallUI");
    m_uiType = CurrentGameUiType;
    initWithFile(layoutFor(m_uiType));
    if (tabbed()) initUI();
    initData();
    initMsg();
    return true;
}

void MallUI::initUI() {
    // initTitle has nothing to set up.
    initSubUI();
}

void MallUI::initSubUI() {
    eng::Node* root = getRootWidget();
    if (auto* cell = NodeHelper::find<eng::ui::Widget>(root, "Panel_celldef")) {
        // The cell is retained before it is removed, since the parent's reference may be the last
        // one and the widget would be destroyed with it.
        m_template = cell;
        m_template->retain();
        m_template->removeFromParent();
    }
    if (eng::Node* buttons = NodeHelper::GetChildByNameRecursion(root, "Panel_buttons")) {
        for (eng::Node* child : buttons->getChildren()) {
            auto* button = dynamic_cast<eng::ui::Widget*>(child);
            if (!button) continue;
            // The tag is captured by value and serves as the tab number, so a button opens the sub
            // panel that carries the same tag.
            const int tag = button->getTag();
            button->setTouchEnabled(true);
            button->addTouchEventListener([this, tag](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED) switchSubPanel(tag);
            });
        }
    }
    if (eng::Node* subs = NodeHelper::GetChildByNameRecursion(root, "Panel_subs")) {
        for (eng::Node* sub : subs->getChildren()) {
            if (auto* list = NodeHelper::find<eng::ui::ListView>(sub, "ListView_rank")) {
                list->setClippingEnabled(false);
                list->setItemModel(m_template);
            }
        }
    }
    // Tab 0 is only a request: if its button is missing or hidden, switchSubPanel picks another.
    switchSubPanel(0);
}

// Shows the sub panel for the tab and marks its button. If the wanted button is absent or hidden,
// the first visible button decides instead: with button 0 hidden and button 1 visible, a call with
// 0 shows panel 1. With no visible button the requested tab stands. Without a button bar the
// panels are still switched and only the button marking is skipped.
void MallUI::switchSubPanel(int tab) {
    eng::Node* root = getRootWidget();
    eng::Node* buttons = NodeHelper::GetChildByNameRecursion(root, "Panel_buttons");
    show(buttons, !DataManager::getInstance()->disableFuncMask(kHideTabsBit));
    int chosen = tab;
    if (buttons) {
        eng::Node* wanted = nullptr;
        for (eng::Node* child : buttons->getChildren())
            if (child->getTag() == tab) {
                wanted = child;
                break;
            }
        if (!wanted || !wanted->isVisible()) {
            for (eng::Node* child : buttons->getChildren())
                if (child->isVisible()) {
                    chosen = child->getTag();
                    break;
                }
        }
    }
    if (eng::Node* subs = NodeHelper::GetChildByNameRecursion(root, "Panel_subs"))
        for (eng::Node* sub : subs->getChildren()) sub->setVisible(sub->getTag() == chosen);
    if (!buttons) return;
    for (eng::Node* child : buttons->getChildren()) {
        auto* button = dynamic_cast<eng::ui::Widget*>(child);
        if (!button) continue;
        // The selected button is dimmed and takes no touches, so tapping the current tab does
        // nothing. Its two labels swap to match.
        const bool selected = button->getTag() == chosen;
        button->setBright(!selected);
        button->setTouchEnabled(!selected);
        show(NodeHelper::GetChildByNameRecursion(button, "button_label1"), !selected);
        show(NodeHelper::GetChildByNameRecursion(button, "button_label2"), selected);
    }
}

// Rebuilds every sub panel's list from scratch, so it can be called again whenever the goods or
// the player's state change. The sub panel's tag is the key of its goods group; a panel with no
// group, or a list with no item model, is left empty. Layouts without Panel_subs are not touched.
void MallUI::updateCells() {
    eng::Node* subs = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_subs");
    if (!subs) return;
    const auto& groups = GoodsManager::getInstance()->getGoodsInfos();
    const bool limitedSale = DataManager::getInstance()->getIsOwnLimitedSale();
    for (eng::Node* sub : subs->getChildren()) {
        auto* list = NodeHelper::find<eng::ui::ListView>(sub, "ListView_rank");
        if (!list) continue;
        list->removeAllItems();
        auto group = groups.find(sub->getTag());
        if (group == groups.end() || !list->getItemModel()) continue;
        const std::vector<GoodsManager::GoodsInfo>& goods = group->second;
        std::vector<eng::ui::Widget*> widgets;
        // Two goods share a row and an odd count rounds up: 5 goods need 3 rows, which offer 6
        // places.
        const std::size_t rows = (goods.size() + 1) / 2;
        for (std::size_t r = 0; r < rows; ++r) {
            eng::ui::Widget* row = list->pushBackDefaultItem();
            if (!row) continue;
            for (const char* name : {"Goods_button1", "Goods_button2"}) {
                auto* widget = NodeHelper::find<eng::ui::Widget>(row, name);
                // Each place starts hidden and setupGoodsCell reveals the ones it fills, so the
                // spare sixth place of 5 goods stays invisible.
                show(widget, false);
                if (widget) widgets.push_back(widget);
            }
        }
        std::size_t next = 0;
        for (const GoodsManager::GoodsInfo& item : goods) {
            // A skipped goods does not use up a place, so the ones after it move forward without
            // leaving a gap.
            if (item.secondTextSwitch > 0 && limitedSale) continue;
            // Rows that could not be created or lack a button offer fewer places than were
            // counted, so the index is checked before use.
            if (next >= widgets.size()) break;
            setupGoodsCell(widgets[next++], item);
        }
    }
}

void MallUI::setupGoodsCell(eng::ui::Widget* widget, const GoodsManager::GoodsInfo& goods) {
    if (!widget) return;
    widget->setVisible(true);
    const std::string content = goods.getContent();
    setText(widget, "Label_title", goods.title);
    setText(widget, "Label_content", content);
    setText(widget, "Label_price", priceText(goods));
    if (auto* coin = NodeHelper::find<eng::ui::ImageView>(widget, "Image_coin"))
        coin->loadTexture(goods.coinPicture());
    buyOnTouch(widget, goods);
    if (auto* hot = NodeHelper::find<eng::ui::ImageView>(widget, "Image_hot")) {
        hot->setVisible(!goods.hotPicture().empty());
        if (!goods.hotPicture().empty()) hot->loadTexture(goods.hotPicture());
    }
    if (eng::Node* backing = NodeHelper::GetChildByNameRecursion(widget, "content_bg")) {
        backing->setVisible(!content.empty());
        if (auto* label = NodeHelper::find<eng::ui::Text>(widget, "Label_content")) {
            // Measured after the content text was set above, so the backing fits the new text. A
            // label 100 wide gives 120, which is raised to the minimum of 134; one of 150.6 gives
            // 170.6, cut to 170.
            const float width = std::max(label->getContentSize().width + 20, kMinContentBackingWidth);
            backing->setContentSize(eng::Size(std::trunc(width), backing->getContentSize().height));
        }
    }
}

void MallUI::initData() {
    // The tabbed shape already has its template and lists from initSubUI, so only the cells remain
    // to be filled.
    if (tabbed()) {
        updateCells();
        return;
    }
    eng::Node* root = getRootWidget();
    auto* list = NodeHelper::find<eng::ui::ListView>(root, "ListView_item");
    auto* cell = NodeHelper::find<eng::ui::Widget>(root, "Panel_celldef");
    const std::vector<GoodsManager::GoodsInfo>* goods = GoodsManager::getInstance()->getGoodsInfosByMoney();
    if (cell && !m_template) {
        // The template leaves the layout; the list keeps copies of it.
        m_template = cell;
        m_template->retain();
        m_template->removeFromParent();
    }
    if (list && cell && goods) {
        list->setItemModel(cell);
        // Type 3 puts two goods in a row as children of the template; in types 1 and 2 the row
        // itself is the cell.
        const std::size_t perRow = m_uiType == 3 ? 2 : 1;
        const char* priceFormat = m_uiType == 1   ? "publish/UI01/market_pricelist_%d.png"
                                  : m_uiType == 2 ? "publish/UI02/2_store_%dyuan.png"
                                                  : "publish/UI03/2_store_%dyuan.png";
        // Rounds up so a partly filled last row is still made: 5 goods give 3 rows of two, or 5
        // rows of one.
        const std::size_t rows = (goods->size() + perRow - 1) / perRow;
        for (std::size_t r = 0; r < rows; ++r) {
            eng::ui::Widget* row = list->pushBackDefaultItem();
            if (!row) continue;
            std::vector<eng::ui::Widget*> cells;
            if (perRow == 1) {
                cells.push_back(row);
            } else {
                for (eng::Node* child : row->getChildren()) {
                    // Hidden first so that a place with no goods stays blank; filled cells are
                    // shown again at the end of their step.
                    child->setVisible(false);
                    if (auto* w = dynamic_cast<eng::ui::Widget*>(child)) cells.push_back(w);
                }
            }
            for (std::size_t k = 0; k < perRow && k < cells.size(); ++k) {
                const std::size_t index = r * perRow + k;
                // Stops in the last row when the goods run out: with 5 goods in pairs, row 2 fills
                // index 4 and stops at index 5.
                if (index >= goods->size()) break;
                const GoodsManager::GoodsInfo& item = (*goods)[index];
                eng::ui::Widget* target = cells[k];
                setText(target, "Label_title", item.title);
                setText(target, "Label_content", item.getContent());
                if (auto* price = NodeHelper::find<eng::ui::ImageView>(target, "Image_price")) {
                    const std::string file =
                        StringHelper::FormatOne(priceFormat, static_cast<long long>(item.priceYuan));
                    // The price is a picture named after the whole yuan amount, so 6 yuan in type
                    // 1 looks for market_pricelist_6.png. An amount without a picture hides the
                    // image instead of showing the template's own.
                    const bool exists = eng::FileUtils::getInstance().isFileExist(file);
                    price->setVisible(exists);
                    if (exists) price->loadTexture(file);
                }
                if (m_uiType == 1) {
                    // Even rows show the first background and odd rows the second, giving
                    // alternating stripes.
                    show(NodeHelper::GetChildByNameRecursion(target, "Image_bg1"), r % 2 == 0);
                    show(NodeHelper::GetChildByNameRecursion(target, "Image_bg2"), r % 2 == 1);
                }
                buyOnTouch(target, item);
                target->setVisible(true);
            }
        }
    }
    updateCells();
}

// The dispatcher is given the address of the member callback, so m_onAttributes must stay in place
// while it is registered. A local variable would be gone when the message arrives.
void MallUI::initMsg() {
    m_onAttributes = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        if (m_uiType == 1 || m_uiType == 2) return;
        const auto& change = packet.Body<CSProto::CMD_ATT_CHANGESC>();
        // Attribute changes of other objects are ignored; only those of the player's own object
        // count.
        if (change.objId != static_cast<uint32_t>(DataManager::getInstance()->getObjId())) return;
        for (const CSProto::PROPERTY& attribute : change.attributes)
            if (attribute.type == kChargeCountAttribute) {
                // One rebuild covers the whole packet, so the loop ends at the first matching
                // attribute.
                updateCells();
                return;
            }
    };
    MsgDispatcher::getInstance()->addObserver(this, &m_onAttributes, kProcCommand, kAttributeChange);
}

void MallUI::open() {
    UIBase::open();
    PayManager::getInstance()->setNeedPayChannel(false);
}

void MallUI::close() {
    UIBase::close();
    PayManager::getInstance()->setNeedPayChannel(true);
    // Only a Layout parent named Panel_jhsubui is hidden along with the shop; any other parent
    // keeps its visibility.
    if (eng::Node* parent = getParent())
        if (parent->getName() == "Panel_jhsubui" && dynamic_cast<eng::ui::Layout*>(parent))
            parent->setVisible(false);
}

void MallUI::isModalDialog(bool modal) {
    show(NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_bg"), modal);
}
