// Picture sizes from PNG and JPEG headers, the picture cache and async loading.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/RenderQueue.h"
#include "engine/TextureCache.h"

namespace eng::test {
namespace {

// One row of the table. The sizes are compared only where ok is true, so the zeros in failing rows
// are fillers and say nothing about what readImageSize leaves in its outputs.
struct HeaderCase {
    const char* name;
    std::string bytes;
    bool ok;
    int width;
    int height;
};

TEST(ImageHeaders, SizesComeFromPngIhdrAndJpegStartOfFrame) {
    std::string png = pngBytes(640, 1136);
    std::string badSig = png;
    // Byte 1 is the 'P' of the eight-byte PNG signature. One wrong byte there has to be enough for
    // a refusal, even though the rest of the header is intact.
    badSig[1] = 'X';
    std::string notIhdr = png;
    // Offset 12 follows 8 signature bytes and the 4-byte chunk length, so this turns the type IHDR
    // into XHDR and leaves the size fields as they were.
    notIhdr[12] = 'X';
    // An iOS-optimised PNG: a CgBI chunk (4 data bytes) before IHDR.
    std::string cgbi = png.substr(0, 8) +
                       std::string(
                           "\x00\x00\x00\x04"
                           "CgBI"
                           "\x50\x00\x20\x06"
                           "CRC!",
                           16) +
                       png.substr(8);
    // The variants below insert bytes right after the two-byte SOI marker, so substr(2) drops the
    // original SOI. The fill-byte variant uses substr(3) because its prefix already ends with the
    // 0xFF that opens the next marker.
    std::string jpeg = jpegBytes(300, 200);
    // A JPEG whose only frame header is cut short.
    std::string jpegCut = jpeg.substr(0, jpeg.size() - 17);
    // Scan data before any frame header.
    std::string sosFirst = std::string("\xFF\xD8\xFF\xDA\x00\x02", 6) + jpeg.substr(2);
    // Fill bytes before a marker are allowed.
    std::string filled = std::string("\xFF\xD8\xFF\xFF", 4) + jpeg.substr(3);
    // The sizes probe the field widths: 70000 needs more than 16 bits, and 4099 (0x1003) uses both
    // bytes of a JPEG dimension. A PNG height ends at byte 23, so a 23-byte cut leaves it one byte
    // short. The CgBI chunk takes 16 bytes, so a cut at 30 ends inside the type of the chunk that
    // follows it.
    const HeaderCase cases[] = {
        {"png 1x1", pngBytes(1, 1), true, 1, 1},
        {"png 640x1136", png, true, 640, 1136},
        {"png large", pngBytes(70000, 3), true, 70000, 3},
        {"png zero width", pngBytes(0, 5), false, 0, 0},
        {"png bad signature", badSig, false, 0, 0},
        {"png second chunk not IHDR", notIhdr, false, 0, 0},
        {"png cut header", png.substr(0, 23), false, 0, 0},
        {"png CgBI before IHDR", cgbi, true, 640, 1136},
        {"png CgBI then cut", cgbi.substr(0, 30), false, 0, 0},
        {"jpeg baseline", jpeg, true, 300, 200},
        {"jpeg progressive", jpegBytes(17, 4099, 0xC2), true, 17, 4099},
        {"jpeg fill bytes", filled, true, 300, 200},
        {"jpeg cut frame header", jpegCut, false, 0, 0},
        {"jpeg scan before frame", sosFirst, false, 0, 0},
        {"jpeg only SOI", std::string("\xFF\xD8", 2), false, 0, 0},
        {"empty", std::string(), false, 0, 0},
        {"text", "hello world, no picture here", false, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        // Fresh outputs for each row keep a size read for the previous picture from passing as
        // this one's.
        int w = 0, h = 0;
        // A failed EXPECT does not stop the loop, so the name is streamed to tell which row
        // failed.
        EXPECT_EQ(TextureCache::readImageSize(c.bytes, w, h), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.name;
            EXPECT_EQ(h, c.height) << c.name;
        }
    }
}

TEST(ImageHeaders, DefineHuffmanTableIsNotTakenForAFrame) {
    // C4 (DHT), C8 and CC sit in the SOF range but carry no size.
    std::string b("\xFF\xD8", 2);
    // The length 7 counts its own two bytes plus five more. Read as a frame header, those five
    // would give height 0x1000 and width 0x2000, so taking C4 for a frame would report 8192x4096
    // instead of 12x34. The explicit count of 9 is needed because the literal contains NUL bytes.
    b += std::string("\xFF\xC4\x00\x07\x00\x10\x00\x20\x00", 9);
    // The second picture's own SOI is dropped, since b already starts with one.
    b += jpegBytes(12, 34).substr(2);
    int w = 0, h = 0;
    ASSERT_TRUE(TextureCache::readImageSize(b, w, h));
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 34);
}

class TextureCacheTest : public GfxFixture {};

TEST_F(TextureCacheTest, AddImageCachesThePictureUnderItsFullPath) {
    // writeFile returns the full path, which is compared with getPath and then used as a second
    // spelling of the same picture.
    std::string full = writeFile("pics/a.png", pngBytes(48, 20));
    writeFile("pics/b.jpg", jpegBytes(31, 7));
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage("pics/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 48);
    EXPECT_EQ(a->getPixelsHigh(), 20);
    EXPECT_EQ(a->getContentSize(), Size(48, 20));
    EXPECT_EQ(a->getPath(), full);
    // Pointer equality shows that the relative name and the full path resolve to one entry and
    // that the second load returns the stored texture.
    EXPECT_EQ(cache->addImage("pics/a.png"), a);
    EXPECT_EQ(cache->addImage(full), a);
    EXPECT_EQ(cache->getTextureForKey("pics/a.png"), a);
    Texture2D* b = cache->addImage("pics/b.jpg");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), Size(31, 7));
    // Two entries after four addImage calls: the repeated requests for a.png added nothing.
    EXPECT_EQ(cache->getTextureCount(), 2u);

    // Removal resolves the relative name just as loading does. The raw pointer a is not used from
    // here on, because the cache may have held the last lasting reference to it.
    cache->removeTextureForKey("pics/a.png");
    EXPECT_EQ(cache->getTextureForKey("pics/a.png"), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    cache->removeTexture(b);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, MissingOrUnreadablePicturesGiveNull) {
    // The extension claims a PNG, but the content decides, so this file is found and still
    // refused.
    writeFile("notes.png", "just some text");
    TextureCache* cache = TextureCache::getInstance();
    EXPECT_EQ(cache->addImage("nothere.png"), nullptr);
    EXPECT_EQ(cache->addImage("notes.png"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    // None of the three failures (no file, no readable header, empty name) may leave an entry
    // behind.
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, PicturesAreMeasuredAfterTheDataFilter) {
    // An enciphered-looking file: the filter strips a three-byte marker.
    writeFile("enc.png", "ept" + pngBytes(5, 6));
    // The filter edits the bytes in place before the header is read. Without it the three extra
    // bytes would shift the PNG signature and the picture would be refused. Comparing at position
    // 0 also works for files shorter than three bytes.
    FileUtils::getInstance().setDataFilter([](const std::string&, std::string& bytes) {
        if (bytes.compare(0, 3, "ept") == 0) bytes.erase(0, 3);
    });
    Texture2D* t = TextureCache::getInstance()->addImage("enc.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(5, 6));
}

TEST_F(TextureCacheTest, RemoveUnusedDropsOnlyPicturesNothingElseHolds) {
    writeFile("u.png", pngBytes(2, 2));
    writeFile("k.png", pngBytes(3, 3));
    TextureCache* cache = TextureCache::getInstance();
    cache->addImage("u.png");
    // The RefPtr adds a reference of its own, which is what separates k.png from u.png, whose
    // returned pointer is dropped.
    RefPtr<Texture2D> kept = cache->addImage("k.png");
    // Until the pool lets go, its references would count as holders and u.png would survive the
    // call below.
    runFrames(1);  // the new pictures leave the autorelease pool
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("u.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("k.png"), kept.get());
}

TEST_F(TextureCacheTest, AsyncLoadsDeliverOnTheRenderThreadInALaterFrame) {
    writeFile("async/one.png", pngBytes(9, 10));
    writeFile("async/two.jpg", jpegBytes(11, 12));
    TextureCache* cache = TextureCache::getInstance();
    std::vector<std::string> got;
    const auto self = std::this_thread::get_id();
    // Builds a callback that logs the name and size of what it receives. The inner lambda copies
    // name, because that parameter is gone once record returns, but refers to got and self, so
    // pending callbacks must run before the test ends.
    auto record = [&](const char* name) {
        return [&, name](Texture2D* t) {
            EXPECT_EQ(std::this_thread::get_id(), self);
            got.push_back(std::string(name) + ":" +
                          (t ? std::to_string(t->getPixelsWide()) + "x" + std::to_string(t->getPixelsHigh())
                             : std::string("null")));
        };
    };
    cache->addImageAsync("async/one.png", record("one"));
    cache->addImageAsync("async/two.jpg", record("two"));
    cache->addImageAsync("async/missing.png", record("missing"));
    EXPECT_TRUE(got.empty());
    // Waiting finishes the background work but does not call back; the callbacks stay queued until
    // a frame runs.
    cache->waitForAsyncLoads();
    EXPECT_TRUE(got.empty());  // nothing runs before the render thread drains its queue
    runFrames(1);
    // Results arrive in the order of the requests, and the missing file is reported with null
    // instead of being left out.
    EXPECT_EQ(got, (std::vector<std::string>{"one:9x10", "two:11x12", "missing:null"}));
    ASSERT_NE(cache->getTextureForKey("async/one.png"), nullptr);

    // A cached picture also comes back through the queue.
    got.clear();
    // No wait is needed for a picture that is already cached, yet its callback is still deferred.
    // Callers can therefore count on not being called back from inside addImageAsync.
    cache->addImageAsync("async/one.png", record("again"));
    EXPECT_TRUE(got.empty());
    runFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"again:9x10"}));
}

TEST_F(TextureCacheTest, DefaultPictureLoadsOnlyWhenItsFileExists) {
    TextureCache* cache = TextureCache::getInstance();
    EXPECT_EQ(cache->getDefaultTextureImage(), nullptr);
    cache->setDefaultTexture("publish/UI_new/404.png");
    // The path is set but the file does not exist yet. This failure must not be remembered,
    // because the same call succeeds below once the file is written, without setting the path
    // again.
    EXPECT_EQ(cache->getDefaultTextureImage(), nullptr);
    writeFile("publish/UI_new/404.png", pngBytes(100, 50));
    Texture2D* d = cache->getDefaultTextureImage();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getContentSize(), Size(100, 50));
    // The white texture needs no picture file; the test writes none for it.
    EXPECT_EQ(cache->getWhiteTexture()->getContentSize(), Size(64, 64));
}

}  // namespace
}  // namespace eng::test
