// Web images against the loopback HTTP server: a picture on disk shown without a request, two
// sprites of one URL, error answers, empty bodies and non-pictures storing nothing, and the
// destination name serving one request only.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "UiFixture.h"
#include "engine/HttpClient.h"
#include "engine/NotificationCenter.h"
#include "peers/TestHttpServer.h"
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
    bool waitFor(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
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

}  // namespace
