// Layout loading (pay-type variant, extensions, placeholder armatures) and the per-screen override
// files: filters, widget paths, every attribute of the table, colours in each notation, the INI
// form before the CSV form, text-table section names and sections that include one another.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/IniReader.h"
#include "engine/Armature.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace {

using eng::ui::Widget;

// Loads small screens through NodeHelper, with override files beside them, and checks the node
// trees that come out. The fixture writes this screen before each test, and a test adds its
// override files, pay type or switches before it loads, since overrides are applied during
// loading. Every load builds a new tree, so cases in a loop do not build on each other's changes.
// Label_title occurs under both panels, which lets the tests tell a search through the whole tree
// from a path through a named panel.
const char* kScreen = R"({"root": {"class": "Layout", "name": "Panel_root", "size": [400, 300], "children": [
  {"class": "Layout", "name": "Panel_top", "position": [10, 20], "size": [200, 100], "children": [
    {"class": "Text", "name": "Label_title", "position": [50, 60], "options": {"text": "old"}},
    {"class": "ImageView", "name": "Image_icon", "position": [5, 5]}]},
  {"class": "Layout", "name": "Panel_bottom", "children": [
    {"class": "Text", "name": "Label_title", "position": [1, 2], "options": {"text": "bottom"}},
    {"class": "TextAtlas", "name": "Atlas_num", "options": {"text": "1", "charMap": "n.png", "itemWidth": 10, "itemHeight": 10}},
    {"class": "ListView", "name": "List_items"}]}]}})";

class LayoutOverridesTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        write("res/publish/Screen.csb", kScreen);
    }
    Widget* load(const char* file = "publish/Screen.csb") { return NodeHelper::CreateWidgetFromFile(file); }
    // The override file is matched to the layout by its base name, Screen. Each call overwrites
    // the previous lines, so only the given ones apply to the returned tree.
    Widget* loadWithCsv(const std::string& lines) {
        write("res/config/uiConfig/Screen.csv", lines);
        return load();
    }
    // Gives null when the path finds no node and also when the node is not a T. A slash steps from
    // parent to child, while a leading ".." finds a name at a deeper level, as in "..Image_icon".
    // Most callers use the result directly, so the path has to exist in the tree.
    template <class T = eng::Node>
    static T* at(eng::Node* root, const char* path) {
        return dynamic_cast<T*>(NodeHelper::GetChildByNameDesc(root, path));
    }
};

TEST_F(LayoutOverridesTest, ThePayTypeVariantIsLoadedWhenItExistsAndOtherExtensionsGiveNothing) {
    write("res/publish/Screen_5.csb", R"({"root": {"class": "Layout", "name": "Panel_five"}})");
    EXPECT_EQ(load()->getName(), "Panel_root");  // pay type 0: never the variant
    // With pay type 5 the loader prefers Screen_5.csb to the requested Screen.csb; with 4 there is
    // no such file and it falls back to the requested one.
    payType(5);
    EXPECT_EQ(load()->getName(), "Panel_five");
    payType(4);
    EXPECT_EQ(load()->getName(), "Panel_root");  // no "_4" file
    // The content is a valid layout and an override file for the name exists, so the null result
    // below depends on the extension alone. The same content under .json loads.
    write("res/publish/Screen.png", kScreen);
    write("res/config/uiConfig/Screen.csv", "-,-,-,Label_title,tag,7\n");
    EXPECT_EQ(load("publish/Screen.png"), nullptr);
    EXPECT_EQ(load("publish/Missing.csb"), nullptr);
    write("res/publish/Screen.json", kScreen);
    EXPECT_NE(load("publish/Screen.json"), nullptr);
}

TEST_F(LayoutOverridesTest, TheVariantTakesTheOverridesOfTheRequestedName) {
    payType(5);
    write("res/publish/Screen_5.csb", kScreen);
    // Both names have an override file with its own tag, so the tag tells which was read: 55 would
    // mean the variant's file, 11 the requested name's.
    write("res/config/uiConfig/Screen_5.csv", "-,-,-,Label_title,tag,55\n");
    Widget* root = loadWithCsv("-,-,-,Label_title,tag,11\n");
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(root, "Label_title")->getTag(), 11);
}

TEST_F(LayoutOverridesTest, FiltersMatchPayTypeChannelAndVersionTogether) {
    // Pay type 2, channel 7, app version 1.2.3 (code 10203).
    auto& host = platform::JavaHost::getInstance();
    // The channel and version come from the Java side, so the answers are set before the first
    // load. Both are strings there, although the filters compare the version as a number.
    host.setResult(platform::JavaHost::kDeviceManagerClass, "getChannelId", "()Ljava/lang/String;",
                   std::string("7"));
    host.setResult(platform::JavaHost::kDeviceManagerClass, "getAppVersion", "()Ljava/lang/String;",
                   std::string("1.2.3"));
    payType(2);
    struct Case {
        const char* pay;
        const char* channel;
        const char* version;
        bool applies;
    };
    // All three filters must pass. A dash accepts anything, "^" negates, "-" between numbers is a
    // range and ";" separates alternatives. With pay type 2 and code 10203, "1-3" with
    // "10000-20000" applies, but "1-3" with "100-200" fails on the version although the pay type
    // matches.
    for (const Case& c :
         {Case{"-", "-", "-", true}, Case{"^5", "-", "-", true}, Case{"^2", "-", "-", false},
          Case{"1-3", "-", "10000-20000", true}, Case{"1-3", "-", "100-200", false},
          Case{"2", "6;7", "-", true}, Case{"2", "8", "-", false}, Case{"3;4", "-", "-", false}}) {
        Widget* root = loadWithCsv(std::string(c.pay) + "," + c.channel + "," + c.version +
                                   ",Panel_top;Label_title,tag,99\n");
        // 99 appears nowhere in the layout, so it can only come from the override line.
        EXPECT_EQ(at(root, "Panel_top/Label_title")->getTag() == 99, c.applies)
            << c.pay << " " << c.channel << " " << c.version;
    }
}

TEST_F(LayoutOverridesTest, PathsResolveEachNameBelowThePreviousAndBadLinesAreSkipped) {
    // Lines take effect from top to bottom. The tag line finds the first Label_title and only the
    // last line renames it; the other way round, the tag would go to the label in Panel_bottom.
    // The comment, the blank line, the unknown panel, the line without a value and the unknown
    // attribute change nothing and do not stop the lines after them. A field beyond the value is
    // ignored.
    Widget* root = loadWithCsv(
        "# a comment\n"
        "\n"
        "-,-,-,Panel_bottom;Label_title,setstring,first\\nsecond\n"
        "-,-,-,Label_title,tag,3\n"
        "-,-,-,Panel_none;Label_title,tag,4\n"
        "-,-,-,Label_title,tag\n"
        "-,-,-,Label_title,unknown_attribute,1\n"
        "-,-,-,Label_title,name,Label_renamed,ignored field\n");
    // The file holds a backslash and the letter n, two characters, which the override turns into a
    // real line break.
    EXPECT_EQ(at<eng::ui::Text>(root, "Panel_bottom/Label_title")->getString(), "first\nsecond");
    EXPECT_EQ(at(root, "Panel_top/Label_renamed")->getTag(), 3);  // the first in depth-first order
    // -1 is the tag of a node that was never given one: a single name changes the first match
    // only, not every node of that name.
    EXPECT_EQ(at(root, "Panel_bottom/Label_title")->getTag(), -1);
}

TEST_F(LayoutOverridesTest, EachAttributeOfTheTable) {
    // The key has to be in the text table before the setstringbygametext case loads its screen.
    texts("title_key,\"来自文本表\"\n");
    struct Case {
        const char* line;
        std::function<bool(eng::Node*)> check;
    };
    // A dash in a pair keeps the loaded value, so "-:80" moves (50, 60) to (50, 80). A value with
    // the wrong number of parts is ignored, as "70" for pos or "30:1" for rotation. posadd differs
    // from pos: "5:-" adds nothing at all, not even to x. Fractions of an opacity are cut off, so
    // 128.7 gives 128.
    const Case cases[] = {
        {"Label_title,pos,-:80",
         [](eng::Node* r) { return at(r, "..Label_title")->getPosition() == eng::Vec2(50, 80); }},
        {"Label_title,pos,70:-",
         [](eng::Node* r) { return at(r, "..Label_title")->getPosition() == eng::Vec2(70, 60); }},
        {"Label_title,pos,70",
         [](eng::Node* r) { return at(r, "..Label_title")->getPosition() == eng::Vec2(50, 60); }},
        {"Label_title,posadd,5:-5",
         [](eng::Node* r) { return at(r, "..Label_title")->getPosition() == eng::Vec2(55, 55); }},
        {"Label_title,posadd,5:-",
         [](eng::Node* r) { return at(r, "..Label_title")->getPosition() == eng::Vec2(50, 60); }},
        {"Label_title,scale,2:-",
         [](eng::Node* r) {
             // Both axes are checked because the dash must leave y at its loaded scale of 1. In
             // the next case, "2" without a colon must not scale even x.
             auto* n = at(r, "..Label_title");
             return n->getScaleX() == 2 && n->getScaleY() == 1;
         }},
        {"Label_title,scale,2", [](eng::Node* r) { return at(r, "..Label_title")->getScaleX() == 1; }},
        {"Panel_top,size,-:40",
         [](eng::Node* r) { return at(r, "Panel_top")->getContentSize() == eng::Size(200, 40); }},
        {"Panel_top,sizeadd,10:20",
         [](eng::Node* r) { return at(r, "Panel_top")->getContentSize() == eng::Size(210, 120); }},
        {"Panel_top,rotation,30", [](eng::Node* r) { return at(r, "Panel_top")->getRotation() == 30; }},
        {"Panel_top,rotation,30:1", [](eng::Node* r) { return at(r, "Panel_top")->getRotation() == 0; }},
        {"Panel_top,zorder,5",
         [](eng::Node* r) { return r->getChildren().back()->getName() == "Panel_top"; }},
        {"Panel_top,setopacity,128.7", [](eng::Node* r) { return at(r, "Panel_top")->getOpacity() == 128; }},
        {"Panel_top,clipenable,1",
         [](eng::Node* r) { return at<eng::ui::Layout>(r, "Panel_top")->isClippingEnabled(); }},
        {"Label_title,touchEnable,1",
         [](eng::Node* r) { return at<Widget>(r, "..Label_title")->isTouchEnabled(); }},
        {"Label_title,postype,ABSOLUTE",
         [](eng::Node* r) {
             return at<Widget>(r, "..Label_title")->getPositionType() == Widget::PositionType::ABSOLUTE;
         }},
        {"Label_title,postype,PERCENT",
         [](eng::Node* r) {
             return at<Widget>(r, "..Label_title")->getPositionType() == Widget::PositionType::PERCENT;
         }},
        {"Label_title,pospercent,0.5:-",
         [](eng::Node* r) { return at<Widget>(r, "..Label_title")->getPositionPercent().x == 0.5f; }},
        {"Panel_top,setbgcolortype,SOLID",
         [](eng::Node* r) {
             return at<eng::ui::Layout>(r, "Panel_top")->getBackGroundColorType() ==
                    eng::ui::Layout::BackGroundColorType::SOLID;
         }},
        {"Panel_top,setbgcolor,0:0:255",
         [](eng::Node* r) {
             return at<eng::ui::Layout>(r, "Panel_top")->getBackGroundColor() == eng::Color3B(0, 0, 255);
         }},
        {"Image_icon,setimage,publish/x.png",
         [](eng::Node* r) {
             return at<eng::ui::ImageView>(r, "..Image_icon")->getFileName() == "publish/x.png";
         }},
        {"Panel_top,setimage,publish/bg.png",
         [](eng::Node* r) {
             // setimage depends on the type of the node: an ImageView changes its own picture, as
             // in the case before, and a Layout its background picture.
             return at<eng::ui::Layout>(r, "Panel_top")->getBackGroundImageFile() == "publish/bg.png";
         }},
        {"Atlas_num,setstring,123",
         [](eng::Node* r) { return at<eng::ui::TextAtlas>(r, "..Atlas_num")->getString() == "123"; }},
        {"Label_title,setstringbygametext,title_key",
         [](eng::Node* r) { return at<eng::ui::Text>(r, "..Label_title")->getString() == "来自文本表"; }},
        {"List_items,disablelistviewclippingitems,1",
         [](eng::Node* r) { return !at<eng::ui::ListView>(r, "..List_items")->isClippingItemsEnabled(); }},
        {"Panel_top,reorderchildren,1",
         [](eng::Node* r) { return at(r, "Panel_top")->getChildrenCount() == 2; }},
    };
    for (const Case& c : cases) {
        // The three dashes let the line pass every filter, so a failure points to the attribute
        // itself.
        Widget* root = loadWithCsv(std::string("-,-,-,") + c.line + "\n");
        EXPECT_TRUE(c.check(root)) << c.line;
    }
}

TEST_F(LayoutOverridesTest, ColoursInEachNotation) {
    struct Case {
        const char* value;
        eng::Color3B color;
    };
    // Hexadecimal needs the prefix, in either case: "ff0000" without it comes out black. A plain
    // number is the same value in decimal, with red in the highest byte: 255 x 65536 = 16711680.
    // Three parts with colons are red, green and blue.
    for (const Case& c :
         {Case{"0xFF0000", eng::Color3B(255, 0, 0)}, Case{"0Xff0000", eng::Color3B(255, 0, 0)},
          Case{"16711680", eng::Color3B(255, 0, 0)}, Case{"255:0:0", eng::Color3B(255, 0, 0)},
          Case{"ff0000", eng::Color3B(0, 0, 0)}, Case{"0x00FF00", eng::Color3B(0, 255, 0)},
          Case{"1:2:3", eng::Color3B(1, 2, 3)}}) {
        Widget* root = loadWithCsv(std::string("-,-,-,Panel_top,setcolor,") + c.value + "\n");
        EXPECT_EQ(at(root, "Panel_top")->getColor(), c.color) << c.value;
    }
}

TEST_F(LayoutOverridesTest, VisibleHidesForGoodWhileVisibleSysOnlyClearsTheFlag) {
    Widget* root = loadWithCsv("-,-,-,Panel_top,visible,0\n-,-,-,Panel_bottom,visible_sys,0\n");
    eng::Node* top = at(root, "Panel_top");
    eng::Node* bottom = at(root, "Panel_bottom");
    top->setVisible(true);  // the screen's own code
    bottom->setVisible(true);
    // Hiding by "visible" outlasts a later setVisible(true), while "visible_sys" is undone by it.
    // Code that needs to know whether a node is really shown has to ask isShow(), since the flag
    // alone does not tell.
    EXPECT_FALSE(top->isShow());
    EXPECT_TRUE(bottom->isShow());
    // The label was not hidden itself. IsShow() also looks at the nodes above it, and Panel_top is
    // hidden.
    EXPECT_FALSE(NodeHelper::IsShow(NodeHelper::GetChildByNameRecursion(top, "Label_title")));
    Widget* again = loadWithCsv("-,-,-,Panel_top,visible,0\n-,-,-,Panel_top,visible,1\n");
    EXPECT_TRUE(at(again, "Panel_top")->isShow());  // a later line overrides an earlier one
}

TEST_F(LayoutOverridesTest, TheIniFormComesFirstAndNamesItsSectionsByTextOrInclusion) {
    texts("screen_section,\"from_text\"\n");
    // The CSV stays in place with a tag of its own, 1, so the result shows which form was used.
    write("res/config/uiConfig/Screen.csv", "-,-,-,Panel_top,tag,1\n");
    // [main] lists filters followed by section names. Entry 1 is empty and is passed over, entry 2
    // finds from_text through the text table while its second key has no text, and entry 3 asks
    // for pay type 9, which does not match. func0 names a further section to include; loop_a and
    // loop_b include each other, so loading must stop at a section it has already entered instead
    // of recursing for ever.
    write("res/config/uiConfig/Screen.ini",
          "[main]\ncount=4\n0=-,-,-,plain\n1=\n2=-,-,-,$gametextkey=screen_section,$gametextkey=missing_key\n"
          "3=9,-,-,never\n"
          "[plain]\ncount=2\n0=Panel_top,tag,2\n1=Panel_top,pos\nfuncCount=1\nfunc0=loop_a\n"
          "[loop_a]\ncount=1\n0=Panel_bottom,tag,3\nfuncCount=1\nfunc0=loop_b\n"
          "[loop_b]\ncount=1\n0=Panel_bottom;Label_title,tag,4\nfuncCount=1\nfunc0=loop_a\n"
          "[from_text]\ncount=1\n0=Image_icon,tag,5\n"
          "[never]\ncount=1\n0=Panel_top,tag,6\n");
    Widget* root = load();
    EXPECT_EQ(at(root, "Panel_top")->getTag(), 2);  // not the CSV's 1, not "never"'s 6
    EXPECT_EQ(at(root, "Panel_bottom")->getTag(), 3);
    // Reached through two inclusions: plain includes loop_a, which includes loop_b.
    EXPECT_EQ(at(root, "Panel_bottom/Label_title")->getTag(), 4);
    EXPECT_EQ(at(root, "..Image_icon")->getTag(), 5);

    // The switches are read at load time, so each config() call comes before its load(). With the
    // INI form off, the CSV's tag 1 appears although the INI file is still there; with both off
    // the tag stays at -1.
    config("enable_uiconfig_ini,0\nenable_uiconfig_cvs,1\n");
    EXPECT_EQ(at(load(), "Panel_top")->getTag(), 1);
    config("enable_uiconfig_ini,0\nenable_uiconfig_cvs,0\n");
    EXPECT_EQ(at(load(), "Panel_top")->getTag(), -1);
}

// A count beyond what the file can hold is cut to its lines, with one warning per count: a file
// saying count=2000000 costs no more than one saying what it holds.
TEST_F(LayoutOverridesTest, IniCountsAreCutToTheLinesOfTheFile) {
    // First the number of entries read, at counts that cost little even uncut: a missing cut fails
    // here within a second, before the file below would read two billion entries.
    const std::string small =
        "[main]\ncount=100000\n0=-,-,-,small\n[small]\ncount=100001\n0=Panel_top,tag,6\n";
    // The text has six lines, and the empty piece after the last line break counts as a seventh.
    // The limit is taken from the whole text, not from the section, so both sections give 7.
    ASSERT_EQ(IniReader::getCountByData("main", "count", small), 7);
    ASSERT_EQ(IniReader::getCountByData("small", "count", small), 7);
    // Clearing the log here leaves only the warnings of the load below to be counted.
    platform::JavaHost::getInstance().clearLog();
    write("res/config/uiConfig/Screen.ini", small);
    ASSERT_EQ(at(load(), "Panel_top")->getTag(), 6);
    std::vector<std::string> cuts;
    for (const auto& line : platform::JavaHost::getInstance().logLines())
        if (line.text.find("Screen.ini: count") != std::string::npos) cuts.push_back(line.text);
    // One warning for each section's count. The two counts differ by one so that each message can
    // be matched to its section.
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_NE(cuts[0].find("count 100000 in [main] above the 7 lines"), std::string::npos) << cuts[0];
    EXPECT_NE(cuts[1].find("count 100001 in [small] above the 7 lines"), std::string::npos) << cuts[1];
    platform::JavaHost::getInstance().clearLog();

    // Twelve lines plus the piece after the last line break give the limit of 13. [big] still
    // needs both of its entries and its included section to be handled, so cutting the count must
    // not drop real lines.
    write("res/config/uiConfig/Screen.ini",
          "[main]\ncount=2000000\n0=-,-,-,big\n"
          "[big]\ncount=1999999999\n0=Panel_top,tag,7\n1=Panel_bottom,tag,8\nfuncCount=2000000000\n"
          "func0=more\n"
          "[more]\ncount=-3\n0=Image_icon,tag,9\n");
    Widget* root = load();
    EXPECT_EQ(at(root, "Panel_top")->getTag(), 7);
    EXPECT_EQ(at(root, "Panel_bottom")->getTag(), 8);
    // [more] is included by [big], but a negative count reads no entries, so its line for
    // Image_icon is not applied.
    EXPECT_EQ(at(root, "..Image_icon")->getTag(), -1);
    std::vector<std::string> warnings;
    for (const auto& line : platform::JavaHost::getInstance().logLines())
        if (line.text.find("Screen.ini: count") != std::string::npos) warnings.push_back(line.text);
    // These are the counts of [main] and [big]. The cut of funcCount is not among the messages
    // matched here, and the negative count gives none; funcCount is checked directly at the end.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("count 2000000 in [main] above the 13 lines"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("count 1999999999 in [big]"), std::string::npos) << warnings[1];
    // Two lines and the piece after the last line break make 3, so the limit also holds for keys
    // other than count.
    EXPECT_EQ(IniReader::getCountByData("big", "funcCount", "[big]\nfuncCount=2000000000\n"), 3);
}

TEST_F(LayoutOverridesTest, PlaceholderPanelsBecomeTheirArmatures) {
    write("res/armatures/fire.csb",
          R"({"name": "fire", "movements": [{"name": "burn", "frames": 30, "loop": true}]})");
    // In an Armature_ panel, the child ending in .csb names the armature and gives its place, and
    // the child ending in .anim names the movement to play. Armature_half has no .anim child.
    write("res/publish/Anim.csb", R"({"root": {"class": "Layout", "name": "root", "children": [
      {"class": "Layout", "name": "Armature_fire", "children": [
        {"class": "Widget", "name": "fire.csb", "position": [12, 34], "anchor": [0.25, 0.75]},
        {"class": "Widget", "name": "burn.anim"}]},
      {"class": "Layout", "name": "Armature_half", "children": [{"class": "Widget", "name": "fire.csb"}]}]}})");
    Widget* root = NodeHelper::CreateWidgetFromFile("publish/Anim.csb");
    eng::Node* holder = at(root, "Armature_fire");
    // Both placeholders are gone and a single armature stands in for them, with the position and
    // anchor of the .csb child.
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    auto* armature = dynamic_cast<eng::Armature*>(holder->getChildren()[0]);
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getPosition(), eng::Vec2(12, 34));
    EXPECT_EQ(armature->getAnchorPoint(), eng::Vec2(0.25f, 0.75f));
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "burn");
    EXPECT_EQ(at(root, "Armature_half")->getChildrenCount(), 1u);  // no movement named: left alone
}

TEST_F(LayoutOverridesTest, TheShippedSampleOverridesApplyToTheShippedLayouts) {
    installShippedResources();
    // Without the recursive option this copies only the files directly inside the folder, not its
    // subfolders. The files are added without FileUtils knowing, so its cached entries are dropped
    // before the first load.
    std::filesystem::copy(std::string(HC_RES_DIR) + "/config/uiConfig", roots_.dir() + "res/config/uiConfig");
    eng::FileUtils::getInstance().purgeCachedEntries();
    Widget* box = NodeHelper::CreateWidgetFromFile("publish/MsgBoxUi_1_new.csb");
    ASSERT_NE(box, nullptr);
    // The expected values belong to the shipped layouts and override files, so editing those can
    // require a change here.
    EXPECT_EQ(at(box, "Panel_mask")->getOpacity(), 160);
    Widget* lock = NodeHelper::CreateWidgetFromFile("publish/LoadingUi.csb");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(at(lock, "Label_title")->getColor(), eng::Color3B(255, 255, 255));
}

}  // namespace
