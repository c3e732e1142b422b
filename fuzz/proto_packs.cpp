// Fuzzes the decoding of game packets from the server. Any input either decodes or throws the
// codec's own exception; a decoded packet encodes back to the bytes it was read from (the total
// length field aside) and decodes again to the same encoding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "proto/CSProto.h"

namespace {

CSProto::packs& Fresh(CSProto::packs& pk) {
    std::memset(static_cast<void*>(&pk), 0, sizeof pk);
    pk.SetDefault();
    return pk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CSProto::packs* pk = new CSProto::packs;
    static CSProto::packs* again = new CSProto::packs;
    static std::vector<char> out(1 << 20), out2(1 << 20);
    if (size > (1u << 20)) return 0;

    unsigned left = static_cast<unsigned>(size);
    try {
        Fresh(*pk).Decode(reinterpret_cast<const char*>(data), left);
    } catch (const CSProto_Invalid&) {
        return 0;
    }
    const unsigned used = static_cast<unsigned>(size) - left;

    unsigned n = static_cast<unsigned>(out.size());
    pk->Encode(out.data(), n);  // must not throw: every decoded value is within its capacity
    if (n != used || (n > 2 && std::memcmp(out.data() + 2, data + 2, n - 2) != 0)) std::abort();

    unsigned m = n;
    Fresh(*again).Decode(out.data(), m);
    unsigned n2 = static_cast<unsigned>(out2.size());
    again->Encode(out2.data(), n2);
    if (m != 0 || n2 != n || std::memcmp(out.data(), out2.data(), n) != 0) std::abort();
    return 0;
}
