// Hand-overs through a queue ThreadSanitizer cannot see (Qt's event queue, whose lock lives
// in an uninstrumented QtCore): the posting thread releases on an address before it posts,
// the thread that runs the posted call acquires on the same address before it touches the
// data (VnTsanPostedCall.h wraps a posted call so). Without the tool both compile to
// nothing.
#pragma once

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

}  // namespace vn
