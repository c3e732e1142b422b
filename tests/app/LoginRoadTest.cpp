// The login road end to end: the app as start-up wires it, against the test gateway on loopback
// playing its script files. Login reaches the hall with the player's coins and VIP level, pings
// carry their stamps and bring back the delay, a warp to a game map is remembered, an error is a
// toast, a dropped link logs in again silently, and a kick-off returns to the start screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "RoadFixture.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "lobby/HallScene.h"
#include "lobby/MainMenuScene.h"
#include "net/CommonMsgHelper.h"
#include "net/LinkServices.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"

namespace {

class LoginRoadTest : public RoadFixture {
protected:
    // Starts the app, the gateway with a script, and logs in as the start screen would.
    void startAndLogin(const char* scriptName) {
        startApp();
        loginWith(scriptFile(scriptName));
        ASSERT_TRUE(waitFor([this] { return countOf(111) == 1; }));
    }

    static MsgBoxUI* box() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s ? dynamic_cast<MsgBoxUI*>(s->getChildByTag(CommonMsgHelper::kBoxTag)) : nullptr;
    }
    static uint32_t be32(const std::string& bytes, size_t at) {
        auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])); };
        return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    }
};

TEST_F(LoginRoadTest, LoginReachesTheHallWithThePlayersCoinsAndVipLevel) {
    startAndLogin("login_session.txt");
    DataManager* player = DataManager::getInstance();
    EXPECT_EQ(player->getCoin(), 12345678);  // the role's coins, then the attribute change
    EXPECT_EQ(player->getVipLv(), 3);
    EXPECT_EQ(player->getBornId(), 880001);
    EXPECT_EQ(player->getObjId(), 7001);
    EXPECT_EQ(player->getName(), "玩家一");
    EXPECT_EQ(player->getPhoneNumber(), 13800138000LL);
    EXPECT_EQ(player->getAuthkey(), "fish-key-7001");
    EXPECT_EQ(player->getSessionId(), "gw-session-0001");
    EXPECT_EQ(player->getAccount(), "guest-1");
    EXPECT_EQ(std::string(MsgHelper::messageEncryptKey, 16), gateway_.sessionKey());
    // The login went out first, enciphered under the new session's key, then the warp finished.
    auto logins = requestsOf(200);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].enciphered);
    auto fins = requestsOf(111);
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_EQ(fins[0].body, std::string("\x00\x01", 2));
    EXPECT_NE(dynamic_cast<HallScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_EQ(box(), nullptr);
}

TEST_F(LoginRoadTest, PingsCarryTheirStampsAndTheDelayGoesOutWithTheNextPing) {
    startAndLogin("login_session.txt");
    MsgHelper::s_connectDelayTime = 999999;  // a mark: the answer replaces it
    eng::Director::getInstance()->step(121.f);
    const uint32_t stamp = MsgHelper::PingStamp(eng::Clock::wallMillis());
    eng::Director::getInstance()->step(0.04f);
    ASSERT_TRUE(waitFor([] { return MsgHelper::s_connectDelayTime != 999999; }));
    const uint32_t delay = MsgHelper::s_connectDelayTime;
    EXPECT_LE(delay, 40u);
    auto pings = requestsOf(202);
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(be32(pings[0].body, 0), stamp);
    eng::Director::getInstance()->step(121.f);
    ASSERT_TRUE(waitFor([this] { return countOf(202) == 2; }));
    EXPECT_EQ(be32(requestsOf(202)[1].body, 4), delay);
}

TEST_F(LoginRoadTest, AWarpToAGameMapIsRememberedAndAnErrorIsAToast) {
    startAndLogin("login_session.txt");
    MsgHelper::SendWarpMsg(101, 0, "");
    ASSERT_TRUE(
        waitFor([] { return eng::UserDefault::getInstance().getIntegerForKey("U_iLastMapID", 0) == 101; }));
    ASSERT_TRUE(waitFor([] {
        const ToastUI* t = ToastUI::getInstance();
        return t->getCurrentMsg().text == "房间人数已满";
    }));
    EXPECT_EQ(runningTag(), SceneTag::kHall);  // a game map is entered by its enter-data message
}

TEST_F(LoginRoadTest, ADroppedLinkLogsInAgainSilently) {
    startAndLogin("login_session.txt");
    BuildGameUiType = 0;  // a warp to the hall while it runs then changes nothing
    eng::Scene* hall = eng::Director::getInstance()->getRunningScene();
    DataManager::getInstance()->setCoin(0);
    gateway_.closeClient();
    // The login goes again on a new link; its answers set the player again.
    ASSERT_TRUE(waitFor([this] { return countOf(200) == 2; }));
    ASSERT_TRUE(waitFor([] { return DataManager::getInstance()->getCoin() == 12345678; }));
    runFrames(3, 0.f);
    EXPECT_EQ(gateway_.connections(), 2);
    EXPECT_EQ(gateway_.authRequests(), 2);
    EXPECT_TRUE(MsgDispatcher::getInstance()->getConnector().isAuthenticated());
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), hall);
    EXPECT_EQ(countOf(111), 1);  // no second warp-finished: the hall stayed
    EXPECT_EQ(box(), nullptr);
}

TEST_F(LoginRoadTest, AKickOffReturnsToTheStartScreenWithItsBox) {
    startAndLogin("kick_off.txt");
    ASSERT_TRUE(waitFor([] { return box() != nullptr; }));
    EXPECT_EQ(runningTag(), SceneTag::kHall);
    EXPECT_EQ(box()->getRichContent(), "您的账号在其他设备登录");
    EXPECT_FALSE(MsgDispatcher::getInstance()->getConnector().hasLink());
    box()->pressButton(MsgBoxUI::kOk);
    runFrames(2, 0.f);
    EXPECT_NE(dynamic_cast<MainMenuScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_EQ(gateway_.connections(), 1);  // a kick-off does not log in again
}

}  // namespace
