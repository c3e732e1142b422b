// Stand-ins for the five banker betting rooms until the rooms exist: each scene carries its tag, the
// widgets the message box and the payment-success handling reach, and its enter-data message. The
// light-ring rooms open their tutorial step on entering.
#pragma once

#include "games/banker/BigWheelScene.h"
#include "games/banker/HBullFightScene.h"
#include "games/banker/SlotScene.h"
#include "proto/CSProto.h"
#include "ui/GameSceneStandIn.h"

class SharkScene : public GameSceneStandIn<CSProto::CMD_SHARK_ENTERDATASC> {
public:
    static SharkScene* create();
    bool init() override;
    bool initEnterMsg(const CSProto::CMD_SHARK_ENTERDATASC& msg) { return fillEnterMsg(msg); }
    std::string getDescription() const override { return "SharkScene"; }
};

class CarScene : public GameSceneStandIn<CSProto::CMD_CAR_ENTERDATASC> {
public:
    static CarScene* create();
    bool init() override;
    bool initEnterMsg(const CSProto::CMD_CAR_ENTERDATASC& msg) { return fillEnterMsg(msg); }
    std::string getDescription() const override { return "CarScene"; }
};

// Fills the banker games' slots of the service registry with these stand-ins.
void registerBankerStandIns();
