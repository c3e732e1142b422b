// The custom layout widgets: the particle widget read from a layout entry with and without its
// particle file, one particle system at a time, and the picture widget's label readers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/ui/LayoutReader.h"
#include "support/EngineFixture.h"
#include "ui/CustomParticleWidget.h"

namespace {

// Builds widgets from JSON layout text and checks what the custom readers made of them. Each test
// gets its own temporary resource folder with two copies of this particle file, and the types are
// registered in the shared LayoutReader before anything is loaded. The particle tests follow a
// widget from an entry without a file, through loading and replacement, to a failed load. The
// picture test registers one class name twice with different readers, so the order of registering
// and loading decides which reader is exercised.
const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>duration</key><real>0.5</real>
  <key>maxParticles</key><integer>10</integer>
  <key>particleLifespan</key><real>0.2</real>
  <key>particleLifespanVariance</key><real>0</real>
</dict></plist>)";

class CustomWidgetTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // mkdtemp() writes the final name over the X characters in place, so this has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/hc_ui_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        // The trailing slash is part of dir_ because write() joins paths by plain concatenation.
        dir_ = std::string(tmpl) + "/";
        write("publish/fx/star.plist", kPlist);
        write("publish/fx/rain.plist", kPlist);
        eng::FileUtils::getInstance().resetForTest();
        eng::FileUtils::getInstance().setResourceRoot(dir_);
        registerCustomWidgets();
    }
    void TearDown() override {
        // The reader is a singleton that outlives the test, so types left registered would leak
        // into later tests. CustomImageView is included because the picture test registers it
        // itself.
        eng::ui::LayoutReader::getInstance()->unregisterType("CustomParticleWidget");
        eng::ui::LayoutReader::getInstance()->unregisterType("CustomImageView");
        eng::FileUtils::getInstance().resetForTest();
        EngineFixture::TearDown();
        // The error_code overload keeps a failed removal from throwing out of TearDown().
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void write(const std::string& relative, const std::string& text) {
        // An ofstream does not create folders, so they come first. The temporary stream on the
        // next line closes at the end of its statement, which leaves the file complete for the
        // next load.
        std::filesystem::create_directories(std::filesystem::path(dir_ + relative).parent_path());
        std::ofstream(dir_ + relative) << text;
    }
    eng::ui::Widget* load(const std::string& json) {
        return eng::ui::LayoutReader::getInstance()->widgetFromJsonText(json);
    }
    std::string dir_;
};

TEST_F(CustomWidgetTest, AParticleEntryWithoutItsFileGivesAnEmptyWidgetThatIgnoresPlayAndStop) {
    eng::ui::Widget* root = load(R"({"root":{"class":"Layout","children":[
        {"class":"CustomParticleWidget","name":"fx"}]}})");
    ASSERT_NE(root, nullptr);
    auto* fx = dynamic_cast<CustomParticleWidget*>(root->getChildByName("fx"));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getParticleSystem(), nullptr);
    // The particle system is held as a protected child, apart from the ordinary children, so both
    // lists of evidence must agree that none was made.
    EXPECT_TRUE(fx->getProtectedChildren().empty());
    fx->playParticle();
    fx->stopParticle();
    EXPECT_EQ(fx->getParticlePlist(), "");
}

TEST_F(CustomWidgetTest, TheReaderLoadsThePublishFileAndASecondFileReplacesTheFirstSystem) {
    eng::ui::Widget* root = load(R"({"root":{"class":"Layout","children":[
        {"class":"CustomParticleWidget","name":"fx","zOrder":3,"options":{"PlistFile":"fx/star.plist"}}]}})");
    ASSERT_NE(root, nullptr);
    auto* fx = dynamic_cast<CustomParticleWidget*>(root->getChildByName("fx"));
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->getParticleSystem(), nullptr);
    // The entry says fx/star.plist and the reader puts publish/ in front. Searching for the path
    // tolerates a longer prefix, whereas the setter below keeps exactly the path it was given.
    EXPECT_NE(fx->getParticlePlist().find("publish/fx/star.plist"), std::string::npos);
    EXPECT_EQ(fx->getParticleSystem()->getTotalParticles(), 10);
    // A position other than the origin, so that the later (0, 0) proves the second system is new
    // and inherits nothing from the first.
    fx->setParticlePosition(eng::Vec2(5, 6));
    EXPECT_EQ(fx->getParticleSystem()->getPosition(), eng::Vec2(5, 6));

    fx->setParticlePlist("publish/fx/rain.plist");
    EXPECT_EQ(fx->getProtectedChildren().size(), 1u);
    EXPECT_EQ(fx->getParticlePlist(), "publish/fx/rain.plist");
    EXPECT_EQ(fx->getParticleSystem()->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(fx->getParticleSystem()->getLocalZOrder(), fx->getLocalZOrder() + 1);
    fx->stopParticle();
    EXPECT_FALSE(fx->getParticleSystem()->isActive());
    fx->playParticle();
    EXPECT_TRUE(fx->getParticleSystem()->isActive());

    // Removing the children keeps the particle system.
    fx->addChild(eng::Node::create());
    fx->removeAllChildren();
    EXPECT_EQ(fx->getChildrenCount(), 0u);
    EXPECT_NE(fx->getParticleSystem(), nullptr);
    // A file that does not load leaves no system.
    fx->setParticlePlist("publish/fx/none.plist");
    EXPECT_EQ(fx->getParticleSystem(), nullptr);
    EXPECT_TRUE(fx->getProtectedChildren().empty());
}

TEST_F(CustomWidgetTest, PictureWidgetTextFromEitherReader) {
    auto* reader = eng::ui::LayoutReader::getInstance();
    // This reader takes the label from StringTest. Registering the same class name again further
    // down swaps in CustomReader, which takes it from text.
    reader->registerTypeAndCallBack("CustomImageView", &CustomImageView::createInstance,
                                    CustomImageViewReader::getInstance());
    eng::ui::Widget* root = load(R"({"root":{"class":"CustomImageView","options":{"StringTest":"你好"}}})");
    auto* view = dynamic_cast<CustomImageView*>(root);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getText(), "你好");
    EXPECT_EQ(view->getLabel()->getLocalZOrder(), view->getLocalZOrder() + 1);

    reader->registerTypeAndCallBack("CustomImageView", &CustomImageView::createInstance,
                                    CustomReader::getInstance());
    // A value that is not a string, an empty string and a missing key must all end as an empty
    // label; false must not turn into the word "false".
    struct Case {
        const char* options;
        const char* text;
    } cases[] = {
        {R"({"text":"金币"})", "金币"}, {R"({"text":false})", ""}, {R"({"text":""})", ""}, {"{}", ""}};
    for (const auto& c : cases) {
        auto* v = dynamic_cast<CustomImageView*>(
            load(std::string(R"({"root":{"class":"CustomImageView","options":)") + c.options + "}}"));
        ASSERT_NE(v, nullptr) << c.options;
        EXPECT_EQ(v->getText(), c.text) << c.options;
    }
    // The generic reader serves only its own class name.
    CustomImageView* other = CustomImageView::create();
    rapidjson::Document doc;
    doc.Parse(R"({"text":"x"})");
    // Calling the reader directly bypasses the lookup by class name. The document does hold a
    // text, "x", so an empty label shows that the name alone made the reader decline.
    CustomReader::getInstance()->setProperties("SomethingElse", other, doc);
    EXPECT_EQ(other->getText(), "");
}

}  // namespace
