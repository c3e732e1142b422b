// The hall's activity list ("Panel_activity") and the announcement shown once after entering
// ("NoticeUi"): twins that show the titled text blocks of their XML files ("config/activity" and
// "config/Anouncement", with "_buyu" variants for the fishing-hall build). The announcement reports
// its closing to the hall.
#pragma once

#include <vector>

#include "hall/HallRewardDialog.h"
#include "hall/XmlTextList.h"

class ActivityUI : public HallRewardDialog {
public:
    static ActivityUI* create();
    bool init() override;
    std::string getDescription() const override { return "ActivityUI"; }
    const std::vector<XmlTextList::Entry>& getEntries() const { return m_entries; }

protected:
    bool initList(const char* layout, const char* base, const char* buyuBase);

private:
    std::vector<XmlTextList::Entry> m_entries;
};

class AnouncementUI : public ActivityUI {
public:
    static AnouncementUI* create();
    bool init() override;
    std::string getDescription() const override { return "AnouncementUI"; }
    void setCloseCallback(std::function<void()> fn) { m_onClose = std::move(fn); }
    void close() override;

private:
    std::function<void()> m_onClose;
};
