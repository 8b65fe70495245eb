#pragma once

#include "foundation/KivArchivable.h"
#include "platform/alias/KivAliasRecord.h"
#include "platform/files/HeldFiles.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class KivKeyedDecoder;

// A reference to a file by its identity (device, inode) and path, holding no
// descriptor of its own: a large show would run out of them. It looks, in
// order, for
// - a reader of this process that holds the file open (HeldFiles): the name
//   its descriptor has now, so renames and moves are followed while it plays;
// - the file itself at the last known path, then at the recorded one;
// - any regular file at those paths, once the file itself is gone (deleted,
//   replaced by a save that writes beside and renames over, its disk
//   mounted again, another copy's save swapping the package): a file put at
//   the same place is the file the operator means, and the alias takes on
//   its identity from then on.
// Only when none is found does it resolve to the empty string, without a
// message and without asking anyone.
//
// Any thread: the main thread and the read-ahead workers resolve the same
// alias; the record and the last known path are guarded by a mutex.
class KivAlias final : public KivArchivable {
public:
    // An alias without a record: it resolves to the empty string.
    KivAlias() = default;
    explicit KivAlias(std::optional<KivAliasRecord> record);
    KivAlias(const KivAlias& other);
    KivAlias& operator=(const KivAlias&) = delete;

    // nullptr for an empty path or a file that does not exist (silently);
    // other failures are logged and give nullptr too.
    static std::shared_ptr<KivAlias> aliasWithPath(const std::string& path);

    // The file's present path, or the empty string when it cannot be found.
    // A successful resolution becomes the last known path.
    std::string fullPath() const;
    // "file://" and the percent-encoded full path; empty when not found.
    std::string fileURL() const;
    std::string lastKnownFullPath() const;

    std::optional<KivAliasRecord> record() const;
    // Counts the times the alias took on another file's identity, so that
    // whoever opened the old file can tell it must open the new one.
    std::uint64_t identityChanges() const;
    // From now on refers to the other alias's file as the other does (record
    // and last known path); whoever shares this alias follows at once,
    // without reopening anything.
    void refer(const KivAlias& other);

    // What a reader of this process still holds open of the file, read
    // through a descriptor of its own ("/proc/self/fd/N"), for a save to copy
    // from when fullPath() finds nothing (the file was deleted while it
    // played); nullopt when no reader holds it.
    std::optional<HeldFiles::Contents> heldContents() const;

    // Equal when both resolve to the same path; two aliases that both fail to
    // resolve are equal only when their records are equal, so references to
    // two different missing files never are.
    bool isEqual(const KivAlias& other) const;
    bool operator==(const KivAlias& other) const { return isEqual(other); }
    std::string description() const { return fullPath(); }
    // The copy follows moves too, through the same readers.
    std::shared_ptr<KivAlias> copy() const { return std::make_shared<KivAlias>(*this); }

    // "alias": the record's bytes; "lastKnownPath": the last known path.
    void encodeWithCoder(KivKeyedEncoder& coder) const override;
    static std::shared_ptr<KivAlias> initWithCoder(const KivKeyedDecoder& coder);

private:
    mutable std::mutex _mutex;
    mutable std::optional<KivAliasRecord> _record; // guarded by _mutex
    // The file's birth as this process saw it (0: not known, as for an alias
    // read from an archive), so that an inode given to a new file after ours
    // was freed is not taken for ours.
    mutable std::int64_t _birth = 0;            // guarded by _mutex
    mutable std::string _lastKnownFullPath;     // guarded by _mutex
    mutable std::uint64_t _identityChanges = 0; // guarded by _mutex
};
