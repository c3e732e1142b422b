// A picture known by its size: the headless stand-in for a GPU texture.
// Created by TextureCache from a file's PNG or JPEG header (nothing is decoded or uploaded);
// sprites, sprite frames and atlas labels take their sizes from it.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Texture2D : public Ref {
public:
    // A texture of the given pixel size, keyed by path (empty for made-up pictures).
    static Texture2D* create(const std::string& path, int pixelsWide, int pixelsHigh);

    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // Size in points; one point per pixel here.
    Size getContentSize() const;
    // Full path the picture was read from (the cache key), or empty.
    const std::string& getPath() const { return _path; }

    // Recorded texture parameters (no effect headless).
    void setAntiAliasTexParameters() { _antiAlias = true; }
    void setAliasTexParameters() { _antiAlias = false; }
    bool isAntiAlias() const { return _antiAlias; }

protected:
    Texture2D() = default;
    bool initWithSize(const std::string& path, int pixelsWide, int pixelsHigh);

private:
    std::string _path;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    bool _antiAlias = true;
};

}  // namespace eng
