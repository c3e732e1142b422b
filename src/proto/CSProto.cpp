// Encode and decode of the two packet unions: the head, then the body that the command id picks.
#include "proto/CSProto.h"

namespace CSProto {

PROTO_PACKET_CODEC(packc, CSPROTO_PACKC_BODIES)
PROTO_PACKET_CODEC(packs, CSPROTO_PACKS_BODIES)

#define CSPROTO_ID_CASE(id, T) case id:

bool PackcHasBody(unsigned id) {
    switch (id) {
        CSPROTO_PACKC_BODIES(CSPROTO_ID_CASE)
        return true;
        default:
            return false;
    }
}

bool PacksHasBody(unsigned id) {
    switch (id) {
        CSPROTO_PACKS_BODIES(CSPROTO_ID_CASE)
        return true;
        default:
            return false;
    }
}

}  // namespace CSProto
