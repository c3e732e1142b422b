#include "core/DataManager.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

#include "core/CFunctionCfgManager.h"
#include "core/CPrjCommonJNIHelper.h"
#include "core/DeviceManager.h"
#include "core/GameConfig.h"
#include "core/GoodsManager.h"
#include "core/HallEventTriggerManager.h"
#include "core/JniNatives.h"
#include "core/Log.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/TalkingDataHelper.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {

constexpr int kProc = KConnectProto::WX_CMD_PROC;
constexpr int kAuth = KConnectProto::WX_CMD_NEW_UNIAUTH;
constexpr int kAny = -1;
constexpr int kUiTypeFollowingBit37 = 5;
constexpr long long kBit37 = 1LL << 37;

// The low 32 bits, as the 32-bit fields take them.
int low32(long long v) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int nowSeconds() {
    return static_cast<int>(eng::Clock::wallSeconds());
}

// Standard Base64 with "=" padding; "" when the text does not decode.
std::string decodeBase64(const std::string& text) {
    if (text.empty()) return {};
    std::string out(text.size() / 4 * 3 + 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) --size;
    out.resize(size);
    return out;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// A received text by its length; a terminating zero that the length counts is not part of it.
std::string textOf(std::string_view view) {
    while (!view.empty() && view.back() == '\0') view.remove_suffix(1);
    return std::string(view);
}

std::string accountKeyOf(const std::string& uniqueKey, const char* name) {
    return uniqueKey + "_" + (name != nullptr ? name : "");
}

}  // namespace

namespace ProtoHelper {
long long GetPropValue(const CSProto::PROPERTY* list, int count, int type, bool& found) {
    found = false;
    if (list == nullptr) return 0;
    for (int i = 0; i < count; ++i) {
        if (list[i].type == type) {
            found = true;
            return list[i].value;
        }
    }
    return 0;
}
}  // namespace ProtoHelper

std::string getAccountKey(const char* name) {
    return accountKeyOf(DataManager::getInstance()->getAccUniqKey(), name);
}

DataManager* DataManager::getInstance() {
    static DataManager* instance = new DataManager();  // lives until the process ends
    return instance;
}

const std::vector<std::pair<int, int>>& DataManager::observedCommands() {
    static const std::vector<std::pair<int, int>> commands = {
        {kProc, 915}, {kProc, 924}, {kProc, 300}, {kProc, 902},  {kProc, 925},
        {kProc, 302}, {kProc, 905}, {kProc, 110}, {kProc, 1910}, {kAuth, kAny},
        {kProc, 200}, {kProc, 901}, {kProc, 912}, {kProc, 919},  {kProc, 933},
    };
    return commands;
}

DataManager::DataManager() {
    resetFields();
    attachToLink();
    setMaxVipLv();
    ensureScheduled();
    // The hooks of the core that ask the player state.
    jni::setDealBackDownQuery([] { return DataManager::getInstance()->isNeedDealBackDown(); });
    TalkingDataHelper::getInstance()->setPlayerSource([] {
        DataManager* dm = DataManager::getInstance();
        TalkingDataHelper::PlayerFacts facts;
        facts.accountKind = dm->getAnalyticsAccountKind();
        facts.bornId = dm->getBornId();
        facts.nickname = dm->getName();
        facts.level = dm->getLv();
        facts.gender = dm->getGender();
        return facts;
    });
    if (GameConfig::getInstance()->getIntValue("eable_getapkinstallapkmd5_when_datamanager_cons", 0) != 0) {
        CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(
            "com/patch/utils/JniPatchHelper", "getInstallApkMd5", {},
            [](const CPrjCommonJNIHelper::StringMap& answer) {
                auto it = answer.find("param_md5value");
                std::string md5 = it == answer.end() ? std::string() : it->second;
                DataManager::getInstance()->setInstallApkMd5(md5);
                Log::log(Log::kInfo, "getInstallApkMd5 md5 = %s", md5.c_str());
            });
    }
}

DataManager::~DataManager() {
    callService(ServiceRegistry::get().link.deleteAllObserverByTarget, static_cast<void*>(this));
    eng::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void DataManager::resetFields() {
    std::vector<std::string> queue;
    {
        std::lock_guard<std::mutex> lock(m_downloadLock);
        m_downloadQueue.swap(queue);
    }
    m_externalAccountInfo.clear();
    m_needDealBackDown = false;
    m_gameId = m_objId = 0;
    m_bornId = 0;
    m_todayChargeCount = 0;
    m_portraitId = 1;
    m_gender = m_level = m_vipLevel = 0;
    m_coin = m_masonry = m_diamond = m_goldLeaf = 0;
    m_exp = m_maxExp = m_vipExp = m_maxVipExp = 0;
    m_conLoginDays = m_lastChargeTime = m_slotGold = m_chargeBeginTime = m_chargeLeftTime = 0;
    m_funcMask = m_hallFuncMask = 0;
    m_conLoginGiftDealt = false;
    m_guideFinished = true;
    m_limitedSaleOwned = false;
    m_limitedSaleGoodsId = 0;
    m_nextOnlineGift = false;
    m_onlineGiftTime = m_onlineGiftCoin = m_onlineGiftRatio = 0;
    m_nnOnlineGift = false;
    m_nnOnlineGiftTime = m_nnOnlineGiftCoin = m_nnOnlineGiftRatio = 0;
    m_barCount = m_777Count = m_bankerCount = m_bankruptcyCount = 0;
    m_costPerDraw = m_drawHistoryLength = m_drawsLeft = m_totalDraws = 0;
    m_ratingState = 2;
    m_ratingPromptHandled = false;
    m_drawHistory.clear();
    m_name.clear();
    m_account.clear();
    m_tlReward = {};
    m_phoneNumber = 0;
    m_lastPayType = 0;
    m_maxVipLevel = 15;
    m_needShowNotice = false;
    m_chargeEndTime = 0;
    m_waitPaySuccEnd = false;
    m_msgTags.clear();
    m_vivoAccount = {};
    m_verifyCodeState = 0;
    std::memset(&m_verifyCodeData, 0, sizeof m_verifyCodeData);
    m_installApkMd5.clear();
    m_sessionId.clear();
    m_authKey.clear();
    m_loginAddr.clear();
    m_authChannel = 0;
    m_authAccount.clear();
    m_authToken.clear();
    m_accUniqKey.clear();
    m_buyuAddr.clear();
    m_analyticsAccountKind = 0;
    m_prizePanelAllowed = false;
}

void DataManager::resetForTest() {
    resetFields();
    setMaxVipLv();
    attachToLink();
    ensureScheduled();
}

void DataManager::ensureScheduled() {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!scheduler->isUpdateScheduled(this))
        scheduler->scheduleUpdate(this, 0, [this](float dt) { update(dt); });
}

void DataManager::attachToLink() {
    LinkServices& link = ServiceRegistry::get().link;
    callService(link.deleteAllObserverByTarget, static_cast<void*>(this));
    if (!link.addObserver) return;
    for (const auto& [gateway, game] : observedCommands())
        link.addObserver(this, gateway, game,
                         [this](const KConnectProto::packs& g, const CSProto::packs& c) { onMessage(g, c); });
}

// ---- messages ----------------------------------------------------------------------------------

void DataManager::onMessage(const KConnectProto::packs& gateway, const CSProto::packs& game) {
    if (gateway.cmd == kAuth) {
        const auto& answer = gateway.Body<KConnectProto::WX_CMD_NEW_UNIAUTHSC>();
        m_account = m_authAccount;
        // The id is taken as received, by its length; a refused authentication carries none.
        setSessionId(answer.result == 0 ? std::string(answer.sessionId.View()) : std::string());
        return;
    }
    if (gateway.cmd != kProc) return;
    switch (game.cmd) {
        case 300:
            onRoleMisc(game.Body<CSProto::CMD_ROLE_MISCSC>());
            break;
        case 302: {
            const auto& change = game.Body<CSProto::CMD_ATT_CHANGESC>();
            if (change.objId != static_cast<uint32_t>(m_objId)) break;
            updateAtt(change.attributes.items, change.attributes.count);
            break;
        }
        case 902: {
            const auto& gift = game.Body<CSProto::CMD_GET_ONLINETIME_GIFTSC>();
            applyOnlineGifts(gift.nextGift, gift.giftAfterNext);
            break;
        }
        case 925: {
            const auto& gift = game.Body<CSProto::CMD_REFRESH_CUR_ONLINETIME_GIFTSC>();
            applyOnlineGifts(gift.nextGift, gift.giftAfterNext);
            break;
        }
        case 905: {
            const auto& gift = game.Body<CSProto::CMD_CONLOGIN_GIFTSC>();
            setConLoginDays(gift.conLoginDays);
            // Dealt with unless today's gift is still to be claimed.
            m_conLoginGiftDealt = gift.giftAvailable == 0;
            HallEventTriggerManager::getInstance()->PushHallEvent("openConLoginGiftUI");
            break;
        }
        case 901:
            m_conLoginGiftDealt = false;
            break;
        case 110:
            setNeedShowNotice();
            break;
        case 912: {
            const auto& tags = game.Body<CSProto::CMD_NEWMSG_TAGSC>();
            clearMsgTag();
            for (const auto& tag : tags.tags) setNewMsgTag(tag.tagId, tag.count);
            break;
        }
        case 915: {
            const auto& info = game.Body<CSProto::CMD_PRIZEDRAW_CURINFOSC>();
            m_costPerDraw = info.costPerDraw;
            m_drawsLeft = info.drawsLeft;
            m_totalDraws = info.totalDraws;
            m_drawHistoryLength = info.drawHistory.count;
            setAstDrawHis(info.drawHistory.items, info.drawHistory.count);
            break;
        }
        case 919:
            m_name = textOf(game.Body<CSProto::CMD_MODIFY_NICKSC>().nick.View());
            break;
        case 924: {
            const auto& tips = game.Body<CSProto::CMD_NOTIFY_UPT_EXTAPP_TIPSSC>();
            m_tlReward = {tips.vipLevel, tips.loginReward, tips.loginTask, tips.vipAddition,
                          tips.moneyTreeAddition};
            break;
        }
        case 933: {
            const auto& hidden = game.Body<CSProto::CMD_HIDDEN_CHARGE_PLATFORMSC>();
            for (int32_t platform : hidden.platforms) {
                std::string plugin = GoodsManager::getInstance()->getPluginNameByChargePlatform(platform);
                PluginLoader::getInstance()->AddGlobalDisablePayList({plugin}, false);
            }
            break;
        }
        case 1910: {
            const auto& captcha = game.Body<CSProto::CMD_CHINESEPHRASE_DO_GAMESC>();
            TalkingDataHelper::getInstance()->reportCustomEvent("SetVerifyCodeState",
                                                                {{"code", std::to_string(captcha.state)}});
            m_verifyCodeState = captcha.state;
            m_verifyCodeData = captcha.captcha;
            HallEventTriggerManager::getInstance()->PushHallEvent("openVerifyCodeUI");
            break;
        }
        default:  // 200 and anything else: nothing
            break;
    }
}

void DataManager::onRoleMisc(const CSProto::CMD_ROLE_MISCSC& message) {
    const CSProto::RoleMisc& role = message.role;
    m_objId = static_cast<int>(role.objId);
    m_name = textOf(role.base.name.View());
    updateAtt(role.base.attributes.items, role.base.attributes.count);
    applyOnlineGifts(role.onlineGift, role.bullOnlineGift);
    setPhoneNumber(textOf(role.base.phoneNumber.View()));

    const std::string fileName = getAccountKey(kMyPortraitName);
    const std::string url = textOf(role.base.portraitUrl.View());
    if (!url.empty()) {
        callService(ServiceRegistry::get().pictures.download, url, fileName,
                    std::function<void()>([] { DataManager::getInstance()->onMyPortaitDownloaded(); }));
    } else {
        auto& files = eng::FileUtils::getInstance();
        const std::string root = files.getWritablePath(false);
        // Without a writable root there is no portrait folder to clean.
        if (!root.empty()) {
            const std::string path = root + "portait/" + fileName;
            if (files.isFileExist(path)) files.removeFile(path);
        }
    }
    m_authKey = textOf(role.key.View());
}

void DataManager::applyOnlineGifts(const CSProto::OnlineGiftPara& next, const CSProto::OnlineGiftPara& bull) {
    m_nextOnlineGift = next.giftPending != 0;
    setOnlineGiftLeftSec(next.secondsLeft);
    m_onlineGiftCoin = next.coins;
    m_onlineGiftRatio = next.ratio;
    m_nnOnlineGift = bull.giftPending != 0;
    m_nnOnlineGiftTime = bull.secondsLeft;
    m_nnOnlineGiftCoin = bull.coins;
    m_nnOnlineGiftRatio = bull.ratio;
}

void DataManager::updateAtt(const CSProto::PROPERTY* list, int count) {
    auto has = [&](int type, long long& value) {
        bool found = false;
        value = ProtoHelper::GetPropValue(list, count, type, found);
        return found;
    };
    long long v = 0;
    if (has(PROP_LEVEL, v)) setLv(low32(v));
    if (has(PROP_COIN, v)) m_coin = v;
    if (has(PROP_GENDER, v)) setGender(low32(v));
    if (has(PROP_DIAMOND, v)) {
        setMasonry(v);
        m_diamond = v;
    }
    if (has(PROP_EXP, v)) m_exp = low32(v);
    if (has(PROP_PORTRAIT, v)) m_portraitId = low32(v);
    if (has(PROP_VIP_LEVEL, v)) m_vipLevel = low32(v);
    if (has(PROP_SLOT_GOLD, v)) m_slotGold = low32(v);
    if (has(PROP_MAX_EXP, v)) m_maxExp = low32(v);
    if (has(PROP_GUIDE_FINISHED, v)) m_guideFinished = v == 1;
    if (has(PROP_VIP_EXP, v)) m_vipExp = low32(v);
    if (has(PROP_MAX_VIP_EXP, v)) m_maxVipExp = low32(v);
    if (has(PROP_LAST_CHARGE_TIME, v)) m_lastChargeTime = low32(v);
    if (has(PROP_CHARGE_BEGIN_TIME, v)) m_chargeBeginTime = low32(v);
    if (has(PROP_CHARGE_LEFT_TIME, v)) setChargeLeftTime(low32(v));
    if (has(PROP_FUNC_MASK, v)) setFuncMask(v);
    if (has(PROP_BORN_ID, v)) setBornId(v);
    if (has(PROP_BANKER_COUNT, v)) m_bankerCount = low32(v);
    if (has(PROP_BANKRUPTCY_COUNT, v)) m_bankruptcyCount = low32(v);
    if (has(PROP_BAR_COUNT, v)) m_barCount = low32(v);
    if (has(PROP_777_COUNT, v)) m_777Count = low32(v);
    if (has(PROP_TODAY_CHARGE_COUNT, v)) m_todayChargeCount = low32(v);
    if (has(PROP_LIMITED_SALE, v)) m_limitedSaleOwned = v != 0;
    if (has(PROP_LAST_PAY_TYPE, v)) m_lastPayType = low32(v);
    if (has(PROP_RATING_STATE, v)) m_ratingState = low32(v);
    if (has(PROP_GOLD_LEAF, v)) m_goldLeaf = v;
    if (has(PROP_ANALYTICS_ACCOUNT_KIND, v)) m_analyticsAccountKind = low32(v);
    if (has(PROP_PRIZE_PANEL, v)) m_prizePanelAllowed = v == 0;
}

// ---- setters that do more than store -------------------------------------------------------------

void DataManager::setBornId(long long id) {
    DM::DeviceManager::getInstance()->registerXGPush(std::to_string(id));
    m_bornId = id;
}

void DataManager::setName(const std::string& name) {
    m_name = name;
    TalkingDataHelper::getInstance()->setName(name);
}

void DataManager::setLv(int level) {
    m_level = level;
    TalkingDataHelper::getInstance()->setLv(level);
}

void DataManager::setGender(int gender) {
    m_gender = gender;
    TalkingDataHelper::getInstance()->setGender(gender);
}

void DataManager::setSessionId(const std::string& id) {
    m_sessionId = id;
    callService(ServiceRegistry::get().link.buildMessageEncryptKey, std::string_view(m_sessionId));
}

void DataManager::setChargeLeftTime(int n) {
    m_chargeLeftTime = n;
    m_chargeEndTime = n > 0 ? nowSeconds() + n : 0;
}

void DataManager::setOnlineGiftLeftSec(int n) {
    m_onlineGiftTime = nowSeconds() + n;
}

void DataManager::setPhoneNumber(const std::string& text) {
    const std::string& source = text.empty() && m_authAccount.size() == 11 ? m_authAccount : text;
    m_phoneNumber = std::strtoll(source.c_str(), nullptr, 10);
}

void DataManager::setWaitPaySucEnd(bool wait) {
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene())
        running->stopActionByTag(kWaitPayActionTag);
    m_waitPaySuccEnd = wait;
}

void DataManager::setConLoginDays(int n) {
    m_conLoginDays = n;
    auto& settings = eng::UserDefault::getInstance();
    settings.setIntegerForKey(getAccountKey("iConLoginDays"), n);
    settings.setIntegerForKey(getAccountKey("iLastLoginDate"), nowSeconds());
    settings.flush();
}

void DataManager::setMaxVipLv() {
    m_maxVipLevel = GameConfig::getInstance()->getIntValue("max_vip_level", 15);
}

int DataManager::getVip() const {
    return CFunctionCfgManager::getInstance()->enableMallFunction() ? m_vipLevel : 0;
}

void DataManager::setVivoAccount(const std::string& a, const std::string& b, const std::string& c,
                                 bool flag) {
    m_vivoAccount.first = a;
    m_vivoAccount.second = b;
    m_vivoAccount.third = c;
    m_vivoAccount.flag = flag;
    m_vivoAccount.isSet = true;
}

std::string DataManager::getExternalAccountInfo(const std::string& key) const {
    if (key.empty()) return m_externalAccountInfo;
    for (const std::string& entry : split(m_externalAccountInfo, ';')) {
        std::vector<std::string> parts = split(entry, ':');
        if (parts.size() >= 2 && parts[0] == key) return decodeBase64(parts[1]);
    }
    return {};
}

// ---- masks -----------------------------------------------------------------------------------

void DataManager::setFuncMask(long long mask) {
    m_funcMask = mask;
    if (BuildGameUiType == kUiTypeFollowingBit37)
        CurrentGameUiType = disableFuncMask(kBit37) ? 0 : BuildGameUiType;
}

bool DataManager::disableFuncMask(long long mask) const {
    return (mask & m_funcMask) != 0 || (mask & m_hallFuncMask) != 0;
}

void DataManager::updateGameFunctionCtrlConfig(const std::string& name, const std::string& value) {
    if (name == "hall") {
        m_hallFuncMask = 0;
        for (const std::string& item : split(value, ':')) {
            if (item.empty()) continue;
            if (item[0] == '<') {
                char* end = nullptr;
                const unsigned long long bit = std::strtoull(item.c_str() + 1, &end, 10);
                if (end == item.c_str() + 1 || bit >= 64) continue;
                m_hallFuncMask |= static_cast<long long>(1ULL << bit);
                continue;
            }
            // Read into 32 bits, then widened with its sign.
            const auto bits = static_cast<uint32_t>(std::strtoul(item.c_str(), nullptr, 16));
            m_hallFuncMask |= static_cast<long long>(static_cast<int32_t>(bits));
        }
    } else if (name == "pay") {
        PluginLoader::getInstance()->AddGlobalDisablePayList(split(value, ':'), true);
    } else if (name == "goods") {
        GoodsManager::setGoodsDisableState(name, value);
    }
}

// ---- announcements, history, tags --------------------------------------------------------------

void DataManager::setNeedShowNotice() {
    m_needShowNotice = false;
    GameConfig* config = GameConfig::getInstance();
    if (config->hasKey("notice_show_end_time")) {
        const time_t now = eng::Clock::wallSeconds();
        const time_t end = config->getTimeValue("notice_show_end_time");
        const time_t start = config->hasKey("notice_show_start_time")
                                 ? config->getTimeValue("notice_show_start_time")
                                 : now + 1;
        m_needShowNotice = now >= start && end >= now;
    }
    if (m_needShowNotice) HallEventTriggerManager::getInstance()->PushHallEvent("openAnnouncementUI");
}

void DataManager::setAstDrawHis(const CSProto::PROPERTY* list, int count) {
    m_drawHistory.clear();
    const int n = count < m_drawHistoryLength ? count : m_drawHistoryLength;
    for (int i = 0; i < n; ++i) m_drawHistory.push_back(list[i]);
}

void DataManager::setAstDrawHisAtHead(const CSProto::PROPERTY& entry) {
    m_drawHistory.insert(m_drawHistory.begin(), entry);
}

void DataManager::removeAstDrawHisEnd() {
    if (!m_drawHistory.empty()) m_drawHistory.pop_back();
}

void DataManager::clearMsgTag() {
    for (auto& [id, tag] : m_msgTags) tag = 0;
}

int DataManager::getNewMsgTag(long long id) const {
    auto it = m_msgTags.find(id);
    return it == m_msgTags.end() ? 0 : it->second;
}

// ---- picture downloads ------------------------------------------------------------------------

void DataManager::addDowloadImgName(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_downloadLock);
    m_downloadQueue.push_back(name);
}

void DataManager::onMyPortaitDownloaded() {
    eng::EventDispatcher::getInstance().dispatchCustomEvent("updata_my_portait");
}

void DataManager::update(float /*dt*/) {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(m_downloadLock);
        names.swap(m_downloadQueue);
    }
    // Announced outside the lock, so a listener may queue the next picture.
    auto& files = eng::FileUtils::getInstance();
    for (const std::string& name : names) {
        eng::NotificationCenter::getInstance().postNotification(
            name, {{"kPath", files.fullPathForFilename(name)}, {"kNotifyName", name}});
        eng::EventDispatcher::getInstance().dispatchCustomEvent(name);
    }
}
