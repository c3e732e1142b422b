// The reel slot's tuning, read at every entry into a reel slot room: reel geometry and motion, the
// result show's timings, line and bet choices, free-play values, sounds, the VIP level that unlocks
// the line choice, the reel strips with their per-state durations, the pay lines and the exchange
// shop's goods. One JSON file and three CSV tables under "config/ReelSlot/".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CReelSlotConfig {
public:
    static constexpr const char* kCommonFile = "config/ReelSlot/ReelSlotCommonCfg.json";
    static constexpr const char* kStripFile = "config/ReelSlot/LaBaFullLineSeq.csv";
    static constexpr const char* kPayLineFile = "config/ReelSlot/LaBaAwardLinePos.csv";
    static constexpr const char* kGoodsFile = "config/ReelSlot/ExchangeGoodsCfg.csv";

    // One reel: item ids from the bottom of the strip, and the seconds of each reel state (the
    // entry of state 0 is the least stop travel, in item heights).
    struct RollerLineInfo {
        std::vector<int> items;
        std::map<int, float> durations;
    };
    // One pay line: a (column, row) cell per reel from the left, row 0 the bottom row; its colour
    // as 0xAARRGGBB (opaque below 0x1000000).
    struct AwardLineInfo {
        std::pair<float, float> cells[5] = {};
        int32_t color = 0;
    };
    struct ExchangeGoodsInfo {
        int id = 0;
        std::string name;
        int price = 0;
        std::string icon;
        std::string inputTitle;
        std::string inputPlaceholder;
        int order = 0;
        int stock = 0;
        bool shown = false;
        bool hot = false;
    };

    static CReelSlotConfig* GetInstance();

    // Reads the four files; the bet list follows the room kind of the data store's map id.
    void LoadConfig();
    // The same from the four files' texts (an empty common text keeps the earlier values).
    void LoadConfigTexts(const std::string& common, const std::string& strips, const std::string& payLines,
                         const std::string& goods);

    // Truncated to whole numbers (held within a million, so the strips' geometry stays in range).
    int GetRollerItemWidth() const { return wholeSize(m_itemWidth); }
    int GetRollerItemHeight() const { return wholeSize(m_itemHeight); }
    float GetRollAcceleration() const { return m_acceleration; }
    float GetAutoStartHoldTime() const { return m_holdTime; }
    float GetAwardLineAnimFrameTime() const { return m_lineFrameTime; }
    float GetAwardLineAnimDelay() const { return m_lineDelay; }
    float GetAwardLineAnimPlayTime() const { return m_linePlayTime; }
    float GetNumberPickerTouchSpeedRatio() const { return m_pickerRatio; }
    float GetKickoutTime() const { return m_kickoutTime; }
    int GetFreePlayLineNum() const;
    int GetFreePlayBetNum() const;
    std::vector<int> GetLineNumList() const { return m_lineNumbers; }
    std::vector<int> GetBetNumList() const { return m_betNumbers; }
    // The first bet (ascending) whose balance range holds the stake currency's balance; a range with
    // minimum -1 never matches, maximum -1 has no top. None: the free-play bet.
    int GetBetNumByCurrentMoney() const;
    std::vector<int> GetRollerLineItems(int reel) const;
    int GetRollerLineItemsCount(int reel) const;
    float GetRollerActionTime(int reel, int state, bool autoPlay) const;
    AwardLineInfo GetAwardLineInfo(int index) const;
    float GetAwardAnimTime(bool bonus, bool autoPlay) const;
    std::string GetSoundName(const std::string& id) const;
    int GetLineUnlockVipLevel() const;
    // The shown goods, sold-out last (larger display order first among those in stock).
    std::vector<ExchangeGoodsInfo> GetExchangeGoods() const;
    ExchangeGoodsInfo GetExchangeGoods(int id) const;
    void SetExchangeGoodsStock(int id, int stock);
    void SetExchangeGoodsHotFlag(int id, bool hot);

    // The lines of a CSV table after the trim, the dropped head, comment and empty lines.
    static std::vector<std::string> ReadCsvLines(const std::string& text, int headLines);

private:
    CReelSlotConfig() = default;
    static int wholeSize(float v) { return v > 1e6f ? 1000000 : v < -1e6f ? -1000000 : static_cast<int>(v); }
    void loadCommon(const std::string& text);
    void loadStrips(const std::string& text);
    void loadPayLines(const std::string& text);
    void loadGoods(const std::string& text);

    std::map<int, RollerLineInfo> m_normalLines;
    std::map<int, RollerLineInfo> m_autoLines;
    std::map<int, AwardLineInfo> m_payLines;
    float m_itemWidth = 0, m_itemHeight = 0;
    float m_acceleration = 0, m_holdTime = 0;
    std::vector<int> m_lineNumbers;
    std::vector<int> m_betNumbers;
    float m_lineFrameTime = 0, m_lineDelay = 0, m_linePlayTime = 0;
    int m_freeCoinLines = 0, m_freeDiamondLines = 0, m_freeCoinBet = 0, m_freeDiamondBet = 0;
    std::map<int, std::pair<float, float>> m_betRanges;
    float m_pickerRatio = 0, m_kickoutTime = 0;
    std::map<std::string, std::string> m_texts;
    std::map<std::string, float> m_numbers;
    std::map<int, ExchangeGoodsInfo> m_goods;
};
