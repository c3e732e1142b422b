// Stand-ins for the hall services' dialogs that other parts open until the hall's own exist: the
// moderator console and the rank dialog. Each is a named layer with the operations the other parts
// call.
#pragma once

#include <functional>
#include <string>

#include "core/ServiceRegistry.h"
#include "engine/Scene.h"

class GMUI : public eng::Layer {
public:
    static constexpr int kTag = 142;
    // The console for that player, opened at once over the running scene; autoreleased.
    static GMUI* create(long long playerId, const std::string& name, int vipLevel, const std::string& text);
    std::string getDescription() const override { return "GMUI"; }
    long long getPlayerId() const { return m_playerId; }
    const std::string& getPlayerName() const { return m_name; }
    int getVipLevel() const { return m_vipLevel; }
    const std::string& getText() const { return m_text; }

private:
    long long m_playerId = 0;
    std::string m_name;
    int m_vipLevel = 0;
    std::string m_text;
};

class RankUI : public eng::Layer {
public:
    static RankUI* create();
    bool init() override;
    std::string getDescription() const override { return "RankUI"; }
    void switchSubPanel(int panel, int page, bool refresh);
    int getPanel() const { return m_panel; }
    int getPage() const { return m_page; }
    void setCloseCallBack(std::function<void()> callback) { m_onClose = std::move(callback); }
    void close();

private:
    int m_panel = 0;
    int m_page = 0;
    std::function<void()> m_onClose;
};
