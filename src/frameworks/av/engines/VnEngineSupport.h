#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

extern "C" {
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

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

// FFmpeg's callbacks of a capture engine, opaque being the engine (which befriends this).
// interrupt: 1 at once when the engine's own stop is asked, a stop never waiting for the
// guard's time-out; else what the engine's time-out guard says. read: from the engine's
// capture input, interruptible the same way.
template <class Engine> struct VnEngineIo {
    static int interrupt(void* opaque)
    {
        auto* self = static_cast<Engine*>(opaque);
        if (!self)
            return 0;
        if (self->stopRequested_.load())
            return 1;
        return self->doIOInterrupt();
    }
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* self = static_cast<Engine*>(opaque);
        if (!self->input_ || !self->input_->reader)
            return AVERROR_EOF;
        return self->input_->reader->read(buffer, size, [self] { return interrupt(self) != 0; });
    }
};

// Calls a copy of a callback taken under its lock, once the lock is released.
template <class Callback, class... Args>
void vnCallUnlocked(std::mutex& mutex, const Callback& callback, Args&&... args)
{
    Callback cb;
    {
        std::lock_guard<std::mutex> lock(mutex);
        cb = callback;
    }
    if (cb)
        cb(std::forward<Args>(args)...);
}

// swr_alloc_set_opts2 and swr_init into *swr; false after log(text, code) of the call that
// failed (a context that failed its init is freed).
template <class Log>
bool vnOpenResampler(SwrContext** swr, AVChannelLayout* outLayout, AVSampleFormat outFormat, int outRate,
                     AVChannelLayout* inLayout, AVSampleFormat inFormat, int inRate, Log&& log)
{
    int ret = swr_alloc_set_opts2(swr, outLayout, outFormat, outRate, inLayout, inFormat, inRate, 0, nullptr);
    if (ret < 0) {
        log("swr_alloc_set_opts2 failed", ret);
        return false;
    }
    ret = swr_init(*swr);
    if (ret != 0) {
        log("swr_init failed", ret);
        swr_free(swr);
        return false;
    }
    return true;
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
