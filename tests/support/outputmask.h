// Keeps the log filter (the output mask) in force when it is made and puts it back when it dies,
// so that a test may quieten or widen the log without its choice reaching the next test. It owns
// nothing else and never writes a line itself.
#pragma once

#include <cstdint>

#include "mylib/common/output.h"

namespace testing_support
{

class OutputMaskGuard
{
public:
    OutputMaskGuard()
        : _saved(GetOutputMask())
    {
    }
    // Keeps the mask in force, then sets this one.
    explicit OutputMaskGuard(uint32_t mask)
        : OutputMaskGuard()
    {
        SetOutputMask(mask);
    }
    ~OutputMaskGuard() { SetOutputMask(_saved); }
    OutputMaskGuard(const OutputMaskGuard&) = delete;
    OutputMaskGuard& operator=(const OutputMaskGuard&) = delete;

private:
    uint32_t _saved;
};

} // namespace testing_support
