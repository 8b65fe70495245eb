#include "platform/files/HeldFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace HeldFiles {

namespace {

// Device and inode; the birth is compared apart, as one side may not know it.
using Key = std::pair<std::uint64_t, std::uint64_t>;

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        return std::hash<std::uint64_t>()(key.second * 31 + key.first);
    }
};

struct Entry {
    int fd;
    std::int64_t birth;
};

struct Registry {
    std::mutex mutex;
    std::unordered_multimap<Key, Entry, KeyHash> held;
};

Key keyOf(const Identity& identity) {
    return {identity.device, identity.inode};
}

std::int64_t birthFrom(const struct statx& status) {
    if ((status.stx_mask & STATX_BTIME) == 0) {
        return 0;
    }
    return status.stx_btime.tv_sec * 1000000000LL + status.stx_btime.tv_nsec;
}

Registry& registry() {
    static Registry shared;
    return shared;
}

Identity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            0};
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

std::optional<std::string> nameOf(int fd, const Identity& identity) {
    struct stat held {};
    // A file whose last link is gone has been deleted, though we still hold it.
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0) {
        return std::nullopt;
    }
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(descriptorPath(fd).c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        return std::nullopt;
    }
    std::string path(buffer, static_cast<std::size_t>(length));
    // The name must still lead to the held file: not to one put in its place
    // since, nor to a name left from a mount that is gone.
    struct stat named {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &named) != 0 ||
        !identityOf(named).isSameFile(identity)) {
        return std::nullopt;
    }
    return path;
}

} // namespace

bool Identity::isSameFile(const Identity& other) const {
    return device == other.device && inode == other.inode &&
           (birth == 0 || other.birth == 0 || birth == other.birth);
}

std::int64_t birthOf(int fd) {
    struct statx status {};
    return ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &status) == 0 ? birthFrom(status) : 0;
}

std::int64_t birthAt(const std::string& path) {
    struct statx status {};
    return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) == 0
               ? birthFrom(status)
               : 0;
}

Hold::Hold(int fd) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return;
    }
    _identity = identityOf(status);
    _identity->birth = birthOf(fd);
    _fd = fd;
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.held.emplace(keyOf(*_identity), Entry{_fd, _identity->birth});
}

Hold::~Hold() {
    release();
}

Hold::Hold(Hold&& other) noexcept
    : _identity(std::exchange(other._identity, std::nullopt))
    , _fd(std::exchange(other._fd, -1)) {}

Hold& Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        _identity = std::exchange(other._identity, std::nullopt);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

void Hold::release() {
    if (!_identity) {
        return;
    }
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto [first, last] = shared.held.equal_range(keyOf(*_identity));
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.fd == _fd) {
            shared.held.erase(entry);
            break;
        }
    }
    _identity.reset();
    _fd = -1;
}

Contents::Contents(int fd)
    : _fd(fd)
    , _path(descriptorPath(fd)) {}

Contents::~Contents() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

Contents::Contents(Contents&& other) noexcept
    : _fd(std::exchange(other._fd, -1))
    , _path(std::move(other._path)) {}

std::optional<std::string> presentPath(Identity identity) {
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto [first, last] = shared.held.equal_range(keyOf(identity));
    for (auto entry = first; entry != last; ++entry) {
        const Identity held{identity.device, identity.inode, entry->second.birth};
        if (!held.isSameFile(identity)) {
            continue;
        }
        if (auto path = nameOf(entry->second.fd, held)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<Contents> contents(Identity identity) {
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    auto [first, last] = shared.held.equal_range(keyOf(identity));
    for (auto entry = first; entry != last; ++entry) {
        if (!Identity{identity.device, identity.inode, entry->second.birth}.isSameFile(identity)) {
            continue;
        }
        // Opened anew rather than duplicated, so its reads keep their own offset.
        const int fd = ::open(descriptorPath(entry->second.fd).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            return Contents(fd);
        }
    }
    return std::nullopt;
}

} // namespace HeldFiles
