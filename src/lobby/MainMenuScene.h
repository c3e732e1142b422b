// Stand-in for the start screen until the lobby's own exists: on init it installs the engine's
// notification node (a plain node of the window's size, entered) when there is none yet, and it keeps
// its status (0: idle, ready to log in). It sets the hall's design resolution when entered and left.
#pragma once

#include "engine/Scene.h"

class MainMenuScene : public eng::Scene {
public:
    static MainMenuScene* create();
    bool init() override;
    std::string getDescription() const override { return "MainMenuScene"; }
    void onEnter() override;
    void onExit() override;

    // 0 puts the start screen back into its idle state.
    void setStatus(int status);
    int getStatus() const { return m_status; }

private:
    int m_status = 0;
};
