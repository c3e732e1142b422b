// Two paged list dialogs that no hall entry opens: the task list `TaskUI` (one `TaskCell` per task,
// 6 a page, claimed through 501) and the leaderboard `TopUI` with three tabs (VIP level, honour,
// wealth; one `TopCell` per ranked player, 8 a page, the player's own place first and a header row
// above). Answers count only while the dialog is shown; a rank answer of another tab or page is
// dropped.
#pragma once

#include <optional>

#include "hall/HallRewardDialog.h"
#include "hall/PagedList.h"

namespace eng::ui {
class ListView;
}

class TaskCell : public eng::ui::Layout {
public:
    static TaskCell* create();
    bool init() override;
    std::string getDescription() const override { return "TaskCell"; }
    void setTitle(const std::string& text);
    void setContent(const std::string& text);
    void setGold(int value);
    void setDiamond(int value);
    void setRate(float progress, float target);
    void setStatus(int status);
    using eng::ui::Layout::update;
    void update(const CSProto::OneTask& task);
    void award();
    int getData() const { return m_task.taskId; }
    const CSProto::OneTask& getTask() const { return m_task; }
    void setOnAwardBtnClicked(std::function<void(TaskCell*)> fn);

protected:
    eng::ui::Widget* createCloneInstance() const override;

private:
    CSProto::OneTask m_task{};
};

class TaskUI : public HallRewardDialog {
public:
    static TaskUI* create();
    bool init() override;
    std::string getDescription() const override { return "TaskUI"; }
    void open() override;
    eng::ui::ListView* getList() const { return m_paging.getList(); }
    const PagedList& paging() const { return m_paging; }

private:
    PagedList m_paging;
};

class TopCell : public eng::ui::Layout {
public:
    static TopCell* create();
    bool init() override;
    std::string getDescription() const override { return "TopCell"; }
    void setRank(const std::string& text);
    void setRank(int rank);
    void setNickname(const std::string& text);
    void setContent(const std::string& text, int size);
    eng::Color4B getTextColor() const;
    int getFontSize() const { return m_header ? 24 : 20; }
    // Whether the row's texts carry an outline: ranks 1 to 3, not the header or the own row. No
    // outline width is set, so the texts are drawn without one.
    bool needShowOutLine() const;
    // The outline colour of ranks 1 to 3; none for other rows.
    std::optional<eng::Color4B> getTextOutlineColor() const;
    void updateContent(int type, long long a, long long b);
    using eng::ui::Layout::update;
    void update(const CSProto::OneRankData& row, int type);
    void update(const CSProto::MyRankData& own, int type);
    void showBg(int index);
    void hideBg();
    void setHeader(bool header) { m_header = header; }
    bool isOwnRow() const { return m_own; }

protected:
    eng::ui::Widget* createCloneInstance() const override;

private:
    void styleLabel(const char* name, const std::string& text);
    CSProto::OneRankData m_row{};
    CSProto::MyRankData m_mine{};
    bool m_header = false;
    bool m_own = false;
};

class TopUI : public HallRewardDialog {
public:
    using TopType = int;
    static TopUI* create();
    bool init() override;
    std::string getDescription() const override { return "TopUI"; }
    void open() override;
    void selectTab(TopType type, bool request);
    TopType getListType() const { return m_type; }
    eng::ui::ListView* getList() const { return m_paging.getList(); }
    TopCell* getHeader() const { return m_header; }

private:
    void onPage(const CSProto::CMD_RANK_QUERYPAGESC& page);
    TopType m_type = -1;
    PagedList m_paging;
    TopCell* m_header = nullptr;
};
