// The core library's start-up and shutdown. InitMyLib creates the services that need no data;
// InitLang loads the strings of a language and the message numbers; CleanMyLib undoes InitMyLib.
// A change of language runs CleanMyLib, InitMyLib and InitLang in this order; the clock, the
// message centre, the message table and the string table survive it.
#pragma once

#include <string>

#include "engine/value.h"

// The shared empty engine string, alive from InitMyLib to CleanMyLib.
extern engine::String* EMPTY_CC_STRING;

bool InitMyLib();
// Loads the strings first and the message numbers second; answers whether the second load worked.
bool InitLang(const std::string& messageFile, const std::string& stringFile, const std::string& language);
void CleanMyLib();
