#include "net/GameUpdater.h"

#include <curl/curl.h>

#include <limits>
#include <thread>
#include <vector>

#include "core/FileHelper.h"
#include "engine/Clock.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/RenderQueue.h"
#include "net/CurlFileTransfer.h"

namespace {

double nowSeconds() {
    return static_cast<double>(eng::Clock::wallMillis()) / 1000.0;
}

int32_t clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

GameUpdater* GameUpdater::getInstance() {
    static GameUpdater* instance = new GameUpdater();
    return instance;
}

int32_t GameUpdater::secondsLeft(double elapsed, int64_t received, int64_t total) {
    if (total == 0 || received == 0) return kUnknownSecondsLeft;
    double left = elapsed * static_cast<double>(total - received) / static_cast<double>(received);
    if (!(left > -2147483648.0)) return std::numeric_limits<int32_t>::min();
    if (left >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(left);
}

bool GameUpdater::downloadAndUpdateGame(const std::string& url, const std::string& path) {
    if (m_running.exchange(true)) return false;
    m_url = url;
    m_path = path;
    bool usable = true;
    if (m_path.empty()) {
        // The URL's last segment names the file; it must stay a plain name inside the folder.
        std::string name = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
        usable = FileHelper::IsSafeRelativePath(name);
        m_path = eng::FileUtils::getInstance().getWritablePath(true) + name;
    }
    m_startTime = nowSeconds();
    m_received = 0;
    m_total = 0;
    m_secondsLeft = kUnknownSecondsLeft;
    m_lastPercent = -1;
    if (!usable) {
        // Reported like three failed tries, on the render thread at the next frame.
        eng::RenderQueue::getInstance().post([this] {
            m_running = false;
            if (m_endCallback) m_endCallback(false, m_path, m_url);
        });
        return false;
    }
    net::CurlFileTransfer::globalInit();
    std::thread([this] { downloadThread(); }).detach();
    return true;
}

void GameUpdater::downloadThread() {
    const std::string part = m_path + kPartExt;
    net::CurlFileTransfer::Progress progress = [this](int64_t received, int64_t total) {
        onTransferProgress(received, total);
    };
    bool ok = false;
    for (int i = 0; i < kTries && !ok; ++i) {
        CURL* curl = curl_easy_init();
        if (!curl) continue;
        FileHelper::CreateFolderIfNotExist(part);
        ok = net::CurlFileTransfer::download(curl, m_url, part, kLowSpeedSeconds, progress) == 0;
        curl_easy_cleanup(curl);
    }
    // Only a complete file replaces what the path held; a failed one stays beside it as ".part".
    ok = ok && eng::FileUtils::getInstance().renameFile(part, m_path);
    reportEnd(ok);
}

void GameUpdater::onTransferProgress(int64_t received, int64_t total) {
    double elapsed = nowSeconds() - m_startTime;
    int percent = net::CurlFileTransfer::percentOf(received, total);
    m_received = clamp32(received);
    m_total = clamp32(total);
    m_secondsLeft = secondsLeft(elapsed, received, total);
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    std::vector<int64_t> data{m_received, m_total, m_secondsLeft};
    eng::RenderQueue::getInstance().runAndWait(
        [data] { eng::EventDispatcher::getInstance().dispatchCustomEvent(kStatusEvent, data); });
}

void GameUpdater::reportEnd(bool ok) {
    // The worker's last step: the end is posted and the worker returns, so the owner hears of it
    // once the download is over and its callback may start the next one.
    eng::RenderQueue::getInstance().post([this, ok] {
        m_running = false;
        if (m_endCallback) {
            EndCallback end = m_endCallback;
            end(ok, m_path, m_url);
        }
    });
}
