// The partner points-exchange form: an account name field and a password field (shown as dots)
// that keep the form above the keyboard while typed in, and a confirm button that sends the
// partner-side id, the account and the uppercase MD5 of the password (1611); the password itself
// never leaves the form. A granted answer (result 0) removes the form and closes the dialog it was
// opened in. Nothing in the system opens it.
#pragma once

#include <string>

#include "hall/HallRewardDialog.h"
#include "hall/KeyboardField.h"

namespace eng::ui {
class TextField;
}

class SXScoreUnion : public HallRewardDialog {
public:
    static SXScoreUnion* create(const std::string& id);
    SXScoreUnion();
    using HallRewardDialog::init;
    bool init(const std::string& id);
    bool init() override;
    std::string getDescription() const override { return "SXScoreUnion"; }
    void close() override;

    // What the confirm button does.
    void onConfirm();
    void onExchangeResult(int result);
    eng::ui::TextField* getNameField() const { return m_name; }
    eng::ui::TextField* getPasswordField() const { return m_password; }
    const std::string& getId() const { return m_id; }

private:
    void initUI();
    void initInputText();
    void initBtns();
    void initMsg();
    eng::ui::TextField* makeField(const char* panel, const char* field, const char* display, const char* cell,
                                  const char* cursor, const char* placeholderKey, bool password);
    void refreshShown(eng::ui::TextField* field);

    std::string m_id;
    eng::ui::TextField* m_name = nullptr;
    eng::ui::TextField* m_password = nullptr;
    KeyboardField m_keyboard;
};

// A goods cell widget with a title, a content, a price and a pay button whose callback gets the
// cell. Nothing in the system uses it.
class PayCell : public eng::ui::Layout {
public:
    static PayCell* create();
    bool init() override;
    std::string getDescription() const override { return "PayCell"; }
    void initUI();
    void setTitle(const std::string& text);
    void setContent(const std::string& text);
    void setPrice(const std::string& text);
    void setPrice(int value);
    void setCallback(std::function<void(PayCell*)> fn) { m_callback = std::move(fn); }
    PayCell* cloneCell() const;

protected:
    eng::ui::Widget* createCloneInstance() const override;
    void copySpecialProperties(const eng::ui::Widget* model) override;

private:
    eng::Node* m_title = nullptr;
    eng::Node* m_content = nullptr;
    eng::Node* m_price = nullptr;
    std::string m_text;
    std::function<void(PayCell*)> m_callback;
};
