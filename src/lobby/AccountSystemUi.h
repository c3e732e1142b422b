// The account dialog: on the start screen of a build without a login plug-in it is the login screen
// (phone number and password, guest, registration with an SMS code, a forgotten password); from the
// hall it binds a phone number or sets a password. It checks what the player typed, sends the
// account-system requests, shows their answers and runs the SMS-code countdown. It remembers every
// phone account that logged in on the device, newest first, and, while the remember box is ticked,
// the account's password hash enciphered under a key derived from the account name; a remembered
// account's password field shows a mask and the stored hash is sent in its place.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/TextField.h"
#include "ui/UIBase.h"

class AccountSystemUi : public UIBase {
public:
    enum UiType { kLogin = 0, kRegister = 1, kBinding = 2, kSetPwd = 3, kResetPwd = 4 };
    struct AccountInfo {
        std::string account;
        std::string password;  // the stored form, "" when none is remembered
    };
    using Form = std::map<std::string, std::string>;

    static constexpr int kTag = 143;
    static constexpr int kZOrder = 107;
    static constexpr int kCodeCountdownTag = 15425425;
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kAccountFieldTag = 87242215;
    static constexpr int kPasswordFieldTag = 87285415;
    static constexpr int kRequestLockMs = 20000;
    static constexpr const char* PASSWORD_MASK = "********************";
    static constexpr const char* kAccountsKey = "AccountSystem_accounts";
    static constexpr const char* kLastLoginKey = "AccountSystem_lastlongin";
    static constexpr const char* kSaveAccountKey = "AccountSystem_saveaccount";
    // Stored passwords of this form hold the password hash the login sends; older ones the password.
    static constexpr const char* kHashPrefix = "h1:";

    static AccountSystemUi* create();
    // On the running scene (or the given scene): the dialog under tag 143 (made when missing), opened
    // on the given panel.
    static AccountSystemUi* ShowAccountUi(UiType type, const std::string& account,
                                          eng::Node* scene = nullptr);

    bool init() override;
    std::string getDescription() const override { return "AccountSystemUi"; }
    void open() override;
    // From the register and reset panels (and the set-password panel outside the hall) back to the
    // login panel; otherwise the dialog removes itself.
    void close() override;

    void updateUiType(int type);
    int getUiType() const { return m_uiType; }

    // ---- input ----
    bool checkPhoneNumber(const std::string& text, bool toast);
    bool checkPassword(const std::string& text);
    Form tryGetUserInputInfo(int type);
    bool processProtocolResponse(bool ok, const Form& answer);
    void onUserLogin(bool fromRegister);
    void onGuestLogin();
    std::string getInputEditText(const std::string& path);
    void setInputEditText(const std::string& path, const std::string& text);
    void requestSmsCode(eng::ui::Widget* button, const std::string& opreason);
    void sendPanelRequest(int type);

    // ---- saved accounts ----
    void loadUserData();
    void saveUserData(const std::string& account, const std::string& passwordHash);
    std::vector<AccountInfo> getAccountList() const { return m_accountList; }
    std::string getAccountPassword(const std::string& account) const;
    static bool isSaveAccountPassword();
    static std::string getEncodeKey(const std::string& account);
    static std::string encodePassword(const std::string& account, const std::string& password);
    static std::string decodePassword(const std::string& account, const std::string& stored);
    // The hash a remembered account logs in with ("" when none is remembered or it is damaged).
    std::string rememberedHash(const std::string& account) const;
    void onSelectAccount(const std::string& account);
    void textFieldEvent(eng::Ref* sender, eng::ui::TextField::EventType event);
    const std::string& getLastLoginAccount() const { return m_lastLoginAccount; }

    eng::ui::Widget* getContent() const { return m_content; }

private:
    void initUI();
    void initBtns();
    void fillAccountList();
    void onTouch(const std::string& path, std::function<void(eng::ui::Widget*)> action);
    eng::ui::TextField* field(const std::string& path);
    eng::Node* panelOf(int type) const;

    eng::ui::Widget* m_content = nullptr;
    int m_uiType = kLogin;
    std::vector<AccountInfo> m_accountList;
    std::string m_lastLoginAccount;
    Form m_inputInfo;
    // Cleared when the dialog goes, so late answers find it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~AccountSystemUi() override;
};
