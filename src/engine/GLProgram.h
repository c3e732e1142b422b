// A named shader program, kept headless as its name and its source texts. Sprites record which
// program draws them (setGLProgram by name); GLProgramCache holds the registered programs.
#pragma once

#include <string>

#include "engine/Ref.h"

namespace eng {

class GLProgram : public Ref {
public:
    // Standard program names registered by the engine.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;         // "ShaderPositionTextureColor"
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;  // "ShaderPositionTextureColor_noMVP"
    static const char* const SHADER_NAME_POSITION_COLOR;                 // "ShaderPositionColor"
    static const char* const SHADER_NAME_POSITION_TEXTURE_GRAY;          // "ShaderPositionTextureGray"

    static GLProgram* createWithByteArrays(const std::string& vertexSource,
                                           const std::string& fragmentSource);

    const std::string& getVertexSource() const { return _vertex; }
    const std::string& getFragmentSource() const { return _fragment; }
    // The name under which the cache holds it (set by GLProgramCache::addGLProgram).
    const std::string& getName() const { return _name; }

protected:
    GLProgram() = default;
    bool initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);

private:
    friend class GLProgramCache;
    std::string _vertex;
    std::string _fragment;
    std::string _name;
};

}  // namespace eng
