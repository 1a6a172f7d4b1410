#include "mylib/component/CustomShaders.h"

#include <map>
#include <string>

#include "engine/fileutils.h"
#include "engine/glprogram.h"

namespace
{

void buildProgram(engine::GLProgram* program, const CustomShaderInfo& info, const std::string& fragment)
{
    const char* vertex = info.preTransformed ? engine::SHADER_POSITION_TEXTURE_COLOR_NOMVP_VERT
                                             : engine::SHADER_POSITION_TEXTURE_COLOR_VERT;
    program->initWithByteArrays(vertex, fragment.c_str());
    program->bindAttribLocation(engine::ATTRIBUTE_NAME_POSITION, 0);
    program->bindAttribLocation(engine::ATTRIBUTE_NAME_COLOR, 1);
    program->bindAttribLocation(engine::ATTRIBUTE_NAME_TEX_COORD, 2);
    program->link();
    program->updateUniforms();
}

// Each file is read once, however many programs are made from it.
std::map<std::string, std::string> readSources()
{
    std::map<std::string, std::string> sources;
    for (const CustomShaderInfo& info : CustomShaderTable()) {
        if (!sources.count(info.fragmentFile))
            sources[info.fragmentFile] = engine::FileUtils::getInstance()->getStringFromFile(info.fragmentFile);
    }
    return sources;
}

} // namespace

const std::vector<CustomShaderInfo>& CustomShaderTable()
{
    static const std::vector<CustomShaderInfo> table = {
        { "ms_gray", "shader/gray.frag", false },
        { "ms_gray_nomvp", "shader/gray.frag", true },
        { "ms_white_nomvp", "shader/white.frag", true },
        { "ms_add_tex_color", "shader/addtexcolor.frag", true },
        { "ms_blur_h", "shader/blur_h.frag", false },
        { "ms_blur_h_nomvp", "shader/blur_h.frag", true },
        { "ms_blur_v", "shader/blur_v.frag", false },
        { "ms_blur_v_nomvp", "shader/blur_v.frag", true },
        { "ms_texmix_nomvp", "shader/texmix.frag", true },
        { "ms_texgraymix_nomvp", "shader/texgraymix.frag", true },
        { "ms_advtexmix_nomvp", "shader/advtexmix.frag", true },
        { "ms_bloom_nomvp", "shader/bloom.frag", true },
        { "ms_outline_nomvp", "shader/outline.frag", true },
        { "ms_countdown_nomvp", "shader/countdown.frag", true },
        { "ms_progress_nomvp", "shader/progress.frag", true },
        { "ms_motion_blur_nomvp", "shader/motionblur.frag", true },
        { "ms_circle_blur_nomvp", "shader/circleblur.frag", true },
        { "ms_warp_nomvp", "shader/warp.frag", true },
        { "ms_ripple_nomvp", "shader/ripple.frag", true },
    };
    return table;
}

void LoadCustomShaders()
{
    std::map<std::string, std::string> sources = readSources();
    auto* cache = engine::GLProgramCache::getInstance();
    for (const CustomShaderInfo& info : CustomShaderTable()) {
        auto* program = new engine::GLProgram();
        buildProgram(program, info, sources[info.fragmentFile]);
        cache->addGLProgram(program, info.name);
        program->release();
    }
}

void ReloadCustomShaders()
{
    std::map<std::string, std::string> sources = readSources();
    auto* cache = engine::GLProgramCache::getInstance();
    for (const CustomShaderInfo& info : CustomShaderTable()) {
        engine::GLProgram* program = cache->getGLProgram(info.name);
        if (!program)
            continue;
        program->reset();
        buildProgram(program, info, sources[info.fragmentFile]);
    }
}

engine::GLProgram* GetCustomProgram(const char* name)
{
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(name);
    if (!program) {
        LoadCustomShaders();
        program = engine::GLProgramCache::getInstance()->getGLProgram(name);
    }
    return program;
}
