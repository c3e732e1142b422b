/*
 * Fills and shows the dialog that reports what a payment brought. The item titles come from a
 * table read once during init, while the amounts arrive with setPaySucc, which stores them, lets
 * updateMsg write them into the widgets and then opens the dialog. The stored result stays in
 * place afterwards, because the button handlers read the total from it at the moment of the tap.
 * The dialog object is reused, so updateMsg first clears what an earlier payment left behind.
 */
#include "hall/PaySuccUI.h"

#include <cmath>
#include <cstdlib>

#include "core/CsvTable.h"
#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"

namespace {
// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string text(const char* key) {
    const char* value = GameText::getInstance()->getText(key);
    return value ? value : "";
}

// Whether v has non-zero hundredths.
bool hasHundredths(double v) {
    // The small addition lifts products that land just under a whole number: 0.29 * 100 is
    // 28.999999999999996 and would floor to 28. The remainder covers both decimals, so 3.5 (350,
    // remainder 50) counts too, while 3.004 (300, remainder 0) does not.
    const long long hundredths = static_cast<long long>(std::floor(v * 100 + 1e-9));
    return hundredths % 100 != 0;
}

// The two texts are formatted with differently typed arguments, so key and cast must change
// together. 12.34 goes to floatKey as a double; 12.0 and 12.004 both go to intKey as 12.
std::string amountText(double v, const char* floatKey, const char* intKey) {
    if (hasHundredths(v)) return StringHelper::FormatOne(text(floatKey).c_str(), v);
    return StringHelper::FormatOne(text(intKey).c_str(), static_cast<long long>(v));
}
}  // namespace

// The initializer runs once, and its retain is the reference that lets the dialog survive being
// removed from its parent in close. A failed create is remembered as well, so callers must expect
// null.
PaySuccUI* PaySuccUI::getInstance() {
    static PaySuccUI* instance = [] {
        PaySuccUI* ui = create();
        if (ui) ui->retain();
        return ui;
    }();
    return instance;
}

PaySuccUI* PaySuccUI::create() {
    return eng::createRef<PaySuccUI>();
}

bool PaySuccUI::init() {
    if (!eng::ui::Layout::init()) return false;
    setName("PaySuccUI");
    initWithFile("publish/PaySuccUi_1_new.csb");
    loadCfg();
    initUI();
    setSwitchAnimType(kNone);
    setTouchEnabled(true);
    return true;
}

// The map sorts by id, so updateMsg walks the items in id order whatever the order of the file,
// and that order is what pairs a title with its amount. A repeated id replaces the earlier row,
// missing cells become empty strings, and an id that is no number becomes 0.
void PaySuccUI::loadCfg() {
    m_cfg.clear();
    for (const CsvTable::Row& row : CsvTable::read(kCfgFile)) {
        if (row.empty()) continue;
        CfgInfo info;
        info.id = std::atoi(row[0].c_str());
        info.title = row.size() > 1 ? row[1] : "";
        info.text = row.size() > 2 ? row[2] : "";
        m_cfg[info.id] = info;
    }
}

void PaySuccUI::initUI() {
    initBtns();
}

void PaySuccUI::initBtns() {
    eng::Node* root = getRootWidget();
    if (auto* ok = NodeHelper::find<eng::ui::Widget>(root, "Button_ok")) {
        ok->setTouchEnabled(true);
        ok->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED) return;
            // The total is read at the tap, not when the listener is made, so this one listener
            // serves later payments too.
            runGainCoinEndCallback(NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_totalcoin"),
                                   m_info.totalCoin);
        });
    }
    if (auto* details = NodeHelper::find<eng::ui::Widget>(root, "Label_btndetial")) {
        details->setTouchEnabled(true);
        details->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED) return;
            runGainCoinEndCallback(NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_totalcoin"),
                                   m_info.totalCoin);
            // Drops a call still waiting from an earlier tap, so quick taps lead to one event,
            // timed from the last of them.
            stopActionByTag(kDetailActionTag);
            eng::Action* later =
                eng::Sequence::create(eng::DelayTime::create(kDetailDelay), eng::CallFunc::create([this] {
                                          // The callback is looked up when the delay ends, so one
                                          // set in the meantime is the one that runs.
                                          if (m_event) m_event();
                                      }));
            later->setTag(kDetailActionTag);
            runAction(later);
        });
    }
}

std::string PaySuccUI::rowAmountText(uint32_t amount) {
    // An amount of 125000 becomes 12.5 and takes the fractional text; 120000 becomes 12 and takes
    // the whole-number text. Anything below 100 is under one hundredth and shows as 0.
    return amountText(amount / 10000.0, "paysuccui_coininfo", "paysuccui_coininfo_int");
}

std::string PaySuccUI::coinLineText(int64_t coinInfo) {
    if (coinInfo <= 0) return text("paysuccui_nocoininfo");
    return amountText(static_cast<double>(coinInfo) / 10000.0, "paysuccui_coininfo1",
                      "paysuccui_coininfo_int1");
}

void PaySuccUI::setPaySucc(PaySucc info) {
    // The result is stored before updateMsg, which reads it from the member, and the widgets are
    // filled before the dialog opens.
    m_info = std::move(info);
    updateMsg();
    open();
}

void PaySuccUI::updateMsg() {
    eng::Node* root = getRootWidget();
    // 1. One row per gained item, two to a line.
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(root, "Panel_info");
    auto* model = NodeHelper::find<eng::ui::Widget>(panel, "Panel_default");
    if (panel && model) {
        // Removing the children drops the panel's reference to the template, so this one keeps it
        // alive until it is added back.
        eng::RefPtr<eng::ui::Widget> keep(model);
        model->setVisible(false);
        panel->removeAllChildren();
        panel->addChild(model);
        const eng::Vec2 origin = model->getPosition();
        const float halfWidth = panel->getContentSize().width / 2;
        const float lineHeight = 10 + model->getContentSize().height;
        std::size_t i = 0;
        int k = 0;
        // Here i walks the amounts in step with the items, while k counts the rows placed, so an
        // item with amount 0 leaves no gap. Amounts {5, 0, 7} put the first and third items side
        // by side in slots 0 and 1. Surplus items or surplus amounts are ignored.
        for (const auto& [id, cfg] : m_cfg) {
            if (i >= m_info.gains.size()) break;
            const uint32_t amount = m_info.gains[i++];
            if (amount == 0) continue;
            eng::ui::Widget* row = model->clone();
            if (!row) continue;
            row->setVisible(true);
            // With a name of its own, a row cannot be mistaken for Panel_default when the next
            // payment looks the template up.
            row->setName("Panel_row" + std::to_string(k));
            if (auto* title = NodeHelper::find<eng::ui::Text>(row, "Label_title"))
                title->setString(cfg.title);
            if (auto* content = NodeHelper::find<eng::ui::Text>(row, "Label_content"))
                content->setString(rowAmountText(amount));
            // Odd slots go to the right half and each pair moves down one line: k = 3 lands at
            // origin.x + halfWidth and origin.y - lineHeight.
            const float x = origin.x + (k % 2 == 1 ? halfWidth : 0);
            const float y = origin.y - static_cast<float>(k / 2) * lineHeight;
            row->setPosition(eng::Vec2(std::trunc(x), std::trunc(y)));
            panel->addChild(row);
            ++k;
        }
    }
    // 2. The total counts up.
    if (auto* total = NodeHelper::find<eng::ui::TextAtlas>(root, "AtlasLabel_total")) {
        total->setString("0");
        // An earlier count may still be running in the reused dialog and would compete with the
        // new one.
        total->stopAllActions();
        total->runAction(ScrollNumberTo::create(1, m_info.totalCoin));
    }
    // 3. The coin frames only when the first item was gained.
    const bool coins = !m_info.gains.empty() && m_info.gains[0] != 0;
    if (eng::Node* frame = NodeHelper::GetChildByNameRecursion(root, "Panel_frame2"))
        frame->setVisible(coins);
    if (eng::Node* frame = NodeHelper::GetChildByNameRecursion(root, "Panel_totalcoin"))
        frame->setVisible(coins);
    // 4 and 5. Rank and coin lines.
    eng::Node* hint = NodeHelper::GetChildByNameRecursion(root, "Panel_hint");
    if (auto* rank = NodeHelper::find<eng::ui::Text>(hint ? hint : root, "Label_rankinfo"))
        rank->setString(m_info.rank != 0 ? StringHelper::FormatOne(text("paysuccui_rank").c_str(),
                                                                   static_cast<long long>(m_info.rank))
                                         : text("paysuccui_norank"));
    if (auto* coin = NodeHelper::find<eng::ui::Text>(root, "Label_coininfo"))
        coin->setString(coinLineText(m_info.coinInfo));
    // 6. The comment.
    if (eng::Node* comment = NodeHelper::GetChildByNameRecursion(root, "Panel_cominfo")) {
        // Without this, another copy of the text would pile up with each payment.
        comment->removeAllChildren();
        int tag = 0;
        NodeHelper::getInstance()->quickCreateText(comment, eng::Vec2(0, 0), text("paysuccui_cominfo"),
                                                   eng::Color3B(255, 255, 255), 23, tag, 0);
    }
}

void PaySuccUI::open() {
    UIBase::open();
}

void PaySuccUI::close() {
    UIBase::close();
    // Keeps the object alive to the end of the method even if the parent held the last reference,
    // as it may for a dialog made with create.
    eng::RefPtr<PaySuccUI> keep(this);
    removeFromParent();
}
