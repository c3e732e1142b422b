// The stand-in for the game-analytics SDK: an account (id, type, name, level, gender), virtual
// currency charges and rewards, item purchases and uses, and custom events with string maps. Nothing
// leaves the process; every call is recorded in order so that tests and the runner can read it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct AnalyticsRecord {
    std::string call;                           // "setAccount", "onChargeRequest", "onEvent", ...
    std::vector<std::string> args;              // the call's scalar arguments as text, in order
    std::map<std::string, std::string> params;  // custom events only
};

class AnalyticsSink;

// The SDK's account object; its setters are recorded by the sink that made it.
class AnalyticsAccount {
public:
    enum Gender { kUnknown = 0, kMale = 1, kFemale = 2 };
    void setAccountType(int type);
    void setAccountName(const std::string& name);
    void setLevel(int level);
    void setGender(Gender gender);

    const std::string& getId() const { return id_; }
    int getType() const { return type_; }
    const std::string& getName() const { return name_; }
    int getLevel() const { return level_; }
    Gender getGender() const { return gender_; }

private:
    friend class AnalyticsSink;
    AnalyticsAccount(AnalyticsSink* sink, std::string id) : sink_(sink), id_(std::move(id)) {}
    AnalyticsSink* sink_;
    std::string id_;
    int type_ = 0;
    std::string name_;
    int level_ = 0;
    Gender gender_ = kUnknown;
};

class AnalyticsSink {
public:
    static AnalyticsSink& getInstance();

    // The SDK's own device id ("hc-device-0001" unless a test sets another).
    std::string getDeviceId() const;
    void setDeviceId(const std::string& id);

    // Makes (or replaces) the account; the sink keeps it.
    AnalyticsAccount* setAccount(const std::string& accountId);
    AnalyticsAccount* getAccount() const;

    void onChargeRequest(const std::string& orderId, const std::string& iapId, double amount,
                         const std::string& currency, double virtualAmount, const std::string& paymentType);
    void onChargeSuccess(const std::string& orderId);
    void onReward(double amount, const std::string& reason);
    void onPurchase(const std::string& item, int count, double price);
    void onUse(const std::string& item, int count);
    void onEvent(const std::string& name, const std::map<std::string, std::string>& params);

    std::vector<AnalyticsRecord> records() const;
    std::vector<AnalyticsRecord> recordsOf(const std::string& call) const;
    void clearRecords();
    // No account, the default device id and no records. Tests only.
    void reset();

private:
    friend class AnalyticsAccount;
    AnalyticsSink() = default;
    void record(AnalyticsRecord r);

    mutable std::mutex mutex_;
    std::string deviceId_ = "hc-device-0001";
    std::unique_ptr<AnalyticsAccount> account_;
    std::vector<std::unique_ptr<AnalyticsAccount>> retired_;  // old accounts stay valid
    std::vector<AnalyticsRecord> records_;
};

}  // namespace platform
