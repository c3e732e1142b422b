// The one store of the logged-in player's state: identity, account and session facts, currencies,
// level and VIP progress, gift timers, prize draws, counters, feature masks and new-message tags.
// It keeps itself current from the server's role, attribute, gift and tag messages (registered with
// the server link through the service registry), derives the message key when the session id
// changes, and announces finished picture downloads on the render thread, one frame later.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "proto/msg/GoldMiner.h"
#include "proto/msg/Records.h"

namespace KConnectProto {
struct packs;
}
namespace CSProto {
struct packs;
struct CMD_ROLE_MISCSC;
}  // namespace CSProto

// The attribute ids of CSProto::PROPERTY that the player state applies.
enum PropertyType : uint8_t {
    PROP_LEVEL = 1,
    PROP_COIN = 2,
    PROP_GENDER = 3,
    PROP_DIAMOND = 4,
    PROP_EXP = 5,
    PROP_PORTRAIT = 6,
    PROP_VIP_LEVEL = 7,
    PROP_SLOT_GOLD = 8,
    PROP_MAX_EXP = 9,
    PROP_GUIDE_FINISHED = 10,
    PROP_VIP_EXP = 11,
    PROP_MAX_VIP_EXP = 12,
    PROP_LAST_CHARGE_TIME = 13,
    PROP_CHARGE_BEGIN_TIME = 14,
    PROP_CHARGE_LEFT_TIME = 15,
    PROP_FUNC_MASK = 16,
    PROP_BORN_ID = 17,
    PROP_BANKER_COUNT = 18,
    PROP_BANKRUPTCY_COUNT = 19,
    PROP_BAR_COUNT = 20,
    PROP_777_COUNT = 21,
    PROP_TODAY_CHARGE_COUNT = 22,
    PROP_LIMITED_SALE = 23,
    PROP_LAST_PAY_TYPE = 24,
    PROP_RATING_STATE = 25,
    PROP_GOLD_LEAF = 27,
    PROP_ANALYTICS_ACCOUNT_KIND = 29,
    PROP_PRIZE_PANEL = 30,
};

namespace ProtoHelper {
// The value of the first of count entries with that type (found true), or 0 (found false).
long long GetPropValue(const CSProto::PROPERTY* list, int count, int type, bool& found);
}  // namespace ProtoHelper

class DataManager : public eng::Ref {
public:
    // Exit-box rewards, in order.
    struct TLReward {
        int vipLevel = 0;
        int loginReward = 0;
        int taskReward = 0;
        int vipBonus = 0;
        int moneyTreeBonus = 0;
    };
    struct sVivoAccount {
        std::string first;
        std::string second;
        std::string third;
        bool flag = false;
        bool isSet = false;
    };

    // The portrait file of the player, under the per-account key.
    static constexpr const char* kMyPortraitName = "portait_11.jpg";
    // The running scene's action that the payment-success sequence runs.
    static constexpr int kWaitPayActionTag = 111;

    static DataManager* getInstance();
    ~DataManager() override;

    // The server messages the player state follows: (gateway command, game command).
    static const std::vector<std::pair<int, int>>& observedCommands();
    // Registers the observers with the server link (again: the earlier ones are dropped first).
    void attachToLink();
    // One received packet (the observers call this).
    void onMessage(const KConnectProto::packs& gateway, const CSProto::packs& game);

    // Applies the attribute table to a list of attributes.
    void updateAtt(const CSProto::PROPERTY* list, int count);

    // The per-frame step: announces the finished picture downloads.
    void update(float dt);

    // ---- identity and account --------------------------------------------------------------
    int getObjId() const { return m_objId; }
    void setObjId(int id) { m_objId = id; }
    long long getBornId() const { return m_bornId; }
    void setBornId(long long id);
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name);
    const std::string& getAccount() const { return m_account; }
    void setAccount(const std::string& account) { m_account = account; }
    const std::string& getSessionId() const { return m_sessionId; }
    // Stores the id and derives the message key from it.
    void setSessionId(const std::string& id);
    const std::string& getAuthkey() const { return m_authKey; }
    void setAuthkey(const std::string& key) { m_authKey = key; }
    const std::string& getLoginAddr() const { return m_loginAddr; }
    void setLoginAddr(const std::string& addr) { m_loginAddr = addr; }
    int getAuthChannel() const { return m_authChannel; }
    void setAuthChannel(int channel) { m_authChannel = channel; }
    const std::string& getAuthAccount() const { return m_authAccount; }
    void setAuthAccount(const std::string& account) { m_authAccount = account; }
    const std::string& getAuthToken() const { return m_authToken; }
    void setAuthToken(const std::string& token) { m_authToken = token; }
    const std::string& getAccUniqKey() const { return m_accUniqKey; }
    void setAccUniqKey(const std::string& key) { m_accUniqKey = key; }
    const std::string& getBuyuAddr() const { return m_buyuAddr; }
    void setBuyuAddr(const std::string& addr) { m_buyuAddr = addr; }
    const std::string& getInstallApkMd5() const { return m_installApkMd5; }
    void setInstallApkMd5(const std::string& md5) { m_installApkMd5 = md5; }
    long long getPhoneNumber() const { return m_phoneNumber; }
    // The decimal number in the text; an empty text takes an 11-character auth account instead.
    void setPhoneNumber(const std::string& text);
    int getGameId() const { return m_gameId; }
    void setGameId(int id) { m_gameId = id; }
    bool isNeedDealBackDown() const { return m_needDealBackDown; }
    void setNeedDealBackDown(bool need) { m_needDealBackDown = need; }
    void setExternalAccountInfo(const std::string& text) { m_externalAccountInfo = text; }
    // The whole text for an empty key, else the Base64-decoded value of the first entry "key:value".
    std::string getExternalAccountInfo(const std::string& key) const;
    const sVivoAccount& getVivoAccount() const { return m_vivoAccount; }
    void setVivoAccount(const std::string& a, const std::string& b, const std::string& c, bool flag);

    // ---- currencies, level, VIP ------------------------------------------------------------
    long long getCoin() const { return m_coin; }
    void setCoin(long long v) { m_coin = v; }
    long long getDiamond() const { return m_diamond; }
    void setDiamond(long long v) { m_diamond = v; }
    long long getMasonry() const { return m_masonry; }
    void setMasonry(long long v) { m_masonry = v < 0 ? 0 : v; }
    long long getGoldLeaf() const { return m_goldLeaf; }
    void setGoldLeaf(long long v) { m_goldLeaf = v; }
    int getLv() const { return m_level; }
    void setLv(int level);
    int getGender() const { return m_gender; }
    void setGender(int gender);
    int getPortraitId() const { return m_portraitId; }
    void setPortraitId(int id) { m_portraitId = id; }
    int getCurExp() const { return m_exp; }
    void setCurExp(int v) { m_exp = v; }
    int getMaxExp() const { return m_maxExp; }
    void setMaxExp(int v) { m_maxExp = v; }
    int getVipLv() const { return m_vipLevel; }
    void setVipLv(int v) { m_vipLevel = v; }
    // The VIP level, or 0 when the channel's mall is switched off.
    int getVip() const;
    int getCurVipExp() const { return m_vipExp; }
    void setCurVipExp(int v) { m_vipExp = v; }
    int getMaxVipExp() const { return m_maxVipExp; }
    void setMaxVipExp(int v) { m_maxVipExp = v; }
    int getMaxVipLv() const { return m_maxVipLevel; }
    // "max_vip_level" of the settings table, 15 when missing.
    void setMaxVipLv();
    int getSlotLGold() const { return m_slotGold; }
    void setSlotLGold(int v) { m_slotGold = v; }

    // ---- charges -------------------------------------------------------------------------
    int getTodayExchargeNum() const { return m_todayChargeCount; }
    void setTodayExchargeNum(int v) { m_todayChargeCount = v; }
    int getLastChargetTime() const { return m_lastChargeTime; }
    void setLastChargetTime(int v) { m_lastChargeTime = v; }
    int getChargeBeginTime() const { return m_chargeBeginTime; }
    void setChargeBeginTime(int v) { m_chargeBeginTime = v; }
    int getChargeLeftTime() const { return m_chargeLeftTime; }
    // Stores n; the charge end time becomes now + n when n > 0, else 0.
    void setChargeLeftTime(int n);
    int getChargeEndTime() const { return m_chargeEndTime; }
    int getLastPayType() const { return m_lastPayType; }
    void setLastPayType(int v) { m_lastPayType = v; }
    bool getWaitPaySuccEnd() const { return m_waitPaySuccEnd; }
    // Stops the running scene's action 111, then stores the flag.
    void setWaitPaySucEnd(bool wait);
    bool getIsOwnLimitedSale() const { return m_limitedSaleOwned; }
    void setIsOwnLimitedSale(bool v) { m_limitedSaleOwned = v; }
    int getLimitedSaleGoodsId() const { return m_limitedSaleGoodsId; }
    void setLimitedSaleGoodsId(int id) { m_limitedSaleGoodsId = id; }

    // ---- feature masks -------------------------------------------------------------------
    long long getFuncMask() const { return m_funcMask; }
    // Stores the server mask; with build UI type 5 the type in force follows bit 37.
    void setFuncMask(long long mask);
    long long getHallFuncMask() const { return m_hallFuncMask; }
    // True when the mask shares a bit with the server or the hall function mask.
    bool disableFuncMask(long long mask) const;
    // One function-control entry of the address directory ("hall", "pay", "goods").
    void updateGameFunctionCtrlConfig(const std::string& name, const std::string& value);

    // ---- gifts, login days, counters -----------------------------------------------------
    int getConLoginDays() const { return m_conLoginDays; }
    // Stores n and writes the per-account "iConLoginDays" and "iLastLoginDate" (now).
    void setConLoginDays(int n);
    // The day's login-streak gift was dealt with since the login (claimed, none due, or the hall
    // was left); the gift pop-up shows only while this is false.
    bool isAwardConLoginGift() const { return m_conLoginGiftDealt; }
    void setAwardConLoginGift(bool v) { m_conLoginGiftDealt = v; }
    bool isFinishGuide() const { return m_guideFinished; }
    void setFinishGuide(bool v) { m_guideFinished = v; }
    bool getNextOnlineGift() const { return m_nextOnlineGift; }
    void setNextOnlineGift(bool v) { m_nextOnlineGift = v; }
    int getOnlineGiftTime() const { return m_onlineGiftTime; }
    // Due time := now + n.
    void setOnlineGiftLeftSec(int n);
    int getOnlineGiftCoin() const { return m_onlineGiftCoin; }
    void setOnlineGiftCoin(int v) { m_onlineGiftCoin = v; }
    int getOnlineGiftRatio() const { return m_onlineGiftRatio; }
    void setOnlineGiftRatio(int v) { m_onlineGiftRatio = v; }
    bool getNNOnlineGift() const { return m_nnOnlineGift; }
    void setNNOnlineGift(bool v) { m_nnOnlineGift = v; }
    int getNNOnlineGiftTime() const { return m_nnOnlineGiftTime; }
    void setNNOnlineGiftLeftSec(int n) { m_nnOnlineGiftTime = n; }
    int getNNOnlineGiftCoin() const { return m_nnOnlineGiftCoin; }
    void setNNOnlineGiftCoin(int v) { m_nnOnlineGiftCoin = v; }
    int getNNOnlineGiftRatio() const { return m_nnOnlineGiftRatio; }
    void setNNOnlineGiftRatio(int v) { m_nnOnlineGiftRatio = v; }
    int getGotBarCount() const { return m_barCount; }
    void setGotBarCount(int v) { m_barCount = v; }
    int getGot7Count() const { return m_777Count; }
    void setGot7Count(int v) { m_777Count = v; }
    int getBankerCount() const { return m_bankerCount; }
    void setBankerCount(int v) { m_bankerCount = v; }
    int getBankruptcyCount() const { return m_bankruptcyCount; }
    void setBankruptcyCount(int v) { m_bankruptcyCount = v; }
    int getRatingState() const { return m_ratingState; }
    void setRatingState(int v) { m_ratingState = v; }
    bool getRatingPromptHandled() const { return m_ratingPromptHandled; }
    void setRatingPromptHandled(bool v) { m_ratingPromptHandled = v; }
    int getAnalyticsAccountKind() const { return m_analyticsAccountKind; }
    void setAnalyticsAccountKind(int v) { m_analyticsAccountKind = v; }
    bool getHallPrizePanelAllowed() const { return m_prizePanelAllowed; }
    void setHallPrizePanelAllowed(bool v) { m_prizePanelAllowed = v; }
    const TLReward& getTLReward() const { return m_tlReward; }
    void setTLReward(const TLReward& reward) { m_tlReward = reward; }
    bool getNeedShowNotice() const { return m_needShowNotice; }
    // Works the announcement flag out from the settings table and queues the announcement.
    void setNeedShowNotice();
    void setNeedShowNotice(bool flag) { m_needShowNotice = flag; }

    // ---- prize draws ---------------------------------------------------------------------
    int getCostEveryLottery() const { return m_costPerDraw; }
    void setCostEveryLottery(int v) { m_costPerDraw = v; }
    int getLeftLotteryTimes() const { return m_drawsLeft; }
    void setLeftLotteryTimes(int v) { m_drawsLeft = v; }
    int getTotalDrawTimes() const { return m_totalDraws; }
    void setTotalDrawTimes(int v) { m_totalDraws = v; }
    const std::vector<CSProto::PROPERTY>& getAstDrawHis() const { return m_drawHistory; }
    int getAstDrawHis_arraylen() const { return m_drawHistoryLength; }
    void setAstDrawHis_arraylen(int n) { m_drawHistoryLength = n; }
    // Replaces the history by the first history-length entries of the list.
    void setAstDrawHis(const CSProto::PROPERTY* list, int count);
    void setAstDrawHisAtHead(const CSProto::PROPERTY& entry);
    void removeAstDrawHisEnd();

    // ---- new-message tags ----------------------------------------------------------------
    void clearMsgTag();
    void setNewMsgTag(long long id, int tag) { m_msgTags[id] = tag; }
    int getNewMsgTag(long long id) const;

    // ---- captcha -------------------------------------------------------------------------
    int getVerifyCodeState() const { return m_verifyCodeState; }
    void setVerifyCodeState(int n) { m_verifyCodeState = n; }
    const CSProto::PhraseGameData& getVerifyCodeGameData() const { return m_verifyCodeData; }
    void setVerifyCodeGameData(const CSProto::PhraseGameData& data) { m_verifyCodeData = data; }

    // ---- picture downloads ---------------------------------------------------------------
    // Any thread: queues a finished picture for the next per-frame announcement.
    void addDowloadImgName(const std::string& name);
    // Posts "updata_my_portait".
    void onMyPortaitDownloaded();

    // Tests: every field back to its start value, observers registered again, the update scheduled.
    void resetForTest();

private:
    DataManager();
    void resetFields();
    void onRoleMisc(const CSProto::CMD_ROLE_MISCSC& role);
    void applyOnlineGifts(const CSProto::OnlineGiftPara& next, const CSProto::OnlineGiftPara& bull);
    void ensureScheduled();

    std::string m_externalAccountInfo;
    bool m_needDealBackDown = false;
    int m_gameId = 0;
    int m_objId = 0;
    long long m_bornId = 0;
    int m_todayChargeCount = 0;
    int m_portraitId = 1;
    int m_gender = 0;
    int m_level = 0;
    int m_vipLevel = 0;
    long long m_coin = 0;
    long long m_masonry = 0;
    long long m_diamond = 0;
    long long m_goldLeaf = 0;
    int m_exp = 0;
    int m_maxExp = 0;
    int m_vipExp = 0;
    int m_maxVipExp = 0;
    int m_conLoginDays = 0;
    int m_lastChargeTime = 0;
    int m_slotGold = 0;
    int m_chargeBeginTime = 0;
    int m_chargeLeftTime = 0;
    long long m_funcMask = 0;
    long long m_hallFuncMask = 0;
    bool m_conLoginGiftDealt = true;
    bool m_guideFinished = true;
    bool m_limitedSaleOwned = false;
    int m_limitedSaleGoodsId = 0;
    bool m_nextOnlineGift = false;
    int m_onlineGiftTime = 0;
    int m_onlineGiftCoin = 0;
    int m_onlineGiftRatio = 0;
    bool m_nnOnlineGift = false;
    int m_nnOnlineGiftTime = 0;
    int m_nnOnlineGiftCoin = 0;
    int m_nnOnlineGiftRatio = 0;
    int m_barCount = 0;
    int m_777Count = 0;
    int m_bankerCount = 0;
    int m_bankruptcyCount = 0;
    int m_costPerDraw = 0;
    int m_drawHistoryLength = 0;
    int m_drawsLeft = 0;
    int m_totalDraws = 0;
    int m_ratingState = 2;
    bool m_ratingPromptHandled = false;
    std::vector<CSProto::PROPERTY> m_drawHistory;
    std::string m_name;
    std::string m_account;
    TLReward m_tlReward;
    long long m_phoneNumber = 0;
    int m_lastPayType = 0;
    int m_maxVipLevel = 15;
    bool m_needShowNotice = false;
    int m_chargeEndTime = 0;
    bool m_waitPaySuccEnd = false;
    std::map<long long, int> m_msgTags;
    sVivoAccount m_vivoAccount;
    std::vector<std::string> m_downloadQueue;
    mutable std::mutex m_downloadLock;
    int m_verifyCodeState = 0;
    CSProto::PhraseGameData m_verifyCodeData{};
    std::string m_installApkMd5;
    std::string m_sessionId;
    std::string m_authKey;
    std::string m_loginAddr;
    int m_authChannel = 0;
    std::string m_authAccount;
    std::string m_authToken;
    std::string m_accUniqKey;
    std::string m_buyuAddr;
    int m_analyticsAccountKind = 0;
    bool m_prizePanelAllowed = false;
};
