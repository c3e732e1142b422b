// The reel slot's value store: every value the game shows or sends, by id, each with change
// handlers that widgets register. The currency ids read and write the player's balances in
// DataManager through installed getters and setters, so nothing is copied. It also keeps the stop
// index of each reel, the award lines of the last spin and the portraits of the players in view.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CReelSlotDataManager {
public:
    enum ReelSlotDataId {
        MapId = 1,
        TableId = 2,
        VipLevel = 3,
        PoolValue0 = 4,
        PoolValue1 = 5,
        PoolValue2 = 6,
        PoolValue3 = 7,
        RoundWinShown = 8,
        Coin = 9,
        Diamond = 10,
        GoldLeaf = 11,
        LineCount = 12,
        LineBet = 13,
        FreePlayCount = 14,
        RoundCoinWin = 15,
        RoundDiamondWin = 16,
        RoundGoldLeafWin = 17,
        AwardLevel = 18,
        BigWinFlag = 19,
        LinesLocked = 20,
        PlayersChanged = 21,
        PoolRollTime = 22,
    };
    static constexpr int kCoinRoomMap = 1201;

    using Handler = std::function<void(int64_t)>;
    struct ReelSlotData {
        int64_t value = 0;
        std::function<int64_t()> getter;
        std::function<void(int64_t)> setter;
        std::vector<Handler> handlers;
    };
    struct AwardLineInfo {
        int line = 0;
        int count = 0;
    };

    static CReelSlotDataManager* GetInstance();

    int64_t GetData(ReelSlotDataId id);
    // With add, value is added to the current one; notify calls the id's handlers with the result.
    void SetData(ReelSlotDataId id, int64_t value, bool add = false, bool notify = true);
    void RegisterDataHandler(ReelSlotDataId id, Handler handler, bool callNow);
    // The id's handlers with its value; id 0 calls every id's, in ascending id order.
    void CallDataHandler(int id);
    // Empties the values (handlers included) and the players, keeps the stops and award lines, and
    // installs the balance, VIP and line-lock accessors.
    void ResetDataManger();

    bool IsNormalMap();
    int64_t GetCurrentBetMoney();
    const char* GetNormalMoneyFlag();
    const char* GetSupperMoneyFlag();
    int64_t GetCurrentRoundNormalWinNum();
    int64_t GetCurrentRoundSupperWinNum();
    int64_t GetCurrentNormalMoneyNum();
    // True with free plays left or a balance that covers the stake; otherwise offers the quick
    // recharge of the missing amount and is false.
    bool CheckEnableRoundPlay();

    // True once all five reels have their stop index.
    bool IsPlayRequestRespose() const { return m_stops.size() > 4; }
    void ClearRollerLineStopItem() { m_stops.clear(); }
    void SetRollerLineStopItemIndex(int reel, int index) { m_stops[reel] = index; }
    int GetRollerLineStopItemIndex(int reel) const;

    void AddPlayerInfo(int objectId, const std::string& address) { m_players[objectId] = address; }
    void RemovePlayer(int objectId) { m_players.erase(objectId); }
    std::map<int, std::string> GetPlayerInfos() const { return m_players; }
    void SetAwardLineInfo(std::vector<AwardLineInfo> lines) { m_awardLines = std::move(lines); }
    std::vector<AwardLineInfo> GetAwardLineInfo() const { return m_awardLines; }

private:
    CReelSlotDataManager() = default;

    std::map<int, ReelSlotData> m_values;
    std::map<int, int> m_stops;
    std::vector<AwardLineInfo> m_awardLines;
    std::map<int, std::string> m_players;
};
