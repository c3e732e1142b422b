/*
 * Lists the plug-ins that can pay for a goods and starts the payment with the one tapped. The base
 * class loads the channel table, centres the dialog and wires a button in setupPayItem, while the
 * derived classes decide in updatePayItems how rows are made and in decorate how a button looks.
 * Rows are cloned from a template in the layout, which is shown for the cloning and hidden once
 * the rows exist. The list is emptied at the start of updatePayItems, so the same chooser can be
 * filled again for another goods.
 */
#include "hall/PayTypeSelectUi.h"

#include <cstdio>
#include <cstdlib>

#include "core/CsvTable.h"
#include "core/GoodsManager.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "hall/PayManager.h"
#include "ui/LoadingUI.h"
#include "ui/NodeHelper.h"

namespace {
eng::ui::ListView* payList(eng::Node* root) {
    return NodeHelper::find<eng::ui::ListView>(root, "pay_items");
}

// The list emptied, with the template shown as its item model.
// (The list is emptied first: its rows are clones that carry the template's name.)
eng::ui::Widget* prepareList(eng::Node* root, const char* templateName) {
    eng::ui::ListView* list = payList(root);
    if (list) list->removeAllItems();
    auto* model = NodeHelper::find<eng::ui::Widget>(root, templateName);
    // An earlier fill left the template hidden, and the rows cloned from it would come out hidden
    // too.
    if (model) model->setVisible(true);
    if (list) list->setItemModel(model);
    return model;
}

// The goods' plug-in names, or null when it has none.
const std::vector<std::string>* pluginsOf(int goodsId) {
    // The result points into the goods manager's own data, so use it at once and don't store it.
    // An empty list is reported as null, which leaves callers a single test.
    const GoodsManager::GoodsPayInfo* infos = GoodsManager::getInstance()->getGoodsPayInfos(goodsId);
    return infos && !infos->payPlugins.empty() ? &infos->payPlugins : nullptr;
}
}  // namespace

// The layout must be loaded before initUI, which looks widgets up in it. The layout path, the
// table loading and the widget setup are virtual calls, so a derived chooser replaces those steps
// without repeating this order.
bool PayChooserBase::init() {
    if (!eng::ui::Layout::init()) return false;
    setName(getDescription());
    initWithFile(layoutFile());
    loadCfg();
    initUI();
    return true;
}

void PayChooserBase::loadCfg() {
    m_cfg.clear();
    for (const CsvTable::Row& row : CsvTable::read(GoodsManager::kPayChannelFile)) {
        // Missing cells become empty strings, so a short row is still kept and can be found by its
        // name.
        PayResCfg cfg;
        cfg.name = row.size() > 0 ? row[0] : "";
        cfg.label = row.size() > 1 ? row[1] : "";
        cfg.picture = row.size() > 2 ? row[2] : "";
        m_cfg.push_back(cfg);
    }
}

// Returns a copy of the first row with that name, so later duplicates have no effect. No match
// gives an empty optional, on which the decorate methods leave the button as the template has it.
std::optional<PayChooserBase::PayResCfg> PayChooserBase::getPayResInfo(const std::string& name) const {
    for (const PayResCfg& cfg : m_cfg)
        if (cfg.name == name) return cfg;
    return std::nullopt;
}

void PayChooserBase::initUI() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (eng::ui::Widget* root = getRootWidget()) {
        // The layout's content is centred in the window separately from the dialog itself, which
        // is stretched to the window size and centred below.
        if (eng::Node* centre = root->getChildByTag(kRootWidgetTag)) {
            centre->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            centre->setPosition(eng::Vec2(win.width / 2, win.height / 2));
        }
    }
    setTouchEnabled(true);
    setContentSize(win);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(eng::Vec2(win.width / 2, win.height / 2));
    // Has to follow setPosition, or it would record the position from before the centring.
    setDestPos(getPosition());
}

void PayChooserBase::setupPayItem(eng::Node* node, const std::string& name, int goodsId) {
    // The cast also yields null for a null node, which the YSDK chooser relies on when a row has
    // no matching button.
    auto* button = dynamic_cast<eng::ui::Button*>(node);
    if (!button) return;
    button->setVisible(true);
    decorate(button, name);
    button->setTouchEnabled(true);
    // Name and goods id are captured by value, because the tap comes long after the caller's loop
    // and its strings are gone.
    button->addTouchEventListener([this, name, goodsId](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type != eng::ui::Widget::TouchEventType::ENDED) return;
        LoadingUI::GetInstance()->lock("pay", "", PayManager::kLockMs, nullptr);
        // Closing can release the last reference to the dialog, and with it the button that owns
        // this handler. Holding the dialog keeps the captured name and goods id valid for paySure.
        eng::RefPtr<PayChooserBase> keep(this);
        close();
        PayManager::getInstance()->paySure(goodsId, name.c_str());
    });
}

// ---- The general chooser -------------------------------------------------------------------------

PayTypeSelectUi* PayTypeSelectUi::create() {
    return eng::createRef<PayTypeSelectUi>();
}

void PayTypeSelectUi::updatePayItems(int goodsId) {
    eng::Node* root = getRootWidget();
    eng::ui::Widget* model = prepareList(root, "payitem_default");
    const std::vector<std::string>* plugins = pluginsOf(goodsId);
    eng::ui::ListView* list = payList(root);
    if (!plugins || !list || !model) return;
    const std::vector<std::string>& names = *plugins;
    std::vector<eng::Node*> buttons;
    // Rounds up, so an odd plug-in gets a row too: three names make two rows and four buttons.
    for (std::size_t r = 0; r < (names.size() + 1) / 2; ++r) {
        eng::ui::Widget* row = list->pushBackDefaultItem();
        if (!row) continue;
        for (const char* name : {"paybutton_1", "paybutton_2"}) {
            eng::Node* button = NodeHelper::GetChildByNameRecursion(row, name);
            if (!button) continue;
            // Buttons start hidden and setupPayItem shows the ones it assigns, so with three names
            // the fourth button stays out of sight.
            button->setVisible(false);
            buttons.push_back(button);
        }
    }
    // Names fill the buttons left to right and row by row. The second bound matters when a row
    // could not be made or lacks a button, which leaves fewer buttons than expected.
    for (std::size_t j = 0; j < names.size() && j < buttons.size(); ++j)
        setupPayItem(buttons[j], names[j], goodsId);
    model->setVisible(false);
}

void PayTypeSelectUi::decorate(eng::Node* node, const std::string& name) {
    auto cfg = getPayResInfo(name);
    if (!cfg) return;
    // The static cast holds because setupPayItem calls decorate only after its own cast to a
    // button succeeded. The table gives a base name: "abc" loads abc.png and abc_down.png.
    static_cast<eng::ui::Button*>(node)->loadTextures(cfg->picture + ".png", cfg->picture + "_down.png", "");
}

// ---- The UC chooser ------------------------------------------------------------------------------

UcPayTypeSelectUi* UcPayTypeSelectUi::create() {
    return eng::createRef<UcPayTypeSelectUi>();
}

void UcPayTypeSelectUi::updatePayItems(int goodsId) {
    eng::Node* root = getRootWidget();
    eng::ui::Widget* model = prepareList(root, "paybutton_def");
    const std::vector<std::string>* plugins = pluginsOf(goodsId);
    eng::ui::ListView* list = payList(root);
    if (!plugins || !list || !model) return;
    for (const std::string& name : *plugins) {
        // These names get no row, so the list can be shorter than the goods' plug-in list.
        if (name.empty() || name == "ucpayselect") continue;
        // The row itself is the button here, so the template must be a button for setupPayItem to
        // wire it.
        if (eng::ui::Widget* item = list->pushBackDefaultItem()) setupPayItem(item, name, goodsId);
    }
    model->setVisible(false);
}

void UcPayTypeSelectUi::decorate(eng::Node* node, const std::string& name) {
    auto cfg = getPayResInfo(name);
    if (!cfg) return;
    if (auto* label = NodeHelper::find<eng::ui::Text>(node, "Label_name")) label->setString(cfg->label);
}

// ---- The YSDK chooser ----------------------------------------------------------------------------

YSDKTypeSelectUi* YSDKTypeSelectUi::create() {
    return eng::createRef<YSDKTypeSelectUi>();
}

// Learns from the layout which button serves which charge platforms. The ids stand after a double
// underscore in the button's name, separated by single ones, and children without that mark are
// ignored.
void YSDKTypeSelectUi::initUI() {
    PayChooserBase::initUI();
    m_buttons.clear();
    eng::Node* model = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_def");
    if (!model) return;
    for (eng::Node* child : model->getChildren()) {
        const std::string& name = child->getName();
        const std::size_t at = name.find("__");
        if (at == std::string::npos) continue;
        std::string ids = name.substr(at + 2);
        std::size_t start = 0;
        // For a button named "btn__1_2" the ids are "1_2": the first pass takes "1" and moves
        // start to 2, the second finds no separator, takes "2" and moves start past the end. Both
        // ids then map to "btn__1_2". Empty pieces are skipped, and an id used by two buttons goes
        // to the later one.
        while (start <= ids.size()) {
            std::size_t end = ids.find('_', start);
            if (end == std::string::npos) end = ids.size();
            const std::string id = ids.substr(start, end - start);
            if (!id.empty()) m_buttons[std::atoi(id.c_str())] = name;
            start = end + 1;
        }
    }
}

// An empty string means that no button serves the platform, and updatePayItems then leaves the
// plug-in out.
std::string YSDKTypeSelectUi::getButtonNameByPayid(int chargePlatform) const {
    auto it = m_buttons.find(chargePlatform);
    return it == m_buttons.end() ? std::string() : it->second;
}

void YSDKTypeSelectUi::updatePayItems(int goodsId) {
    eng::Node* root = getRootWidget();
    eng::ui::ListView* list = payList(root);
    // The rows are clones named Panel_def as well, so they must be gone before the template is
    // looked up by that name.
    if (list) list->removeAllItems();
    auto* model = NodeHelper::find<eng::ui::Widget>(root, "Panel_def");
    if (model) model->setVisible(true);
    GoodsManager* table = GoodsManager::getInstance();
    // The goods' line heads the chooser (the rows keep only their button).
    if (const GoodsManager::GoodsInfo* goods = table->getGoodsInfo(goodsId)) {
        if (auto* title = NodeHelper::find<eng::ui::Text>(root, "Label_title"))
            title->setString(goods->title + " x 1");
        if (auto* money = NodeHelper::find<eng::ui::Text>(root, "Label_money")) {
            char buffer[64];
            // The price is held in hundredths, so 1250 prints as 12.50.
            std::snprintf(buffer, sizeof buffer, "\xC2\xA5%.2f", goods->price / 100.0);
            money->setString(buffer);
        }
    }
    if (list) list->setItemModel(model);
    const std::vector<std::string>* plugins = pluginsOf(goodsId);
    if (!plugins || !list || !model) return;
    // Plug-ins without a button are sorted out before any row is made, so none of them leaves a
    // blank row.
    std::vector<std::pair<std::string, std::string>> kept;  // plug-in name, button name
    for (const std::string& name : *plugins) {
        if (name.empty() || name == "ysdkpayselect") continue;
        const std::string button = getButtonNameByPayid(table->getChargePlatformByPluginName(name));
        if (!button.empty()) kept.emplace_back(name, button);
    }
    for (const auto& [name, buttonName] : kept) {
        eng::ui::Widget* row = list->pushBackDefaultItem();
        if (!row) continue;
        eng::Node* button = nullptr;
        // Each clone carries the whole set of buttons, so the ones for other platforms are hidden
        // and the match is remembered for wiring.
        for (eng::Node* child : row->getChildren()) {
            const bool mine = child->getName() == buttonName;
            child->setVisible(mine);
            if (mine) button = child;
        }
        setupPayItem(button, name, goodsId);
    }
    model->setVisible(false);
}
