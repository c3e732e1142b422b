// Shader programs kept by name and source.
#include "engine/GLProgram.h"

#include <new>

#include "engine/GLProgramCache.h"

namespace eng {

// These strings are also the cache keys: reloadDefaultGLPrograms registers one program under each
// of the four, and a lookup must match the text exactly.
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY = "ShaderPositionTextureGray";

// The result is autoreleased, so whoever keeps it must retain it, as addGLProgram does. A failed
// allocation gives null, which addGLProgram ignores.
GLProgram* GLProgram::createWithByteArrays(const std::string& vertexSource,
                                           const std::string& fragmentSource) {
    auto* p = new (std::nothrow) GLProgram();
    if (p && p->initWithByteArrays(vertexSource, fragmentSource)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Only stores the texts. Nothing is compiled, so a faulty shader source is not noticed here.
bool GLProgram::initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource) {
    _vertex = vertexSource;
    _fragment = fragmentSource;
    return true;
}

namespace {

const char* kTexturedVertex =
    "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
    "varying vec4 v_fragmentColor; varying vec2 v_texCoord;\n"
    "void main() { gl_Position = u_mvp * a_position; v_fragmentColor = a_color; v_texCoord = a_texCoord; }\n";
// Applies u_projection alone, so a_position must already be in the space which that matrix
// expects; kTexturedVertex leaves the whole transform to u_mvp.
const char* kTexturedNoMvpVertex =
    "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
    "varying vec4 v_fragmentColor; varying vec2 v_texCoord;\n"
    "void main() { gl_Position = u_projection * a_position; v_fragmentColor = a_color; v_texCoord = "
    "a_texCoord; }\n";
// Serves both textured vertex shaders, so the varying names and types must stay the same in all
// three. White vertex colour leaves the texture unchanged, and an alpha of 0.5 halves its alpha.
const char* kTexturedFragment =
    "varying vec4 v_fragmentColor; varying vec2 v_texCoord;\n"
    "void main() { gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord); }\n";
// Has no texture coordinate, so it pairs with kColorFragment, which reads only the colour.
const char* kColorVertex =
    "attribute vec4 a_position; attribute vec4 a_color; varying vec4 v_fragmentColor;\n"
    "void main() { gl_Position = u_mvp * a_position; v_fragmentColor = a_color; }\n";
const char* kColorFragment =
    "varying vec4 v_fragmentColor;\nvoid main() { gl_FragColor = v_fragmentColor; }\n";
// Vertex colour times texture, then the luma (0.299, 0.587, 0.114) in all three channels.
const char* kGrayFragment =
    "varying vec4 v_fragmentColor; varying vec2 v_texCoord;\n"
    "void main() { vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
    "  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114)); gl_FragColor = vec4(grey, grey, grey, c.a); }\n";

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    static GLProgramCache* instance = new GLProgramCache();
    return instance;
}

GLProgramCache::GLProgramCache() {
    // Filling the cache here means that the first getInstance call already finds the standard
    // programs.
    reloadDefaultGLPrograms();
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name) {
    if (!program) return;
    // Retaining before the old entry is released matters when the same program is added again
    // under its name: its count goes up and back down instead of touching zero.
    program->retain();
    // A program holds one name, so adding it under a second name changes what getName returns,
    // while both keys still find it.
    program->_name = name;
    auto it = _programs.find(name);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs[name] = program;
    }
}

// The pointer is borrowed from the cache; a caller that needs it beyond a replacement or reload
// must retain it. Unknown names give null.
GLProgram* GLProgramCache::getGLProgram(const std::string& name) const {
    auto it = _programs.find(name);
    return it == _programs.end() ? nullptr : it->second;
}

// Drops every entry, including programs added by other code, and registers new objects for the
// standard names. Pointers fetched earlier therefore no longer match what getGLProgram returns.
void GLProgramCache::reloadDefaultGLPrograms() {
    for (auto& kv : _programs) kv.second->release();
    _programs.clear();
    addGLProgram(GLProgram::createWithByteArrays(kTexturedVertex, kTexturedFragment),
                 GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    addGLProgram(GLProgram::createWithByteArrays(kTexturedNoMvpVertex, kTexturedFragment),
                 GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    addGLProgram(GLProgram::createWithByteArrays(kColorVertex, kColorFragment),
                 GLProgram::SHADER_NAME_POSITION_COLOR);
    // The grey program shares the projection-only vertex shader, so it can replace the textured
    // no-MVP program without changing the vertex data.
    addGLProgram(GLProgram::createWithByteArrays(kTexturedNoMvpVertex, kGrayFragment),
                 GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY);
}

}  // namespace eng
