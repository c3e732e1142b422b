/*
 * Wraps a libcurl easy handle as a raw TCP pipe. init builds a fresh handle, connect lets libcurl
 * open the socket, and only then do send, recv and descriptor work; before that they answer with
 * an error code or -1. The connected_ flag guards that order, and init clears it again.
 */
#include "net/LinkSocket.h"

#include <curl/curl.h>

#include <atomic>

namespace SM {

namespace {
std::atomic<bool> g_verbose{false};

void globalInitOnce() {
    // A static local is initialised once even with several threads arriving, so later sockets skip
    // the global set-up.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}
}  // namespace

CurlLinkSocket::CurlLinkSocket() {
    globalInitOnce();
}

CurlLinkSocket::~CurlLinkSocket() {
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

void CurlLinkSocket::setVerbose(bool on) {
    g_verbose.store(on);
}

bool CurlLinkSocket::isVerbose() {
    return g_verbose.load();
}

void CurlLinkSocket::init(const std::string& host, int port) {
    // A repeated init drops the old handle together with its connection. Clearing connected_
    // before the new handle is made keeps send and recv refusing even when curl_easy_init fails.
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
    connected_ = false;
    CURL* h = curl_easy_init();
    handle_ = h;
    if (h == nullptr) return;
    curl_easy_setopt(h, CURLOPT_URL, host.c_str());
    curl_easy_setopt(h, CURLOPT_PORT, static_cast<long>(port));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 5L);
    // With this option curl_easy_perform returns once the connection stands and transfers nothing;
    // curl_easy_send and curl_easy_recv need it.
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    // The switch is read here only, so setVerbose affects handles prepared afterwards.
    curl_easy_setopt(h, CURLOPT_VERBOSE, g_verbose.load() ? 1L : 0L);
    // 0 selects libcurl's own long default, which leaves the 5 s total timeout above as the
    // effective limit.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPIDLE, 10L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPINTVL, 10L);
}

int CurlLinkSocket::connect() {
    CURL* h = static_cast<CURL*>(handle_);
    if (h == nullptr) return CURLE_FAILED_INIT;
    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) return rc;
    curl_socket_t sock = CURL_SOCKET_BAD;
    rc = curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &sock);
    if (rc != CURLE_OK) return rc;
    if (sock == CURL_SOCKET_BAD) return CURLE_COULDNT_CONNECT;
    connected_ = true;
    return CURLE_OK;
}

int CurlLinkSocket::send(const char* data, size_t len, size_t& sent) {
    sent = 0;
    if (handle_ == nullptr || !connected_) return CURLE_SEND_ERROR;
    return curl_easy_send(static_cast<CURL*>(handle_), data, len, &sent);
}

int CurlLinkSocket::recv(char* buffer, size_t len, size_t& got) {
    got = 0;
    if (handle_ == nullptr || !connected_) return CURLE_RECV_ERROR;
    return curl_easy_recv(static_cast<CURL*>(handle_), buffer, len, &got);
}

int CurlLinkSocket::descriptor() const {
    if (handle_ == nullptr || !connected_) return -1;
    curl_socket_t sock = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_ACTIVESOCKET, &sock) != CURLE_OK) return -1;
    return sock == CURL_SOCKET_BAD ? -1 : static_cast<int>(sock);
}

}  // namespace SM
