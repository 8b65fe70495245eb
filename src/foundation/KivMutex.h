#pragma once

#include "foundation/ThreadSafety.h"

#include <mutex>

// A std::mutex the thread-safety analysis knows as a capability, so that
// GUARDED_BY and REQUIRES can name it.
class CAPABILITY("mutex") KivMutex {
public:
    void lock() ACQUIRE() { _mutex.lock(); }
    void unlock() RELEASE() { _mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return _mutex.try_lock(); }

private:
    std::mutex _mutex;
};

// Holds a KivMutex for its scope, as std::lock_guard does.
class SCOPED_CAPABILITY KivMutexLock {
public:
    explicit KivMutexLock(KivMutex& mutex) ACQUIRE(mutex)
        : _mutex(mutex) {
        _mutex.lock();
    }
    ~KivMutexLock() RELEASE() { _mutex.unlock(); }
    KivMutexLock(const KivMutexLock&) = delete;
    KivMutexLock& operator=(const KivMutexLock&) = delete;

private:
    KivMutex& _mutex;
};

// Holds a KivMutex from its making to its end, and may let it go and take it
// again between; a std::condition_variable_any waits on it.
class SCOPED_CAPABILITY KivUniqueLock {
public:
    explicit KivUniqueLock(KivMutex& mutex) ACQUIRE(mutex)
        : _mutex(mutex) {
        _mutex.lock();
    }
    ~KivUniqueLock() RELEASE() {
        if (_owns) {
            _mutex.unlock();
        }
    }
    KivUniqueLock(const KivUniqueLock&) = delete;
    KivUniqueLock& operator=(const KivUniqueLock&) = delete;

    void lock() ACQUIRE() {
        _mutex.lock();
        _owns = true;
    }
    void unlock() RELEASE() {
        _owns = false;
        _mutex.unlock();
    }

private:
    KivMutex& _mutex;
    bool _owns = true;
};
