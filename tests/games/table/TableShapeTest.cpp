// The shape the table games share: observers registered for the scene or for a target of the game
// (which removes its own), all gone with the scene; and the games' trace lines going to one sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/table/TableGameScene.h"
#include "net/MsgDispatcher.h"
#include "support/EngineFixture.h"

namespace {

class ShapeScene : public TableGameScene {
public:
    static ShapeScene* make() {
        auto* s = new ShapeScene();
        s->init();
        s->autorelease();
        return s;
    }
    using TableGameScene::hasTraceSink;
    using TableGameScene::observe;
    using TableGameScene::trace;
};

class TableShapeTest : public eng::test::EngineFixture {
protected:
    void TearDown() override {
        TableGameScene::setTraceSink(nullptr);
        MsgDispatcher::getInstance()->resetForTest();
        EngineFixture::TearDown();
    }
};

TEST_F(TableShapeTest, ATargetRemovesItsOwnObserversAndTheSceneTakesTheRestWithIt) {
    MsgDispatcher* d = MsgDispatcher::getInstance();
    d->resetForTest();
    int handler = 0, processor = 0;
    {
        eng::RefPtr<ShapeScene> scene(ShapeScene::make());
        auto none = [](const KConnectProto::packs&, const CSProto::packs&) {};
        scene->observe(1501, none);
        scene->observe(2001, none, &handler);
        scene->observe(2002, none, &handler);
        scene->observe(904, none, &processor);
        EXPECT_EQ(d->getObserverCount(), 4u);
        d->deleteAllObserverByTarget(&handler);  // the handler went
        EXPECT_EQ(d->getObserverCount(), 2u);
        d->deleteAllObserverByTarget(scene.get());
        EXPECT_EQ(d->getObserverCount(), 1u);  // the processor's stays while the scene lives
    }
    runFrames(1);  // the scene's last reference goes with the frame's release pool
    EXPECT_EQ(d->getObserverCount(), 0u);
}

TEST_F(TableShapeTest, TraceLinesGoToTheSinkWhenOneIsSet) {
    eng::RefPtr<ShapeScene> scene(ShapeScene::make());
    EXPECT_FALSE(ShapeScene::hasTraceSink());
    ShapeScene::trace("nobody hears this");
    std::vector<std::string> lines;
    TableGameScene::setTraceSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(ShapeScene::hasTraceSink());
    ShapeScene::trace("won | a +100");
    EXPECT_EQ(lines, (std::vector<std::string>{"won | a +100"}));
}

}  // namespace
