#pragma once

#include "platform/files/FileOperations.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

// A workspace's folder for imported media, "<state>/Pondra/pondra-<pid>-<n>",
// created so that no two workspaces, of this process or another, share one.
// It lies in the state folder, not the cache: until the show is saved it
// holds the only copy of what the operator dropped, which no cache cleaner
// may take. Failures are only logged: without a folder, imports fail and the
// workspace goes on. Removed with everything in it when the workspace closes;
// the folders of a process that ended without closing them go at the next
// start (removeLeftovers).
//
// Main thread, except copyFileIntoTmp() and removeLeftovers(), which run on
// any thread.
class TemporaryMediaFolder {
public:
    // $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state;
    // empty when neither is known.
    static std::string stateFolder();

    // Removes the import folders under `state` whose process is gone; those
    // of running processes (this one too) stay. Failures are logged.
    static void removeLeftovers(const std::string& state = stateFolder());

    explicit TemporaryMediaFolder(const std::string& state = stateFolder(),
                                  const std::function<unsigned()>& number = {});
    ~TemporaryMediaFolder();
    TemporaryMediaFolder(const TemporaryMediaFolder&) = delete;
    TemporaryMediaFolder& operator=(const TemporaryMediaFolder&) = delete;

    // Empty when the folder could not be made, and after remove().
    const std::string& path() const { return _path; }

    // Copies the file a path (or its chain of symbolic links) leads to into
    // the folder under the path's own file name (made valid UTF-8, a name that
    // is not being taken as Latin-1), numbered stem-N.ext when taken; the
    // copy's path, or nullopt (logged, and told in `problem`) when it fails or
    // is called off through `cancelled`, which leaves no partial copy. A file
    // that changes during the copy, or is not in the state `expected` (when
    // given) as it begins, is not copied (see FileOperations::copyFile).
    std::optional<std::string>
    copyFileIntoTmp(const std::string& path, const std::atomic<bool>* cancelled = nullptr,
                    std::string* problem = nullptr,
                    const FileOperations::FileState* expected = nullptr) const;

    bool contains(const std::string& path) const;

    // Deletes the folder; logs a failure.
    void remove();

private:
    std::string _path;
};
