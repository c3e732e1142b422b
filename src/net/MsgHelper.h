// One sender per client request, and the common path every game request takes to the link: stamp
// a sequence number, encode, check the size, encipher under the session's message key, wrap in a
// gateway PROC packet and hand it to the dispatcher. Also the gateway authentication packet and the
// message key derived from the session id. Scenes and dialogs call a sender here; none builds a
// packet of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace CSProto {
struct packc;
}
namespace KConnectProto {
struct packc;
}

class MsgHelper {
public:
    static constexpr size_t kKeySize = 16;
    // The largest encoded game packet whose enciphered form (n + 10 .. n + 17, a multiple of 8) the
    // gateway can still decode (a payload of at most 32767 bytes).
    static constexpr unsigned kMaxPlainPacket = 32750;
    static constexpr char kDefaultSessionKeyFiller = '0';
    // The largest portrait file the upload takes.
    static constexpr size_t kMaxPortraitBytes = 20480;
    // Names per packet of the resource request.
    static constexpr size_t kNamesPerPacket = 30;
    // The app store's charge platform.
    static constexpr int kAppStorePlatform = 156;
    // The fishing-only build's code in the login request.
    static constexpr int kFishingOnlyBuildCode = 5001;

    static char messageEncryptKey[kKeySize];
    static uint8_t s_needUpdateGame;
    static uint32_t s_lastSyncErrRoundIdTime;
    static uint32_t s_connectDelayTime;

    // ---- the common path ----------------------------------------------------------------------
    // The message key: the session id repeated to at least 16 bytes and cut there, or 16 filler
    // characters for an empty id. The id is taken as received, by its length.
    static void BuildMessageEncryptKey(std::string_view sessionId);
    // The filler for an empty session id (a setting shared with the gateway; never logged).
    static void setSessionKeyFiller(char filler);
    static char getSessionKeyFiller();
    // Hears the command id of every game packet sent (for a readable trace).
    static void setSendTrace(std::function<void(unsigned cmd)> trace);
    // Sends one game packet (tag -1 append, 9999 the login, other values to the front of the queue).
    static void SendProcMsg(CSProto::packc& packet, int tag = -1);
    // Sends the command id alone (a request without a body).
    static void SendBareMsg(uint16_t cmd);
    // Fills the unified authentication request (command 22) from the player state.
    static void InitAuthMsg(KConnectProto::packc& packet);

    // ---- link and session ---------------------------------------------------------------------
    // The login request (200), tag 9999.
    static void SendLoginMsg();
    // The ping (202) with the stamp of the wall-clock time nowMillis.
    static void SendPingMsg(int64_t nowMillis);
    // ((seconds * 1000) mod 2^32, mod 10000000) + the milliseconds within the second.
    static uint32_t PingStamp(int64_t nowMillis);
    static void SendWarpMsg(int16_t mapId, int16_t value, const std::string& text);
    static void SendWarpFinMsg(int16_t mapId);
    static void SendGetFileMd5listMsg(const std::vector<std::string>& names);
    static void SendGetFileBinlistMsg(const std::vector<std::string>& names);
    static void SendGetMd5listBinMsg();
    static void SendGmMsg(const std::string& command, const std::string& accessCode);
    // The moderator access code (a setting; never logged).
    static std::string getGmAccessCode();
    static void SendRoundIdErrMsg(int16_t room, int32_t roundIndex, uint8_t c, uint8_t d, uint8_t e,
                                  int32_t f, int32_t g);
    static void SendQuickStartMsg();

    // ---- player, chat, profile ----------------------------------------------------------------
    // Chat (904); a line matching "/gm (.+)" goes out as a moderator command while moderator mode
    // is on.
    // True when the line went out as a moderator command (no chat echo follows).
    static bool SendChatMsg(uint8_t kind, uint8_t channel, const std::string& text);
    static void SendChatMsg(uint8_t channel, const std::string& text);
    static bool SendRoomChatMsg(const std::string& text);
    static void SendWorldChatMsg(const std::string& text);
    static void SendModifyGenderMsg(int gender);
    static void SendUploadPortaitMsg(const std::string& path);
    static void SendSwitchPortait(int16_t portraitId);
    static void ModifyNickname(const std::string& name);
    static void SendClearNewMsgTag(int64_t tag);
    static void SendSkipNewerGuide();
    static void SendHasComment(uint8_t value);
    static void SendGetCommentReward();

    // ---- ranks, mail, referral, tasks ---------------------------------------------------------
    static void SendGetRankRewardMsg(uint8_t kind, uint32_t value);
    static void SendRankQueryPageMsg(uint8_t listKind, uint32_t value, int16_t page, uint8_t last);
    static void SendTaskQueryPageMsg(int16_t page);
    static void SendGetTaskAwardMsg(int16_t taskId);
    static void SendGetCommendMsg(int64_t playerId);
    static void SendGetCommendOtherMsg(int64_t playerId);
    static void SendGetCommendListMsg(int16_t page);
    static void SendGetMailListMsg(int16_t page, uint8_t kind);
    static void SendMailStateChanc(uint8_t a, uint32_t mailId, uint8_t b);
    static void SendGetMailRewardMsg(uint8_t a, uint32_t mailId, uint8_t b);

    // ---- phone binding ------------------------------------------------------------------------
    static void SendPhoneVerify(int32_t code, const std::string& mobile);
    static void SendRequestVerify(const std::string& mobile);
    static void SendDoBind(int32_t value, const std::string& mobile);
    static void SendRePlaceAccount(int32_t value, const std::string& mobile);
    static void SendUnBind();

    // ---- gifts, prize draws, money tree, slot round -------------------------------------------
    static void SendGetOnlineGiftMsg();
    static void SendGetConLoginAwardMsg();
    static void SendQueryLotteryInfo();
    static void SendLotteryStart();
    static void SendQueryCashCowInfo();
    static void SendGainCashCow();
    static void SendNotifyRechargeTimer();
    static void SendSlotBeginMsg();
    static void SendAddSlotMoneyMsg();
    static void SendSlotEndMsg(uint8_t flag);

    // ---- payment -------------------------------------------------------------------------------
    static void SendGetPayOrder(const std::string& pluginName, const std::string& privateText,
                                int32_t goodsId);
    static void SendGetIAPOrder(int32_t goodsId);
    static void SendChare_succ(int32_t chargePlatform, int32_t goodsId, const std::string& orderId,
                               const std::string& secondOrder);
    static void SendVerifyIAPOrder(int32_t value, const std::string& first, const std::string& second,
                                   const std::string& receipt);
    static void SendIap19PayRequest(uint8_t cardType, const std::string& cardNumber,
                                    const std::string& cardPassword, int32_t goodsId,
                                    const std::string& privateInfo, const std::string& innerOrderId);
    static void SendSXUnion(const std::string& text, const std::string& account, const std::string& digest);

    // ---- betting rooms (area ids and amounts: count pairs, within the room's capacity) --------
    static void SendBetOnLottery(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                                 uint32_t roundIndex);
    static void SendBetOnVelkor(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                                uint32_t roundIndex);
    static void SendBetOnShark(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                               uint32_t roundIndex);
    static void SendBetOnCar(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                             uint32_t roundIndex);
    static void SendBetOnBull(const int* areaIds, const long long* amounts, int count, uint8_t betUnit,
                              uint32_t roundIndex);
    static void SendGetOnlinelistLottery(int32_t value, int16_t page);
    static void SendEnterLottery();
    static void SendSetPrizeShark(uint8_t setting);
    static void SendSetPrizeCar(uint8_t setting);
    static void SendHeartVelkor();
    static void SendSignupBankerVelkor();
    static void SendQuitBankerVelkor();
    static void SendHeartShark();
    static void SendSignupBankerShark();
    static void SendQuitBankerShark();
    static void SendHeartCar();
    static void SendSignupBankerCar();
    static void SendQuitBankerCar();
    static void SendBFSignupBanker();
    static void SendBFQiutBanker();
    static void SendBFHeart();

    // ---- three-card table ----------------------------------------------------------------------
    static void SendZjhCall();
    static void SendZjhRaise(int64_t amount);
    static void SendZjhCompare(uint32_t target);
    static void SendZjhKickOff(int64_t playerId, uint8_t value);
    static void SendZjhChangeRoom();
    static void SendZjhReady();
    static void SendZjhDisCard();
    static void SendZjhViewCard();

    // ---- golden miner, phrase captcha, reel slot, item store, fishing --------------------------
    static void SendGMGrab(uint32_t itemId);
    static void SendGMAgin();
    static void SendChangeVerifyCode();
    static void SendVerifyCodeCommit(const std::string& digest);
    static void SendVerifyCodePicNotFound(int32_t failure, const std::string& word);
    static void SendLabaPlayOneRound(uint8_t freeSpin, uint8_t lines, int32_t stake);
    static void SendItemStoreSaleHistory();
    static void SendItemStoreDoBuy(int32_t goodsId, int32_t count, const std::string& contact);
    static void SendItemStoreBuyLog();
    static void SendBuyuMoreGameClickEvent();

    static uint32_t getSequence();
    // Tests: sequence 0, key from an empty session id, update flag 1, delay 0, no round report yet.
    static void resetForTest();
};
