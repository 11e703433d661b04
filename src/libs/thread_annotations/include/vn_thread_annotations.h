/* Thread-safety annotations checked by clang's -Wthread-safety analysis.
 * Usable from C and C++; with other compilers every macro expands to nothing.
 *
 * A capability (a mutex type) is declared with VN_CAPABILITY("mutex"); a member it
 * protects with VN_GUARDED_BY(mu); a function that must hold it with VN_REQUIRES(mu),
 * one that takes it with VN_ACQUIRE(mu), one that must not hold it with VN_EXCLUDES(mu).
 */
#ifndef VN_THREAD_ANNOTATIONS_H
#define VN_THREAD_ANNOTATIONS_H

#if defined(__clang__)
#define VN_THREAD_ANNOTATION_(x) __attribute__((x))
#else
#define VN_THREAD_ANNOTATION_(x)
#endif

#define VN_CAPABILITY(name) VN_THREAD_ANNOTATION_(capability(name))
#define VN_SCOPED_CAPABILITY VN_THREAD_ANNOTATION_(scoped_lockable)
#define VN_GUARDED_BY(x) VN_THREAD_ANNOTATION_(guarded_by(x))
#define VN_PT_GUARDED_BY(x) VN_THREAD_ANNOTATION_(pt_guarded_by(x))
#define VN_ACQUIRED_BEFORE(...) VN_THREAD_ANNOTATION_(acquired_before(__VA_ARGS__))
#define VN_ACQUIRED_AFTER(...) VN_THREAD_ANNOTATION_(acquired_after(__VA_ARGS__))
#define VN_REQUIRES(...) VN_THREAD_ANNOTATION_(requires_capability(__VA_ARGS__))
#define VN_REQUIRES_SHARED(...) VN_THREAD_ANNOTATION_(requires_shared_capability(__VA_ARGS__))
#define VN_ACQUIRE(...) VN_THREAD_ANNOTATION_(acquire_capability(__VA_ARGS__))
#define VN_ACQUIRE_SHARED(...) VN_THREAD_ANNOTATION_(acquire_shared_capability(__VA_ARGS__))
#define VN_RELEASE(...) VN_THREAD_ANNOTATION_(release_capability(__VA_ARGS__))
#define VN_RELEASE_SHARED(...) VN_THREAD_ANNOTATION_(release_shared_capability(__VA_ARGS__))
#define VN_RELEASE_GENERIC(...) VN_THREAD_ANNOTATION_(release_generic_capability(__VA_ARGS__))
#define VN_TRY_ACQUIRE(...) VN_THREAD_ANNOTATION_(try_acquire_capability(__VA_ARGS__))
#define VN_EXCLUDES(...) VN_THREAD_ANNOTATION_(locks_excluded(__VA_ARGS__))
#define VN_ASSERT_CAPABILITY(x) VN_THREAD_ANNOTATION_(assert_capability(x))
#define VN_RETURN_CAPABILITY(x) VN_THREAD_ANNOTATION_(lock_returned(x))
#define VN_NO_THREAD_SAFETY_ANALYSIS VN_THREAD_ANNOTATION_(no_thread_safety_analysis)

#endif
