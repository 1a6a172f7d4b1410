// Shader programs as the renderer would hold them. Nothing is compiled here: a program keeps its
// two sources, its attribute bindings and whether it was linked; a program state keeps the uniform
// values its user set. The cache owns the programs it holds for the life of the process (until
// destroyInstance); a state holds its own reference on its program.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

// The two built-in position-texture-colour vertex stages: one applies the model-view-projection
// matrix, the other only the projection (for vertices the renderer already transformed).
extern const char* const SHADER_POSITION_TEXTURE_COLOR_VERT;
extern const char* const SHADER_POSITION_TEXTURE_COLOR_NOMVP_VERT;

extern const char* const ATTRIBUTE_NAME_POSITION;
extern const char* const ATTRIBUTE_NAME_COLOR;
extern const char* const ATTRIBUTE_NAME_TEX_COORD;

class GLProgram : public Ref {
public:
    GLProgram() = default;

    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    void bindAttribLocation(const std::string& name, int location);
    bool link();
    void updateUniforms();
    // Throws the compiled stages away; the object stays the same.
    void reset();

    const std::string& getVertexSource() const { return _vertex_source; }
    const std::string& getFragmentSource() const { return _fragment_source; }
    const std::map<std::string, int>& getAttribLocations() const { return _attribs; }
    bool isLinked() const { return _linked; }
    bool hasBuiltinUniforms() const { return _builtin_uniforms; }
    int getBuildCount() const { return _builds; }

private:
    std::string _vertex_source;
    std::string _fragment_source;
    std::map<std::string, int> _attribs;
    bool _linked = false;
    bool _builtin_uniforms = false;
    int _builds = 0;
};

class GLProgramCache {
public:
    static GLProgramCache* getInstance();
    static void destroyInstance();

    void addGLProgram(GLProgram* program, const std::string& key);
    GLProgram* getGLProgram(const std::string& key) const;
    // The key a program is cached under; empty for a program the cache does not hold.
    std::string getKeyOf(const GLProgram* program) const;
    std::size_t size() const { return _programs.size(); }

private:
    GLProgramCache() = default;
    ~GLProgramCache();

    std::map<std::string, GLProgram*> _programs;
};

// The uniform values one user sets on a program.
class GLProgramState : public Ref {
public:
    static GLProgramState* create(GLProgram* program);
    ~GLProgramState() override;

    GLProgram* getGLProgram() const { return _program; }
    void setUniformFloat(const std::string& name, float value);
    void setUniformInt(const std::string& name, int value);
    void setUniformFloats(const std::string& name, const std::vector<float>& values);
    void setUniformTexture(const std::string& name, unsigned textureId);
    const std::map<std::string, std::vector<float>>& getUniforms() const { return _uniforms; }

private:
    GLProgramState() = default;

    GLProgram* _program = nullptr;
    std::map<std::string, std::vector<float>> _uniforms;
};

}  // namespace engine
