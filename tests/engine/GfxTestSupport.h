// Helpers for the picture, sprite and label tests: a fixture with a fresh resource folder and
// empty picture and frame caches, and writers of minimal PNG and JPEG files.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"

namespace eng::test {

// The first bytes of a PNG file: signature and IHDR chunk with the given size.
inline std::string pngBytes(uint32_t width, uint32_t height) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&b](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    be32(13);
    b += "IHDR";
    be32(width);
    be32(height);
    b += std::string("\x08\x06\x00\x00\x00", 5);  // depth, colour type, methods
    be32(0);                                      // CRC (not checked)
    return b;
}

// SOI, an APP0 segment, a DHT segment, then a start-of-frame marker `sof` with the size.
inline std::string jpegBytes(uint16_t width, uint16_t height, unsigned char sof = 0xC0) {
    std::string b("\xFF\xD8", 2);
    b += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    b += std::string("\xFF\xC4\x00\x05\x00\x00\x00", 7);
    b.push_back('\xFF');
    b.push_back(static_cast<char>(sof));
    b += std::string("\x00\x11\x08", 3);
    b.push_back(static_cast<char>(height >> 8));
    b.push_back(static_cast<char>(height & 0xFF));
    b.push_back(static_cast<char>(width >> 8));
    b.push_back(static_cast<char>(width & 0xFF));
    b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    b += std::string("\xFF\xD9", 2);
    return b;
}

class GfxFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char tmpl[] = "/tmp/hc_gfx_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = std::string(tmpl) + "/";
        FileUtils::getInstance().resetForTest();
        FileUtils::getInstance().setResourceRoot(root_);
        TextureCache::getInstance()->removeAllTextures();
        TextureCache::getInstance()->setDefaultTexture("");
        SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
    void TearDown() override {
        TextureCache::getInstance()->waitForAsyncLoads();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        TextureCache::getInstance()->setDefaultTexture("");
        FileUtils::getInstance().removeDirectory(root_);
        FileUtils::getInstance().resetForTest();
        EngineFixture::TearDown();
    }
    // Writes a file under the resource folder (making its folders) and returns its full path.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string full = root_ + name;
        size_t slash = full.find_last_of('/');
        FileUtils::getInstance().createDirectory(full.substr(0, slash));
        EXPECT_TRUE(FileUtils::getInstance().writeDataToFile(bytes, full));
        FileUtils::getInstance().purgeCachedEntries();
        return full;
    }

    std::string root_;
};

}  // namespace eng::test
