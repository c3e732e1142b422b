// The cache of pictures by full path. Pictures are measured from their PNG (IHDR) or JPEG (SOFn)
// headers after the file utilities resolved and read them (search paths, channel variant, data
// filter); nothing is decoded. Loads are synchronous (addImage) or on a worker (addImageAsync).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Texture2D.h"

namespace eng {

class TextureCache {
public:
    static TextureCache* getInstance();

    // Pixel size from the leading bytes of a PNG or JPEG file; false for anything else or a cut header.
    static bool readImageSize(const std::string& bytes, int& width, int& height);

    // Resolves the name, reads the file and caches the picture under its full path. Null when the
    // file is missing or is not a PNG/JPEG picture. A cached picture is returned without reading.
    Texture2D* addImage(const std::string& path);
    // Reads and measures on a worker thread; the callback runs on the render thread (through the
    // render queue, in a later frame) with the cached picture, or null when it cannot be loaded.
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback);
    // Test hook: blocks until every async load has been handed to the render queue.
    void waitForAsyncLoads();

    // Key: the name given to addImage or its full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    // Drops pictures that nothing but the cache holds.
    void removeUnusedTextures();
    size_t getTextureCount() const { return _textures.size(); }

    // Default picture for missing picture files (empty: none). Sprites use it (see Sprite.h).
    void setDefaultTexture(const std::string& path) { _defaultTexture = path; }
    const std::string& getDefaultTexture() const { return _defaultTexture; }
    // The default picture loaded, or null when none is set or its file is missing too.
    Texture2D* getDefaultTextureImage();
    // The 64 x 64 white picture that stands in when there is no default picture.
    Texture2D* getWhiteTexture();

private:
    TextureCache() = default;
    ~TextureCache() = delete;  // process-wide, never destroyed
    std::string keyFor(const std::string& path) const;
    void workerLoop();

    struct AsyncJob {
        std::string path;
        std::string fullPath;
        std::function<void(Texture2D*)> callback;
    };

    std::map<std::string, Texture2D*> _textures;  // full path -> retained picture
    std::string _defaultTexture;
    Texture2D* _white = nullptr;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<AsyncJob> _jobs;
    int _inFlight = 0;
    std::thread _worker;
};

}  // namespace eng
