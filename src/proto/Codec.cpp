// Storage of the codec's one process-wide value and the exceptions' out-of-line destructors.
#include "proto/Codec.h"

int32_t _G_CSProto_PROTO_VER_ = CSProto::kProtoVersion;

CSProto_Invalid::~CSProto_Invalid() = default;
