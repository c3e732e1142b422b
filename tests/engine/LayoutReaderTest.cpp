// The layout reader on the project's sample layout and on small texts: widgets found by name with
// their common and class properties, the ".csb" name reading the same JSON, the layout's timelines,
// custom classes from the registry with their options, and files it must refuse.
#include "engine/ui/LayoutReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/ServicesTestSupport.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "support/EngineFixture.h"

namespace {

using eng::Node;
using eng::RefPtr;
using eng::ui::Button;
using eng::ui::ImageView;
using eng::ui::Layout;
using eng::ui::LayoutReader;
using eng::ui::Text;
using eng::ui::Widget;

// Depth first, in child order.
Node* findByName(Node* node, const std::string& name) {
    // A null start gives null, so a failed read can be passed straight in. The start node's own
    // name is not compared; only nodes below it can be found.
    if (!node) return nullptr;
    for (Node* child : node->getChildren()) {
        // The child is compared before its subtree, but its whole subtree comes before the next
        // sibling. With duplicate names the first in that order wins.
        if (child->getName() == name) return child;
        if (Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

// Lists a node's name before those of its children, so a subtree stays together in the result and
// two trees can be compared by one vector. The node must not be null.
std::vector<std::string> namesInOrder(Node* node) {
    std::vector<std::string> names{node->getName()};
    for (Node* child : node->getChildren()) {
        auto sub = namesInOrder(child);
        names.insert(names.end(), sub.begin(), sub.end());
    }
    return names;
}

// A custom widget class of the test: a widget with a caption.
class BadgeWidget : public Widget {
public:
    static BadgeWidget* create() { return eng::createRef<BadgeWidget>(); }
    // Stays empty unless a reader finds a "caption" string in the options, which lets a test tell
    // whether the options arrived.
    std::string caption;
};

// Records what it was asked to apply.
class RecordingReader : public eng::ui::WidgetReaderProtocol {
public:
    // The new reader is given to the autorelease pool, so the caller gets a plain pointer and has
    // no release of its own to do.
    static RecordingReader* create() {
        auto* r = new RecordingReader();
        r->autorelease();
        return r;
    }
    void setProperties(const std::string& className, Widget* widget,
                       const rapidjson::Value& options) override {
        // The class name is joined with the widget's name, so that one list shows both the order
        // of the calls and which registered class each call was for.
        calls.push_back(className + ":" + widget->getName());
        // The cast lets the reader take widgets that are not badges. IsObject has to be tested
        // before HasMember, because rapidjson allows member lookup on objects only, and IsString
        // before GetString for the same reason.
        if (auto* badge = dynamic_cast<BadgeWidget*>(widget))
            if (options.IsObject() && options.HasMember("caption") && options["caption"].IsString())
                badge->caption = options["caption"].GetString();
        // This field and the next are overwritten on each call, so afterwards they hold what the
        // last call saw. The position is compared with the fixed (5, 6), which is why the sample
        // badge and caption both stand there.
        sawPositionFirst = widget->getPosition() == eng::Vec2(5, 6);
        childrenWhenCalled = widget->getChildrenCount();
    }
    std::vector<std::string> calls;
    bool sawPositionFirst = false;
    // Starts at a count that no test layout reaches, so a reader that was never called cannot pass
    // for one that saw 0 children.
    size_t childrenWhenCalled = 99;
};

// Gives each test the project's resource folder and cleans up after it. The layout reader, the
// timeline manager and the file utilities are shared instances that outlive a test, so what one
// test registers or adds would otherwise be seen by the next.
class LayoutReaderTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        eng::FileUtils::getInstance().resetForTest();
        eng::FileUtils::getInstance().setResourceRoot(HC_RES_DIR);
    }
    void TearDown() override {
        // Runs after each test, including those that registered nothing, so unregistering an
        // unknown type has to be harmless. "Text" matters most: a registered class goes before the
        // built-in one, and a leftover entry would turn the labels of later tests into badges.
        LayoutReader::getInstance()->unregisterType("SampleBadge");
        LayoutReader::getInstance()->unregisterType("SampleCaption");
        LayoutReader::getInstance()->unregisterType("Text");
        // Timelines are found by file name, and several tests read the same sample; without this a
        // test could find the timelines of an earlier one.
        eng::TimelineManager::getInstance()->releaseAll();
        eng::FileUtils::getInstance().resetForTest();
        EngineFixture::TearDown();
    }
};

TEST_F(LayoutReaderTest, SampleLayoutBuildsItsWidgetsWithTheirProperties) {
    // Held by a RefPtr so that the tree lives to the end of the test, while the raw pointers below
    // point into it.
    RefPtr<Widget> root = LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.json");
    ASSERT_TRUE(root);

    auto* panel = dynamic_cast<Layout*>(root.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getName(), "Panel_root");
    EXPECT_EQ(panel->getTag(), 100);
    EXPECT_EQ(panel->getContentSize(), eng::Size(640, 400));
    EXPECT_EQ(panel->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(panel->getPosition(), eng::Vec2(320, 568));
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getBackGroundColor(), eng::Color3B(20, 40, 60));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 200);

    auto* title = dynamic_cast<Text*>(findByName(root, "Label_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Welcome");
    EXPECT_EQ(title->getFontName(), "fonts/hall.ttf");
    EXPECT_FLOAT_EQ(title->getFontSize(), 28.f);
    EXPECT_EQ(title->getColor(), eng::Color3B(255, 220, 0));
    EXPECT_EQ(title->getPosition(), eng::Vec2(320, 370));

    auto* ok = dynamic_cast<Button*>(findByName(root, "Button_ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTag(), 7);
    // The z-order of 2 puts the button after its siblings in the name list at the end of this
    // test.
    EXPECT_EQ(ok->getLocalZOrder(), 2);
    EXPECT_EQ(ok->getContentSize(), eng::Size(180, 64));
    EXPECT_EQ(ok->getNormalFile(), "publish/common/btn_ok.png");
    EXPECT_EQ(ok->getPressedFile(), "publish/common/btn_ok_down.png");
    EXPECT_EQ(ok->getDisabledFile(), "publish/common/btn_ok_grey.png");
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_FLOAT_EQ(ok->getTitleFontSize(), 24.f);
    EXPECT_EQ(ok->getTitleColor(), eng::Color3B(255, 255, 255));
    EXPECT_TRUE(ok->isTouchEnabled());

    auto* icon = dynamic_cast<ImageView*>(findByName(root, "Image_icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getFileName(), "publish/common/icon.png");
    // The two axes differ, which shows that they are read separately; a single number for both is
    // covered by the test on wrong shapes.
    EXPECT_FLOAT_EQ(icon->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(icon->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(icon->getRotation(), 90.f);
    EXPECT_EQ(icon->getOpacity(), 128);
    EXPECT_FALSE(icon->isVisible());

    // Nested widgets are found below their panel; siblings follow their z-order, then file order.
    Node* info = findByName(root, "Panel_info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLocalZOrder(), 1);
    // Looks among the direct children only, so this also proves that the label hangs under
    // Panel_info and not beside it.
    auto* coin = dynamic_cast<Text*>(info->getChildByName("Label_coin"));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getTag(), 3);
    EXPECT_EQ(coin->getString(), "0");
    // Panel_info with z-order 1 comes before Button_ok with 2, and Label_coin follows its panel
    // directly because a subtree is listed before the next sibling.
    EXPECT_EQ(namesInOrder(root), (std::vector<std::string>{"Panel_root", "Label_title", "Image_icon",
                                                            "Panel_info", "Label_coin", "Button_ok"}));
}

TEST_F(LayoutReaderTest, CsbNameReadsTheSameJsonForm) {
    svc_test::TempDir dir;
    const std::string text = eng::FileUtils::getInstance().getStringFromFile("publish/ReaderSample.json");
    // Without this check an empty sample would be copied and the failure would show up later, as a
    // layout that cannot be read.
    ASSERT_FALSE(text.empty());
    // The same text is stored under two more extensions in a temporary folder, so a difference
    // between the trees could come only from how the name is handled. The .json copy is not
    // written there and still comes from the resource folder.
    svc_test::writeFile(dir / "publish/ReaderSample.csb", text);
    svc_test::writeFile(dir / "publish/ReaderSample.ExportJson", text);
    eng::FileUtils::getInstance().addSearchPath(dir.path(), true);

    // Three entry points are used, one for each extension, and all must end in the same tree.
    RefPtr<Widget> fromJson = LayoutReader::getInstance()->widgetFromJsonFile("publish/ReaderSample.json");
    RefPtr<Widget> fromCsb = LayoutReader::getInstance()->widgetFromBinaryFile("publish/ReaderSample.csb");
    RefPtr<Widget> fromExport =
        LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.ExportJson");
    ASSERT_TRUE(fromJson);
    ASSERT_TRUE(fromCsb);
    ASSERT_TRUE(fromExport);
    // Equal name lists mean the same widgets, nesting and order; the button's title below adds
    // that class options were read as well.
    EXPECT_EQ(namesInOrder(fromCsb), namesInOrder(fromJson));
    EXPECT_EQ(namesInOrder(fromExport), namesInOrder(fromJson));
    auto* ok = dynamic_cast<Button*>(findByName(fromCsb, "Button_ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), "OK");
    // Each name registers the file's timelines under itself.
    EXPECT_NE(eng::TimelineManager::getInstance()->getTimeline("ReaderSample.csb", "showPanel"), nullptr);
    EXPECT_NE(eng::TimelineManager::getInstance()->getTimeline("ReaderSample.json", "showPanel"), nullptr);
}

TEST_F(LayoutReaderTest, LayoutTimelinesPlayByTheFileNameWithTheirEndCallbacks) {
    RefPtr<Widget> root = LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.json");
    ASSERT_TRUE(root);
    auto* timelines = eng::TimelineManager::getInstance();
    // The two lookups name the file differently, once bare and once with its folder; both must
    // reach the timelines of this layout.
    eng::TimelineAction* show = timelines->getTimeline("ReaderSample.json", "showPanel");
    eng::TimelineAction* blink = timelines->getTimeline("publish/ReaderSample.json", "blink");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(blink, nullptr);
    EXPECT_FLOAT_EQ(show->getDuration(), 0.5f);
    EXPECT_TRUE(blink->getLoop());
    EXPECT_FLOAT_EQ(blink->getDuration(), 0.1f);

    int ended = 0;
    show->play([&] { ++ended; });
    // The timeline lasts 0.5 s, which is 30 frames at 60 a second. After 29 it must not have
    // ended, and the next frame must end it exactly once.
    runFrames(29);
    EXPECT_EQ(ended, 0);
    runFrames(1);
    EXPECT_EQ(ended, 1);
}

TEST_F(LayoutReaderTest, DestroyedLayoutStopsItsTimelinesWithoutTheirEndCallbacks) {
    auto* timelines = eng::TimelineManager::getInstance();
    int ended = 0;
    {
        // The inner block limits the owner's reference: when it closes, only the autorelease pool
        // may still hold the root.
        RefPtr<Widget> root = LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.json");
        ASSERT_TRUE(root);
        ASSERT_NE(timelines->playTimeline("ReaderSample.json", "showPanel", [&] { ++ended; }), nullptr);
        // Ten of the 30 frames, so the layout goes away while its timeline is in the middle of
        // playing.
        runFrames(10);
    }
    runFrames(1);  // the pool lets the root go
    // The entry can still be looked up by name after its layout is gone; it is stopped, not
    // removed.
    eng::TimelineAction* show = timelines->getTimeline("ReaderSample.json", "showPanel");
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(show->isPlaying());
    // Twice the timeline's length, enough for a late end callback to show if the timeline were
    // still running.
    runFrames(60);
    EXPECT_EQ(ended, 0);

    // An older copy of the layout going away leaves the timelines of a newer read playing.
    RefPtr<Widget> older = LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.json");
    RefPtr<Widget> newer = LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.json");
    // Started by file name after both reads. The older copy is dropped next, so its clean-up
    // happens while this timeline plays and must not stop it merely because the file name is the
    // same.
    ASSERT_NE(timelines->playTimeline("ReaderSample.json", "showPanel", [&] { ++ended; }), nullptr);
    older = nullptr;
    runFrames(30);
    // The counter was still 0 from the first part, so this 1 belongs to the newer layout.
    EXPECT_EQ(ended, 1);
}

TEST_F(LayoutReaderTest, EachLayoutInstanceOwnsItsTimelinesAndStopsThemLeavingTheScreen) {
    eng::Scene* scene = runScene();
    Widget* first = LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.json");
    ASSERT_NE(first, nullptr);
    // The scene has to take the widget before any frame runs, since the pool would otherwise let
    // go of its only reference.
    scene->addChild(first);
    int firstEnded = 0, secondEnded = 0;
    // Played through the root widget and not through the file name, because two instances of one
    // file share the name but not their timelines.
    eng::TimelineAction* firstShow = LayoutReader::playTimeline(first, "showPanel", [&] { ++firstEnded; });
    ASSERT_NE(firstShow, nullptr);
    // Half of the 30 frames, so that the second instance is read while the first one's timeline is
    // under way.
    runFrames(15);
    // A second instance read meanwhile has timelines of its own and restarts nothing.
    Widget* second = LayoutReader::getInstance()->widgetFromFile("publish/ReaderSample.json");
    ASSERT_NE(second, nullptr);
    scene->addChild(second);
    eng::TimelineAction* secondShow = LayoutReader::getTimeline(second, "showPanel");
    ASSERT_NE(secondShow, nullptr);
    // Different objects for the same timeline name show that the second read made a set of its own
    // instead of reusing the first.
    EXPECT_NE(secondShow, firstShow);
    EXPECT_TRUE(firstShow->isPlaying());
    secondShow->play([&] { ++secondEnded; });
    runFrames(15);
    EXPECT_EQ(firstEnded, 1);  // 30 frames after its own start, not restarted by the second
    EXPECT_EQ(secondEnded, 0);
    // The second instance leaves the scene, kept alive by its owner: its timeline stops (not only
    // pauses) without its end, and coming back does not resume it.
    RefPtr<Widget> kept(second);
    second->removeFromParent();
    // 15 frames were left to play. These 30 would have ended the timeline had it gone on.
    runFrames(30);
    EXPECT_EQ(secondEnded, 0);
    EXPECT_FALSE(secondShow->isPlaying());
    // A timeline that was only paused would play its last 15 frames now and raise the counter; one
    // that was stopped leaves it at 0.
    scene->addChild(second);
    runFrames(30);
    EXPECT_EQ(secondEnded, 0);
    second->removeFromParent();
    kept = nullptr;
    // An unknown timeline name and a null widget are both answered with null.
    EXPECT_EQ(LayoutReader::getTimeline(first, "missing"), nullptr);
    EXPECT_EQ(LayoutReader::getTimeline(nullptr, "showPanel"), nullptr);
}

TEST_F(LayoutReaderTest, CustomClassIsMadeByItsCreateFunctionAndReadsItsOptions) {
    auto* reader = LayoutReader::getInstance();
    RecordingReader* recorder = RecordingReader::create();
    // Both class names get the same create function and the same reader, so the class name passed
    // to the reader is the only thing that tells them apart.
    reader->registerTypeAndCallBack(
        "SampleBadge", [] { return BadgeWidget::create(); }, recorder);
    reader->registerTypeAndCallBack(
        "SampleCaption", [] { return BadgeWidget::create(); }, recorder);
    EXPECT_TRUE(reader->isTypeRegistered("SampleBadge"));
    EXPECT_FALSE(reader->isTypeRegistered("CustomParticleWidget"));

    const std::string text = R"({"root": {"class": "Layout", "name": "root", "children": [
        {"class": "SampleBadge", "name": "badge", "position": [5, 6], "tag": 9,
         "options": {"caption": "VIP 3", "PlistFile": "particle/star.plist"},
         "children": [{"class": "Text", "name": "inner", "options": {"text": "x"}}]},
        {"class": "SampleCaption", "name": "caption", "position": [5, 6]},
        {"class": "NoSuchClass", "name": "unknown", "children": [{"class": "Text", "name": "kept"}]}
    ]}})";
    RefPtr<Widget> root = reader->widgetFromJsonText(text);
    ASSERT_TRUE(root);

    auto* badge = dynamic_cast<BadgeWidget*>(findByName(root, "badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->caption, "VIP 3");
    EXPECT_EQ(badge->getTag(), 9);
    // The child is attached to the custom widget itself, so a registered class can hold children
    // just like a built-in one.
    EXPECT_NE(badge->getChildByName("inner"), nullptr);
    ASSERT_NE(dynamic_cast<BadgeWidget*>(findByName(root, "caption")), nullptr);
    // This entry has no "options" in the text. The reader is still called for it and must leave
    // the caption empty.
    EXPECT_EQ(dynamic_cast<BadgeWidget*>(findByName(root, "caption"))->caption, "");

    // One reader serves both classes and is told which; it runs after the common properties and
    // before the children are read.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"SampleBadge:badge", "SampleCaption:caption"}));
    EXPECT_TRUE(recorder->sawPositionFirst);
    EXPECT_EQ(recorder->childrenWhenCalled, 0u);

    // An unknown class keeps its place as a plain widget, with its children.
    Node* unknown = findByName(root, "unknown");
    ASSERT_NE(unknown, nullptr);
    // Descriptions are compared because a cast to Widget would succeed for any widget class and
    // could not show that this one is plain.
    EXPECT_EQ(unknown->getDescription(), Widget::create()->getDescription());
    EXPECT_NE(unknown->getChildByName("kept"), nullptr);
}

TEST_F(LayoutReaderTest, RegisteredClassTakesPrecedenceAndAFailedCreateLeavesAPlainWidget) {
    auto* reader = LayoutReader::getInstance();
    // No reader is given here: the class is still made by its create function, and its options are
    // simply handed to nobody.
    reader->registerTypeAndCallBack(
        "Text", [] { return BadgeWidget::create(); }, nullptr);
    // The return type is written out because a lambda that returns a bare nullptr would otherwise
    // have the type nullptr_t and not Widget*.
    reader->registerTypeAndCallBack(
        "SampleBadge", []() -> Widget* { return nullptr; }, RecordingReader::create());
    RefPtr<Widget> root = reader->widgetFromJsonText(
        R"({"root": {"class": "Layout", "children": [
            {"class": "Text", "name": "t"},
            {"class": "SampleBadge", "name": "b", "children": [{"class": "Widget", "name": "c"}]}]}})");
    ASSERT_TRUE(root);
    EXPECT_NE(dynamic_cast<BadgeWidget*>(findByName(root, "t")), nullptr);
    Node* b = findByName(root, "b");
    // A create function that returns null must not lose the entry: the node is there under its
    // name, is no badge, and still carries its child.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dynamic_cast<BadgeWidget*>(b), nullptr);
    EXPECT_NE(b->getChildByName("c"), nullptr);
}

TEST_F(LayoutReaderTest, FilesItCannotUseGiveNoWidget) {
    auto* reader = LayoutReader::getInstance();
    // A file that does not exist and an empty name both give null and no partly built widget.
    EXPECT_EQ(reader->widgetFromFile("publish/Missing.csb"), nullptr);
    EXPECT_EQ(reader->widgetFromFile(""), nullptr);
    // In turn: no text, an object cut off, an array at the top, a "root" that is not an object, an
    // object without "root", and bytes that are not JSON.
    const char* const bad[] = {"", "{", "[]", "{\"root\": 5}", "{\"class\": \"Layout\"}", "\x01\x02\x03"};
    for (const char* text : bad) EXPECT_EQ(reader->widgetFromJsonText(text, "Bad.csb"), nullptr) << text;
    // A refused text must not leave an entry for its timelines under the file name it was read
    // with.
    EXPECT_FALSE(eng::TimelineManager::getInstance()->hasFile("Bad.csb"));
}

TEST_F(LayoutReaderTest, ValuesOfTheWrongShapeAreIgnored) {
    // Two kinds of bad value are mixed here. A value of the wrong type or length leaves the
    // default: the name 12, the tag "x" and the one-number position. A number out of range is
    // brought to the nearest limit: opacity 999 becomes 255, and the colour 300, -5, 7 becomes
    // 255, 0, 7.
    RefPtr<Widget> root = LayoutReader::getInstance()->widgetFromJsonText(
        R"({"root": {"class": "Text", "name": 12, "tag": "x", "position": [1], "size": [1, 2, 3],
            "scale": 2, "opacity": 999, "color": [300, -5, 7], "visible": "no", "rotation": "r",
            "children": "none", "options": {"text": 5, "fontSize": -3}}})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "");
    EXPECT_EQ(root->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(root->getPosition(), eng::Vec2(0, 0));
    // One number is a valid form for the scale and applies to both axes.
    EXPECT_FLOAT_EQ(root->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(root->getScaleY(), 2.f);
    EXPECT_EQ(root->getOpacity(), 255);
    EXPECT_EQ(root->getColor(), eng::Color3B(255, 0, 7));
    EXPECT_TRUE(root->isVisible());
    EXPECT_FLOAT_EQ(root->getRotation(), 0.f);
    // "children" is a string here, which counts as having none and does not make the layout
    // unreadable.
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(LayoutReaderTest, PercentPositionAndSizeAreKept) {
    RefPtr<Widget> root = LayoutReader::getInstance()->widgetFromJsonText(
        R"({"root": {"class": "Layout", "size": [200, 100], "children": [
            {"class": "Widget", "name": "w", "positionType": "PERCENT", "positionPercent": [0.5, 0.25],
             "sizeType": "PERCENT", "sizePercent": [0.5, 0.5]}]}})");
    ASSERT_TRUE(root);
    auto* w = dynamic_cast<Widget*>(root->getChildByName("w"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getPositionType(), Widget::PositionType::PERCENT);
    // The fractions themselves are kept next to the type, so the widget can work out its place
    // again when its parent changes.
    EXPECT_EQ(w->getPositionPercent(), eng::Vec2(0.5f, 0.25f));
    EXPECT_EQ(w->getSizeType(), Widget::SizeType::PERCENT);
    EXPECT_EQ(w->getSizePercent(), eng::Vec2(0.5f, 0.5f));
    // Turns the fractions into points of the 200 x 100 parent: the position is 200 x 0.5 = 100 and
    // 100 x 0.25 = 25, the size 200 x 0.5 = 100 and 100 x 0.5 = 50.
    w->updateSizeAndPosition();
    EXPECT_EQ(w->getPosition(), eng::Vec2(100, 25));
    EXPECT_EQ(w->getContentSize(), eng::Size(100, 50));
}

TEST_F(LayoutReaderTest, ContainerAndControlClassesReadTheirOptions) {
    RefPtr<Widget> root =
        LayoutReader::getInstance()->widgetFromJsonText(R"({"root": {"class": "Layout", "children": [
        {"class": "ListView", "name": "list", "size": [300, 400],
         "options": {"direction": "HORIZONTAL", "itemMargin": 12, "clippingItems": false, "bounce": true,
                     "clipping": true},
         "children": [{"class": "Button", "name": "item0"}, {"class": "Button", "name": "item1"}]},
        {"class": "ScrollView", "name": "scroll", "size": [100, 100],
         "options": {"direction": "VERTICAL", "innerSize": [100, 500]},
         "children": [{"class": "Text", "name": "inside"}]},
        {"class": "PageView", "name": "pages", "size": [200, 100],
         "children": [{"class": "Layout", "name": "p0"}, {"class": "Layout", "name": "p1"}]},
        {"class": "CheckBox", "name": "check",
         "options": {"background": "publish/a.png", "cross": "publish/c.png", "selected": true}},
        {"class": "Slider", "name": "slider",
         "options": {"bar": "publish/bar.png", "ball": "publish/ball.png", "percent": 40}},
        {"class": "LoadingBar", "name": "loading",
         "options": {"texture": "publish/bar.png", "percent": 75, "direction": "RIGHT"}},
        {"class": "TextField", "name": "input",
         "options": {"placeholder": "Type here", "maxLength": 6, "password": true, "fontSize": 20}}
    ]}})");
    ASSERT_TRUE(root);

    // Widgets are fetched by name and cast to their class. The ASSERT after each cast ends the
    // test before a null pointer is used.
    auto* list = dynamic_cast<eng::ui::ListView*>(root->getChildByName("list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), eng::ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 12.f);
    EXPECT_FALSE(list->isClippingItemsEnabled());
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_TRUE(list->isClippingEnabled());
    // The children in the file have to become items of the list, in file order, and not merely
    // child nodes.
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItems()[1]->getName(), "item1");

    auto* scroll = dynamic_cast<eng::ui::ScrollView*>(root->getChildByName("scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), eng::ui::ScrollView::Direction::VERTICAL);
    // The scrolled area is set apart from the widget's own size: 500 high inside a view of 100.
    EXPECT_EQ(scroll->getInnerContainerSize(), eng::Size(100, 500));
    // Searched at any depth, so the check does not depend on whether the text hangs directly under
    // the scroll view or under its inner container.
    EXPECT_NE(findByName(scroll, "inside"), nullptr);

    auto* pages = dynamic_cast<eng::ui::PageView*>(root->getChildByName("pages"));
    ASSERT_NE(pages, nullptr);
    // Here the children become pages, in file order, so the page named first in the file has index
    // 0.
    ASSERT_EQ(pages->getPages().size(), 2u);
    EXPECT_EQ(pages->getPages()[0]->getName(), "p0");

    auto* check = dynamic_cast<eng::ui::CheckBox*>(root->getChildByName("check"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isSelected());
    auto* slider = dynamic_cast<eng::ui::Slider*>(root->getChildByName("slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 40);
    auto* loading = dynamic_cast<eng::ui::LoadingBar*>(root->getChildByName("loading"));
    ASSERT_NE(loading, nullptr);
    EXPECT_FLOAT_EQ(loading->getPercent(), 75.f);
    EXPECT_EQ(loading->getDirection(), eng::ui::LoadingBar::Direction::RIGHT);
    EXPECT_EQ(loading->getTextureFile(), "publish/bar.png");
    auto* input = dynamic_cast<eng::ui::TextField*>(root->getChildByName("input"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getPlaceHolder(), "Type here");
    // The file gives only "maxLength": 6 and no separate switch, so reading the number must also
    // turn the limit on.
    EXPECT_TRUE(input->isMaxLengthEnabled());
    EXPECT_EQ(input->getMaxLength(), 6);
    EXPECT_TRUE(input->isPasswordEnabled());
    EXPECT_FLOAT_EQ(input->getFontSize(), 20.f);
}

}  // namespace
