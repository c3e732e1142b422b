// The hall's lucky draw ("Panel_lottery"): a ring of award cells, a highlight that runs around the
// ring and stops on the cell of the prize the server drew, a strip of the last 20 prizes, the draws
// left and, with none left, a box that offers a VIP upgrade. A tap asks for a draw (once at a time,
// a 15 s guard makes the button usable again); the answer runs the highlight, the prize flies into
// the strip and the hall's end callback runs. The award cells come from the VIP award table that
// "config/lotteryVipMap.csv" names for the player's VIP level.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hall/HallRewardDialog.h"

class LotteryUI : public HallRewardDialog {
public:
    static constexpr int kBlinkTag = 2222;
    static constexpr int kGuardTag = 2223;
    static constexpr float kGuardSeconds = 15.f;
    static constexpr int kFallbackCell = 6;
    static constexpr int kHistoryLimit = 20;

    static LotteryUI* create();
    bool init() override;
    std::string getDescription() const override { return "LotteryUI"; }

    void setOnStartLotteryCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setLotteryResultCallback(std::function<void(bool)> fn) { m_onResult = std::move(fn); }
    void setOnLotteryCallback(std::function<void(eng::Node*, bool)> fn) { m_onLottery = std::move(fn); }
    void setCoinCallbacks(const GainCoinCallbacks& callbacks) override;

    void open() override;
    void close() override;

    // The highlight run: the cells lit from the current cell down to the target, `rounds` whole
    // turns first; and the gap before each lit cell after the first.
    static int litCells(int current, int target, int cellCount, int rounds);
    static std::vector<float> gaps(int total);

    // The cell code a prize lands on.
    int convertDrawRetToCode(const CSProto::PROPERTY& prize) const;
    // The award table's file for the player's VIP level ("" when none).
    static std::string getConfig();
    void lotteryAction(bool stop);
    void initTimesUseUpBox();
    void closeTimesUseUpBox();

    int getCurrentCell() const { return m_currentCell; }
    bool isBusy() const { return m_busy; }
    int getDrawsLeft() const { return m_drawsLeft; }
    const std::map<int, std::map<int, long long>>& getAwardMap() const { return m_awardMap; }

private:
    void initUI();
    void inithistItemInfo();
    void initHLInfo();
    void initScollViewSize();
    void calScollViewSize(int n);
    void initAwardMapCode();
    void loadTextureByUrl(int code, long long amount, const std::string& icon);
    void initComInfo();
    void initHisLotteryInfo();
    void getLotteryReult();
    void addLotteryEvent();
    void initHint();
    void onStart();
    void onDrawAnswer(const CSProto::CMD_PLAY_PRIZEDRAWSC& answer);
    void lotteryStart(const CSProto::PROPERTY& prize);
    void onLanded(int target);
    void lotteryHisUpdate(int code, int type);
    void onFlyEnd(int code);
    eng::Node* awardCell(int code) const;
    void setStartTouchable(bool touchable);

    int m_currentCell = 1;
    bool m_busy = false;
    int m_drawsLeft = 0;
    bool m_succeeded = false;
    CSProto::PROPERTY m_prize{};
    std::map<int, std::map<int, long long>> m_awardMap;
    std::function<void(bool)> m_onResult;
    std::function<void(eng::Node*, bool)> m_onLottery;
    eng::Size m_cellSize;
    float m_iconScale = 0.8f;
    eng::RefPtr<eng::Node> m_newHistoryCell;
    eng::RefPtr<eng::Node> m_flyingIcon;
};
