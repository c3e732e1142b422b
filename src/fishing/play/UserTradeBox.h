// The exchange of platform coins ("plat_coin", shown as beans) for bullets: three packs or a typed
// amount rounded down to a whole step; and the prize panel offering more games, whose OK leaves the
// fishing game for the hall's first scene.
#pragma once

#include <string>

#include "engine/Scene.h"
#include "engine/ui/EditBox.h"
#include "fishing/ui/UiPanels.h"

namespace eng {
class Label;
class Sprite;
namespace ui {
class Widget;
}
}  // namespace eng

class UserTradeBox : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    ENG_CREATE_FUNC(UserTradeBox)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void Buy();
    void Back();
    void menuBuyCallback() { Buy(); }
    void menuBackCallback() { Back(); }
    void menuG100Callback() { buyPack(0); }
    void menuG500Callback() { buyPack(1); }
    void menuG1000Callback() { buyPack(2); }
    void ChangNumber();
    void ChangPlatCoin();
    void editBoxEditingDidBegin(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::ui::EditBox*) override {}

    // The typed text as the box keeps it: above the step it is rounded down to a whole step.
    static std::string roundedText(const std::string& text, unsigned long long step);
    // Beans as shown: above 10000000 in ten-thousands (with the mark), else as they are.
    static std::string beansText(long long beans, bool* inTenThousands = nullptr);

    eng::ui::EditBox* amountBox() const { return m_amountBox; }
    eng::Label* beansLabel() const { return m_beansLabel; }
    eng::Sprite* tenThousandMark() const { return m_tenThousand; }

    static constexpr int kStep = 100;

private:
    void buyPack(int index);
    static double platCoins();

    eng::ui::EditBox* m_amountBox = nullptr;
    int m_amount = 0;
    eng::Label* m_beansLabel = nullptr;
    eng::Sprite* m_tenThousand = nullptr;
    fishing_ui::PanelDimmer m_dimmer{false};
};

class UiPrizePanel {
public:
    explicit UiPrizePanel(eng::Node* node);
    ~UiPrizePanel() = default;
    void showUi(bool visible);
    void onTouch(eng::Ref* sender, int event);
    eng::Node* node() const { return m_node; }

private:
    eng::Node* m_node = nullptr;
    eng::ui::Widget* m_ok = nullptr;
    eng::ui::Widget* m_close = nullptr;
};
