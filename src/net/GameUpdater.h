// The package downloader: one large file (a new app package) fetched over HTTP on a worker thread
// into "path.part", renamed over the path only when complete, with progress posted to the render
// thread as "updata_download_status" [bytes received, bytes in all, seconds left] and the owner's
// end callback run there once per download, posted as the worker's last step (isRunning() is false
// from then on). One download at a time; a second start is refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class GameUpdater {
public:
    using EndCallback = std::function<void(bool ok, const std::string& path, const std::string& url)>;

    static constexpr const char* kStatusEvent = "updata_download_status";
    static constexpr const char* kPartExt = ".part";
    static constexpr int kTries = 3;
    static constexpr long kLowSpeedSeconds = 20;
    static constexpr int32_t kUnknownSecondsLeft = 1000;

    static GameUpdater* getInstance();

    bool isSupportUpdateGame() const { return true; }
    // Starts the download of url to path (or, for an empty path, to the versioned writable folder
    // under the URL's last segment) and returns at once. False, with nothing started, while a
    // download runs; also false (the end callback then reports the failure) for an empty path
    // whose URL ends in no usable file name.
    bool downloadAndUpdateGame(const std::string& url, const std::string& path);
    // The worker's body.
    void downloadThread();
    bool isRunning() const { return m_running.load(); }

    // Seconds left for the progress so far (floating point, whole part): 1000 until bytes arrived.
    static int32_t secondsLeft(double elapsed, int64_t received, int64_t total);

    void setEndCallback(EndCallback cb) { m_endCallback = std::move(cb); }
    const std::string& getUrl() const { return m_url; }
    const std::string& getPath() const { return m_path; }

    // Owner's setting, set before starting.
    EndCallback m_endCallback;

private:
    GameUpdater() = default;
    void onTransferProgress(int64_t received, int64_t total);
    void reportEnd(bool ok);

    std::string m_url;
    std::string m_path;
    double m_startTime = 0;  // wall-clock seconds
    std::atomic<bool> m_running{false};

    // Progress of the running download.
    int32_t m_received = 0;
    int32_t m_total = 0;
    int32_t m_secondsLeft = kUnknownSecondsLeft;
    int32_t m_lastPercent = -1;
};
