/*
 * Brings resource files into the writable folder on a detached worker thread, in one of three
 * modes picked by two flags. startDownload claims the run and starts downloadTheard, which runs
 * one mode to its end or first reported error, clears the running flag and posts the finish
 * callback. The modes fetch through downloadFile to a temporary name, retry up to kTries times and
 * then move the result into place. Their other callbacks and events run on the render thread while
 * the worker waits, which is what lets both threads use the plain members.
 */
#include "net/AssetsDownloader.h"

#include <atomic>

#include <curl/curl.h>
#include <minizip/unzip.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/FileHelper.h"
#include "core/StringHelper.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/RenderQueue.h"
#include "net/CurlFileTransfer.h"

namespace {

eng::FileUtils& files() {
    return eng::FileUtils::getInstance();
}

// Blocks the worker until fn has run, so callers can capture this and let fn use plain members
// such as m_filesDone without a lock.
void onRenderThread(std::function<void()> fn) {
    eng::RenderQueue::getInstance().runAndWait(std::move(fn));
}

// A digest is 32 hex digits plus the terminating zero that the conversion to std::string needs. It
// is compared exactly with the list's digest, letter case included.
std::string md5Of(const std::string& bytes) {
    char hex[33];
    FileHelper::CalcFileMd5(bytes.data(), bytes.size(), nullptr, hex);
    return hex;
}

// The path of a download-list line ("path md5").
std::string pathOfLine(const std::string& line) {
    return line.substr(0, line.find(' '));
}

}  // namespace

namespace {
std::atomic<int> g_liveDownloaders{0};
std::mutex g_workerTailMutex;
std::shared_ptr<const std::function<void()>> g_workerTail;
}  // namespace

void AssetsDownloader::setWorkerTailForTest(std::function<void()> tail) {
    std::lock_guard<std::mutex> lock(g_workerTailMutex);
    g_workerTail = tail ? std::make_shared<const std::function<void()>>(std::move(tail)) : nullptr;
}

// Copies in chunks and stops before out would exceed maxBytes, so the limit holds whatever size
// the archive states; an entry of exactly maxBytes is accepted. If the archive does not open, out
// keeps its old content, while a later failure empties it.
bool AssetsDownloader::readZipEntry(const std::string& archive, const std::string& entry, std::string& out,
                                    size_t maxBytes) {
    unzFile zf = unzOpen64(archive.c_str());
    if (!zf) return false;
    bool ok = unzLocateFile(zf, entry.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK;
    if (ok) {
        out.clear();
        char buf[kCopyChunk];
        int n = 0;
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0) {
            if (out.size() + static_cast<size_t>(n) > maxBytes) {
                n = -1;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        // Closing checks the entry's CRC once it was read to its end.
        bool closed = unzCloseCurrentFile(zf) == UNZ_OK;
        ok = n == 0 && closed;
    }
    unzClose(zf);
    if (!ok) out.clear();
    return ok;
}

AssetsDownloader* AssetsDownloader::craete() {
    ++g_liveDownloaders;
    return eng::createRef<AssetsDownloader>();
}

int AssetsDownloader::liveCount() {
    return g_liveDownloaders.load();
}

AssetsDownloader::~AssetsDownloader() {
    --g_liveDownloaders;
}

bool AssetsDownloader::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    // The folder helper makes the folder part of a path, up to its last "/".
    std::string folder = path.back() == '/' ? path : path + "/";
    return FileHelper::CreateFolder(folder);
}

bool AssetsDownloader::isSafeEntryName(const std::string& name) {
    return FileHelper::IsSafeRelativePath(name);
}

bool AssetsDownloader::parseMd5List(const std::string& text, std::vector<Md5Line>& lines) {
    if (text.size() > kMaxMd5ListBytes) return false;
    std::vector<Md5Line> out;
    for (std::string line : StringHelper::Split(text, "\n")) {
        // This test runs before trimming: "abc" is dropped, while " abc" passes, is trimmed to one
        // field and makes the whole list fail.
        if (line.find(' ') == std::string::npos) continue;
        StringHelper::Trim(line);
        if (line.empty()) continue;
        std::vector<std::string> fields = StringHelper::Split(line, " ");
        if (fields.size() != 2) return false;
        if (!isSafeEntryName(fields[0])) return false;
        // The line as its two fields (the splitting drops a carriage return before each blank).
        out.push_back(Md5Line{fields[0], fields[1], fields[0] + " " + fields[1]});
    }
    lines = std::move(out);
    return true;
}

bool AssetsDownloader::startDownload() {
    // exchange sets the flag and returns its old value in one step, so of two simultaneous calls
    // one starts a worker and the other returns false.
    if (m_running.exchange(true)) return false;
    m_storePath = files().getWritablePath(true);
    m_lastPercent = -1;
    m_endReported = false;
    m_lastErrorCause.clear();
    net::CurlFileTransfer::globalInit();
    retain();  // released on the render thread after the worker's last step
    // Nothing joins the worker, so the reference taken above is what keeps this object alive while
    // it runs.
    std::thread([this] { downloadTheard(); }).detach();
    return true;
}

void AssetsDownloader::test() {
    retain();
    eng::RenderQueue::getInstance().post([this] {
        if (m_endCallback) m_endCallback(this);
        release();
    });
}

std::string AssetsDownloader::urlFor(const std::string& root, const std::string& name) const {
    if (!root.empty() && root.back() == '/') return root + name;
    return root + "/" + name;
}

std::string AssetsDownloader::localFor(const std::string& name) const {
    if (m_storePath.empty() || m_storePath.back() == '/') return m_storePath + name;
    return m_storePath + "/" + name;
}

// Uses one transfer handle for the whole run. m_isAllZip wins if both flags are set. The modes'
// results are ignored because each has already reported its own failure, and the finishing step
// runs in either case.
void AssetsDownloader::downloadTheard() {
    m_curl = curl_easy_init();
    if (m_curl) {
        if (m_isAllZip)
            runWholeArchive();
        else if (m_isMd5List)
            runMd5List();
        else
            runSingleFile();
    } else {
        reportError(m_urlRoot, "no transfer handle");
    }
    // Finishing step.
    if (m_curl) curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    std::shared_ptr<const std::function<void()>> tail;
    {
        std::lock_guard<std::mutex> lock(g_workerTailMutex);
        tail = g_workerTail;
    }
    if (tail) (*tail)();
    // Cleared before the post; otherwise startDownload called from the finish callback would find
    // the flag set and return false.
    m_running = false;
    // Posted after the worker is done with this object: a next run may start from the callback.
    eng::RenderQueue::getInstance().post([this] {
        if (m_finishCallback) {
            // Calls a copy, because the callback may assign a new m_finishCallback, which would
            // destroy the function while it runs.
            FinishCallback finished = m_finishCallback;
            finished(this);
        }
        release();
    });
}

// Makes one attempt and returns 0 or an error code. A failure is noted in m_lastErrorCause; the
// calling mode decides about retries and reports after the last one.
int AssetsDownloader::downloadFile(const std::string& url, const std::string& path) {
    if (!FileHelper::CreateFolderIfNotExist(path)) {
        m_lastErrorCause = "cannot make the folder";
        return net::CurlFileTransfer::kOpenFailure;
    }
    net::CurlFileTransfer::Progress progress = [this](int64_t received, int64_t total) {
        onTransferProgress(received, total);
    };
    long status = 0;
    const int rc = net::CurlFileTransfer::download(m_curl, url, path, kLowSpeedSeconds, progress, &status);
    if (rc != 0) m_lastErrorCause = net::CurlFileTransfer::describe(rc, status);
    return rc;
}

void AssetsDownloader::onTransferProgress(int64_t received, int64_t total) {
    int percent = net::CurlFileTransfer::percentOf(received, total);
    // A report halts the transfer until the render thread has run it, so repeats of a percentage
    // are dropped. The value carries over between files: if one ends at 100, the next is reported
    // from its first other figure.
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    onRenderThread([this, received, total, percent] {
        if (m_progressCallback) m_progressCallback(this, received, total, percent);
    });
}

// The fetch and the move are retried together, up to kTries times; unpacking is tried once. The
// archive stays in the store folder afterwards.
bool AssetsDownloader::runWholeArchive() {
    const std::string url = urlFor(m_urlRoot, kAllZip);
    const std::string local = localFor(kAllZip);
    const std::string temp = local + kTmpExt;
    bool fetched = false;
    for (int i = 0; i < kTries && !fetched; ++i) {
        fetched = downloadFile(url, temp) == 0;
        if (fetched && !FileHelper::MvFile(temp, local, true)) {
            m_lastErrorCause = "cannot move the file into place";
            fetched = false;
        }
    }
    if (fetched && !unpackArchive(local)) {
        m_lastErrorCause = "unreadable or refused archive";
        fetched = false;
    }
    if (!fetched) {
        files().removeFile(temp);
        reportError(url, m_lastErrorCause);
        return false;
    }
    endSequence();
    return true;
}

// Goes through the archive twice: first to collect and check the names, then, in the same order,
// to write entry i under names[i]. A failure in the second pass stops there, and the files placed
// before it stay and have been announced.
bool AssetsDownloader::unpackArchive(const std::string& archive) {
    unzFile zf = unzOpen64(archive.c_str());
    if (!zf) return false;
    // Every name is checked before anything is written, so a refused archive leaves the folder as it was.
    std::vector<std::string> names;
    unz_global_info64 global;
    bool ok = unzGetGlobalInfo64(zf, &global) == UNZ_OK;
    // An archive without entries has no first one to go to.
    int rc = ok && global.number_entry > 0 ? unzGoToFirstFile(zf) : UNZ_END_OF_LIST_OF_FILE;
    while (ok && rc == UNZ_OK) {
        unz_file_info64 info;
        // The extra byte is for the terminating zero: a name of 512 bytes fits whole, and one of
        // 513 is refused by its stored length.
        char name[kMaxEntryName + 1] = {0};
        ok = unzGetCurrentFileInfo64(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
             info.size_filename <= kMaxEntryName;
        if (ok) {
            names.emplace_back(name, static_cast<size_t>(info.size_filename));
            ok = isSafeEntryName(names.back());
        }
        if (ok) rc = unzGoToNextFile(zf);
    }
    ok = ok && rc == UNZ_END_OF_LIST_OF_FILE;
    if (ok && !names.empty()) ok = unzGoToFirstFile(zf) == UNZ_OK;
    for (size_t i = 0; ok && i < names.size(); ++i) {
        if (i > 0) ok = unzGoToNextFile(zf) == UNZ_OK;
        if (!ok) break;
        const std::string full = localFor(names[i]);
        if (names[i].back() == '/') {
            ok = createDirectory(full);
            continue;
        }
        const std::string temp = full + kTmpExt;
        ok = FileHelper::CreateFolderIfNotExist(full) && unzOpenCurrentFile(zf) == UNZ_OK;
        if (!ok) break;
        // A failed open does not leave the loop here, because the zip entry is open and must still
        // be closed; the null out then makes ok false.
        FILE* out = std::fopen(temp.c_str(), "wb");
        int n = 0;
        if (out) {
            char buf[kCopyChunk];
            while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0) {
                if (std::fwrite(buf, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
                    n = -1;
                    break;
                }
            }
        }
        bool closedEntry = unzCloseCurrentFile(zf) == UNZ_OK;  // the CRC check of a fully read entry
        // fclose writes out buffered bytes, so a full disk may show up first here; the move
        // depends on its result.
        bool closedFile = out && std::fclose(out) == 0;
        ok = out && n == 0 && closedEntry && closedFile && FileHelper::MvFile(temp, full, true);
        if (!ok) {
            files().removeFile(temp);
            break;
        }
        announceFile(full);
    }
    unzClose(zf);
    return ok;
}

bool AssetsDownloader::collectRoot(const std::string& root, std::vector<UptInfo>& list) {
    const std::string zipUrl = urlFor(root, std::string(kMd5List) + kZipExt);
    const std::string local = localFor(std::string(kMd5List) + kZipExt);
    const std::string temp = local + kTmpExt;
    bool fetched = false;
    for (int i = 0; i < kTries && !fetched; ++i) {
        fetched = downloadFile(zipUrl, temp) == 0;
        if (fetched && !FileHelper::MvFile(temp, local, true)) {
            m_lastErrorCause = "cannot move the file into place";
            fetched = false;
        }
    }
    std::string text;
    if (fetched && !readZipEntry(local, kMd5List, text, kMaxMd5ListBytes)) {
        m_lastErrorCause = "unreadable or oversized list";
        fetched = false;
    }
    if (!fetched) {
        files().removeFile(temp);
        reportError(zipUrl, m_lastErrorCause);
        return false;
    }
    std::vector<Md5Line> lines;
    if (!parseMd5List(text, lines)) {
        reportError(zipUrl, "refused list line");  // names the folder whose list it was
        return false;
    }
    for (const auto& line : lines) {
        // The stored bytes of the copy the game would load (writable folder first), not deciphered.
        std::string full = files().fullPathForFilename(line.path, false);
        std::string bytes;
        if (!full.empty() && files().readRawFile(full, bytes) && md5Of(bytes) == line.md5) {
            // The local copy is right, so an earlier root's entry for this path must go too, or it
            // would be overwritten. If the common root lists a.png with digest 1, the url root
            // lists digest 2 and the local file has 2, the first entry is erased.
            std::erase_if(list, [&](const UptInfo& e) { return pathOfLine(e.line) == line.path; });
            continue;
        }
        bool listed = false;
        // Path and digest are compared together: the same line from two roots is fetched once,
        // from the first, while one path with two digests stays twice and the later root's file is
        // written last.
        for (const auto& e : list) listed = listed || e.line == line.line;
        if (!listed) list.push_back(UptInfo{root, line.line});
    }
    return true;
}

// The lists are merged before the first file is fetched, so the reported total is final. The first
// file that fails all its attempts ends the run; files placed before it stay.
bool AssetsDownloader::runMd5List() {
    std::vector<UptInfo> list;
    if (m_useComRoot && !collectRoot(m_comResRoot, list)) return false;
    if (!collectRoot(m_urlRoot, list)) return false;
    const int total = static_cast<int>(list.size());
    onRenderThread([this, total] {
        m_filesTotal = total;
        m_filesDone = 0;
        if (m_fileProgressCallback) m_fileProgressCallback(this, 0, total);
    });
    for (const auto& entry : list) {
        std::vector<std::string> fields = StringHelper::Split(entry.line, " ");
        const std::string& path = fields[0];
        const std::string& md5 = fields[1];
        const std::string url = urlFor(entry.root, path);
        const std::string target = localFor(path);
        const std::string temp = target + kTmpExt;
        bool placed = false;
        for (int i = 0; i < kTries && !placed; ++i) {
            std::string bytes;
            if (downloadFile(url, temp) != 0) continue;
            // The digest is checked on the temporary file, so content that does not match is not
            // moved over the target and costs one attempt.
            if (!files().readRawFile(temp, bytes) || md5Of(bytes) != md5) {
                m_lastErrorCause = "digest mismatch";
                continue;
            }
            placed = FileHelper::MvFile(temp, target, true);
            if (!placed) m_lastErrorCause = "cannot move the file into place";
        }
        if (!placed) {
            files().removeFile(temp);
            reportError(url, m_lastErrorCause);
            return false;
        }
        announceFile(target);
        onRenderThread([this] {
            // Passes the count with this file in it and raises the member afterwards: for the
            // third file the callback gets 3 while m_filesDone is still 2.
            if (m_fileProgressCallback) m_fileProgressCallback(this, m_filesDone + 1, m_filesTotal);
            ++m_filesDone;
        });
    }
    endSequence();
    return true;
}

// m_urlRoot is used as the complete address here, and with no digest to compare, a finished
// transfer and move count as success.
bool AssetsDownloader::runSingleFile() {
    const std::string target = localFor(m_fileName);
    const std::string temp = target + kTmpExt;
    bool placed = false;
    for (int i = 0; i < kTries && !placed; ++i) {
        placed = downloadFile(m_urlRoot, temp) == 0;
        if (placed && !FileHelper::MvFile(temp, target, true)) {
            m_lastErrorCause = "cannot move the file into place";
            placed = false;
        }
    }
    if (!placed) {
        files().removeFile(temp);
        reportError(m_urlRoot, m_lastErrorCause);
        return false;
    }
    announceFile(target);
    endSequence();
    return true;
}

void AssetsDownloader::reportError(const std::string& what, const std::string& cause) {
    // Set before the callback, which can then read it through lastErrorCause. Callers often pass
    // m_lastErrorCause itself, and assigning a string to itself leaves it unchanged.
    m_lastErrorCause = cause;
    onRenderThread([this, what] {
        if (m_errorCallback) m_errorCallback(this, what);
    });
}

void AssetsDownloader::announceFile(const std::string& path) {
    onRenderThread([path] {
        // Purged before the event, so listeners that reload the file do not meet entries cached
        // before it was replaced.
        eng::FileUtils::getInstance().purgeCachedEntries();
        eng::EventDispatcher::getInstance().dispatchCustomEvent(kFileUpdatedEvent,
                                                                std::vector<std::string>{path});
    });
}

void AssetsDownloader::endSequence() {
    onRenderThread([] { eng::FileUtils::getInstance().purgeCachedEntries(); });
    m_endReported = false;
    onRenderThread([this] {
        if (!m_endCallback) return;
        m_endCallback(this);
        // Stays false when no end callback is set, and turns true after the callback has returned.
        m_endReported = true;
    });
}
