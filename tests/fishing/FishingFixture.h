// The fishing tests' fixture: the engine on its fake clock, the project's resources as the resource
// root and a fresh writable folder, the fishing singletons back to their first state, and the
// player's identity served through the service registry. Loopback tests step frames until a condition
// holds, woken by what the link's worker hands to the render thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/DataManager.h"
#include "core/ServiceRegistry.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "fishing/FishingModule.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"
#include "support/EngineFixture.h"
#include "support/Pump.h"
#include "support/TempRoots.h"

namespace fishing::test {

class FishingFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(roots.open("fishing"));
        eng::FileUtils::getInstance().setResourceRoot(std::string(HC_RES_DIR) + "/");
        eng::UserDefault::getInstance().reset();
        eng::Audio::getInstance().resetForTest();
        resetFishing();
        DataManager* player = DataManager::getInstance();
        player->resetForTest();
        player->setBornId(880012);
        player->setAuthkey(authKey);
        installFishingModule();
    }
    void TearDown() override {
        resetFishing();
        DataManager::getInstance()->resetForTest();
        ServiceRegistry::get().clear();
        setFishingEntryHooks({});
        roots.close();
        EngineFixture::TearDown();
    }
    static void resetFishing() {
        SystemConst* sc = SystemConst::getInstance();
        sc->setNetWorker(nullptr);
        sc->freeRetiredWorkers();
        // What a visit leaves goes as the game lets it go at the end of every visit.
        GameCenter::getInstance()->endVisit();
        sc->m_roomType = 1;
        sc->m_scaleX = sc->m_scaleY = 1.f;
        GameCenter::getInstance()->resetForTest();
        Pool::getInstance()->releaseTaken();
        Pool::getInstance()->drainAllPools();
        COMMON::resetForTest();
        fishing::resetInitForTest();
        NetWorkWorker::trustedAuthorityFile().clear();
        NetWorkWorker::traceHook() = nullptr;
    }
    // Frames of dt until pred holds, woken by the loopback traffic; false after maxMs of real time.
    static bool waitFor(const std::function<bool()>& pred, int maxMs = 20000, float dt = kFrameDt) {
        return eng::test::pumpUntil(pred, maxMs, dt);
    }

    void setServerAddress(const std::string& address) {
        serverAddress = address;
        DataManager::getInstance()->setBuyuAddr(address);
    }

    eng::test::TempRoots roots;
    std::string authKey = "k\"ey-1";
    std::string serverAddress;
};

}  // namespace fishing::test
