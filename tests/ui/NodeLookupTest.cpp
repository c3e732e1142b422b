// Widget lookup by name, tag, condition and path, badges, counting labels, grey-out of a whole
// tree and the received-SMS watcher.
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/GLProgram.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "ui/ActionHelper.h"

namespace {

// Small trees are built by hand and handed to the lookup helpers, and the node that comes back
// shows the search order and the limits of each helper. named() makes the plain nodes; widget
// tests use real labels, images and buttons and read their text, visibility or shader. The
// counting test needs a running scene because its steps are driven by frames. The SMS and timeline
// tests write their own texts or layout files first and then call the helper that reads them.
class NodeLookupTest : public UiFixture {
protected:
    static eng::Node* named(const char* name, eng::Node* parent = nullptr) {
        eng::Node* n = eng::Node::create();
        n->setName(name);
        if (parent) parent->addChild(n);
        return n;
    }
};

TEST_F(NodeLookupTest, DepthFirstInChildOrderFindsAGrandchildBeforeALaterChild) {
    // The tree is root with children first and x, and another x below first. Going depth first
    // meets the inner x before the direct one; a search level by level would return the direct
    // one.
    eng::Node* root = named("root");
    eng::Node* first = named("first", root);
    eng::Node* deep = named("x", first);
    eng::Node* direct = named("x", root);
    // Both nodes get the same tag so that the search by tag faces the same choice as the search by
    // name.
    direct->setTag(7);
    deep->setTag(7);
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(root, "x"), deep);
    EXPECT_EQ(NodeHelper::GetChildByTagRecursion(root, 7), deep);
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(root, "root"), nullptr);  // the node itself is excluded
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(nullptr, "x"), nullptr);
    // Only first has exactly one child: root has two and is excluded anyway, and the two x nodes
    // have none.
    EXPECT_EQ(NodeHelper::GetChildByConditionRecursion(
                  root, [](eng::Node* n) { return n->getChildrenCount() == 1; }),
              first);
}

TEST_F(NodeLookupTest, PathsTakeDirectChildrenUnlessAStepBeginsWithTwoDots) {
    eng::Node* root = named("root");
    eng::Node* panel = named("panel", root);
    eng::Node* inner = named("inner", panel);
    eng::Node* label = named("label", inner);
    // The two dots let this step search everything below panel, so inner can be left out. The
    // plain step in the next check looks at direct children only and finds nothing.
    EXPECT_EQ(NodeHelper::GetChildByNameDesc(root, "panel/..label"), label);
    EXPECT_EQ(NodeHelper::GetChildByNameDesc(root, "panel/label"), nullptr);
    EXPECT_EQ(NodeHelper::GetChildByNameDesc(root, "panel/inner/label"), label);
    // A deep step may also come first, and the plain step after it starts from the node it found.
    EXPECT_EQ(NodeHelper::GetChildByNameDesc(root, "..inner/label"), label);
    EXPECT_EQ(NodeHelper::GetChildByNameDesc(nullptr, "panel"), nullptr);
    // The result says whether something was removed, so the same call fails the second time. A
    // null parent gives false too.
    EXPECT_TRUE(NodeHelper::RemoveChildByNameWhenContains(root, "panel"));
    EXPECT_FALSE(NodeHelper::RemoveChildByNameWhenContains(root, "panel"));
    EXPECT_FALSE(NodeHelper::RemoveChildByTagWhenContains(nullptr, 1));
}

TEST_F(NodeLookupTest, TheBadgeShowsItsCountClampedToNine) {
    eng::Node* root = named("root");
    auto* image = eng::ui::ImageView::create();
    image->setName("Image_newmsg");
    root->addChild(image);
    auto* label = eng::ui::Text::create();
    label->setName("Label_newmsg");
    image->addChild(label);
    struct Case {
        int count;
        bool shown;
        const char* text;
    };
    // Zero and negative counts hide the badge but still write "0", and 12 is cut to "9". The
    // widgets are reused, so -3 also shows that a visible badge is hidden again.
    for (const Case& c :
         {Case{0, false, "0"}, Case{1, true, "1"}, Case{12, true, "9"}, Case{-3, false, "0"}}) {
        NodeHelper::SetNewMsgTag(root, c.count);
        EXPECT_EQ(image->isVisible(), c.shown) << c.count;
        EXPECT_EQ(label->getString(), c.text) << c.count;
    }
}

TEST_F(NodeLookupTest, CountingLabelsStepByOneEveryTenthOfASecond) {
    eng::Scene* scene = runScene();
    auto* label = eng::ui::Text::create("5", "", 20);
    scene->addChild(label);
    // Counts from the label's own text, 5, towards 2; the 9 is the tag of the action.
    NodeHelper::SetNumberTo(label, 2, 9);
    runFrames(1, 0.05f);  // the first step comes with the first frame
    EXPECT_EQ(label->getString(), "4");
    // Two frames of 0.05 make the tenth of a second for the next step, from 4 to 3.
    runFrames(2, 0.05f);
    EXPECT_EQ(label->getString(), "3");
    runSeconds(1, 0.05f);
    EXPECT_EQ(label->getString(), "2");
    // Having reached its target the action must end, or it would go on stepping the label.
    EXPECT_EQ(label->getActionByTag(9), nullptr);
    NodeHelper::SetNumberTo(label, 2, 9);  // already there: nothing runs
    EXPECT_EQ(label->getActionByTag(9), nullptr);
}

TEST_F(NodeLookupTest, GreyOutReachesPicturesOfChildrenAndOfWidgetRenderers) {
    auto* panel = eng::ui::Layout::create();
    panel->setBackGroundImage("publish/none.png");
    auto* image = eng::ui::ImageView::create("publish/none.png");
    panel->addChild(image);
    auto* button = eng::ui::Button::create("publish/none.png");
    panel->addChild(button);
    // With false only the panel's own background turns grey; with true the call goes down into the
    // children and their inner renderers.
    NodeHelper::AddColorGray(panel, false);
    EXPECT_EQ(panel->getBackGroundImage()->getGLProgramName(),
              eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY);
    EXPECT_NE(image->getImageRenderer()->getGLProgramName(),
              eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY);
    NodeHelper::AddColorGray(panel, true);
    EXPECT_EQ(image->getImageRenderer()->getGLProgramName(),
              eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY);
    EXPECT_EQ(button->getRendererNormal()->getGLProgramName(),
              eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY);
    // The grey shader is replaced by the ordinary one, so the colours return on the child as well.
    NodeHelper::RemoveColorGray(panel, true);
    EXPECT_EQ(button->getRendererNormal()->getGLProgramName(),
              eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

TEST_F(NodeLookupTest, AReceivedSmsMatchingThePatternPostsItsCode) {
    texts("bindphoneui_received_sms_format,\"验证码[^0-9]*([0-9]{4,8})\"\n");
    // The pattern comes from the texts, so it has to be read again after they are set.
    NodeHelper::getInstance()->reloadSmsPattern();
    std::vector<std::string> codes;
    auto& events = eng::EventDispatcher::getInstance();
    // The listener holds a reference to the local vector and is therefore removed before the test
    // ends.
    eng::ListenerId id = events.addCustomEventListener("received_captcha", [&codes](eng::EventCustom& e) {
        if (const auto* s = e.get<std::string>()) codes.push_back(*s);
    });
    // Only the captured group is posted: the characters between the word and the digits are
    // skipped and 482913 remains. A message without the word and an empty list post nothing. The
    // last message has four digits, the fewest the pattern takes.
    events.dispatchCustomEvent("received_SMS", std::vector<std::string>{"您的验证码：482913，五分钟内有效"});
    events.dispatchCustomEvent("received_SMS", std::vector<std::string>{"今天天气不错"});
    events.dispatchCustomEvent("received_SMS", std::vector<std::string>{});
    events.dispatchCustomEvent("received_SMS", std::vector<std::string>{"验证码 1234"});
    events.removeEventListener(id);
    EXPECT_EQ(codes, (std::vector<std::string>{"482913", "1234"}));
}

TEST_F(NodeLookupTest, EditorTimelinesAreFoundByNameInThePayTypeVariantWhenItExists) {
    // The two files differ only in the end frame, so 30 or 60 tells which one was read.
    write("res/publish/Hall.csb",
          R"({"animations": [{"name": "open", "endFrame": 30}], "root": {"class": "Layout"}})");
    write("res/publish/Hall_3.csb",
          R"({"animations": [{"name": "open", "endFrame": 60}], "root": {"class": "Layout"}})");
    eng::TimelineAction* plain = ActionHelper::GetActionByName("Hall.csb", "open");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getEndFrame(), 30);
    // The caller still asks for Hall.csb; with pay type 3 the file Hall_3.csb is used because it
    // exists.
    payType(3);
    eng::TimelineAction* variant = ActionHelper::GetActionByName("Hall.csb", "open");
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->getEndFrame(), 60);
    EXPECT_EQ(ActionHelper::GetActionByName("Hall.csb", "missing"), nullptr);
}

}  // namespace
