// The common path of every game request to the link: stamp a sequence number, encode, check the
// size, encipher under the session's message key, wrap in a gateway PROC packet and hand it to the
// dispatcher; plus the gateway authentication packet, the login and ping requests the link itself
// sends, and the message key derived from the session id. The per-request senders join this class.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace CSProto {
struct packc;
}
namespace KConnectProto {
struct packc;
}

class MsgHelper {
public:
    // What the authentication packet carries of the logged-in account (the player state installs
    // its source; without one the packet goes out with empty texts and channel 0).
    struct AuthFacts {
        int channel = 0;
        std::string account;
        std::string token;
    };
    using AuthFactsSource = std::function<AuthFacts()>;

    static constexpr size_t kKeySize = 16;
    // The largest encoded game packet whose enciphered form (n + 10 .. n + 17, a multiple of 8) the
    // gateway can still decode (a payload of at most 32767 bytes).
    static constexpr unsigned kMaxPlainPacket = 32750;
    static constexpr char kDefaultSessionKeyFiller = '0';

    static char messageEncryptKey[kKeySize];
    static uint8_t s_needUpdateGame;
    static uint32_t s_connectDelayTime;

    // The message key: the session id repeated to at least 16 bytes and cut there, or 16 filler
    // characters for an empty id. The id is taken as received, by its length.
    static void BuildMessageEncryptKey(std::string_view sessionId);
    // The filler for an empty session id (a setting shared with the gateway; never logged).
    static void setSessionKeyFiller(char filler);
    static char getSessionKeyFiller();

    // Sends one game packet (tag -1 append, 9999 the login, other values to the front of the queue).
    static void SendProcMsg(CSProto::packc& packet, int tag = -1);
    // Fills the unified authentication request (command 22).
    static void InitAuthMsg(KConnectProto::packc& packet);
    static void setAuthFactsSource(AuthFactsSource source);
    // The login request (200), tag 9999.
    static void SendLoginMsg();
    // The ping (202) with the stamp of the wall-clock time nowMillis.
    static void SendPingMsg(int64_t nowMillis);
    // ((seconds * 1000) mod 2^32, mod 10000000) + the milliseconds within the second.
    static uint32_t PingStamp(int64_t nowMillis);

    // The big wheel's bets (600): the bet unit, count {area id, amount} pairs (at most 10, the
    // caller keeps to it) and the round index.
    static void SendBetOnLottery(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                                 uint32_t roundIndex);
    // The partner points exchange (1611): the dialog's text, the account and the password digest.
    static void SendSXUnion(const std::string& text, const std::string& account, const std::string& digest);
    // A page of the task list (500) and a task's reward (501).
    static void SendTaskQueryPageMsg(int16_t page);
    static void SendGetTaskAwardMsg(int16_t taskId);

    static uint32_t getSequence();
    // Tests: sequence 0, key from an empty session id, no facts source, update flag 1, delay 0.
    static void resetForTest();
};
