// The process-wide owner of the server link: holds the one connector, connects on demand with the
// configured tries, encodes and queues outgoing gateway packets, and calls every observer whose
// gateway and game command ids match each received packet (-1 matches any). Reacts to a lost link
// (silent login, or leaving the fishing game), an undecodable packet, and the app going to the
// background and coming back. Scenes and dialogs remove their observers when they go away.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "net/Connector.h"

namespace KConnectProto {
struct packc;
}

class MsgDispatcher {
public:
    using Callback = std::function<void(const KConnectProto::packs&, const CSProto::packs&)>;

    static constexpr int kAnyCommand = -1;
    // The tag of the repeating connect tries (one sequence at a time).
    static constexpr int kConnectActionTag = 1008611;
    static constexpr float kRetryWait = 0.25f;

    // One registration. source designates the caller's function object and identifies the
    // registration; addObserver copies the callback from it.
    struct sObserver {
        void* target = nullptr;
        const Callback* source = nullptr;
        int gatewayCmd = kAnyCommand;
        int gameCmd = kAnyCommand;
        Callback callback;
        uint64_t id = 0;  // given by addObserver; tells one registration from another

        sObserver() = default;
        sObserver(void* t, const Callback* s, int gw, int game)
            : target(t), source(s), gatewayCmd(gw), gameCmd(game) {}
        sObserver(const sObserver&) = default;
        sObserver& operator=(const sObserver&) = default;
        sObserver(sObserver&& o) noexcept
            : target(o.target),
              source(o.source),
              gatewayCmd(o.gatewayCmd),
              gameCmd(o.gameCmd),
              callback(std::move(o.callback)),
              id(o.id) {}
        sObserver& operator=(sObserver&& o) noexcept {
            target = o.target;
            source = o.source;
            gatewayCmd = o.gatewayCmd;
            gameCmd = o.gameCmd;
            callback = std::move(o.callback);
            id = o.id;
            return *this;
        }
    };

    static MsgDispatcher* getInstance();
    virtual ~MsgDispatcher();

    // "host:port".
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }

    // Connects when the link is down; the outcome arrives as "connect_succ" or "connect_fail".
    void connect();
    void closeConnect();
    // Connects if needed, encodes the packet and queues it (an encoding failure drops it).
    void sendMsg(const KConnectProto::packc& packet, int tag = -1);

    void addObserver(const sObserver& record);
    // Same as addObserver({target, source, gatewayCmd, gameCmd}).
    void addObserver(void* target, const Callback* source, int gatewayCmd, int gameCmd);
    void deleteObserver(const sObserver& record);
    void deleteAllObserverByTarget(void* target);
    size_t getObserverCount() const { return m_observers.size(); }

    SM::Connector& getConnector() { return m_connector; }
    bool isConnecting() const;
    int getConnectTries() const { return m_connectTimes; }

    // Tests: link closed, no observers, no tries running, background time 0, the app-event
    // listeners registered again.
    void resetForTest();

private:
    MsgDispatcher();
    void dispatch(const KConnectProto::packs& gateway, const CSProto::packs& game);
    void onLostConnect();
    void onDecodeFail();
    void onEnterBackground();
    void onEnterForeground();
    void tryConnectStep();
    void installCallbacks();
    void addListeners();
    void removeListeners();

    double m_backgroundTime = 0.0;
    SM::Connector m_connector;
    std::vector<sObserver> m_observers;
    // Observers removed while a dispatch pass runs: skipped for the rest of the pass (and of any
    // pass it is nested in), so no callback reaches a target that went away.
    std::set<uint64_t> m_removedDuringPass;
    int m_dispatchDepth = 0;
    uint64_t m_nextObserverId = 1;
    void noteRemoved(const sObserver& record);
    std::string m_url;
    int m_connectTimes = 0;
    eng::ListenerId m_backgroundListener = eng::kNoListener;
    eng::ListenerId m_foregroundListener = eng::kNoListener;
    // The running connect sequence.
    std::vector<int> m_retryCodes;
    float m_retryWait = 0.f;
};
