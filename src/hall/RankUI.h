// The rankings ("Panel_rank"): tabs and sub-tabs with one list per sub-tab, each paged from the server
// (903, 8 rows a page), plus a local tab of the recharge rewards from "config/ChargeReward.csv". A
// tab change, an open or a show asks for a refresh, which the next frame carries out on the list
// then visible; an answer for another kind, parameter or page is dropped. A moderator's tap on a
// row opens the moderator console for that player.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hall/HallRewardDialog.h"
#include "hall/PagedList.h"

namespace eng::ui {
class Button;
class ListView;
class Widget;
}  // namespace eng::ui

class RankUI : public HallRewardDialog {
public:
    using RankType = int;
    static constexpr RankType kChargeRewards = 3;

    class RowRecord : public eng::Ref {
    public:
        bool init() { return true; }
        long long playerId = 0;
        int vip = 0;
        std::string name;
    };

    static RankUI* create();
    bool init() override;
    std::string getDescription() const override { return "RankUI"; }
    void setVisible(bool visible) override;
    void update(float dt) override;
    void open() override;

    void switchSubPanel(int tag, bool refresh);
    void switchSubPanel(int tag, int subTag, bool refresh);
    void setCloseCallBack(std::function<void()> callback);
    void setOnStartGetRewardCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setOnRewardCallback(std::function<void(eng::Node*, long long)> fn) { m_end = std::move(fn); }
    void switchRank() { m_refreshWanted = true; }
    void switchRank(RankType type);

    // The request of a rank type: (list kind, parameter).
    static std::pair<uint8_t, uint32_t> requestOf(RankType type);
    // The paging key of a rank list: its kind and parameter.
    static long long listKey(uint8_t kind, uint32_t parameter);
    // Amounts above 100000 in ten thousands with the unit text, others plain.
    static std::string amountText(long long value);
    eng::ui::ListView* currentList() const;
    RankType getCurrentRankType() const { return m_rankType; }
    const PagedList& paging() const { return m_paging; }

private:
    void initSubUI();
    void initChargeRewardCfgs();
    void updateChargeReward();
    void selectSubTab(eng::Node* buttons, eng::Node* subs, int subTag, bool refresh);
    void onPage(const CSProto::CMD_RANK_QUERYPAGESC& page);

    RankType m_rankType = 0;
    uint8_t m_kind = 0;
    uint32_t m_parameter = 0;
    bool m_refreshWanted = false;
    PagedList m_paging;
    std::map<int, eng::Node*> m_subPanels;
    std::vector<eng::ui::Widget*> m_titleButtons;
    std::vector<std::pair<std::string, std::string>> m_chargeRewards;
    std::vector<eng::Node*> m_hookedButtons;
};
