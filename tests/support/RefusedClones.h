// Widgets that cannot be cloned, for the tests of the code that copies a template widget: a
// widget class of the project that makes no clone instance of its own (the engine refuses to clone
// it, with a log line), and a layout-file hook that lets a test make chosen entries of a layout
// read from a file refuse in the same way.
//
//   eng::test::RefusedClones refused([](const eng::ui::Widget& w) { return w.getName() == "Panel_cell"; });
//   SlotScene* room = SlotScene::create();   // its "Panel_cell" cannot be copied
//   EXPECT_TRUE(refused.named("Panel_cell"));
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/ui/Layout.h"

namespace eng::test {

// A layout class of the project that gives no clone instance: every clone of it is refused.
class UncloneableLayout : public eng::ui::Layout {
public:
    static UncloneableLayout* create();
    std::string getDescription() const override { return "UncloneableLayout"; }
};

// While it lives: every "Layout" entry of a layout file read is made as a layout that, when the
// predicate picks it at the time it is cloned, makes no clone instance of its own (as a class
// without one) and is refused; the others copy as layouts do. The engine's log lines are kept.
class RefusedClones {
public:
    using Predicate = std::function<bool(const eng::ui::Widget&)>;
    explicit RefusedClones(Predicate refuses = nullptr);
    ~RefusedClones();
    RefusedClones(const RefusedClones&) = delete;
    RefusedClones& operator=(const RefusedClones&) = delete;

    // Changes which widgets refuse from now on (null: none).
    void refuse(Predicate refuses);
    // The engine's refusals since the start, and whether one names the widget.
    const std::vector<std::string>& lines() const { return m_lines; }
    bool named(const std::string& name) const;

private:
    std::vector<std::string> m_lines;
    eng::LogSink m_before;
};

}  // namespace eng::test
