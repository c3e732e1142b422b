// Stand-ins for the banker betting rooms that do not exist yet: each scene carries its tag, the
// widgets the message box and the payment-success handling reach, and its enter-data message. The
// light-ring and wheel rooms open their tutorial step on entering; the big wheel sends its pending
// bets. The fruit machine, the shark and the car rooms are the real rooms.
#pragma once

#include "proto/CSProto.h"
#include "games/banker/CarScene.h"
#include "games/banker/SharkScene.h"
#include "games/banker/SlotScene.h"
#include "ui/GameSceneStandIn.h"

class BigWheelScene : public GameSceneStandIn<CSProto::CMD_LOTTERY_ENTERSC> {
public:
    static BigWheelScene* create();
    bool init() override;
    // Also takes the round index and, when not 0, the last bet unit of the message.
    bool initEnterMsg(const CSProto::CMD_LOTTERY_ENTERSC& msg);
    std::string getDescription() const override { return "BigWheelScene"; }
    // Local bet positions 0 to 6 are the server's wheel areas 5, 6, 1, 2, 4, 3, 8 (-1 outside).
    static int getServerWheelIndex(int local);

    static constexpr int kAreaCount = 7;
    // Adds to the amount waiting to be sent for a local area (0 to 6).
    void addPendingBet(int local, long long amount);
    long long getPendingBet(int local) const;
    void setBetUnit(uint8_t unit) { m_betUnit = unit; }
    void setRoundIndex(uint32_t index) { m_roundIndex = index; }
    uint8_t getBetUnit() const { return m_betUnit; }
    uint32_t getRoundIndex() const { return m_roundIndex; }
    // Sends every area with a pending amount in one request (nothing when none has one) and clears
    // the pending amounts.
    void sendBets();

private:
    long long m_pending[kAreaCount] = {};
    uint8_t m_betUnit = 0;
    uint32_t m_roundIndex = 0;
};

class HBullFightScene : public GameSceneStandIn<CSProto::CMD_BULL_ENTERDATASC> {
public:
    static HBullFightScene* create();
    bool init() override;
    bool initEnterMsg(const CSProto::CMD_BULL_ENTERDATASC& msg) { return fillEnterMsg(msg); }
    std::string getDescription() const override { return "HBullFightScene"; }
};

// Fills the banker games' slots of the service registry with these stand-ins.
void registerBankerStandIns();
