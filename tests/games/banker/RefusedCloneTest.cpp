// The betting rooms' copies of template widgets when the template is of a class that cannot be
// cloned: the strip, list or page simply lacks that copy (no child added, nothing half-built shown),
// the other items stay, the refusal is logged with the template's name, and the room runs on.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "games/banker/BigWheelScene.h"
#include "games/banker/CarScene.h"
#include "games/banker/HBullFightScene.h"
#include "games/banker/RecordStrip.h"
#include "games/banker/SlotScene.h"
#include "support/RefusedClones.h"
#include "ui/NodeHelper.h"

namespace {

using eng::test::RefusedClones;

// The table test below runs one caller of widget copies per row. It refuses clones by template
// name, lets the row's function build its own strip or room, and compares the Seen that comes back
// with the row's expected pair. The refusal is set before the room is created, because several
// rooms make their copies while they start up. The refusal log is checked after the run, and the
// director is reset so that the next row starts on its own.
class RefusedCloneTest : public bankertest::RoomFixture {
protected:
    // What a caller left after its copies: the copies of the refused template found where they go,
    // and the other items still there.
    struct Seen {
        // Both counts start at -1, a value no row expects. A row that gives up early, for instance
        // because its room was not created, returns a plain Seen and fails instead of passing as
        // "no copies".
        int refusedCopies = -1;
        int others = -1;
        bool operator==(const Seen&) const = default;
    };

    // A strip of three cells with a template for code 51 and one for code 52 that cannot be cloned.
    static eng::ui::Layout* makeStrip() {
        auto* strip = eng::ui::Layout::create();
        auto* bg = eng::ui::Layout::create();
        bg->setName("Panel_gridsbg");
        for (int i = 0; i < 3; ++i) {
            auto* cell = eng::ui::Layout::create();
            // The tag is the cell's index from the left, so the three cells stand at x 0, 50 and
            // 100 with tags 0, 1 and 2.
            cell->setTag(i);
            cell->setContentSize(eng::Size(40, 40));
            cell->setPosition(eng::Vec2(50.f * static_cast<float>(i), 0));
            bg->addChild(cell);
        }
        auto* grids = eng::ui::Layout::create();
        grids->setName("Panel_grids");
        auto* defs = eng::ui::Layout::create();
        defs->setName("Panel_recorddef");
        eng::ui::Layout* plain = eng::ui::Layout::create();
        // The tag is what ties a template to a result code. The name serves the refusal, which
        // picks its template by name and logs it.
        plain->setTag(51);
        plain->setName("Image_record51");
        eng::ui::Layout* refused = eng::test::UncloneableLayout::create();
        refused->setTag(52);
        refused->setName("Image_record52");
        defs->addChild(plain);
        defs->addChild(refused);
        for (eng::Node* n : std::initializer_list<eng::Node*>{bg, grids, defs}) strip->addChild(n);
        return strip;
    }
    // Counts direct children only, not deeper ones. A null parent gives 0, so on its own a 0 does
    // not prove that the panel was found.
    static int countNamed(eng::Node* parent, const std::string& name) {
        int n = 0;
        if (parent)
            for (eng::Node* c : parent->getChildren()) n += c->getName() == name ? 1 : 0;
        return n;
    }
    static eng::Node* child(eng::Node* root, const char* name) {
        return NodeHelper::GetChildByNameRecursion(root, name);
    }
};

TEST_F(RefusedCloneTest, ACallerWhoseTemplateCannotBeClonedLacksThatCopyAndKeepsTheRest) {
    struct Row {
        const char* caller;
        const char* refusedName;  // the template that cannot be cloned, as the log line names it
        std::function<Seen(RefusedClones&)> run;
        Seen expected;
    } rows[] = {
        {"record strip filled from the round data",
         "Image_record52",
         [](RefusedClones&) {
             eng::Scene* host = runScene();
             auto* strip = makeStrip();
             host->addChild(strip);
             banker::RecordStrip record;
             record.bind(strip, host);
             // The refused code stands on both sides of the good one. Cell 1 must still hold 51
             // while cells 0 and 2 read -1, which shows that a missing copy leaves its own cell
             // empty and does not shift its neighbours.
             const unsigned char codes[] = {52, 51, 52};
             record.setRecord(codes, 3);
             record.fill();
             runFrames(2);
             EXPECT_EQ(record.iconCode(0), -1);
             EXPECT_EQ(record.iconCode(1), 51);
             EXPECT_EQ(record.iconCode(2), -1);
             eng::Node* grids = child(strip, "Panel_grids");
             // Copies are looked for under the bare code as their name, not under the template's
             // name. The single icon left is the 51, hence {0, 1}.
             return Seen{countNamed(grids, "52"), record.icons()};
         },
         {0, 1}},
        {"record strip taking a new result",
         "Image_record52",
         [](RefusedClones&) {
             eng::Scene* host = runScene();
             auto* strip = makeStrip();
             host->addChild(strip);
             banker::RecordStrip record;
             record.bind(strip, host);
             const unsigned char codes[] = {51};
             record.setRecord(codes, 1);
             record.fill();
             // Taken before the push, so that a flying icon added to the scene would show up as a
             // larger count.
             const size_t hostChildren = host->getChildrenCount();
             record.push(eng::Vec2(300, 300), 1.f, 52);
             // Nothing flies over the scene; the shown icon still moves on.
             EXPECT_EQ(host->getChildrenCount(), hostChildren);
             // The frames let the move finish before the cells are read: the 51 goes from cell 0
             // to cell 1, and cell 0 stays empty where the refused 52 would have landed.
             runFrames(60);
             EXPECT_EQ(record.iconCode(0), -1);
             EXPECT_EQ(record.iconCode(1), 51);
             eng::Node* grids = child(strip, "Panel_grids");
             // Both parents are searched, since a leftover copy could sit in the strip's grid or
             // still hang on the scene.
             return Seen{countNamed(grids, "52") + countNamed(host, "52"), record.icons()};
         },
         {0, 1}},
        {"fruit room record cells",
         "Panel_cell",
         [](RefusedClones&) {
             SlotScene* room = SlotScene::create();
             if (!room) return Seen{};
             director()->runWithScene(room);
             runFrames(10);
             eng::Node* grids = child(child(room->getLayoutRoot(), "Panel_bonusrecord"), "Panel_grids");
             // The template itself stays, without its five copies.
             return Seen{countNamed(grids, "Panel_cell") - 1,
                         grids ? static_cast<int>(grids->getChildrenCount()) : -1};
         },
         {0, 1}},
        {"big wheel room record cells",
         "Panel_cell",
         [](RefusedClones&) {
             BigWheelScene* room = BigWheelScene::create();
             if (!room) return Seen{};
             director()->runWithScene(room);
             runFrames(10);
             eng::Node* grids = child(child(room->getLayoutRoot(), "Panel_record"), "Panel_grid");
             return Seen{countNamed(grids, "Panel_cell") - 1,
                         grids ? static_cast<int>(grids->getChildrenCount()) : -1};
         },
         {0, 1}},
        {"big wheel room online pages",
         "Panel_page",
         [](RefusedClones&) {
             BigWheelScene* room = BigWheelScene::create();
             if (!room) return Seen{};
             director()->runWithScene(room);
             runFrames(2);
             auto* view = dynamic_cast<eng::ui::PageView*>(child(room->getLayoutRoot(), "PageView_player"));
             if (!view) return Seen{};
             // Value-initialised, so the fields not set below are zero.
             CSProto::CMD_SCENE_ONLINELIST_PAGESC page{};
             page.paging.page = 2;
             page.paging.pageCount = 2;
             page.players.count = 1;
             page.players.items[0].nickname.Assign("second");
             room->onOnlinePage(page);
             // The view should still hold a single page: 1 - 1 gives 0 refused copies and 1 page
             // kept. Had the second page been made, the result would be {1, 2}.
             runFrames(2);
             // The second page is not made; the first is still there.
             return Seen{static_cast<int>(view->getPages().size()) - 1,
                         static_cast<int>(view->getPages().size())};
         },
         {0, 1}},
        {"car room big-winner list",
         "Panel_defaultmode",
         [](RefusedClones& refused) {
             CarScene* room = CarScene::create();
             if (!room) return Seen{};
             director()->runWithScene(room);
             runFrames(2);
             std::vector<CSProto::OneRankData> rows(6);
             for (size_t i = 0; i < rows.size(); ++i) {
                 rows[i].position = static_cast<int16_t>(i + 1);
                 rows[i].firstValue = 5000;
             }
             room->updateWinnerList(rows.data(), 6);
             auto items = [room](const char* list) {
                 return static_cast<int>(child(room->find(list), "Panel_itemlist")->getChildrenCount());
             };
             // Read before the second update, which fills the same two lists. The six rows are
             // shared between them, so only the sum is compared.
             const int refusedCopies = items("Panel_list1") + items("Panel_list2");
             // The list's count and paging still follow the rows; once the template can be copied
             // again the list fills.
             EXPECT_EQ(room->winnerCount(), 6);
             EXPECT_TRUE(room->find("Button_winnerrolright")->isVisible());
             // An empty predicate lifts the refusal. The line logged by the first update must
             // outlast this, as the loop looks for it after the run.
             refused.refuse(nullptr);
             room->updateWinnerList(rows.data(), 6);
             // Here the second value is the number of items after the refill, 6, and not what was
             // left beside the refused copies.
             return Seen{refusedCopies, items("Panel_list1") + items("Panel_list2")};
         },
         {0, 6}},
        {"bull fight rank list",
         "Panel_default",
         [](RefusedClones& refused) {
             // The loop has already set the refusal, so it is lifted while the room is built and
             // run for two frames, then set again. That way the rank update is the step under
             // test.
             refused.refuse(nullptr);
             HBullFightScene* room = HBullFightScene::create();
             if (!room) return Seen{};
             director()->runWithScene(room);
             runFrames(2);
             refused.refuse([](const eng::ui::Widget& w) { return w.getName() == "Panel_default"; });
             std::vector<CSProto::OneRankData> rows(3);
             for (size_t i = 0; i < rows.size(); ++i) rows[i].position = static_cast<int16_t>(i + 1);
             room->updateRank(rows.data(), 3);
             auto* list = dynamic_cast<eng::ui::ListView*>(child(room, "ListView_rank"));
             // The second value only tells that the list was found. Without it the row returns
             // {-1, 0} and cannot match.
             return Seen{list ? static_cast<int>(list->getItems().size()) : -1, list ? 1 : 0};
         },
         {0, 1}},
        {"bull fight chat record",
         "Panel_recordef",
         [](RefusedClones&) {
             HBullFightScene* room = HBullFightScene::create();
             if (!room) return Seen{};
             director()->runWithScene(room);
             runFrames(2);
             CSProto::CMD_CHATSC line{};
             line.channel = 2;
             line.name.Assign("someone");
             line.text.Assign("hello");
             room->receiveChatMsg(line);
             runFrames(10);
             // Only the record size is measured. The 1 is fixed, and reaching it means the room
             // came through the ten frames after the message.
             return Seen{room->recordSize(), 1};
         },
         {0, 1}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.caller);
        const std::string name = r.refusedName;
        // Made anew for each row and alive until the end of the loop body, so it also covers the
        // director's reset. The predicate holds its own copy of the name.
        RefusedClones refused([name](const eng::ui::Widget& w) { return w.getName() == name; });
        trace.clear();
        EXPECT_EQ(r.run(refused), r.expected);
        // Without this check, a row whose caller never tried to copy the template would also count
        // 0 copies and pass.
        EXPECT_TRUE(refused.named(r.refusedName))
            << (refused.lines().empty() ? "no log line" : refused.lines()[0]);
        // Done inside the loop because the fixture's own teardown comes only after the last row,
        // and a room left running would carry over into the next one.
        eng::Director::getInstance()->reset();
    }
}

}  // namespace
