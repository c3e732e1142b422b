// Stand-ins for the three-card table, the golden miner and the reel slot until those games exist:
// each scene carries its tag, the recharge button the message box presses and its enter-data message.
// The three-card table gives the toasts its own frame while it is up.
#pragma once

#include "proto/CSProto.h"
#include "ui/GameSceneStandIn.h"

class ThreeCardsScene : public GameSceneStandIn<CSProto::CMD_ZJH_ENTERDATASC> {
public:
    static ThreeCardsScene* create();
    bool init() override;
    bool initEnterMsg(const CSProto::CMD_ZJH_ENTERDATASC& msg) { return fillEnterMsg(msg); }
    std::string getDescription() const override { return "ThreeCardsScene"; }
    void onEnter() override;
    void onExit() override;
};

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

// Fills the table games' slots of the service registry with these stand-ins.
void registerTableStandIns();
