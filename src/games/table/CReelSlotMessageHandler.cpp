#include "games/table/CReelSlotMessageHandler.h"

#include "net/MsgHelper.h"

CReelSlotMessageHandler* CReelSlotMessageHandler::getInstance() {
    static CReelSlotMessageHandler instance;
    return &instance;
}

void CReelSlotMessageHandler::SendPlayOneRoundMessage() {
    MsgHelper::SendLabaPlayOneRound(m_freeSpins > 0 ? 1 : 0, static_cast<uint8_t>(m_lines), m_stake);
}
