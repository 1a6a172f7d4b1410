// A reference-counted object for ownership tests: when it is deleted it adds one to the counter it
// was given, so a test sees exactly when a container, a pool or a release let it go. It owns
// nothing and never deletes itself.
#pragma once

#include "engine/ref.h"

namespace testing_support
{

struct DeathProbe : engine::Ref {
    explicit DeathProbe(int* deaths)
        : _deaths(deaths)
    {
    }
    ~DeathProbe() override { ++*_deaths; }
    int* _deaths;
};

} // namespace testing_support
