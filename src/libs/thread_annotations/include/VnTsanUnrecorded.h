// Work whose memory accesses ThreadSanitizer is not to record: a post into Qt's event queue,
// whose list, call event and slot object are Qt's own and ordered by its lock in an
// uninstrumented QtCore. Locks and hand-over marks made inside still count, and what is
// handed over through the post is marked with VnTsanHandover.h. Without the tool it is
// a plain call.
#pragma once

#include "VnTsanHandover.h"

#include <utility>

#ifdef VN_TSAN_HANDOVER
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace vn {

template <typename Work> void tsanUnrecorded(Work&& work)
{
#ifdef VN_TSAN_HANDOVER
    struct Scope {
        Scope() { __tsan_ignore_thread_begin(); }
        ~Scope() { __tsan_ignore_thread_end(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    } scope;
#endif
    std::forward<Work>(work)();
}

}  // namespace vn
