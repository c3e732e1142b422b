/*
 * Runs the account dialog: five panels in one layout, of which updateUiType shows one at a time. A
 * button press reads and checks the panel's fields, takes a loading lock, sends a request through
 * AccountSystemProtocol and continues in its callback, which first makes sure the dialog still
 * exists. A login on the start screen ends by removing the dialog and handing over to the menu
 * scene. Remembered accounts live in UserDefault with an enciphered password hash; the input field
 * shows just a mask, which is swapped for the hash when the login is sent.
 */
#include "lobby/AccountSystemUi.h"

#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/Log.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "core/TC_Tea.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "lobby/AccountSystemProtocol.h"
#include "lobby/LobbyUi.h"
#include "lobby/MainMenuScene.h"
#include "net/CHttpHelper.h"
#include "net/LinkUi.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {
// Indexed by the UiType values, so the order here and in the enum must stay the same. The names
// also serve as lock keys in sendPanelRequest.
constexpr const char* kPanels[] = {"Panel_login", "Panel_register", "Panel_binding", "Panel_setpwd",
                                   "Panel_resetpwd"};
constexpr const char* kLoginLock = "user_account_login";
// The key source of an account without a name.
constexpr const char* kEmptyAccountFiller = "AccountSystemKey";

std::string layoutForBuild() {
    switch (BuildGameUiType) {
        case 1:
            return "publish/AccountSystemUi01.csb";
        case 2:
        case 3:
            return "publish/AccountSystemUi02.csb";
        case 5:
            return "publish/AccountSystemUi05.csb";
        default:
            return "publish/AccountSystemUi.csb";
    }
}

// A missing key reads as an empty string, so an answer without "ret_code" counts as a refusal and
// not as "0".
std::string value(const AccountSystemUi::Form& form, const char* key) {
    auto it = form.find(key);
    return it == form.end() ? std::string() : it->second;
}

bool onStartScreen() {
    return dynamic_cast<MainMenuScene*>(eng::Director::getInstance()->getRunningScene()) != nullptr;
}

bool inHall() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    return running && running->getTag() == SceneTag::kHall;
}

// The lock ends by itself after kRequestLockMs, which covers requests whose callback never comes.
void lock(const char* key, const std::string& text, eng::Node* anchor) {
    LoadingUI::GetInstance()->lock(key, text, AccountSystemUi::kRequestLockMs, anchor);
}

// Checks for an instance first so that a late answer does not create the loading UI just to unlock
// it.
void unlock(const char* key) {
    if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock(key);
}
}  // namespace

AccountSystemUi* AccountSystemUi::create() {
    return eng::createRef<AccountSystemUi>();
}

// Request callbacks keep a weak_ptr to this flag and test expired(), which turns true once the
// member goes with the dialog. A callback must therefore never hold a shared_ptr copy, or the test
// would pass for a destroyed dialog.
AccountSystemUi::~AccountSystemUi() {
    *m_alive = false;
}

// Keeps one dialog per scene by looking it up under kTag; a second call reuses it and merely
// switches the panel. Returns null when there is no scene or the dialog cannot be created. The
// account is used for the set-password panel and ignored for the others.
AccountSystemUi* AccountSystemUi::ShowAccountUi(UiType type, const std::string& account, eng::Node* scene) {
    eng::Node* running = scene ? scene : eng::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    auto* dialog = dynamic_cast<AccountSystemUi*>(running->getChildByTag(kTag));
    if (!dialog) {
        dialog = create();
        if (!dialog) return nullptr;
        dialog->setTag(kTag);
        dialog->setLocalZOrder(kZOrder);
        dialog->setSwitchAnimType(UIBase::kNone);
        running->addChild(dialog, kZOrder);
    }
    dialog->open();
    dialog->updateUiType(type);
    if (type == kSetPwd && !account.empty())
        dialog->setInputEditText("..Panel_setpwd/..Panel_account", account);
    return dialog;
}

bool AccountSystemUi::init() {
    if (!initWithFile(layoutForBuild().c_str())) return false;
    setName("AccountSystemUi");
    m_content = getRootWidget();
    if (!m_content) return false;
    // The order matters: initUI fills the account list and selects the last account, both read by
    // loadUserData, and initBtns attaches its listeners to the input fields that initUI has set
    // up.
    loadUserData();
    initUI();
    initBtns();
    return true;
}

void AccountSystemUi::open() {
    UIBase::open();
}

// Closing steps back to the login panel from registering and resetting, and from setting a
// password outside the hall. In the remaining cases the dialog leaves its parent, which may
// destroy it, so a caller that goes on using it must hold a reference.
void AccountSystemUi::close() {
    if (m_uiType == kRegister || m_uiType == kResetPwd || (m_uiType == kSetPwd && !inHall())) {
        updateUiType(kLogin);
        return;
    }
    removeFromParent();
}

// Login is the panel the others return to, so it alone has no close button. Panels missing from a
// build's layout are skipped.
void AccountSystemUi::updateUiType(int type) {
    m_uiType = type;
    for (int i = 0; i < 5; ++i)
        if (eng::Node* panel = NodeHelper::GetChildByNameRecursion(m_content, kPanels[i]))
            panel->setVisible(i == type);
    if (eng::Node* closeButton = NodeHelper::GetChildByNameRecursion(m_content, "Button_close"))
        closeButton->setVisible(type != kLogin);
}

eng::Node* AccountSystemUi::panelOf(int type) const {
    if (type < 0 || type > 4) return nullptr;
    return NodeHelper::GetChildByNameRecursion(m_content, kPanels[type]);
}

// Returns null when the path leads nowhere or to something other than a text field. The getter
// then gives an empty string and the setter does nothing, so layouts may leave fields out.
eng::ui::TextField* AccountSystemUi::field(const std::string& path) {
    return dynamic_cast<eng::ui::TextField*>(NodeHelper::GetChildByNameDesc(m_content, path + "/editor"));
}

std::string AccountSystemUi::getInputEditText(const std::string& path) {
    eng::ui::TextField* f = field(path);
    return f ? f->getString() : std::string();
}

void AccountSystemUi::setInputEditText(const std::string& path, const std::string& text) {
    if (eng::ui::TextField* f = field(path)) f->setString(text);
}

void AccountSystemUi::initUI() {
    // The input boxes: every "editor" whose parent is a layout, the dialog's "Panel_content"
    // sliding above the keyboard; the password panels' in password mode, the others numeric.
    const bool type5 = BuildGameUiType == 5;
    const bool blue5 = type5 && BuildGameUiVersion == 7;
    const eng::Color3B light(70, 168, 255);
    // Three colour sets result. UI type 5 in version 7 has blue text and cursor with a gray
    // placeholder; other type 5 versions have white text with light blue for both; the remaining
    // types have black text, a blue cursor and a gray placeholder.
    const eng::Color3B text =
        type5 ? (blue5 ? eng::Color3B::BLUE : eng::Color3B::WHITE) : eng::Color3B::BLACK;
    const eng::Color3B cursor = type5 && !blue5 ? light : eng::Color3B::BLUE;
    const eng::Color3B placeholder = type5 && !blue5 ? light : eng::Color3B::GRAY;
    auto* mover =
        dynamic_cast<eng::ui::Layout*>(m_content->getName() == "Panel_content"
                                           ? m_content
                                           : NodeHelper::GetChildByNameRecursion(m_content, "Panel_content"));
    // The boxes are collected first and turned into inputs after the walk, so that nothing done to
    // a box can disturb the child lists being iterated.
    std::vector<eng::ui::Layout*> boxes;
    std::function<void(eng::Node*)> visit = [&](eng::Node* node) {
        for (eng::Node* child : node->getChildren()) {
            if (child->getName() == "editor" && dynamic_cast<eng::ui::TextField*>(child))
                if (auto* box = dynamic_cast<eng::ui::Layout*>(node)) boxes.push_back(box);
            visit(child);
        }
    };
    visit(m_content);
    for (eng::ui::Layout* box : boxes) {
        // The box name decides the keyboard: "Panel_password" accepts any characters and hides
        // them, while phone numbers and codes get the numeric one.
        const bool password = box->getName() == "Panel_password";
        eng::ui::TextField* input = NodeHelper::createInputEdit(
            box, mover, text, cursor, placeholder, password ? eng::InputMode::ANY : eng::InputMode::NUMERIC);
        if (input && password) input->setPasswordEnabled(true);
    }
    if (auto* remember = NodeHelper::find<eng::ui::CheckBox>(m_content, "CheckBox_remember"))
        remember->setSelected(isSaveAccountPassword());
    fillAccountList();
    onSelectAccount(m_lastLoginAccount);
}

// The layout's "default_item" stays hidden as the template, and each saved account gets a visible
// clone. The list is not emptied first, so a second call would add the accounts again.
void AccountSystemUi::fillAccountList() {
    auto* list = NodeHelper::find<eng::ui::ListView>(m_content, "ListView_accout");
    auto* item = NodeHelper::find<eng::ui::Widget>(m_content, "default_item");
    if (!list || !item) return;
    item->setVisible(false);
    for (const AccountInfo& info : m_accountList) {
        eng::ui::Widget* copy = item->clone();
        if (!copy) continue;
        copy->setVisible(true);
        if (auto* label = NodeHelper::find<eng::ui::Text>(copy, "Label_content"))
            label->setString(info.account);
        // The listener keeps its own copy of the name, because saveUserData erases and inserts
        // entries in m_accountList and a reference into it could dangle.
        const std::string account = info.account;
        copy->setTouchEnabled(true);
        copy->addTouchEventListener([this, account](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) onSelectAccount(account);
        });
        list->pushBackCustomItem(copy);
    }
}

// Binds an action to the release of a touch on the widget. A path that is not in the current
// layout is passed over silently, so one set of bindings serves all the layouts.
void AccountSystemUi::onTouch(const std::string& path, std::function<void(eng::ui::Widget*)> action) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameDesc(m_content, path));
    if (!widget || !action) return;
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([widget, action](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) action(widget);
    });
}

void AccountSystemUi::initBtns() {
    // The tags let textFieldEvent, shared by both fields, tell which of them was edited.
    if (eng::ui::TextField* account = field("..Panel_login/..Panel_account")) {
        account->setTag(kAccountFieldTag);
        account->addEventListener(
            [this](eng::Ref* s, eng::ui::TextField::EventType e) { textFieldEvent(s, e); });
    }
    if (eng::ui::TextField* password = field("..Panel_login/..Panel_password")) {
        password->setTag(kPasswordFieldTag);
        password->addEventListener(
            [this](eng::Ref* s, eng::ui::TextField::EventType e) { textFieldEvent(s, e); });
    }
    onTouch("..Panel_login/..Button_login", [this](eng::ui::Widget*) { onUserLogin(false); });
    onTouch("..Panel_login/..Button_guest", [this](eng::ui::Widget*) { onGuestLogin(); });
    onTouch("..Panel_login/..Button_register", [this](eng::ui::Widget*) { updateUiType(kRegister); });
    onTouch("..Panel_login/..Button_forgetpwd", [this](eng::ui::Widget*) { updateUiType(kResetPwd); });
    onTouch("..Panel_login/..Button_list", [this](eng::ui::Widget*) {
        if (eng::Node* list = NodeHelper::GetChildByNameRecursion(m_content, "Panel_closelist"))
            list->setVisible(true);
    });
    onTouch("..Panel_login/..Panel_closelist", [](eng::ui::Widget* list) { list->setVisible(false); });
    onTouch("..Panel_register/..Button_register", [this](eng::ui::Widget*) { sendPanelRequest(kRegister); });
    onTouch("..Panel_binding/..Button_binding", [this](eng::ui::Widget*) { sendPanelRequest(kBinding); });
    onTouch("..Panel_setpwd/..Button_setpwd", [this](eng::ui::Widget*) { sendPanelRequest(kSetPwd); });
    onTouch("..Panel_resetpwd/..Button_resetpwd", [this](eng::ui::Widget*) { sendPanelRequest(kResetPwd); });
    for (const char* path : {"..Panel_register/..Button_clear", "..Panel_binding/..Button_clear"}) {
        onTouch(path, [](eng::ui::Widget* button) {
            // The search starts at the button's parent, so each clear button empties the first
            // "editor" of its own group and not one from another panel.
            if (auto* editor = dynamic_cast<eng::ui::TextField*>(
                    NodeHelper::GetChildByNameRecursion(button->getParent(), "editor")))
                editor->setString("");
        });
    }
    // These words must equal the ones AccountSystemProtocol sends with the matching confirm
    // request: the code is asked for and confirmed under the same "opreason".
    const std::pair<const char*, const char*> codes[] = {{"..Panel_register/..Button_code", "mobilereg"},
                                                         {"..Panel_binding/..Button_code", "bindmobile"},
                                                         {"..Panel_setpwd/..Button_code", "mobilesetpwd"},
                                                         {"..Panel_resetpwd/..Button_code", "mobilerestpwd"}};
    for (const auto& [path, reason] : codes) {
        // Copied into a string of its own because a structured binding cannot be captured by a
        // lambda before C++20.
        const std::string opreason = reason;
        onTouch(path, [this, opreason](eng::ui::Widget* button) { requestSmsCode(button, opreason); });
    }
}

// ---- input ----

bool AccountSystemUi::checkPhoneNumber(const std::string& text, bool toast) {
    const bool ok =
        StringHelper::StringVerification(text, lobby::gameText("bindphoneui_send_verify_regular"));
    if (!ok && toast) lobby::toastKey("bindphoneui_send_verify_erorhint");
    return ok;
}

// Accepts 6 to 20 ASCII letters and digits and shows a toast for the first rule broken: "abc12"
// fails on length, "abc-123" on content. The size counts bytes, but any multi-byte character fails
// the content check anyway.
bool AccountSystemUi::checkPassword(const std::string& text) {
    if (text.size() < 6 || text.size() > 20) {
        lobby::toastKey("accountsystem_pwd_length_error");
        return false;
    }
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok) {
            lobby::toastKey("accountsystem_pwd_content_error");
            return false;
        }
    }
    return true;
}

// Returns the checked input of a panel, or an empty form when something is wrong, in which case
// the user has already been told unless the panel itself is missing. Clearing m_inputInfo first
// means that a failed attempt does not leave older input behind.
AccountSystemUi::Form AccountSystemUi::tryGetUserInputInfo(int type) {
    m_inputInfo.clear();
    eng::Node* panel = panelOf(type);
    if (!panel) return {};
    auto read = [&](const char* name) {
        auto* editor = dynamic_cast<eng::ui::TextField*>(
            NodeHelper::GetChildByNameDesc(panel, std::string("..") + name + "/editor"));
        return editor ? editor->getString() : std::string();
    };
    Form info{{"account", read("Panel_account")}, {"password", read("Panel_password")}};
    // The login panel has no code to type, so a fixed four-character text stands in and passes the
    // length check below.
    info["code"] = type == kLogin ? "1100" : read("Panel_code");
    if (!checkPhoneNumber(info["account"], true)) return {};
    if (info["password"] == PASSWORD_MASK) {
        // A remembered account: its stored hash goes out in place of the mask.
        info["password"] = rememberedHash(info["account"]);
        // Tells onUserLogin that the password is already a hash and must not be hashed again.
        info["hashed"] = "1";
    }
    // New passwords must meet the full rule. A login only needs six characters, since its text may
    // be a 32-character hash that checkPassword would refuse as too long. A mask with no stored
    // hash behind it becomes empty and is refused here.
    if (type != kLogin) {
        if (!checkPassword(info["password"])) return {};
    } else if (info["password"].size() <= 5) {
        lobby::toastKey("accountsystem_loginpwd_error");
        return {};
    }
    if (info["code"].size() != 4) {
        lobby::toastKey("accountsystem_code_error");
        return {};
    }
    m_inputInfo = info;
    return info;
}

// Returns true for an accepted answer alone; otherwise it shows the message itself, so callers
// just stop. Transport failures carry their text in "error", refusals in "ret_desc".
bool AccountSystemUi::processProtocolResponse(bool ok, const Form& answer) {
    if (ok && value(answer, "ret_code") == "0") return true;
    const std::string title = lobby::gameText("alert_title");
    if (ok) {
        MsgBoxUI::showCommonMessage(value(answer, "ret_desc"), title, nullptr);
        // This code also moves the user to the set-password panel, whichever request received it.
        if (value(answer, "ret_code") == "7") updateUiType(kSetPwd);
    } else {
        MsgBoxUI::showCommonMessage(value(answer, "error"), title, nullptr);
    }
    return false;
}

// After a registration the input is read again from the register panel, so the new account logs in
// without retyping. The answer is used only while the dialog lives and the start screen is still
// running.
void AccountSystemUi::onUserLogin(bool fromRegister) {
    Form input = tryGetUserInputInfo(fromRegister ? kRegister : kLogin);
    if (input.empty()) return;
    lock(kLoginLock, lobby::gameText("msgboxui_loading_title"),
         NodeHelper::GetChildByNameRecursion(m_content, "Panel_login"));
    const std::string account = input["account"];
    const std::string hash = input["hashed"] == "1"
                                 ? input["password"]
                                 : AccountSystemProtocol::GetAccountPassword(input["password"]);
    std::weak_ptr<bool> alive = m_alive;
    AccountSystemProtocol::GetInstance()->SendUserLoginHashed(
        1, account, hash, [this, alive, account, hash](bool ok, const Form& answer) {
            if (alive.expired() || !onStartScreen()) return;
            if (!processProtocolResponse(ok, answer)) {
                unlock(kLoginLock);
                return;
            }
            // Has to come before the dialog is removed, since it reads the remember checkbox from
            // the dialog's layout.
            saveUserData(account, hash);
            auto* menu = dynamic_cast<MainMenuScene*>(eng::Director::getInstance()->getRunningScene());
            // Removing the dialog may drop its last reference while this callback is still
            // running. The extra reference keeps it alive until the menu has taken over; after
            // release() no member may be touched.
            retain();
            removeFromParent();
            if (menu) menu->guestLogin();
            release();
        });
}

// A guest logs in on channel 0 with the device id as account and an empty password. Nothing is
// written to the saved accounts, so the remembered login stays as it was.
void AccountSystemUi::onGuestLogin() {
    lock(kLoginLock, lobby::gameText("msgboxui_loading_title"),
         NodeHelper::GetChildByNameRecursion(m_content, "Panel_login"));
    std::weak_ptr<bool> alive = m_alive;
    AccountSystemProtocol::GetInstance()->SendUserLoginMessage(
        0, DM::DeviceManager::getInstance()->getDeviceUniqueId(), "",
        [this, alive](bool ok, const Form& answer) {
            if (alive.expired() || !onStartScreen()) return;
            if (!processProtocolResponse(ok, answer)) {
                unlock(kLoginLock);
                return;
            }
            auto* menu = dynamic_cast<MainMenuScene*>(eng::Director::getInstance()->getRunningScene());
            retain();
            close();
            if (menu) menu->guestLogin();
            release();
        });
}

// A running countdown on the button blocks further requests. The phone number and, where the panel
// has one, the password are checked before the code is requested, so no message is sent for input
// that the confirm step would refuse.
void AccountSystemUi::requestSmsCode(eng::ui::Widget* button, const std::string& opreason) {
    if (!button || button->getActionByTag(kCodeCountdownTag)) return;
    eng::Node* parent = button->getParent();
    auto* phoneField =
        dynamic_cast<eng::ui::TextField*>(NodeHelper::GetChildByNameDesc(parent, "..Panel_account/editor"));
    const std::string number = phoneField ? phoneField->getString() : std::string();
    if (!checkPhoneNumber(number, true)) return;
    if (auto* password = dynamic_cast<eng::ui::TextField*>(
            NodeHelper::GetChildByNameDesc(parent, "..Panel_password/editor")))
        if (!checkPassword(password->getString())) return;
    // Copies the number to both password panels, so that it is already filled in when the user is
    // moved there.
    setInputEditText("..Panel_setpwd/..Panel_account", number);
    setInputEditText("..Panel_resetpwd/..Panel_account", number);
    lock("requestVerifyCode", "", parent);
    std::weak_ptr<bool> alive = m_alive;
    // The callback uses the button even if the dialog has gone by then, so it holds its own
    // reference and gives it back at the end of either outcome.
    button->retain();
    AccountSystemProtocol::GetInstance()->SendRequestVirifyCodeMessage(
        number, opreason, [this, alive, button](bool ok, const Form& answer) {
            unlock("requestVerifyCode");
            if (!alive.expired() && processProtocolResponse(ok, answer)) {
                lobby::toastKey("accountsystem_sendcode_success");
                eng::Node* label = button->getChildren().empty() ? nullptr : button->getChildren().front();
                if (label) {
                    // The label's tag serves as the counter of seconds left, so the tick needs no
                    // state elsewhere.
                    label->setTag(kCountdownSeconds);
                    auto tick = [label] {
                        auto* text = dynamic_cast<eng::ui::Text*>(label);
                        if (label->getTag() >= 1) {
                            if (text) text->setString(StringHelper::format("(%d)", label->getTag()));
                            label->setTag(label->getTag() - 1);
                        } else if (text) {
                            text->setString(lobby::gameText("accountsystem_sendcode_name"));
                        }
                    };
                    button->stopActionByTag(kCodeCountdownTag);
                    // The extra round restores the caption. With a start of 3 the four ticks, one
                    // second apart, show (3), (2), (1) and then the normal text. When the action
                    // ends, its tag is gone from the button and a new code can be requested.
                    auto* countdown = eng::Repeat::create(
                        eng::Sequence::create({eng::DelayTime::create(1.f), eng::CallFunc::create(tick)}),
                        kCountdownSeconds + 1);
                    countdown->setTag(kCodeCountdownTag);
                    button->runAction(countdown);
                }
            }
            button->release();
        });
}

// Sends the request of one of the four code-confirmed panels. An out-of-range type yields an empty
// form above the array access, so kPanels[type] is reached with a valid index.
void AccountSystemUi::sendPanelRequest(int type) {
    Form input = tryGetUserInputInfo(type);
    if (input.empty()) return;
    const char* lockKey = kPanels[type];
    lock(lockKey, "", panelOf(type));
    auto* protocol = AccountSystemProtocol::GetInstance();
    std::weak_ptr<bool> alive = m_alive;
    auto done = [this, alive, type, lockKey](bool ok, const Form& answer) {
        // Comes before the check for a living dialog, so the lock is lifted even when the dialog
        // was closed meanwhile.
        unlock(lockKey);
        if (alive.expired() || !processProtocolResponse(ok, answer)) return;
        const std::string title = lobby::gameText("alert_title");
        // Captures nothing, because the message box may be confirmed after the dialog is gone.
        auto logout = [](int) { SM::LinkUi::get().logout(); };
        switch (type) {
            case kRegister:
                lobby::toastKey("accountsystem_register_success");
                // Takes the login lock itself; the register lock has been lifted by now, so the
                // two do not overlap.
                onUserLogin(true);
                break;
            case kBinding:
                MsgBoxUI::showCommonMessage(lobby::gameText("accountsystem_bindacc_success"), title, logout);
                break;
            case kSetPwd:
                // In the hall a user is logged in and is logged out after confirming the message;
                // elsewhere the dialog just goes back to the login panel.
                if (inHall()) {
                    MsgBoxUI::showCommonMessage(lobby::gameText("accountsystem_setpwd_success"), title,
                                                logout);
                } else {
                    lobby::toastKey("accountsystem_setpwd_success");
                    updateUiType(kLogin);
                }
                break;
            case kResetPwd:
                lobby::toastKey("accountsystem_resetpwd_success");
                updateUiType(kLogin);
                break;
            default:
                break;
        }
    };
    const std::string account = input["account"], password = input["password"], code = input["code"];
    switch (type) {
        case kRegister:
            protocol->SendRegisterAccountMessage(account, password, code, done);
            break;
        case kBinding:
            protocol->SendBindAccountMessage(account, password, code, done);
            break;
        case kSetPwd:
            protocol->SendSetPwdMessage(false, account, password, code, done);
            break;
        case kResetPwd:
            protocol->SendSetPwdMessage(true, account, password, code, done);
            break;
        default:
            break;
    }
}

// ---- saved accounts ----

void AccountSystemUi::loadUserData() {
    m_accountList.clear();
    auto& settings = eng::UserDefault::getInstance();
    for (const std::string& piece : StringHelper::Split(settings.getStringForKey(kAccountsKey, ""), ";")) {
        std::vector<std::string> parts = StringHelper::Split(piece, "#");
        if (parts.size() != 2) continue;
        m_accountList.push_back({parts[0], parts[1]});
    }
    m_lastLoginAccount = settings.getStringForKey(kLastLoginKey, "");
}

void AccountSystemUi::saveUserData(const std::string& account, const std::string& passwordHash) {
    auto* box = NodeHelper::find<eng::ui::CheckBox>(m_content, "CheckBox_remember");
    const bool remember = box ? box->isSelected() : true;
    auto& settings = eng::UserDefault::getInstance();
    settings.setBoolForKey(kSaveAccountKey, remember);
    settings.setStringForKey(kLastLoginKey, account);
    m_lastLoginAccount = account;
    // With remembering off the account name is still saved, but with an empty password, which also
    // wipes one stored earlier.
    const std::string stored = remember ? encodePassword(account, passwordHash) : "";
    // Removing the old entry before inserting at the front keeps each account once and the latest
    // login first. With A, B, C saved, a login of C gives C, A, B.
    for (auto it = m_accountList.begin(); it != m_accountList.end();) {
        it = it->account == account ? m_accountList.erase(it) : it + 1;
    }
    m_accountList.insert(m_accountList.begin(), {account, stored});
    std::string text;
    // Works because Base64 text contains neither "#" nor ";", so the enciphered part cannot be
    // mistaken for a separator.
    for (const AccountInfo& info : m_accountList) text += info.account + "#" + info.password + ";";
    settings.setStringForKey(kAccountsKey, text);
    settings.flush();
}

std::string AccountSystemUi::getAccountPassword(const std::string& account) const {
    for (const AccountInfo& info : m_accountList)
        if (info.account == account) return info.password;
    return "";
}

bool AccountSystemUi::isSaveAccountPassword() {
    return eng::UserDefault::getInstance().getBoolForKey(kSaveAccountKey, true);
}

// The key depends on the account name, so a stored password can be deciphered only together with
// the account it was saved for.
std::string AccountSystemUi::getEncodeKey(const std::string& account) {
    const std::string source = account.empty() ? kEmptyAccountFiller : account;
    unsigned char digest[16];
    char hex[33] = {};
    FileHelper::CalcMd5Capital(source.data(), static_cast<unsigned long>(source.size()), digest, hex);
    return std::string(hex, 32);
}

// The prefix marks the content as a hash; rememberedHash relies on it to tell such entries from
// older ones that hold the password itself.
std::string AccountSystemUi::encodePassword(const std::string& account, const std::string& passwordHash) {
    if (passwordHash.empty()) return "";
    const std::string key = getEncodeKey(account);
    std::vector<char> cipher = TC_Tea::encrypt(key.data(), passwordHash.data(), passwordHash.size());
    return kHashPrefix +
           CHttpHelper::Base64Encode(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
}

std::string AccountSystemUi::decodePassword(const std::string& account, const std::string& stored) {
    if (stored.empty()) return "";
    // The 3 must equal the length of kHashPrefix; changing the prefix means changing it here too.
    // Entries without the prefix are decoded whole.
    const std::string body = stored.rfind(kHashPrefix, 0) == 0 ? stored.substr(3) : stored;
    std::vector<char> bytes = CHttpHelper::Base64Decode(body, false);
    if (bytes.empty()) return "";
    const std::string key = getEncodeKey(account);
    std::vector<char> plain = TC_Tea::decrypt(key.data(), bytes.data(), bytes.size());
    std::string text(plain.begin(), plain.end());
    // Cuts at the first zero byte, dropping anything after the text; without one, find returns
    // npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

std::string AccountSystemUi::rememberedHash(const std::string& account) const {
    const std::string stored = getAccountPassword(account);
    const std::string plain = decodePassword(account, stored);
    if (plain.empty()) return "";
    // Older entries hold the password itself; the login sends its hash (and the next save stores it).
    return stored.rfind(kHashPrefix, 0) == 0 ? plain : AccountSystemProtocol::GetAccountPassword(plain);
}

// Puts the account into the login and set-password panels, closes the list and shows the mask if a
// password is stored. An account without one gets an empty password field, so the mask of the
// previous account cannot linger.
void AccountSystemUi::onSelectAccount(const std::string& account) {
    setInputEditText("..Panel_setpwd/..Panel_account", account);
    setInputEditText("..Panel_login/..Panel_account", account);
    if (eng::Node* list = NodeHelper::GetChildByNameRecursion(m_content, "Panel_closelist"))
        list->setVisible(false);
    setInputEditText("..Panel_login/..Panel_password",
                     getAccountPassword(account).empty() ? "" : PASSWORD_MASK);
}

void AccountSystemUi::textFieldEvent(eng::Ref* sender, eng::ui::TextField::EventType event) {
    auto* textField = dynamic_cast<eng::ui::TextField*>(sender);
    if (!textField) return;
    const bool edit = event == eng::ui::TextField::EventType::INSERT_TEXT ||
                      event == eng::ui::TextField::EventType::DELETE_BACKWARD;
    if (!edit) return;
    if (textField->getTag() == kAccountFieldTag) {
        // Each edit looks the typed account up again: the mask appears once the text equals a
        // remembered account and disappears with the next change.
        onSelectAccount(textField->getString());
    } else if (textField->getTag() == kPasswordFieldTag &&
               event == eng::ui::TextField::EventType::DELETE_BACKWARD) {
        // One backspace empties the whole field, because a partly deleted mask would no longer
        // equal PASSWORD_MASK and would be sent as a typed password.
        textField->setString("");
    }
}
