#pragma once

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

// JACK keeps each server's registry, shared memory, sockets and metadata
// database in /dev/shm, and names a client's socket by the client's name and
// the user only. Test programs that run JACK servers put themselves, and every
// process they start, in a mount namespace of their own with a fresh tmpfs on
// /dev/shm, so the servers of tests running side by side (and the user's own)
// never meet. Call it first thing in main(), while the process has one thread.
struct ShmPlace {
    // Whether this process has a /dev/shm of its own.
    bool own = false;
    // The one line that says where the servers run, and why not alone when not.
    std::string told;
};
ShmPlace enterPrivateShm();

// A JACK test server maps about this much of /dev/shm (dummy driver, default
// port count).
inline constexpr long long kJackServerShmBytes = 110LL * 1024 * 1024;

// The one line that says /dev/shm has no room for `servers` JACK servers, or
// empty when it has.
inline std::string shmRoomShortfall(int servers) {
    struct statvfs shm {};
    if (::statvfs("/dev/shm", &shm) != 0) {
        return "JACK test servers: /dev/shm cannot be read (" + std::string(std::strerror(errno)) +
               "); no JACK server can start";
    }
    const long long free = static_cast<long long>(shm.f_bavail) * shm.f_frsize;
    const long long needed = servers * kJackServerShmBytes;
    if (free >= needed) {
        return {};
    }
    constexpr long long kMB = 1024 * 1024;
    return "JACK test servers: /dev/shm has " + std::to_string(free / kMB) + " MB free, " +
           std::to_string(servers) + " servers need about " + std::to_string(needed / kMB) +
           " MB: the JACK cases cannot start their servers";
}

// Enters the namespace and tells where the servers of this process run and
// whether they have room, one line each on stderr; nothing while only a test
// list is asked for (CTest's discovery). `testsAtOnce` tests of up to
// `serversPerTest` servers each share a /dev/shm that is not our own.
void placeJackServers(int argc, char** argv, int serversPerTest, int testsAtOnce);
