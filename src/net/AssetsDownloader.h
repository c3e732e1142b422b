// The resource downloader: brings the app's resource files up to date from the update server on a
// worker thread, either as one whole archive "all.zip" unpacked into the writable folder, as the
// files an MD5 list "MD5Code.txt.zip" names whose local copy is missing or differs, or as one file.
// Every file is written beside its target as "name.tmp", checked, then renamed over it, and
// announced with "update_file_succ". Callbacks and events run on the render thread while the
// worker waits; the worker touches no engine state besides the thread-safe file calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

typedef void CURL;

class AssetsDownloader : public eng::Ref {
public:
    using FileProgressCallback = std::function<void(AssetsDownloader*, int filesDone, int filesTotal)>;
    using ProgressCallback =
        std::function<void(AssetsDownloader*, int64_t received, int64_t total, int percent)>;
    using ErrorCallback = std::function<void(AssetsDownloader*, const std::string& what)>;
    using EndCallback = std::function<void(AssetsDownloader*)>;
    using FinishCallback = std::function<void(AssetsDownloader*)>;

    static constexpr const char* kAllZip = "all.zip";
    static constexpr const char* kMd5List = "MD5Code.txt";
    static constexpr const char* kZipExt = ".zip";
    static constexpr const char* kTmpExt = ".tmp";
    static constexpr const char* kFileUpdatedEvent = "update_file_succ";
    static constexpr int kTries = 3;
    static constexpr long kLowSpeedSeconds = 10;
    static constexpr size_t kMaxEntryName = 512;
    static constexpr size_t kCopyChunk = 8192;
    // An MD5 list larger than this (unpacked) is a broken list: the run fails on it.
    static constexpr size_t kMaxMd5ListBytes = 4 * 1024 * 1024;

    // One entry of the MD5-list download list: the root URL and the list line "path md5".
    struct UptInfo {
        std::string root;
        std::string line;
    };
    // One line of an MD5 list.
    struct Md5Line {
        std::string path;
        std::string md5;
        std::string line;
    };

    static AssetsDownloader* craete();
    // Downloaders not yet destroyed (a finished one goes once its worker's last step has run on the
    // render thread); tests wait for 0 before they end.
    static int liveCount();
    bool init() { return true; }
    ~AssetsDownloader() override;

    void setUrlRoot(const std::string& root) { m_urlRoot = root; }
    void setComResRoot(const std::string& root) { m_comResRoot = root; }

    // Sets the store path to the versioned writable folder and starts the worker. False (and nothing
    // started) while a worker of this downloader still runs.
    bool startDownload();
    // The worker's body (runs on the worker thread started by startDownload).
    void downloadTheard();
    // Creates a folder and its parents.
    static bool createDirectory(const std::string& path);
    // Runs the end callback, when set, on the render thread at the next frame; nothing is fetched.
    void test();

    bool isRunning() const { return m_running.load(); }
    bool isEndReported() const { return m_endReported.load(); }
    // Why the run failed, for the error callback and after it: "HTTP status 404", "timed out",
    // "digest mismatch", ... ("" before a failure).
    const std::string& lastErrorCause() const { return m_lastErrorCause; }

    // Tests: run on the worker thread after its last callback has returned and before the worker
    // ends (a slow worker); nullptr for none.
    static void setWorkerTailForTest(std::function<void()> tail);

    // Path checks for what the server hands out: a name that may be joined below the store path.
    static bool isSafeEntryName(const std::string& name);
    // Reads an MD5 list: lines split at "\n", lines without a blank dropped, the rest trimmed; an
    // empty trimmed line is skipped. False when a line does not give exactly two fields at " " or
    // names a path that could leave the store path, or the text is above kMaxMd5ListBytes (nothing
    // is handed out then).
    static bool parseMd5List(const std::string& text, std::vector<Md5Line>& lines);
    // Reads one named entry of a zip archive whole; false when the archive or the entry is
    // unreadable or the entry unpacks to more than maxBytes.
    static bool readZipEntry(const std::string& archive, const std::string& entry, std::string& out,
                             size_t maxBytes);

    // Owner's settings, set before starting.
    std::string m_urlRoot;     // the server folder; in single-file mode the whole file URL
    std::string m_fileName;    // single-file mode: the local file name
    std::string m_comResRoot;  // the common resources' folder, listed before the url root
    FileProgressCallback m_fileProgressCallback;
    ProgressCallback m_progressCallback;
    ErrorCallback m_errorCallback;
    EndCallback m_endCallback;
    // Runs on the render thread once the worker has returned, after its end or error callback;
    // startDownload() is accepted from here on (a next pass starts here).
    FinishCallback m_finishCallback;
    int32_t m_filesDone = 0;
    int32_t m_filesTotal = 0;
    bool m_isAllZip = false;
    bool m_isMd5List = false;
    bool m_useComRoot = false;

    AssetsDownloader() = default;  // through craete(), which hands it to the autorelease pool

private:
    std::string urlFor(const std::string& root, const std::string& name) const;
    std::string localFor(const std::string& name) const;
    int downloadFile(const std::string& url, const std::string& path);
    void onTransferProgress(int64_t received, int64_t total);
    bool runWholeArchive();
    bool runMd5List();
    bool runSingleFile();
    // Adds the root's list to the download list; false after reporting a failure.
    bool collectRoot(const std::string& root, std::vector<UptInfo>& list);
    bool unpackArchive(const std::string& archive);
    void reportError(const std::string& what, const std::string& cause);
    void announceFile(const std::string& path);
    void endSequence();

    CURL* m_curl = nullptr;
    std::string m_storePath;
    int m_lastPercent = -1;
    std::atomic<bool> m_endReported{false};
    std::atomic<bool> m_running{false};
    std::string m_lastErrorCause;
};
