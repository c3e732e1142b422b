#include "games/table/ExchangeUi.h"

#include "net/MsgHelper.h"
#include "ui/LoadingUI.h"

namespace {
constexpr const char* kSaleHistoryLock = "sendGetSaleHisMessage";
constexpr const char* kBuyLogLock = "sendQueryBuyLogMessage";
constexpr const char* kDoBuyLock = "sendDoBuyMessage";
}  // namespace

ExchangeUi* ExchangeUi::create() {
    return eng::createRef<ExchangeUi>();
}

bool ExchangeUi::init() {
    if (!Layer::init()) return false;
    setName("ExchangeUi");
    return true;
}

void ExchangeUi::sendGetSaleHisMessage() {
    LoadingUI::GetInstance()->lock(kSaleHistoryLock, "", kLockMs);
    MsgHelper::SendItemStoreSaleHistory();
}

void ExchangeUi::sendQueryBuyLogMessage() {
    LoadingUI::GetInstance()->lock(kBuyLogLock, "", kLockMs);
    MsgHelper::SendItemStoreBuyLog();
}

void ExchangeUi::sendDoBuyMessage(int goodsId, int count, const std::string& contact) {
    LoadingUI::GetInstance()->lock(kDoBuyLock, "", kLockMs);
    MsgHelper::SendItemStoreDoBuy(goodsId, count, contact);
}
