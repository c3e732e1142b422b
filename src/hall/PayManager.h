// The purchase flow: the one object through which the player buys goods with real money. A goods
// is paid through a chosen pay plug-in (directly or through a chooser), an order asked of the game
// server (1601), paid through the channel the server names (a plug-in, a web page or the browser,
// or the prepaid-card form), reported back to the server (1602), and reconciled with the server's
// charge notice (910) so that analytics hears of each charge success exactly once. The coins are
// credited by the server; the payment-success dialog is opened by the app-wide message handling.
// Render thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/GoodsManager.h"
#include "engine/EventDispatcher.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"

class PayManager {
public:
    using OrderRecord = std::map<std::string, std::string>;
    using PayEndCallback = std::function<void(int, const std::string&, const std::string&, const std::string&,
                                              const std::string&, const std::string&, const std::string&)>;

    // The codes a selling screen stamps before the next order ("001" to "011").
    static const char* const ChannleCode[11];
    static constexpr int kAppStorePlatform = 156;
    static constexpr int kLockMs = 10000;
    static constexpr int kChooserZOrder = 103;
    static constexpr int kWebPageZOrder = 111;
    static constexpr int kDownloadZOrder = 108;
    static constexpr int kDownloadTag = 256;
    static constexpr std::size_t kMaxPendingOrders = 200;

    static PayManager* getInstance();
    ~PayManager();

    void setChannelCode(const char* code) { m_channelCode = code ? code : ""; }
    const std::string& getChannelCode() const { return m_channelCode; }
    void setNeedPayChannel(bool need) { m_needPayChannel = need; }
    bool getNeedPayChannel() const { return m_needPayChannel; }

    void pay(const GoodsManager::GoodsInfo& goods);
    void pay(int goodsId, const char* pluginName);
    void paySure(int goodsId, const char* pluginName) { pay(goodsId, pluginName); }
    // The full package through the one package-install path: installed when its digest is the
    // announced one, else its address opens in the browser.
    void payApkUpdate(std::string url);
    // Removes the package download's progress dialog from the running scene.
    static void closeDownloadProgress();

    void onGetPayOrder(const KConnectProto::packs& gateway, const CSProto::packs& game);
    void channelPay(OrderRecord& order);
    void onPayEnd(int resCode, int chargePlatform, const char* payCode, int goodsId, const char* outerOrderId,
                  const char* innerOrderId);
    void setPayEndCallback(PayEndCallback callback) { m_payEndCallback = std::move(callback); }
    int verifyIapByLocal();

    bool isChinaMobile() const;
    bool isChinaUnicom() const;
    bool isChinaTelecom() const;
    int getOperaterType() const;

    // The order record built from a 1601 answer (the goods looked up by its id).
    static OrderRecord buildOrderRecord(const CSProto::CMD_PAYCENTER_GEN_ORDERSC& answer);
    // The last order record handed to a paying channel (the prepaid answer reads it).
    const OrderRecord& getLastOrder() const { return m_lastOrder; }
    const std::vector<std::string>& getSuccOrderIds() const { return m_succOrderIds; }
    const std::vector<std::string>& getRequestOrderIds() const { return m_requestOrderIds; }

    // The prepaid-card form sent its card for this order: the next 1604 answer ends it. A form
    // closed unsent leaves nothing waiting.
    void prepaidCardSent(const OrderRecord& order);

    // Tests: forgets the orders and the codes, and registers the observers again.
    void resetForTest();

private:
    PayManager();
    void registerObservers();
    void onChargeSucc(const CSProto::CMD_NOTIFY_CHARGESUCCSC& notice);
    void onPrepaidAnswer(const CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYSC& answer);
    void openChooser(eng::Node* chooser, int goodsId, int animType);
    // The package-download progress over the running scene.
    static void showDownloadProgress();
    static void remember(std::vector<std::string>& list, const std::string& orderId);

    std::string m_channelCode;
    bool m_needPayChannel = true;
    PayEndCallback m_payEndCallback;
    std::vector<std::string> m_succOrderIds;
    std::vector<std::string> m_requestOrderIds;
    OrderRecord m_lastOrder;
    // The prepaid order whose card was sent, waiting for its 1604 answer (empty when none).
    OrderRecord m_pendingPrepaidOrder;
    eng::ListenerId m_authListener = eng::kNoListener;
    MsgDispatcher::Callback m_onOrder;
    MsgDispatcher::Callback m_onCharged;
    MsgDispatcher::Callback m_onPrepaid;
    MsgDispatcher::Callback m_onReceipt;
};
