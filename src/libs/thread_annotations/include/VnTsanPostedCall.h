// A call posted through Qt's event queue (QMetaObject::invokeMethod), marked for
// ThreadSanitizer, whose view of the queue's lock ends at the uninstrumented QtCore. Qt keeps
// the call in a slot object that either thread may free last, so the marks sit on the call's
// own address: every copy or move releases there once it is made (the poster's work happens
// before the call), the call acquires there first and releases when done, and the destructor
// acquires (the call happens before whichever thread frees it). Without the tool it is the
// call itself.
#pragma once

#include "VnTsanHandover.h"

#include <type_traits>
#include <utility>

namespace vn {

#ifdef VN_TSAN_HANDOVER
template <typename Call> class TsanPostedCall {
public:
    explicit TsanPostedCall(Call call) : call_(std::move(call)) { tsanRelease(this); }
    TsanPostedCall(const TsanPostedCall& other) : call_(other.call_) { tsanRelease(this); }
    TsanPostedCall(TsanPostedCall&& other) noexcept(std::is_nothrow_move_constructible_v<Call>)
        : call_(std::move(other.call_))
    {
        tsanRelease(this);
    }
    TsanPostedCall& operator=(const TsanPostedCall&) = delete;
    TsanPostedCall& operator=(TsanPostedCall&&) = delete;
    ~TsanPostedCall() { tsanAcquire(this); }

    auto operator()()
    {
        tsanAcquire(this);
        struct Done {
            const void* at;
            ~Done() { tsanRelease(at); }
        } done{this};
        return call_();
    }

private:
    Call call_;
};
#endif

// Wraps a call for QMetaObject::invokeMethod to another thread.
template <typename Call> auto tsanPosted(Call&& call)
{
#ifdef VN_TSAN_HANDOVER
    return TsanPostedCall<std::decay_t<Call>>(std::forward<Call>(call));
#else
    return std::decay_t<Call>(std::forward<Call>(call));
#endif
}

}  // namespace vn
