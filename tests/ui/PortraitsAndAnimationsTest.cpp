// The coin label, frame animations stopping at the first missing frame, blinking sequences, the
// coin flight, the player's portrait with its reload after a new picture, and download portraits
// scaled into their placeholder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/PickImgManager.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/EventDispatcher.h"
#include "engine/Ref.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "ui/UiLink.h"
#include "ui/WebImage.h"

namespace {

// Builds just the start of a PNG, its signature and header with the given size. That is enough for
// tests that look at picture sizes; there is no pixel data.
std::string png(int w, int h) {
    // The explicit length is needed because the literal holds zero bytes, at which a plain C
    // string would end.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height go in with the highest byte first, as PNG requires: 300 becomes 00 00 01
    // 2C.
    for (int v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

// Fixture for the NodeHelper functions that build or animate nodes. It adds a coin text with four
// decimals, the downloader's folder on the search path and a running scene, which the actions need
// to advance.
class PortraitsAndAnimationsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        texts("fruit_coin_format,\"%.4f万\"\n");
        eng::FileUtils::getInstance().addSearchPath(ImageDownloader::folder(), true);
        scene_ = runScene();
    }
    void TearDown() override {
        // The account key lives in a singleton and forms part of the portrait's file name, so it
        // is cleared for the next test.
        DataManager::getInstance()->setAccUniqKey("");
        UiFixture::TearDown();
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(PortraitsAndAnimationsTest, TheCoinLabelShowsUnitsAboveOneHundredThousand) {
    auto* label = eng::ui::Text::create("", "", 20);
    scene_->addChild(label);
    struct Case {
        long long to;
        const char* text;
    };
    // The limit itself still shows plain digits. One above it is divided by 10000: 100001 gives
    // 10.0001. A negative amount shows as 0.
    for (const Case& c : {Case{100000, "100000"}, Case{100001, "10.0001万"}, Case{-5, "0"}, Case{7, "7"}}) {
        NodeHelper::updateCoin(label, false, 0, 0, c.to);
        EXPECT_EQ(label->getString(), c.text) << c.to;
    }
    // Half of the 2 s count from 0 to 5000 is 2500 after one second. If the 2.9 were used as
    // given, the label would read about 1724.
    NodeHelper::updateCoin(label, true, 2.9f, 0, 5000);  // whole seconds: 2
    runSeconds(1, 0.25f);
    EXPECT_EQ(label->getString(), "2500");
    // The earlier count still has a second to run. If it were not stopped, it would go on writing
    // to the same label and end on 5000.
    NodeHelper::updateCoin(label, true, 1, 100000, 300000);  // replaces the running count
    runSeconds(1.25, 0.25f);
    EXPECT_EQ(label->getString(), "30.0000万");
    // A running count changes to units above 10000, while a label set directly keeps plain digits
    // up to 100000. So 12000 ends as 1.2000万 here, and the halfway value 6000 stays plain.
    NodeHelper::updateCoin(label, true, 2, 0, 12000);
    runSeconds(1, 0.25f);
    EXPECT_EQ(label->getString(), "6000");  // at or below the divisor: plain digits
    runSeconds(1, 0.25f);
    EXPECT_EQ(label->getString(), "1.2000万");
}

TEST_F(PortraitsAndAnimationsTest, AFrameAnimationStopsAtTheFirstMissingFrame) {
    for (int i = 0; i < 4; ++i) write("res/publish/anim/f" + std::to_string(i) + ".png", png(4, 4));
    // Frame 4 is missing and frame 5 exists, so a loader that skipped gaps would find five frames
    // and last 0.5 s. Ten frames are asked for, but loading has to end at the gap.
    write("res/publish/anim/f5.png", png(4, 4));
    // The sprite takes itself off the scene when its animation ends. This reference keeps it alive
    // so that its parent can still be read afterwards.
    eng::RefPtr<eng::Sprite> sprite(
        NodeHelper::CreateFrameAnim("publish/anim/f", 10, 0.1f, nullptr, 1, ".png", true));
    scene_->addChild(sprite.get());
    auto* animate = dynamic_cast<eng::Sequence*>(sprite->getActionByTag(121));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);  // four frames
    runSeconds(0.5, 0.125f);
    EXPECT_EQ(sprite->getParent(), nullptr);  // removed at its end
}

TEST_F(PortraitsAndAnimationsTest, BlinkingSequencesShowOneChildAtATimeForwardOrThereAndBack) {
    // The first tag plays the children forward only, the second forward and then back.
    for (int tag : {100050, 200050}) {
        eng::Node* node = eng::Node::create();
        node->setTag(tag);
        for (int i = 0; i < 3; ++i) {
            eng::Node* child = eng::Node::create();
            child->setTag(100);  // one second each
            child->setName(std::to_string(i + 1));
            node->addChild(child);
        }
        scene_->addChild(node);
        node->runAction(NodeHelper::CreateSplashEyeAnim(node));
        // Joins the names of all visible children, so two showing at once would give "12" and
        // fail, not just a wrong single child.
        auto shown = [node] {
            std::string s;
            for (eng::Node* c : node->getChildren())
                if (c->isVisible()) s += c->getName();
            return s;
        };
        // Sampled inside each step: the 0.5 s wait, one second per child, hidden during the next wait.
        const bool back = tag == 200050;
        // Forward, the children show from 0.5, 1.5 and 2.5 s, then nothing from 3.5 to 4 s before
        // the first returns. There and back, the third stays for two steps, until 4.5 s, the
        // second follows until 5.5 s, and the first is not repeated before the wait.
        const std::vector<double> times = back ? std::vector<double>{0.25, 1, 2, 3, 4, 5, 5.75, 6.75}
                                               : std::vector<double>{0.25, 1, 2, 3, 3.75, 4.75};
        const std::vector<std::string> expected =
            back ? std::vector<std::string>{"", "1", "2", "3", "3", "2", "", "1"}
                 : std::vector<std::string>{"", "1", "2", "3", "", "1"};
        std::vector<std::string> seen;
        double at = 0;
        for (double t : times) {
            // The times are absolute, so only the difference to the last sample is run. They are
            // all multiples of 0.125 s, so the frames land on them exactly.
            runSeconds(t - at, 0.125f);
            at = t;
            seen.push_back(shown());
        }
        EXPECT_EQ(seen, expected) << tag;
        // Clears the scene so that the second tag's node starts alone.
        node->removeFromParent();
    }
}

TEST_F(PortraitsAndAnimationsTest, CoinsFlyOnlyWhenTheSceneHasItsCoinIcon) {
    installShippedResources();
    NodeHelper::ShowCoinAnim(eng::Vec2(0, 0), eng::Vec2(100, 100));
    // Without a child named Image_coinfg the call adds nothing at all.
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    auto* icon = eng::ui::ImageView::create();
    icon->setName("Image_coinfg");
    icon->setVisible(false);
    scene_->addChild(icon);
    NodeHelper::ShowCoinAnim(eng::Vec2(0, 0), eng::Vec2(100, 100));
    // The icon and five coins.
    EXPECT_EQ(scene_->getChildrenCount(), 6u);
    runFrames(1);
    EXPECT_TRUE(icon->isVisible());
    runSeconds(1.5, 0.125f);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);  // every coin landed and went
    // The icon shows only during the flight and is hidden again with the last coin gone.
    EXPECT_FALSE(icon->isVisible());
}

TEST_F(PortraitsAndAnimationsTest, ThePlayersPortraitShowsItsFileAndReloadsAfterANewPicture) {
    DataManager::getInstance()->setAccUniqKey("acct");
    const std::string name = NodeHelper::minePortraitName();
    EXPECT_EQ(name, "acct_portait_11.jpg");
    auto* holder = eng::ui::Layout::create();
    holder->setContentSize(eng::Size(60, 60));
    scene_->addChild(holder);
    // With no picture on disk the call returns false and hides the holder, but it still adds the
    // sprite, which the later event can then fill.
    EXPECT_FALSE(NodeHelper::InitMinePortaitNode(holder));
    EXPECT_FALSE(holder->isVisible());
    WebImageSprite* sprite = dynamic_cast<WebImageSprite*>(holder->getChildren().back());
    ASSERT_NE(sprite, nullptr);

    write("w/portait/" + name, png(30, 20));
    // Sent after the file is written, since the reload it starts reads that file.
    eng::EventDispatcher::getInstance().dispatchCustomEvent("updata_my_portait");
    runFrames(1, 0.05f);
    EXPECT_FALSE(holder->isVisible());  // waits 0.1 s for the file to be complete
    // Four frames make 0.2 s, past the 0.1 s wait.
    runFrames(3, 0.05f);
    EXPECT_TRUE(holder->isVisible());
    EXPECT_EQ(sprite->getTexture()->getContentSize(), eng::Size(30, 20));
    // The 30 point wide picture is stretched to the holder's width of 60.
    EXPECT_FLOAT_EQ(sprite->getShownSize().width, 60);
    holder->removeFromParent();
    runFrames(1);
    // The listener has to go with the portrait, or a later event would reach a sprite that no
    // longer exists.
    EXPECT_FALSE(eng::EventDispatcher::getInstance().hasCustomEventListener("updata_my_portait"));
}

// A pick the portrait started may end after the portrait is gone (the player left the screen while
// the system picker was open): its answer is dropped, nothing is uploaded, and a later tap on a
// widget that outlived the portrait starts no pick.
TEST_F(PortraitsAndAnimationsTest, APickThatEndsAfterItsPortraitIsGoneIsDropped) {
    DataManager::getInstance()->setAccUniqKey("acct");
    const std::string name = NodeHelper::minePortraitName();
    std::vector<std::string> uploads;
    // This callback refers to a local vector, so it has to be taken out of the global link before
    // the test returns.
    UiLink::get().sendUploadPortait = [&uploads](const std::string& file) { uploads.push_back(file); };
    PickImgManager* picker = PickImgManager::getInstance();
    // The button is a child of the scene and not of the holder, so it can still be tapped once the
    // portrait is gone.
    auto* button = eng::ui::Layout::create();
    scene_->addChild(button);
    auto& java = platform::JavaHost::getInstance();
    // The Java side does nothing, so a pick stays open until the test ends it with onPickEnd().
    java.setMethod(platform::JavaHost::kJniHelperClass, "pickImage", "(Ljava/lang/String;)V",
                   [](const platform::JavaArgs&) { return platform::JavaValue{}; });
    // Counts every call since the start, both rounds included, so the checks below compare with a
    // number taken just before the tap.
    auto picks = [&java] { return java.callsTo(platform::JavaHost::kJniHelperClass, "pickImage").size(); };

    // The portrait can be built in two ways, clipped by a placeholder or as a plain sprite given
    // to SetMinePortait. Both must let go of the picker when they are removed.
    for (const bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "clipped portrait" : "download portrait");
        uploads.clear();
        auto* holder = eng::ui::Layout::create();
        holder->setContentSize(eng::Size(60, 60));
        scene_->addChild(holder);
        if (clipped) {
            write("res/publish/mask.png", png(50, 50));
            auto* placeholder = eng::ui::ImageView::create("publish/mask.png");
            holder->addChild(placeholder);
            NodeHelper::InitMinePortaitNode(button, placeholder, true);
        } else {
            NodeHelper::SetMinePortait(NodeHelper::CreatePortait(holder), button, true);
        }

        // While the portrait lives, a pick uploads the picture.
        const size_t before = picks();
        button->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
        ASSERT_EQ(picks(), before + 1);
        // The picture has to be in place before the pick is reported as done, as it would be after
        // a real pick.
        write("w/portait/" + name, png(30, 20));
        picker->onPickEnd(true);
        EXPECT_EQ(uploads.size(), 1u);

        // The portrait goes while the next pick is open.
        button->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
        holder->removeFromParent();
        runFrames(2);
        // The open pick now ends with success, and the file is still there. Only the missing
        // portrait can hold back the upload, so the count stays at 1.
        picker->onPickEnd(true);
        EXPECT_EQ(uploads.size(), 1u);
        const size_t after = picks();
        button->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
        EXPECT_EQ(picks(), after);
        picker->onPickEnd(true);
        EXPECT_EQ(uploads.size(), 1u);
        // The second round has to start without a picture, as the first one did.
        std::filesystem::remove(roots_.dir() + "w/portait/" + name);
    }
    UiLink::get().sendUploadPortait = nullptr;
    // Drops whatever callback the portraits left in the picker, which outlives this test.
    picker->setCallback(nullptr);
}

TEST_F(PortraitsAndAnimationsTest, ADownloadPortraitIsScaledIntoItsPlaceholderWhenItsPictureArrives) {
    auto* parent = eng::ui::Layout::create();
    scene_->addChild(parent);
    write("res/publish/mask.png", png(50, 50));
    auto* placeholder = eng::ui::ImageView::create("publish/mask.png");
    placeholder->setPosition(eng::Vec2(30, 40));
    parent->addChild(placeholder);
    const std::string url = "http://127.0.0.1:1/p.png";
    WebImageSprite* sprite = NodeHelper::InitPortaitNodeAndScale(placeholder, url, false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getName(), "ImageSprite_portait");
    eng::Node* mask = sprite->getParent();
    EXPECT_EQ(mask->getName(), "ClippingNode_mask");
    // The clipping node takes over the placeholder's place in the parent, and the placeholder
    // itself is hidden.
    EXPECT_EQ(mask->getPosition(), eng::Vec2(30, 40));
    EXPECT_TRUE(mask->isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    // The picture arrives (as the downloader stores and announces it).
    const std::string name = ImageDownloader::nameForUrl(url);
    // The file name derived from the URL ties the stored picture to the waiting sprite: the same
    // name is written and then announced. The test does both steps itself and needs no server.
    write("w/portait/" + name, png(100, 25));
    ImageDownloader::announce(name);
    EXPECT_EQ(sprite->getTexture()->getContentSize(), eng::Size(100, 25));
    // The picture fills the 50 x 50 placeholder without keeping its proportions: 100 x 25 is
    // scaled by 0.5 across and by 2 down.
    EXPECT_FLOAT_EQ(sprite->getShownSize().width, 50);
    EXPECT_FLOAT_EQ(sprite->getShownSize().height, 50);
    EXPECT_FALSE(sprite->isCoverShown());
}

}  // namespace
