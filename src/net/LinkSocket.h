// The byte pipe under the gateway link: a blocking connect, then non-blocking send and receive that
// answer with libcurl result codes (0 done, 81 try again, anything else a failure). The connector
// uses the libcurl connect-only handle; tests put in their own pipe for what a real socket cannot
// produce on demand (try-again, partial sends).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace SM {

class LinkSocket {
public:
    static constexpr int kOk = 0;
    static constexpr int kAgain = 81;  // CURLE_AGAIN

    virtual ~LinkSocket() = default;
    // Prepares a link to host:port; nothing is connected yet.
    virtual void init(const std::string& host, int port) = 0;
    // Connects, blocking for at most the transfer timeout; the libcurl result code.
    virtual int connect() = 0;
    // One non-blocking send; sent gets the bytes the socket took (possibly fewer than len).
    virtual int send(const char* data, size_t len, size_t& sent) = 0;
    // One non-blocking receive; 0 with got == 0 means the peer closed the link.
    virtual int recv(char* buffer, size_t len, size_t& got) = 0;
    // The connected socket's descriptor, to wait on; -1 when there is none (not connected, or a pipe
    // without one).
    virtual int descriptor() const { return -1; }
};

using LinkSocketFactory = std::function<std::unique_ptr<LinkSocket>()>;

// The libcurl connect-only easy handle: URL = the host, the port, a 5 s transfer timeout, verbose
// only when the developer switches ask for it,
// the library's connect timeout, TCP keep-alive with 10 s idle and interval.
class CurlLinkSocket : public LinkSocket {
public:
    CurlLinkSocket();
    ~CurlLinkSocket() override;
    CurlLinkSocket(const CurlLinkSocket&) = delete;
    CurlLinkSocket& operator=(const CurlLinkSocket&) = delete;

    void init(const std::string& host, int port) override;
    int connect() override;
    int send(const char* data, size_t len, size_t& sent) override;
    int recv(char* buffer, size_t len, size_t& got) override;
    int descriptor() const override;

    // libcurl's verbose trace of the handle: off unless start-up switches it on for a developer build
    // whose switches file sets debug mode.
    static void setVerbose(bool on);
    static bool isVerbose();

private:
    void* handle_ = nullptr;  // CURL*
    bool connected_ = false;
};

}  // namespace SM
