// The shop: the goods of the goods table as cells with title, content text, coin picture and price;
// a tap on a cell buys that goods through the purchase flow. The layout follows the build's UI type
// (types 1 to 3 one simple list of coin goods, any other a tab per goods group). Opening it stops
// later screens from stamping their pay-channel code over the one in force; closing it allows it
// again. Created anew for each opening.
#pragma once

#include "core/GoodsManager.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/UIBase.h"

namespace eng::ui {
class Widget;
}

class MallUI : public UIBase {
public:
    static constexpr long long kHideTabsBit = 0x400000000LL;
    static constexpr int kChargeCountAttribute = 22;
    static constexpr float kMinContentBackingWidth = 134;

    static MallUI* create();
    bool init() override;
    std::string getDescription() const override { return "MallUI"; }

    void open() override;
    void close() override;
    void isModalDialog(bool modal);
    void switchSubPanel(int tab);
    void updateCells();
    void setupGoodsCell(eng::ui::Widget* widget, const GoodsManager::GoodsInfo& goods);

    // The layout file of a build UI type.
    static const char* layoutFor(int uiType);
    // The shop's price text of a goods.
    static std::string priceText(const GoodsManager::GoodsInfo& goods);

private:
    void initUI();
    void initSubUI();
    void initData();
    void initMsg();
    bool tabbed() const { return m_uiType < 1 || m_uiType > 3; }

    int m_uiType = 0;
    eng::ui::Widget* m_template = nullptr;  // retained while the dialog lives
    MsgDispatcher::Callback m_onAttributes;

public:
    ~MallUI() override;
};
