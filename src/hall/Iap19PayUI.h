// The prepaid-card form of the "19pay" channel: the player picks one of three card types, types the
// card number and password (each accepted only at its type's exact length) and confirms; the form
// sends them with the order's data to the game server and closes. The card texts never reach a log;
// the password field shows dots.
#pragma once

#include <map>
#include <string>

#include "hall/KeyboardField.h"
#include "ui/UIBase.h"

namespace eng::ui {
class TextField;
}

class Iap19PayUI : public UIBase {
public:
    static constexpr int kCardTypes = 3;
    // Where an emptied field's cursor stands.
    static constexpr float kCursorStartX = 4.f;

    static Iap19PayUI* create();
    Iap19PayUI();
    ~Iap19PayUI() override;
    bool init() override;
    std::string getDescription() const override { return "Iap19PayUI"; }

    void setPayInfo(std::map<std::string, std::string>& order);
    static int getMaxCardNoSizeByType(int type);
    static int getMaxCardPwdSizeByType(int type);
    int getCurrentSelectedCardType() const;
    void onCardTypeSelected(int type);
    void setAllCheckBoxState(bool state);
    void setEditPlaceHolder(eng::ui::TextField* field);
    void resetEditText(eng::ui::TextField* field);
    void open() override;
    void close() override;

    eng::ui::TextField* getCardNumberField() const { return m_cardNo; }
    eng::ui::TextField* getCardPasswordField() const { return m_cardPwd; }
    // Confirms as the button does (true when the request went out).
    bool confirm();

private:
    void initUI();
    void initInputText();
    void initBtns();
    eng::ui::TextField* createInputEdit(const char* layoutName, bool password);
    void refreshShownText(eng::ui::TextField* field);

    std::map<std::string, std::string> m_order;
    eng::ui::TextField* m_cardNo = nullptr;
    eng::ui::TextField* m_cardPwd = nullptr;
    // Keeps the form above the keyboard while a field is typed in.
    KeyboardField m_keyboard;
};
