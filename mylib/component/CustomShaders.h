// The toolkit's own shader programs: each fragment shader of the folder "shader" is linked with one
// of the engine's two built-in vertex stages and cached under a fixed name ("ms_gray_nomvp",
// "ms_blur_h_nomvp"...). Users fetch a program from the engine's cache by name and make their own
// program state from it. Nothing here checks what compiling gives: every name is always cached.
#pragma once

#include <vector>

namespace engine
{
class GLProgram;
}

struct CustomShaderInfo {
    const char* name;
    const char* fragmentFile;
    bool preTransformed;
};

// The nineteen programs in loading order.
const std::vector<CustomShaderInfo>& CustomShaderTable();

void LoadCustomShaders();
// A program of the table from the engine's cache; the table is loaded first when the cache does not
// hold it yet, so every name of the table always gives a program.
engine::GLProgram* GetCustomProgram(const char* name);
// Rebuilds every cached program in place, so program states made earlier stay valid.
void ReloadCustomShaders();
