#include "model/PackageWriter.h"

#include "foundation/KivLog.h"
#include "model/MediaName.h"
#include "model/PackageFolder.h"
#include "model/PackagePath.h"
#include "model/SaveStaging.h"
#include "model/SavingError.h"
#include "platform/files/FileOperations.h"
#include "platform/files/PathIdentity.h"

#include <cerrno>

namespace {

bool isPackageName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != "/";
}

void syncParent(const std::string& parent) {
    if (const int error = FileOperations::syncDirectory(parent); error != 0) {
        logFormat("Failed to flush the folder %s: %s", parent.c_str(),
                  FileOperations::errorText(error).c_str());
    }
}

// A full or read-only destination refuses any media, a held file's too: the
// save fails and the file may be copied once there is room. Anything else
// comes from reading the held file.
bool destinationRefused(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS;
}

} // namespace

KivError PackageWriter::write(const PackageContents& contents, const std::string& packagePath,
                              const FileOperations::FileState* expected,
                              std::optional<FileOperations::FileState>* written,
                              std::optional<PackageIdentity>* writtenPackage,
                              std::set<std::string>* unreadMedia) const {
    std::string target = packagePath;
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    const std::string name = MediaName::lastPathComponent(target);
    if (target.empty() || target.front() != '/' || !isPackageName(name)) {
        return SavingError::notAFile(packagePath);
    }
    const std::size_t parentLength = target.size() - name.size() - 1;
    const std::string parent = parentLength == 0 ? "/" : target.substr(0, parentLength);
    const std::string document = target + "/" + PackagePath::kDocumentFile;
    const auto unchanged = [&] {
        return expected == nullptr || FileOperations::fileState(document) == *expected;
    };
    // A save in place writes into its own package only: never through a link
    // put at its path, nor into a file or plain folder that took its place.
    // A package folder there is the show as another copy of the program
    // saved it (every save swaps in a new folder): the document's state
    // tells, and its media stay.
    const auto samePackage = [&]() -> KivError {
        if (!contents.package || !FileOperations::itemExists(target) ||
            PackageFolder::identity(target) == contents.package ||
            PackageFolder::isPackage(target)) {
            return {};
        }
        return SavingError::notThePackage(target, PackageFolder::describe(target));
    };
    if (KivError error = samePackage()) {
        return error;
    }
    if (!unchanged()) {
        return SavingError::changedOnDisk(target);
    }
    SaveStaging::removeLeftovers(target);

    std::string staging;
    int error = fault(Step::CreateStaging);
    if (error == 0) {
        error =
            FileOperations::makeUniqueDirectory(parent, SaveStaging::stagingPrefix(name), staging);
    }
    if (error != 0) {
        return SavingError::createDirectory(target, FileOperations::errorText(error));
    }
    // Held until the save ends: a staging folder whose lock is free is a
    // leftover any later save of the show removes.
    const SaveStaging::Lock stagingLock(staging);
    std::set<std::string> unread;
    KivError result = build(contents, staging, target, unread);
    // The staging folder moves whole: its "document" keeps its state.
    const auto state = FileOperations::fileState(staging + "/" + PackagePath::kDocumentFile);
    const auto identity = PackageFolder::identity(staging);
    if (!result) {
        result = samePackage();
    }
    if (!result && !unchanged()) {
        result = SavingError::changedOnDisk(target);
    }
    if (!result) {
        // Once swapped out, the old package lies where a leftover would.
        const SaveStaging::Lock packageLock(target);
        PackageCarryOver::Rules rules = rulesFor(contents, target);
        // The new document names them still: whatever the old package holds
        // under those names stays.
        rules.kept.insert(unread.begin(), unread.end());
        result = swapIn(staging, target, parent, rules);
        FileOperations::removeTree(SaveStaging::swapMarker(staging));
    }
    if (!result && written != nullptr) {
        *written = state;
    }
    if (!result && writtenPackage != nullptr) {
        *writtenPackage = identity;
    }
    if (!result && unreadMedia != nullptr) {
        *unreadMedia = std::move(unread);
    }
    if (result) {
        FileOperations::removeTree(staging);
    }
    return result;
}

PackageCarryOver::Rules PackageWriter::rulesFor(const PackageContents& contents,
                                                const std::string& packagePath) {
    PackageCarryOver::Rules rules;
    rules.kept = contents.keptNames;
    std::optional<FileOperations::FileState> onDisk;
    auto named = PackageFolder::mediaNamesOnDisk(packagePath, onDisk);
    // Only a document the program itself wrote or read tells which media it
    // put there; another copy's version may be playing every file it names.
    if (onDisk && onDisk == contents.ownDocument) {
        rules.own = std::move(named);
        rules.own.insert(contents.formerlyKept.begin(), contents.formerlyKept.end());
    } else {
        rules.kept.merge(named);
    }
    return rules;
}

KivError PackageWriter::build(const PackageContents& contents, const std::string& staging,
                              const std::string& packagePath, std::set<std::string>& unread) const {
    const std::string mediaFolder = staging + "/" + MediaName::kMediaFolder;
    int error = fault(Step::CreateMedia);
    if (error == 0) {
        error = FileOperations::makeDirectory(mediaFolder);
    }
    if (error != 0) {
        return SavingError::createMedia(packagePath + "/" + MediaName::kMediaFolder,
                                        FileOperations::errorText(error));
    }
    for (const PackageMedia& media : contents.media) {
        const std::string destination = staging + "/" + media.name;
        if (!MediaName::isTrustedDocumentPath(media.name)) {
            error = EINVAL;
        } else {
            // A file of the very package this save replaces is the package's
            // own: linked, it stays the only name of its bytes once the old
            // package goes. Any other file is copied, so that the package
            // holds its own media and a change to the file does not reach it.
            error =
                PathIdentity::isBelow(media.source, packagePath) ? fault(Step::LinkMedia) : EXDEV;
            if (error == 0) {
                error = FileOperations::linkFile(media.source, destination);
            }
            if (error != 0) {
                error = fault(Step::CopyMedia);
                if (error == 0) {
                    error = FileOperations::copyFile(media.source, destination);
                }
                // A held file whose disk is gone must not keep the rest of
                // the show from being saved; the failed copy has removed what
                // it wrote.
                if (error != 0 && media.held && !destinationRefused(error)) {
                    logFormat("Saved %s without %s: what the program holds of it cannot be "
                              "read: %s",
                              packagePath.c_str(), media.name.c_str(),
                              FileOperations::errorText(error).c_str());
                    unread.insert(media.name);
                    continue;
                }
            }
        }
        if (error != 0) {
            return SavingError::saveMedia(media.source, packagePath + "/" + media.name,
                                          FileOperations::errorText(error));
        }
    }
    error = fault(Step::WriteDocument);
    if (error == 0) {
        error = FileOperations::writeNewFile(staging + "/" + PackagePath::kDocumentFile,
                                             contents.documentText);
    }
    if (error != 0) {
        return SavingError::saveDocument(FileOperations::errorText(error));
    }
    error = fault(Step::SyncFolders);
    if (error == 0) {
        error = FileOperations::syncDirectory(mediaFolder);
    }
    if (error == 0) {
        error = FileOperations::syncDirectory(staging);
    }
    if (error != 0) {
        return SavingError::createDirectory(packagePath, FileOperations::errorText(error));
    }
    return {};
}

KivError PackageWriter::swapIn(const std::string& staging, const std::string& packagePath,
                               const std::string& parent,
                               const PackageCarryOver::Rules& rules) const {
    if (!FileOperations::itemExists(packagePath)) {
        int error = fault(Step::Rename);
        if (error == 0) {
            error = FileOperations::rename(staging, packagePath);
        }
        if (error != 0) {
            return SavingError::createDirectory(packagePath, FileOperations::errorText(error));
        }
        syncParent(parent);
        return {};
    }
    // Written before the swap: should the program end before the old package
    // has given up what it must keep, no later save takes it for a leftover.
    if (const int markerError = FileOperations::writeNewFile(SaveStaging::swapMarker(staging), {});
        markerError != 0) {
        return SavingError::createDirectory(packagePath, FileOperations::errorText(markerError));
    }
    syncParent(parent);
    int error = fault(Step::Exchange);
    if (error == 0) {
        error = FileOperations::exchange(staging, packagePath);
    }
    if (error == EINVAL || error == ENOSYS) {
        return replaceByRenames(staging, packagePath, parent, rules);
    }
    if (error != 0) {
        return SavingError::removePrevious(packagePath, FileOperations::errorText(error));
    }
    syncParent(parent);
    // The staging folder now holds the previous package.
    if (PackageCarryOver::carryOver(staging, packagePath, rules)) {
        removeOld(staging);
    } else {
        keepOld(staging, parent, MediaName::lastPathComponent(packagePath));
    }
    return {};
}

// Where the file system cannot exchange two items: the old package moves into
// a folder of its own first and comes back when the new one cannot take its
// place.
KivError PackageWriter::replaceByRenames(const std::string& staging, const std::string& packagePath,
                                         const std::string& parent,
                                         const PackageCarryOver::Rules& rules) const {
    const std::string name = MediaName::lastPathComponent(packagePath);
    std::string aside;
    int error = FileOperations::makeUniqueDirectory(parent, SaveStaging::asidePrefix(name), aside);
    if (error != 0) {
        return SavingError::removePrevious(packagePath, FileOperations::errorText(error));
    }
    const std::string previous = aside + "/" + name;
    error = fault(Step::Rename);
    if (error == 0) {
        error = FileOperations::rename(packagePath, previous);
    }
    if (error != 0) {
        FileOperations::removeTree(aside);
        return SavingError::removePrevious(packagePath, FileOperations::errorText(error));
    }
    error = fault(Step::Rename);
    if (error == 0) {
        error = FileOperations::rename(staging, packagePath);
    }
    if (error != 0) {
        if (const int restoreError = FileOperations::rename(previous, packagePath);
            restoreError != 0) {
            logFormat("Failed to put the previous package back from %s: %s", previous.c_str(),
                      FileOperations::errorText(restoreError).c_str());
        } else {
            FileOperations::removeTree(aside);
        }
        return SavingError::removePrevious(packagePath, FileOperations::errorText(error));
    }
    syncParent(parent);
    if (PackageCarryOver::carryOver(previous, packagePath, rules)) {
        removeOld(aside);
    } else {
        logFormat("The previous package stays at %s", previous.c_str());
    }
    return {};
}

// What could not be moved into the new package stays in the old one, under a
// name no later save takes for a leftover.
void PackageWriter::keepOld(const std::string& oldPackage, const std::string& parent,
                            const std::string& name) const {
    std::string aside;
    if (FileOperations::makeUniqueDirectory(parent, SaveStaging::asidePrefix(name), aside) == 0 &&
        FileOperations::rename(oldPackage, aside + "/" + name) == 0) {
        logFormat("The previous package stays at %s/%s", aside.c_str(), name.c_str());
        return;
    }
    logFormat("The previous package stays at %s", oldPackage.c_str());
}

void PackageWriter::removeOld(const std::string& path) const {
    int error = fault(Step::RemoveOld);
    if (error == 0) {
        error = FileOperations::removeTree(path);
    }
    if (error != 0) {
        logFormat("Error - failed to remove previous item at %s: %s", path.c_str(),
                  FileOperations::errorText(error).c_str());
    }
}
