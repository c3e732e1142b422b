/*
 * Turns entries of the tables held by SystemConst into things the game can run: spline moves,
 * frame animations, sprite names, collision shapes and seat layouts, beside helpers for text, ids
 * and JSON. Nearly all functions read the SystemConst singleton, so its tables, scales and codecs
 * must be filled first. A route goes through getFishRoute, which scales it to the window, and then
 * treatFishRoute, which mirrors it for a seat; both end by rebuilding the moves from the points.
 * The window's shape is read anew on each call and selects the landscape or portrait branch. The
 * only state kept here is the id counter and the seeding flag.
 */
#include "fishing/state/Common.h"
#include "fishing/state/JsonMember.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/Saturate.h"
#include "engine/Animation.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Plist.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"
#include "fishing/play/FishBase.h"
#include "fishing/state/SystemConst.h"

namespace {

// The last id handed out. Starting at 1, the first getSeqInt call returns 2.
int g_seq = 1;
bool g_seeded = false;

eng::Size winSize() {
    return eng::Director::getInstance()->getWinSize();
}

// A square window counts as landscape, which agrees with the width >= height tests in
// getGunColorSet and getCoinBezier.
bool isPortrait() {
    const eng::Size s = winSize();
    return s.width < s.height;
}

const eng::PlistValue& routeEntry(const std::string& key) {
    return SystemConst::getInstance()->m_routeTable[key];
}

// found separates a class missing from the table from one whose picture number is 0; the returned
// number means nothing when found is false.
int pictureNumber(const std::string& className, bool* found) {
    const eng::PlistValue& v = SystemConst::getInstance()->m_fishImageTable[className];
    *found = !v.isNone();
    return v.asInt();
}

// Names absent from the sprite frame cache are skipped, so the animation gets shorter instead of
// holding a null frame. The delay is per frame, so skipped frames also shorten the whole run.
eng::Animation* framesAnimation(const std::vector<std::string>& names, float delay, bool restore,
                                unsigned loops) {
    std::vector<eng::SpriteFrame*> frames;
    for (const std::string& name : names)
        if (eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            frames.push_back(f);
    eng::Animation* animation = eng::Animation::createWithSpriteFrames(frames, delay, loops);
    animation->setRestoreOriginalFrame(restore);
    return animation;
}

// Numbers start at 1 and are not padded: ("g", 4) gives g1.png to g4.png. Fish frames use
// two-digit numbers and build their names separately.
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i) + ".png");
    return names;
}

// Must run after every change to points or shadowPoints, since the moves are created from those
// lists. Both moves get the same duration, which keeps the shadow in step with its fish.
void rebuildMoves(TargetRoute& route) {
    const float duration = route.time * SystemConst::getInstance()->m_routeTimeFactor;
    route.move =
        eng::RefPtr<eng::CardinalSplineTo>(eng::CardinalSplineTo::create(duration, route.points, 0.f));
    route.shadowMove =
        eng::RefPtr<eng::CardinalSplineTo>(eng::CardinalSplineTo::create(duration, route.shadowPoints, 0.f));
}

eng::Vec2 shadowOf(eng::Vec2 p) {
    const SystemConst* sc = SystemConst::getInstance();
    return {p.x + static_cast<float>(sc->m_shadowOffsetX), p.y + static_cast<float>(sc->m_shadowOffsetY)};
}

const char* kGroupWords[13] = {"德云社", "丐帮",     "僵尸农场", "废弃港口", "黑社会", "青龙帮", "夜总会",
                               "停车场", "沙县小吃", "舰队",     "龙族",     "矮人",   "精灵"};
const char* kRoleWords[13] = {"打手", "帮主",   "演员", "护法",   "出纳",   "渔夫",  "车夫",
                              "农民", "经纪人", "马仔", "牧羊人", "管理员", "饲养员"};

// Seeds from the wall clock once only. Its value is in whole seconds, so seeding on each call
// would restart the same sequence for calls within one second.
void seedOnce() {
    if (g_seeded) return;
    g_seeded = true;
    eng::Random::seed(static_cast<long>(eng::Clock::wallSeconds()));
}

}  // namespace

// ---- routes and fish ----

bool COMMON::isFishRouteAvailable(const std::string& key) {
    return SystemConst::getInstance()->m_routeTable.hasKey(key);
}

std::string COMMON::getFishClassName(const std::string& key) {
    return routeEntry(key)["className"].asString();
}

// Gives a route in window coordinates with no seat applied, owned by the caller, or null for an
// unknown key. The class name is cut to 50 bytes.
std::unique_ptr<TargetRoute> COMMON::getFishRoute(const std::string& key) {
    if (!isFishRouteAvailable(key)) return nullptr;
    const eng::PlistValue& entry = routeEntry(key);
    const SystemConst* sc = SystemConst::getInstance();
    auto route = std::make_unique<TargetRoute>();
    route->className = entry["className"].asString().substr(0, 50);
    route->flag = entry["flag"].asInt();
    route->time = entry["time"].asFloat();
    const bool portrait = isPortrait();
    for (const eng::PlistValue& p : entry["pointsArr"].asArray()) {
        const eng::PlistPoint pt = eng::parsePlistPoint(p["point"].asString());
        // In portrait the table's axes are swapped before scaling. With scales 1.5 and 2, the
        // table point (100, 200) becomes (150, 400) in landscape and (300, 200) in portrait.
        const eng::Vec2 point = portrait ? eng::Vec2{pt.y * sc->m_scaleX, pt.x * sc->m_scaleY}
                                         : eng::Vec2{pt.x * sc->m_scaleX, pt.y * sc->m_scaleY};
        route->points.push_back(point);
        route->shadowPoints.push_back(shadowOf(point));
    }
    rebuildMoves(*route);
    return route;
}

// Mirrors a point for the viewer's seat. In a 1000 x 600 landscape window, seat 3 turns (100, 50)
// into (900, 550). The unchanged view belongs to seat 0 in landscape but seat 2 in portrait, and
// seats outside 0 to 3 leave the point as it is. Each case is its own inverse, so applying the
// same seat twice restores the point.
eng::Vec2 COMMON::treatPosition(eng::Vec2 p, int seat) {
    const eng::Size s = winSize();
    const float W = s.width, H = s.height;
    if (!isPortrait()) {
        switch (seat) {
            case 1:
                return {p.x, H - p.y};
            case 2:
                return {W - p.x, p.y};
            case 3:
                return {W - p.x, H - p.y};
            default:
                return p;
        }
    }
    switch (seat) {
        case 0:
            return {p.x, H - p.y};
        case 1:
            return {W - p.x, H - p.y};
        case 3:
            return {W - p.x, p.y};
        default:
            return p;
    }
}

// Changes the route in place and returns the same pointer, so ownership stays with the caller. A
// second call mirrors the already mirrored points. shadowPoints must be as long as points, as
// getFishRoute builds them.
TargetRoute* COMMON::treatFishRoute(TargetRoute* route, int seat) {
    if (!route) return nullptr;
    for (size_t i = 0; i < route->points.size(); ++i) {
        route->points[i] = treatPosition(route->points[i], seat);
        // The shadow is derived again from the mirrored point. Mirroring the old shadow would flip
        // its offset as well and put it on the other side of the fish.
        route->shadowPoints[i] = shadowOf(route->points[i]);
    }
    rebuildMoves(*route);
    return route;
}

// Two digits at least: 7 gives "07" and 12 gives "12". An empty result means the class has no
// picture, and the sprite, body and animation functions pass that on as empty or null.
std::string COMMON::getFishSpriteIndex(const std::string& className) {
    bool found = false;
    const int n = pictureNumber(className, &found);
    if (!found) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string COMMON::getFishSpriteName(const std::string& className) {
    const std::string index = getFishSpriteIndex(className);
    return index.empty() ? std::string() : "newfish" + index + "-01.png";
}

std::string COMMON::getFishBodyName(const std::string& className) {
    const std::string index = getFishSpriteIndex(className);
    return index.empty() ? std::string() : "newfish" + index + "-01";
}

// An endless swimming loop, or null for a class without a picture. Frame names pad both numbers,
// such as newfish07-01.png.
eng::Action* COMMON::getFishAnimation(const std::string& className) {
    const std::string number = getFishSpriteIndex(className);
    if (number.empty()) return nullptr;
    const SystemConst* sc = SystemConst::getInstance();
    int frames = 7;
    float delay = sc->m_animDelay;
    // These pictures have longer frame sets with their own fixed delays: 11 frames at 0.2 make a
    // 2.2 second cycle, and 10 at 0.16 make 1.6 seconds. The comparisons rely on the two-digit
    // form, so "9" would not match "09".
    if (number == "14" || number == "29" || number == "30" || number == "31") {
        frames = 11, delay = 0.2f;
    } else if (number == "09") {
        frames = 10, delay = 0.16f;
    }
    std::vector<std::string> names;
    for (int i = 1; i <= frames; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "newfish%s-%02d.png", number.c_str(), i);
        names.push_back(buf);
    }
    return eng::RepeatForever::create(eng::Animate::create(framesAnimation(names, delay, true, 1)));
}

// Finite, unlike the swimming loop: four frames played four times, so an action placed after it in
// a sequence gets its turn. The picture number leads the name here, as in 07-newd01.png.
eng::Action* COMMON::getFishDeadAnimation(const std::string& className) {
    const std::string number = getFishSpriteIndex(className);
    if (number.empty()) return nullptr;
    std::vector<std::string> names;
    for (int i = 1; i <= 4; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s-newd0%d.png", number.c_str(), i);
        names.push_back(buf);
    }
    return eng::Repeat::create(
        eng::Animate::create(framesAnimation(names, SystemConst::getInstance()->m_deadAnimDelay, false, 1)),
        4);
}

// Builds one shape per polygon of the first fixture; later fixtures are not read. The shapes are
// attached to the body but added to no space, so the caller has to add them and free them. An
// unknown name or a null body gives an empty list.
std::vector<cpShape*> COMMON::getFishBodyShape(const std::string& name, cpBody* body) {
    std::vector<cpShape*> shapes;
    const eng::PlistValue& entry = SystemConst::getInstance()->m_fishBodyTable["bodies"][name];
    if (entry.isNone() || !body) return shapes;
    const auto& fixtures = entry["fixtures"].asArray();
    if (fixtures.empty()) return shapes;
    for (const eng::PlistValue& polygon : fixtures.front()["polygons"].asArray()) {
        std::vector<cpVect> verts;
        for (const eng::PlistValue& p : polygon.asArray()) {
            const eng::PlistPoint pt = eng::parsePlistPoint(p.asString());
            verts.push_back(cpv(pt.x, pt.y));
        }
        // Fewer than three vertices enclose no area, so such an entry yields no shape.
        if (verts.size() < 3) continue;
        cpShape* shape =
            cpPolyShapeNew(body, static_cast<int>(verts.size()), verts.data(), cpTransformIdentity, 0);
        cpShapeSetElasticity(shape, 0.5);
        cpShapeSetFriction(shape, 0.5);
        cpShapeSetCollisionType(shape, 0);
        shapes.push_back(shape);
    }
    return shapes;
}

// Sorts two colliding objects by kind, so callers need not care about their order. Null objects
// and other kinds are ignored. When both are of one kind, the first argument keeps the pointer;
// two fish give hasFish with fish set to a.
CollisionInfo COMMON::getCollisionType(FishBase* a, FishBase* b) {
    CollisionInfo info;
    for (FishBase* o : {a, b}) {
        if (!o) continue;
        switch (o->getKind()) {
            case FishBase::kFish:
                if (!info.fish) info.fish = o;
                info.hasFish = true;
                break;
            case FishBase::kBullet:
                if (!info.bullet) info.bullet = o;
                info.hasBullet = true;
                break;
            case FishBase::kNet:
                if (!info.net) info.net = o;
                info.hasNet = true;
                break;
            default:
                break;
        }
    }
    return info;
}

// Turns a step into a sprite rotation in degrees. atan2 counts anticlockwise, hence the minus
// sign: a step of (10, 10) gives -45, or 135 when flip is 1. A purely horizontal step gives 0
// whatever its direction, and a vertical one ignores flip.
float COMMON::updateDirection(eng::Vec2 previous, eng::Vec2 current, int flip) {
    // An x of exactly -100000 marks that there is no previous position yet, so there is no step to
    // measure.
    if (previous.x == -100000.f) return 0.f;
    const float dx = current.x - previous.x;
    const float dy = current.y - previous.y;
    if (dx == 0.f && dy == 0.f) return 0.f;
    const float a = std::atan2(dy, dx) * 180.f / static_cast<float>(M_PI);
    if (dy == 0.f) return 0.f;
    if (dx == 0.f) return -a;
    return flip == 1 ? 180.f - a : -a;
}

// ---- seat layout ----

void COMMON::getGunColorSet(int mainSeat) {
    static const char* kColours[4][4] = {{"red", "green", "yellow", "blue"},
                                         {"green", "red", "blue", "yellow"},
                                         {"yellow", "blue", "red", "green"},
                                         {"blue", "yellow", "green", "red"}};
    // Each entry is the row number XOR the column number, so a row maps seats to positions and
    // positions to seats alike. For main seat 1, seat 0 stands at position 1 and seat 3 at
    // position 2. The colour rows follow the same permutation of row 0.
    static const int kOrder[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
    SystemConst* sc = SystemConst::getInstance();
    const int row = mainSeat >= 0 && mainSeat <= 3 ? mainSeat : 0;
    sc->m_seatColours.clear();
    sc->m_seatOrder.clear();
    for (int i = 0; i < 4; ++i) {
        sc->m_seatColours.push_back(kColours[row][i]);
        sc->m_seatOrder.push_back(kOrder[row][i]);
    }

    const eng::Size s = winSize();
    const bool landscape = s.width >= s.height;
    // Portrait lays the table out along the long side with negative x. In a 480 x 800 window X is
    // -800 and Y is 480, so x runs from -800 to 0, the range getCoinBezier also uses there.
    const float X = landscape ? s.width : -s.height;
    const float Y = landscape ? s.height : s.width;
    struct Row {
        float cx, ix, iy, nx, ny, px, py, f1x, f1y, f2x, f2y, f3x, f3y;
        bool top;
    };
    // Fractions of X and Y; ny and iy hold -1 for "Y - 0.06Y" style values computed below.
    static const Row kLandscape[4] = {
        {0.243f, 0, 0, 0.395f, 0.03f, 0.114f, 0.12f, -0.45f, -0.4f, 0.25f, 0.25f, 0.33f, 0.4f, false},
        {0.243f, 0, 0.82f, 0.395f, 0.94f, 0.114f, 0.88f, -0.45f, 0.4f, 0.25f, 0.75f, 0.33f, 0.6f, true},
        {0.757f, 0.82f, 0, 0.59f, 0.03f, 0.895f, 0.12f, 0.45f, -0.4f, 0.77f, 0.25f, 0.85f, 0.4f, false},
        {0.757f, 0.82f, 0.82f, 0.59f, 0.94f, 0.895f, 0.88f, 0.45f, 0.4f, 0.77f, 0.75f, 0.85f, 0.6f, true}};
    // Because X is negative here, a fraction of 0.757 lies near the -height end. Its x fractions
    // therefore differ from the landscape table while the y fractions stay the same.
    static const Row kPortrait[4] = {
        {0.757f, 1.f, 0, 0.605f, 0.03f, 0.886f, 0.12f, -0.55f, -0.4f, 0.75f, 0.25f, 0.67f, 0.4f, false},
        {0.757f, 1.f, 0.82f, 0.605f, 0.94f, 0.886f, 0.88f, -0.55f, 0.4f, 0.75f, 0.75f, 0.67f, 0.6f, true},
        {0.243f, 0.18f, 0, 0.41f, 0.03f, 0.114f, 0.12f, 0.55f, -0.4f, 0.23f, 0.25f, 0.15f, 0.4f, false},
        {0.243f, 0.18f, 0.82f, 0.41f, 0.94f, 0.114f, 0.88f, 0.55f, 0.4f, 0.23f, 0.75f, 0.15f, 0.6f, true}};
    const Row* rows = landscape ? kLandscape : kPortrait;
    sc->m_seatLayout.clear();
    for (int pos = 0; pos < 4; ++pos) {
        const Row& r = rows[pos];
        _tSystemGunAttr a;
        // Holds for the position, not the seat number, since the main player is moved to position
        // 0.
        a.isMain = pos == 0;
        a.rotation = r.top ? 180.f : 0.f;
        a.cannonPos = {r.cx * X, r.top ? Y - 0.03f * Y : 0.03f * Y};
        a.infoPos = {r.ix * X, r.iy * Y};
        a.namePos = {r.nx * X, r.top ? Y - 0.06f * Y : r.ny * Y};
        a.pearlPos = {r.px * X, r.py * Y};
        a.firstPoint = {r.f1x * X, r.f1y * Y};
        a.secondPoint = {r.f2x * X, r.f2y * Y};
        a.thirdPoint = {r.f3x * X, r.f3y * Y};
        // The turtle starts on the quarter line nearest this seat's cannon and crosses to the
        // opposite quarter.
        const float u = r.cx < 0.5f ? 0.25f : 0.75f;
        const float v = 1.f - u;
        // Measures from this seat's own edge, so the top seats get the route upside down without a
        // second table.
        auto y = [&](float fy) { return r.top ? Y - fy * Y : fy * Y; };
        // For position 0 in a 1000 x 600 window this gives (250, 0), (250, 300), (500, 450), (750,
        // 300), (500, 150) and (500, 300): in from the edge, around, and ending at the centre.
        a.turtleRoute = {{u * X, y(0.f)},  {u * X, y(0.5f)},     {0.5f * X, y(0.75f)},
                         {v * X, y(0.5f)}, {0.5f * X, y(0.25f)}, {0.5f * X, y(0.5f)}};
        sc->m_seatLayout.push_back(a);
    }
}

// ---- animations and names ----

eng::Action* COMMON::getAnimation(const std::string& prefix, int count) {
    return eng::RepeatForever::create(eng::Animate::create(
        framesAnimation(numbered(prefix, count), SystemConst::getInstance()->m_animDelay, true, 1)));
}

// Same frames and delay as getAnimation but played once, so it finishes and can be followed by
// another action.
eng::Action* COMMON::getOnceAnimation(const std::string& prefix, int count) {
    return eng::Animate::create(
        framesAnimation(numbered(prefix, count), SystemConst::getInstance()->m_animDelay, true, 1));
}

// Joins several frame sets into one run, played once at a third of the usual delay. Numbering
// restarts for each prefix: {"a", "b"} with {2, 1} gives a1.png, a2.png, b1.png. Entries without a
// partner in the other list are ignored.
eng::Action* COMMON::getArrayAnimation(const std::vector<std::string>& prefixes,
                                       const std::vector<int>& counts) {
    std::vector<std::string> names;
    for (size_t i = 0; i < prefixes.size() && i < counts.size(); ++i)
        for (const std::string& n : numbered(prefixes[i], counts[i])) names.push_back(n);
    return eng::Animate::create(
        framesAnimation(names, SystemConst::getInstance()->m_animDelay / 3.f, true, 1));
}

eng::Action* COMMON::getCoinAnimation() {
    return eng::RepeatForever::create(eng::Animate::create(
        framesAnimation(numbered("g", 4), SystemConst::getInstance()->m_coinAnimDelay, false, 1)));
}

eng::Action* COMMON::getTurtleAnimation() {
    return eng::RepeatForever::create(eng::Animate::create(
        framesAnimation(numbered("turtle", 20), SystemConst::getInstance()->m_animDelay, true, 1)));
}

eng::Action* COMMON::getTurtlePearlAnimation() {
    return eng::RepeatForever::create(eng::Animate::create(
        framesAnimation(numbered("pearlshow", 10), SystemConst::getInstance()->m_pearlAnimDelay, false, 1)));
}

// The second argument comes before the first in the name: ("red", "3") gives bullet3red.png. Null
// is tested because a std::string cannot be built from it.
std::string COMMON::getBulletSpriteName(const char* first, const char* second) {
    if (!first || !second) return {};
    return std::string("bullet") + second + first + ".png";
}

std::string COMMON::getFishNetSpriteName(const char* colour) {
    if (!colour) return {};
    return std::string(colour) + "net.png";
}

// ---- paths ----

eng::Action* COMMON::getCoinBezier(eng::Vec2 p, int displayPosition) {
    const eng::Size s = winSize();
    const float W = s.width, H = s.height;
    eng::BezierConfig config;
    const int pos = displayPosition >= 0 && displayPosition <= 3 ? displayPosition : 0;
    if (W >= H) {
        const eng::Vec2 corners[4] = {{0, 0}, {0, H}, {W, 0}, {W, H}};
        config.endPosition = corners[pos];
        // The control point keeps the coin's height and moves part of the way towards the target
        // side, so the coin leaves sideways before curving to the corner. With W = 1000 and a coin
        // at x = 500, control x is 300 for the left corners and 600 for the right ones.
        config.controlPoint_1 = pos < 2 ? eng::Vec2{0.6f * p.x, p.y} : eng::Vec2{p.x + 0.2f * (W - p.x), p.y};
    } else {
        const eng::Vec2 corners[4] = {{-H, 0}, {-H, W}, {0, 0}, {0, W}};
        config.endPosition = corners[pos];
        // Here x is negative, so distances use its absolute value. With H = 800 and x = -300,
        // control x is -400 towards the -H side and -240 towards the 0 side.
        config.controlPoint_1 = pos < 2 ? eng::Vec2{p.x - 0.2f * (H - std::fabs(p.x)), p.y}
                                        : eng::Vec2{p.x + 0.2f * std::fabs(p.x), p.y};
    }
    config.controlPoint_2 = config.controlPoint_1;
    return eng::Sequence::create({eng::DelayTime::create(SystemConst::getInstance()->m_coinFlightDelay),
                                  eng::BezierTo::create(1.f, config)});
}

// Builds one path by hand and mirrors it into the other three: path 1 vertically, path 2
// horizontally, path 3 both ways. In a 1000 x 600 window the first leg ends at (400, 100) on path
// 0 and at (600, 500) on path 3.
std::vector<BezierConfigPoint3> COMMON::getTurtleBezierPoint() {
    const eng::Size s = winSize();
    const float W = s.width, H = s.height;
    const eng::Vec2 base[3][3] = {{{100, 0.25f * H}, {W - 100, 0.75f * H}, {0.5f * W - 100, 100}},
                                  {{100, 0.75f * H}, {W - 100, 0.25f * H}, {0.5f * W - 100, 0.25f * H}},
                                  {{0.5f * W, 0.75f * H}, {0.7f * W, 100}, {0.5f * W, 0.5f * H}}};
    std::vector<BezierConfigPoint3> paths;
    for (int path = 0; path < 4; ++path) {
        const bool flipY = path == 1 || path == 3;
        const bool flipX = path == 2 || path == 3;
        auto t = [&](eng::Vec2 p) { return eng::Vec2{flipX ? W - p.x : p.x, flipY ? H - p.y : p.y}; };
        BezierConfigPoint3 c;
        for (int leg = 0; leg < 3; ++leg) {
            c.legs[leg].controlPoint_1 = t(base[leg][0]);
            c.legs[leg].controlPoint_2 = t(base[leg][1]);
            c.legs[leg].endPosition = t(base[leg][2]);
        }
        paths.push_back(c);
    }
    return paths;
}

// ---- points and lists ----

eng::Vec2 COMMON::getV2FromString(const std::string& text) {
    const eng::PlistPoint p = eng::parsePlistPoint(text);
    return {p.x, p.y};
}

// Fewer than two values give the origin; values after the second are ignored.
eng::Vec2 COMMON::getV2FromeVector(const std::vector<float>& values) {
    return values.size() >= 2 ? eng::Vec2{values[0], values[1]} : eng::Vec2{0, 0};
}

std::vector<eng::Vec2> COMMON::getV2ArrayFromArray(const std::vector<std::string>& values) {
    std::vector<eng::Vec2> out;
    for (const std::string& v : values) out.push_back(getV2FromString(v));
    return out;
}

std::vector<std::pair<double, double>> COMMON::getV2SplitArrayFromArray(
    const std::vector<std::string>& values) {
    std::vector<std::pair<double, double>> out;
    for (const std::string& v : values) {
        const eng::PlistPoint p = eng::parsePlistPoint(v);
        out.emplace_back(p.x, p.y);
    }
    return out;
}

// Every character of delimiters separates on its own, and empty pieces are dropped: "a,,b;" split
// by ",;" gives "a" and "b". An index in the result therefore need not match a field number in the
// text.
std::vector<std::string> COMMON::getMsgArray(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> out;
    std::string token;
    for (char c : text) {
        if (delimiters.find(c) != std::string::npos) {
            if (!token.empty()) out.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) out.push_back(token);
    return out;
}

// Keeps the text from the last bar on, bar included: "a|b|c" gives "|c". A text without a bar
// gives an empty string, so results stay aligned with the input.
std::vector<std::string> COMMON::topsLastIndexOf(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts) {
        const size_t at = t.rfind('|');
        out.push_back(at == std::string::npos ? std::string() : t.substr(at));
    }
    return out;
}

// Shortens by bytes, not characters: up to 8 bytes pass unchanged, longer names are cut and get
// "...". For four three-byte characters, byte 8 is inside the third one, so the cut moves back to
// 6 and two characters remain.
std::string COMMON::getNameCB(const std::string& name) {
    if (name.size() <= 8) return name;
    size_t cut = 8;
    // Back to the start of the character that the eighth byte belongs to, unless it ends there.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

// ---- ids and random values ----

int COMMON::getSeqInt() {
    if (g_seq >= 99999999) g_seq = 0;
    return ++g_seq;
}

// Makes n hex digits from the time multiplied by random numbers; zero or a negative n gives an
// empty string. It does no seeding itself.
std::string COMMON::getRandomX(int n) {
    std::string out;
    const long long now = static_cast<long long>(eng::Clock::wallSeconds());
    for (int i = 0; i < n; ++i) {
        // Multiplied as unsigned so that overflow wraps, which would be undefined for signed
        // integers.
        const int32_t product =
            static_cast<int32_t>(static_cast<uint32_t>(now) * static_cast<uint32_t>(eng::Random::nextInt()));
        // The absolute value is taken in unsigned arithmetic because the lowest 32-bit integer has
        // no positive counterpart. A product of -5 gives the digit 5.
        const uint32_t magnitude =
            product < 0 ? 0u - static_cast<uint32_t>(product) : static_cast<uint32_t>(product);
        out += "0123456789abcdef"[magnitude & 0xF];
    }
    return out;
}

// Seeds before the first draw, then joins groups of 8, 4, 4, 4 and 12 characters in the layout of
// a UUID. The first group is the sequence number in decimal, so ids made close together differ
// even if their random digits agree.
std::string COMMON::generateUUID() {
    seedOnce();
    const std::string a = getRandomX(4);
    const std::string b = getRandomX(3);
    const std::string c = getRandomX(3);
    const std::string d = getRandomX(12);
    const int seq = getSeqInt();
    // Gives 8 to 11, printed as one hex digit from 8 to b, which fills its group of three random
    // digits up to four.
    const long r1 = 8 + (eng::Random::nextInt() & 3);
    const long r2 = 8 + (eng::Random::nextInt() & 3);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%08d-%s-%lx%s-%lx%s-%s", seq, a.c_str(), r1, b.c_str(), r2, c.c_str(),
                  d.c_str());
    return buf;
}

int COMMON::randomNumber(int n) {
    seedOnce();
    // Also keeps the modulo below from dividing by zero.
    if (n <= 0) return 0;
    return static_cast<int>(eng::Random::nextInt() % n);
}

std::string COMMON::genRandomName() {
    const int g = static_cast<int>(std::lround(eng::Random::next01() * 12));
    const int r = static_cast<int>(std::lround(eng::Random::next01() * 12));
    const int n = static_cast<int>(std::lround(eng::Random::next01() * 100));
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s%s%d", kGroupWords[g], kRoleWords[r], n);
    return buf;
}

// ---- JSON getters ----

int COMMON::getIntValue(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject() || !name) return -1;
    const rapidjson::Value* member = jsonMember(object, name);
    if (!member) return -1;
    const rapidjson::Value& v = *member;
    if (v.IsString()) {
        const long value = std::strtol(v.GetString(), nullptr, 10);
        if (value > INT32_MAX || value < INT32_MIN) return -1;
        return static_cast<int>(value);
    }
    if (v.IsInt()) return v.GetInt();
    return -1;
}

// Unlike getIntValue, text past the range is held at the 64-bit ends by strtoll, while a JSON
// number above the signed range gives -1.
long long COMMON::getInt64(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject() || !name) return -1;
    const rapidjson::Value* member = jsonMember(object, name);
    if (!member) return -1;
    const rapidjson::Value& v = *member;
    if (v.IsString()) return std::strtoll(v.GetString(), nullptr, 10);
    if (v.IsInt64()) return v.GetInt64();
    return -1;
}

bool COMMON::getAmount(const rapidjson::Value& object, const char* name, long long& out) {
    if (!object.IsObject() || !name) return false;
    const rapidjson::Value* member = jsonMember(object, name);
    if (!member) return false;
    const rapidjson::Value& v = *member;
    // Tested before IsUint64, which is also true for ordinary non-negative integers; in this order
    // only values above the signed range reach the next branch.
    if (v.IsInt64()) {
        out = v.GetInt64();
        return true;
    }
    if (v.IsUint64()) {  // above INT64_MAX
        out = std::numeric_limits<long long>::max();
        return true;
    }
    if (v.IsNumber()) {
        out = core::clampedCast<long long>(v.GetDouble(), 0);
        return true;
    }
    if (!v.IsString()) return false;
    const char* text = v.GetString();
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);  // LLONG_MAX / LLONG_MIN past the ends
    // No digits were consumed, as with "abc", so out is left alone. Text such as "12abc" still
    // counts as 12.
    if (end == text) return false;
    out = value;
    return true;
}

// Built with the stored length, so zero characters inside the JSON string are kept.
std::string COMMON::getStrValue(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject() || !name) return {};
    const rapidjson::Value* v = jsonMember(object, name);
    if (!v || !v->IsString()) return {};
    return std::string(v->GetString(), v->GetStringLength());
}

// ---- text conversion ----

namespace {

// The text decoded with one codec and encoded with the other; empty when a step gives nothing.
std::string recode(const std::string& text, CCharsetCodec& from, CCharsetCodec& to) {
    auto units = from.convertToUnicode(text.data(), static_cast<int>(text.size()));
    if (!units) return {};
    auto bytes = to.convertFromUnicode(units.get());
    return bytes ? std::string(bytes.get()) : std::string();
}

}  // namespace

// Both codecs in SystemConst must exist, as they are dereferenced directly. The result ends at the
// first zero byte, because it is read back as a zero-terminated array.
std::string COMMON::gbk2Utf8(const std::string& text) {
    SystemConst* sc = SystemConst::getInstance();
    return recode(text, *sc->m_gbkCodec, *sc->m_utf8Codec);
}

std::string COMMON::utf2Gbk(const std::string& text) {
    SystemConst* sc = SystemConst::getInstance();
    return recode(text, *sc->m_utf8Codec, *sc->m_gbkCodec);
}

// The random generator itself is untouched until the next seedOnce call seeds it again.
void COMMON::resetForTest() {
    g_seq = 1;
    g_seeded = false;
}
