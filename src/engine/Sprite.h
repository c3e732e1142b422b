// A node that shows a picture: a texture (or a rectangle of one, from a sprite frame), flips, a
// blend function and the name of the shader program that draws it. Headless: the picture is only
// its size, which becomes the node's content size.
//
// Missing pictures: when a sprite is given a picture file that cannot be loaded (missing, or not a
// PNG/JPEG picture), it takes the default picture (setDefaultTexture) when one is set and its file
// exists, and dispatches the custom event "Sprite:filenotfound" whose user data is a void* to a
// SpriteFileNotFound {sprite, path} valid during the dispatch (the path is the resolved path, or
// the name as given when it resolves to nothing); otherwise it takes a 64 x 64 white picture and
// dispatches nothing. isFileFound() tells whether the last picture file given was found.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GLProgram.h"
#include "engine/Node.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace eng {

// Source and destination blend factors, with the GL enumerant values.
struct BlendFunc {
    uint32_t src = 1;
    uint32_t dst = 0x0303;

    static constexpr uint32_t ZERO = 0;
    static constexpr uint32_t ONE = 1;
    static constexpr uint32_t SRC_ALPHA = 0x0302;
    static constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
    static constexpr uint32_t DST_COLOR = 0x0306;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc DISABLE;                  // ONE, ZERO
    static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA (the default)
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
};

class Sprite;

// User data of "Sprite:filenotfound" (passed as void*).
struct SpriteFileNotFound {
    Sprite* sprite = nullptr;
    std::string path;
};

class Sprite : public Node {
public:
    static const char* const EVENT_FILE_NOT_FOUND;  // "Sprite:filenotfound"

    // An empty sprite (no picture, size 0 x 0).
    static Sprite* create();
    // From a picture file (missing-picture rule above); never null for a non-empty name.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of SpriteFrameCache; an unknown name gives the 64 x 64 white picture (isFileFound false).
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // The default picture for missing files (kept by TextureCache); "" for none.
    static void setDefaultTexture(const std::string& path);
    static const std::string& getDefaultTexture();

    ~Sprite() override;

    // Picture file (missing-picture rule above); the texture rectangle becomes the whole picture.
    void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    // Whether the last picture file given (create or setTexture) was found. True for a sprite made
    // from a texture or frame.
    bool isFileFound() const { return _fileFound; }
    // The picture file last given ("" when made from a texture or frame).
    const std::string& getFileName() const { return _fileName; }

    // The shown rectangle of the texture; the content size becomes its size (or untrimmedSize).
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    // Trim offset of the shown frame.
    const Vec2& getOffsetPosition() const { return _offset; }

    void setSpriteFrame(SpriteFrame* frame);
    // A frame of SpriteFrameCache; an unknown name leaves the sprite as it is.
    void setSpriteFrame(const std::string& name);
    // The frame being shown (a frame made from the texture and rectangle when none was set).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    // Shader program by name (recorded even when no program of that name is registered).
    void setGLProgram(const std::string& name) { _programName = name; }
    void setGLProgram(GLProgram* program);
    const std::string& getGLProgramName() const { return _programName; }
    // The registered program of that name, or null.
    GLProgram* getGLProgram() const;

protected:
    Sprite() = default;
    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithFile(const std::string& filename, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

private:
    // Applies the missing-picture rule; true when the file itself was loaded.
    bool loadPictureFile(const std::string& filename);
    void setTextureInternal(Texture2D* texture);
    void setDisplayFrame(SpriteFrame* frame);

    Texture2D* _texture = nullptr;  // retained
    SpriteFrame* _frame = nullptr;  // retained; null when the picture was not given as a frame
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offset;
    bool _fileFound = true;
    std::string _fileName;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blend;
    std::string _programName = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
};

}  // namespace eng
