#pragma once

// Clang's thread-safety attributes: a field names the mutex that guards it, a
// function the mutexes it needs held, and a clang build with -Wthread-safety
// (scripts/check-thread-safety) checks every access. Other compilers see
// nothing.
#if defined(__clang__)
#define PONDRA_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define PONDRA_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(name) PONDRA_THREAD_ATTRIBUTE(capability(name))
#define SCOPED_CAPABILITY PONDRA_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(mutex) PONDRA_THREAD_ATTRIBUTE(guarded_by(mutex))
#define REQUIRES(...) PONDRA_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) PONDRA_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) PONDRA_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) PONDRA_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) PONDRA_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
// For an access the analysis cannot follow; say why where it is used.
#define NO_THREAD_SAFETY_ANALYSIS PONDRA_THREAD_ATTRIBUTE(no_thread_safety_analysis)
