// The fishing game's link: one WebSocket carrying JSON text frames, and the job queue all traffic
// and a few local signals travel through. Any thread may post a job text; MessageLayer drains the
// queue on the render thread every frame and hands each job to the worker's job handler, which
// sends requests, routes server frames to the message handlers and keeps the heartbeat.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/WebSocket.h"

class NetWorkWorker : public eng::WebSocket::Delegate {
public:
    using StatusCallback = std::function<void(int)>;  // 1 open, 2 closed, 3 error

    explicit NetWorkWorker(StatusCallback statusCallback);
    ~NetWorkWorker() override;

    // Server frames above this size or nesting are dropped like frames that do not parse; a job text
    // wraps a frame one level deeper.
    static constexpr size_t kMaxFrameBytes = 1u << 20;
    static constexpr int kMaxFrameDepth = 64;
    static constexpr size_t kMaxJobBytes = kMaxFrameBytes + 256;
    static constexpr int kMaxJobDepth = kMaxFrameDepth + 1;

    // Parses a job text strictly (within the job bounds) and queues it; a text that does not parse
    // is dropped and logged. Any thread.
    static void postMessage(const std::string& text);
    // The job handler (render thread).
    void onMessage(const rapidjson::Value& job);

    void initNetwork(const std::string& address);
    void reInitNetWork();
    void send(const std::string& text);
    // Closes the socket, if there is one, and forgets it.
    void close();
    void heartBeat();
    void sendHeartBeat();
    void notifyOffline(const std::string& text);
    void debug(const std::string& text);
    void reportInitDone();
    void resetUserShootFlag() { m_userHasShot = false; }
    void restartUserShootTimer() {}
    static void AddDocMember(rapidjson::Document& document, const rapidjson::Value& source, const char* name);

    bool isConnected() const { return m_connected; }
    bool hasSocket() const { return m_socket != nullptr; }
    eng::WebSocket::State socketState() const {
        return m_socket ? m_socket->getReadyState() : eng::WebSocket::State::CLOSED;
    }
    const std::string& serverAddress() const { return m_serverAddress; }
    bool isBlurred() const { return m_blurred; }
    int blurLimit() const { return m_blurLimit; }
    int userShootDuration() const { return m_userShootDuration; }
    bool watchBulletShoot() const { return m_watchBulletShoot; }
    bool userHasShot() const { return m_userHasShot; }
    bool guessBoxOpen() const { return m_guessBoxOpen; }
    bool dragonHouseOpen() const { return m_dragonHouseOpen; }
    // Sockets opened since the worker was made (tests).
    int socketsOpened() const { return m_socketsOpened; }

    // The texts the worker sent, in order, with secret values masked (the trace reads them).
    static std::function<void(const std::string& direction, const std::string& text)>& traceHook();

    // The authority file wss links trust besides the system's ("" none); the runner and tests set it
    // for the loopback server's certificate.
    static std::string& trustedAuthorityFile();

    StatusCallback m_statusCallback;

    static constexpr const char* kHeartBeatKey = "heartBeatTimer";
    static constexpr const char* kHeartBeatText = "{type:\"heartBeat\"}";

    // WebSocket delegate.
    void onOpen(eng::WebSocket* ws) override;
    void onMessage(eng::WebSocket* ws, const eng::WebSocket::Data& data) override;
    void onClose(eng::WebSocket* ws) override;
    void onError(eng::WebSocket* ws, const eng::WebSocket::ErrorCode& error) override;

private:
    void openSocket();
    void scheduleHeartBeat();
    void unscheduleHeartBeat();
    void callStatus(int status);
    // Moves the socket to the closing list (its end is still delivered there and then dropped).
    void retireSocket();
    void forgetClosing(eng::WebSocket* ws);

    std::unique_ptr<eng::WebSocket> m_socket;
    std::vector<std::unique_ptr<eng::WebSocket>> m_closing;
    bool m_connected = false;
    std::string m_serverAddress;
    bool m_blurred = false;
    int m_blurCount = 0;
    int m_blurLimit = 2;
    int m_heartBeatInterval = 10;
    bool m_shootTimerMade = false;
    int m_userShootDuration = 600;
    bool m_watchBulletShoot = false;
    bool m_userHasShot = true;
    bool m_guessBoxOpen = false;
    bool m_dragonHouseOpen = false;
    int m_socketsOpened = 0;
};

// Scheduled every frame: drains the whole job queue into the worker's job handler.
class MessageLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(MessageLayer)
    bool init() override;
    void update(float dt) override;
    // One drain of the queue (the per-frame step).
    static void drainJobs();
};

// A JSON text for logs and traces with the value of every key that names a secret (the log's key
// list: the auth key, the login's password, tokens, signatures, ...) masked.
std::string maskSecrets(const std::string& text);
