/*
 * Runs one blocking HTTP transfer into a local file and folds its outcome into a single int.
 * download opens the file, wires libcurl's write and progress callbacks to it and to the caller's
 * function, performs, and then judges the transfer, the HTTP status and the file close in that
 * order. describe turns that int back into text, while percentOf is plain arithmetic a progress
 * function can use.
 */
#include "net/CurlFileTransfer.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace net {
namespace {

// fwrite counts whole items, so the product is bytes; returning fewer than size * count makes
// libcurl stop with CURLE_WRITE_ERROR.
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    const auto* progress = static_cast<const CurlFileTransfer::Progress*>(user);
    if (progress && *progress) (*progress)(static_cast<int64_t>(dlnow), static_cast<int64_t>(dltotal));
    // A non-zero return would abort the transfer, so progress can only watch, not cancel.
    return 0;
}

}  // namespace

void CurlFileTransfer::globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int CurlFileTransfer::percentOf(int64_t received, int64_t total) {
    if (total <= 0 || received <= 0) return 0;
    double percent = 100.0 * static_cast<double>(received) / static_cast<double>(total);
    // The cast truncates: 2 of 3 bytes gives 66. The clamp comes first because casting a double
    // beyond int's range is undefined.
    return percent >= 2147483647.0 ? 2147483647 : static_cast<int>(percent);
}

int CurlFileTransfer::download(CURL* handle, const std::string& url, const std::string& path,
                               long lowSpeedSeconds, const Progress& progress, long* httpStatus) {
    if (httpStatus) *httpStatus = 0;
    if (!handle) return CURLE_FAILED_INIT;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return kOpenFailure;
    // Clears options left by an earlier use of the handle, so only those set below apply.
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
    // libcurl keeps progress off by default; without this 0, onProgress would not be called.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    // Only the address is handed over, which holds because the blocking perform ends before the
    // caller's reference does.
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<Progress*>(&progress));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    CURLcode rc = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (httpStatus) *httpStatus = status;
    // fclose flushes the last buffered bytes, so a full disk may show up only here; the file is
    // closed on failures too.
    bool closed = std::fclose(file) == 0;
    if (rc != CURLE_OK) return static_cast<int>(rc);
    if (status != 200) return kHttpFailure;
    if (!closed) return CURLE_WRITE_ERROR;
    return 0;
}

std::string CurlFileTransfer::describe(int result, long httpStatus) {
    switch (result) {
        case 0:
            return "done";
        case kHttpFailure:
            return "HTTP status " + std::to_string(httpStatus);
        case kOpenFailure:
            return "cannot write the file";
        case CURLE_OPERATION_TIMEDOUT:
            return "timed out";
        case CURLE_WRITE_ERROR:
            return "cannot write the file";
        default:
            return "curl error " + std::to_string(result) + " (" +
                   curl_easy_strerror(static_cast<CURLcode>(result)) + ")";
    }
}

}  // namespace net
