// Stand-in for the partner points-exchange dialog until the hall services' own exists: an account
// field, a password field and a send button. Sending needs both fields: the account and the
// uppercase MD5 hex of the password go out with the text the dialog was made with; an empty field
// shows the toast "sxunion_ui_error1" instead. A successful answer (result 0) closes the dialog and
// the dialog it was opened from.
#pragma once

#include <string>

#include "engine/Scene.h"
#include "net/MsgDispatcher.h"

namespace eng::ui {
class Button;
class TextField;
}  // namespace eng::ui

class SXScoreUnion : public eng::Layer {
public:
    static SXScoreUnion* create(const std::string& text);
    using eng::Layer::init;
    bool init(const std::string& text);
    std::string getDescription() const override { return "SXScoreUnion"; }
    void onEnter() override;
    void onExit() override;

    // The dialog this one was opened from (closed with it on success); kept while this one lives.
    void setOpener(eng::Node* opener);
    // What the send button does.
    void onSend();
    void onExchangeResult(int result);

    eng::ui::TextField* getAccountField() const { return m_account; }
    eng::ui::TextField* getPasswordField() const { return m_password; }
    eng::ui::Button* getSendButton() const { return m_send; }
    const std::string& getText() const { return m_text; }

    ~SXScoreUnion() override;

private:
    std::string m_text;
    eng::Node* m_opener = nullptr;
    eng::ui::TextField* m_account = nullptr;
    eng::ui::TextField* m_password = nullptr;
    eng::ui::Button* m_send = nullptr;
    MsgDispatcher::Callback m_onResult;
};
