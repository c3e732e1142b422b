// Stand-in for the start screen until the lobby's own exists: on init it installs the engine's
// notification node (a plain node of the window's size, entered) when there is none yet, and it keeps
// its status (0: idle, ready to log in). While it is up it hears the login answer (200); the update
// box's update choice downloads the package from the answer's address. It sets the
// hall's design resolution when entered and left.
#pragma once

#include <string>

#include "engine/Scene.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"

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

    // The login answer: reported to analytics; above 3 the screen returns to its first state; 1 and 2
    // keep the answer's text and package address and show the update box; 3 changes nothing.
    void onAloginResult(const CSProto::CMD_ALOGINSC& answer);
    const std::string& getUpdateMessage() const { return m_updateMessage; }
    const std::string& getPackageUrl() const { return m_packageUrl; }
    // The update box's buttons: the update choice starts the package download.
    void onUpdateBoxButton(int button);

private:
    int m_status = 0;
    std::string m_updateMessage;
    std::string m_packageUrl;
    MsgDispatcher::Callback m_onAlogin;
};
