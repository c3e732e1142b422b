/*
 * Sends a points exchange for an account and password, and supplies the cell of a pay list. In the
 * exchange panel each input field has a separate label that shows its text and a cursor of its
 * own; the keyboard helper calls refreshShown() to redraw both. onConfirm() sends the id from
 * create() with the account and a digest of the password, and a result of 0 removes the panel and
 * closes the dialog around it. PayCell wraps a loaded layout, can be cloned from a model, and
 * reports a tap by passing itself to its callback.
 */
#include "hall/SXScoreUnion.h"

#include "core/FileHelper.h"
#include "core/Log.h"
#include "engine/ui/TextField.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
constexpr int kExchangeAnswer = 1611;
const char* const kDot = "\xE2\x97\x8F";
}  // namespace

SXScoreUnion* SXScoreUnion::create(const std::string& id) {
    return eng::createRef<SXScoreUnion>(id);
}

SXScoreUnion::SXScoreUnion() : m_keyboard(this, [this](eng::ui::TextField* field) { refreshShown(field); }) {}

bool SXScoreUnion::init(const std::string& id) {
    // Not used while the panel is built; it is kept to be sent along in onConfirm().
    m_id = id;
    return init();
}

bool SXScoreUnion::init() {
    if (!initDialog("publish/SXScoreUnionUi_1.csb")) return false;
    setName("SXScoreUnion");
    initUI();
    setSwitchAnimType(kNone);
    return true;
}

void SXScoreUnion::initUI() {
    initInputText();
    initBtns();
    initMsg();
}

// The cell and cursor names given here must be the ones refreshShown() looks up, or the typed text
// and the cursor are not redrawn. Returns null when the field is missing, which onConfirm() later
// treats as empty input.
eng::ui::TextField* SXScoreUnion::makeField(const char* panelName, const char* fieldName,
                                            const char* displayName, const char* cellName,
                                            const char* cursorName, const char* placeholderKey,
                                            bool password) {
    eng::Node* panel = node(panelName);
    auto* field = dynamic_cast<eng::ui::TextField*>(childOf(panel, fieldName));
    if (!field) return nullptr;
    if (eng::Node* display = childOf(panel, displayName)) {
        if (RichTextUI* label = RichTextUI::create()) {
            label->setName(cellName);
            label->setContentSize(eng::Size(field->getContentSize().width, 100));
            label->setAnchorPoint(eng::Vec2(0, 0));
            display->addChild(label);
        }
    }
    if (eng::ui::Layout* cursor = NodeHelper::createCursorText(eng::Size(2, 22))) {
        cursor->setName(cursorName);
        // Starts hidden; the keyboard helper is given its name below.
        cursor->setVisible(false);
        field->addChild(cursor);
    }
    if (password) {
        field->setPasswordEnabled(true);
        field->setPasswordStyleText(kDot);
    }
    field->setPlaceHolder(text(placeholderKey));
    // Copied into a string because the handler outlives this call and must not depend on the
    // caller's pointer.
    const std::string key = placeholderKey;
    m_keyboard.watch(
        field, cursorName, [this](eng::ui::TextField* f) { refreshShown(f); },
        [key](eng::ui::TextField* f) { f->setPlaceHolder(text(key.c_str())); });
    return field;
}

void SXScoreUnion::initInputText() {
    m_name = makeField("Panel_name", "TextField_name", "Panel_richname", "cellName", "cursorName",
                       "sxunion_ui_placeholder_name", false);
    m_password = makeField("Panel_value", "TextField_pwd", "Panel_richpwd", "cellPwd", "cursorPwd",
                           "sxunion_ui_placeholder_pwd", true);
}

void SXScoreUnion::refreshShown(eng::ui::TextField* field) {
    if (!field) return;
    // The field is told apart by its pointer: whatever is not m_password is drawn as the name.
    const bool password = field == m_password;
    eng::Node* display = node(password ? "Panel_richpwd" : "Panel_richname");
    auto* label = dynamic_cast<RichTextUI*>(childOf(display, password ? "cellPwd" : "cellName"));
    if (!label) return;
    // The label is rebuilt from nothing on each call, otherwise the new text would be added to the
    // old.
    label->clearAll();
    std::string shown = field->getString();
    if (password) {
        // Dots only, also in the display label.
        shown.clear();
        for (int i = 0; i < field->getStringLength(); ++i) shown += kDot;
    }
    if (!shown.empty()) {
        eng::Color3B white(255, 255, 255);
        int tag = 0;
        NodeHelper::getInstance()->DecodeRichText(label, shown.c_str(), white,
                                                  static_cast<int>(field->getFontSize()), tag, false, 1.0f);
    }
    // The layout must be done before the width is read below for the cursor.
    label->formatText();
    if (eng::Node* cursor = field->getChildByName(password ? "cursorPwd" : "cursorName"))
        cursor->setPositionX(2 + (shown.empty() ? 0 : label->getRealitySize().width));
}

void SXScoreUnion::initBtns() {
    onRelease(node("Button_confirm"), [this] { onConfirm(); });
}

void SXScoreUnion::initMsg() {
    observe(
        kExchangeAnswer,
        [this](const CSProto::packs& p) {
            onExchangeResult(p.Body<CSProto::CMD_SHANXI_POINTS_EXCHANGESC>().result);
        },
        false);
}

void SXScoreUnion::onConfirm() {
    const std::string account = m_name ? m_name->getString() : "";
    const std::string password = m_password ? m_password->getString() : "";
    // A missing field reads as empty, so it too ends in the toast with nothing sent.
    if (account.empty() || password.empty()) {
        HallRewardDialog::toast("sxunion_ui_error1", 42);
        return;
    }
    unsigned char digest[16];
    // The 16 digest bytes make 32 hex digits; the last place is for the closing zero, which is
    // left out of the string sent.
    char hex[33] = {};
    FileHelper::CalcMd5Capital(password.data(), static_cast<unsigned long>(password.size()), digest, hex);
    MsgHelper::SendSXUnion(m_id, account, std::string(hex, 32));
}

void SXScoreUnion::onExchangeResult(int result) {
    // Any other result leaves the panel open with its input.
    if (result != 0) return;
    Log::log(Log::kWarn, "purchase success!!");
    // Removal from the parent may drop the last reference, so this one keeps the object alive
    // until the method returns.
    eng::RefPtr<SXScoreUnion> keep(this);
    // Fetched before the removal, after which getParent() would no longer give it.
    eng::Node* parent = getParent();
    if (parent) removeFromParent();
    if (auto* dialog = dynamic_cast<UIBase*>(parent)) dialog->close();
}

void SXScoreUnion::close() {
    UIBase::close();
    eng::RefPtr<SXScoreUnion> keep(this);
    if (getParent()) removeFromParent();
}

// ---- pay cell ----------------------------------------------------------------------------------

PayCell* PayCell::create() {
    return eng::createRef<PayCell>();
}

// The cell takes the size of its content. If the layout file does not load, init() still succeeds,
// and the cell stays without content.
bool PayCell::init() {
    if (!eng::ui::Layout::init()) return false;
    if (eng::ui::Widget* content = NodeHelper::CreateWidgetFromFile("publish/PayCell_1.csb")) {
        setContentSize(content->getContentSize());
        addChild(content);
    }
    initUI();
    return true;
}

// Runs the base layout's init and not PayCell::init(), so the new cell does not load the content
// file itself.
eng::ui::Widget* PayCell::createCloneInstance() const {
    PayCell* cell = new (std::nothrow) PayCell();
    if (cell && cell->eng::ui::Layout::init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

// Copies the text and the callback but not the label pointers, which point at the model's own
// children.
void PayCell::copySpecialProperties(const eng::ui::Widget* model) {
    eng::ui::Layout::copySpecialProperties(model);
    if (auto* other = dynamic_cast<const PayCell*>(model)) {
        m_text = other->m_text;
        m_callback = other->m_callback;
    }
}

PayCell* PayCell::cloneCell() const {
    auto* copy = dynamic_cast<PayCell*>(clone());
    // Needed after each clone: it finds the labels inside the copy and ties the button to the copy
    // instead of the model. A plain clone() skips this.
    if (copy) copy->initUI();
    return copy;
}

void PayCell::initUI() {
    m_title = NodeHelper::GetChildByNameRecursion(this, "Label_title");
    m_content = NodeHelper::GetChildByNameRecursion(this, "Label_content");
    m_price = NodeHelper::GetChildByNameRecursion(this, "Label_num");
    HallRewardDialog::onRelease(NodeHelper::GetChildByNameRecursion(this, "Button_pay"), [this] {
        // The callback is read at the tap, so it may be set or replaced after the cell was built.
        if (m_callback) m_callback(this);
    });
}

void PayCell::setTitle(const std::string& text) {
    HallRewardDialog::setText(m_title, text);
}

void PayCell::setContent(const std::string& text) {
    HallRewardDialog::setText(m_content, text);
}

void PayCell::setPrice(const std::string& text) {
    HallRewardDialog::setText(m_price, text);
}

// Puts the number through the price text, while the string form shows its text unchanged.
void PayCell::setPrice(int value) {
    HallRewardDialog::setText(m_price, HallRewardDialog::formatText(64, "paycell_price_format", value));
}
