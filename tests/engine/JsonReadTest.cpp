// JSON from outside the code is parsed within a size and nesting bound, and the engine's readers of
// resource files refuse a file past it as one that does not parse, whatever its depth.
#include "engine/JsonRead.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Armature.h"
#include "engine/Timeline.h"
#include "engine/ui/LayoutReader.h"
#include "support/EngineFixture.h"

namespace {

std::string arrays(size_t levels, const std::string& inner = "1") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

std::string objects(size_t levels) {
    std::string text;
    for (size_t i = 0; i < levels; ++i) text += "{\"a\":";
    return text + "1" + std::string(levels, '}');
}

TEST(JsonRead, TextsAreParsedWithinTheirSizeAndNestingBound) {
    const eng::json::Bounds bounds{64, 3};
    struct Case {
        const char* what;
        std::string text;
        const char* why;  // nullptr = parsed
    };
    const Case cases[] = {
        {"an object", R"({"a":"1","b":[2]})", nullptr},
        {"arrays at the bound", arrays(3), nullptr},
        {"arrays past the bound", arrays(4), "nested too deep"},
        {"objects at the bound", objects(3), nullptr},
        {"objects past the bound", objects(4), "nested too deep"},
        {"brackets inside a string do not count", R"({"a":"[[[[[[{{{{\"]]"})", nullptr},
        {"at the size bound", "\"" + std::string(62, 'x') + "\"", nullptr},
        {"past the size bound", "\"" + std::string(63, 'x') + "\"", "too large"},
        {"300,000 levels", arrays(300000), "too large"},
        {"no JSON", "{\"a\":", "no JSON"},
        {"empty", "", "no JSON"},
        {"closing brackets first", "]]]]]{}", "no JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rapidjson::Document doc;
        const char* why = "unset";
        EXPECT_EQ(eng::json::parse(doc, c.text, bounds, &why), c.why == nullptr);
        if (c.why) {
            EXPECT_STREQ(why, c.why);
            EXPECT_TRUE(doc.IsNull());
        } else {
            EXPECT_EQ(why, nullptr);
        }
    }
    // Deep texts within the size bound are judged before any parse, at any depth.
    rapidjson::Document doc;
    const char* why = nullptr;
    EXPECT_FALSE(eng::json::parse(doc, arrays(300000), eng::json::kFileBounds, &why));
    EXPECT_STREQ(why, "nested too deep");
    EXPECT_TRUE(eng::json::parse(doc, arrays(eng::json::kFileBounds.maxDepth), eng::json::kFileBounds));
}

class JsonReadersTest : public eng::test::EngineFixture {};

// A layout, timeline or armature file nested 300,000 levels (600 KB) is refused like a broken one.
TEST_F(JsonReadersTest, ResourceFilesNestedPastTheBoundAreRefused) {
    const std::string deep = arrays(300000);
    const std::string layout = R"({"root":{"classname":"Layout","name":"r","children":)" + deep + "}}";
    const std::string timeline = R"({"animations":)" + deep + "}";
    const std::string armature = R"({"name":"deep","movements":)" + deep + "}";
    EXPECT_EQ(eng::ui::LayoutReader::getInstance()->widgetFromJsonText(layout, "Deep.csb"), nullptr);
    EXPECT_FALSE(eng::TimelineManager::getInstance()->loadFromJson("Deep.csb", timeline));
    EXPECT_FALSE(eng::ArmatureDataManager::getInstance()->addArmatureFromJson("deep.csb", armature));
    EXPECT_EQ(eng::ArmatureDataManager::getInstance()->getArmatureData("deep"), nullptr);
    // The same files at a depth a layout may have are read.
    const std::string shallow = arrays(100);
    EXPECT_TRUE(eng::TimelineManager::getInstance()->loadFromJson("Shallow.csb",
                                                                  R"({"animations":)" + shallow + "}"));
    EXPECT_TRUE(eng::ArmatureDataManager::getInstance()->addArmatureFromJson(
        "shallow.csb", R"({"name":"shallow","movements":)" + shallow + "}"));
}

}  // namespace
