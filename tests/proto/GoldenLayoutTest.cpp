// Compares the layout printer's output for every registered class with the hand-written golden
// files in tests/proto/golden/, and the union bindings with Commands.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "proto/Layout.h"

namespace {

namespace fs = std::filesystem;

// Golden text files are read into a map from class name to trimmed field lines, which is compared
// with the registered layouts in both directions, so neither side can have a class the other
// lacks. Commands.txt has another format and is compared separately, as a list of union, id and
// class. Differences are gathered as text and reported together at the end of a test, so one run
// shows them all.
const fs::path kGoldenDir = fs::path(HC_SOURCE_DIR) / "tests/proto/golden";

std::string Trim(const std::string& s) {
    // Removing '\r' lets files with Windows line ends compare equal: "  i32\r" becomes "i32".
    const auto b = s.find_first_not_of(" \t\r");
    // A blank line has no first character to keep, and substr would throw if given npos as its
    // start.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Expects a trimmed line, since an indented '#' is not recognised. A '#' later in a line does not
// start a comment.
bool Skipped(const std::string& t) {
    return t.empty() || t[0] == '#';
}

struct GoldenClass {
    std::string file;
    std::vector<std::string> lines;  // field lines, trimmed
};

// Every class block of every golden file but Commands.txt.
std::map<std::string, GoldenClass> ReadGoldenClasses(std::vector<std::string>& problems) {
    std::map<std::string, GoldenClass> out;
    for (const auto& entry : fs::directory_iterator(kGoldenDir)) {
        if (entry.path().extension() != ".txt" || entry.path().filename() == "Commands.txt") continue;
        std::ifstream in(entry.path());
        std::string line;
        // Reset for each file, so a block cannot continue into the next one. The pointer stays
        // valid as classes are added because std::map does not move its elements.
        GoldenClass* cur = nullptr;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            const std::string t = Trim(line);
            if (Skipped(t)) continue;
            const std::string where = entry.path().filename().string() + ":" + std::to_string(n);
            // True only when the line starts with "class "; the name begins after those six
            // characters.
            if (t.rfind("class ", 0) == 0) {
                const std::string name = Trim(t.substr(6));
                if (out.count(name)) problems.push_back(where + ": class " + name + " defined twice");
                cur = &out[name];
                cur->file = entry.path().filename().string();
                // A class defined twice reuses its map entry, so without this the second block's
                // fields would be appended to the first's.
                cur->lines.clear();
            } else if (cur == nullptr) {
                problems.push_back(where + ": field line outside a class block");
            } else {
                cur->lines.push_back(t);
            }
        }
    }
    return out;
}

TEST(GoldenLayoutTest, EveryRegisteredClassMatchesItsGoldenBlock) {
    std::vector<std::string> problems;
    const auto golden = ReadGoldenClasses(problems);
    std::set<std::string> seen;
    for (const auto& cls : CSProto::RegisteredLayouts()) {
        // The second registration is reported and skipped, so its fields are not compared again.
        if (!seen.insert(cls.name).second) {
            problems.push_back("class " + cls.name + " is registered twice");
            continue;
        }
        const auto it = golden.find(cls.name);
        if (it == golden.end()) {
            problems.push_back("class " + cls.name + " is registered but has no golden block");
            continue;
        }
        // The first printed line is the class header, so it must exist and is left out; the golden
        // side holds field lines only.
        const std::vector<std::string> printed(cls.lines.begin() + 1, cls.lines.end());
        const auto& want = it->second.lines;
        for (std::size_t i = 0; i < std::max(printed.size(), want.size()); ++i) {
            const std::string got = i < printed.size() ? Trim(printed[i]) : "<none>";
            const std::string exp = i < want.size() ? want[i] : "<none>";
            if (got != exp) {
                problems.push_back("class " + cls.name + " (" + it->second.file + ") field line " +
                                   std::to_string(i + 1) + ": printed \"" + got + "\", golden \"" + exp +
                                   "\"");
            }
        }
    }
    // The loop above starts from the registered classes and cannot notice a golden block without
    // one.
    for (const auto& [name, g] : golden)
        if (!seen.count(name))
            problems.push_back("class " + name + " (" + g.file +
                               ") has a golden block but is not registered");
    std::ostringstream all;
    for (const auto& p : problems) all << p << "\n";
    EXPECT_TRUE(problems.empty()) << all.str();
}

TEST(GoldenLayoutTest, UnionBindingsMatchCommandsFile) {
    std::ifstream in(kGoldenDir / "Commands.txt");
    // Stops here, since a file that did not open would otherwise make every binding look extra.
    ASSERT_TRUE(in) << "Commands.txt missing";
    std::vector<std::string> want;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (!Skipped(t)) want.push_back(t);
    }
    std::vector<std::string> got;
    for (const auto& b : CSProto::Bindings())
        got.push_back(b.unionName + " " + std::to_string(b.id) + " " + b.className);
    std::vector<std::string> a = got, b = want;
    // set_difference needs both lists sorted, which also makes the order of lines in the file
    // irrelevant. Repeats still count: a binding made twice but listed once is reported as extra.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> missing, extra;
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(missing));
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(extra));
    std::string msg;
    for (const auto& m : missing) msg += "in Commands.txt, not bound: " + m + "\n";
    for (const auto& e : extra) msg += "bound, not in Commands.txt: " + e + "\n";
    EXPECT_TRUE(missing.empty() && extra.empty()) << msg;
}

// The layout comparison covers registered classes only, so a bound class that was never registered
// would escape it. The gateway's bindings are included here, though they are not compared with
// Commands.txt.
TEST(GoldenLayoutTest, EveryBoundClassIsRegistered) {
    std::set<std::string> names;
    for (const auto& c : CSProto::RegisteredLayouts()) names.insert(c.name);
    for (const auto& b : CSProto::Bindings()) EXPECT_TRUE(names.count(b.className)) << b.className;
    for (const auto& b : CSProto::GatewayBindings()) EXPECT_TRUE(names.count(b.className)) << b.className;
}

// Fixes the printed form itself: a header line, two spaces before each field and a condition after
// the field it controls. An unknown class gives an empty string.
TEST(GoldenLayoutTest, DescribeLayoutPrintsTheGoldenForm) {
    EXPECT_EQ(CSProto::DescribeLayout("OBJ_ENTERVIEW"),
              "class OBJ_ENTERVIEW\n  i32\n  i8\n  ENTERVIEW_PLAYER if 2==2\n");
    EXPECT_EQ(CSProto::DescribeLayout("NoSuchClass"), "");
}

}  // namespace
