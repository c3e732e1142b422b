// Storage of the codec's one process-wide value and the exceptions' out-of-line destructors.
#include "proto/Codec.h"

int32_t _G_CSProto_PROTO_VER_ = CSProto::kProtoVersion;

CSProto_Invalid::~CSProto_Invalid() = default;

namespace ProtoCodec {

void ZeroBytes(void* p, std::size_t n) {
    std::memset(p, 0, n);
}

void CopyBytes(void* to, const void* from, std::size_t n) {
    if (n != 0) std::memcpy(to, from, n);
}

}  // namespace ProtoCodec
