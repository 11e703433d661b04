// Hand-overs through a queue ThreadSanitizer cannot see (Qt's event queue, whose lock lives
// in an uninstrumented QtCore): the posting thread releases on an address before it posts,
// the thread that runs the posted call acquires on the same address before it touches the
// data. Without the tool both compile to nothing.
#pragma once

#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VN_TSAN_HANDOVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VN_TSAN_HANDOVER 1
#endif
#endif

#ifdef VN_TSAN_HANDOVER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace vn {

inline void tsanRelease([[maybe_unused]] const void* addr)
{
#ifdef VN_TSAN_HANDOVER
    __tsan_release(const_cast<void*>(addr));
#endif
}

inline void tsanAcquire([[maybe_unused]] const void* addr)
{
#ifdef VN_TSAN_HANDOVER
    __tsan_acquire(const_cast<void*>(addr));
#endif
}

// Wraps a call posted to another thread: everything the poster did before the wrap
// happens before the call, for the tool as for the queue.
template <typename Call> auto tsanHandedOver(Call&& call)
{
#ifdef VN_TSAN_HANDOVER
    auto token = std::make_shared<char>();
    tsanRelease(token.get());
    return [token, call = std::forward<Call>(call)]() mutable {
        tsanAcquire(token.get());
        return call();
    };
#else
    return std::forward<Call>(call);
#endif
}

} // namespace vn
