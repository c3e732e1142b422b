// Named sprite frames, mostly read from sprite-sheet plist files (texture-packer formats 0 to 3:
// "frame"/"offset"/"rotated"/"sourceSize" keys, or "textureRect"/"spriteOffset"/"textureRotated"/
// "spriteSourceSize" with aliases). Sprites and frame animations look frames up here by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/SpriteFrame.h"

namespace eng {

class PlistValue;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Reads the sheet; its picture is the metadata's "textureFileName" (beside the plist) or the plist
    // name with ".png". Returns false when the plist is missing or malformed. Frames of a sheet whose
    // picture is missing are still registered (with no texture). A sheet read once is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // From plist text already in memory.
    bool addSpriteFramesWithFileContent(const std::string& plistText, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that the sheet file named.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() = delete;  // process-wide, never destroyed
    bool addFramesFromDict(const PlistValue& root, Texture2D* texture, std::vector<std::string>* names);
    bool addFromFile(const std::string& plist, const std::string* textureFile, Texture2D* texture);

    std::map<std::string, SpriteFrame*> _frames;                    // retained
    std::map<std::string, std::string> _aliases;                    // alias -> frame name
    std::map<std::string, std::vector<std::string>> _framesOfFile;  // full plist path -> frame names
};

}  // namespace eng
