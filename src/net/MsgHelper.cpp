#include "net/MsgHelper.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "core/DeviceManager.h"
#include "core/JniHelper.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "core/TC_Tea.h"
#include "core/TalkingDataHelper.h"
#include "net/LinkUi.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {
constexpr unsigned kEncodeRoom = 65536;
uint32_t g_sequence = 0;
std::atomic<char> g_sessionFiller{MsgHelper::kDefaultSessionKeyFiller};
MsgHelper::AuthFactsSource g_authFacts;

template <class TextField>
void copyText(TextField& field, const std::string& text) {
    StringHelper::CapLongStrCpy(field.data, field.len, text.c_str(), static_cast<int>(TextField::kCapacity));
}
}  // namespace

char MsgHelper::messageEncryptKey[MsgHelper::kKeySize] = {'0', '0', '0', '0', '0', '0', '0', '0',
                                                          '0', '0', '0', '0', '0', '0', '0', '0'};
uint8_t MsgHelper::s_needUpdateGame = 1;
uint32_t MsgHelper::s_connectDelayTime = 0;

void MsgHelper::BuildMessageEncryptKey(std::string_view sessionId) {
    if (sessionId.empty()) {
        std::memset(messageEncryptKey, g_sessionFiller.load(), kKeySize);
        return;
    }
    std::string text(sessionId);
    const size_t times = kKeySize / sessionId.size();
    for (size_t i = 0; i < times; ++i) text.append(sessionId);
    std::memcpy(messageEncryptKey, text.data(), kKeySize);
}

void MsgHelper::setSessionKeyFiller(char filler) {
    g_sessionFiller.store(filler);
}

char MsgHelper::getSessionKeyFiller() {
    return g_sessionFiller.load();
}

void MsgHelper::SendProcMsg(CSProto::packc& packet, int tag) {
    TalkingDataHelper::getInstance()->reportCustomEvent("SendAloginMsg", {});
    packet.seq = g_sequence++;
    static std::vector<char> buffer(kEncodeRoom);
    unsigned int length = kEncodeRoom;
    try {
        packet.Encode(buffer.data(), length);
    } catch (const CSProto_Invalid& e) {
        Log::log(Log::kError, "[MsgHelper] %s", e.what());
        return;
    }
    if (length > kMaxPlainPacket) {
        SM::LinkUi::get().toast(SM::linkText("msg_pool_overflow"));
        return;
    }
    KConnectProto::packc proc;
    proc.cmd = KConnectProto::WX_CMD_PROC;
    auto& body = proc.Body<KConnectProto::WX_CMD_PROCCS>();
    body.flags = 1;
    std::vector<char> sealed = TC_Tea::encrypt(messageEncryptKey, buffer.data(), length);
    StringHelper::BinaryCharArrayCpy(body.payload.data, static_cast<unsigned short>(sizeof body.payload.data),
                                     body.payload.len, sealed.data(),
                                     static_cast<unsigned short>(sealed.size()));
    MsgDispatcher::getInstance()->sendMsg(proc, tag);
}

void MsgHelper::setAuthFactsSource(AuthFactsSource source) {
    g_authFacts = std::move(source);
}

void MsgHelper::InitAuthMsg(KConnectProto::packc& packet) {
    // The login plug-in's external-account channel is not part of this build; it reports 0.
    TalkingDataHelper::getInstance()->reportCustomEvent("SendAuthMsg", {{"ExternalLogin", "0"}});
    AuthFacts facts = g_authFacts ? g_authFacts() : AuthFacts{};
    packet.cmd = KConnectProto::WX_CMD_NEW_UNIAUTH;
    auto& body = packet.Body<KConnectProto::WX_CMD_NEW_UNIAUTHCS>();
    body.channel = facts.channel;
    copyText(body.account, facts.account);
    copyText(body.deviceId, DM::DeviceManager::getInstance()->getDeviceUniqueId());
    copyText(body.token, facts.token);
}

void MsgHelper::SendLoginMsg() {
    CSProto::packc packet;
    packet.cmd = 200;
    auto& body = packet.Body<CSProto::CMD_ALOGINCS>();
    DM::DeviceManager* device = DM::DeviceManager::getInstance();
    body.byte1 = 1;
    copyText(body.deviceId, device->getDeviceUniqueId());
    copyText(body.deviceName, device->getDeviceName());
    body.appVersion = device->getAppVersionCode();
    copyText(body.channel, device->getChannelId());
    body.updateFlag = s_needUpdateGame;
    body.carrier = 0;  // the purchase flow's carrier checks are not part of this build
    body.payType = device->getPayType();
    copyText(body.pushToken, "pc" + getXGTokenJNI());
    SendProcMsg(packet, 9999);
}

uint32_t MsgHelper::PingStamp(int64_t nowMillis) {
    const uint64_t seconds = static_cast<uint64_t>(nowMillis / 1000);
    const uint32_t ms = static_cast<uint32_t>(static_cast<uint32_t>(seconds * 1000) % 10000000u);
    return ms + static_cast<uint32_t>(nowMillis % 1000);
}

void MsgHelper::SendPingMsg(int64_t nowMillis) {
    CSProto::packc packet;
    packet.cmd = 202;
    auto& body = packet.Body<CSProto::CMD_PINGCS>();
    body.stamp = PingStamp(nowMillis);
    body.lastDelay = s_connectDelayTime;
    SendProcMsg(packet, -1);
}

void MsgHelper::SendBetOnLottery(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                                 uint32_t roundIndex) {
    CSProto::packc packet;
    packet.cmd = 600;
    auto& body = packet.Body<CSProto::CMD_LOTTERY_BET_ONCS>();
    body.betUnit = betUnit;
    body.bets.count = static_cast<uint16_t>(count < 0 ? 0 : count);
    for (int i = 0; i < count && i < static_cast<int>(decltype(body.bets)::kCapacity); ++i) {
        body.bets.items[i].type = static_cast<uint8_t>(areaIds[i] & 0xFF);
        body.bets.items[i].value = amounts[i];
    }
    body.roundId = roundIndex;
    SendProcMsg(packet, -1);
    TalkingDataHelper::getInstance()->login();
}

void MsgHelper::SendSXUnion(const std::string& text, const std::string& account, const std::string& digest) {
    CSProto::packc packet;
    packet.cmd = 1611;
    auto& body = packet.Body<CSProto::CMD_SHANXI_POINTS_EXCHANGECS>();
    copyText(body.dialogText, text);
    copyText(body.account, account);
    copyText(body.passwordDigest, digest);
    SendProcMsg(packet, -1);
}

void MsgHelper::SendTaskQueryPageMsg(int16_t page) {
    CSProto::packc packet;
    packet.cmd = 500;
    packet.Body<CSProto::CMD_TASK_LISTCS>().page = page;
    SendProcMsg(packet, -1);
}

void MsgHelper::SendGetTaskAwardMsg(int16_t taskId) {
    CSProto::packc packet;
    packet.cmd = 501;
    packet.Body<CSProto::CMD_GET_TASK_AWARDCS>().taskId = taskId;
    SendProcMsg(packet, -1);
}

uint32_t MsgHelper::getSequence() {
    return g_sequence;
}

void MsgHelper::resetForTest() {
    g_sequence = 0;
    g_authFacts = nullptr;
    s_needUpdateGame = 1;
    s_connectDelayTime = 0;
    BuildMessageEncryptKey({});
}
