// One HTTP transfer of the download workers into a local file with libcurl: the file is opened
// for binary writing (a transfer never runs against a file that could not be opened), progress is
// handed to a function of the caller, and the result is 0 only for a finished transfer answered 200.
// Used on worker threads only; touches no engine state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

typedef void CURL;

namespace net {

struct CurlFileTransfer {
    // Any HTTP answer other than 200 after a finished transfer.
    static constexpr int kHttpFailure = 89;
    // The local file could not be opened for writing; no transfer ran.
    static constexpr int kOpenFailure = -1;

    // Called by libcurl while the transfer runs, with the bytes received and announced so far.
    using Progress = std::function<void(int64_t received, int64_t total)>;

    // Makes sure libcurl's process-wide state is set up; call on the render thread before a worker
    // starts.
    static void globalInit();

    // Sets the options on the handle (URL, plain file write, progress, no signals, the low-speed
    // limit of 1 byte per second for lowSpeedSeconds, redirects followed over http and https),
    // performs and closes the file. 0, a libcurl code, kHttpFailure or kOpenFailure; the answer's
    // HTTP status goes to httpStatus when given (0 without an answer).
    static int download(CURL* handle, const std::string& url, const std::string& path, long lowSpeedSeconds,
                        const Progress& progress, long* httpStatus = nullptr);
    // A short reading of a download's result for logs and traces: "HTTP status 404", "timed out",
    // "cannot write the file", "curl error 7 (Couldn't connect to server)".
    static std::string describe(int result, long httpStatus);

    // The whole percent of received / total; 0 when the total is unknown (0) or a value is negative.
    static int percentOf(int64_t received, int64_t total);
};

}  // namespace net
