// Dialogs register server-message observers with themselves as target and never drop them: the
// dialog base drops them when the dialog is destroyed, through the hooks the dispatcher lends the
// UI toolkit.
#include <gtest/gtest.h>

#include "engine/Ref.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "support/EngineFixture.h"
#include "ui/MsgBoxUI.h"
#include "ui/UIBase.h"
#include "ui/UiLink.h"

namespace {

class Dialog : public UIBase {
public:
    bool init() override { return eng::ui::Layout::init(); }
};

class DialogObserversTest : public eng::test::EngineFixture {};

TEST_F(DialogObserversTest, ADestroyedDialogLeavesNoObserverBehind) {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    const size_t before = dispatcher->getObserverCount();
    MsgDispatcher::Callback onWarp = [](const KConnectProto::packs&, const CSProto::packs&) {};
    {
        eng::RefPtr<Dialog> dialog(eng::createRef<Dialog>());
        ASSERT_TRUE(dialog);
        dispatcher->addObserver(dialog.get(), &onWarp, 96, 204);
        dispatcher->addObserver(dialog.get(), &onWarp, 96, 101);
        EXPECT_EQ(dispatcher->getObserverCount(), before + 2);
        runFrames(1);  // the pool lets go; the RefPtr still holds it
        EXPECT_EQ(dispatcher->getObserverCount(), before + 2);
    }
    EXPECT_EQ(dispatcher->getObserverCount(), before);
}

TEST_F(DialogObserversTest, TheRoomChooserListensForErrorsUntilItGoes) {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    const size_t before = dispatcher->getObserverCount();
    ASSERT_TRUE(UiLink::get().addObserver);
    {
        eng::RefPtr<MsgBoxUI> chooser(MsgBoxUI::createSceneSelect(1));
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->getTag(), MsgBoxUI::kSceneSelectTag);
        EXPECT_EQ(dispatcher->getObserverCount(), before + 1);
        runFrames(1);
    }
    EXPECT_EQ(dispatcher->getObserverCount(), before);
}

}  // namespace
