/*
 * Keeps shader programs as plain data: sources, attribute bindings, link flag and uniform values
 * are stored for others to read, and no graphics call is made. Programs are shared through one
 * process-wide cache that maps a key to a counted reference. A program state takes its own
 * reference, so it can outlive the program's entry in the cache.
 */
#include "engine/glprogram.h"

namespace engine {

const char* const SHADER_POSITION_TEXTURE_COLOR_VERT =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n"
    "varying vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\n"
    "void main() {\n  gl_Position = u_MVPMatrix * a_position;\n  v_fragmentColor = a_color;\n"
    "  v_texCoord = a_texCoord;\n}\n";
const char* const SHADER_POSITION_TEXTURE_COLOR_NOMVP_VERT =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n"
    "varying vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\n"
    "void main() {\n  gl_Position = u_PMatrix * a_position;\n  v_fragmentColor = a_color;\n"
    "  v_texCoord = a_texCoord;\n}\n";

const char* const ATTRIBUTE_NAME_POSITION = "a_position";
const char* const ATTRIBUTE_NAME_COLOR = "a_color";
const char* const ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";

// A null source is kept as empty text. New sources drop the linked flag, so link() has to follow
// again, while the attribute bindings stay.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    _vertex_source = vertexSource ? vertexSource : "";
    _fragment_source = fragmentSource ? fragmentSource : "";
    _linked = false;
    ++_builds;
    return true;
}

void GLProgram::bindAttribLocation(const std::string& name, int location)
{
    _attribs[name] = location;
}

bool GLProgram::link()
{
    _linked = true;
    return true;
}

void GLProgram::updateUniforms()
{
    _builtin_uniforms = true;
}

// The build count is left alone, so it goes on counting across resets.
void GLProgram::reset()
{
    _vertex_source.clear();
    _fragment_source.clear();
    _attribs.clear();
    _linked = false;
    _builtin_uniforms = false;
}

namespace {
GLProgramCache* g_cache = nullptr;
}

GLProgramCache* GLProgramCache::getInstance()
{
    if (!g_cache)
        g_cache = new GLProgramCache();
    return g_cache;
}

void GLProgramCache::destroyInstance()
{
    delete g_cache;
    g_cache = nullptr;
}

GLProgramCache::~GLProgramCache()
{
    for (auto& entry : _programs)
        entry.second->release();
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    assignRef(_programs[key], program);
}

// The pointer is borrowed: the reference stays with the cache, so a caller that keeps the program
// must retain it. An unknown key gives null.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

GLProgramState* GLProgramState::create(GLProgram* program)
{
    if (!program)
        return nullptr;
    auto* state = new GLProgramState();
    assignRef(state->_program, program);
    state->autorelease();
    return state;
}

GLProgramState::~GLProgramState()
{
    safeRelease(_program);
}

void GLProgramState::setUniformFloat(const std::string& name, float value)
{
    _uniforms[name] = {value};
}

void GLProgramState::setUniformInt(const std::string& name, int value)
{
    _uniforms[name] = {float(value)};
}

void GLProgramState::setUniformFloats(const std::string& name, const std::vector<float>& values)
{
    _uniforms[name] = values;
}

// Integers and texture ids share the float storage of the other uniforms, each as a vector of one
// element.
void GLProgramState::setUniformTexture(const std::string& name, unsigned textureId)
{
    _uniforms[name] = {float(textureId)};
}

std::string GLProgramCache::getKeyOf(const GLProgram* program) const
{
    // A linear search by address; a program held under two keys is reported under the one that
    // sorts first.
    for (auto& entry : _programs)
        if (entry.second == program)
            return entry.first;
    return std::string();
}

}  // namespace engine
