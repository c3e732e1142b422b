// The start screen's query of the server-address directory: the entries and their attempts, the
// form it posts, and what each answer does to the state, the gateway address and the screen.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "net/CHttpHelper.h"

namespace {

// Runs the start screen's directory query against a loopback server and checks where it ends.
// runStartScreen takes the address list as text, one "url,attempts" line per entry, and
// queryAddress then posts the form to the entries until one answers or the list runs out. Results
// are read from the screen's status, the message box, the stored addresses and the server's count
// of posts. Status 0 is the first state, 2 follows an accepted answer and 3 an answer about an
// update. Replies come over a real socket, so tests pump until the awaited effect shows.
class DirectoryTest : public LobbyFixture {};

TEST_F(DirectoryTest, TheListTakesTheFileThenTheBuiltInThenTheStoredDirectAddress) {
    // Stored before the screen is created, because the list is checked straight after create.
    eng::UserDefault::getInstance().setStringForKey("sDirectQueryHttp", "http://10.0.0.9:81");
    // Covers a comment, a blank line, an entry with two attempts, one with zero and one with no
    // number.
    roots_.write("res/config/ServerAddress.csv",
                 "# comment\nhttp://a.example/svraddr?ver=2,2\n\nhttp://b.example/x,0\nhttp://c.example/y\n");
    // The "[BUYU]" ending is not part of the URL. Once it is cut off, the address equals the
    // file's first entry, so it is not listed twice and the file's 2 attempts stand.
    MainMenuScene::setReleaseDirectories({"http://a.example/svraddr?ver=2[BUYU]"});
    MainMenuScene* menu = MainMenuScene::create();
    ASSERT_NE(menu, nullptr);
    const auto& list = menu->getAddressList();
    ASSERT_EQ(list.size(), 4u);  // the built-in URL is listed already; the stored one is added
    EXPECT_EQ(list[0].url, "http://a.example/svraddr?ver=2");
    EXPECT_EQ(list[0].retries, 2);
    EXPECT_EQ(list[1].retries, 0);
    EXPECT_EQ(list[2].url, "http://c.example/y");
    // The stored address comes last and gets 3 attempts: three entries from the file plus this one
    // make four.
    EXPECT_EQ(list[3].url, "http://10.0.0.9:81");
    EXPECT_EQ(list[3].retries, 3);

    MainMenuScene::setReleaseDirectories({"http://prod.example/svraddr?ver=2[BUYU]"});
    // An override replaces the whole list: the file and the stored address are still there, yet
    // one entry remains.
    MainMenuScene::setDirectoryOverride("http://127.0.0.1:9/svraddr?ver=2");
    MainMenuScene* overridden = MainMenuScene::create();
    ASSERT_EQ(overridden->getAddressList().size(), 1u);
    EXPECT_EQ(overridden->getAddressList()[0].url, "http://127.0.0.1:9/svraddr?ver=2");
}

TEST_F(DirectoryTest, TheQueryPostsTheNineFormKeys) {
    // Code 1001 is a refusal, so the query ends in a message box, which gives the pump something
    // definite to wait for.
    http_.setFormAnswers("/svraddr", {peers::FormAnswer::json(directoryAnswer("1001"))});
    MainMenuScene* menu = runStartScreen(http_.url("/svraddr?ver=2") + ",1\n");
    ASSERT_NE(menu, nullptr);
    menu->queryAddress(nullptr, true);
    ASSERT_TRUE(pump([&] { return commonBox() != nullptr; }));
    auto forms = http_.forms("/svraddr");
    ASSERT_EQ(forms.size(), 1u);
    const auto& f = forms[0].fields;
    // Nine fields in total and nine names checked below, so an extra key would fail as well as a
    // missing one.
    EXPECT_EQ(f.size(), 9u);
    EXPECT_EQ(f.at("os_type"), "android");
    EXPECT_EQ(f.at("client_version"), "10000");
    EXPECT_EQ(f.at("csproto_version"), "34");
    EXPECT_EQ(f.at("operaters_type"), "0");
    // These values depend on the device or build, so just their presence is checked.
    for (const char* key : {"oss_channel", "mobile_type", "client_spectype", "device_id", "orgin_pkg_md5"})
        EXPECT_EQ(f.count(key), 1u) << key;
}

// One row of the answer table. The name also becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct AnswerCase {
    const char* name;
    std::string answer;  // the enciphered JSON text, or a raw body when raw is set
    bool raw;
    int status;       // the start screen's state afterwards
    bool box;         // a message box is up
    bool gatewaySet;  // the gateway address was given to the link
    // 0 without an update, 1 when code 1002 requires one and 2 when code 1003 offers one.
    int updateMode;
    const char* pkgAddrType;
};

// Adds the table row to the directory fixture; each row runs as a test of its own with a fresh
// setup.
class DirectoryAnswerTest : public DirectoryTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DirectoryAnswerTest, EachAnswerEndsInItsState) {
    const AnswerCase& c = GetParam();
    http_.setFormAnswers("/svraddr",
                         {c.raw ? peers::FormAnswer::raw(c.answer) : peers::FormAnswer::json(c.answer)});
    MainMenuScene* menu = runStartScreen(http_.url("/svraddr?ver=2") + ",1\n");
    ASSERT_NE(menu, nullptr);
    MsgDispatcher::getInstance()->setUrl("");
    menu->queryAddress(nullptr, true);
    // A failure leaves the status at 0 and shows only as a box, while a plain success changes the
    // status without one, so the wait accepts either.
    ASSERT_TRUE(
        pump([&] { return http_.forms("/svraddr").size() == 1 && (commonBox() || menu->getStatus() != 0); }));
    runFrames(2, 0.f);
    EXPECT_EQ(menu->getStatus(), c.status);
    EXPECT_EQ(commonBox() != nullptr, c.box);
    // Both sides are truth values, so rows that expect no gateway also fail if the address was
    // set.
    EXPECT_EQ(MsgDispatcher::getInstance()->getUrl() == "127.0.0.1:4321", c.gatewaySet);
    EXPECT_EQ(menu->getUpdateMode(), c.updateMode);
    EXPECT_EQ(menu->getPkgAddrType(), c.pkgAddrType);
    // One side is made a std::string so that the text is compared; two char pointers would compare
    // addresses.
    if (commonBox() && c.name == std::string("refused")) {
        EXPECT_EQ(commonBox()->getRichContent(), "desc 1001");
    }
    // The loading lock of a login never survives a failure.
    EXPECT_FALSE(LoadingUI::hasInstance() &&
                 LoadingUI::GetInstance()->getRemaining("user_account_login") > 0);
}

// Codes 1002 and 1003 still hand over the gateway although a box is up, so the game can be reached
// behind the update question. A package type sent as the number 7 reads as empty but does not
// spoil the answer. By contrast, an unknown code, a body that cannot be deciphered, JSON that is
// not an object, a missing host or a port such as "43x" ends in status 0 with a box and no
// gateway.
INSTANTIATE_TEST_SUITE_P(
    Answers, DirectoryAnswerTest,
    ::testing::Values(
        AnswerCase{"go", LobbyFixture::directoryAnswer("0"), false, 2, false, true, 0, ""},
        AnswerCase{"refused", LobbyFixture::directoryAnswer("1001"), false, 0, true, false, 0, ""},
        AnswerCase{"required", LobbyFixture::directoryAnswer("1002", ",\"ret_pkg_addr_type\":\"self\""),
                   false, 3, true, true, 1, "self"},
        AnswerCase{"requiredNumberType", LobbyFixture::directoryAnswer("1002", ",\"ret_pkg_addr_type\":7"),
                   false, 3, true, true, 1, ""},
        AnswerCase{"offered", LobbyFixture::directoryAnswer("1003", ",\"ret_pkg_addr_type\":\"web\""), false,
                   3, true, true, 2, "web"},
        AnswerCase{"unknownCode", LobbyFixture::directoryAnswer("42"), false, 0, true, false, 0, ""},
        AnswerCase{"undecipherable", "bm90IGEgY2lwaGVyIHRleHQ=", true, 0, true, false, 0, ""},
        AnswerCase{"notJson", "[1,2]", false, 0, true, false, 0, ""},
        AnswerCase{"noHost", "{\"ret_code\":\"0\",\"svr_port\":\"4321\",\"login_addr\":\"\"}", false, 0, true,
                   false, 0, ""},
        AnswerCase{"badPort", "{\"ret_code\":\"0\",\"svr_addr\":\"127.0.0.1\",\"svr_port\":\"43x\"}", false,
                   0, true, false, 0, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(DirectoryTest, TwoEntriesOfThreeAttemptsGiveSixPostsInOrderThenOneBox) {
    // Status 500 makes every post fail, so the walk uses up both entries: 3 + 3 = 6 posts.
    http_.setFormAnswers("/one", {peers::FormAnswer::raw("", 500)});
    http_.setFormAnswers("/two", {peers::FormAnswer::raw("", 500)});
    MainMenuScene* menu = runStartScreen(http_.url("/one") + ",3\n" + http_.url("/two") + ",3\n");
    ASSERT_NE(menu, nullptr);
    int connectFails = 0;
    // Counts the event over the whole query. It must fire once when the list is used up, not once
    // per failed post.
    const eng::ListenerId listener = director()->getEventDispatcher()->addCustomEventListener(
        "connect_fail", [&](eng::EventCustom&) { ++connectFails; });
    menu->queryAddress(nullptr, true);
    ASSERT_TRUE(pump([&] { return commonBox() != nullptr; }));
    EXPECT_EQ(http_.hits("/one"), 3);
    EXPECT_EQ(http_.hits("/two"), 3);
    EXPECT_EQ(connectFails, 1);
    // The listener refers to the local connectFails, so it has to go before that variable does.
    director()->getEventDispatcher()->removeEventListener(listener);
    // The box's button returns the screen to its first state.
    commonBox()->pressButton(0);
    EXPECT_EQ(menu->getStatus(), 0);
}

// A query started while another waits for its answer supersedes it: the earlier one's answers are
// dropped, so only the later one walks the list (and never past its end).
TEST_F(DirectoryTest, AnOverlappingQueryDropsTheAnswersOfTheOneItSupersedes) {
    http_.setFormAnswers("/one", {peers::FormAnswer::raw("", 500)});
    MainMenuScene* menu = runStartScreen(http_.url("/one") + ",1\n");
    ASSERT_NE(menu, nullptr);
    int connectFails = 0;
    const eng::ListenerId listener = director()->getEventDispatcher()->addCustomEventListener(
        "connect_fail", [&](eng::EventCustom&) { ++connectFails; });
    int answers = 0;
    // The trace counts replies as they come back, including those the screen drops, which leave no
    // other sign to wait for.
    CHttpHelper::setTrace(
        [&](const std::string&, const CHttpHelper::Form&, bool, const CHttpHelper::Form&) { ++answers; });
    int continued = 0;
    // The continuation belongs to the first query, so its count must stay 0 once a later query has
    // taken over.
    menu->queryAddress([&] { ++continued; }, true);
    menu->queryAddress(nullptr, true);
    menu->queryAddress(nullptr, true);
    // Every answer has come back: the two superseded ones changed nothing.
    const bool answered = pump([&] { return answers == 3; });
    // Taken off before the assertion, because a failed ASSERT leaves the function and the trace
    // would then refer to a local that is gone.
    CHttpHelper::setTrace(nullptr);
    ASSERT_TRUE(answered);
    // Superseded posts still reach the server, giving 3 hits. With one entry of one attempt, just
    // the last query's failure counts, giving one event.
    EXPECT_EQ(http_.hits("/one"), 3);
    EXPECT_NE(commonBox(), nullptr);
    EXPECT_EQ(connectFails, 1);
    EXPECT_EQ(continued, 0);
    director()->getEventDispatcher()->removeEventListener(listener);
}

// The directory's answer is read without recursion and within a size: a member nested 100,000
// levels deep is read (or refused) without exhausting the stack, and a text above the cap is refused.
TEST(DirectoryAnswerRead, DeepNestingAndSizeAreBounded) {
    // Completes the object with usable members, so that reading them shows the reader got past the
    // nested part.
    const std::string tail = ",\"ret_code\":\"0\",\"svr_addr\":\"h\",\"svr_port\":\"4321\"}";
    const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + tail;
    // The text is a little over 200,000 characters long. If the cap were below that, the reading
    // would fail for its size and say nothing about depth.
    ASSERT_LE(deep.size(), MainMenuScene::kMaxDirectoryAnswer);
    MainMenuScene::DirectoryAnswer answer;
    EXPECT_TRUE(MainMenuScene::readDirectoryAnswer(deep, answer));
    EXPECT_EQ(answer.code, "0");
    EXPECT_TRUE(answer.gatewayUsable);
    // The same depth without the closing brackets is malformed and must be refused, not merely
    // survived.
    EXPECT_FALSE(MainMenuScene::readDirectoryAnswer("{\"x\":" + std::string(100000, '[') + tail, answer));
    // The padding alone is as long as the cap, so the rest of the text takes it over.
    std::string big = "{\"pad\":\"" + std::string(MainMenuScene::kMaxDirectoryAnswer, 'p') + "\"" + tail;
    EXPECT_FALSE(MainMenuScene::readDirectoryAnswer(big, answer));
    // The first reading left "0" in the same object; a refused text must not leave that code
    // behind to be taken for an acceptance.
    EXPECT_EQ(answer.code, "");
    // The members as strings only; the package kind is a checked number.
    EXPECT_TRUE(MainMenuScene::readDirectoryAnswer(
        "{\"ret_code\":7,\"svr_addr\":\"h\",\"svr_port\":\"0\",\"pkg_update_type\":\"99999999999\","
        "\"func_ctl\":{\"a\":\"1\",\"b\":2},\"client_res_root\":\"  http://r/  \"}",
        answer));
    // The code came as the number 7 and not as a string, so it counts as absent while the reading
    // itself succeeds.
    EXPECT_EQ(answer.code, "");
    // Port "0" is a number but not one to connect to, so host and port together are not usable.
    EXPECT_FALSE(answer.gatewayUsable);
    EXPECT_TRUE(answer.packageOffered);
    // 99999999999 is above the largest 32-bit value, 2147483647, and reads as 0 instead of
    // wrapping round.
    EXPECT_EQ(answer.pkgUpdateType, 0);
    // Member b is a number and is left out; a, a string, is kept. The resource root below loses
    // its outer spaces.
    EXPECT_EQ(answer.functionControls, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}}));
    EXPECT_EQ(answer.resRoot, "http://r/");
}

TEST_F(DirectoryTest, AnEntryOfZeroAttemptsIsTriedOnceAndAnEmptyListFailsAtOnce) {
    http_.setFormAnswers("/zero", {peers::FormAnswer::raw("", 500)});
    MainMenuScene* menu = runStartScreen(http_.url("/zero") + ",0\n");
    ASSERT_NE(menu, nullptr);
    menu->queryAddress(nullptr, true);
    ASSERT_TRUE(pump([&] { return commonBox() != nullptr; }));
    // Zero attempts still means one post, so an entry cannot be skipped by its number.
    EXPECT_EQ(http_.hits("/zero"), 1);

    // Clears the first screen and its box, so that the box found below belongs to the second one.
    director()->reset();
    MainMenuScene* empty = runStartScreen("# nothing\n");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getAddressList().empty());
    empty->queryAddress(nullptr, true);
    // No pump comes before this check: with nothing to ask, the failure box is up by the time
    // queryAddress returns.
    ASSERT_NE(commonBox(), nullptr);
    EXPECT_EQ(commonBox()->getRichContent(),
              std::string(GameText::getInstance()->getText("query_add_fail_alert")));
}

TEST_F(DirectoryTest, AContinuationRunsInsteadOfTheAnswerAndOnlyTheAccountAddressIsKept) {
    // Code "0" would normally set the gateway and lead to status 2. With a continuation given, the
    // account address is stored while the gateway stays empty and the status stays 0.
    http_.setFormAnswers("/svraddr", {peers::FormAnswer::json(directoryAnswer("0"))});
    MainMenuScene* menu = runStartScreen(http_.url("/svraddr") + ",1\n");
    MsgDispatcher::getInstance()->setUrl("");
    bool ran = false;
    menu->queryAddress([&] { ran = true; }, true);
    ASSERT_TRUE(pump([&] { return ran; }));
    EXPECT_EQ(DataManager::getInstance()->getLoginAddr(), "http://127.0.0.1:1/acc");
    EXPECT_EQ(MsgDispatcher::getInstance()->getUrl(), "");
    EXPECT_EQ(menu->getStatus(), 0);
}

TEST_F(DirectoryTest, AnAcceptedAnswerStoresTheDirectAddressAndSwitchesResourceUpdates) {
    http_.setFormAnswers("/svraddr",
                         {peers::FormAnswer::json(directoryAnswer(
                             "0",
                             ",\"direct_query_http_ip\":\"10.1.1.1\",\"direct_query_http_port\":\"8080\","
                             "\"buyu_addr\":\"ws://fish.example\",\"func_ctl\":{\"hall\":\"<3\"}"))});
    MainMenuScene* menu = runStartScreen(http_.url("/svraddr") + ",1\n");
    // Switched on beforehand, so that finding it off afterwards can be put down to the answer's
    // empty resource root.
    DebugHelper::getInstance()->enableUpdateRes();
    menu->queryAddress(nullptr, true);
    ASSERT_TRUE(pump([&] { return menu->getStatus() == 2; }));
    // Host and port arrive as two members and are stored joined by a colon, without a scheme.
    EXPECT_EQ(eng::UserDefault::getInstance().getStringForKey("sDirectQueryHttp"), "10.1.1.1:8080");
    EXPECT_EQ(DataManager::getInstance()->getBuyuAddr(), "ws://fish.example");
    EXPECT_FALSE(DebugHelper::getInstance()->isUpdateRes());  // empty resource root
    // The control "<3" must show up at bit 3 of the mask, which is 1 << 3 = 8.
    EXPECT_TRUE(DataManager::getInstance()->disableFuncMask(1LL << 3));
}

TEST_F(DirectoryTest, TheLoginTimesOutBackToTheFirstStateOnTheFakeClock) {
    http_.setFormAnswers("/svraddr", {peers::FormAnswer::json(directoryAnswer("0"))});
    MainMenuScene* menu = runStartScreen(http_.url("/svraddr") + ",1\n");
    menu->queryAddress(nullptr, true);
    ASSERT_TRUE(pump([&] { return menu->getStatus() == 2; }));
    // Brackets the login limit from both sides: at 9.9 seconds the screen still waits, at 10.1 it
    // is back in its first state.
    runSeconds(9.9);
    EXPECT_EQ(menu->getStatus(), 2);
    runSeconds(0.2);
    EXPECT_EQ(menu->getStatus(), 0);
    // The return to status 0 has to come from the timeout, since no login was completed.
    EXPECT_FALSE(MsgDispatcher::getInstance()->getConnector().isAuthenticated());
}

}  // namespace
