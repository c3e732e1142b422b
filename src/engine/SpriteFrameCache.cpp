// Sprite-sheet plist reading.
#include "engine/SpriteFrameCache.h"

#include "engine/FileUtils.h"
#include "engine/Plist.h"
#include "engine/TextureCache.h"

namespace eng {

namespace {

// Turns sprite-sheet plists into named SpriteFrame objects and looks them up by name or alias. The
// file-based loaders go through addFromFile, which finds the plist and its picture and hands the
// parsed tree to addFramesFromDict; plist text in memory goes there directly. The frame map holds
// one reference per entry, which replacing or removing the entry gives back. A second map records
// which names each plist file brought, so that a whole sheet can be dropped and later read again.
Vec2 toVec2(const PlistPoint& p) {
    return Vec2(p.x, p.y);
}
Size toSize(const PlistPoint& p) {
    return Size(p.x, p.y);
}
Rect toRect(const PlistRect& r) {
    return Rect(r.x, r.y, r.width, r.height);
}

// Keeps the trailing slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// a path without a slash gives "".
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "v1.2/sheet" becomes
    // "v1.2/sheet.png", while "ui/a.plist" becomes "ui/a.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

bool SpriteFrameCache::addFramesFromDict(const PlistValue& root, Texture2D* texture,
                                         std::vector<std::string>* names) {
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) return false;
    int format = root["metadata"]["format"].asInt();
    if (format < 0 || format > 3) return false;

    for (const auto& kv : frames.asDict()) {
        const std::string& name = kv.first;
        const PlistValue& d = kv.second;
        // An entry that is not a dictionary is skipped, and the rest of the sheet still loads.
        if (!d.isDict()) continue;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        if (format == 0) {
            rect = Rect(d["x"].asFloat(), d["y"].asFloat(), d["width"].asFloat(), d["height"].asFloat());
            offset = Vec2(d["offsetX"].asFloat(), d["offsetY"].asFloat());
            original = Size(d["originalWidth"].asFloat(), d["originalHeight"].asFloat());
            // An original size of 0 x 0 means the frame counts as untrimmed, and the rectangle's
            // size stands in.
            if (original.width == 0 && original.height == 0) original = rect.size;
        } else if (format == 1 || format == 2) {
            rect = toRect(parsePlistRect(d["frame"].asString()));
            if (format == 2) rotated = d["rotated"].asBool();
            offset = toVec2(parsePlistPoint(d["offset"].asString()));
            original =
                d.hasKey("sourceSize") ? toSize(parsePlistPoint(d["sourceSize"].asString())) : rect.size;
        } else {
            // Format 3 takes only the position from textureRect and the size from spriteSize: a
            // textureRect at 10, 20 with a spriteSize of 40 x 30 gives the rectangle 10, 20, 40,
            // 30.
            Size spriteSize = toSize(parsePlistPoint(d["spriteSize"].asString()));
            PlistRect tr = parsePlistRect(d["textureRect"].asString());
            rect = Rect(tr.x, tr.y, spriteSize.width, spriteSize.height);
            rotated = d["textureRotated"].asBool();
            offset = toVec2(parsePlistPoint(d["spriteOffset"].asString()));
            original = toSize(parsePlistPoint(d["spriteSourceSize"].asString()));
            // Aliases share one map across all sheets, so an alias repeated by a later sheet
            // points to the later frame.
            for (const PlistValue& alias : d["aliases"].asArray()) _aliases[alias.asString()] = name;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        if (!frame) continue;
        frame->setName(name);
        addSpriteFrame(frame, name);
        if (names) names->push_back(name);
    }
    return true;
}

bool SpriteFrameCache::addFromFile(const std::string& plist, const std::string* textureFile,
                                   Texture2D* texture) {
    FileUtils& fu = FileUtils::getInstance();
    std::string full = fu.fullPathForFilename(plist);
    if (full.empty() || !fu.isFileExist(full)) return false;
    // The resolved path is the key, so two spellings that resolve to the same file count as one
    // sheet. This test comes before parsing, and a repeat call succeeds without looking at its
    // texture arguments.
    if (_framesOfFile.count(full)) return true;
    bool ok = false;
    PlistValue root = parsePlist(fu.getDataFromFile(full), &ok);
    if (!ok || !root.isDict()) return false;

    // A texture passed in wins over a picture name passed in, which wins over the metadata. For
    // "ui/a.plist", a metadata name of "b.png" gives "ui/b.png", and no metadata name gives
    // "ui/a.png".
    if (!texture) {
        std::string picture;
        if (textureFile) {
            picture = *textureFile;
        } else {
            std::string meta = root["metadata"]["textureFileName"].asString();
            picture = meta.empty() ? withPngExtension(plist) : directoryOf(plist) + meta;
        }
        texture = TextureCache::getInstance()->addImage(picture);
    }
    std::vector<std::string> names;
    if (!addFramesFromDict(root, texture, &names)) return false;
    // Recorded only after the frames were read, so a sheet that failed can be tried again.
    _framesOfFile[full] = std::move(names);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addFromFile(plist, nullptr, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return addFromFile(plist, &textureFile, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    return addFromFile(plist, nullptr, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistText, Texture2D* texture) {
    bool ok = false;
    PlistValue root = parsePlist(plistText, &ok);
    if (!ok || !root.isDict()) return false;
    // No file is recorded for these frames, so removeSpriteFramesFromFile cannot find them; they
    // go by name or with removeSpriteFrames.
    return addFramesFromDict(root, texture, nullptr);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    return !full.empty() && _framesOfFile.count(full) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old entry is released, so registering the same frame again under its own
    // name cannot destroy it on the way.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it != _frames.end()) return it->second;
    // Real frame names take precedence over aliases. An alias is followed one step only, and gives
    // null once its frame has been removed.
    auto alias = _aliases.find(name);
    if (alias == _aliases.end()) return nullptr;
    it = _frames.find(alias->second);
    return it == _frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) {
        auto alias = _aliases.find(name);
        if (alias == _aliases.end()) return;
        // The target must be looked up before the alias is erased, because erasing invalidates the
        // iterator that holds its name. Removing by alias drops the frame itself as well.
        it = _frames.find(alias->second);
        _aliases.erase(alias);
        if (it == _frames.end()) return;
    }
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    auto it = _framesOfFile.find(full);
    if (it == _framesOfFile.end()) return;
    // Names already removed one by one are passed over quietly.
    for (const std::string& name : it->second) removeSpriteFrameByName(name);
    _framesOfFile.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : _frames) kv.second->release();
    _frames.clear();
    _aliases.clear();
    // Forgetting the sheet records too lets the same plists be read again afterwards.
    _framesOfFile.clear();
}

}  // namespace eng
