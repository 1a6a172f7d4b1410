// The core library's start-up and shutdown. InitMyLib creates the services that need no data;
// InitLang loads the strings of a language and the message numbers; CleanMyLib undoes InitMyLib.
// A change of language runs CleanMyLib, InitMyLib and InitLang in this order; the clock, the
// message centre, the message table and the string table survive it.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/value.h"

// The shared colours of texts: the light foreground of notices, the dark brown of shadows and the
// brown of ordinary labels.
inline const engine::Color3B COLOR3B_FONT_FOREGROUND(255, 255, 224);
inline const engine::Color4B COLOR4B_FONT_COMMON(49, 13, 0, 255);
inline const engine::Color4B COLOR4B_FONT_LABEL(149, 113, 69, 255);

// The shared empty engine string, alive from InitMyLib to CleanMyLib.
extern engine::String* EMPTY_CC_STRING;

bool InitMyLib();
// Loads the strings first and the message numbers second; answers whether the second load worked.
bool InitLang(const std::string& messageFile, const std::string& stringFile, const std::string& language);
void CleanMyLib();
