// Three small hall dialogs: AboutUI (app version, a descriptive text and the app icon; six taps on
// the version in a debug build switch moderator mode on), ServiceUI (customer-service contacts
// read from "config/service.xml", channel variant first) and HelpUI (a help page no screen opens).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/UIBase.h"

class AboutUI : public UIBase {
public:
    static constexpr const char* kLayout = "publish/AboutUi_1_new.csb";
    // The tap that finds the counter at this value switches moderator mode on.
    static constexpr int kGmTapIndex = 5;

    static AboutUI* create();
    bool init() override;
    std::string getDescription() const override { return "AboutUI"; }
    void open() override;
    void close() override;

    void initUI() { initComInfo(); }
    void initComInfo();
    int getTapCount() const { return m_taps; }

private:
    void onVersionTapped();
    int m_taps = 0;
};

class ServiceUI : public UIBase {
public:
    static constexpr const char* kLayout = "publish/ServiceUi_1_new.csb";
    static constexpr float kItemMargin = 30.f;

    static ServiceUI* create();
    bool init() override;
    std::string getDescription() const override { return "ServiceUI"; }

    void initUI();
    // Reads the service file into the contact list (empty when missing or unparsable).
    void parseCfg();
    // The (name, value) contacts of a service file's text: one per child of the root element.
    static std::vector<std::pair<std::string, std::string>> readContacts(const std::string& text);
    void initComInfo();
    const std::vector<std::pair<std::string, std::string>>& getContacts() const { return m_contacts; }

private:
    std::vector<std::pair<std::string, std::string>> m_contacts;
};

class HelpUI : public UIBase {
public:
    static constexpr const char* kLayout = "publish/HelpUi_1.csb";

    static HelpUI* create();
    bool init() override;
    std::string getDescription() const override { return "HelpUI"; }
    void initUI();
    int getSubtitleCount() const { return m_subtitles; }

private:
    int m_subtitles = 0;
};
