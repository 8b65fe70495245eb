#include "platform/alias/FileDescriptorLimit.h"

#include "foundation/KivStatusError.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>
#include <fstream>

std::uint64_t raiseFileDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        logStatusError(errno, "getrlimit(RLIMIT_NOFILE)", __LINE__);
        return 0;
    }
    rlim_t target = limit.rlim_max;
    if (target == RLIM_INFINITY) {
        // The kernel refuses an unlimited descriptor count; nr_open is its ceiling.
        std::ifstream nrOpen("/proc/sys/fs/nr_open");
        unsigned long long ceiling = 0;
        target = (nrOpen >> ceiling) ? static_cast<rlim_t>(ceiling) : 1048576;
    }
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= target) {
        return limit.rlim_cur;
    }
    rlimit raised = limit;
    raised.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        logStatusError(errno, "setrlimit(RLIMIT_NOFILE)", __LINE__);
        return limit.rlim_cur;
    }
    return raised.rlim_cur;
}

std::optional<std::uint64_t> freeFileDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::uint64_t open = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.') {
            ++open;
        }
    }
    closedir(folder);
    // The listing's own descriptor was counted and is closed again.
    open = open > 0 ? open - 1 : 0;
    return limit.rlim_cur > open ? limit.rlim_cur - open : 0;
}
