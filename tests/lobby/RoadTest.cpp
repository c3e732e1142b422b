// The lobby's road end to end on loopback, frame by frame: the start screen's account dialog, a
// guest login through the account system, the directory, the gateway's authentication and login,
// and the hall with the player's coins; then the same road with the directory refusing, with the
// gateway refusing the authentication, and with the link dropped in the hall.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/StringHelper.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "lobby/AccountSystemUi.h"
#include "lobby/HallScene.h"
#include "peers/GatewayScript.h"
#include "peers/TestGateway.h"
#include "ui/NodeHelper.h"

namespace {

class RoadTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        roots_.write("res/config/Errorcode.csv", bundled("config/Errorcode.csv"));
        roots_.write("res/publish/MsgBoxUi_1_new.csb", bundled("publish/MsgBoxUi_1_new.csb"));
        CommonMsgHelper::getInstance()->resetForTest();
    }
    void TearDown() override {
        MsgDispatcher::getInstance()->resetForTest();
        gateway_.stop();
        LobbyFixture::TearDown();
    }
    void startPeers(const char* httpScript, const char* gatewayScript) {
        std::string error;
        ASSERT_TRUE(http_.loadFormScript(bundledScript(httpScript), error)) << error;
        peers::GatewayScript script;
        ASSERT_TRUE(
            script.loadFile(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/" + gatewayScript, error))
            << error;
        script.install(gateway_);
        ASSERT_TRUE(gateway_.start());
        http_.setVariable("gateway_port", std::to_string(gateway_.port()));
        http_.setVariable("res_root", "");  // no resource update here
    }
    static std::string bundledScript(const char* name) {
        std::ifstream in(std::string(HC_SOURCE_DIR) + "/tools/peers/scripts/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The player taps the guest button of the account dialog on the start screen.
    MainMenuScene* tapGuest() {
        MainMenuScene* menu = runStartScreen(http_.url("/svraddr?ver=2") + ",1\n");
        if (!menu) return nullptr;
        auto* dialog = dynamic_cast<AccountSystemUi*>(menu->getChildByTag(AccountSystemUi::kTag));
        if (!dialog) return nullptr;
        auto* guest = dynamic_cast<eng::ui::Widget*>(
            NodeHelper::GetChildByNameDesc(dialog, "..Panel_login/..Button_guest"));
        if (!guest || !eng::ui::simulateClick(guest)) return nullptr;
        return menu;
    }
    static int runningTag() {
        eng::Scene* s = director()->getRunningScene();
        return s ? s->getTag() : 0;
    }
    int countOf(int gameCmd) const {
        int n = 0;
        for (const auto& r : gateway_.received()) n += r.gameCmd == gameCmd;
        return n;
    }
    peers::TestGateway gateway_;
};

TEST_F(RoadTest, AGuestLoginReachesTheHallWithThePlayersCoins) {
    startPeers("lobby_http.txt", "login_session.txt");
    ASSERT_NE(tapGuest(), nullptr);
    ASSERT_TRUE(pump([] { return runningTag() == SceneTag::kHall; }, 10000, kFrameDt))
        << "never reached the hall";
    ASSERT_TRUE(pump([&] { return countOf(111) == 1; }));
    // The account system was asked after the directory, then the directory again for the login.
    EXPECT_EQ(http_.hits("/svraddr"), 2);
    auto logins = http_.forms("/acc");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].fields.at("cmd"), "acclogin");
    EXPECT_EQ(logins[0].fields.at("auth_channel"), "0");
    EXPECT_EQ(logins[0].fields.at("pwd_or_token"), "");
    EXPECT_EQ(logins[0].fields.at("auth_account"), logins[0].fields.at("device_id"));
    DataManager* player = DataManager::getInstance();
    EXPECT_EQ(player->getAuthToken(), "token-guest-0001");
    EXPECT_EQ(player->getAccUniqKey(), "uniq-7001");
    EXPECT_EQ(countOf(200), 1);
    // The hall's first messages: the player's name and coins on its panel.
    auto* hall = HallScene::GetCurInstance();
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(pump([&] { return player->getCoin() == 12345678; }));
    hall->initData();
    EXPECT_EQ(static_cast<eng::ui::Text*>(hall->getNode(0))->getString(), "玩家一");
    EXPECT_EQ(static_cast<eng::ui::Text*>(hall->getNode(2))->getString(),
              StringHelper::format(GameText::getInstance()->getText("fruit_coin_format"), 1234.5678));
    EXPECT_FALSE(LoadingUI::hasInstance() &&
                 LoadingUI::GetInstance()->getRemaining("user_account_login") > 0);

    // Tapping a card sends its warp; the server's answer and error come back to the hall.
    hall->openScene(101);
    ASSERT_TRUE(pump([&] { return countOf(204) == 1; }));
}

TEST_F(RoadTest, ARefusingDirectoryLeavesTheStartScreenIdleWithItsBox) {
    startPeers("lobby_http_refused.txt", "login_session.txt");
    MainMenuScene* menu = tapGuest();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(pump([&] { return commonBox() != nullptr; }));
    EXPECT_EQ(commonBox()->getRichContent(), "服务器维护中，请稍后再试");
    EXPECT_EQ(http_.hits("/acc"), 0);  // the refusal answers the account request's query too
    EXPECT_EQ(menu->getStatus(), 0);
    EXPECT_EQ(gateway_.connections(), 0);
    EXPECT_EQ(eng::UserDefault::getInstance().getStringForKey(AccountSystemUi::kAccountsKey), "");
}

TEST_F(RoadTest, AGatewayThatRefusesTheAuthenticationEndsInTheFirstState) {
    startPeers("lobby_http.txt", "login_session.txt");
    gateway_.setAuthAnswer(5, "denied", "");
    MainMenuScene* menu = tapGuest();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(
        pump([&] { return gateway_.authRequests() >= 1 && menu->getStatus() == 2; }, 10000, kFrameDt));
    ASSERT_TRUE(pump([&] { return commonBox() != nullptr; }));
    EXPECT_EQ(countOf(200), 0);
    EXPECT_EQ(director()->getRunningScene(), menu);  // still the start screen
    // The login's time limit brings the screen back to its first state.
    runSeconds(10.1);
    EXPECT_EQ(menu->getStatus(), 0);
}

TEST_F(RoadTest, ALinkDroppedInTheHallLogsInAgainSilently) {
    startPeers("lobby_http.txt", "login_session.txt");
    ASSERT_NE(tapGuest(), nullptr);
    ASSERT_TRUE(pump([] { return runningTag() == SceneTag::kHall; }, 10000, kFrameDt));
    ASSERT_TRUE(pump([&] { return countOf(111) == 1; }));
    HallScene* hall = HallScene::GetCurInstance();
    gateway_.closeClient();
    ASSERT_TRUE(pump([&] { return countOf(200) == 2; }, 10000, kFrameDt)) << "no silent login";
    EXPECT_EQ(gateway_.authRequests(), 2);
    runFrames(5, 0.f);
    EXPECT_EQ(HallScene::GetCurInstance(), hall);  // the hall runs on; no box
    EXPECT_EQ(runningTag(), SceneTag::kHall);
}

}  // namespace
