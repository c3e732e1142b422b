// The resource update before a login against the loopback HTTP server: a failed first pass ends it.
#include "LobbyFixture.h"
#include "core/ResManager.h"
#include "lobby/StartUpdates.h"

namespace {

class ResUpdateTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass,
                                                    "getAppVersionCode", "()I", 7);
        ResManager::getInstance()->resetForTest();
        ResManager::getInstance()->setResRootUrl(http_.url("/res/"));
        scene_ = runScene();
    }
    // Runs the update to its end; -1 when it did not end.
    int run() {
        int result = -1;
        StartUpdates::updateRes(scene_, [&](bool ok) { result = ok ? 1 : 0; });
        pump([&] { return result >= 0; }, 8000, kFrameDt);
        return result;
    }
    eng::Scene* scene_ = nullptr;
};

TEST_F(ResUpdateTest, AMissingAddressTableFailsTheUpdate) {
    EXPECT_EQ(run(), 0);
    EXPECT_GE(http_.hits("/res/" + ResManager::getInstance()->getVer2pathFilename()), 1);  // with its retries
    bool failed = false;
    for (const auto& record : platform::AnalyticsSink::getInstance().records())
        if (!record.args.empty() && record.args[0] == "UpdateResFail")
            failed = record.params.count("fileUrl") == 1;
    EXPECT_TRUE(failed);
    runFrames(2);
    EXPECT_EQ(scene_->getChildByTag(StartUpdates::kDialogTag), nullptr);
}

}  // namespace
