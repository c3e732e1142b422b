// Binding a mobile number to the game account through the game server: ask for an SMS code, type
// it (or take it from a received SMS), confirm; show the bound number and unbind it; and, when the
// number belongs to another account, move it over to this one. Five views, each a set of
// sub-panels of "Panel_subs" chosen by tag; the server's answers move between them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/EventDispatcher.h"
#include "net/MsgDispatcher.h"
#include "ui/UIBase.h"

namespace eng::ui {
class TextField;
}

class BindPhoneUI : public UIBase {
public:
    enum curShowStatus {
        kSendVerify = 0,
        kNormalConfirm = 1,
        kRelifeBind = 2,
        kPhoneBinded = 3,
        kConflictConfirm = 4
    };
    static constexpr const char* kLayout = "publish/BindMobileUi_1_new.csb";
    static constexpr int kCountdownTag = 11111111;
    static constexpr int kCodeFieldTag = 22222222;
    static constexpr float kCountdownStep = 0.5f;

    BindPhoneUI();
    ~BindPhoneUI() override;
    static BindPhoneUI* create();
    bool init() override;
    std::string getDescription() const override { return "BindPhoneUI"; }

    void initUI();
    void initMsg();
    void swichLayout(int status, bool rebuild);
    void closeAllSubsBut(int a, int b = -1);
    void stopActionCutDown();

    void setPhoneNumber(int64_t number) { m_phoneNumber = number; }
    int64_t getPhoneNumber() const { return m_phoneNumber; }
    int32_t getSmsCode() const { return m_smsCode; }
    bool isWaitingForSms() const { return m_waitingForSms; }
    int getShowStatus() const { return m_status; }
    time_t getCountdownEnd() const { return m_countdownEnd; }

    // Checked parses of what the player typed: false when the text is not a whole number that
    // fits the type.
    static bool parsePhone(const std::string& text, int64_t& out);
    static bool parseCode(const std::string& text, int32_t& out);

private:
    void initSendVerifyLayout(bool rebuild);
    void initNorConfirmLayout(bool rebuild);
    void initRelifeBindLayout(bool rebuild);
    void initPhoneBindedLayout(bool rebuild);
    void initConflictConfirmLayout(bool rebuild);
    void initInputText();
    void countdownStep();
    void onSendVerify();
    void onBinding();
    void onBindSucceeded(float toastY);
    void onCommandFailed(int command);
    eng::ui::TextField* phoneField() const;
    eng::ui::TextField* codeField() const;
    eng::Node* sub(const char* name) const;
    void setDeclaration(eng::Node* panel, const char* childName, const std::string& text);

    int m_status = kSendVerify;
    int64_t m_phoneNumber = 0;
    int32_t m_smsCode = 0;
    int64_t m_otherId = 0;
    uint8_t m_otherVip = 0;
    int64_t m_otherCoins = 0;
    std::string m_otherName;
    time_t m_countdownEnd = 0;
    bool m_waitingForSms = false;
    eng::ListenerId m_smsListener = eng::kNoListener;
    MsgDispatcher::Callback m_onVerify, m_onBind, m_onReplace, m_onUnbind, m_onFail, m_onAsked;
};
