// Binding a mobile number to the game account through the game server: ask for an SMS code, type
// it (or take it from a received SMS), confirm; show the bound number and unbind it; and, when the
// number belongs to another account, move it over to this one. Five views, each a set of
// sub-panels of "Panel_subs" chosen by tag; the server's answers move between them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/EventDispatcher.h"
#include "net/MsgDispatcher.h"
#include "ui/UIBase.h"

namespace eng::ui {
class TextField;
}

class FieldMirror;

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
    // The typed number's and code's measuring texts (in their panels) and cursors (in the fields).
    static constexpr int kPhoneMirrorTag = 2, kCodeMirrorTag = 3, kPhoneCursorTag = 4, kCodeCursorTag = 5;
    static constexpr float kCursorGap = 4.f;
    // The dialog lifts above the keyboard while the code is typed.
    static constexpr int kLiftTag = 32;
    static constexpr float kKeyboardGap = 8.f;
    static constexpr float kLiftSecondsPerPoint = 0.0005f;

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
    FieldMirror* getPhoneMirror() const { return m_phoneMirror.get(); }
    FieldMirror* getCodeMirror() const { return m_codeMirror.get(); }
    const eng::Vec2& getRestPosition() const { return m_restPos; }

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
    // Moves the dialog so that the code field sits at that world height (never below its rest).
    void liftFor(float height);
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
    eng::ListenerId m_imeListener = eng::kNoListener;
    std::shared_ptr<FieldMirror> m_phoneMirror, m_codeMirror;
    eng::Vec2 m_restPos;
    bool m_restKnown = false;
    MsgDispatcher::Callback m_onVerify, m_onBind, m_onReplace, m_onUnbind, m_onFail, m_onAsked;
};
