// Every request's exact text, the shoot forms, the treasure requests, the "plat" settings form and
// the jobs the senders post; texts with quotes or control characters stay inside their member.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "FishingFixture.h"
#include "fishing/net/PostOffice.h"
#include "fishing/net/PostOfficeCB.h"

namespace fishing::test {
namespace {

// Checks the requests at three levels: the text builders by themselves, the senders that choose a
// form and queue it, and the settings text. Nothing is sent over a connection, since a sender
// posts a job to GameCenter and the tests take it from there. Whole strings are compared, because
// parsing would hide a change in member order or a number that became text.
TEST(RequestTextTest, EachRequestHasItsExactText) {
    struct Case {
        std::string actual, expected;
    };
    // The quoting differs by member: room_type, coin, times and multiply are bare numbers, while
    // plat_type, bullet_type and number are text. A direction is written with six decimals, so 1.5
    // becomes "1.500000". In textShoot the first flag decides whether the two extra members appear
    // at all, and the next two give their values: true, false, true yields more_game "0" and
    // prize_panel "1". Torpedo kinds count from 1 in the code and from 0 in the message, so kind 5
    // is sent as "4".
    const Case cases[] = {
        {POSTOFFICE::textGetUserInfo(), R"({"type":"get_user_info","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textAuth("880012", "abc"),
         R"({"type":"auth","roleid":"880012","authkey":"abc","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textLogin("me", "pw", 200, "47kqw#zvb3"),
         R"({"type":"login","user_name":"me","password":"pw","plat_type":"200","ACTION_NAME":"USER_ACTION","authkey":"47kqw#zvb3"})"},
        {POSTOFFICE::textIntoShip(1), R"({"type":"into_ship","room_type":1,"ACTION_NAME":"SHIP_ACTION"})"},
        {POSTOFFICE::textShoot(20, 1.5f, "id-1", false, true, true),
         R"({"type":"shoot","bullet_id":"id-1","direction":"1.500000","bullet_type":"20","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textShoot(20, -0.25f, "id-2", true, false, true),
         R"({"type":"shoot","bullet_id":"id-2","direction":"-0.250000","bullet_type":"20","more_game":"0","prize_panel":"1","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textHit("f1", "b1", {12.5f, 300.f}),
         R"({"type":"hit","bullet_id":"b1","fish_id":"f1","point":"12.500000,300.000000","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textBuyBullet(500), R"({"type":"exchange","coin":500,"ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textChat("hi \"you\"\n"),
         R"({"type":"chat","content":"hi \"you\"\n","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textShootYuLei(1),
         R"({"type":"explode","explodetype":"0","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textGiveYuLei("u9"),
         R"({"type":"send_explode","user_id":"u9","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICE::textGiveYuLeiSure(5, 3, "u9"),
         R"({"type":"send_explode_confirm","explodetype":"4","number":"3","user_id":"u9","ACTION_NAME":"USER_ACTION"})"},
        {POSTOFFICECB::textLastOpen(), R"({"type":"cb_last_open","ACTION_NAME":"CB_GAME_ACTION"})"},
        {POSTOFFICECB::textStatus(true),
         R"({"type":"cb_status","flag":true,"ACTION_NAME":"CB_GAME_ACTION"})"},
        {POSTOFFICECB::textStatus(false),
         R"({"type":"cb_status","flag":false,"ACTION_NAME":"CB_GAME_ACTION"})"},
        {POSTOFFICECB::textBet(7, 4),
         R"({"type":"cb_bet","times":7,"multiply":4,"ACTION_NAME":"CB_GAME_ACTION"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(RequestTextTest, NoMemberCanBeInjectedThroughATypedText) {
    // Quotes, commas and a control byte in one text. Written without escapes, its first quote
    // would close authkey early and a second roleid would follow.
    const std::string hostile = "x\",\"roleid\":\"0\",\"z\":\"\x01";
    rapidjson::Document doc;
    const std::string text = POSTOFFICE::textAuth("1", hostile);
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << text;
    // The four are type, roleid, authkey and ACTION_NAME; the whole typed text has to come back as
    // the value of one of them.
    EXPECT_EQ(doc.MemberCount(), 4u);
    EXPECT_STREQ(doc["roleid"].GetString(), "1");
    EXPECT_EQ(std::string(doc["authkey"].GetString()), hostile);
}

class SendersTest : public FishingFixture {
protected:
    // Empties the job queue as it reads, so a call returns what was posted since the last one. A
    // job carries its request as a JSON value, which is written out again here, compact and in
    // member order, for comparison with the builders' texts.
    std::vector<std::string> sentTexts() {
        std::vector<std::string> out;
        while (auto job = GameCenter::getInstance()->takeJob()) {
            EXPECT_STREQ((*job)["jobType"].GetString(), "Send");
            rapidjson::StringBuffer b;
            rapidjson::Writer<rapidjson::StringBuffer> w(b);
            (*job)["jobData"].Accept(w);
            out.push_back(b.GetString());
        }
        return out;
    }
};

TEST_F(SendersTest, ShootTakesItsFormFromTheRoomTypeTheFunctionMaskAndAttributeThirty) {
    // Attribute 30 of the role information: 0 offers more games ("more_game" "1"), anything else not.
    struct Case {
        int roomType;
        long long disabled;
        long long attribute30;
        const char* expected;
    };
    // Neither piece is valid JSON alone: the head leaves the object open for the optional members
    // and the tail closes it.
    const std::string head = R"({"type":"shoot","bullet_id":"b","direction":"0.000000","bullet_type":"10")";
    const std::string tail = R"(,"ACTION_NAME":"USER_ACTION"})";
    // Room type 1 gets neither extra member; types 2 and 3 get both. Bit 38 of the mask removes
    // the pair even in room type 2, while bit 36 keeps it and turns prize_panel to "0". The last
    // row combines bit 36 with a nonzero attribute, so both are "0".
    const Case cases[] = {
        {1, 0, 0, ""},
        {2, 0, 0, R"(,"more_game":"1","prize_panel":"1")"},
        {3, 0, 1, R"(,"more_game":"0","prize_panel":"1")"},
        {2, 1LL << 38, 0, ""},
        {3, 1LL << 36, 0, R"(,"more_game":"1","prize_panel":"0")"},
        {2, 1LL << 36, 7, R"(,"more_game":"0","prize_panel":"0")"},
    };
    for (const Case& c : cases) {
        // The room type, mask and attribute live in singletons and outlast a case, so each case
        // sets all three before it shoots.
        SystemConst::getInstance()->m_roomType = c.roomType;
        DataManager* player = DataManager::getInstance();
        player->setFuncMask(c.disabled);
        const CSProto::PROPERTY attribute{30, c.attribute30};
        player->updateAtt(&attribute, 1);
        POSTOFFICE::Send_Shoot(10, 0.f, "b");
        const auto texts = sentTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], head + c.expected + tail) << "room type " << c.roomType;
    }
    // An empty slot (the game not installed) offers no more games.
    ServiceRegistry::get().fishing.moreGameFlag = nullptr;
    SystemConst::getInstance()->m_roomType = 2;
    // The last case left bit 36 set; clearing the mask brings prize_panel back to "1".
    DataManager::getInstance()->setFuncMask(0);
    POSTOFFICE::Send_Shoot(10, 0.f, "b");
    const auto texts = sentTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], head + R"(,"more_game":"0","prize_panel":"1")" + tail);
}

TEST_F(SendersTest, TorpedoRequestsOverTheirLengthAreNotSentAndIntoShipMarksTheRoom) {
    // A user id of 140 characters makes the request too long and it is dropped without a job; one
    // of 100 still goes out. That is why three sends leave two texts.
    POSTOFFICE::Send_GiveYuLei(std::string(140, 'u'));
    POSTOFFICE::Send_GiveYuLei(std::string(100, 'u'));
    POSTOFFICE::Send_Into_Ship_Normal(3);
    const auto texts = sentTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(std::string(100, 'u')), std::string::npos);
    EXPECT_EQ(texts[1], POSTOFFICE::textIntoShip(3));
    // The room is marked as requested when the request is queued, before any answer.
    EXPECT_TRUE(GameCenter::getInstance()->m_roomRequested);
    // Text that does not parse is dropped. The queue was emptied by sentTexts() above, so a count
    // of 0 means nothing new was added.
    POSTOFFICE::DealSend("not json");
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 0u);
}

TEST_F(SendersTest, PlatFormKeepsItsOrderTypesAndEscapesTheServer) {
    // The address has to be set before loadSettings(), and it contains a quote to show that the
    // form escapes it.
    setServerAddress("ws://127.0.0.1:1/\"x");
    SystemConst* sc = SystemConst::getInstance();
    sc->loadSettings();
    // A second load must replace the lists, not append to them: five values and six buyBoxRes
    // entries are expected below.
    sc->loadSettings();
    const std::string plat = sc->m_setting.toJson();
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(
        plat.rfind("{\"name\":\"Cloud Test\",\"server\":\"ws://127.0.0.1:1/\\\"x\",\"plat_type\":200,", 0),
        0u)
        << plat;
    EXPECT_NE(plat.find("\"displayQuality\":{\"FISHBODY\":true,\"FISHSHADOW\":false,\"FISHHITEFFECT\":true}"),
              std::string::npos);
    // The ratio is checked as text because its two decimals, 0.10, would be lost once parsed.
    EXPECT_NE(plat.find("\"coinBuy\":[100,500,1000],\"ratio\":0.10,\"quitButton\":false,\"buyCoinMin\":100,"),
              std::string::npos)
        << plat;
    // The closing piece is exactly 27 characters long, so _valueList must be the last member.
    EXPECT_EQ(plat.substr(plat.size() - 27), "\"_valueList\":[1,2,5,10,20]}") << plat;
    EXPECT_EQ(sc->m_setting.buyBoxRes.size(), 6u);
    rapidjson::Document doc;
    doc.Parse(plat.c_str());
    EXPECT_FALSE(doc.HasParseError());
}

}  // namespace
}  // namespace fishing::test
