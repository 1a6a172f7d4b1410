// The toolkit's own shader programs: each fragment shader of the folder "shader" is linked with one
// of the engine's two built-in vertex stages and cached under a fixed name ("ms_gray_nomvp",
// "ms_blur_h_nomvp"...). Users fetch a program from the engine's cache by name and make their own
// program state from it. Nothing here checks what compiling gives: every name is always cached.
#pragma once

#include <vector>

struct CustomShaderInfo {
    const char* name;
    const char* fragmentFile;
    bool preTransformed;
};

// The nineteen programs in loading order.
const std::vector<CustomShaderInfo>& CustomShaderTable();

void LoadCustomShaders();
// Rebuilds every cached program in place, so program states made earlier stay valid.
void ReloadCustomShaders();
