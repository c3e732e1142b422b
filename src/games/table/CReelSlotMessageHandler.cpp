#include "games/table/CReelSlotMessageHandler.h"

#include "net/MsgHelper.h"
#include "proto/CSProto.h"

CReelSlotMessageHandler* CReelSlotMessageHandler::getInstance() {
    static CReelSlotMessageHandler instance;
    return &instance;
}

void CReelSlotMessageHandler::SendPlayOneRoundMessage() {
    CSProto::packc packet;
    packet.cmd = 2001;
    auto& body = packet.Body<CSProto::CMD_LABA_PLAY_ONE_ROUNDCS>();
    body.freeSpin = m_freeSpins > 0 ? 1 : 0;
    body.lines = static_cast<uint8_t>(m_lines);
    body.stake = m_stake;
    MsgHelper::SendProcMsg(packet, -1);
}
