#include "hall/RewardUI.h"

#include "net/MsgHelper.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kTaskList = 500;
constexpr int kTaskAward = 501;
}  // namespace

RewardUI* RewardUI::create() {
    return eng::createRef<RewardUI>();
}

bool RewardUI::init() {
    if (!Layer::init()) return false;
    setName("RewardUI");
    m_onList = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onTaskList(packet.Body<CSProto::CMD_TASK_LISTSC>());
    };
    m_onAward = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onTaskAward(packet.Body<CSProto::CMD_GET_TASK_AWARDSC>());
    };
    return true;
}

void RewardUI::onEnter() {
    Layer::onEnter();
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    dispatcher->addObserver(this, &m_onList, kProcCommand, kTaskList);
    dispatcher->addObserver(this, &m_onAward, kProcCommand, kTaskAward);
}

void RewardUI::onExit() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    Layer::onExit();
}

void RewardUI::requestPage(int16_t page) {
    MsgHelper::SendTaskQueryPageMsg(page);
}

bool RewardUI::requestTaskAward(int16_t taskId) {
    const CSProto::OneTask* task = findTask(taskId);
    if (!task || task->state != kStateRewardWaiting) return false;
    MsgHelper::SendGetTaskAwardMsg(taskId);
    return true;
}

void RewardUI::onTaskList(const CSProto::CMD_TASK_LISTSC& page) {
    for (const CSProto::OneTask& task : page.tasks) m_tasks.push_back(task);
}

void RewardUI::onTaskAward(const CSProto::CMD_GET_TASK_AWARDSC& answer) {
    for (CSProto::OneTask& task : m_tasks) {
        if (task.taskId != answer.taskId) continue;
        if (task.repeats == 1) {
            task.progress = 0;
            task.state = 1;
        } else {
            task.state = kStateCollected;
        }
        if (m_onReward) m_onReward(task.reward);
        return;
    }
}

const CSProto::OneTask* RewardUI::findTask(int16_t taskId) const {
    for (const CSProto::OneTask& task : m_tasks)
        if (task.taskId == taskId) return &task;
    return nullptr;
}
