// Picture cache with PNG/JPEG header measurement and a worker for async loads.
#include "engine/TextureCache.h"

#include <utility>

#include "engine/FileUtils.h"
#include "engine/RenderQueue.h"

namespace eng {

namespace {

// Measures PNG and JPEG files from their headers and caches one texture per resolved path,
// retained by the cache. Synchronous loads run wholly in addImage. Asynchronous ones queue a job
// for a single worker thread, which reads and measures the file and then posts the result to the
// RenderQueue, where the texture is created, cached and given to the callback. The mutex guards
// the job queue and the in-flight count but not the texture map, so the worker itself must stay
// away from that map.
uint32_t be32(const std::string& b, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// Going through unsigned char stops bytes of 0x80 and above from being sign-extended; the bytes 01
// 02 give 258.
unsigned be16(const std::string& b, size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 1]));
}

unsigned char byteAt(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]);
}

// PNG: 8-byte signature, then the IHDR chunk (length 13) holding width and height.
bool readPngSize(const std::string& b, int& w, int& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes cover the signature (8), the chunk length and type (4 + 4), and the width and
    // height (4 + 4).
    if (b.size() < 24) return false;
    for (size_t i = 0; i < 8; ++i)
        if (byteAt(b, i) != kSig[i]) return false;
    size_t at = 8;
    // Pictures optimised for iOS put a "CgBI" chunk before the header chunk.
    if (b.compare(at + 4, 4, "CgBI") == 0) {
        uint32_t len = be32(b, at);
        // Bounding the length by the file size first keeps the addition below from overflowing.
        if (len > b.size()) return false;
        // A chunk takes 12 bytes besides its data: length, type and checksum. With 4 bytes of data
        // the header chunk starts at 8 + 12 + 4 = 24, and the file must then have at least 40
        // bytes.
        at += 12 + static_cast<size_t>(len);
        if (b.size() < at + 16) return false;
    }
    if (be32(b, at) < 13 || b.compare(at + 4, 4, "IHDR") != 0) return false;
    uint32_t width = be32(b, at + 8), height = be32(b, at + 12);
    // Larger values would not fit the int results.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// JPEG: walk the marker segments from SOI to the first start-of-frame (C0..CF except the
// DHT C4, JPG C8 and DAC CC markers), whose body holds precision, height and width.
bool readJpegSize(const std::string& b, int& w, int& h) {
    if (b.size() < 4 || byteAt(b, 0) != 0xFF || byteAt(b, 1) != 0xD8) return false;
    size_t at = 2;
    while (at < b.size()) {
        if (byteAt(b, at) != 0xFF) return false;
        while (at < b.size() && byteAt(b, at) == 0xFF) ++at;  // fill bytes
        if (at >= b.size()) return false;
        unsigned marker = byteAt(b, at++);
        // These markers stand alone, so reading a length after them would misplace the walk.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;                  // EOI / SOS first
        if (at + 2 > b.size()) return false;
        unsigned len = be16(b, at);
        // The segment length counts its own two bytes, so anything below 2 is malformed, and the
        // whole segment must lie inside the file.
        if (len < 2 || at + len > b.size()) return false;
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // Seven bytes hold the length (2), precision (1), height (2) and width (2), which puts
            // height at offset 3 and width at 5.
            if (len < 7) return false;
            unsigned height = be16(b, at + 3), width = be16(b, at + 5);
            if (width == 0 || height == 0) return false;
            w = static_cast<int>(width);
            h = static_cast<int>(height);
            return true;
        }
        // Lands on the next marker: a first segment whose length field is at 4 with the value 16
        // leads to 20.
        at += len;
    }
    return false;
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache();
    return instance;
}

bool TextureCache::readImageSize(const std::string& bytes, int& width, int& height) {
    // Each reader checks its own signature and leaves the outputs untouched on failure, so trying
    // both in turn is enough.
    return readPngSize(bytes, width, height) || readJpegSize(bytes, width, height);
}

std::string TextureCache::keyFor(const std::string& path) const {
    if (path.empty()) return std::string();
    // A string that is already a key is used as it stands, which skips path resolution.
    if (_textures.count(path)) return path;
    return FileUtils::getInstance().fullPathForFilename(path);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    FileUtils& fu = FileUtils::getInstance();
    std::string full = fu.fullPathForFilename(path);
    if (full.empty()) return nullptr;
    auto it = _textures.find(full);
    // Looked up before the file is checked, so a cached picture is still returned after its file
    // has gone. Failures are not cached, and a later call tries again.
    if (it != _textures.end()) return it->second;
    if (!fu.isFileExist(full)) return nullptr;
    int w = 0, h = 0;
    if (!readImageSize(fu.getDataFromFile(full), w, h)) return nullptr;
    Texture2D* tex = Texture2D::create(full, w, h);
    if (!tex) return nullptr;
    tex->retain();
    _textures[full] = tex;
    return tex;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback) {
    std::string full = path.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(path);
    auto cached = full.empty() ? _textures.end() : _textures.find(full);
    if (cached != _textures.end()) {
        std::string key = full;
        // A cached picture is also delivered through the queue, as a loaded one is. The closure
        // carries the key and looks it up again when it runs, so a texture removed in the meantime
        // gives null and not a stale pointer.
        RenderQueue::getInstance().post([this, key, cb = std::move(callback)]() {
            if (cb) cb(getTextureForKey(key));
        });
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // The worker starts with the first job that needs it and is then reused.
    if (!_worker.joinable()) _worker = std::thread([this] { workerLoop(); });
    // An empty resolved path is queued too; the worker skips the reading, and the callback gets
    // null.
    _jobs.push_back(AsyncJob{path, full, std::move(callback)});
    ++_inFlight;
    _wake.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        AsyncJob job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // The predicate covers spurious wake-ups and jobs queued before the wait began.
            _wake.wait(lock, [this] { return !_jobs.empty(); });
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // File reading happens with the mutex released, so new jobs can be queued meanwhile.
        int w = 0, h = 0;
        bool ok = false;
        if (!job.fullPath.empty()) {
            FileUtils& fu = FileUtils::getInstance();
            if (fu.isFileExist(job.fullPath)) ok = readImageSize(fu.getDataFromFile(job.fullPath), w, h);
        }
        // The picture is made and cached on the render thread, where the cache lives.
        RenderQueue::getInstance().post([this, job = std::move(job), ok, w, h]() {
            Texture2D* tex = nullptr;
            if (ok) {
                auto it = _textures.find(job.fullPath);
                // The same picture may have been cached since the job was queued, for instance by
                // an earlier job for the same path. Reusing it keeps one texture per path.
                if (it != _textures.end()) {
                    tex = it->second;
                } else if ((tex = Texture2D::create(job.fullPath, w, h)) != nullptr) {
                    tex->retain();
                    _textures[job.fullPath] = tex;
                }
            }
            if (job.callback) job.callback(tex);
        });
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Counted down only after the result is posted, so a count of zero means every result
            // has been handed to the queue.
            --_inFlight;
        }
        _idle.notify_all();
    }
}

void TextureCache::waitForAsyncLoads() {
    std::unique_lock<std::mutex> lock(_mutex);
    // Returning does not mean the callbacks have run: they and the caching happen when the
    // RenderQueue runs the posted work.
    _idle.wait(lock, [this] { return _inFlight == 0; });
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // Accepts either the full path or a name that resolves to it.
    auto it = _textures.find(keyFor(key));
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            // Returning at once matters, since the iterator is invalid after the erase.
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& kv : _textures) kv.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // Erase returns the next entry, which is why the loop header does not advance.
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

Texture2D* TextureCache::getDefaultTextureImage() {
    if (_defaultTexture.empty()) return nullptr;
    return addImage(_defaultTexture);
}

Texture2D* TextureCache::getWhiteTexture() {
    if (!_white) {
        // Made on first use and kept outside the texture map, so the remove methods do not touch
        // it; the retain below keeps it alive.
        _white = Texture2D::create(std::string(), 64, 64);
        _white->retain();
    }
    return _white;
}

}  // namespace eng
