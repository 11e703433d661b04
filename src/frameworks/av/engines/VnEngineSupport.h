#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

// Defines Class::registerName(type cb) and Class::unregisterName(), each setting the
// callback member under its lock.
#define VN_ENGINE_CALLBACK(Class, name, member, lockName, type) \
    void Class::register##name(type cb)                         \
    {                                                           \
        std::lock_guard<std::mutex> lock(lockName);             \
        member = std::move(cb);                                 \
    }                                                           \
    void Class::unregister##name()                              \
    {                                                           \
        std::lock_guard<std::mutex> lock(lockName);             \
        member = nullptr;                                       \
    }

// Text pieces of the capture engines' log lines.
namespace vn_engine_text {

inline std::string str(int64_t v)
{
    return std::to_string(v);
}

// printf into a line of at most Size - 1 characters.
template <size_t Size = 512> std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
template <size_t Size> std::string format(const char* fmt, ...)
{
    char buf[Size];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

}  // namespace vn_engine_text
