// Fuzzes the decoding of gateway packets. Any input either decodes or throws the envelope's own
// exception; a decoded packet encodes back to the bytes it was read from (the total length field
// aside).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "proto/KConnectProto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KConnectProto::packs* pk = new KConnectProto::packs;
    static std::vector<char> out(1 << 18);
    if (size > (1u << 18)) return 0;

    std::memset(static_cast<void*>(pk), 0, sizeof *pk);
    pk->SetDefault();
    unsigned left = static_cast<unsigned>(size);
    try {
        pk->Decode(reinterpret_cast<const char*>(data), left);
    } catch (const KConnectProto_Invalid&) {
        return 0;
    }
    const unsigned used = static_cast<unsigned>(size) - left;

    unsigned n = static_cast<unsigned>(out.size());
    pk->Encode(out.data(), n);
    if (n != used || (n > 2 && std::memcmp(out.data() + 2, data + 2, n - 2) != 0)) std::abort();
    return 0;
}
