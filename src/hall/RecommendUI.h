// The referral dialog ("Panel_recommend"): the player's own invite code and the message and address to
// pass on, the paged list of the players this player brought in (926, 8 a page) with a gift to claim
// for each (927), and a field for the code of the player who brought this one in, whose gift is
// claimed once (928). And the download dialog ("Panel_download"): the app's addresses and hints with
// buttons that copy them.
#pragma once

#include "hall/HallRewardDialog.h"
#include "hall/PagedList.h"

class CursorInputTextUI;

class RecommendUI : public HallRewardDialog {
public:
    using pageType = int;
    static constexpr pageType kReferralPage = 1;

    static RecommendUI* create();
    bool init() override;
    std::string getDescription() const override { return "RecommendUI"; }
    void setOnStartGetRewardCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setOnRewardCallback(std::function<void(eng::Node*, long long)> fn) { m_end = std::move(fn); }
    void setReciveCallBack(std::function<void()> fn) { m_onReceive = std::move(fn); }
    void open() override;
    void swithShowPage(pageType page);
    // The typed code: a decimal number, 0 when it is not one; false when it does not fit 64 bits.
    static bool parseCode(const std::string& text, long long& code);
    void claimReferrerGift();
    const PagedList& paging() const { return m_paging; }
    CursorInputTextUI* getInput() const { return m_input; }
    const std::string& getCopyMessage() const { return m_copyMessage; }
    const std::string& getCopyAddress() const { return m_copyAddress; }

private:
    void initInputText();
    void initComMsg();
    void initBtns();
    void updateMsg();
    void onPage(const CSProto::CMD_RECOMMEND_QUERYPAGESC& page);
    void lockInput(long long code);

    std::string m_copyAddress;
    std::string m_copyMessage;
    PagedList m_paging;
    eng::Node* m_coinNode = nullptr;
    long long m_enteredCode = 0;
    std::function<void()> m_onReceive;
    CursorInputTextUI* m_input = nullptr;
};

class DownloadUI : public HallRewardDialog {
public:
    static DownloadUI* create();
    bool init() override;
    std::string getDescription() const override { return "DownloadUI"; }
    void btnFunc(int type);
    // Shows the copy toast, then copies the text to the clipboard.
    static void copy(const std::string& text);

private:
    void initComInfo();
};
