// The play scene's background layer (pictures, music and the prize wheel) and the connect screen's
// go button rule.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "FishingFixture.h"
#include "core/GameConfig.h"
#include "engine/Audio.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Rewards.h"
#include "fishing/play/Scenes.h"
#include "fishing/ui/PrizeBox.h"

namespace fishing::test {
namespace {

// Runs the background layer and the connect screen inside a real director and checks what they
// show, play and post. The first test builds a bare scene and calls the layer directly; the others
// start the scene from BY_GetBaseScene and reach the live screen through HelloWorld::current. The
// audio player, the GameCenter job queue and the configuration are shared singletons, so tests
// clear the log, take jobs out or reload settings before the next check.
class ScenesTest : public FishingFixture {};

TEST_F(ScenesTest, BackgroundChangesPictureMusicAndPostsTheSideSceneEnd) {
    director()->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
    eng::Scene* scene = runScene();
    GameBgLayer* bg = GameBgLayer::create();
    scene->addChild(bg);
    EXPECT_EQ(bg->getIndex(), -1);
    EXPECT_EQ(bg->getBackground()->getPosition(), eng::Vec2(-400, 225));  // portrait: (-h/2, w/2)
    eng::Audio& audio = eng::Audio::getInstance();

    bg->changeBackground(5);  // past the pictures: ignored
    bg->changeBackground(-1);
    EXPECT_EQ(bg->getIndex(), -1);
    bg->changeBackground(1);
    EXPECT_EQ(audio.getBackgroundMusic(), "res/sound/bg01.ogg");
    EXPECT_TRUE(audio.isBackgroundMusicLooping());
    ASSERT_EQ(GameCenter::getInstance()->jobCount(), 1u);
    // Taking the job empties the queue, so the later count of 0 proves that choosing the same
    // picture again posts nothing.
    auto job = GameCenter::getInstance()->takeJob();
    EXPECT_STREQ((*job)["jobType"].GetString(), "DragonHouse");
    EXPECT_STREQ((*job)["jobData"]["flag"].GetString(), "false");
    audio.clearLog();
    bg->changeBackground(1);  // the one in use: nothing
    EXPECT_TRUE(audio.log().empty());
    EXPECT_EQ(GameCenter::getInstance()->jobCount(), 0u);
    bg->changeBackground(3);
    EXPECT_EQ(audio.getBackgroundMusic(), "res/sound/bg03.ogg");
    audio.clearLog();
    // Picture 4 moves the index without a single audio call, so the music of picture 3 is left
    // alone.
    bg->changeBackground(4);
    EXPECT_TRUE(audio.log().empty());
    EXPECT_EQ(bg->getIndex(), 4);

    rapidjson::Document prize;
    prize.Parse(R"({"user_id":"u1"})");
    bg->generateTurnTable(prize);
    eng::Node* first = bg->getTurnTable();
    ASSERT_NE(first, nullptr);
    // The extra reference keeps the old wheel alive after the second draw detaches it. Without it,
    // getParent would read freed memory, and a new wheel at the same address could spoil the
    // pointer comparison.
    first->retain();
    bg->generateTurnTable(prize);
    EXPECT_NE(bg->getTurnTable(), first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(bg->getTurnTable()->getLocalZOrder(), 10);
    EXPECT_EQ(bg->getTurnTable()->getPosition(), eng::Vec2(-400, 225));
    first->release();

    // A draw of an unknown kind removes its wheel at once; the next step replaces nothing freed.
    rapidjson::Document unknown;
    unknown.Parse(R"({"type":"dp_step1","dragon_type":"nope"})");
    bg->generateTurnTable(unknown);
    EXPECT_EQ(bg->getTurnTable(), nullptr);
    runFrames(2);
    bg->generateTurnTable(prize);
    EXPECT_NE(bg->getTurnTable(), nullptr);
}

TEST_F(ScenesTest, TheGoButtonStaysVisibleUnderTheDefaultSetting) {
    setServerAddress("ws://127.0.0.1:1/");
    eng::Scene* connect = BY_GetBaseScene();
    director()->runWithScene(connect);
    runFrames(1);
    HelloWorld* screen = HelloWorld::current();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->getGoButton()->isVisible());
    // Under the default setting a request to hide the button is ignored, which is why it is still
    // visible on the next line.
    screen->setGoButtonVisible(false);
    EXPECT_TRUE(screen->getGoButton()->isVisible());
    EXPECT_FLOAT_EQ(connect->getRotation(), 90.f);
    EXPECT_TRUE(BY_InScene());
    EXPECT_EQ(SystemConst::getInstance()->m_routeTable.asDict().size(), 4u);
}

TEST_F(ScenesTest, UnderItsSettingTheGoButtonHidesWhileTheLinkIsTriedAndComesBackWithTheError) {
    roots.write("over/config/Config.csv", "buyu_set_gobuttonvisible,1\n");
    // The folder has to be on the search path before reloadCfg runs, or the reload would not find
    // the override.
    eng::FileUtils::getInstance().addSearchPath(roots.dir() + "over/", true);
    GameConfig::getInstance()->reloadCfg();
    // The destructor also runs when an ASSERT leaves the test early. It resets the resource root
    // first and reloads second, so later tests do not inherit the hidden button.
    struct Restore {
        ~Restore() {
            eng::FileUtils::getInstance().setResourceRoot(std::string(HC_RES_DIR) + "/");
            GameConfig::getInstance()->reloadCfg();
        }
    } restore;
    setServerAddress("ws://127.0.0.1:1/");
    director()->runWithScene(BY_GetBaseScene());
    HelloWorld* screen = HelloWorld::current();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->getGoButton()->isVisible());
    ASSERT_TRUE(waitFor([&] { return screen->getGoButton()->isVisible(); }));  // the refused link
    EXPECT_EQ(screen->getTipsLayer()->getTip(), 11);
    // Pressing go starts another try, so the button must hide again and return with the second
    // failure.
    screen->gofunc(nullptr);
    EXPECT_FALSE(screen->getGoButton()->isVisible());
    ASSERT_TRUE(waitFor([&] { return screen->getGoButton()->isVisible(); }));
}

TEST_F(ScenesTest, TheConnectScreensTestShowsTheProcesssOnePrizeBoxOnceAndRollsThreeOnThreeHundred) {
    setServerAddress("ws://127.0.0.1:1/");
    director()->runWithScene(BY_GetBaseScene());
    runFrames(1);
    HelloWorld* screen = HelloWorld::current();
    ASSERT_NE(screen, nullptr);
    // Looks at direct children only and returns the pointers themselves, so comparing two results
    // checks that it is the same box object and not merely an equal number of boxes.
    const auto boxesOn = [](eng::Node* layer) {
        std::vector<PrizeBox*> found;
        for (eng::Node* child : layer->getChildren())
            if (auto* box = dynamic_cast<PrizeBox*>(child)) found.push_back(box);
        return found;
    };
    screen->test();
    const std::vector<PrizeBox*> boxes = boxesOn(screen);
    ASSERT_EQ(boxes.size(), 1u);
    PrizeBox* box = boxes[0];
    EXPECT_EQ(box->getLocalZOrder(), 10);
    EXPECT_EQ(box->getMultiplier(), 3);
    EXPECT_EQ(box->getPrize(), 300);
    ASSERT_NE(box->rollingDigit(2), nullptr);
    EXPECT_EQ(box->rollingDigit(2)->getParent(), box);
    // A second call rolls again on the box already shown.
    screen->test();
    EXPECT_EQ(boxesOn(screen), boxes);
    // The next connect screen shows the same box.
    director()->replaceScene(BY_GetBaseScene());
    // The frames let the scene change take effect before current() is asked for the new screen.
    runFrames(2);
    HelloWorld* next = HelloWorld::current();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(boxesOn(next).empty());
    // The box moves to the new screen, so it must outlive the one it was first shown on; the old
    // pointer is still used below.
    next->test();
    EXPECT_EQ(boxesOn(next), boxes);
    EXPECT_EQ(box->getLocalZOrder(), 10);
}

}  // namespace
}  // namespace fishing::test
