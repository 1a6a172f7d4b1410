// The one logging call of the system and its process-wide filter, the engine log's (engine/log.h),
// which the engine's own lines pass as well. A line is written when its type
// bit is enabled and its level (clamped to 0..15) reaches the type's threshold, so that a higher
// threshold shows less; disabled calls return before formatting. Information at the debug level
// (0: what a request and its reply carry, steps for whoever follows the program) shows only at
// threshold 0 and is marked "(DEBUG)". Failed preconditions go through MYLIB_CHECK, which logs the standard
// "check failed" line (error, level 8) and makes the function return its neutral value.
#pragma once

#include <cstdint>

enum EOutputType : uint32_t {
    OUTPUT_INFO = 0x1000000,
    OUTPUT_WARNING = 0x2000000,
    OUTPUT_ERROR = 0x4000000,
};

constexpr int OUTPUT_DEBUG_LEVEL = 0;

void OutputString(uint32_t type, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void SetOutputLod(uint32_t type, unsigned level);

// The whole mask: enabled type bits in 24-31, thresholds of error, warning and information in 8-11,
// 4-7 and 0-3. Default 0xff000ccc.
uint32_t GetOutputMask();
void SetOutputMask(uint32_t mask);

// Logs "check failed: ..." for a failed condition; `file` is a compiler path, reduced to the
// project-relative path without extension ("mylib/common/msgcenter").
void CheckFailed(const char* condition, const char* file, const char* function, int line);

#define MYLIB_CHECK_RETURN(cond, ret)                                                                                  \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            CheckFailed(#cond, __FILE__, __func__, __LINE__);                                                          \
            return ret;                                                                                                \
        }                                                                                                              \
    } while (0)

#define MYLIB_CHECK_RETURN_VOID(cond)                                                                                  \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            CheckFailed(#cond, __FILE__, __func__, __LINE__);                                                          \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)

// Logs the failed condition and goes on.
#define MYLIB_CHECK_LOG(cond)                                                                                          \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            CheckFailed(#cond, __FILE__, __func__, __LINE__);                                                          \
    } while (0)
