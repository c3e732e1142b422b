// Registry of shader programs by name. The standard programs (textured, textured without
// model-view matrix, plain colour, and the grey "ShaderPositionTextureGray") exist from the start;
// more can be added under new names or replace old ones.
#pragma once

#include <map>
#include <string>

#include "engine/GLProgram.h"

namespace eng {

class GLProgramCache {
public:
    static GLProgramCache* getInstance();

    // Registers (retains) the program under the name, replacing any earlier one.
    void addGLProgram(GLProgram* program, const std::string& name);
    GLProgram* getGLProgram(const std::string& name) const;
    bool hasGLProgram(const std::string& name) const { return _programs.count(name) != 0; }
    // Drops added programs and restores the standard set.
    void reloadDefaultGLPrograms();

private:
    GLProgramCache();
    ~GLProgramCache() = delete;  // process-wide, never destroyed
    std::map<std::string, GLProgram*> _programs;
};

}  // namespace eng
