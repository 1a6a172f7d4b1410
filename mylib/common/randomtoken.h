// Secrets made from the system's random source: session cookies, login tokens.
#pragma once

#include <string>

// 32 random bytes as 64 lower-case hexadecimal digits; empty when the system has no random source.
std::string RandomToken();
