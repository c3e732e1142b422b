// Opening a game whose resources are out of date: the hall fetches the game's MD5 list from the
// update server on loopback, shows the progress dialog from the first progress report, enters the
// game only after every file is in place and stores the version; a failed update shows the toast,
// enters nothing and keeps the files there were; an up-to-date game is entered at once.
#include <gtest/gtest.h>

#include "net/AssetsDownloader.h"

#include "LobbyFixture.h"
#include "engine/ui/Text.h"
#include "lobby/HallScene.h"
#include "ui/NodeHelper.h"
#include "ui/UpdateResUI.h"

namespace {

using peers::HttpFileAnswer;
using peers::TestHttpServer;

class GameResUpdateTest : public LobbyFixture {
protected:
    static constexpr int kScene = 301;  // a game entered by a warp

    void SetUp() override {
        LobbyFixture::SetUp();
        roots_.write("res/publish/UpdateResUi_1_new.csb", bundled("publish/UpdateResUi_1_new.csb"));
        roots_.write("res/config/Res4scene.csv", "301,shark,3\n");
        auto& files = eng::FileUtils::getInstance();
        files.setWritableSubFolder("10203_7");
        store_ = files.getWritablePath(true);
        ASSERT_TRUE(files.createDirectory(store_));
        ResManager::getInstance()->setResRootUrl(http_.url("/res/"));
        ResManager::getInstance()->reload();
    }
    void TearDown() override {
        // A finished download's worker releases it in one more step on the render thread.
        EXPECT_TRUE(pump([] { return AssetsDownloader::liveCount() == 0; }));
        if (dialog_) dialog_->release();
        LobbyFixture::TearDown();
    }

    HallScene* runHall() {
        HallScene* hall = HallScene::create();
        if (!hall) return nullptr;
        director()->runWithScene(hall);
        runFrames(1, 0.f);
        return hall;
    }
    void serveList(const std::vector<std::pair<std::string, std::string>>& files) {
        http_.setFile("/res/shark/MD5Code.txt.zip",
                      TestHttpServer::makeZip({{"MD5Code.txt", TestHttpServer::makeMd5List(files)}}));
    }
    // Keeps the hall's progress dialog (and records its steps) past its removal.
    UpdateResUI* holdDialog(HallScene* hall) {
        dialog_ = dynamic_cast<UpdateResUI*>(NodeHelper::GetChildByNameRecursion(hall, "Panel_uptUI"));
        if (!dialog_) return nullptr;
        dialog_->retain();
        dialog_->addEventCallback([this, hall](UIBase::Event e) {
            if (e != UIBase::kOpenRequested) return;
            openedWithSteps_.push_back(hall->getEnteredSteps().size());
        });
        return dialog_;
    }
    std::string label(const char* name) const {
        auto* text = NodeHelper::find<eng::ui::Text>(dialog_->getCurrentPanel(), name);
        return text ? text->getString() : "<none>";
    }
    std::string lastToast() {
        ToastUI* toast = ToastUI::getInstance();
        if (!toast->getQueue().empty()) return toast->getQueue().back().text;
        return toast->getShownText();
    }
    static eng::Node* runningDialog() {
        return NodeHelper::GetChildByNameRecursion(director()->getRunningScene(), "Panel_uptUI");
    }
    std::string stored() { return eng::UserDefault::getInstance().getStringForKey("sRes4Sceneshark", "0:0"); }

    std::string store_;
    UpdateResUI* dialog_ = nullptr;
    std::vector<size_t> openedWithSteps_;  // entering steps taken when the dialog was opened
};

TEST_F(GameResUpdateTest, AnOutdatedGameIsEnteredOnlyAfterItsFilesAreInPlace) {
    serveList({{"shark/bg.png", "new picture"}, {"config/shark.csv", "a,b\n"}});
    http_.setFile("/res/shark/shark/bg.png", "new picture");
    http_.setFile("/res/shark/config/shark.csv", "a,b\n");
    HallScene* hall = runHall();
    ASSERT_TRUE(ResManager::getInstance()->needUptRes(kScene));

    hall->openScene(kScene);
    hall->openScene(kScene);  // a second tap while the update runs starts nothing more
    UpdateResUI* dialog = holdDialog(hall);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), hall);
    EXPECT_EQ(dialog->getLocalZOrder(), 108);
    EXPECT_FALSE(dialog->isVisible());  // until the first progress report
    EXPECT_EQ(dialog->getSwitchAnimType(), UIBase::kNone);
    EXPECT_EQ(label("Label_leftcontent"), "0/?");
    EXPECT_EQ(label("Label_rightcontent"), "0%");
    EXPECT_TRUE(hall->getEnteredSteps().empty());
    EXPECT_TRUE(
        NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Panel_checkresalert")->isVisible());

    ASSERT_TRUE(pump([&] { return !hall->getEnteredSteps().empty() && runningDialog() == nullptr; }));
    EXPECT_EQ(openedWithSteps_, std::vector<size_t>{0});  // opened once, before the game was entered
    EXPECT_EQ(hall->getEnteredSteps(), std::vector<std::string>{"warp 301"});
    EXPECT_EQ(http_.hits("/res/shark/MD5Code.txt.zip"), 1);
    EXPECT_EQ(label("Label_leftcontent"), "2/2");
    EXPECT_EQ(label("Label_rightcontent"), "100%");
    EXPECT_EQ(roots_.read("w/10203_7/shark/bg.png"), "new picture");
    EXPECT_EQ(roots_.read("w/10203_7/config/shark.csv"), "a,b\n");
    EXPECT_FALSE(
        NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Panel_checkresalert")->isVisible());
    EXPECT_FALSE(ResManager::getInstance()->needUptRes(kScene));
    EXPECT_EQ(stored(), ResManager::getInstance()->getCfg(kScene)->wantedVersion);
    EXPECT_EQ(lastToast(), "");

    // Now current: the next tap enters at once and fetches nothing.
    hall->openScene(kScene);
    EXPECT_EQ(hall->getEnteredSteps(), (std::vector<std::string>{"warp 301", "warp 301"}));
    EXPECT_EQ(http_.hits("/res/shark/MD5Code.txt.zip"), 1);
}

TEST_F(GameResUpdateTest, AFailedUpdateShowsTheToastEntersNothingAndKeepsTheOldFiles) {
    const std::string fail = GameText::getInstance()->getText("game_update_fail");
    struct Case {
        const char* what;
        std::function<void()> serve;
    };
    const std::vector<Case> cases = {
        {"no list",
         [this] { http_.setFileAnswers("/res/shark/MD5Code.txt.zip", {HttpFileAnswer::status404()}); }},
        {"a file missing",
         [this] {
             serveList({{"shark/bg.png", "new picture"}});
             http_.setFileAnswers("/res/shark/shark/bg.png", {HttpFileAnswer::status404()});
         }},
        {"a file that is not what the list says",
         [this] {
             serveList({{"shark/bg.png", "new picture"}});
             http_.setFile("/res/shark/shark/bg.png", "damaged");
         }},
        {"a path leaving the folder",
         [this] {
             serveList({{"../bg.png", "new picture"}});
             http_.setFile("/res/bg.png", "new picture");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        http_.clear();
        ToastUI::resetForTest();
        roots_.write("w/10203_7/shark/bg.png", "old picture");
        c.serve();
        HallScene* hall = runHall();
        hall->openScene(kScene);
        ASSERT_TRUE(pump([&] { return lastToast() == fail && runningDialog() == nullptr; }));
        EXPECT_TRUE(hall->getEnteredSteps().empty());
        EXPECT_EQ(roots_.read("w/10203_7/shark/bg.png"), "old picture");
        EXPECT_FALSE(roots_.exists("w/10203_7/shark/bg.png.tmp"));
        EXPECT_FALSE(roots_.exists("w/bg.png"));
        EXPECT_FALSE(roots_.exists("w/10203_7/../bg.png"));
        EXPECT_FALSE(
            NodeHelper::GetChildByNameRecursion(hall->getRootWidget(), "Panel_checkresalert")->isVisible());
        EXPECT_TRUE(ResManager::getInstance()->needUptRes(kScene));
        EXPECT_EQ(stored(), "0:0");

        // The card can be tapped again: a new update starts.
        const int before = http_.hits("/res/shark/MD5Code.txt.zip");
        ToastUI::resetForTest();
        hall->openScene(kScene);
        ASSERT_TRUE(pump([&] { return lastToast() == fail && runningDialog() == nullptr; }));
        EXPECT_GT(http_.hits("/res/shark/MD5Code.txt.zip"), before);
        EXPECT_TRUE(hall->getEnteredSteps().empty());
    }
}

TEST_F(GameResUpdateTest, AGameNeedingNoUpdateIsEnteredAtOnce) {
    HallScene* hall = runHall();
    // A scene the resource table does not list.
    hall->openScene(101);
    // A listed scene whose stored version is the one wanted.
    ResManager::getInstance()->downloadSucc(kScene);
    hall->openScene(kScene);
    EXPECT_EQ(hall->getEnteredSteps(), (std::vector<std::string>{"warp 101", "warp 301"}));
    // Updates switched off (no resource root from the directory).
    ResManager::getInstance()->clearSenceResFlag();
    DebugHelper::getInstance()->disableUpdateRes();
    hall->openScene(kScene);
    EXPECT_EQ(hall->getEnteredSteps().size(), 3u);
    EXPECT_EQ(runningDialog(), nullptr);
    EXPECT_EQ(http_.hits("/res/shark/MD5Code.txt.zip"), 0);
}

}  // namespace
