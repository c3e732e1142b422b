/*
 * Fills the big-winner box from a top winner, shifts it and traces it; when no box is created the
 * function ends with null before the shift and the trace.
 */
#include "games/banker/Settlement.h"

#include <string>

#include "games/banker/RoomPorts.h"
#include "ui/MsgBoxUI.h"

namespace banker {

MsgBoxUI* Settlement::showBigWinner(const room::TopWinner& winner) const {
    MsgBoxUI::BigWinnerInfo info;
    info.vipLevel = static_cast<uint16_t>(winner.vip);
    info.name = winner.name;
    info.coins = winner.coins;
    info.portraitUrl = winner.portraitUrl;
    info.show = winner.show;
    MsgBoxUI* box = MsgBoxUI::createBigWinnerBox(&info);
    if (!box) return nullptr;
    // The offset is added to the height the box was created with.
    box->setPositionY(box->getPositionY() + m_desc.bigWinnerOffset);
    roomTrace(std::string("room ") + m_desc.name + " top winner " + winner.name + " " +
              std::to_string(winner.coins));
    return box;
}

}  // namespace banker
