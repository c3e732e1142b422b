// The table games' scenes: the three-card table, and stand-ins for the golden miner and the reel
// slot until those games exist (each carries its tag, the recharge button the message box presses
// and its enter-data message).
#pragma once

#include "games/table/ThreeCardsScene.h"
#include "proto/CSProto.h"
#include "ui/GameSceneStandIn.h"

class GoldenMinerScene : public GameSceneStandIn<CSProto::CMD_GOLDMINER_ENTERDATASC> {
public:
    static GoldenMinerScene* create();
    bool init() override;
    bool initEnterMsg(const CSProto::CMD_GOLDMINER_ENTERDATASC& msg) { return fillEnterMsg(msg); }
    std::string getDescription() const override { return "GoldenMinerScene"; }
};

class ReelSlotScene : public GameSceneStandIn<CSProto::CMD_LABA_ENTERDATASC> {
public:
    static ReelSlotScene* create();
    bool init() override;
    bool InitEnterMsg(const CSProto::CMD_LABA_ENTERDATASC& msg) { return fillEnterMsg(msg); }
    bool initEnterMsg(const CSProto::CMD_LABA_ENTERDATASC& msg) { return InitEnterMsg(msg); }
    std::string getDescription() const override { return "ReelSlotScene"; }
};

// Fills the table games' slots of the service registry.
void registerTableStandIns();
