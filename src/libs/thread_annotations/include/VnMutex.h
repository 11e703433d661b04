#pragma once

// Mutexes and guards the thread-safety analysis understands. Same behaviour as the
// standard ones they wrap; condition variables wait on the native mutex through
// VnUniqueLock::native().

#include "vn_thread_annotations.h"

#include <condition_variable>
#include <mutex>

namespace vn {

class VN_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() VN_ACQUIRE() { mu_.lock(); }
    void unlock() VN_RELEASE() { mu_.unlock(); }
    bool try_lock() VN_TRY_ACQUIRE(true) { return mu_.try_lock(); }

    std::mutex& native() { return mu_; }

private:
    std::mutex mu_;
};

class VN_CAPABILITY("mutex") RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock() VN_ACQUIRE() { mu_.lock(); }
    void unlock() VN_RELEASE() { mu_.unlock(); }
    bool try_lock() VN_TRY_ACQUIRE(true) { return mu_.try_lock(); }

private:
    std::recursive_mutex mu_;
};

// Holds the mutex for its scope.
template <class M>
class VN_SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(M& mu) VN_ACQUIRE(mu) : mu_(mu) { mu_.lock(); }
    ~LockGuard() VN_RELEASE() { mu_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    M& mu_;
};

// A guard that can be released early and waited on with a condition variable.
class VN_SCOPED_CAPABILITY UniqueLock {
public:
    explicit UniqueLock(Mutex& mu) VN_ACQUIRE(mu) : lock_(mu.native()) {}
    ~UniqueLock() VN_RELEASE() {}
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;

    void lock() VN_ACQUIRE() { lock_.lock(); }
    void unlock() VN_RELEASE() { lock_.unlock(); }

    // The wrapped standard lock, for std::condition_variable::wait.
    std::unique_lock<std::mutex>& native() { return lock_; }

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace vn
