#pragma once

// Member functions that hold an object's mutex for one expression or statement. The
// guard follows the mutex: vn::LockGuard for the annotated vn::Mutex (so the
// thread-safety analysis sees the lock), std::lock_guard for a std::mutex.

#include "VnMutex.h"

#include <mutex>
#include <utility>

namespace vn {

template <class M> struct LockedGuardFor {
    using type = std::lock_guard<M>;
};
template <> struct LockedGuardFor<Mutex> {
    using type = LockGuard<Mutex>;
};
template <class M> using LockedGuard = typename LockedGuardFor<M>::type;

}  // namespace vn

// Defines `Type Class::name() const` (the first argument names the type and the member)
// answering the expression (the rest of the arguments) under `mutex`.
#define VN_LOCKED_GETTER(declarator, mutex, ...)        \
    declarator() const                                  \
    {                                                   \
        ::vn::LockedGuard<decltype(mutex)> lock(mutex); \
        return __VA_ARGS__;                             \
    }

// Defines `void Class::name(Param value)` storing the value into `member` under `mutex`.
#define VN_LOCKED_SETTER(qualifiedName, Param, mutex, member) \
    void qualifiedName(Param value)                           \
    {                                                         \
        ::vn::LockedGuard<decltype(mutex)> lock(mutex);       \
        member = std::move(value);                            \
    }

// Defines `void Class::name(params)` (the signature) running the statement (the rest of
// the arguments) under `mutex`.
#define VN_LOCKED_DO(signature, mutex, ...)             \
    void signature                                      \
    {                                                   \
        ::vn::LockedGuard<decltype(mutex)> lock(mutex); \
        __VA_ARGS__;                                    \
    }
