/*
 * Passes player, payment and custom events on to the analytics sink. login chooses the account id
 * and keeps the account object, which the name, level and gender setters need; before login they
 * do nothing. Payment, reward, item and event reports go straight to the sink and do not check for
 * a login.
 */
#include "core/TalkingDataHelper.h"

#include "core/DeviceManager.h"
#include "core/Log.h"
#include "platform/AnalyticsSink.h"

using platform::AnalyticsAccount;
using platform::AnalyticsSink;

// Created on first use and never deleted, so it stays usable while other static objects are
// destroyed at exit.
TalkingDataHelper* TalkingDataHelper::getInstance() {
    static TalkingDataHelper* instance = new TalkingDataHelper();
    return instance;
}

namespace {
// Values other than 1 and 2, including 0, become kUnknown.
AnalyticsAccount::Gender genderOf(int gender) {
    if (gender == 1) return AnalyticsAccount::kMale;
    if (gender == 2) return AnalyticsAccount::kFemale;
    return AnalyticsAccount::kUnknown;
}
}  // namespace

void TalkingDataHelper::login() {
    // Only the first call has an effect; later changes to the player go through the setters.
    if (m_logined) return;
    // Without a player source the default facts apply.
    PlayerFacts facts = m_playerSource ? m_playerSource() : PlayerFacts{};
    std::string accountId = DM::DeviceManager::getInstance()->getDeviceUniqueId();
    // The device id stands unless accountKind is 1, when bornId in decimal replaces it.
    if (facts.accountKind == 1) accountId = std::to_string(facts.bornId);
    Log::log(Log::kInfo, "[TalkingDataHelper] login : account = %s", accountId.c_str());
    AnalyticsAccount* account = AnalyticsSink::getInstance().setAccount(accountId);
    account->setAccountType(1);
    // An empty nickname or a level of 0 counts as not known and is not sent, whereas gender is
    // always sent.
    if (!facts.nickname.empty()) account->setAccountName(facts.nickname);
    if (facts.level != 0) account->setLevel(facts.level);
    account->setGender(genderOf(facts.gender));
    m_account = account;
    m_logined = true;
}

void TalkingDataHelper::setName(const std::string& name) {
    if (m_logined && m_account) m_account->setAccountName(name);
}

void TalkingDataHelper::setLv(int level) {
    if (m_logined && m_account) m_account->setLevel(level);
}

void TalkingDataHelper::setGender(int gender) {
    if (m_logined && m_account) m_account->setGender(genderOf(gender));
}

void TalkingDataHelper::onChargeRequest(const std::string& orderId, const std::string& iapId, double amount,
                                        const std::string& currency, double virtualAmount,
                                        const std::string& paymentType) {
    AnalyticsSink::getInstance().onChargeRequest(orderId, iapId, amount, currency, virtualAmount,
                                                 paymentType);
}

void TalkingDataHelper::onChargeSuccess(const std::string& orderId) {
    AnalyticsSink::getInstance().onChargeSuccess(orderId);
}

void TalkingDataHelper::onReward(double amount, const std::string& reason) {
    AnalyticsSink::getInstance().onReward(amount, reason);
}

void TalkingDataHelper::onPurchase(const std::string& item, int count, double price) {
    AnalyticsSink::getInstance().onPurchase(item, count, price);
}

void TalkingDataHelper::onUse(const std::string& item, int count) {
    AnalyticsSink::getInstance().onUse(item, count);
}

// Reported as an ordinary item use under the fixed item name "coin".
void TalkingDataHelper::onUseCoin(int count) {
    onUse("coin", count);
}

void TalkingDataHelper::onEvent(const std::string& name, const Params& params) {
    AnalyticsSink::getInstance().onEvent(name, params);
}

void TalkingDataHelper::onEventReceiveLoginGift() {
    onEvent("登录奖励领取", {});
}

void TalkingDataHelper::onEventReceiveFreeCoin() {
    onEvent("在线奖励领取", {});
}

void TalkingDataHelper::onEventReceiveTaskGift(int taskId) {
    onEvent("任务奖励领取", {{"task_id", std::to_string(taskId)}});
}

void TalkingDataHelper::onEventRequestPurchase(const std::string& payCode) {
    onEvent("请求购买", {{"payCode", payCode}});
}

void TalkingDataHelper::reportCustomEvent(const std::string& name, const Params& params) {
    auto* dm = DM::DeviceManager::getInstance();
    // Works on a copy, so the caller's parameters stay as they were while version, channel and
    // device are added.
    Params all = params;
    all.emplace("game_version", std::to_string(dm->getAppVersionCode()));
    all.emplace("channel_id", dm->getChannelId());
    all.emplace("device_id", dm->getDeviceUniqueId());
    onEvent(name, all);
}

// Lets login run again. The account object is only forgotten, not deleted, and the player source
// stays set.
void TalkingDataHelper::resetForTest() {
    m_account = nullptr;
    m_logined = false;
}
