// The server messages that matter wherever the player is: login results and kick-off, error notices
// and toasts, the offer when coins run short, server message boxes, the ping answer, the payment
// success, and the scene changes the server orders (the warp answer and every game's enter-data
// message). Also the box of a failed connect and the two ways back to the start screen. Its
// observers stay registered for the whole run. Scenes of the lobby, games and hall come from the
// service registry.
#pragma once

#include <map>
#include <string>

#include "engine/EventDispatcher.h"
#include "engine/Ref.h"
#include "net/MsgDispatcher.h"

class CommonMsgHelper : public eng::Ref {
public:
    static constexpr const char* kErrorTable = "config/Errorcode.csv";
    static constexpr int kBoxTag = 129;
    static constexpr int kPaySuccActionTag = 111;

    // One entry of the error table.
    struct LoginResInfo {
        int code = 0;
        std::string text;
        bool show = true;
        bool second = false;  // read and kept; nothing depends on it
        bool back = false;    // the confirm button returns to the start screen
    };

    static CommonMsgHelper* getInstance();
    ~CommonMsgHelper() override;

    void init();
    void initMsg();
    // Reads the error table (a later line of a code replaces an earlier one; short lines skipped).
    void loadCfg();

    // The box of a code: its table entry, or a fallback text naming the code.
    void showMsgBox(int code);
    void showMsgBox(const LoginResInfo& entry);
    const std::map<int, LoginResInfo>& getErrorTable() const { return m_errors; }

    // The start screen set back to idle when it runs, else a new one replaces the running scene.
    static void goToMainScene();
    // Logs out of the account plug-in, closes the link, then as goToMainScene.
    static void logoutToMainScene();

    void onConnectFail(eng::EventCustom& event);
    void onConnectSucc(eng::EventCustom& event);

    // Tests: observers and the table again, listeners kept.
    void resetForTest();

private:
    CommonMsgHelper();
    void onPacket(const KConnectProto::packs& gateway, const CSProto::packs& game);
    void onWarp(int mapId);
    void onPaySucc(const CSProto::packs& game);

    std::map<int, LoginResInfo> m_errors;
    eng::ListenerId m_failListener = eng::kNoListener;
    eng::ListenerId m_succListener = eng::kNoListener;
    MsgDispatcher::Callback m_onPacket;
};
