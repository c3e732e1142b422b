// The exchange shop of the reel slot: spends gold leaf on the goods of the configuration table; the
// server keeps the stock, performs each purchase and records it, and the player enters a contact
// text with each order. A dialog opened from the reel slot's top menu, shown once the server's sale
// list has arrived with at least one entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "games/table/ReelSlotConfig.h"
#include "games/table/TableNodes.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/UIBase.h"

class ExchangeUi : public UIBase {
public:
    static constexpr int kLockMs = 10000;

    struct SaleLogInfo {
        int goodsId = 0;
        int count = 0;
        int time = 0;
        int state = 0;
        std::string contact;
    };

    static ExchangeUi* create();
    ~ExchangeUi() override;
    bool init() override;
    std::string getDescription() const override { return "ExchangeUi"; }

    // Asks for the sale list; the dialog opens with the answer.
    void open() override;

    // The sale history (2100) and the player's purchase log (2102), bare heads.
    void sendGetSaleHisMessage();
    void sendQueryBuyLogMessage();
    // A purchase (2101) of count of the goods, with the contact text.
    void sendDoBuyMessage(int goodsId, int count, const std::string& contact);

    void createGoodsCells();
    void updateGoodsCell(eng::Node* cell, const CReelSlotConfig::ExchangeGoodsInfo& goods);
    void updateGoodsInfo();
    void openGoodsInfoPanel(int goodsId);
    void openExchangeRecordPanel(const std::vector<SaleLogInfo>& records);

    void onSaleList(const CSProto::CMD_ITEMSTORE_GETSALEHISSC& msg);
    void onBuy(const CSProto::CMD_ITEMSTORE_DOBUYSC& msg);
    void onBuyLog(const CSProto::CMD_ITEMSTORE_QUERY_BUYLOGSC& msg);
    // The buy button of the details panel.
    void buy();

    eng::Node* findNode(const std::string& name) const;

private:
    void initUI();
    void initData();
    void initMsg();

    table::CallbackHolders m_callbacks;
};
