// The fishing game's shared helpers: fish routes from the route table turned into spline moves for
// the viewer's seat, the seat layout of the main player's viewpoint, physics shapes of fish, named
// animations and sprite names, the turtle and coin paths, bullet ids, small text helpers and the
// lenient JSON getters every message handler reads members with.
#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Types.h"

struct cpBody;
struct cpShape;
class FishBase;

// One fish route for one viewer.
struct TargetRoute {
    std::string className;
    int flag = 0;
    std::vector<eng::Vec2> points;
    std::vector<eng::Vec2> shadowPoints;
    eng::RefPtr<eng::CardinalSplineTo> move;
    eng::RefPtr<eng::CardinalSplineTo> shadowMove;
    float time = 0.f;
};

// Three Bezier legs of one turtle path.
struct BezierConfigPoint3 {
    eng::BezierConfig legs[3];
};

struct CollisionInfo {
    bool hasNet = false, hasFish = false, hasBullet = false;
    FishBase* net = nullptr;
    FishBase* fish = nullptr;
    FishBase* bullet = nullptr;
};

class COMMON {
public:
    // Routes and fish.
    static bool isFishRouteAvailable(const std::string& key);
    static std::string getFishClassName(const std::string& key);
    static std::unique_ptr<TargetRoute> getFishRoute(const std::string& key);
    static eng::Vec2 treatPosition(eng::Vec2 point, int seat);
    static TargetRoute* treatFishRoute(TargetRoute* route, int seat);
    static std::string getFishSpriteName(const std::string& className);
    static std::string getFishBodyName(const std::string& className);
    static std::string getFishSpriteIndex(const std::string& className);
    static eng::Action* getFishAnimation(const std::string& className);
    static eng::Action* getFishDeadAnimation(const std::string& className);
    static std::vector<cpShape*> getFishBodyShape(const std::string& name, cpBody* body);
    static CollisionInfo getCollisionType(FishBase* a, FishBase* b);
    static float updateDirection(eng::Vec2 previous, eng::Vec2 current, int flip);

    // Seat layout for the main seat's viewpoint (SystemConst's colours, order and records).
    static void getGunColorSet(int mainSeat);

    // Animations and sprite names.
    static eng::Action* getAnimation(const std::string& prefix, int count);
    static eng::Action* getOnceAnimation(const std::string& prefix, int count);
    static eng::Action* getArrayAnimation(const std::vector<std::string>& prefixes,
                                          const std::vector<int>& counts);
    static eng::Action* getCoinAnimation();
    static eng::Action* getTurtleAnimation();
    static eng::Action* getTurtlePearlAnimation();
    static std::string getBulletSpriteName(const char* first, const char* second);
    static std::string getFishNetSpriteName(const char* colour);

    // Paths.
    static eng::Action* getCoinBezier(eng::Vec2 point, int displayPosition);
    static std::vector<BezierConfigPoint3> getTurtleBezierPoint();

    // Points and lists.
    static eng::Vec2 getV2FromString(const std::string& text);
    static eng::Vec2 getV2FromeVector(const std::vector<float>& values);
    static std::vector<eng::Vec2> getV2ArrayFromArray(const std::vector<std::string>& values);
    static std::vector<std::pair<double, double>> getV2SplitArrayFromArray(
        const std::vector<std::string>& values);
    static std::vector<std::string> getMsgArray(const std::string& text, const std::string& delimiters);
    static std::vector<std::string> topsLastIndexOf(const std::vector<std::string>& texts);
    static std::string getNameCB(const std::string& name);

    // Ids and random values.
    static int getSeqInt();
    static std::string getRandomX(int n);
    static std::string generateUUID();
    static int randomNumber(int n);
    static std::string genRandomName();

    // Lenient JSON getters: -1 (or empty) for a missing or unusable member; integers may come as
    // numbers or as decimal text.
    static int getIntValue(const rapidjson::Value& object, const char* name);
    static long long getInt64(const rapidjson::Value& object, const char* name);
    static std::string getStrValue(const rapidjson::Value& object, const char* name);
    // An amount the server sends (coins, bullets): a JSON number or decimal text, read as 64 bits and
    // held at the 64-bit ends when it lies past them (a fraction is cut). False, and out unchanged,
    // when the member is missing or holds no number.
    static bool getAmount(const rapidjson::Value& object, const char* name, long long& out);

    // Text conversion through SystemConst's codecs.
    static std::string gbk2Utf8(const std::string& text);
    static std::string utf2Gbk(const std::string& text);

    // Tests only: the id counter and the one-time seeding back to their start.
    static void resetForTest();
};
