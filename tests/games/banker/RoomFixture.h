// What the betting rooms' fixtures share: the bundled resources with a fresh writable folder, fresh
// settings, configuration and texts, the room's player facts and requests cleared, a stand-in hall
// for the room to return to, and the room's trace lines kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/IMEDispatcher.h"
#include "engine/UserDefault.h"
#include "games/banker/RoomPorts.h"
#include "net/MsgHelper.h"
#include "support/EngineFixture.h"
#include "support/TempRoots.h"
#include "ui/ToastUI.h"

namespace bankertest {

class HallMark : public eng::Scene {
public:
    static HallMark* create() {
        auto* s = new HallMark();
        s->init();
        s->autorelease();
        return s;
    }
    std::string getDescription() const override { return "HallMark"; }
};

class RoomFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots.openOver("hc_room_", std::string(HC_RES_DIR) + "/"));
        eng::UserDefault::getInstance().reset();
        GameConfig::getInstance()->reloadCfg();
        GameText::getInstance()->resetForTest();
        GameText::getInstance()->loadCfg();
        ToastUI::resetForTest();
        MsgHelper::resetForTest();
        banker::playerFacts() = {};
        banker::clearRoomRequests();
        ServiceRegistry::get().lobby.createHallScene = []() -> eng::Scene* { return HallMark::create(); };
        banker::setRoomTraceSink([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::IMEDispatcher::getInstance()->reset();
        DM::DeviceManager::getInstance()->setIMEHeight(0);
        banker::setRoomTraceSink(nullptr);
        banker::playerFacts() = {};
        banker::clearRoomRequests();
        ServiceRegistry::get().lobby.createHallScene = nullptr;
        MsgHelper::resetForTest();
        ToastUI::resetForTest();
        eng::UserDefault::getInstance().reset();
        DataManager::getInstance()->setAccUniqKey("");
        roots.close();
        GameConfig::getInstance()->reloadCfg();
        GameText::getInstance()->resetForTest();
        EngineFixture::TearDown();
    }

    // Makes the room from its enter answer (with the seconds its set-up took, where the room counts
    // them), runs it and steps one frame.
    template <class Room, class EnterMsg>
    static Room* enter(const EnterMsg& m, long initSeconds = 0) {
        Room* room = Room::create();
        EXPECT_NE(room, nullptr);
        if (!room) return nullptr;
        if constexpr (requires { room->setInitSecondsForTest(initSeconds); })
            room->setInitSecondsForTest(initSeconds);
        room->initEnterMsg(m);
        director()->runWithScene(room);
        runFrames(1);
        return room;
    }

    // Steps the frames up to 0.2 s before the local close of betting, which comes when the wall
    // clock reaches closeLead seconds before the bet end (whole seconds).
    static bool stepToJustBeforeClose(time_t betEnd, int closeLead = 3) {
        const int64_t close = (static_cast<int64_t>(betEnd) - closeLead) * 1000;
        return stepUntil([&] { return eng::Clock::wallMillis() >= close - 200; }, 120 * 60, 0.01f);
    }

    // The statuses the room's trace lines report, in order ("room SharkScene status 2"); statuses()
    // reads those of the fixture's traceRoom.
    std::vector<int> statuses() const { return statuses(traceRoom); }
    std::vector<int> statuses(const std::string& room) const {
        const std::string prefix = "room " + room + " status ";
        std::vector<int> out;
        for (const auto& l : trace)
            if (l.rfind(prefix, 0) == 0) out.push_back(std::stoi(l.substr(prefix.size())));
        return out;
    }

    bool inHall() const {
        eng::Scene* s = director()->getRunningScene();
        return s && s->getDescription() == "HallMark";
    }

    eng::test::TempRoots roots;
    std::vector<std::string> trace;
    // The scene name of the room under test, as its trace lines carry it.
    std::string traceRoom;
};

}  // namespace bankertest
