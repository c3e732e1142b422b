// Stand-in for the moderator console until the hall's own exists: a named layer with the operations
// the other parts call.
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
