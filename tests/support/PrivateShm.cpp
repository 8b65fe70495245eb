#include "support/PrivateShm.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Our own tmpfs on /dev/shm, seen by this process and its children only:
// nothing mounted here propagates back to the machine's namespace.
bool mountOwnShm(std::string& why) {
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) {
        why = std::string("making / a slave mount failed: ") + std::strerror(errno);
        return false;
    }
    if (::mount("pondra-test-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        why = std::string("mounting a tmpfs on /dev/shm failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// A user namespace, where the machine allows unprivileged ones, gives the
// right to mount in a mount namespace of our own; the user keeps its own ids.
bool enterUserNamespace(std::string& why) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        why = std::string("no user namespace: ") + std::strerror(errno);
        return false;
    }
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        why = std::string("the user namespace's ids could not be mapped: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

ShmPlace enterPrivateShm() {
    std::string why;
    bool own = false;
    if (::geteuid() == 0) {
        own = ::unshare(CLONE_NEWNS) == 0
                  ? mountOwnShm(why)
                  : (why = std::string("no mount namespace: ") + std::strerror(errno), false);
    } else {
        own = enterUserNamespace(why) && mountOwnShm(why);
    }
    if (own) {
        return {true, "JACK test servers: each test in a /dev/shm of its own"};
    }
    return {false, "JACK test servers: sharing the machine's /dev/shm (" + why +
                       "); the cases run one at a time, their own clients named by process"};
}

void placeJackServers(int argc, char** argv, int serversPerTest, int testsAtOnce) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            return;
        }
    }
    const ShmPlace place = enterPrivateShm();
    std::fprintf(stderr, "%s\n", place.told.c_str());
    const std::string shortfall =
        shmRoomShortfall(place.own ? serversPerTest : serversPerTest * testsAtOnce);
    if (!shortfall.empty()) {
        std::fprintf(stderr, "%s\n", shortfall.c_str());
    }
}
