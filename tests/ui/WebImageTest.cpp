// Web images against the loopback HTTP server: a picture on disk shown without a request, two
// sprites of one URL, error answers, empty bodies and non-pictures storing nothing, the destination
// name serving one request only (one without a URL too), and a new URL ending the wait for the old.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "UiFixture.h"
#include "engine/HttpClient.h"
#include "engine/NotificationCenter.h"
#include "engine/RenderQueue.h"
#include "peers/TestHttpServer.h"
#include "support/Pump.h"
#include "ui/WebImage.h"

namespace {

using peers::HttpFileAnswer;
using peers::TestHttpServer;

std::string png(int w, int h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (int v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

class WebImageTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        installShippedResources();
        ASSERT_GT(server_.start(), 0);
        server_.setFile("/face.png", png(40, 30));
        server_.setFile("/other.png", png(8, 8));
        server_.setFile("/empty.png", "");
        server_.setFile("/text.png", "<html>not a picture</html>");
        server_.setFileAnswers("/gone.png", {HttpFileAnswer::status404()});
        eng::FileUtils::getInstance().addSearchPath(ImageDownloader::folder(), true);
        scene_ = runScene();
    }
    void TearDown() override {
        server_.stop();
        UiFixture::TearDown();
    }
    // Steps frames (the answers arrive on the render thread) until pred holds or 5 s of real time passed.
    bool waitFor(const std::function<bool()>& pred) { return eng::test::pumpUntil(pred, 5000, kFrameDt); }
    // Runs frames as answers come (woken by the render queue) until pred holds or 10 s of real time
    // passed; for what the answers' callbacks do on the render thread and the frames after.
    bool deliverUntil(const std::function<bool()>& pred) {
        return eng::test::pumpUntil(pred, 10000, kFrameDt);
    }
    bool idle() { return eng::HttpClient::getInstance().pendingCount() == 0; }
    WebImageSprite* sprite() {
        WebImageSprite* s = WebImageSprite::create();
        s->setContentSize(eng::Size(100, 100));
        scene_->addChild(s);
        return s;
    }
    std::string stored(const std::string& url) {
        return roots_.read("w/portait/" + ImageDownloader::nameForUrl(url));
    }

    TestHttpServer server_;
    eng::Scene* scene_ = nullptr;
};

TEST_F(WebImageTest, TwoSpritesOfOneUrlBothShowThePictureAndItIsStoredUnderTheUrlsDigest) {
    const std::string url = server_.url("/face.png");
    EXPECT_EQ(ImageDownloader::nameForUrl(url).size(), 32u);
    WebImageSprite* a = sprite();
    WebImageSprite* b = sprite();
    a->startDownload(url.c_str());
    b->startDownload(url.c_str());
    EXPECT_TRUE(a->isCoverShown());
    ASSERT_TRUE(waitFor([&] { return !a->isCoverShown() && !b->isCoverShown(); }));
    EXPECT_EQ(stored(url), png(40, 30));
    EXPECT_EQ(a->getTexture()->getContentSize(), eng::Size(40, 30));
    // The first answer may show both: the second request is counted once the client has let it go.
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_EQ(server_.hits("/face.png"), 2);
    EXPECT_FALSE(eng::NotificationCenter::getInstance().hasObserver(a, ImageDownloader::nameForUrl(url)));
}

TEST_F(WebImageTest, APictureOnDiskIsShownWithinTheCallWithoutARequest) {
    const std::string url = server_.url("/face.png");
    write("w/portait/" + ImageDownloader::nameForUrl(url), png(12, 12));
    WebImageSprite* s = sprite();
    s->startDownload(url.c_str());
    EXPECT_FALSE(s->isCoverShown());
    EXPECT_EQ(s->getTexture()->getContentSize(), eng::Size(12, 12));
    EXPECT_EQ(server_.hits("/face.png"), 0);
}

TEST_F(WebImageTest, ErrorsEmptyBodiesAndNonPicturesStoreNothingAndKeepTheCover) {
    for (const char* path : {"/gone.png", "/empty.png", "/text.png"}) {
        const std::string url = server_.url(path);
        WebImageSprite* s = sprite();
        s->startDownload(url.c_str());
        ASSERT_TRUE(waitFor([&] { return server_.hits(path) == 1 && idle(); })) << path;
        runFrames(3);
        EXPECT_TRUE(s->isCoverShown()) << path;
        EXPECT_FALSE(roots_.exists("w/portait/" + ImageDownloader::nameForUrl(url))) << path;
    }
}

TEST_F(WebImageTest, TheDestinationNameServesOneRequestAndAFailedDownloadKeepsTheStoredPicture) {
    write("w/portait/acct_portait_11.jpg", png(5, 5));  // the player's picture from earlier
    ImageDownloader* downloader = ImageDownloader::getInstance();
    int heard = 0;
    int dummy = 0;
    downloader->setDestName("acct_portait_11.jpg");
    downloader->downloadImageFromUrl(server_.url("/gone.png").c_str(), &dummy,
                                     [&heard](const eng::NotificationCenter::Dict&) { ++heard; });
    EXPECT_EQ(heard, 1);  // already on disk: announced at once
    eng::NotificationCenter::getInstance().removeAllObservers(&dummy);
    roots_.close();
    ASSERT_TRUE(roots_.open("hc_ui"));
    eng::FileUtils::getInstance().addSearchPath(ImageDownloader::folder(), true);
    write("w/portait/keep.jpg", png(5, 5));
    downloader->setDestName("new_name.png");
    downloader->downloadImageFromUrl(server_.url("/text.png").c_str(), nullptr, nullptr);
    downloader->downloadImageFromUrl(server_.url("/other.png").c_str(), nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] {
        return roots_.exists("w/portait/" + ImageDownloader::nameForUrl(server_.url("/other.png")));
    }));
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_FALSE(
        roots_.exists("w/portait/new_name.png"));  // its one request failed; the next has its own name
    EXPECT_EQ(roots_.read("w/portait/keep.jpg"), png(5, 5));
}

// A request without a URL still uses up the destination name set for it: the next picture is stored
// under its own name, never over the player's portrait.
TEST_F(WebImageTest, ARequestWithoutAUrlUsesUpTheDestinationName) {
    ImageDownloader* downloader = ImageDownloader::getInstance();
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(empty ? "empty URL" : "no URL");
        downloader->setDestName("acct_portait_11.jpg");
        downloader->downloadImageFromUrl(empty, nullptr, nullptr);
        EXPECT_EQ(downloader->getDestName(), "");
    }
    const std::string url = server_.url("/other.png");
    downloader->downloadImageFromUrl(url.c_str(), nullptr, nullptr);
    ASSERT_TRUE(deliverUntil([&] { return !stored(url).empty(); }));
    EXPECT_EQ(stored(url), png(8, 8));
    EXPECT_FALSE(roots_.exists("w/portait/acct_portait_11.jpg"));
}

// A sprite given a new URL shows that URL's picture only: the earlier URL's answer, arriving late,
// is stored for whoever else wants it but no longer reaches this sprite.
TEST_F(WebImageTest, ASpriteGivenANewUrlIgnoresTheLateAnswerOfTheOldOne) {
    server_.setFileAnswers("/late.png", {HttpFileAnswer::held(png(40, 30), "late")});
    const std::string late = server_.url("/late.png");
    const std::string now = server_.url("/other.png");
    WebImageSprite* s = sprite();
    WebImageSprite* other = sprite();  // still waits for the late picture
    s->startDownload(late.c_str());
    other->startDownload(late.c_str());
    ASSERT_TRUE(server_.waitHeld("late", 2));
    s->startDownload(now.c_str());
    ASSERT_TRUE(deliverUntil([&] { return !s->isCoverShown(); }));
    EXPECT_EQ(s->getTexture()->getContentSize(), eng::Size(8, 8));
    EXPECT_FALSE(eng::NotificationCenter::getInstance().hasObserver(s, ImageDownloader::nameForUrl(late)));

    server_.openGate("late");
    ASSERT_TRUE(deliverUntil([&] { return !other->isCoverShown(); }));
    EXPECT_EQ(other->getTexture()->getContentSize(), eng::Size(40, 30));
    EXPECT_EQ(stored(late), png(40, 30));
    runFrames(2);
    EXPECT_EQ(s->getTexture()->getContentSize(), eng::Size(8, 8));
    EXPECT_FALSE(s->isCoverShown());
}

}  // namespace
