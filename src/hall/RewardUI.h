// The hall's task list ("Panel_reward"): a paged list of the player's tasks (6 a page), each with its
// title, description, progress bar, reward coins and a claim button shown while the reward waits
// (state 2). A claimed task goes back to not finished with no progress when it repeats, else it
// shows as taken; its reward flies to the hall. Answers count only while the dialog is shown.
#pragma once

#include <string>

#include "hall/HallRewardDialog.h"
#include "hall/PagedList.h"

namespace eng::ui {
class ListView;
class Widget;
}  // namespace eng::ui

class RewardUI : public HallRewardDialog {
public:
    static constexpr uint8_t kStateWorking = 1;
    static constexpr uint8_t kStateRewardWaiting = 2;
    static constexpr uint8_t kStateCollected = 3;

    // A cell's task (its user object).
    class TaskRecord : public eng::Ref {
    public:
        bool init() { return true; }
        uint16_t taskId = 0;
        uint8_t state = 0;
        uint8_t restarts = 0;
        int goal = 0;
        int reward = 0;
    };

    static RewardUI* create();
    bool init() override;
    std::string getDescription() const override { return "RewardUI"; }
    void setOnStartGetRewardCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setOnRewardCallback(std::function<void(eng::Node*, long long)> fn) { m_end = std::move(fn); }
    void open() override;

    eng::ui::ListView* getList() const { return m_paging.getList(); }
    const PagedList& paging() const { return m_paging; }
    eng::ui::Widget* findCell(int taskId) const;
    static TaskRecord* recordOf(eng::Node* cell);
    // A bar's percent: progress x 100 / goal; a goal of 0 or less shows 0 % without progress and
    // 100 % with some.
    static float barPercent(int progress, int goal);

private:
    void initUI();
    void onTaskList(const CSProto::CMD_TASK_LISTSC& page);
    void onTaskAward(const CSProto::CMD_GET_TASK_AWARDSC& answer);
    void showState(eng::Node* cell, uint8_t state);
    void showProgress(eng::Node* cell, int progress, int goal);

    PagedList m_paging;
};
