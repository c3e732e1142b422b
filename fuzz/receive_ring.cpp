// Fuzz target for the link's receive ring and frame cutting: the input is a byte stream from the
// gateway, handed out in receives whose sizes the first byte picks (so frames straddle receives and
// the ring's end). Frames are cut, deciphered and decoded as the link does; a bad length, a frame
// that does not decode and a lost link must all end cleanly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "net/Connector.h"
#include "net/LinkSocket.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {

struct StreamSocket : SM::LinkSocket {
    const std::string* stream = nullptr;
    size_t* pos = nullptr;
    size_t chunk = 1;
    void init(const std::string&, int) override {}
    int connect() override { return 0; }
    int send(const char*, size_t len, size_t& sent) override {
        sent = len;
        return 0;
    }
    int recv(char* buffer, size_t len, size_t& got) override {
        got = 0;
        if (*pos >= stream->size()) return SM::LinkSocket::kAgain;
        got = std::min({len, chunk, stream->size() - *pos});
        std::memcpy(buffer, stream->data() + *pos, got);
        *pos += got;
        return 0;
    }
};

std::string g_stream;
size_t g_pos = 0;
size_t g_chunk = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static SM::Connector* link = [] {
        auto* c = new SM::Connector();
        c->setSocketFactory([] {
            auto s = std::make_unique<StreamSocket>();
            s->stream = &g_stream;
            s->pos = &g_pos;
            s->chunk = g_chunk;
            return s;
        });
        return c;
    }();
    // Receives of 1 to 256 bytes, or whole (as much as the ring takes) for 0.
    g_chunk = data[0] == 0 ? SIZE_MAX : data[0];
    g_stream.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    g_pos = 0;
    bool bad = false;
    size_t delivered = 0;
    link->setOnReceviedMsgCallback([&](const KConnectProto::packs& g, const CSProto::packs&) {
        delivered += g.cmd != 0 ? 1 : 1;
    });
    link->setOnDecodeFailCallback([&](SM::Connector&) { bad = true; });
    link->setOnLostConnectCallback([&](SM::Connector&) { bad = true; });
    link->closeConnect();
    link->setAddress("127.0.0.1");
    link->setPort(1);
    link->initConnect();
    if (link->performConnect() != 0) return 0;
    // Every frame is cut within as many steps as the stream has bytes (plus the authentication).
    for (size_t step = 0; step < g_stream.size() + 4 && !bad && link->isConnected(); ++step) {
        link->update(0.f);
        if (g_pos >= g_stream.size() && step > 2) {
            link->update(0.f);
            break;
        }
    }
    link->closeConnect();
    (void)delivered;
    return 0;
}
