// The one door to the game-analytics SDK: sets the analytics account once per run from the player
// state, keeps its name, level and gender current, and reports charges, coin use and named custom
// events; custom events sent through reportCustomEvent carry the app version, channel and device.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace platform {
class AnalyticsAccount;
}

class TalkingDataHelper {
public:
    using Params = std::map<std::string, std::string>;

    // What the account set-up reads of the player state.
    struct PlayerFacts {
        int accountKind = 0;  // 1: the born id names the account
        long long bornId = 0;
        std::string nickname;
        int level = 0;
        int gender = 0;  // 1 male, 2 female
    };
    using PlayerSource = std::function<PlayerFacts()>;

    static TalkingDataHelper* getInstance();

    // The player state installs itself here; without it the account is the device alone.
    void setPlayerSource(PlayerSource source) { m_playerSource = std::move(source); }

    void login();
    void registerAccount() {}
    void setName(const std::string& name);
    void setLv(int level);
    void setGender(int gender);
    bool isLogin() const { return m_logined; }

    void onChargeRequest(const std::string& orderId, const std::string& iapId, double amount,
                         const std::string& currency, double virtualAmount, const std::string& paymentType);
    void onChargeSuccess(const std::string& orderId);
    void onReward(double amount, const std::string& reason);
    void onPurchase(const std::string& item, int count, double price);
    void onUse(const std::string& item, int count);
    void onUseCoin(int count);
    void onEvent(const std::string& name, const Params& params);
    void onEventReceiveLoginGift();
    void onEventReceiveFreeCoin();
    void onEventReceiveTaskGift(int taskId);
    void onEventRequestPurchase(const std::string& payCode);
    void reportCustomEvent(const std::string& name, const Params& params);

    // Logged out with no account, as at the start of a run. Tests only.
    void resetForTest();

private:
    TalkingDataHelper() = default;

    platform::AnalyticsAccount* m_account = nullptr;
    bool m_logined = false;
    PlayerSource m_playerSource;
};
