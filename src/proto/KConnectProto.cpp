// Encode and decode of the gateway unions: the 6-byte head, then the body that the command id picks.
#include "proto/KConnectProto.h"

KConnectProto_Invalid::~KConnectProto_Invalid() = default;

namespace KConnectProto {

PROTO_PACKET_CODEC(packc, KCONNECT_PACKC_BODIES)
PROTO_PACKET_CODEC(packs, KCONNECT_PACKS_BODIES)

}  // namespace KConnectProto
