/*
 * Sells bullets for platform coins, as one of three packs or as a typed amount, and also drives a
 * prize panel built over an existing node tree. Both purchase paths compare the balance in
 * GameCenter's shared m_roomSettings with the amount times the configured ratio, then post the
 * request through POSTOFFICE and close the box, or show a tip and leave it open. The typed path
 * also writes the lowered balance back to the shared settings, from which the label is redrawn.
 * The prize panel only reacts to finished touches: one button hides it, the other leaves the
 * fishing game for the hall.
 */
#include "fishing/play/UserTradeBox.h"

#include <cstdio>
#include <cstdlib>

#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/ui/Widget.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/EffectLayer.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/JsonMember.h"
#include "fishing/state/SystemConst.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"

namespace {

eng::Sprite* picture(const std::string& file, eng::Vec2 at) {
    eng::Sprite* s = eng::Sprite::create(file);
    s->setPosition(at);
    return s;
}

}  // namespace

// ---- UserTradeBox ----

bool UserTradeBox::init() {
    if (!eng::Layer::init()) return false;
    addChild(picture("res/UI/shopbotton.png", {0, 0}), 1);
    auto item = [](const std::string& normal, const std::string& selected, std::function<void()> fn) {
        return eng::MenuItemImage::create(normal, selected, [fn = std::move(fn)](eng::Ref*) { fn(); });
    };
    eng::Menu* buttons = eng::Menu::create(
        item("res/UI/buybuttom-01.png", "res/UI/buybuttom-02.png", [this] { menuBuyCallback(); }),
        item("res/UI/backbuttom-01.png", "res/UI/backbuttom-02.png", [this] { menuBackCallback(); }));
    buttons->alignItemsHorizontallyWithPadding(60);
    buttons->setPosition({0, -105});
    addChild(buttons, 2);
    m_amountBox = eng::ui::EditBox::create({125, 31}, "res/UI/Inputbox.png");
    m_amountBox->setText("0");
    m_amountBox->setPlaceHolder("请输入,将自动取整");
    m_amountBox->setPosition({0, -58});
    m_amountBox->setDelegate(this);
    addChild(m_amountBox, 1);
    m_beansLabel = eng::Label::createWithCharMap("res/fonts/fishdeadcoin1.png", 11, 15, '0');
    m_beansLabel->setAnchorPoint({0, 0.5f});
    m_beansLabel->setPosition({10, 85});
    addChild(m_beansLabel, 1);
    m_tenThousand = eng::Sprite::create("res/UI/wan.png");
    addChild(m_tenThousand, 1);
    eng::Menu* packs =
        eng::Menu::create(item("res/UI/100G.png", "res/UI/100G.png", [this] { menuG100Callback(); }),
                          item("res/UI/500G.png", "res/UI/500G.png", [this] { menuG500Callback(); }),
                          item("res/UI/1000G.png", "res/UI/1000G.png", [this] { menuG1000Callback(); }));
    packs->alignItemsHorizontallyWithPadding(15);
    packs->setPosition({0, 40});
    addChild(packs, 2);
    addChild(picture("res/UI/10dou.png", {-75, -20}), 1);
    addChild(picture("res/UI/50dou.png", {0, -20}), 1);
    addChild(picture("res/UI/100dou.png", {75, -20}), 1);
    // Comes last because it writes to m_beansLabel and m_tenThousand, which must exist by now.
    ChangPlatCoin();
    return true;
}

void UserTradeBox::onEnter() {
    eng::Layer::onEnter();
    m_dimmer.enter(this);
}

void UserTradeBox::onExit() {
    // Mirrors onEnter: the dimmer is started after the base class has entered and stopped before
    // it exits.
    m_dimmer.stopListening();
    eng::Layer::onExit();
}

double UserTradeBox::platCoins() {
    return static_cast<double>(COMMON::getInt64(GameCenter::getInstance()->m_roomSettings, "plat_coin"));
}

// The limit itself is still shown in full: 10000000 stays as it is, while 12345678 becomes 1234
// with the flag set, the remainder being dropped.
std::string UserTradeBox::beansText(long long beans, bool* inTenThousands) {
    const bool big = beans > 10000000;
    if (inTenThousands) *inTenThousands = big;
    char text[32];
    std::snprintf(text, sizeof text, "%lld", big ? beans / 10000 : beans);
    return text;
}

void UserTradeBox::ChangPlatCoin() {
    bool big = false;
    m_beansLabel->setString(
        beansText(COMMON::getInt64(GameCenter::getInstance()->m_roomSettings, "plat_coin"), &big));
    m_tenThousand->setVisible(big);
    // The width must be read after setString. The label starts at x = 10, so the mark lands 15
    // beyond the end of the digits.
    m_tenThousand->setPosition({m_beansLabel->getContentSize().width + 25, 85});
}

void UserTradeBox::ChangNumber() {
    m_amountBox->setText(std::to_string(m_amount));
}

void UserTradeBox::editBoxEditingDidBegin(eng::ui::EditBox* box) {
    // A lone space still parses as 0, so a box left in this state counts as no amount in Buy.
    if (box) box->setText(" ");
}

std::string UserTradeBox::roundedText(const std::string& text, unsigned long long step) {
    if (text.empty() || step == 0) return text;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    // Numbers up to the step stay untouched so that the first digits can be typed. With step 100,
    // "50" stays, "105" becomes "100", and one more digit, "1005", becomes "1000".
    if (v <= step) return text;
    return std::to_string(v / step * step);
}

void UserTradeBox::editBoxTextChanged(eng::ui::EditBox* box, const std::string& text) {
    if (!box || text.empty()) return;
    const std::string kept = roundedText(text, kStep);
    // Rounding a rounded text changes nothing, so the box is rewritten at most once per edit.
    if (kept != text) box->setText(kept);
}

void UserTradeBox::buyPack(int index) {
    const _tWorkSetting& s = SystemConst::getInstance()->m_setting;
    static const int kDefaults[3] = {100, 500, 1000};
    // Each pack falls back on its own: with two configured entries, index 2 still sells 1000. The
    // index must be 0 to 2, as the three menu callbacks pass it.
    const int pack = index < static_cast<int>(s.coinBuy.size()) ? s.coinBuy[index] : kDefaults[index];
    if (static_cast<float>(platCoins()) > static_cast<float>(pack) * s.ratio) {
        POSTOFFICE::Send_BugBullte(pack);
        Back();
    } else {
        GameCenter::getInstance()->showTips(2);
    }
}

void UserTradeBox::Buy() {
    const _tWorkSetting& s = SystemConst::getInstance()->m_setting;
    const long long typed = std::strtoll(m_amountBox->getText().c_str(), nullptr, 10);
    // Clamped before narrowing, so 3000000000 becomes INT32_MAX instead of wrapping to a negative
    // amount. Text without a leading number gives 0.
    m_amount = typed > INT32_MAX ? INT32_MAX : typed < INT32_MIN ? INT32_MIN : static_cast<int>(typed);
    GameCenter* gc = GameCenter::getInstance();
    if (m_amount < s.buyCoinMin) {
        gc->showTips(8);
        return;
    }
    const double beans = platCoins();
    if (static_cast<float>(beans) < static_cast<float>(m_amount) * s.ratio) {
        gc->showTips(2);
        return;
    }
    POSTOFFICE::Send_BugBullte(m_amount);
    // Computed in double because a float holds whole numbers exactly only up to 16777216. For 1000
    // coins, amount 200 and ratio 1.5, 700 are left; a fraction is cut off by the cast below.
    const double left = beans - static_cast<double>(m_amount) * static_cast<double>(s.ratio);
    const std::string text = std::to_string(static_cast<long long>(left));
    if (gc->m_roomSettings.IsObject()) {
        auto& a = gc->m_roomSettings.GetAllocator();
        // The balance is kept as text. Passing the allocator makes the document copy it, which is
        // needed because the string is local.
        if (rapidjson::Value* existing = jsonMember(gc->m_roomSettings, "plat_coin"))
            existing->SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), a);
        else
            gc->m_roomSettings.AddMember("plat_coin", rapidjson::Value(text.c_str(), a), a);
    }
    // The amount is cleared before ChangNumber shows it, and the settings are updated before
    // ChangPlatCoin reads them. Back comes last since it takes the box off the scene.
    m_amount = 0;
    ChangNumber();
    ChangPlatCoin();
    Back();
}

void UserTradeBox::Back() {
    // Removal may drop the last other reference, so this one keeps the object alive until the
    // method ends.
    eng::RefPtr<UserTradeBox> keep(this);
    removeFromParent();
    // Cleared only while it still points at this box, so a different box registered there is not
    // forgotten.
    if (EffectLayer* effect = GameCenter::getInstance()->m_effectLayer)
        if (effect->m_tradeBox == this) effect->m_tradeBox = nullptr;
}

// ---- UiPrizePanel ----

UiPrizePanel::UiPrizePanel(eng::Node* node) : m_node(node) {
    // Without a node the panel stays inert: both buttons remain null and showUi does nothing.
    if (!m_node) return;
    m_node->setVisible(false);
    m_node->setAnchorPoint({0.5f, 0.5f});
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // In a portrait window the axes are swapped and x is negated: 720 by 1280 gives (-640, 360).
    m_node->setPosition(win.width < win.height ? eng::Vec2{-win.height / 2, win.width / 2}
                                               : eng::Vec2{win.width / 2, win.height / 2});
    for (eng::ui::Widget** w : {&m_ok, &m_close}) {
        *w = NodeHelper::find<eng::ui::Widget>(m_node, w == &m_ok ? "Button_Ok" : "Button_Close");
        // A button missing from the tree is skipped. The listener holds a bare pointer to this
        // panel, so the panel has to outlive the buttons' touches.
        if (*w)
            (*w)->addTouchEventListener([this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                onTouch(sender, static_cast<int>(type));
            });
    }
}

void UiPrizePanel::showUi(bool visible) {
    if (m_node) m_node->setVisible(visible);
}

void UiPrizePanel::onTouch(eng::Ref* sender, int event) {
    if (event != static_cast<int>(eng::ui::Widget::TouchEventType::ENDED)) return;
    if (sender == m_close) {
        showUi(false);
    } else if (sender == m_ok) {
        MsgHelper::SendBuyuMoreGameClickEvent();
        UILayer::doExitGame();
        CurrentGameUiType = 0;
        // The hook is optional; when it is unset, the game is still left but no scene is opened
        // from here.
        if (ServiceRegistry::get().fishing.openHallScene) ServiceRegistry::get().fishing.openHallScene(1);
    }
}
