#pragma once
#include <cstdio>
#include <cstring>

namespace pictora_cnn_detail {
constexpr const char* base_name(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/') base = p + 1;
    return base;
}
} // namespace pictora_cnn_detail

// One failure line on standard output: tag, file base name, function, line.
#define CNN_LOG(fmt, ...)                                                                       \
    std::printf("[%s][%s:%s:%d] " fmt, "VANTREL_ERROR", pictora_cnn_detail::base_name(__FILE__), \
                __func__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// Same, with the function field given (templates and helpers that log for their caller).
#define CNN_LOG_FN(func, fmt, ...)                                                               \
    std::printf("[%s][%s:%s:%d] " fmt, "VANTREL_ERROR", pictora_cnn_detail::base_name(__FILE__), \
                func, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
