#include "games/table/ExchangeUi.h"

#include "core/StringHelper.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "ui/LoadingUI.h"

namespace {
constexpr int kSaleHistory = 2100;
constexpr int kDoBuy = 2101;
constexpr int kBuyLog = 2102;
constexpr const char* kSaleHistoryLock = "sendGetSaleHisMessage";
constexpr const char* kBuyLogLock = "sendQueryBuyLogMessage";
constexpr const char* kDoBuyLock = "sendDoBuyMessage";

void sendBareHead(uint16_t cmd) {
    CSProto::packc packet;
    packet.cmd = cmd;
    MsgHelper::SendProcMsg(packet, -1);
}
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
    sendBareHead(kSaleHistory);
}

void ExchangeUi::sendQueryBuyLogMessage() {
    LoadingUI::GetInstance()->lock(kBuyLogLock, "", kLockMs);
    sendBareHead(kBuyLog);
}

void ExchangeUi::sendDoBuyMessage(int goodsId, int count, const std::string& contact) {
    LoadingUI::GetInstance()->lock(kDoBuyLock, "", kLockMs);
    CSProto::packc packet;
    packet.cmd = kDoBuy;
    auto& body = packet.Body<CSProto::CMD_ITEMSTORE_DOBUYCS>();
    body.goodsId = goodsId;
    body.count = count;
    StringHelper::CapLongStrCpy(body.contact.data, body.contact.len, contact.c_str(),
                                static_cast<int>(decltype(body.contact)::kCapacity));
    MsgHelper::SendProcMsg(packet, -1);
}
