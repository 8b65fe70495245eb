#pragma once

#include "audio/core/KivError.h"
#include "model/PackageCarryOver.h"
#include "model/PackageContents.h"
#include "platform/files/FileOperations.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

// Writes a package "NAME.pondra/" ("document" and "Media/") without ever
// losing the one it replaces: the new package is built in a staging folder
// beside the target, flushed to disk, and swapped in by one rename. Until the
// swap succeeds the old package is untouched; a failure removes the staging
// folder. Media are copied (reflinked where the file system offers it), so the
// package holds its own and a change to a file outside it never reaches it;
// only media taken from the old package itself are hard-linked before the
// swap, so saving in place keeps them at no cost, the package's own still.
// After the swap the old package gives up only the media the program put
// there itself that nothing names any more: everything else in it moves
// into the new one (see PackageCarryOver).
//
// Any thread; touches the file system only.
class PackageWriter {
public:
    // The steps a test can make fail, in order.
    enum class Step {
        CreateStaging,
        CreateMedia,
        LinkMedia, // media of the package replaced; a failed link falls back to copying
        CopyMedia,
        WriteDocument,
        SyncFolders,
        Exchange, // EINVAL or ENOSYS takes the fallback of two renames
        Rename,
        RemoveOld, // after the swap: only logged, the save has succeeded
    };
    // Answers the errno the step fails with, or 0 to let it run.
    using FaultInjector = std::function<int(Step)>;

    explicit PackageWriter(FaultInjector faults = {})
        : _faults(std::move(faults)) {}

    // An empty error on success, `written` then holding the state of the new
    // "document". With `expected`, a save in place: a "document" on disk in
    // any other state (another program saved over it, or took it away) fails
    // it with code 8 and leaves the package as it is; it is looked at before
    // the package is built and again just before the swap. With
    // `contents.package`, anything but that folder at the path (a link, a
    // file, another folder) fails it with code 9, looked at likewise.
    // `writtenPackage` then holds the new package folder's identity.
    // Media read back from a held file (PackageMedia::held) that cannot be
    // read (its disk is gone) are left out without failing the save: their
    // names go to `unreadMedia`, and the old package keeps what it holds
    // under them, as the document still names them.
    KivError write(const PackageContents& contents, const std::string& packagePath,
                   const FileOperations::FileState* expected = nullptr,
                   std::optional<FileOperations::FileState>* written = nullptr,
                   std::optional<PackageIdentity>* writtenPackage = nullptr,
                   std::set<std::string>* unreadMedia = nullptr) const;

private:
    int fault(Step step) const { return _faults ? _faults(step) : 0; }
    KivError build(const PackageContents& contents, const std::string& staging,
                   const std::string& packagePath, std::set<std::string>& unread) const;
    // What the old package may give up, read just before the swap.
    static PackageCarryOver::Rules rulesFor(const PackageContents& contents,
                                            const std::string& packagePath);
    KivError swapIn(const std::string& staging, const std::string& packagePath,
                    const std::string& parent, const PackageCarryOver::Rules& rules) const;
    KivError replaceByRenames(const std::string& staging, const std::string& packagePath,
                              const std::string& parent,
                              const PackageCarryOver::Rules& rules) const;
    void removeOld(const std::string& path) const;
    void keepOld(const std::string& oldPackage, const std::string& parent,
                 const std::string& name) const;

    FaultInjector _faults;
};
