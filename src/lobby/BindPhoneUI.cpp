/*
 * Drives a five-view dialog from three sources: button taps, server answers and the keyboard.
 * swichLayout is the single door between views; it records the status and calls that view's init
 * method, which fills and wires its panel on a rebuild and then sets which sub-panels show. The
 * number accepted by onSendVerify and the code accepted by onBinding stay in m_phoneNumber and
 * m_smsCode, and the later confirm, bind and replace requests are built from those members and not
 * from the text fields. The resend wait hangs on m_countdownEnd, which a repeating action on the
 * send panel reads twice a second.
 */
#include "lobby/BindPhoneUI.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "lobby/FieldMirror.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"

namespace {

// The six observers in initMsg register under this command, each with its own sub-command.
// kFailCommand is the shared failure notice, whose body names the command that failed.
constexpr int kProcCommand = 96;
constexpr int kFailCommand = 106;

// A missing text becomes an empty string, so callers can build a std::string from the result or
// hand it to atoi without a null check.
const char* gameText(const char* key) {
    const char* text = GameText::getInstance()->getText(key);
    return text ? text : "";
}

// Falls back to the bare number when formatting yields nothing, so the player still sees which
// number is meant.
std::string withNumber(const char* key, long long value) {
    std::string text = StringHelper::FormatOne(gameText(key), value);
    return text.empty() ? std::to_string(value) : text;
}

void toast(const char* key, float y = 0.f) {
    ToastUI::getInstance()->addMsg(gameText(key), eng::Vec2(0, y), 42, eng::Color3B::WHITE);
}

// Runs fn when a touch ends on the widget, not when it begins or is cancelled. A null node or one
// that is not a widget is skipped, because dynamic_cast gives null for both; callers can therefore
// pass a lookup result straight in.
void onRelease(eng::Node* node, std::function<void()> fn) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(node);
    if (!widget) return;
    widget->addTouchEventListener([fn = std::move(fn)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) fn();
    });
}

void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

BindPhoneUI::BindPhoneUI() {
    // The listener lives as long as the dialog, but a received code is used only between
    // onSendVerify and the server's answer to the code, which is the span m_waitingForSms marks.
    // The field is looked up at event time, as the layout is not loaded yet when the constructor
    // runs.
    m_smsListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "received_captcha", [this](eng::EventCustom& event) {
            if (!m_waitingForSms) return;
            const std::string* code = event.get<std::string>();
            eng::ui::TextField* field = codeField();
            if (code && field) field->setString(*code);
        });
}

BindPhoneUI::~BindPhoneUI() {
    // Both listeners capture this, so they must be gone before the object is. The keyboard
    // listener exists only if the code field was once attached, hence the check.
    eng::EventDispatcher::getInstance().removeEventListener(m_smsListener);
    if (m_imeListener != eng::kNoListener)
        eng::EventDispatcher::getInstance().removeEventListener(m_imeListener);
}

BindPhoneUI* BindPhoneUI::create() {
    return eng::createRef<BindPhoneUI>();
}

bool BindPhoneUI::init() {
    if (!Layout::init()) return false;
    // The layout has to be loaded before initUI, which finds its panels by name.
    initWithFile(kLayout);
    initUI();
    initMsg();
    return true;
}

// The digit test comes first because strtoll alone would accept leading blanks and a sign, such as
// " 12" or "-5". out is written only on success, so a caller's value survives a failed parse.
bool BindPhoneUI::parsePhone(const std::string& text, int64_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number. 9223372036854775807 passes; one more sets ERANGE and fails.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0') return false;
    out = value;
    return true;
}

bool BindPhoneUI::parseCode(const std::string& text, int32_t& out) {
    int64_t value = 0;
    // The text is parsed in 64 bits first so that the range can be tested before narrowing:
    // 2147483647 is accepted, 2147483648 is refused instead of wrapping to a negative code.
    if (!parsePhone(text, value) || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

eng::Node* BindPhoneUI::sub(const char* name) const {
    // The cast lets the const field getters share this lookup, which takes a non-const node.
    return NodeHelper::GetChildByNameRecursion(const_cast<BindPhoneUI*>(this), name);
}

eng::ui::TextField* BindPhoneUI::phoneField() const {
    eng::Node* panel = sub("Panel_inputphone");
    return panel ? NodeHelper::find<eng::ui::TextField>(panel, "TextField_input") : nullptr;
}

eng::ui::TextField* BindPhoneUI::codeField() const {
    // The search goes through Panel_send_verify first because the conflict view also has a child
    // called Panel_inputpverify; searching from the dialog's root could land in the wrong one.
    eng::Node* verify = sub("Panel_send_verify");
    eng::Node* panel = verify ? NodeHelper::GetChildByNameRecursion(verify, "Panel_inputpverify") : nullptr;
    return panel ? NodeHelper::find<eng::ui::TextField>(panel, "TextField_input") : nullptr;
}

// Old children are removed first, so a view that is rebuilt replaces its text instead of stacking
// a second copy on it. A missing panel or child makes this a no-op.
void BindPhoneUI::setDeclaration(eng::Node* panel, const char* childName, const std::string& text) {
    eng::Node* target = panel ? NodeHelper::GetChildByNameRecursion(panel, childName) : nullptr;
    if (!target) return;
    target->removeAllChildren();
    int tag = 0;
    if (RichTextUI* view = NodeHelper::getInstance()->quickCreateText(target, eng::Vec2(0, 1), text,
                                                                      eng::Color3B::WHITE, 24, tag, 0.f))
        view->setPosition(eng::Vec2(0, target->getContentSize().height));
}

void BindPhoneUI::initUI() {
    // Zero stands for no bound number, so the dialog opens on the send view; any other value opens
    // the bound view, which prints m_phoneNumber and so needs it set first.
    m_phoneNumber = DataManager::getInstance()->getPhoneNumber();
    swichLayout(m_phoneNumber != 0 ? kPhoneBinded : kSendVerify, true);
}

void BindPhoneUI::initMsg() {
    // The dispatcher is given the addresses of these callbacks, which is why they are members and
    // not locals, and why they are assigned before the addObserver calls below.
    auto* dispatcher = MsgDispatcher::getInstance();
    // The answer to the SMS request changes nothing here: onSendVerify has already started the
    // countdown and the wait.
    m_onAsked = [](const KConnectProto::packs&, const CSProto::packs&) {};
    m_onVerify = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        const auto& answer = packet.Body<CSProto::CMD_CONFIRM_BIND_SMSCODESC>();
        // Any answer ends the wait, so an SMS arriving later no longer overwrites the code field.
        // A result other than 1 or 2 leaves the current view in place.
        m_waitingForSms = false;
        if (answer.result == 1) {
            swichLayout(kNormalConfirm, true);
        } else if (answer.result == 2) {
            // The name may be padded with zero bytes, so it is cut at the first one. Without a
            // zero byte, find returns npos and substr keeps the whole view.
            const std::string_view name = answer.otherName.View();
            m_otherName = std::string(name.substr(0, name.find('\0')));
            m_otherVip = answer.otherVip;
            m_otherId = answer.otherId;
            m_otherCoins = answer.otherCoins;
            // The other account's data must be stored before this call, since the conflict view
            // copies it into its labels while being built.
            swichLayout(kConflictConfirm, true);
        }
    };
    m_onBind = [this](const KConnectProto::packs&, const CSProto::packs&) {
        toast("bindphoneui_succ_hint");
        onBindSucceeded(0.f);
    };
    m_onReplace = [this](const KConnectProto::packs&, const CSProto::packs&) {
        toast("bindphoneui_succ_hint", 190.f);
        onBindSucceeded(190.f);
    };
    m_onUnbind = [this](const KConnectProto::packs&, const CSProto::packs&) {
        toast("bindphoneui_unbindsucc_hint");
        // The rebuild empties both fields, so the number just released is not left standing in the
        // send view.
        swichLayout(kSendVerify, true);
        m_phoneNumber = 0;
        m_smsCode = 0;
        // Zero is the value initUI reads as unbound.
        DataManager::getInstance()->setPhoneNumber("0");
    };
    m_onFail = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onCommandFailed(packet.Body<CSProto::CMD_NOTICE_CMDFAILSC>().cmdId);
    };
    dispatcher->addObserver(this, &m_onAsked, kProcCommand, 1201);
    dispatcher->addObserver(this, &m_onVerify, kProcCommand, 1202);
    dispatcher->addObserver(this, &m_onUnbind, kProcCommand, 1203);
    dispatcher->addObserver(this, &m_onBind, kProcCommand, 1204);
    dispatcher->addObserver(this, &m_onReplace, kProcCommand, 1205);
    dispatcher->addObserver(this, &m_onFail, kProcCommand, kFailCommand);
}

// Shared end of a plain bind and a replacement. m_phoneNumber still holds the number accepted by
// onSendVerify; it is shown by the bound view and then stored as the account's number.
void BindPhoneUI::onBindSucceeded(float) {
    swichLayout(kPhoneBinded, true);
    DataManager::getInstance()->setPhoneNumber(std::to_string(m_phoneNumber));
    // Ending the wait now means that, if the player unbinds and returns to the send view, a new
    // code can be requested at once instead of after the rest of the old countdown.
    m_countdownEnd = eng::Clock::wallSeconds();
    stopActionCutDown();
}

void BindPhoneUI::onCommandFailed(int command) {
    // A refused code or replacement goes back to the send view, and a refused unbind to the bound
    // view. Passing false keeps what the player typed and what the panels already show. Other
    // failed commands leave the view alone.
    if (command == 1202 || command == 1205)
        swichLayout(kSendVerify, false);
    else if (command == 1203)
        swichLayout(kPhoneBinded, false);
}

// Takes the panels' tags, which are not the status values: kRelifeBind is 2 but its panel has tag
// 4, while kPhoneBinded is 3 and its panel has tag 3. A second tag keeps the view underneath
// visible behind a confirmation.
void BindPhoneUI::closeAllSubsBut(int a, int b) {
    eng::Node* subs = sub("Panel_subs");
    if (!subs) return;
    for (eng::Node* child : subs->getChildren())
        child->setVisible(child->getTag() == a || child->getTag() == b);
}

void BindPhoneUI::stopActionCutDown() {
    if (eng::Node* panel = sub("Panel_send_verify")) panel->stopActionByTag(kCountdownTag);
}

// With rebuild true the view's texts are refilled and its buttons wired; with false only the
// visibility changes. A view therefore needs one rebuild before it can be entered with false, and
// again whenever the data it prints has changed.
void BindPhoneUI::swichLayout(int status, bool rebuild) {
    m_status = status;
    switch (status) {
        case kSendVerify:
            initSendVerifyLayout(rebuild);
            break;
        case kNormalConfirm:
            initNorConfirmLayout(rebuild);
            break;
        case kRelifeBind:
            initRelifeBindLayout(rebuild);
            break;
        case kPhoneBinded:
            initPhoneBindedLayout(rebuild);
            break;
        case kConflictConfirm:
            initConflictConfirmLayout(rebuild);
            break;
        default:
            break;
    }
}

// ---- View 0: ask for and enter the code ----

void BindPhoneUI::initInputText() {
    eng::ui::TextField* phone = phoneField();
    eng::ui::TextField* code = codeField();
    if (code) code->setTag(kCodeFieldTag);
    for (eng::ui::TextField* field : {phone, code}) {
        if (!field) continue;
        field->setInputMode(eng::InputMode::NUMERIC);
        // A touch on the field clears its placeholder.
        field->setTouchEnabled(true);
        field->addTouchEventListener([field](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::BEGAN) field->setPlaceHolder("");
        });
    }
    auto options = [](eng::ui::TextField* field, int mirrorTag, int cursorTag, eng::Vec2 cursorAt) {
        FieldMirror::Options o;
        o.mirrorTag = mirrorTag;
        o.cursorTag = cursorTag;
        o.cursorAt = cursorAt;
        o.gap = kCursorGap;
        o.fontSize = static_cast<int>(field->getFontSize());
        // Zero tells the mirror that the field has no length limit.
        o.maxLength = field->isMaxLengthEnabled() ? field->getMaxLength() : 0;
        return o;
    };
    // The two cursors start at slightly different places: the phone's at (2, 9), the code's at (4,
    // 8). Each mirror is created afresh here, replacing the nodes left by an earlier rebuild
    // through their tags.
    const eng::Vec2 phoneCursor(2, 9);
    m_phoneMirror = phone ? FieldMirror::create(phone, sub("Panel_inputphone"),
                                                options(phone, kPhoneMirrorTag, kPhoneCursorTag, phoneCursor))
                          : nullptr;
    m_codeMirror = code ? FieldMirror::create(
                              code, code->getParent(),
                              options(code, kCodeMirrorTag, kCodeCursorTag, phoneCursor + eng::Vec2(2, -1)))
                        : nullptr;
    if (phone)
        phone->addEventListener([this, phone](eng::Ref*, eng::ui::TextField::EventType type) {
            // The mirror is updated before the dialog's own handling, as this listener is its
            // source of field events.
            if (m_phoneMirror) m_phoneMirror->onEvent(type);
            if (type == eng::ui::TextField::EventType::DETACH_WITH_IME) {
                // Puts back the hint that the touch listener blanked, unless something was typed.
                if (phone->getString().empty())
                    phone->setPlaceHolder(gameText("bindphoneui_send_verify_placeholder"));
            } else if (type == eng::ui::TextField::EventType::DELETE_BACKWARD) {
                // A changed number makes a typed code meaningless.
                eng::ui::TextField* other = codeField();
                if (other && !other->getString().empty()) {
                    // The mirror is told separately because it changes through onEvent, follow and
                    // reset, not by watching the field's string.
                    other->setString("");
                    if (m_codeMirror) m_codeMirror->reset();
                }
            }
        });
    if (code)
        code->addEventListener([this, code](eng::Ref*, eng::ui::TextField::EventType type) {
            if (m_codeMirror) m_codeMirror->onEvent(type);
            if (type == eng::ui::TextField::EventType::ATTACH_WITH_IME) {
                const int height = DM::DeviceManager::getInstance()->getIMEHeight();
                // The height can still be zero when the field gains focus; the lift is then left
                // to the set_ime_height event below.
                if (height > 0) liftFor(static_cast<float>(height) + kKeyboardGap);
                // Registered on the first focus and kept until the destructor, so repeated
                // focusing does not add more listeners.
                if (m_imeListener == eng::kNoListener)
                    m_imeListener = eng::EventDispatcher::getInstance().addCustomEventListener(
                        "set_ime_height", [this](eng::EventCustom&) {
                            eng::ui::TextField* field = codeField();
                            const int h = DM::DeviceManager::getInstance()->getIMEHeight();
                            // The event also comes while the phone field has the keyboard or after
                            // it has closed, and neither should move the dialog.
                            if (field && field->getAttachWithIME() && h > 0)
                                liftFor(static_cast<float>(h) + kKeyboardGap);
                        });
            } else if (type == eng::ui::TextField::EventType::DETACH_WITH_IME) {
                if (code->getString().empty())
                    code->setPlaceHolder(gameText("bindphoneui_send_verify_placeholder1"));
                if (!m_restKnown) return;
                stopActionByTag(kLiftTag);
                // The duration grows with the distance, giving a constant speed: 400 points at
                // 0.0005 seconds each take 0.2 seconds.
                auto* back = eng::MoveTo::create(
                    std::fabs(getPositionY() - m_restPos.y) * kLiftSecondsPerPoint, m_restPos);
                back->setTag(kLiftTag);
                runAction(back);
            }
        });
    // The dialog's rest position, once it has been placed.
    runAction(eng::CallFunc::create([this] {
        // Read from an action rather than directly because init runs before the creator can
        // position the dialog. Until this has run, m_restKnown keeps the keyboard handlers from
        // using an unset position.
        m_restPos = getPosition();
        m_restKnown = true;
    }));
}

// Shifts the whole dialog by the distance the code field is short of the wanted height. With the
// field at world y 120 and a keyboard of 300, height is 308, so the dialog rises 188 points in
// 0.094 seconds. A negative distance lowers it again when the keyboard shrinks.
void BindPhoneUI::liftFor(float height) {
    eng::ui::TextField* code = codeField();
    if (!code) return;
    const float d = height - code->convertToWorldSpace(eng::Vec2(0, 0)).y;
    if (d == 0.f) {
        stopActionByTag(kLiftTag);
        return;
    }
    const eng::Vec2 target = getPosition() + eng::Vec2(0, d);
    // A target under the rest position is dropped before the running move is stopped, so that move
    // still finishes.
    if (m_restKnown && target.y < m_restPos.y) return;
    // Two moves at once would fight over the position, so the earlier one is ended first; the new
    // one starts from where the dialog stands now.
    stopActionByTag(kLiftTag);
    auto* lift = eng::MoveTo::create(std::fabs(d) * kLiftSecondsPerPoint, target);
    lift->setTag(kLiftTag);
    runAction(lift);
}

void BindPhoneUI::initSendVerifyLayout(bool rebuild) {
    eng::Node* panel = sub("Panel_send_verify");
    if (rebuild && panel) {
        // Runs before the fields are emptied, so the new mirrors start empty along with them.
        initInputText();
        auto* cutdown =
            dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(panel, "Label_cutdown"));
        if (cutdown) {
            cutdown->setString("");
            cutdown->setVisible(false);
        }
        show(NodeHelper::GetChildByNameRecursion(panel, "Label_title"), true);
        show(NodeHelper::GetChildByNameRecursion(panel, "Label_title1"), false);
        if (eng::ui::TextField* phone = phoneField()) phone->setString("");
        if (eng::ui::TextField* code = codeField()) code->setString("");
        setDeclaration(panel, "Panel_declare", gameText("bindphoneui_send_verify_declar"));
        setDeclaration(panel, "Panel_hint", gameText("bindphoneui_send_verify_hint"));

        // A rebuild would otherwise leave two tickers running on the panel.
        panel->stopActionByTag(kCountdownTag);
        // The step comes before the delay, so the first frame already shows the right state. That
        // first step also decides whether the send button or a still running countdown is seen,
        // since m_countdownEnd outlives a rebuild.
        auto* ticker = eng::RepeatForever::create(eng::Sequence::create(
            eng::CallFunc::create([this] { countdownStep(); }), eng::DelayTime::create(kCountdownStep)));
        ticker->setTag(kCountdownTag);
        panel->runAction(ticker);

        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_sendverify"),
                  [this] { onSendVerify(); });
        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_binding"), [this] { onBinding(); });
    }
    closeAllSubsBut(1);
}

// Recomputes the remaining time from the clock on each tick instead of counting down, so missed
// ticks do no harm. The ticker goes on after reaching zero, which is why onSendVerify only has to
// set a new m_countdownEnd.
void BindPhoneUI::countdownStep() {
    eng::Node* panel = sub("Panel_send_verify");
    if (!panel) return;
    const int length = std::atoi(gameText("bindphoneui_send_verify_cutdownspace"));
    long long left = static_cast<long long>(m_countdownEnd - eng::Clock::wallSeconds());
    if (left < 0) left = 0;
    // The end is a wall-clock time, so setting the device clock back would stretch the wait. With
    // a length of 60 and a clock moved back an hour, 3660 is cut to 60. A missing length text
    // gives 0, which ends the wait.
    if (left > length) left = length;
    auto* label = dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(panel, "Label_cutdown"));
    if (left < 1) {
        show(NodeHelper::GetChildByNameRecursion(panel, "Button_sendverify"), true);
        show(label, false);
        return;
    }
    if (!label) return;
    const char* fmt = gameText("bindphoneui_send_verify_cutdown");
    // The format comes from the text table, so it is used only if it takes exactly the one integer
    // passed; otherwise the bare number is shown.
    std::string text = StringHelper::FormatTakes(fmt, {FormatArg::Int})
                           ? StringHelper::format(fmt, static_cast<int>(left))
                           : std::to_string(left);
    if (text.size() > 159) text.resize(159);
    label->setString(text);
    label->setVisible(true);
}

void BindPhoneUI::onSendVerify() {
    eng::ui::TextField* field = phoneField();
    const std::string text = field ? field->getString() : std::string();
    int64_t number = 0;
    // Both tests are needed: the pattern comes from the text table and checks the form, while
    // parsePhone guarantees a value that fits. m_phoneNumber is not touched until both pass, so a
    // mistyped entry does not lose the number asked for earlier.
    if (!StringHelper::StringVerification(text, gameText("bindphoneui_send_verify_regular")) ||
        !parsePhone(text, number)) {
        toast("bindphoneui_send_verify_erorhint");
        return;
    }
    m_phoneNumber = number;
    MsgHelper::SendRequestVerify(text);
    eng::Node* panel = sub("Panel_send_verify");
    show(NodeHelper::GetChildByNameRecursion(panel, "Button_sendverify"), false);
    show(NodeHelper::GetChildByNameRecursion(panel, "Label_title"), false);
    show(NodeHelper::GetChildByNameRecursion(panel, "Label_title1"), true);
    // The button hidden above comes back through countdownStep once this time is reached.
    m_countdownEnd = eng::Clock::wallSeconds() + std::atoi(gameText("bindphoneui_send_verify_cutdownspace"));
    m_waitingForSms = true;
}

// Checks the code's form here, then leaves the verdict to the server; the view changes when
// m_onVerify gets the answer. A missing field counts as empty text, which parseCode refuses.
void BindPhoneUI::onBinding() {
    eng::ui::TextField* field = codeField();
    const std::string text = field ? field->getString() : std::string();
    int32_t code = 0;
    if (!StringHelper::StringVerification(text, gameText("bindphoneui_send_verify_regular1")) ||
        !parseCode(text, code)) {
        toast("bindphoneui_send_verify_erorhint1");
        return;
    }
    // Kept because the bind and replace requests send the same code again.
    m_smsCode = code;
    MsgHelper::SendPhoneVerify(m_smsCode, std::to_string(m_phoneNumber));
}

// ---- Views 1 to 4 ----

void BindPhoneUI::initNorConfirmLayout(bool rebuild) {
    eng::Node* panel = sub("Panel_normal_confirm");
    if (rebuild && panel) {
        std::string text = withNumber("bindphoneui_normal_bind_declar", m_phoneNumber);
        if (text.size() > 255) text.resize(255);
        setDeclaration(panel, "Panel_declare", text);
        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_bind"),
                  [this] { MsgHelper::SendDoBind(m_smsCode, std::to_string(m_phoneNumber)); });
        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_cancel"),
                  [this] { swichLayout(kSendVerify, false); });
    }
    // The send view, tag 1, stays visible behind this confirmation.
    closeAllSubsBut(2, 1);
}

void BindPhoneUI::initRelifeBindLayout(bool rebuild) {
    eng::Node* panel = sub("Panel_relife_bind");
    if (rebuild && panel) {
        std::string text = withNumber("bindphoneui_phone_unbind_declar", m_phoneNumber);
        if (text.size() > 159) text.resize(159);
        setDeclaration(panel, "Panel_declare", text);
        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_relifebind"),
                  [] { MsgHelper::SendUnBind(); });
        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_cancel"),
                  [this] { swichLayout(kPhoneBinded, false); });
    }
    // The bound view, tag 3, stays behind this one, so cancelling merely hides the question.
    closeAllSubsBut(4, 3);
}

void BindPhoneUI::initPhoneBindedLayout(bool rebuild) {
    eng::Node* panel = sub("Panel_phone_bindedinfo");
    if (rebuild && panel) {
        if (auto* label =
                dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(panel, "Label_phonenum")))
            label->setString(std::to_string(m_phoneNumber));
        setDeclaration(panel, "Panel_declare", gameText("bindphoneui_phone_binded_declar"));
        setDeclaration(panel, "Panel_hint", gameText("bindphoneui_phone_binded_hint"));
        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_relifebind"),
                  [this] { swichLayout(kRelifeBind, true); });
    }
    closeAllSubsBut(3);
}

void BindPhoneUI::initConflictConfirmLayout(bool rebuild) {
    eng::Node* panel = sub("Panel_conflict_confirm");
    if (rebuild && panel) {
        // Found within this panel because the send view has a child of the same name.
        eng::Node* info = NodeHelper::GetChildByNameRecursion(panel, "Panel_inputpverify");
        auto setLabel = [info](const char* name, const std::string& text) {
            if (auto* label =
                    info ? dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(info, name))
                         : nullptr)
                label->setString(text);
        };
        setLabel("Label_name", m_otherName);
        setLabel("Label_id", std::to_string(m_otherId));
        // m_otherVip is a uint8_t; to_string promotes it to int, so 3 prints as "3" and not as a
        // control character.
        setLabel("Label_vip", std::to_string(m_otherVip));
        setLabel("Label_coin", std::to_string(m_otherCoins));
        setDeclaration(panel, "Panel_declare", gameText("bindphoneui_conflict_confirm_declar"));
        setDeclaration(panel, "Panel_recivewaithint", gameText("bindphoneui_conflict_confirm_hint"));
        onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_bind"),
                  [this] { MsgHelper::SendRePlaceAccount(m_smsCode, std::to_string(m_phoneNumber)); });
    }
    closeAllSubsBut(5);
}
