#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The files this process holds open to read (the audio readers' files), by
// identity, so that a reference to a file finds it through a reader's
// descriptor without holding one of its own. Any thread: the registry's lock
// is held only across a few system calls on the descriptors, and a holder
// leaves before it closes its descriptor, so no descriptor is looked at after
// it is closed (or reused for another file).
namespace HeldFiles {

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // When the file was made, in nanoseconds since the epoch, so that a new
    // file given the inode of one freed since is told apart; 0 where the
    // filesystem does not say.
    std::int64_t birth = 0;

    // The same device and inode, and the same birth where both know it.
    bool isSameFile(const Identity& other) const;
};

// The birth of the file open on a descriptor, of the item at a path itself
// (a link is not followed); 0 when it cannot be told.
std::int64_t birthOf(int fd);
std::int64_t birthAt(const std::string& path);

// Registers an open descriptor under its file's identity for as long as it
// lives; nothing is registered for a descriptor that cannot be examined.
// Destroy it before closing the descriptor.
class Hold {
public:
    Hold() = default;
    explicit Hold(int fd);
    ~Hold();
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    void release();

    std::optional<Identity> _identity;
    int _fd = -1;
};

// A descriptor of its own onto a held file and the path that reads it,
// "/proc/self/fd/N"; both stay valid while the object lives.
class Contents {
public:
    explicit Contents(int fd);
    ~Contents();
    Contents(Contents&& other) noexcept;
    Contents& operator=(Contents&&) = delete;
    Contents(const Contents&) = delete;
    Contents& operator=(const Contents&) = delete;

    const std::string& path() const { return _path; }

private:
    int _fd;
    std::string _path;
};

// The path a held file of this identity has now: the name the kernel gives
// its descriptor, when that name still leads to the file. nullopt when no
// such file is held, when its last link is gone, or when its name lies out
// of reach (its disk was unmounted under it).
std::optional<std::string> presentPath(Identity identity);

// The contents of a held file of this identity, read afresh through its
// descriptor (whether or not the file still has a name); nullopt when none
// is held or it cannot be opened again.
std::optional<Contents> contents(Identity identity);

} // namespace HeldFiles
