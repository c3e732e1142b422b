/*
 * Fills the hall's task list page by page and carries a reward claim from the tap to the changed
 * row. Each cell owns a TaskRecord as its user object, and the claim button, findCell() and the
 * award answer all work from that record. showState() writes the state into it along with the
 * visible parts, so the two stay in step. open() starts the list over, onTaskList() appends rows,
 * a tap sends the task id, and onTaskAward() finds the row again by that id.
 */
#include "hall/RewardUI.h"

#include "core/TalkingDataHelper.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"

namespace {
constexpr int kTaskList = 500;
constexpr int kTaskAward = 501;
}  // namespace

RewardUI* RewardUI::create() {
    return eng::createRef<RewardUI>();
}

bool RewardUI::init() {
    if (!initDialog("publish/RewardUi_1_new.csb")) return false;
    initUI();
    return true;
}

void RewardUI::initUI() {
    // Every list answer goes to the paging, shown or not; it applies only while shown.
    observe(
        kTaskList, [this](const CSProto::packs& p) { onTaskList(p.Body<CSProto::CMD_TASK_LISTSC>()); },
        false);
    observe(
        kTaskAward, [this](const CSProto::packs& p) { onTaskAward(p.Body<CSProto::CMD_GET_TASK_AWARDSC>()); },
        true);
    auto* list = find<eng::ui::ListView>("ListView_reward");
    auto* model = find<eng::ui::Widget>("Panel_rewardcell");
    PagedList::useTemplate(list, model, 0);
    m_paging.attach(list, [](int page) { MsgHelper::SendTaskQueryPageMsg(static_cast<int16_t>(page)); });
}

void RewardUI::open() {
    UIBase::open();
    m_paging.restart();
}

RewardUI::TaskRecord* RewardUI::recordOf(eng::Node* cell) {
    return cell ? dynamic_cast<TaskRecord*>(cell->getUserObject()) : nullptr;
}

// The id is cut to 16 bits like the one in the record, so an int of -25536 finds task 40000.
// Returns null without a list or a match.
eng::ui::Widget* RewardUI::findCell(int taskId) const {
    eng::ui::ListView* list = getList();
    if (!list) return nullptr;
    for (eng::ui::Widget* cell : list->getItems())
        if (TaskRecord* record = recordOf(cell); record && record->taskId == static_cast<uint16_t>(taskId))
            return cell;
    return nullptr;
}

float RewardUI::barPercent(int progress, int goal) {
    if (goal <= 0) return progress <= 0 ? 0.f : 100.f;
    // Worked out in double, since progress x 100 in int overflows above 21474836. 3 of 4 gives 75;
    // the result is not capped, so 5 of 4 gives 125.
    return static_cast<float>(static_cast<double>(progress) * 100.0 / static_cast<double>(goal));
}

void RewardUI::onTaskList(const CSProto::CMD_TASK_LISTSC& page) {
    // The paging sees the answer first, even in a hidden dialog; rows are added only while it is
    // shown.
    if (!m_paging.accept(page.paging.page) || !isVisible()) return;
    eng::ui::ListView* list = getList();
    if (list) {
        for (const CSProto::OneTask& task : page.tasks) {
            list->pushBackDefaultItem();
            eng::ui::Widget* cell = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
            if (!cell) continue;
            setText(childOf(cell, "Label_title"),
                    formatText(256, "rewardui_title", wireText(task.title.View()).c_str()));
            setText(childOf(cell, "Label_content"), wireText(task.description.View()));
            setText(childOf(cell, "Label_coin"), StringHelper::Itoa(task.reward, false, false));
            auto* record = eng::createRef<TaskRecord>();
            record->taskId = static_cast<uint16_t>(task.taskId);
            record->state = task.state;
            record->restarts = task.repeats;
            record->goal = task.needed;
            record->reward = task.reward;
            // The record must hang on the cell before showState() runs, because that writes the
            // state into it. The cell's reference then keeps the record alive.
            cell->setUserObject(record);
            showState(cell, task.state);
            showProgress(cell, task.progress, task.needed);
            eng::Node* claim = childOf(cell, "Button_reward");
            onRelease(claim, [this, cell, claim] {
                TaskRecord* r = recordOf(cell);
                // The state is read from the record at the tap, not from the page answer, so a
                // task already collected is refused. beginClaim() stands last in the test, so it
                // is not reached unless a reward waits.
                if (!r || r->state != kStateRewardWaiting || !beginClaim(r->taskId, claim)) return;
                runStart();
                // The cast keeps the 16 bits: an id of 40000 goes out as -25536.
                MsgHelper::SendGetTaskAwardMsg(static_cast<int16_t>(r->taskId));
            });
        }
        list->refreshView();
    }
    m_paging.answered(page.paging.page, page.paging.pageCount);
}

void RewardUI::onTaskAward(const CSProto::CMD_GET_TASK_AWARDSC& answer) {
    // The cast matches the unsigned id given to beginClaim(); a negative form of an id above 32767
    // would not be recognised.
    if (!answerClaim(static_cast<uint16_t>(answer.taskId))) return;
    eng::ui::Widget* cell = findCell(answer.taskId);
    TaskRecord* record = recordOf(cell);
    // The claim is already ended here. When its row is gone from the list, no reward flies and no
    // event is reported.
    if (!record) return;
    // A repeating task returns to working with its goal kept, so a goal of 10 shows 0/10 again.
    // Any other value of restarts ends as collected.
    if (record->restarts == 1) {
        showState(cell, kStateWorking);
        showProgress(cell, 0, record->goal);
    } else {
        showState(cell, kStateCollected);
    }
    // The amount comes from the record filled by the list answer; the award answer is used only
    // for its task id.
    runEnd(cell, static_cast<long long>(record->reward));
    TalkingDataHelper::getInstance()->onEventReceiveTaskGift(record->taskId);
}

// State 1 shows the two unfinished images, 2 the button and the background, 3 the taken mark and
// the background. Any other state hides all five. The record is updated last, so a later tap is
// judged by what the row shows.
void RewardUI::showState(eng::Node* cell, uint8_t state) {
    show(childOf(cell, "Button_reward"), state == kStateRewardWaiting);
    show(childOf(cell, "Image_hasgot"), state == kStateCollected);
    show(childOf(cell, "Image_unfinish"), state == kStateWorking);
    show(childOf(cell, "Image_bgunfinished"), state == kStateWorking);
    show(childOf(cell, "Image_bg"), state == kStateRewardWaiting || state == kStateCollected);
    if (TaskRecord* record = recordOf(cell)) record->state = state;
}

void RewardUI::showProgress(eng::Node* cell, int progress, int goal) {
    eng::Node* panel = childOf(cell, "Panel_pb");
    if (auto* label = dynamic_cast<eng::ui::Text*>(childOf(panel, "Label_pb"))) {
        label->setString(std::to_string(progress) + "/" + std::to_string(goal));
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 1);
    }
    if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(childOf(panel, "ProgressBar_pb")))
        bar->setPercent(barPercent(progress, goal));
}
