/*
 * Runs the exchange dialog from the goods table in CReelSlotConfig, whose stock and hot marks
 * follow the server's answers. Opening just sends a request; the answer updates the table, redraws
 * the cells and then shows the dialog. A cell leads to the details panel, whose tag holds the
 * chosen goods id for the add button and for buy. Requests lock the loading screen under a name of
 * their own, and the matching answer handler releases that name. initUI and initData look nodes up
 * by name, so the layout must be loaded before them.
 */
#include "games/table/ExchangeUi.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "core/StringHelper.h"
#include "engine/IMEDispatcher.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/TableNodes.h"
#include "net/MsgHelper.h"
#include "ui/LoadingUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

using table::TouchType;
using Data = CReelSlotDataManager;
// One name per kind of request, so an answer releases its own lock and leaves another pending
// request locked.
constexpr const char* kSaleHistoryLock = "sendGetSaleHisMessage";
constexpr const char* kBuyLogLock = "sendQueryBuyLogMessage";
constexpr const char* kDoBuyLock = "sendDoBuyMessage";

using table::gameText;
using table::onTouch;
using table::setText;
using table::textOf;

// A node that is missing or no ImageView, or an empty path, leaves the picture as it is.
void loadImage(eng::Node* node, const std::string& path) {
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(node); image && !path.empty())
        image->loadTexture(path);
}

}  // namespace

ExchangeUi* ExchangeUi::create() {
    return eng::createRef<ExchangeUi>();
}

ExchangeUi::~ExchangeUi() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

bool ExchangeUi::init() {
    if (!UIBase::init()) return false;
    initWithFile("publish/ExchangeUi.csb");
    initUI();
    initData();
    initMsg();
    return true;
}

// Searches the whole layout, so a name used in more than one panel has to be looked up below its
// own panel, as initUI does for Button_close.
eng::Node* ExchangeUi::findNode(const std::string& name) const {
    return getRootWidget() ? NodeHelper::GetChildByNameRecursion(getRootWidget(), name) : nullptr;
}

void ExchangeUi::open() {
    sendGetSaleHisMessage();
}

void ExchangeUi::initUI() {
    if (eng::Node* details = findNode("Panel_details")) {
        auto sub = [details](const char* name) { return NodeHelper::GetChildByNameRecursion(details, name); };
        onTouch(sub("Button_close"), TouchType::BEGAN, [this, details] {
            details->setVisible(false);
            updateGoodsInfo();
        });
        onTouch(sub("Button_exchange"), TouchType::BEGAN, [this] { buy(); });
        eng::Node* number = sub("Label_number");
        onTouch(sub("Button_add"), TouchType::BEGAN, [details, number] {
            auto* label = dynamic_cast<eng::ui::Text*>(number);
            if (!label) return;
            // The tag is read at the moment of the tap, since openGoodsInfoPanel changes it with
            // the goods shown. With a stock of 5 the label goes from 4 to 5 and then stays there.
            const unsigned stock = static_cast<unsigned>(
                CReelSlotConfig::GetInstance()->GetExchangeGoods(details->getTag()).stock);
            const unsigned next = static_cast<unsigned>(std::atoi(label->getString().c_str())) + 1u;
            // Never below one: a sold-out item keeps its count and cannot be bought.
            label->setString(std::to_string(std::max(1u, std::min(stock, next))));
        });
        onTouch(sub("Button_sub"), TouchType::BEGAN, [number] {
            auto* label = dynamic_cast<eng::ui::Text*>(number);
            if (!label) return;
            // Stops at one: a label of 1 gives 0, which is raised to 1 again.
            label->setString(std::to_string(std::max(std::atoi(label->getString().c_str()) - 1, 1)));
        });
        if (auto* box = dynamic_cast<eng::ui::Layout*>(sub("Panel_infos")))
            NodeHelper::createInputEdit(
                box, dynamic_cast<eng::ui::Layout*>(NodeHelper::GetChildByNameRecursion(box, "container")),
                eng::Color3B::BLACK, eng::Color3B::BLUE, eng::Color3B::GRAY, eng::InputMode::NUMERIC);
    }
    if (eng::Node* records = findNode("Panel_records"))
        if (eng::Node* close = NodeHelper::GetChildByNameRecursion(records, "Button_close"))
            onTouch(close, TouchType::BEGAN, [records] { records->setVisible(false); });
    onTouch(findNode("Button_query"), TouchType::BEGAN, [this] { sendQueryBuyLogMessage(); });
    if (eng::Node* success = findNode("Panel_exchange_success")) {
        for (const char* name : {"Button_close", "Button_confirm"})
            onTouch(NodeHelper::GetChildByNameRecursion(success, name), TouchType::BEGAN,
                    [success] { success->setVisible(false); });
        onTouch(NodeHelper::GetChildByNameRecursion(success, "Button_exchange_list"), TouchType::BEGAN,
                [this, success] {
                    success->setVisible(false);
                    sendQueryBuyLogMessage();
                });
    }
}

void ExchangeUi::initData() {
    eng::Node* money = findNode("Label_moneynumber");
    eng::Node* remaining = findNode("Label_remaining");
    // One handler feeds both balance labels; onBuy runs it again through CallDataHandler.
    Data::GetInstance()->RegisterDataHandler(
        Data::GoldLeaf,
        [money, remaining](int64_t v) {
            setText(money, StringHelper::Lltoa(v));
            setText(remaining, StringHelper::Lltoa(v));
        },
        true);
    createGoodsCells();
}

void ExchangeUi::initMsg() {
    auto observe = [this](int cmd, MsgDispatcher::Callback callback) {
        // The holder belongs to the dialog, and this is the target by which the destructor removes
        // the observers.
        table::observe(m_callbacks, this, cmd, std::move(callback));
    };
    observe(2100, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onSaleList(p.Body<CSProto::CMD_ITEMSTORE_GETSALEHISSC>());
    });
    observe(2101, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onBuy(p.Body<CSProto::CMD_ITEMSTORE_DOBUYSC>());
    });
    observe(2102, [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onBuyLog(p.Body<CSProto::CMD_ITEMSTORE_QUERY_BUYLOGSC>());
    });
}

void ExchangeUi::sendGetSaleHisMessage() {
    // Locked before the send, so the lock is already in place when onSaleList releases it.
    LoadingUI::GetInstance()->lock(kSaleHistoryLock, "", kLockMs);
    MsgHelper::SendItemStoreSaleHistory();
}

void ExchangeUi::sendQueryBuyLogMessage() {
    LoadingUI::GetInstance()->lock(kBuyLogLock, "", kLockMs);
    MsgHelper::SendItemStoreBuyLog();
}

// Sends without checking: stock, count and contact text are tested in buy, so a new caller has to
// test them itself.
void ExchangeUi::sendDoBuyMessage(int goodsId, int count, const std::string& contact) {
    LoadingUI::GetInstance()->lock(kDoBuyLock, "", kLockMs);
    MsgHelper::SendItemStoreDoBuy(goodsId, count, contact);
}

// Builds one row for every two goods from the template row and fills the cells in table order.
// Five goods give (5 + 1) / 2 = 3 rows with six cells, and the sixth stays hidden.
void ExchangeUi::createGoodsCells() {
    eng::Node* goodsList = findNode("Panel_goodslist");
    if (!goodsList) return;
    auto* row =
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(goodsList, "Panel_celldef"));
    auto* list =
        dynamic_cast<eng::ui::ListView*>(NodeHelper::GetChildByNameRecursion(goodsList, "ListView_rank"));
    if (!row || !list) return;
    list->removeAllItems();
    const std::vector<CReelSlotConfig::ExchangeGoodsInfo> goods =
        CReelSlotConfig::GetInstance()->GetExchangeGoods();
    std::vector<eng::Node*> cells;
    for (size_t k = 0; k < (goods.size() + 1) / 2; ++k) {
        eng::ui::Widget* clone = row->clone();
        if (!clone) continue;
        clone->setName(StringHelper::format("goodsCell_%zu", k));
        clone->setVisible(true);
        for (const char* name : {"Goods_button1", "Goods_button2"})
            if (eng::Node* cell = clone->getChildByName(name)) {
                cell->setVisible(false);
                cells.push_back(cell);
            }
        list->pushBackCustomItem(clone);
    }
    // Bounded by both sizes: a row that could not be cloned leaves fewer cells than goods.
    for (size_t i = 0; i < goods.size() && i < cells.size(); ++i) updateGoodsCell(cells[i], goods[i]);
}

void ExchangeUi::updateGoodsCell(eng::Node* cell, const CReelSlotConfig::ExchangeGoodsInfo& goods) {
    if (!cell) return;
    // The name is the link back to the goods: updateGoodsInfo finds the cell of id 7 as goodsid_7.
    cell->setName(StringHelper::format("goodsid_%d", goods.id));
    cell->setVisible(true);
    auto sub = [cell](const char* name) { return NodeHelper::GetChildByNameRecursion(cell, name); };
    if (eng::Node* hot = sub("Image_hot")) hot->setVisible(goods.hot);
    // Stock 0 swaps the content for the sold-out picture; the widget below is disabled by the same
    // test.
    if (eng::Node* over = sub("Image_over")) over->setVisible(goods.stock == 0);
    if (eng::Node* info = sub("content_info")) info->setVisible(goods.stock != 0);
    setText(sub("Label_content"), gameText("exchange_stock_name") + std::to_string(goods.stock));
    loadImage(sub("Image_coin"), goods.icon);
    setText(sub("Label_price"), std::to_string(goods.price));
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(cell)) {
        widget->setEnabled(goods.stock != 0);
        widget->setBright(goods.stock != 0);
        // Copied because goods refers to the caller's entry, which may be gone when the tap comes.
        // A later stock change reaches the listener through another updateGoodsCell.
        const int id = goods.id;
        const bool inStock = goods.stock != 0;
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this, id, inStock](eng::Ref*, TouchType type) {
            if (type == TouchType::ENDED && inStock) openGoodsInfoPanel(id);
        });
    }
}

// Redraws the cells built by createGoodsCells without rebuilding the rows; for goods that got no
// cell the look-up gives null, which updateGoodsCell ignores.
void ExchangeUi::updateGoodsInfo() {
    eng::Node* goodsList = findNode("Panel_goodslist");
    if (!goodsList) return;
    for (const CReelSlotConfig::ExchangeGoodsInfo& goods : CReelSlotConfig::GetInstance()->GetExchangeGoods())
        updateGoodsCell(
            NodeHelper::GetChildByNameRecursion(goodsList, StringHelper::format("goodsid_%d", goods.id)),
            goods);
}

void ExchangeUi::openGoodsInfoPanel(int goodsId) {
    if (goodsId == 0) return;
    eng::Node* details = findNode("Panel_details");
    if (!details) return;
    const CReelSlotConfig::ExchangeGoodsInfo goods =
        CReelSlotConfig::GetInstance()->GetExchangeGoods(goodsId);
    auto sub = [details](const char* name) { return NodeHelper::GetChildByNameRecursion(details, name); };
    details->setVisible(true);
    details->setTag(goodsId);
    setText(sub("Label_number"), "1");
    setText(sub("Label_goodstitle"), goods.name);
    setText(sub("Label_remaining"), StringHelper::Lltoa(Data::GetInstance()->GetData(Data::GoldLeaf)));
    setText(sub("Label_cost"), std::to_string(goods.price));
    setText(sub("input_title"), goods.inputTitle);
    loadImage(sub("Image_icon"), goods.icon);
    // buy shows this same placeholder as a toast when the contact text is empty.
    if (auto* field = dynamic_cast<eng::ui::TextField*>(sub("editor")))
        field->setPlaceHolder(goods.inputPlaceholder);
}

// Reads the order back from the details panel: goods id from its tag, count from the label,
// contact from the field. Without a count label one piece is ordered; a label that is not a number
// reads as 0 and is refused.
void ExchangeUi::buy() {
    eng::Node* details = findNode("Panel_details");
    if (!details) return;
    auto* number = dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(details, "Label_number"));
    auto* field = dynamic_cast<eng::ui::TextField*>(NodeHelper::GetChildByNameRecursion(details, "editor"));
    if (!field) return;
    // Sold out (the server's last word on its stock), or no count: nothing to buy.
    const int count = number ? std::atoi(number->getString().c_str()) : 1;
    if (CReelSlotConfig::GetInstance()->GetExchangeGoods(details->getTag()).stock == 0 || count < 1) return;
    if (field->getString().empty()) {
        if (ToastUI* toast = ToastUI::getInstance())
            toast->addMsg(field->getPlaceHolder().c_str(), eng::Vec2::ZERO, 42, eng::Color3B::WHITE);
        return;
    }
    sendDoBuyMessage(details->getTag(), count, field->getString());
}

void ExchangeUi::onSaleList(const CSProto::CMD_ITEMSTORE_GETSALEHISSC& msg) {
    CReelSlotConfig* config = CReelSlotConfig::GetInstance();
    bool any = false;
    for (const CSProto::ItemStoreOneItem& item : msg.items) {
        config->SetExchangeGoodsStock(item.goodsId, item.stock);
        // Bit 0 of flags is the hot mark: flags 3 sets it, flags 2 clears it.
        config->SetExchangeGoodsHotFlag(item.goodsId, (item.flags & 1) != 0);
        any = true;
    }
    // The cells are redrawn before the dialog appears, so it does not open with old stock. An
    // empty list opens nothing, yet the lock below is still released.
    if (any) {
        updateGoodsInfo();
        UIBase::open();
    }
    LoadingUI::GetInstance()->unlock(kSaleHistoryLock);
}

void ExchangeUi::onBuy(const CSProto::CMD_ITEMSTORE_DOBUYSC& msg) {
    // For these three results the item's stock and hot mark are taken over; another result just
    // releases the lock. 0 alone closes the details and shows the success panel, so 151 and 152
    // leave the details as they are, with the cells refreshed.
    if (msg.result == 0 || msg.result == 151 || msg.result == 152) {
        CReelSlotConfig::GetInstance()->SetExchangeGoodsStock(msg.item.goodsId, msg.item.stock);
        CReelSlotConfig::GetInstance()->SetExchangeGoodsHotFlag(msg.item.goodsId, (msg.item.flags & 1) != 0);
        updateGoodsInfo();
        if (msg.result == 0) {
            if (eng::Node* details = findNode("Panel_details")) details->setVisible(false);
            if (eng::Node* success = findNode("Panel_exchange_success")) success->setVisible(true);
        }
        // No new balance is stored here; the handlers are made to show the one the store holds.
        Data::GetInstance()->CallDataHandler(Data::GoldLeaf);
    }
    LoadingUI::GetInstance()->unlock(kDoBuyLock);
}

void ExchangeUi::onBuyLog(const CSProto::CMD_ITEMSTORE_QUERY_BUYLOGSC& msg) {
    std::vector<SaleLogInfo> records;
    // The contact becomes a string of its own, so the records do not depend on the message
    // afterwards.
    for (const CSProto::ItemStoreSaleLog& log : msg.logs)
        records.push_back({log.goodsId, log.count, log.time, log.state, textOf(log.contact.View())});
    openExchangeRecordPanel(records);
    LoadingUI::GetInstance()->unlock(kBuyLogLock);
}

void ExchangeUi::openExchangeRecordPanel(const std::vector<SaleLogInfo>& records) {
    eng::Node* panel = findNode("Panel_records");
    if (!panel) return;
    auto* item = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(panel, "defaultitem"));
    auto* list =
        dynamic_cast<eng::ui::ListView*>(NodeHelper::GetChildByNameRecursion(panel, "ListView_rank"));
    // Shown before the list is checked, so an empty log still opens the panel with its no-record
    // tip.
    panel->setVisible(true);
    if (list) list->removeAllItems();
    if (eng::Node* tip = NodeHelper::GetChildByNameRecursion(panel, "Label_norecord_tip"))
        tip->setVisible(records.empty());
    if (!item || !list) return;
    // The template is visible while it is cloned and hidden again after the loop; the rows are not
    // made visible one by one.
    item->setVisible(true);
    for (size_t k = 0; k < records.size(); ++k) {
        const SaleLogInfo& r = records[k];
        eng::ui::Widget* row = item->clone();
        if (!row) continue;
        row->setName(StringHelper::format("exchangeRecord_%zu", k));
        // A record holds just the goods id, so the title and picture come from the current goods
        // table.
        const CReelSlotConfig::ExchangeGoodsInfo goods =
            CReelSlotConfig::GetInstance()->GetExchangeGoods(r.goodsId);
        auto sub = [row](const char* name) { return NodeHelper::GetChildByNameRecursion(row, name); };
        setText(sub("Label_title"),
                goods.name + gameText("exchange_record_count_sign") + std::to_string(r.count));
        setText(sub("Label_state"), gameText(r.state == 1 ? "accountsystem_exchange_stat_send"
                                                          : "accountsystem_exchange_stat_wait"));
        setText(sub("Label_phone"), r.contact);
        // The date is formed in UTC, not local time: 86400 gives 1970/01/02. If the conversion
        // fails, the zeroed buffer leaves the label text empty.
        const std::time_t when = static_cast<std::time_t>(r.time);
        std::tm utc{};
        char date[32] = {0};
        if (gmtime_r(&when, &utc)) std::strftime(date, sizeof(date), "%Y/%m/%d", &utc);
        setText(sub("Label_date"), date);
        loadImage(sub("Image_icon"), goods.icon);
        list->pushBackCustomItem(row);
    }
    item->setVisible(false);
}
