// Sprites from files and frames, the missing-picture rule, sprite sheets and shader names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "engine/EventDispatcher.h"
#include "engine/GLProgramCache.h"
#include "engine/Plist.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace eng::test {
namespace {

// Checks how a sprite gets its texture, size and shader, and how the sheet and plist readers feed
// it. The sprite tests write small pictures or plists under the fixture's root, load them through
// Sprite or SpriteFrameCache, and compare the resulting sizes, rectangles and flags. The fixture
// listens for the file-not-found event all through a test, so a test can prove both that an event
// came and that none did. The plist reader is also tested alone, on strings, without the fixture.
class SpriteTest : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        // The dispatcher is a singleton that outlives the fixture, and the lambda captures this,
        // so the returned id has to be kept for TearDown.
        listener_ = EventDispatcher::getInstance().addCustomEventListener(
            Sprite::EVENT_FILE_NOT_FOUND, [this](EventCustom& e) {
                // The event data is a variant that must hold a void pointer here; std::get throws
                // if it holds another alternative.
                auto* info = static_cast<SpriteFileNotFound*>(std::get<void*>(e.data));
                events_.push_back(info->path);
                eventSprites_.push_back(info->sprite);
            });
    }
    void TearDown() override {
        // Removed before the base class tears down, so no late event can write into the vectors of
        // a finished fixture.
        EventDispatcher::getInstance().removeEventListener(listener_);
        GfxFixture::TearDown();
    }

    ListenerId listener_{};
    std::vector<std::string> events_;
    // Filled in step with events_: the same index gives the path and the sprite of one event.
    std::vector<Sprite*> eventSprites_;
};

// A sprite made from a whole picture takes its size from the file, while one made with a rectangle
// takes the size of the rectangle.
TEST_F(SpriteTest, PictureFileGivesItsSizeAsContentSize) {
    writeFile("publish/bg.png", pngBytes(120, 80));
    Sprite* s = Sprite::create("publish/bg.png");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isFileFound());
    EXPECT_EQ(s->getFileName(), "publish/bg.png");
    EXPECT_EQ(s->getContentSize(), Size(120, 80));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 120, 80));
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_TRUE(events_.empty());

    Sprite* part = Sprite::create("publish/bg.png", Rect(10, 20, 30, 40));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(30, 40));
    // Both sprites came from one path, so they must share one texture object even though they show
    // different parts of it.
    EXPECT_EQ(part->getTexture(), s->getTexture());
}

// A missing picture still gives a usable sprite: it borrows the default picture's texture and
// size, reports isFileFound as false and posts one event with the path that was asked for.
TEST_F(SpriteTest, MissingPictureTakesTheDefaultPictureAndPostsTheEvent) {
    writeFile("publish/UI_new/404.png", pngBytes(40, 30));
    Sprite::setDefaultTexture("publish/UI_new/404.png");
    EXPECT_EQ(Sprite::getDefaultTexture(), "publish/UI_new/404.png");
    Sprite* s = Sprite::create("publish/missing.png");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isFileFound());
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    // The texture names the default picture by its full path, which shows that the fallback was
    // really loaded and not just its size copied.
    EXPECT_EQ(s->getTexture()->getPath(), root_ + "publish/UI_new/404.png");
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
    // empty vector.
    ASSERT_EQ(events_, (std::vector<std::string>{"publish/missing.png"}));
    EXPECT_EQ(eventSprites_[0], s);

    // A real picture later: found again, no further event.
    writeFile("publish/real.png", pngBytes(7, 9));
    // The found flag follows the latest setTexture call, so a success clears the earlier miss. The
    // size changes from the default 40 x 30 to 7 x 9.
    s->setTexture("publish/real.png");
    EXPECT_TRUE(s->isFileFound());
    EXPECT_EQ(s->getContentSize(), Size(7, 9));
    EXPECT_EQ(events_.size(), 1u);
    // And missing once more: one more event.
    s->setTexture("publish/gone.png");
    EXPECT_FALSE(s->isFileFound());
    EXPECT_EQ(events_.size(), 2u);
}

// Without a default picture that loads, the sprite falls back to the shared white texture of 64 x
// 64 and posts no event. Both ways of getting there are tried: no default set, and a default whose
// own file is absent.
TEST_F(SpriteTest, MissingPictureWithoutAUsableDefaultIsWhite64AndSilent) {
    Sprite* none = Sprite::create("a.png");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isFileFound());
    EXPECT_EQ(none->getContentSize(), Size(64, 64));
    // Compares pointers: the fallback is the cache's own white texture, not a new one of equal
    // size.
    EXPECT_EQ(none->getTexture(), TextureCache::getInstance()->getWhiteTexture());

    Sprite::setDefaultTexture("publish/UI_new/404.png");  // set, but its file is missing too
    Sprite* s = Sprite::create("b.png");
    EXPECT_EQ(s->getContentSize(), Size(64, 64));
    EXPECT_FALSE(s->isFileFound());
    EXPECT_TRUE(events_.empty());
}

// Finding the file is not enough, its content must decode too. Here the file exists but holds
// plain text, so the sprite takes the 3 x 3 default and the event is posted.
TEST_F(SpriteTest, AFileThatIsNoPictureCountsAsMissing) {
    writeFile("broken.png", "not a picture");
    writeFile("def.png", pngBytes(3, 3));
    Sprite::setDefaultTexture("def.png");
    Sprite* s = Sprite::create("broken.png");
    EXPECT_FALSE(s->isFileFound());
    EXPECT_EQ(s->getContentSize(), Size(3, 3));
    EXPECT_EQ(events_, (std::vector<std::string>{root_ + "broken.png"}));  // it resolves: the full path
}

// Covers the drawing state a sprite keeps without drawing anything: flips, blend factors and the
// shader, which is chosen by name.
TEST_F(SpriteTest, FlipsBlendAndShaderProgramAreRecorded) {
    Sprite* s = Sprite::createWithTexture(Texture2D::create("", 10, 10));
    EXPECT_FALSE(s->isFlippedX());
    s->setFlippedX(true);
    s->setFlippedY(true);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_TRUE(s->isFlippedY());
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    s->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(s->getBlendFunc().src, BlendFunc::SRC_ALPHA);
    EXPECT_EQ(s->getBlendFunc().dst, BlendFunc::ONE);

    EXPECT_EQ(s->getGLProgramName(), "ShaderPositionTextureColor_noMVP");
    ASSERT_NE(s->getGLProgram(), nullptr);
    s->setGLProgram("ShaderPositionTextureGray");
    ASSERT_NE(s->getGLProgram(), nullptr);
    // Looks for a piece of the gray shader's source, which shows that the program really changed
    // and not only the stored name.
    EXPECT_NE(s->getGLProgram()->getFragmentSource().find("0.299"), std::string::npos);

    GLProgramCache* programs = GLProgramCache::getInstance();
    s->setGLProgram("MyGlow");
    EXPECT_EQ(s->getGLProgram(), nullptr);  // the name is kept even before it is registered
    programs->addGLProgram(GLProgram::createWithByteArrays("v", "f"), "MyGlow");
    // No second setGLProgram call was needed: the sprite finds the program by its kept name once
    // that name is registered.
    ASSERT_NE(s->getGLProgram(), nullptr);
    EXPECT_EQ(s->getGLProgram()->getName(), "MyGlow");
    // Reloading the defaults drops programs that were added by hand and keeps the built-in ones,
    // so a custom program has to be registered again afterwards.
    programs->reloadDefaultGLPrograms();
    EXPECT_FALSE(programs->hasGLProgram("MyGlow"));
    EXPECT_TRUE(programs->hasGLProgram("ShaderPositionTextureGray"));
}

// A format 2 sheet with two frames. The first has a source size (34 x 26) larger than its frame
// (30 x 20), so a test can tell which one is used; the second is rotated and leaves out
// sourceColorRect, so loading must not depend on that key.
const char* kSheetFormat2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>g1.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{30,20}}</string>
            <key>offset</key><string>{1,-2}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{30,20}}</string>
            <key>sourceSize</key><string>{34,26}</string>
        </dict>
        <key>g2.png</key>
        <dict>
            <key>frame</key><string>{{40,0},{16,24}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{16,24}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
)";

// A format 3 sheet, which uses other key names for the same facts and adds aliases. Its metadata
// names no texture file, and the size in textureRect (40 x 50) differs on purpose from spriteSize
// (50 x 40).
const char* kSheetFormat3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>fish-01.png</key>
        <dict>
            <key>aliases</key><array><string>fish-alias.png</string></array>
            <key>spriteOffset</key><string>{-3,5}</string>
            <key>spriteSize</key><string>{50,40}</string>
            <key>spriteSourceSize</key><string>{60,52}</string>
            <key>textureRect</key><string>{{100,200},{40,50}}</string>
            <key>textureRotated</key><true/>
        </dict>
    </dict>
    <key>metadata</key>
    <dict><key>format</key><integer>3</integer></dict>
</dict>
</plist>
)";

// Follows one sheet from loading, through frame lookup and display on a sprite, to removal by the
// same plist path.
TEST_F(SpriteTest, SheetFramesCarryRectOffsetRotationAndSourceSize) {
    writeFile("res/UI/sheet.plist", kSheetFormat2);
    writeFile("res/UI/sheet.png", pngBytes(64, 32));
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The sheet names its texture as plain sheet.png, yet the picture lies in res/UI, so the name
    // has to be resolved next to the plist. The 64 x 32 check below proves that it was.
    ASSERT_TRUE(frames->addSpriteFramesWithFile("res/UI/sheet.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("res/UI/sheet.plist"));
    EXPECT_EQ(frames->getSpriteFrameCount(), 2u);

    SpriteFrame* g1 = frames->getSpriteFrameByName("g1.png");
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->getRect(), Rect(2, 4, 30, 20));
    EXPECT_EQ(g1->getOffset(), Vec2(1, -2));
    EXPECT_FALSE(g1->isRotated());
    EXPECT_EQ(g1->getOriginalSize(), Size(34, 26));
    ASSERT_NE(g1->getTexture(), nullptr);
    EXPECT_EQ(g1->getTexture()->getContentSize(), Size(64, 32));
    EXPECT_TRUE(frames->getSpriteFrameByName("g2.png")->isRotated());

    Sprite* s = Sprite::createWithSpriteFrameName("g1.png");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isFileFound());
    // The content size is the source size, 34 x 26, while the texture rectangle stays at the 30 x
    // 20 that is stored in the sheet. The frame's offset is carried over separately.
    EXPECT_EQ(s->getContentSize(), Size(34, 26));
    EXPECT_EQ(s->getTextureRect(), Rect(2, 4, 30, 20));
    EXPECT_EQ(s->getOffsetPosition(), Vec2(1, -2));
    EXPECT_TRUE(s->isFrameDisplayed(g1));
    // Changing the frame on a living sprite must replace rotation and size together: false becomes
    // true, and 34 x 26 becomes 16 x 24.
    s->setSpriteFrame("g2.png");
    EXPECT_TRUE(s->isTextureRectRotated());
    EXPECT_EQ(s->getContentSize(), Size(16, 24));

    frames->removeSpriteFramesFromFile("res/UI/sheet.plist");
    // g1 is compared by name only from here on; the pointer fetched earlier is not used again
    // after the removal.
    EXPECT_EQ(frames->getSpriteFrameByName("g1.png"), nullptr);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("res/UI/sheet.plist"));
}

// The format 3 keys must end up in the same SpriteFrame fields as format 2, and the frames must
// load even when the sheet's picture does not exist.
TEST_F(SpriteTest, FormatThreeSheetsUseSpriteKeysAndAliases) {
    writeFile("fish.plist", kSheetFormat3);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("fish.plist"));  // fish.png is missing: no texture
    SpriteFrame* f = frames->getSpriteFrameByName("fish-01.png");
    ASSERT_NE(f, nullptr);
    // The origin comes from textureRect and the size from spriteSize: 100,200 with 50 x 40. Taking
    // the whole of textureRect would give 40 x 50 and fail here.
    EXPECT_EQ(f->getRect(), Rect(100, 200, 50, 40));
    EXPECT_EQ(f->getOffset(), Vec2(-3, 5));
    EXPECT_EQ(f->getOriginalSize(), Size(60, 52));
    EXPECT_TRUE(f->isRotated());
    EXPECT_EQ(f->getTexture(), nullptr);
    // An alias leads to the very same frame object, not to a copy.
    EXPECT_EQ(frames->getSpriteFrameByName("fish-alias.png"), f);
}

// Three ways for a sheet to fail: no file, a key without a value, and well-formed XML with a
// format number that is not accepted. Each returns false, and an unknown frame name still gives a
// white sprite, not null.
TEST_F(SpriteTest, BadSheetsAndUnknownFramesAreRefusedSoftly) {
    writeFile("bad.plist", "<plist><dict><key>frames</key></dict>");
    writeFile(
        "fmt9.plist",
        "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>9</integer>"
        "</dict></dict></plist>");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    EXPECT_FALSE(frames->addSpriteFramesWithFile("absent.plist"));
    EXPECT_FALSE(frames->addSpriteFramesWithFile("bad.plist"));
    EXPECT_FALSE(frames->addSpriteFramesWithFile("fmt9.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("nope.png");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isFileFound());
    EXPECT_EQ(s->getContentSize(), Size(64, 64));
    EXPECT_TRUE(events_.empty());
}

// Reads one nested document through the value accessors, then feeds in broken input. Each call to
// parsePlist writes ok afresh, so one variable serves all the cases.
TEST(PlistReader, ReadsNestedDictionariesArraysAndScalars) {
    bool ok = false;
    PlistValue v = parsePlist(R"(<plist version="1.0"><dict>
        <key>route</key><dict>
            <key>className</key><string>Fish7</string>
            <key>flag</key><integer>1</integer>
            <key>time</key><real>12.5</real>
            <key>on</key><true/>
            <key>pointsArr</key><array>
                <dict><key>point</key><string>{10,-20.5}</string></dict>
                <dict><key>point</key><string>{ 3 , 4 }</string></dict>
            </array>
        </dict>
    </dict></plist>)",
                              &ok);
    ASSERT_TRUE(ok);
    const PlistValue& r = v["route"];
    EXPECT_EQ(r["className"].asString(), "Fish7");
    EXPECT_EQ(r["flag"].asInt(), 1);
    EXPECT_DOUBLE_EQ(r["time"].asDouble(), 12.5);
    EXPECT_TRUE(r["on"].asBool());
    ASSERT_EQ(r["pointsArr"].asArray().size(), 2u);
    PlistPoint p = parsePlistPoint(r["pointsArr"].asArray()[0]["point"].asString());
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, -20.5f);
    // The second point has spaces around its numbers, which the point parser must skip.
    PlistPoint q = parsePlistPoint(r["pointsArr"].asArray()[1]["point"].asString());
    EXPECT_FLOAT_EQ(q.x, 3);
    EXPECT_FLOAT_EQ(q.y, 4);
    EXPECT_TRUE(r["missing"].isNone());
    // A missing key gives a none value that can itself be indexed, so a chain of lookups ends in 0
    // and callers need not check every level.
    EXPECT_EQ(r["missing"]["deeper"].asInt(), 0);

    parsePlist("<plist><dict><key>a</key></dict></plist>", &ok);
    EXPECT_FALSE(ok);
    // A dictionary has to start its entries with a key; a string in that place is an error.
    parsePlist("<plist><dict><string>x</string><string>y</string></dict></plist>", &ok);
    EXPECT_FALSE(ok);
    std::string deep;
    // The 100 arrays are properly closed, so only their depth can make the parser refuse them.
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    parsePlist("<plist>" + deep + "</plist>", &ok);
    EXPECT_FALSE(ok);
    PlistRect rect = parsePlistRect("{{1,2},{3,4}}");
    EXPECT_FLOAT_EQ(rect.x, 1);
    EXPECT_FLOAT_EQ(rect.height, 4);
}

}  // namespace
}  // namespace eng::test
