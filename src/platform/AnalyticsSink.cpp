/*
 * Turns analytics calls into text records appended to one list under the sink's mutex. Account
 * setters store the value in the account and then pass a record to the sink that made it, so
 * account and charge calls share one ordered list. Readers get copies of that list, which later
 * calls do not change. Replaced accounts are retired and not freed, so a pointer from setAccount
 * stays usable.
 */
#include "platform/AnalyticsSink.h"

#include <cstdio>

namespace platform {

namespace {
// "%g" keeps six significant digits and drops trailing zeros: 6.0 gives "6", 0.5 gives "0.5" and
// 1234567 gives "1.23457e+06".
std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

void AnalyticsAccount::setAccountType(int type) {
    type_ = type;
    sink_->record({"setAccountType", {std::to_string(type)}, {}});
}

void AnalyticsAccount::setAccountName(const std::string& name) {
    name_ = name;
    sink_->record({"setAccountName", {name}, {}});
}

void AnalyticsAccount::setLevel(int level) {
    level_ = level;
    sink_->record({"setLevel", {std::to_string(level)}, {}});
}

void AnalyticsAccount::setGender(Gender gender) {
    gender_ = gender;
    sink_->record({"setGender", {std::to_string(static_cast<int>(gender))}, {}});
}

// Created on first use and never deleted, so the sink and the account pointers it handed out
// outlive static destructors.
AnalyticsSink& AnalyticsSink::getInstance() {
    static AnalyticsSink* sink = new AnalyticsSink();
    return *sink;
}

std::string AnalyticsSink::getDeviceId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceId_;
}

void AnalyticsSink::setDeviceId(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    deviceId_ = id;
}

AnalyticsAccount* AnalyticsSink::setAccount(const std::string& accountId) {
    AnalyticsAccount* account;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Moved aside before the reset below, which would otherwise delete an account that callers
        // may still point to.
        if (account_) retired_.push_back(std::move(account_));
        account_.reset(new AnalyticsAccount(this, accountId));
        account = account_.get();
    }
    // Stands outside the block above because record takes the same mutex, which a thread must not
    // lock twice.
    record({"setAccount", {accountId}, {}});
    return account;
}

AnalyticsAccount* AnalyticsSink::getAccount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return account_.get();
}

void AnalyticsSink::onChargeRequest(const std::string& orderId, const std::string& iapId, double amount,
                                    const std::string& currency, double virtualAmount,
                                    const std::string& paymentType) {
    record({"onChargeRequest", {orderId, iapId, num(amount), currency, num(virtualAmount), paymentType}, {}});
}

void AnalyticsSink::onChargeSuccess(const std::string& orderId) {
    record({"onChargeSuccess", {orderId}, {}});
}

void AnalyticsSink::onReward(double amount, const std::string& reason) {
    record({"onReward", {num(amount), reason}, {}});
}

void AnalyticsSink::onPurchase(const std::string& item, int count, double price) {
    record({"onPurchase", {item, std::to_string(count), num(price)}, {}});
}

void AnalyticsSink::onUse(const std::string& item, int count) {
    record({"onUse", {item, std::to_string(count)}, {}});
}

void AnalyticsSink::onEvent(const std::string& name, const std::map<std::string, std::string>& params) {
    record({"onEvent", {name}, params});
}

void AnalyticsSink::record(AnalyticsRecord r) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(r));
}

std::vector<AnalyticsRecord> AnalyticsSink::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

std::vector<AnalyticsRecord> AnalyticsSink::recordsOf(const std::string& call) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<AnalyticsRecord> out;
    for (const auto& r : records_)
        if (r.call == call) out.push_back(r);
    return out;
}

void AnalyticsSink::clearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
}

void AnalyticsSink::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The move leaves account_ null, so getAccount returns null until the next setAccount.
    if (account_) retired_.push_back(std::move(account_));
    deviceId_ = "hc-device-0001";
    records_.clear();
}

}  // namespace platform
