// Stand-in for the task-reward dialog until the hall services' own exists: it asks for pages of
// tasks, keeps the tasks of every page that comes in, asks for a task's reward only while that task's
// reward is waiting (state 2), and updates the task whose reward was paid (back to state 1 with no
// progress when it repeats, else state 3), handing its reward to the reward callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"

class RewardUI : public eng::Layer {
public:
    static constexpr uint8_t kStateRewardWaiting = 2;
    static constexpr uint8_t kStateCollected = 3;

    static RewardUI* create();
    bool init() override;
    std::string getDescription() const override { return "RewardUI"; }
    void onEnter() override;
    void onExit() override;

    void requestPage(int16_t page);
    // Sends the reward request when the task is listed with state 2; false otherwise.
    bool requestTaskAward(int16_t taskId);

    void onTaskList(const CSProto::CMD_TASK_LISTSC& page);
    void onTaskAward(const CSProto::CMD_GET_TASK_AWARDSC& answer);

    const std::vector<CSProto::OneTask>& getTasks() const { return m_tasks; }
    const CSProto::OneTask* findTask(int16_t taskId) const;
    // Called with the coins of each paid task.
    void setRewardCallback(std::function<void(int coins)> callback) { m_onReward = std::move(callback); }

private:
    std::vector<CSProto::OneTask> m_tasks;
    std::function<void(int)> m_onReward;
    MsgDispatcher::Callback m_onList;
    MsgDispatcher::Callback m_onAward;
};
