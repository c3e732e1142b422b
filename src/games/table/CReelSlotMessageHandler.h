// The reel slot's server side: turns the room's messages (spin results, pool refreshes, other
// players' awards, players entering and leaving the view) into values of the data store, and sends
// the spin request from what the store holds. A member of the reel slot scene; the target of its
// own observers, which live from the enter answer to the scene's exit.
#pragma once

#include <functional>

#include "engine/EventDispatcher.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"

class CReelSlotMessageHandler {
public:
    // Registers one observer of a game command for a target (the hosting scene's shape does it).
    using Observe = std::function<void(int gameCmd, MsgDispatcher::Callback callback, void* target)>;

    CReelSlotMessageHandler();
    ~CReelSlotMessageHandler();
    CReelSlotMessageHandler(const CReelSlotMessageHandler&) = delete;
    CReelSlotMessageHandler& operator=(const CReelSlotMessageHandler&) = delete;

    void SetObserve(Observe observe) { m_observe = std::move(observe); }
    // Stores the enter answer, then observes 2001, 2002, 205, 206 and 2003 with this handler as target.
    void OnInitMessageHander(const CSProto::CMD_LABA_ENTERDATASC& msg);
    void OnResetMessageHander();
    // One spin (2001): free while free plays are left, the lines and the bet per line of the store.
    static void SendPlayOneRoundMessage();

    void OnEnterMessage(const CSProto::CMD_LABA_ENTERDATASC& msg);
    void OnRefreshGameMessage(const CSProto::CMD_LABA_REFRESHDATASC& msg);
    void OnPlayOneRoundMessage(const CSProto::CMD_LABA_PLAY_ONE_ROUNDSC& msg);
    void OnUpdatePlayerState(const CSProto::CMD_LABA_PLAYER_AWARDINFOSC& msg);
    void OnPlayerEnter(const CSProto::CMD_NTF_ENTERVIEWSC& msg);
    void OnPlayerExit(const CSProto::CMD_NTF_LEAVEVIEWSC& msg);

private:
    void observe(int cmd, MsgDispatcher::Callback callback);
    bool otherTable(int32_t tableId) const;

    eng::ListenerId m_buyListener = eng::kNoListener;
    Observe m_observe;
};
