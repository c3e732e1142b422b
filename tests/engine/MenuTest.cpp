// Menus with image and sprite items, their alignment and touches; clipping and draw nodes; the web
// view's records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/Menu.h"
#include "engine/Touch.h"
#include "engine/ui/WebView.h"

namespace eng::test {
namespace {

// Checks menus, clipping nodes, draw nodes and the web view by the state they report, without
// looking at pixels. Pictures are written as files first, because item sizes, and so the
// alignment, come from them. Touches are injected at world positions and go through the menu,
// which selects an item on press, follows the finger and activates the item under it on release.
class MenuTest : public UiFixture {};

// Items are placed by their centres around 0. The row of 100 + 5 + 60 = 165 starts at -82.5, so
// a's centre is -82.5 + 50 = -32.5; b starts at 22.5 and its centre is 52.5. The second alignment
// also sets y back to 0.
TEST_F(MenuTest, AlignmentStacksItemsAroundTheMenuOrigin) {
    writeFile("a.png", pngBytes(100, 40));
    writeFile("b.png", pngBytes(60, 20));
    MenuItemImage* a = MenuItemImage::create("a.png", "a.png");
    MenuItemImage* b = MenuItemImage::create("b.png", "b.png");
    Menu* menu = Menu::create(a, b);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(a->getContentSize(), Size(100, 40));
    menu->alignItemsVerticallyWithPadding(10);
    EXPECT_EQ(a->getPosition(), Vec2(0, 15));  // total 70: a spans 35..-5, b -15..-35
    EXPECT_EQ(b->getPosition(), Vec2(0, -25));
    menu->alignItemsHorizontally();  // padding 5, total 165
    EXPECT_EQ(a->getPosition(), Vec2(-32.5f, 0));
    EXPECT_EQ(b->getPosition(), Vec2(52.5f, 0));
}

TEST_F(MenuTest, ReleasingOnAnItemActivatesIt) {
    writeFile("n.png", pngBytes(100, 40));
    writeFile("s.png", pngBytes(100, 40));
    std::vector<std::string> log;
    MenuItemImage* ok = MenuItemImage::create("n.png", "s.png", [&log](Ref*) { log.push_back("ok"); });
    MenuItemImage* no = MenuItemImage::create("n.png", "s.png", [&log](Ref*) { log.push_back("no"); });
    Menu* menu = Menu::create(ok, no);
    // Puts the menu's origin at the scene's, so that the item positions below are also the touch
    // positions.
    menu->setPosition(Vec2::ZERO);
    ok->setPosition(Vec2(100, 100));
    no->setPosition(Vec2(300, 100));
    scene_->addChild(menu);

    TouchInjector::began(0, Vec2(100, 100));
    EXPECT_TRUE(ok->isSelected());
    EXPECT_EQ(ok->getShownImage(), ok->getSelectedImage());
    TouchInjector::ended(0, Vec2(100, 100));
    EXPECT_FALSE(ok->isSelected());
    // Sliding onto the other item activates that one.
    TouchInjector::drag(Vec2(100, 100), Vec2(300, 100), 2);
    // The first release gave "ok" and the slide gave "no": the item where a touch began gets
    // nothing once the finger has moved to another.
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "no"}));
    // Disabled items, a disabled menu and a hidden one take nothing.
    log.clear();
    // Each condition is undone before the next one is set, so that a tap tests one cause at a
    // time.
    ok->setEnabled(false);
    TouchInjector::tap(Vec2(100, 100));
    ok->setEnabled(true);
    menu->setEnabled(false);
    TouchInjector::tap(Vec2(100, 100));
    menu->setEnabled(true);
    menu->setVisible(false);
    TouchInjector::tap(Vec2(100, 100));
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuTest, SpriteItemFallsBackToTheNormalPicture) {
    Sprite* normal = Sprite::create("missing.png");  // the 64 x 64 stand-in
    // With no selected picture given, and none for the disabled state, the normal one has to serve
    // for both and stay visible.
    MenuItemSprite* item = MenuItemSprite::create(normal, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(64, 64));
    item->selected();
    EXPECT_EQ(item->getShownImage(), normal);
    item->setEnabled(false);
    EXPECT_EQ(item->getShownImage(), normal);
    EXPECT_TRUE(normal->isVisible());
}

// The stencil enters and leaves the scene with the clipping node but is not its child and has no
// parent, so the child count stays 1.
TEST_F(MenuTest, ClippingNodeKeepsItsStencilBesideItsChildren) {
    DrawNode* rect = DrawNode::create();
    rect->drawSolidRect(Vec2(0, 0), Vec2(40, 20), Color4F(1, 1, 1, 1));
    // Held by a reference of its own, because the test still uses the stencil after the clip has
    // left the scene and a frame has emptied the pool.
    RefPtr<ClippingNode> clip(ClippingNode::create(rect));
    ASSERT_NE(clip.get(), nullptr);
    clip->setAlphaThreshold(0.01f);
    clip->addChild(Node::create());
    scene_->addChild(clip);
    runFrames(1);
    EXPECT_EQ(clip->getStencil(), static_cast<Node*>(rect));
    EXPECT_TRUE(rect->isRunning());
    EXPECT_EQ(rect->getParent(), nullptr);
    EXPECT_EQ(clip->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.01f);
    clip->removeFromParent();
    EXPECT_FALSE(rect->isRunning());

    ASSERT_EQ(rect->getPrimitives().size(), 1u);
    EXPECT_EQ(rect->getPrimitives()[0].kind, DrawNode::Kind::SOLID_RECT);
    EXPECT_EQ(rect->getPrimitives()[0].points.size(), 4u);
    EXPECT_EQ(rect->getDrawnBounds(), Rect(0, 0, 40, 20));
    rect->drawDot(Vec2(50, 50), 5, Color4F(1, 0, 0, 1));
    // The dot reaches 50 + 5 = 55 on both axes, and the bounds join that with the rectangle that
    // starts at (0, 0).
    EXPECT_EQ(rect->getDrawnBounds(), Rect(0, 0, 55, 55));
    rect->clear();
    EXPECT_EQ(rect->getDrawnBounds(), Rect::ZERO);
}

TEST_F(MenuTest, WebViewRecordsWhatItIsAskedToLoad) {
    ui::WebView* web = ui::WebView::create();
    std::vector<std::string> finished;
    web->setOnDidFinishLoading(
        [&finished](ui::WebView*, const std::string& url) { finished.push_back(url); });
    // Returning false refuses the load, and a refused load leaves no request: two of the three are
    // recorded and the URL stays at the second.
    web->setOnShouldStartLoading(
        [](ui::WebView*, const std::string& url) { return url.find("blocked") == std::string::npos; });
    web->loadURL("https://pay.example/a");
    web->loadURLWithPostData("https://pay.example/b", "k=v");
    web->loadURL("https://blocked.example/");
    ASSERT_EQ(web->getRequests().size(), 2u);
    EXPECT_EQ(web->getLastRequest().kind, ui::WebView::LoadKind::POST);
    EXPECT_EQ(web->getLastRequest().body, "k=v");
    EXPECT_EQ(web->getURL(), "https://pay.example/b");
    // The second load took the place of the first before that one finished, so just its URL is
    // reported.
    web->finishLoading();
    web->finishLoading();  // nothing is loading any more
    EXPECT_EQ(finished, (std::vector<std::string>{"https://pay.example/b"}));
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    EXPECT_EQ(web->getURL(), "https://pay.example/a");
    EXPECT_TRUE(web->canGoForward());
}

}  // namespace
}  // namespace eng::test
