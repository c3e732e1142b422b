// The rating reward ("Panel_comment"): a rate button that reports the rating (930) and opens the store
// page, and once the server recorded the rating a button that claims the gift (932). Drawn from the
// rating state on every open: 0 not rated, 1 rated with the gift waiting, 2 gift taken.
#pragma once

#include "hall/HallRewardDialog.h"

class CommentUI : public HallRewardDialog {
public:
    static CommentUI* create();
    bool init() override;
    std::string getDescription() const override { return "CommentUI"; }
    void setStartGainCoinCallback(std::function<void()> fn) { m_start = std::move(fn); }
    void setGainCoinEndCallback(std::function<void(eng::Node*, long long)> fn) { m_end = std::move(fn); }
    void open() override;
    void updateComm();
    // The store page is opened only when it is an http or https address.
    static bool openable(const std::string& url);

private:
    void initComInfo();
    void btnFunc();
};
