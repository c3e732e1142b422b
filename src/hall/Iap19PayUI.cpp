/*
 * Builds the card form, fits both inputs to the chosen card type, and sends the card with its
 * order. init() loads the layout, then prepares the fields and the buttons; setPayInfo() must come
 * before confirm(), because the goods id and order texts sent are read from m_order. The selected
 * check box is the only record of the card type, and the hints and the final length check read it
 * from there. Each field holds the real text, while a separate label and a cursor node show it,
 * redrawn by refreshShownText().
 */
#include "hall/Iap19PayUI.h"

#include "hall/PayManager.h"

#include <cstdlib>

#include "core/DeviceManager.h"
#include "core/GameText.h"
#include "core/GoodsManager.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "hall/MallUI.h"
#include "hall/PayManager.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"

namespace {
// Indexed by card type, so each table needs kCardTypes entries: type 1 takes a number of 15
// characters and a password of 19. kOtherLength answers for a type outside the tables.
constexpr int kNumberLengths[] = {17, 15, 19};
constexpr int kPasswordLengths[] = {18, 19, 18};
constexpr int kOtherLength = 19;

std::string text(const char* key) {
    const char* value = GameText::getInstance()->getText(key);
    return value ? value : "";
}

std::string lengthHint(const char* key, int length) {
    return StringHelper::FormatOne(text(key).c_str(), static_cast<long long>(length));
}

// A missing key gives an empty text, which atoi later reads as goods id 0.
std::string valueOf(const std::map<std::string, std::string>& order, const char* key) {
    auto it = order.find(key);
    return it == order.end() ? std::string() : it->second;
}

// The box is looked up by name at each use, item0 to item2 under "typesection", and callers must
// expect null when the layout lacks one.
eng::ui::CheckBox* typeBox(eng::Node* root, int index) {
    eng::Node* section = NodeHelper::GetChildByNameRecursion(root, "typesection");
    return NodeHelper::find<eng::ui::CheckBox>(section, "item" + std::to_string(index));
}
}  // namespace

Iap19PayUI* Iap19PayUI::create() {
    return eng::createRef<Iap19PayUI>();
}

bool Iap19PayUI::init() {
    if (!eng::ui::Layout::init()) return false;
    setName("Iap19PayUI");
    initWithFile("publish/19PayUi.csb");
    initUI();
    setSwitchAnimType(kNone);
    return true;
}

int Iap19PayUI::getMaxCardNoSizeByType(int type) {
    return type >= 0 && type < kCardTypes ? kNumberLengths[type] : kOtherLength;
}

int Iap19PayUI::getMaxCardPwdSizeByType(int type) {
    return type >= 0 && type < kCardTypes ? kPasswordLengths[type] : kOtherLength;
}

void Iap19PayUI::initUI() {
    // The fields come first: initBtns() applies the first card type's limits and hints to them,
    // and would skip them while they are still null.
    initInputText();
    initBtns();
}

// Prepares one input and returns its field, or null when the layout has no "editor" there. The
// label goes into "container" and the cursor into the field, under fixed names by which
// refreshShownText() and resetEditText() find them again.
eng::ui::TextField* Iap19PayUI::createInputEdit(const char* layoutName, bool password) {
    eng::Node* layout = NodeHelper::GetChildByNameRecursion(getRootWidget(), layoutName);
    auto* field = NodeHelper::find<eng::ui::TextField>(layout, "editor");
    if (!field) return nullptr;
    eng::Node* container = NodeHelper::GetChildByNameRecursion(layout, "container");
    // The shown text and its cursor, made anew.
    NodeHelper::RemoveChildByNameWhenContains(container, "cellName");
    NodeHelper::RemoveChildByNameWhenContains(field, "cursorName");
    if (container) {
        if (RichTextUI* label = RichTextUI::create()) {
            label->setName("cellName");
            label->setContentSize(eng::Size(field->getContentSize().width, 40));
            label->setAnchorPoint(eng::Vec2(0, 0));
            label->setPosition(eng::Vec2(0, 0));
            container->addChild(label);
        }
    }
    if (eng::ui::Layout* cursor = NodeHelper::createCursorText(eng::Size(2, 40))) {
        cursor->setName("cursorName");
        cursor->setPosition(cursor->getPosition() + eng::Vec2(2, 5));
        cursor->setVisible(false);
        field->addChild(cursor);
    }
    field->setInputMode(eng::InputMode::NUMERIC);
    if (password) {
        field->setPasswordEnabled(true);
        field->setPasswordStyleText("\xE2\x97\x8F");
    }
    field->setTouchEnabled(true);
    // Ending a touch on the field clears its hint; setEditPlaceHolder(), handed to the watch
    // below, can put it back. The listener belongs to the field, so the captured pointer lives as
    // long as it is needed.
    field->addTouchEventListener([field](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) field->setPlaceHolder("");
    });
    m_keyboard.watch(
        field, "cursorName", [this](eng::ui::TextField* f) { refreshShownText(f); },
        [this](eng::ui::TextField* f) { setEditPlaceHolder(f); });
    return field;
}

// Relies on the field and "container" being direct children of the same layout node; when the
// label is not found that way, nothing is redrawn.
void Iap19PayUI::refreshShownText(eng::ui::TextField* field) {
    eng::Node* layout = field ? field->getParent() : nullptr;
    eng::Node* container = layout ? layout->getChildByName("container") : nullptr;
    auto* label = container ? dynamic_cast<RichTextUI*>(container->getChildByName("cellName")) : nullptr;
    if (!label) return;
    label->clearAll();
    std::string shown = field->getString();
    if (field->isPasswordEnabled()) {
        // The password is never shown, not even in the display label.
        std::string dots;
        for (int i = 0; i < field->getStringLength(); ++i) dots += "\xE2\x97\x8F";
        shown = dots;
    }
    if (!shown.empty()) {
        eng::Color3B white(255, 255, 255);
        int tag = 0;
        NodeHelper::getInstance()->DecodeRichText(label, shown.c_str(), white,
                                                  static_cast<int>(field->getFontSize()), tag, false, 1.0f);
    }
    label->formatText();
    // Comes after formatText() so that the width covers the text just laid out: text 120 wide puts
    // the cursor at 122, no text at 2.
    if (eng::Node* cursor = field->getChildByName("cursorName"))
        cursor->setPositionX(2 + (shown.empty() ? 0 : label->getRealitySize().width));
}

Iap19PayUI::Iap19PayUI() : m_keyboard(this, [this](eng::ui::TextField* field) { refreshShownText(field); }) {}

Iap19PayUI::~Iap19PayUI() = default;

void Iap19PayUI::initInputText() {
    m_cardNo = createInputEdit("cardno_edit", false);
    m_cardPwd = createInputEdit("cardpwd_edit", true);
}

void Iap19PayUI::initBtns() {
    eng::Node* root = getRootWidget();
    for (int i = 0; i < kCardTypes; ++i) {
        eng::ui::CheckBox* box = typeBox(root, i);
        if (!box) continue;
        box->setSelected(i == 0);
        // A tap on the box already chosen would toggle it off, so the event type is ignored: all
        // boxes are cleared and this one is set, leaving one selected. This precedes
        // onCardTypeSelected(), whose hints read the boxes.
        box->addEventListener([this, i](eng::Ref*, eng::ui::CheckBox::EventType) {
            setAllCheckBoxState(false);
            if (eng::ui::CheckBox* chosen = typeBox(getRootWidget(), i)) chosen->setSelected(true);
            onCardTypeSelected(i);
        });
    }
    onCardTypeSelected(getCurrentSelectedCardType());
    if (auto* button = NodeHelper::find<eng::ui::Widget>(root, "Button_confirm")) {
        button->setTouchEnabled(true);
        button->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) confirm();
        });
    }
}

// The lowest selected index wins, and 0 is the answer when no box is selected or found.
int Iap19PayUI::getCurrentSelectedCardType() const {
    for (int i = 0; i < kCardTypes; ++i)
        if (eng::ui::CheckBox* box = typeBox(getRootWidget(), i); box && box->isSelected()) return i;
    return 0;
}

void Iap19PayUI::setAllCheckBoxState(bool) {
    for (int i = 0; i < kCardTypes; ++i)
        if (eng::ui::CheckBox* box = typeBox(getRootWidget(), i)) box->setSelected(false);
}

void Iap19PayUI::onCardTypeSelected(int type) {
    if (type > kCardTypes) return;
    const int lengths[] = {getMaxCardNoSizeByType(type), getMaxCardPwdSizeByType(type)};
    eng::ui::TextField* fields[] = {m_cardNo, m_cardPwd};
    for (int i = 0; i < 2; ++i) {
        if (!fields[i]) continue;
        // Emptied before the new limit is set: a 19-character number typed for type 2 must not
        // stay behind when type 1 allows 15. Choosing the same type again empties the fields too.
        resetEditText(fields[i]);
        fields[i]->setMaxLengthEnabled(true);
        fields[i]->setMaxLength(lengths[i]);
        // The hint's length comes from the selected box, not from the type argument, so the box
        // must already be set.
        setEditPlaceHolder(fields[i]);
    }
}

void Iap19PayUI::setEditPlaceHolder(eng::ui::TextField* field) {
    if (!field) return;
    const int type = getCurrentSelectedCardType();
    if (field == m_cardNo)
        field->setPlaceHolder(lengthHint("paycardnum_hint", getMaxCardNoSizeByType(type)));
    else if (field == m_cardPwd)
        field->setPlaceHolder(lengthHint("pacardpassword_hint", getMaxCardPwdSizeByType(type)));
}

void Iap19PayUI::resetEditText(eng::ui::TextField* field) {
    if (!field) return;
    field->setString("");
    field->setCursorPosition(0);
    // The shown text goes too, and the cursor back to the start.
    eng::Node* layout = field->getParent();
    eng::Node* container = layout ? layout->getChildByName("container") : nullptr;
    if (auto* label =
            container ? dynamic_cast<RichTextUI*>(container->getChildByName("cellName")) : nullptr) {
        label->clearAll();
        label->formatText();
    }
    if (eng::Node* cursor = field->getChildByName("cursorName")) cursor->setPositionX(kCursorStartX);
}

void Iap19PayUI::setPayInfo(std::map<std::string, std::string>& order) {
    // Copied first, so confirm() has the order even if the layout has no goods panel.
    m_order = order;
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(getRootWidget(), "goods_info");
    if (!panel) return;
    const GoodsManager::GoodsInfo* goods =
        GoodsManager::getInstance()->getGoodsInfo(std::atoi(valueOf(order, "pay_goodsid").c_str()));
    const std::string tip = goods ? goods->getContent() : "";
    auto* title = NodeHelper::find<eng::ui::Text>(panel, "goods_title");
    if (title) title->setString(goods ? goods->title : "");
    if (auto* price = NodeHelper::find<eng::ui::Text>(panel, "goods_price"))
        price->setString(goods ? MallUI::priceText(*goods) : "");
    auto* tips = NodeHelper::find<eng::ui::Text>(panel, "goods_tips");
    if (tips) tips->setString(tip);
    if (eng::Node* backing = NodeHelper::GetChildByNameRecursion(panel, "tip_bg")) {
        backing->setVisible(!tip.empty());
        // The tip text is already set, so its width is the new one: 200 wide gives a backing of
        // 220.
        if (tips && !tip.empty())
            backing->setContentSize(
                eng::Size(tips->getContentSize().width + 20, backing->getContentSize().height));
    }
    if (tip.empty() && title) title->setPositionY(title->getPositionY() - 20);
}

// Checks the number, then the password, and stops at the first mismatch with a toast giving the
// needed length. A missing field counts as empty text and so fails; false means nothing was sent
// and the form stays open.
bool Iap19PayUI::confirm() {
    const int type = getCurrentSelectedCardType();
    const std::string number = m_cardNo ? m_cardNo->getString() : "";
    const std::string password = m_cardPwd ? m_cardPwd->getString() : "";
    const eng::Color3B white(255, 255, 255);
    if (static_cast<int>(number.size()) != getMaxCardNoSizeByType(type)) {
        ToastUI::getInstance()->addMsg(lengthHint("paycardnum_hint", getMaxCardNoSizeByType(type)).c_str(),
                                       eng::Vec2(0, 0), 42, white);
        return false;
    }
    if (static_cast<int>(password.size()) != getMaxCardPwdSizeByType(type)) {
        ToastUI::getInstance()->addMsg(
            lengthHint("pacardpassword_hint", getMaxCardPwdSizeByType(type)).c_str(), eng::Vec2(0, 0), 42,
            white);
        return false;
    }
    // The request counts card types from 1, so box 0 goes out as 1 and box 2 as 3.
    MsgHelper::SendIap19PayRequest(static_cast<uint8_t>(type + 1), number, password,
                                   std::atoi(valueOf(m_order, "pay_goodsid").c_str()),
                                   valueOf(m_order, "pay_privateinfo"), valueOf(m_order, "pay_innerorderid"));
    // m_order is a member, so it is handed over before close(), which may end the form's life;
    // nothing after that may touch members.
    PayManager::getInstance()->prepaidCardSent(m_order);
    close();
    return true;
}

void Iap19PayUI::open() {
    UIBase::open();
}

void Iap19PayUI::close() {
    UIBase::close();
    // Keeps the form alive until the function returns, as removeFromParent() may release the last
    // other reference to it.
    eng::RefPtr<Iap19PayUI> keep(this);
    removeFromParent();
}
