// The shared fishing helpers: the lenient getters, ids and names, lists, facing, mirroring, the
// seat layout, routes from the route table, the coin-count table and the object pool.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>

#include "FishingFixture.h"

namespace fishing::test {
namespace {

// Calls the shared helpers directly and compares their results, mostly without a scene. The plain
// ones depend on their arguments alone, while the layout and route helpers also read the window
// size and the tables and scales held by SystemConst, so those must be set before the call. The
// pool tests do need frames, because a node taken from the pool is let go by a later frame and not
// by the take itself.
class HelpersTest : public FishingFixture {};

TEST_F(HelpersTest, LenientGettersReadNumbersTextsAndNothingElse) {
    rapidjson::Document d;
    d.Parse(
        R"({"t":"12","n":7,"neg":-3,"b":true,"r":2.5,"big":5000000000,"bigt":"5000000000","s":"x","o":{}})");
    struct Case {
        const char* name;
        int asInt;
        long long asInt64;
        const char* asText;
    };
    // Numeric text is read as a number and other text as 0, while a bool, a fraction, an object or
    // a missing member gives -1, which cannot be told from a real -1. 5000000000 is above
    // 2147483647, so the 32-bit getter answers -1 for it, as number or as text, and the 64-bit one
    // returns it. The text getter does not turn numbers into text.
    const Case cases[] = {{"t", 12, 12, "12"},
                          {"n", 7, 7, ""},
                          {"neg", -3, -3, ""},
                          {"b", -1, -1, ""},
                          {"r", -1, -1, ""},
                          {"big", -1, 5000000000LL, ""},
                          {"bigt", -1, 5000000000LL, "5000000000"},
                          {"s", 0, 0, "x"},
                          {"o", -1, -1, ""},
                          {"missing", -1, -1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(COMMON::getIntValue(d, c.name), c.asInt) << c.name;
        EXPECT_EQ(COMMON::getInt64(d, c.name), c.asInt64) << c.name;
        EXPECT_EQ(COMMON::getStrValue(d, c.name), c.asText) << c.name;
    }
    rapidjson::Document notObject;
    // The root is an array. RapidJSON's member lookup requires an object, so the getters have to
    // check the kind of value before they search it.
    notObject.Parse("[1]");
    EXPECT_EQ(COMMON::getIntValue(notObject, "t"), -1);
    EXPECT_EQ(COMMON::getStrValue(notObject, "t"), "");
}

TEST_F(HelpersTest, IdsNamesAndLists) {
    // A shared counter that moves by one a call; another number drawn earlier in this test would
    // shift both values.
    EXPECT_EQ(COMMON::getSeqInt(), 2);
    EXPECT_EQ(COMMON::getSeqInt(), 3);
    const std::string a = COMMON::generateUUID();
    const std::string b = COMMON::generateUUID();
    // Two ids made back to back must already differ in their first group.
    EXPECT_NE(a.substr(0, 8), b.substr(0, 8));
    EXPECT_EQ(a.size(), 8u + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 12) << a;
    // The limit is eight bytes: nine are cut and get dots, exactly eight stay as they are.
    EXPECT_EQ(COMMON::getNameCB("123456789"), "12345678...");
    EXPECT_EQ(COMMON::getNameCB("12345678"), "12345678");
    // Three three-byte characters: the third would straddle byte 8, so it goes whole.
    EXPECT_EQ(COMMON::getNameCB("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0"), "\xE4\xBD\xA0\xE5\xA5\xBD...");
    // Each character of the second argument separates, and empty pieces are dropped.
    EXPECT_EQ(COMMON::getMsgArray(",a,,b;c,", ",;"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(COMMON::getMsgArray("", ",").empty());
    // Unlike getMsgArray, split keeps the empty pieces, the one after the last comma included, so
    // positions in the list keep their meaning.
    EXPECT_EQ(GameCenter::split("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
    // The result starts at the last bar and includes it; a text without a bar gives an empty one.
    EXPECT_EQ(COMMON::topsLastIndexOf({"a|b|c", "x"}), (std::vector<std::string>{"|c", ""}));
    EXPECT_EQ(COMMON::getBulletSpriteName("1", "red"), "bulletred1.png");
    EXPECT_EQ(COMMON::getBulletSpriteName(nullptr, "red"), "");
    EXPECT_EQ(COMMON::getFishNetSpriteName("blue"), "bluenet.png");
}

TEST_F(HelpersTest, FacingOfAMove) {
    const float flip = 1, plain = 0;
    // A start at x = -100000 gives 0 whatever the target is.
    EXPECT_FLOAT_EQ(COMMON::updateDirection({-100000, 0}, {5, 5}, 0), 0.f);
    EXPECT_FLOAT_EQ(COMMON::updateDirection({10, 0}, {0, 0}, flip), 0.f);  // straight left
    EXPECT_FLOAT_EQ(COMMON::updateDirection({10, 0}, {0, 0}, plain), 0.f);
    EXPECT_FLOAT_EQ(COMMON::updateDirection({0, 0}, {0, 10}, flip), -90.f);  // up
    EXPECT_FLOAT_EQ(COMMON::updateDirection({0, 10}, {0, 0}, plain), 90.f);  // down
    // Angles grow clockwise, so a climb of 45 degrees is -45. With the flip argument the same move
    // gets half a turn more: -45 + 180 = 135.
    EXPECT_NEAR(COMMON::updateDirection({0, 0}, {10, 10}, plain), -45.f, 1e-4);
    EXPECT_NEAR(COMMON::updateDirection({0, 0}, {10, 10}, flip), 135.f, 1e-4);
    // A move of no length has no direction and gives 0.
    EXPECT_FLOAT_EQ(COMMON::updateDirection({3, 3}, {3, 3}, flip), 0.f);
}

TEST_F(HelpersTest, MirroringAndSeatLayoutInBothOrientations) {
    director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
    // Seat 0 has y mirrored in the 800 high window, 800 - 20 = 780, while seat 2 keeps the point.
    // In landscape below, seat 3 has both axes mirrored: 800 - 10 and 450 - 20.
    EXPECT_EQ(COMMON::treatPosition({10, 20}, 0), eng::Vec2(10, 780));
    EXPECT_EQ(COMMON::treatPosition({10, 20}, 2), eng::Vec2(10, 20));
    COMMON::getGunColorSet(2);
    SystemConst* sc = SystemConst::getInstance();
    EXPECT_EQ(sc->m_seatColours, (std::deque<std::string>{"yellow", "blue", "red", "green"}));
    // The order starts at the given seat and wraps round, so the player's own seat comes first.
    EXPECT_EQ(sc->m_seatOrder, (std::deque<int>{2, 3, 0, 1}));
    ASSERT_EQ(sc->m_seatLayout.size(), 4u);
    // Portrait: X = -800, Y = 450.
    EXPECT_NEAR(sc->m_seatLayout[0].cannonPos.x, 0.757f * -800.f, 1e-3);
    EXPECT_NEAR(sc->m_seatLayout[1].cannonPos.y, 450.f - 0.03f * 450.f, 1e-3);
    EXPECT_FLOAT_EQ(sc->m_seatLayout[1].rotation, 180.f);
    EXPECT_TRUE(sc->m_seatLayout[0].isMain);
    EXPECT_FALSE(sc->m_seatLayout[3].isMain);

    director()->setDesignResolutionSize(800, 450, eng::ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(COMMON::treatPosition({10, 20}, 3), eng::Vec2(790, 430));
    // There is no seat 7; the order falls back to the one that starts at seat 0. The call is
    // repeated because it fills the layout for the window size of the moment.
    COMMON::getGunColorSet(7);
    EXPECT_EQ(sc->m_seatOrder, (std::deque<int>{0, 1, 2, 3}));
    EXPECT_NEAR(sc->m_seatLayout[2].cannonPos.x, 0.757f * 800.f, 1e-3);
    EXPECT_NEAR(sc->m_seatLayout[3].namePos.y, 450.f - 0.06f * 450.f, 1e-3);
}

TEST_F(HelpersTest, RoutesFromTheTableAndTheirMirroredCopies) {
    SystemConst* sc = SystemConst::getInstance();
    sc->m_routeTable = eng::readPlistFile("res/fish/new_points.plist");
    sc->m_fishImageTable = eng::readPlistFile("res/fish/FishImageFileName.plist")["fishTeamID"];
    // The scales turn table points into window points: (-100, 200) becomes (-62.5, 112.5), and the
    // shadow runs 30 lower, at 82.5.
    sc->m_scaleX = 0.625f;
    sc->m_scaleY = 0.5625f;
    director()->setDesignResolutionSize(800, 450, eng::ResolutionPolicy::EXACT_FIT);
    EXPECT_FALSE(COMMON::isFishRouteAvailable("nope"));
    EXPECT_EQ(COMMON::getFishRoute("nope"), nullptr);
    auto route = COMMON::getFishRoute("r1");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->className, "fish01");
    EXPECT_EQ(route->points.front(), eng::Vec2(-100 * 0.625f, 200 * 0.5625f));
    EXPECT_EQ(route->shadowPoints.front(), eng::Vec2(-100 * 0.625f, 200 * 0.5625f - 30));
    EXPECT_FLOAT_EQ(route->move->getDuration(), 20.f * 1.5f);
    // Changes the route in place. For seat 2 in an 800 wide window x is mirrored, 800 + 62.5 =
    // 862.5, and y stays.
    COMMON::treatFishRoute(route.get(), 2);
    EXPECT_EQ(route->points.front(), eng::Vec2(800 + 100 * 0.625f, 200 * 0.5625f));
    EXPECT_EQ(COMMON::getFishSpriteName("fish09"), "newfish09-01.png");
    EXPECT_EQ(COMMON::getFishSpriteName("nofish"), "");
    EXPECT_EQ(COMMON::getFishAnimation("nofish"), nullptr);
    EXPECT_NE(COMMON::getFishAnimation("fish01"), nullptr);
}

TEST_F(HelpersTest, CoinCountsAndGunTypes) {
    // Not a scale of ranges: 5 gives 2 coins and 30 gives 3, but 7 between them gives 1, as do 0
    // and 1000.
    const std::pair<int, int> counts[] = {{2, 1},  {5, 2},   {7, 1},    {30, 3},
                                          {80, 5}, {500, 7}, {1000, 1}, {0, 1}};
    for (const auto& [multiple, coins] : counts)
        EXPECT_EQ(SystemConst::getCount(multiple), coins) << multiple;
    GameCenter* gc = GameCenter::getInstance();
    gc->m_gunValues = {10, 20, 50};
    // The index of the largest value not above the given one: 25 lies between 20 and 50, so 1. A
    // value below the whole list gives 0.
    EXPECT_EQ(gc->getGunTypeByValue(25), 1);
    EXPECT_EQ(gc->getGunTypeByValue(5), 0);
    EXPECT_EQ(gc->getGunTypeByValue(50), 2);
    // Loading the configuration replaces the list written above instead of adding to it.
    gc->loadGameConfig();
    EXPECT_EQ(gc->m_gunValues, (std::vector<int>{1, 20, 50, 100}));
}

class PoolTest : public FishingFixture {};

TEST_F(PoolTest, TakesHoldsAndDrains) {
    Pool* pool = Pool::getInstance();
    EXPECT_EQ(pool->getFromPool("none"), nullptr);
    EXPECT_EQ(pool->pendingReleases(), 0u);
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    // The test's own references keep both nodes alive to the end, so their counts can still be
    // read after the pool has let go.
    a->retain();
    b->retain();
    pool->putInPool(a, "fish");
    pool->putInPool(a, "fish");  // held twice, returned twice
    pool->putInPool(b, "fish");
    pool->putInPool(nullptr, "fish");
    // The null was not stored, and the node put in twice counts twice.
    EXPECT_EQ(pool->count("fish"), 3u);
    runFrames(1);  // the autorelease pool lets go of the creation references
    EXPECT_EQ(pool->getFromPool("fish"), a);
    EXPECT_EQ(pool->getFromPool("fish"), a);
    // Taking does not release at once: the caller gets a node still held by the pool's reference
    // and has until the next frame to retain it or add it to a parent.
    EXPECT_EQ(a->getReferenceCount(), 3u);  // ours and the pool's two, until the next frame
    runFrames(2);
    EXPECT_EQ(a->getReferenceCount(), 1u);  // both takes of one frame were let go
    EXPECT_EQ(pool->pendingReleases(), 0u);
    pool->removeObject("fish");
    EXPECT_FALSE(pool->hasObject("fish"));
    // Removing the objects leaves the empty key behind; draining drops the keys too.
    EXPECT_EQ(pool->keyCount(), 1u);
    pool->putInPool(b, "net");
    pool->drainAllPools();
    EXPECT_FALSE(pool->hasObject("net"));
    EXPECT_EQ(pool->keyCount(), 0u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
}

}  // namespace
}  // namespace fishing::test
