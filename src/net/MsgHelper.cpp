/*
 * Builds the game's outgoing requests and sends them down one common path. Senders put a command
 * id and a typed body into a Request, whose send goes to SendProcMsg; that numbers the packet,
 * encodes it, checks its size, encrypts it with the session key and hands it to MsgDispatcher
 * inside a gateway packet. InitAuthMsg stands apart: it only fills a gateway packet owned by the
 * caller. The key, the sequence counter and the encode buffer are shared static state, so the key
 * has to be built from the session id before any packet that relies on it is sent.
 */
#include "net/MsgHelper.h"

#include <regex.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/DeviceManager.h"
#include "core/GameConfig.h"
#include "core/GoodsManager.h"
#include "core/JniHelper.h"
#include "core/Log.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "core/TC_Tea.h"
#include "core/TalkingDataHelper.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "net/LinkUi.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {
// Scratch room for encoding, not the limit on what may be sent: SendProcMsg compares the encoded
// length with kMaxPlainPacket for that.
constexpr unsigned kEncodeRoom = 65536;
constexpr const char* kDefaultGmAccessCode = "0000000";
// Number of the next packet. It is taken before encoding, so a packet that is then refused leaves
// a gap in the sequence. Being unsigned, it goes from 4294967295 back to 0.
uint32_t g_sequence = 0;
// Read only when BuildMessageEncryptKey gets an empty session id; storing a new filler leaves the
// key already built as it is.
std::atomic<char> g_sessionFiller{MsgHelper::kDefaultSessionKeyFiller};

// Works on any proto text field with data, len and kCapacity, and passes the field's own capacity
// as the limit, so senders need not know the sizes. The source goes in as a C string, so text
// after an embedded zero byte is not copied; binary data has to go through BinaryCharArrayCpy,
// which takes a length.
template <class TextField>
void copyText(TextField& field, const std::string& text) {
    StringHelper::CapLongStrCpy(field.data, field.len, text.c_str(), static_cast<int>(TextField::kCapacity));
}

// A packet of the command with its body zeroed (the constructor's work) and the given id.
struct Request {
    // The body type asked for in body() must be the one that belongs to this command id; nothing
    // here ties the two together, so change them as a pair.
    explicit Request(uint16_t cmd) { packet.cmd = cmd; }
    template <class Body>
    Body& body() {
        return packet.Body<Body>();
    }
    // The packet goes by reference, and SendProcMsg writes its sequence number into it.
    void send(int tag = -1) { MsgHelper::SendProcMsg(packet, tag); }
    CSProto::packc packet;
};

// Pair i is {low 8 bits of area id i, amount i}. A count above the list's capacity is kept as it
// is, so the encoder refuses the packet rather than sending part of the bets.
template <class BetList>
void fillBets(BetList& list, const int* areaIds, const long long* amounts, int count) {
    // A negative count becomes 0 and the loop below does not run. The loop also stops at the
    // list's capacity, so an oversized count never causes a write past the array.
    list.count = static_cast<uint16_t>(count < 0 ? 0 : count);
    for (int i = 0; i < count && i < static_cast<int>(BetList::kCapacity); ++i) {
        // Only the low byte of the area id is sent: 259 goes out as 3, so ids that differ by a
        // multiple of 256 look the same to the receiver.
        list.items[i].type = static_cast<uint8_t>(areaIds[i] & 0xFF);
        list.items[i].value = amounts[i];
    }
}

// Shared by the games whose bet body has betUnit, bets and roundIndex under these very names. A
// body that names them differently does not compile here, which is why SendBetOnLottery fills its
// own.
template <class Body>
void sendBets(uint16_t cmd, const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
              uint32_t roundIndex) {
    Request r(cmd);
    auto& body = r.body<Body>();
    body.betUnit = betUnit;
    fillBets(body.bets, areaIds, amounts, count);
    body.roundIndex = roundIndex;
    r.send();
    TalkingDataHelper::getInstance()->login();
}

// The key is looked up through SM::linkText; it is not the text shown to the player.
void toastText(const char* key) {
    SM::LinkUi::get().toast(SM::linkText(key));
}

// The moderator command of a chat line ("/gm " and at least one character after it), if any.
bool moderatorCommand(const std::string& text, std::string& command) {
    // The pattern has no anchor, so the command may start anywhere in the line and runs to its
    // end. For "/gm add 5" group 1 spans offsets 4 to 9, giving "add 5"; "hi /gm add 5" gives the
    // same command. "/gm " alone does not match, because (.+) needs a character.
    regex_t re;
    if (regcomp(&re, "/gm (.+)", REG_EXTENDED) != 0) return false;
    regmatch_t match[2];
    const bool found = regexec(&re, text.c_str(), 2, match, 0) == 0 && match[1].rm_so >= 0;
    if (found) command = text.substr(match[1].rm_so, match[1].rm_eo - match[1].rm_so);
    // Frees what regcomp allocated. The command is copied out before this, and the early return
    // above needs no free because nothing was compiled.
    regfree(&re);
    return found;
}

// The services are asked in this order and the first yes wins; 0 means none of them matched.
int carrierCode() {
    HallServices& hall = ServiceRegistry::get().hall;
    if (callService(hall.isChinaMobile)) return 1;
    if (callService(hall.isChinaUnicom)) return 2;
    if (callService(hall.isChinaTelecom)) return 3;
    return 0;
}

}  // namespace

// SendProcMsg reads the key at the moment of sending. A new key therefore applies from the next
// packet on, while packets already handed to the dispatcher stay sealed with the old one.
char MsgHelper::messageEncryptKey[MsgHelper::kKeySize] = {'0', '0', '0', '0', '0', '0', '0', '0',
                                                          '0', '0', '0', '0', '0', '0', '0', '0'};
// Goes out as updateFlag in each login packet.
uint8_t MsgHelper::s_needUpdateGame = 1;
// Wall-clock second of the last round index report, shared by all rooms. The starting 0 lets the
// first report through.
uint32_t MsgHelper::s_lastSyncErrRoundIdTime = 0;
// Sent as lastDelay with every ping; this code only reports it and clears it in resetForTest.
uint32_t MsgHelper::s_connectDelayTime = 0;

// ---- the common path ---------------------------------------------------------------------------

void MsgHelper::BuildMessageEncryptKey(std::string_view sessionId) {
    // Handled apart because the division below would otherwise divide by zero.
    if (sessionId.empty()) {
        std::memset(messageEncryptKey, g_sessionFiller.load(), kKeySize);
        return;
    }
    std::string text(sessionId);
    // One copy plus kKeySize / size more always comes to over kKeySize characters, so the memcpy
    // never reads past the text. With a 16-byte key and the id "abcde", 3 copies are appended,
    // giving 20 characters, and the key is "abcdeabcdeabcdea". An id longer than the key gets no
    // extra copy and only its first kKeySize characters count.
    const size_t times = kKeySize / sessionId.size();
    for (size_t i = 0; i < times; ++i) text.append(sessionId);
    std::memcpy(messageEncryptKey, text.data(), kKeySize);
}

// Takes effect at the next BuildMessageEncryptKey with an empty id, not at once.
void MsgHelper::setSessionKeyFiller(char filler) {
    g_sessionFiller.store(filler);
}

char MsgHelper::getSessionKeyFiller() {
    return g_sessionFiller.load();
}

namespace {
// A function-local static is constructed on first use, so the hook can be set or read even while
// other globals are still being initialised.
std::function<void(unsigned)>& sendTrace() {
    static std::function<void(unsigned)> hook;
    return hook;
}
}  // namespace

// Replaces the earlier hook; an empty function turns tracing off. The hook gets the command id
// after the packet has passed encoding and the size check, but before it is handed to the
// dispatcher.
void MsgHelper::setSendTrace(std::function<void(unsigned cmd)> trace) {
    sendTrace() = std::move(trace);
}

// The counter and the static buffer are shared without a lock, so calls must not overlap, whether
// from two threads or from within one another. Failures are not reported to the caller: a packet
// that cannot be encoded is logged and dropped, and one that is too long is dropped with a toast.
void MsgHelper::SendProcMsg(CSProto::packc& packet, int tag) {
    TalkingDataHelper::getInstance()->reportCustomEvent("SendAloginMsg", {});
    packet.seq = g_sequence++;
    static std::vector<char> buffer(kEncodeRoom);
    // Goes into Encode as the room available and comes out as the encoded size, which the size
    // check and the encryption below rely on.
    unsigned int length = kEncodeRoom;
    try {
        // The encoder throws for content it refuses, such as a list whose count is above its
        // capacity. This is where the senders that keep an oversized count on purpose have their
        // packet stopped.
        packet.Encode(buffer.data(), length);
    } catch (const CSProto_Invalid& e) {
        Log::log(Log::kError, "[MsgHelper] %s", e.what());
        return;
    }
    if (length > kMaxPlainPacket) {
        toastText("msg_pool_overflow");
        return;
    }
    // A login before the authentication is held as a mark and built again once the link is up:
    // it shows in the trace when it really goes out.
    const bool deferred =
        tag == SM::Connector::kTagLogin && !MsgDispatcher::getInstance()->getConnector().isAuthenticated();
    // The hook is tested first because calling an empty std::function throws.
    if (sendTrace() && !deferred) sendTrace()(packet.cmd);
    KConnectProto::packc proc;
    proc.cmd = KConnectProto::WX_CMD_PROC;
    auto& body = proc.Body<KConnectProto::WX_CMD_PROCCS>();
    body.flags = 1;
    // Only the first length bytes of the buffer belong to this packet; the rest may still hold
    // bytes of an earlier, longer one.
    std::vector<char> sealed = TC_Tea::encrypt(messageEncryptKey, buffer.data(), length);
    // A binary copy with an explicit length, since encrypted bytes may contain zeros that would
    // end a C string early.
    StringHelper::BinaryCharArrayCpy(body.payload.data, static_cast<unsigned short>(sizeof body.payload.data),
                                     body.payload.len, sealed.data(),
                                     static_cast<unsigned short>(sealed.size()));
    MsgDispatcher::getInstance()->sendMsg(proc, tag);
}

// For requests that consist of the command id alone. The temporary Request lives until the end of
// the full expression, so its packet stays valid throughout the send.
void MsgHelper::SendBareMsg(uint16_t cmd) {
    Request(cmd).send();
}

// Fills the packet without sending it. As a gateway packet it gets neither a sequence number nor
// encryption here, so it does not depend on the session key.
void MsgHelper::InitAuthMsg(KConnectProto::packc& packet) {
    const int external = PluginLoader::getInstance()->getExternalAccoutLoginAuthChannel();
    TalkingDataHelper::getInstance()->reportCustomEvent("SendAuthMsg",
                                                        {{"ExternalLogin", std::to_string(external)}});
    DataManager* player = DataManager::getInstance();
    packet.cmd = KConnectProto::WX_CMD_NEW_UNIAUTH;
    auto& body = packet.Body<KConnectProto::WX_CMD_NEW_UNIAUTHCS>();
    body.channel = player->getAuthChannel();
    copyText(body.account, player->getAuthAccount());
    copyText(body.deviceId, DM::DeviceManager::getInstance()->getDeviceUniqueId());
    copyText(body.token, player->getAuthToken());
}

// ---- link and session --------------------------------------------------------------------------

void MsgHelper::SendLoginMsg() {
    // Read afresh from the device and player data at every call, so a login repeated after a
    // reconnect carries the current values.
    Request r(200);
    auto& body = r.body<CSProto::CMD_ALOGINCS>();
    DM::DeviceManager* device = DM::DeviceManager::getInstance();
    body.byte1 = 1;
    copyText(body.deviceId, device->getDeviceUniqueId());
    const std::string& vivo = DataManager::getInstance()->getVivoAccount().first;
    const int payType = device->getPayType();
    // With pay type 2 and a known account, the account takes the place of the device name; with an
    // empty account the device name is still sent.
    copyText(body.deviceName, payType == 2 && !vivo.empty() ? vivo : device->getDeviceName());
    body.appVersion = device->getAppVersionCode();
    copyText(body.channel, device->getChannelId());
    body.updateFlag = s_needUpdateGame;
    body.carrier = static_cast<uint8_t>(carrierCode());
    // The fishing-only build reports its own code here. The device-name choice above uses the
    // device's real pay type, so the two must not be merged into one variable.
    body.payType = IsBuyuVersion ? kFishingOnlyBuildCode : payType;
    // The prefix is added even when there is no token, in which case the text is just "pc".
    copyText(body.pushToken, "pc" + getXGTokenJNI());
    // The one sender here with a tag of its own; the others leave it at -1. The tag is what
    // SendProcMsg compares with kTagLogin, and it travels on to the dispatcher.
    r.send(9999);
}

// Squeezes the time into a small wrapping stamp: whole seconds in milliseconds, cut to 32 bits,
// modulo 10000000, plus the millisecond part. For 1700000000123 the cut gives 3487918080, the
// modulo 7918080, and the result is 7918203. The cut comes before the modulo, so the stamp is not
// simply nowMillis % 10000000; whoever compares stamps must compute them through this function.
uint32_t MsgHelper::PingStamp(int64_t nowMillis) {
    const uint64_t seconds = static_cast<uint64_t>(nowMillis / 1000);
    const uint32_t ms = static_cast<uint32_t>(static_cast<uint32_t>(seconds * 1000) % 10000000u);
    return ms + static_cast<uint32_t>(nowMillis % 1000);
}

void MsgHelper::SendPingMsg(int64_t nowMillis) {
    Request r(202);
    auto& body = r.body<CSProto::CMD_PINGCS>();
    body.stamp = PingStamp(nowMillis);
    body.lastDelay = s_connectDelayTime;
    r.send();
}

void MsgHelper::SendWarpMsg(int16_t mapId, int16_t value, const std::string& text) {
    Request r(204);
    auto& body = r.body<CSProto::CMD_WARPCS>();
    body.mapId = mapId;
    body.value2 = value;
    copyText(body.text3, text);
    r.send();
}

void MsgHelper::SendWarpFinMsg(int16_t mapId) {
    Request r(111);
    r.body<CSProto::CMD_CLT_FIN_WRAPCS>().mapId = mapId;
    r.send();
}

void MsgHelper::SendGetFileMd5listMsg(const std::vector<std::string>& names) {
    Request r(103);
    auto& body = r.body<CSProto::CMD_GET_BIN_MD5LISTCS>();
    body.kind = 1;
    // More names than the list holds make the encoder refuse the packet (the caller keeps to 30).
    body.paths.count = static_cast<uint16_t>(names.size() > 0xFFFF ? 0xFFFF : names.size());
    // Filling stops at the capacity while the count keeps the larger number. The count itself is
    // capped at 65535, because a bare cast would turn 65537 names into 1, which the encoder would
    // accept.
    for (size_t i = 0; i < names.size() && i < decltype(body.paths)::kCapacity; ++i)
        copyText(body.paths.items[i].path, names[i]);
    r.send();
}

// Splits the names over as many packets as needed; an empty list sends nothing. If kNamesPerPacket
// were 10, 25 names would go out as 10, 10 and 5. The inner loop has no capacity check of its own,
// so kNamesPerPacket must not exceed the capacity of the paths list.
void MsgHelper::SendGetFileBinlistMsg(const std::vector<std::string>& names) {
    for (size_t first = 0; first < names.size(); first += kNamesPerPacket) {
        Request r(104);
        auto& body = r.body<CSProto::CMD_REQUEST_RESCS>();
        body.kind = 1;
        const size_t n = std::min(kNamesPerPacket, names.size() - first);
        body.paths.count = static_cast<uint16_t>(n);
        for (size_t i = 0; i < n; ++i) copyText(body.paths.items[i].path, names[first + i]);
        r.send();
    }
}

// Uses the same command as SendGetFileBinlistMsg, told apart by kind 3; the paths list stays empty
// from the zeroed body.
void MsgHelper::SendGetMd5listBinMsg() {
    Request r(104);
    r.body<CSProto::CMD_REQUEST_RESCS>().kind = 3;
    r.send();
}

void MsgHelper::SendGmMsg(const std::string& command, const std::string& accessCode) {
    Request r(105);
    auto& body = r.body<CSProto::CMD_GMCS>();
    copyText(body.command, command);
    copyText(body.accessCode, accessCode);
    r.send();
}

// The configured value wins; the built-in default serves only when the key is not set.
std::string MsgHelper::getGmAccessCode() {
    return GameConfig::getInstance()->getValue("gm_access_code", kDefaultGmAccessCode);
}

void MsgHelper::SendRoundIdErrMsg(int16_t room, int32_t roundIndex, uint8_t c, uint8_t d, uint8_t e,
                                  int32_t f, int32_t g) {
    GameConfig* config = GameConfig::getInstance();
    const int interval =
        config->hasKey("err_roundid_sync_second") ? config->getIntValue("err_roundid_sync_second", 10) : 10;
    const auto now = static_cast<uint32_t>(eng::Clock::wallSeconds());
    // Drops the report, without queuing it, when it comes too soon after the last one from any
    // room. With an interval of 10 and the last report at second 1000, second 1009 is dropped and
    // 1010 is sent. The subtraction is signed 64-bit, so a clock set back by 5 seconds gives -5
    // and counts as too soon, where unsigned arithmetic would give a huge number and let it
    // through.
    if (static_cast<int64_t>(now) - static_cast<int64_t>(s_lastSyncErrRoundIdTime) < interval) return;
    Request r(1302);
    auto& body = r.body<CSProto::CMD_NOTIFY_ROUNDINDEXERRCS>();
    body.room = room;
    body.roundIndex = roundIndex;
    body.timeByte = c;
    body.byte4 = d;
    body.byte5 = e;
    body.value6 = f;
    body.value7 = g;
    r.send();
    // Stamped only when a report goes out, so dropped calls do not stretch the waiting time.
    s_lastSyncErrRoundIdTime = now;
}

void MsgHelper::SendQuickStartMsg() {
    SendBareMsg(208);
}

// ---- player, chat, profile ------------------------------------------------------------------------

bool MsgHelper::SendChatMsg(uint8_t kind, uint8_t channel, const std::string& text) {
    // Returns true when the line was taken as a moderator command and not sent as chat, false when
    // it went out as chat. Callers can use this to decide whether the line belongs in the chat
    // view.
    std::string command;
    // Moderator commands only while moderator mode is on; otherwise the line is plain chat.
    if (DebugHelper::getInstance()->isGM() && moderatorCommand(text, command)) {
        SendGmMsg(command, getGmAccessCode());
        return true;
    }
    Request r(904);
    auto& body = r.body<CSProto::CMD_CHATCS>();
    body.channel = channel;
    copyText(body.text, text);
    body.tableLine = kind;
    r.send();
    return false;
}

// Sends with kind 0 and discards the result, so the caller cannot tell whether the line was taken
// as a command.
void MsgHelper::SendChatMsg(uint8_t channel, const std::string& text) {
    SendChatMsg(0, channel, text);
}

// Room chat is channel 2 and world chat is channel 1; only this one passes on whether the line was
// a command.
bool MsgHelper::SendRoomChatMsg(const std::string& text) {
    return SendChatMsg(0, 2, text);
}

void MsgHelper::SendWorldChatMsg(const std::string& text) {
    SendChatMsg(1, text);
}

// The command carries a list of properties; this fills a single entry, so the count has to be 1
// for the encoder to include it.
void MsgHelper::SendModifyGenderMsg(int gender) {
    Request r(920);
    auto& body = r.body<CSProto::CMD_MODIFY_SELFPROPCS>();
    body.props.count = 1;
    body.props.items[0].type = PROP_GENDER;
    body.props.items[0].value = gender;
    r.send();
}

// Each failed check shows its own toast and sends nothing. An unreadable file that yields no bytes
// is treated like an empty one.
void MsgHelper::SendUploadPortaitMsg(const std::string& path) {
    auto& files = eng::FileUtils::getInstance();
    if (!files.isFileExist(path)) {
        toastText("portait_file_notfound");
        return;
    }
    const std::string bytes = files.getDataFromFile(path);
    if (bytes.empty()) {
        toastText("portait_file_null");
        return;
    }
    if (bytes.size() > kMaxPortraitBytes) {
        toastText("portait_file_morethan_max");
        return;
    }
    Request r(921);
    auto& body = r.body<CSProto::CMD_UPLOAD_HEADPHOTOCS>();
    // The size check above has to come first: it keeps the narrowing of the size to 16 bits from
    // losing anything, provided kMaxPortraitBytes itself fits 16 bits.
    StringHelper::BinaryCharArrayCpy(body.picture.data, static_cast<unsigned short>(kMaxPortraitBytes),
                                     body.picture.len, bytes.data(),
                                     static_cast<unsigned short>(bytes.size()));
    r.send();
}

void MsgHelper::SendSwitchPortait(int16_t portraitId) {
    Request r(908);
    r.body<CSProto::CMD_CHANGE_HEADPHOTOCS>().portraitId = portraitId;
    r.send();
}

void MsgHelper::ModifyNickname(const std::string& name) {
    Request r(919);
    copyText(r.body<CSProto::CMD_MODIFY_NICKCS>().nick, name);
    r.send();
}

void MsgHelper::SendClearNewMsgTag(int64_t tag) {
    // Only over a live link: a tag is never the reason to connect.
    if (!MsgDispatcher::getInstance()->getConnector().isConnected()) return;
    Request r(912);
    r.body<CSProto::CMD_NEWMSG_TAGCS>().tagId = tag;
    r.send();
}

void MsgHelper::SendSkipNewerGuide() {
    SendBareMsg(906);
}

void MsgHelper::SendHasComment(uint8_t value) {
    Request r(930);
    r.body<CSProto::CMD_WRITE_APPSTORE_REPUTATIONCS>().ratingState = value;
    r.send();
}

void MsgHelper::SendGetCommentReward() {
    SendBareMsg(932);
}

// ---- ranks, mail, referral, tasks ---------------------------------------------------------------

void MsgHelper::SendGetRankRewardMsg(uint8_t kind, uint32_t value) {
    Request r(913);
    auto& body = r.body<CSProto::CMD_GET_RANKAWARDCS>();
    body.kind = kind;
    body.value = value;
    r.send();
}

void MsgHelper::SendRankQueryPageMsg(uint8_t listKind, uint32_t value, int16_t page, uint8_t last) {
    Request r(903);
    auto& body = r.body<CSProto::CMD_RANK_QUERYPAGECS>();
    body.listKind = listKind;
    body.subKind = value;
    body.page = page;
    body.byte4 = last;
    r.send();
}

void MsgHelper::SendTaskQueryPageMsg(int16_t page) {
    Request r(500);
    r.body<CSProto::CMD_TASK_LISTCS>().page = page;
    r.send();
}

void MsgHelper::SendGetTaskAwardMsg(int16_t taskId) {
    Request r(501);
    r.body<CSProto::CMD_GET_TASK_AWARDCS>().taskId = taskId;
    r.send();
}

void MsgHelper::SendGetCommendMsg(int64_t playerId) {
    Request r(927);
    r.body<CSProto::CMD_GET_ME_RECOMM_OTHER_GIFTCS>().playerId = playerId;
    r.send();
}

// The id goes into referrerId here and into playerId in SendGetCommendMsg, under a different
// command, so the two calls are not interchangeable although their signatures match.
void MsgHelper::SendGetCommendOtherMsg(int64_t playerId) {
    Request r(928);
    r.body<CSProto::CMD_GET_OTHER_RECOMM_ME_GIFTCS>().referrerId = playerId;
    r.send();
}

void MsgHelper::SendGetCommendListMsg(int16_t page) {
    Request r(926);
    r.body<CSProto::CMD_RECOMMEND_QUERYPAGECS>().page = page;
    r.send();
}

void MsgHelper::SendGetMailListMsg(int16_t page, uint8_t kind) {
    Request r(1101);
    auto& body = r.body<CSProto::CMD_GET_MAILLISTCS>();
    body.byte1 = kind;
    body.page = page;
    r.send();
}

void MsgHelper::SendMailStateChanc(uint8_t a, uint32_t mailId, uint8_t b) {
    Request r(1103);
    auto& body = r.body<CSProto::CMD_MAILSTAT_CHANGECS>();
    body.byte1 = a;
    body.mailId = mailId;
    body.state = b;
    r.send();
}

// Takes its arguments in the same order as SendMailStateChanc, but the last one lands in byte2
// here and in state there.
void MsgHelper::SendGetMailRewardMsg(uint8_t a, uint32_t mailId, uint8_t b) {
    Request r(1102);
    auto& body = r.body<CSProto::CMD_GET_MAILATTACHCS>();
    body.byte1 = a;
    body.byte2 = b;
    body.mailId = mailId;
    r.send();
}

// ---- phone binding ----------------------------------------------------------------------------------

void MsgHelper::SendPhoneVerify(int32_t code, const std::string& mobile) {
    // The requests with a number and a mobile take them in this same order and differ mainly in
    // command id, so the compiler will not notice one being called in place of another.
    Request r(1202);
    auto& body = r.body<CSProto::CMD_CONFIRM_BIND_SMSCODECS>();
    copyText(body.phone, mobile);
    body.code = code;
    r.send();
}

void MsgHelper::SendRequestVerify(const std::string& mobile) {
    Request r(1201);
    copyText(r.body<CSProto::CMD_REQ_BIND_SMSCODECS>().phone, mobile);
    r.send();
}

void MsgHelper::SendDoBind(int32_t value, const std::string& mobile) {
    Request r(1204);
    auto& body = r.body<CSProto::CMD_DO_BIND_MOBILECS>();
    copyText(body.phone, mobile);
    body.code = value;
    r.send();
}

void MsgHelper::SendRePlaceAccount(int32_t value, const std::string& mobile) {
    Request r(1205);
    auto& body = r.body<CSProto::CMD_DO_REPLACE_ACCOUNTCS>();
    copyText(body.phone, mobile);
    body.code = value;
    r.send();
}

void MsgHelper::SendUnBind() {
    SendBareMsg(1203);
}

// ---- gifts, prize draws, money tree, slot round ------------------------------------------------------

void MsgHelper::SendGetOnlineGiftMsg() {
    SendBareMsg(902);
}
void MsgHelper::SendGetConLoginAwardMsg() {
    SendBareMsg(1610);
}
void MsgHelper::SendQueryLotteryInfo() {
    SendBareMsg(915);
}
void MsgHelper::SendLotteryStart() {
    SendBareMsg(916);
}
void MsgHelper::SendQueryCashCowInfo() {
    SendBareMsg(917);
}
void MsgHelper::SendGainCashCow() {
    SendBareMsg(918);
}
void MsgHelper::SendNotifyRechargeTimer() {
    SendBareMsg(911);
}
void MsgHelper::SendSlotBeginMsg() {
    SendBareMsg(404);
}
void MsgHelper::SendAddSlotMoneyMsg() {
    SendBareMsg(406);
}

void MsgHelper::SendSlotEndMsg(uint8_t flag) {
    Request r(405);
    r.body<CSProto::CMD_DO_SLOTROUND_ENDCS>().flag = flag;
    r.send();
}

// ---- payment ------------------------------------------------------------------------------------------

void MsgHelper::SendGetPayOrder(const std::string& pluginName, const std::string& privateText,
                                int32_t goodsId) {
    Request r(1601);
    auto& body = r.body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>();
    PluginLoader* plugins = PluginLoader::getInstance();
    DM::DeviceManager* device = DM::DeviceManager::getInstance();
    std::string plugin = pluginName;
    uint16_t n = 0;
    // When this plugin is enabled it takes over the order, and the plugin asked for becomes a
    // channel inside it. For "wechat" the order then carries three options, 3 = "wx", 7 = app name
    // and 8 = package name; otherwise it carries only 7 and 8. Names other than the two translated
    // ones are passed on unchanged.
    if (plugins->IsPluginEnable("pingpp")) {
        plugin = "pingpp";
        const std::string channel = pluginName == "wechat"     ? "wx"
                                    : pluginName == "unionpay" ? "upacp"
                                                               : pluginName;
        body.options.items[n].key = 3;
        copyText(body.options.items[n++].value, channel);
    }
    body.options.items[n].key = 7;
    copyText(body.options.items[n++].value, device->getAppName());
    body.options.items[n].key = 8;
    copyText(body.options.items[n++].value, device->getPackageName());
    body.options.count = n;
    // Looked up for the replaced plugin name, as is the app id below, so platform and app id
    // always describe the same plugin.
    body.chargePlatform = GoodsManager::getInstance()->getChargePlatformByPluginName(plugin);
    const std::string appId = plugins->getPluginAppId(plugin);
    copyText(body.pluginAppId, appId);
    body.goodsId = goodsId;
    copyText(body.channelCode, privateText);
    Log::log(Log::kDebug,
             "[PayManager] SendGetPayOrder : chargePlatform = %d, goodsId = %d, pluginName = %s, appId = %s",
             body.chargePlatform, goodsId, plugin.c_str(), appId.c_str());
    r.send();
}

// Same command as SendGetPayOrder, but with the platform fixed and the options, app id and channel
// code left zeroed.
void MsgHelper::SendGetIAPOrder(int32_t goodsId) {
    Request r(1601);
    auto& body = r.body<CSProto::CMD_PAYCENTER_GEN_ORDERCS>();
    body.chargePlatform = kAppStorePlatform;
    body.goodsId = goodsId;
    r.send();
}

void MsgHelper::SendChare_succ(int32_t chargePlatform, int32_t goodsId, const std::string& orderId,
                               const std::string& secondOrder) {
    Request r(1602);
    auto& body = r.body<CSProto::CMD_PAYCENTER_NOTIFY_SERVER_SUCCCS>();
    body.chargePlatform = chargePlatform;
    // The caller knows only the platform number, so the plugin name is looked up from it, the
    // reverse of the lookup in SendGetPayOrder.
    const std::string plugin = GoodsManager::getInstance()->getPluginNameByChargePlatform(chargePlatform);
    copyText(body.pluginAppId, PluginLoader::getInstance()->getPluginAppId(plugin));
    body.goodsId = goodsId;
    copyText(body.outerOrderId, orderId);
    copyText(body.innerOrderId, secondOrder);
    r.send();
}

void MsgHelper::SendVerifyIAPOrder(int32_t value, const std::string& first, const std::string& second,
                                   const std::string& receipt) {
    Request r(1801);
    auto& body = r.body<CSProto::CMD_APPSTORE_PAYRECEPIT_VERIFYCS>();
    copyText(body.order, first);
    body.type = value;
    copyText(body.piText, second);
    copyText(body.receipt, receipt);
    r.send();
}

void MsgHelper::SendIap19PayRequest(uint8_t cardType, const std::string& cardNumber,
                                    const std::string& cardPassword, int32_t goodsId,
                                    const std::string& privateInfo, const std::string& innerOrderId) {
    Request r(1604);
    auto& body = r.body<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYCS>();
    body.cardType = cardType;
    copyText(body.cardNumber, cardNumber);
    copyText(body.cardPassword, cardPassword);
    copyText(body.innerOrderId, innerOrderId);
    body.goodsId = goodsId;
    copyText(body.privateInfo, privateInfo);
    // The private info is order data: only the order id is named.
    Log::log(Log::kDebug, "[PayManager] SendIap19PayRequest : cardType = %d, goodsId = %d, order = %s",
             cardType, goodsId, innerOrderId.c_str());
    // The card texts go out masked with the order id, byte by byte in turn. Without an order id
    // there is nothing to mask with, and the request is not sent.
    const unsigned keyLength = body.innerOrderId.len;
    // A zero length would make the modulo in the loops below divide by zero. The length tested is
    // that of the copied field, since that is what the loops index.
    if (innerOrderId.empty() || keyLength == 0) {
        Log::log(Log::kError, "[PayManager] SendIap19PayRequest : no inner order id");
        return;
    }
    // XOR undoes itself, so a receiver that holds the order id sent in the same packet can restore
    // the text. With a 3-byte order id, byte 4 uses key byte 1; '1' (0x31) with 'A' (0x41) becomes
    // 0x70. Equal bytes give 0, so from here on the field must be read by its len and not as a C
    // string. This must run exactly once, as a second pass would unmask it.
    for (unsigned i = 0; i < body.cardNumber.len; ++i)
        body.cardNumber.data[i] ^= body.innerOrderId.data[i % keyLength];
    for (unsigned i = 0; i < body.cardPassword.len; ++i)
        body.cardPassword.data[i] ^= body.innerOrderId.data[i % keyLength];
    r.send();
}

void MsgHelper::SendSXUnion(const std::string& text, const std::string& account, const std::string& digest) {
    Request r(1611);
    auto& body = r.body<CSProto::CMD_SHANXI_POINTS_EXCHANGECS>();
    copyText(body.dialogText, text);
    copyText(body.account, account);
    copyText(body.passwordDigest, digest);
    r.send();
}

// ---- betting rooms -----------------------------------------------------------------------------------

void MsgHelper::SendBetOnLottery(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                                 uint32_t roundIndex) {
    // Written out instead of using sendBets because this body calls the round field roundId.
    Request r(600);
    auto& body = r.body<CSProto::CMD_LOTTERY_BET_ONCS>();
    body.betUnit = betUnit;
    fillBets(body.bets, areaIds, amounts, count);
    body.roundId = roundIndex;
    r.send();
    TalkingDataHelper::getInstance()->login();
}

// This and the next three senders differ only in command id and body type; a new game with the
// same body layout needs just such a pair.
void MsgHelper::SendBetOnVelkor(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                                uint32_t roundIndex) {
    sendBets<CSProto::CMD_VELKORA_BET_ONCS>(700, areaIds, amounts, count, betUnit, roundIndex);
}

void MsgHelper::SendBetOnShark(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                               uint32_t roundIndex) {
    sendBets<CSProto::CMD_SHARK_BET_ONCS>(800, areaIds, amounts, count, betUnit, roundIndex);
}

void MsgHelper::SendBetOnCar(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                             uint32_t roundIndex) {
    sendBets<CSProto::CMD_CAR_BET_ONCS>(1000, areaIds, amounts, count, betUnit, roundIndex);
}

void MsgHelper::SendBetOnBull(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                              uint32_t roundIndex) {
    sendBets<CSProto::CMD_BULL_BET_ONCS>(1703, areaIds, amounts, count, betUnit, roundIndex);
}

void MsgHelper::SendGetOnlinelistLottery(int32_t value, int16_t page) {
    Request r(605);
    auto& body = r.body<CSProto::CMD_SCENE_ONLINELIST_PAGECS>();
    body.roomId = value;
    body.page = page;
    r.send();
}

void MsgHelper::SendEnterLottery() {
    SendBareMsg(601);
}

// The setting travels in the body field called result, as in SendSetPrizeCar.
void MsgHelper::SendSetPrizeShark(uint8_t setting) {
    Request r(811);
    r.body<CSProto::CMD_SHARK_BANKER_SETPRIZECS>().result = setting;
    r.send();
}

void MsgHelper::SendSetPrizeCar(uint8_t setting) {
    Request r(1011);
    r.body<CSProto::CMD_CAR_BANKER_SETPRIZECS>().result = setting;
    r.send();
}

void MsgHelper::SendHeartVelkor() {
    SendBareMsg(705);
}
void MsgHelper::SendSignupBankerVelkor() {
    SendBareMsg(706);
}
void MsgHelper::SendQuitBankerVelkor() {
    SendBareMsg(707);
}
void MsgHelper::SendHeartShark() {
    SendBareMsg(805);
}
void MsgHelper::SendSignupBankerShark() {
    SendBareMsg(806);
}
void MsgHelper::SendQuitBankerShark() {
    SendBareMsg(807);
}
void MsgHelper::SendHeartCar() {
    SendBareMsg(1005);
}
void MsgHelper::SendSignupBankerCar() {
    SendBareMsg(1006);
}
void MsgHelper::SendQuitBankerCar() {
    SendBareMsg(1007);
}
void MsgHelper::SendBFSignupBanker() {
    SendBareMsg(1704);
}
void MsgHelper::SendBFQiutBanker() {
    SendBareMsg(1705);
}
void MsgHelper::SendBFHeart() {
    SendBareMsg(1707);
}

// ---- three-card table ------------------------------------------------------------------------------------

void MsgHelper::SendZjhCall() {
    // Call and raise share one command and are told apart by kind. The amount of a call stays 0
    // from the zeroed body.
    Request r(1511);
    r.body<CSProto::CMD_ZJH_DO_BETCS>().kind = 0;
    r.send();
}

void MsgHelper::SendZjhRaise(int64_t amount) {
    Request r(1511);
    auto& body = r.body<CSProto::CMD_ZJH_DO_BETCS>();
    body.kind = 1;
    body.amount = amount;
    r.send();
}

void MsgHelper::SendZjhCompare(uint32_t target) {
    Request r(1514);
    r.body<CSProto::CMD_ZJH_DO_COMPARECS>().target = target;
    r.send();
}

void MsgHelper::SendZjhKickOff(int64_t playerId, uint8_t value) {
    Request r(1518);
    auto& body = r.body<CSProto::CMD_ZJH_DO_KICKPLAYERCS>();
    body.player = playerId;
    body.confirm = value;
    r.send();
}

void MsgHelper::SendZjhChangeRoom() {
    SendBareMsg(1502);
}

// Also makes the TalkingData login call that follows each bet, so readiness at this table is
// reported the same way.
void MsgHelper::SendZjhReady() {
    SendBareMsg(1510);
    TalkingDataHelper::getInstance()->login();
}

void MsgHelper::SendZjhDisCard() {
    SendBareMsg(1513);
}

void MsgHelper::SendZjhViewCard() {
    SendBareMsg(1517);
}

// ---- golden miner, captcha, reel slot, item store, fishing
// -------------------------------------------------

void MsgHelper::SendGMGrab(uint32_t itemId) {
    // GM stands for the golden miner game here and in SendGMAgin, unlike in SendGmMsg, which
    // carries moderator commands.
    Request r(1903);
    r.body<CSProto::CMD_GOLDMINER_ONEGRAB_RETCS>().itemId = itemId;
    r.send();
}

void MsgHelper::SendGMAgin() {
    SendBareMsg(1902);
}

void MsgHelper::SendChangeVerifyCode() {
    SendBareMsg(1911);
}

// Sends the digest as given; the caller has to compute it beforehand.
void MsgHelper::SendVerifyCodeCommit(const std::string& digest) {
    Request r(1912);
    copyText(r.body<CSProto::CMD_CHINESEPHRASE_FINALCOMMITCS>().digest, digest);
    r.send();
}

void MsgHelper::SendVerifyCodePicNotFound(int32_t failure, const std::string& word) {
    Request r(1913);
    auto& body = r.body<CSProto::CMD_CHINESEPHRASE_PICNOTFOUNDCS>();
    body.failure = failure;
    copyText(body.word.word, word);
    r.send();
}

void MsgHelper::SendLabaPlayOneRound(uint8_t freeSpin, uint8_t lines, int32_t stake) {
    Request r(2001);
    auto& body = r.body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>();
    body.freeSpin = freeSpin;
    body.lines = lines;
    body.stake = stake;
    r.send();
}

void MsgHelper::SendItemStoreSaleHistory() {
    SendBareMsg(2100);
}

void MsgHelper::SendItemStoreDoBuy(int32_t goodsId, int32_t count, const std::string& contact) {
    Request r(2101);
    auto& body = r.body<CSProto::CMD_ITEMSTORE_DOBUYCS>();
    body.goodsId = goodsId;
    body.count = count;
    copyText(body.contact, contact);
    r.send();
}

void MsgHelper::SendItemStoreBuyLog() {
    SendBareMsg(2102);
}

void MsgHelper::SendBuyuMoreGameClickEvent() {
    SendBareMsg(2301);
}

// The number the next packet will get, not the last one used: after three packets from a fresh
// start it returns 3.
uint32_t MsgHelper::getSequence() {
    return g_sequence;
}

// Leaves the key filler and the trace hook as they were set; the key is rebuilt last from whatever
// filler is current.
void MsgHelper::resetForTest() {
    g_sequence = 0;
    s_needUpdateGame = 1;
    s_connectDelayTime = 0;
    s_lastSyncErrRoundIdTime = 0;
    BuildMessageEncryptKey({});
}
