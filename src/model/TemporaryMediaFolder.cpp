#include "model/TemporaryMediaFolder.h"

#include "foundation/KivLog.h"
#include "model/MediaName.h"
#include "platform/files/FileOperations.h"
#include "platform/files/SymlinkChain.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned kFolderNumbers = 1000000;
constexpr std::string_view kFolderPrefix = "pondra-";

std::string parentFolder(const std::string& state) {
    return state + "/Pondra";
}

// The process a folder named "pondra-<pid>-<n>" belongs to; 0 for any other name.
pid_t ownerOf(std::string_view name) {
    if (!name.starts_with(kFolderPrefix)) {
        return 0;
    }
    name.remove_prefix(kFolderPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end == name.data() + name.size() || *end != '-' || pid <= 0) {
        return 0;
    }
    return pid;
}

// A process of another user answers EPERM: it runs, so its folder stays.
bool isRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

std::string TemporaryMediaFolder::stateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        return state;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state";
    }
    return {};
}

void TemporaryMediaFolder::removeLeftovers(const std::string& state) {
    if (state.empty()) {
        return;
    }
    const std::string parent = parentFolder(state);
    std::vector<std::string> gone;
    if (DIR* folder = ::opendir(parent.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const pid_t owner = ownerOf(entry->d_name);
            if (owner != 0 && owner != ::getpid() && !isRunning(owner)) {
                gone.emplace_back(parent + "/" + entry->d_name);
            }
        }
        ::closedir(folder);
    }
    for (const std::string& path : gone) {
        if (const int error = FileOperations::removeTree(path); error != 0) {
            logFormat("Failed to remove media left by an ended process at %s: %s", path.c_str(),
                      FileOperations::errorText(error).c_str());
        }
    }
}

TemporaryMediaFolder::TemporaryMediaFolder(const std::string& state,
                                           const std::function<unsigned()>& number) {
    const std::string parent = parentFolder(state);
    if (state.empty()) {
        logFormat("Failed to create temporary directory at %s: %s", parent.c_str(),
                  "no state folder is known");
        return;
    }
    int error = FileOperations::makeDirectories(parent);
    if (error == 0) {
        const auto nextNumber = [&number] {
            return (number ? number() : FileOperations::randomNumber()) % kFolderNumbers;
        };
        // The process's id in the name tells a later start whether we still run.
        const std::string prefix = std::string(kFolderPrefix) + std::to_string(::getpid()) + "-";
        error = FileOperations::makeUniqueDirectory(parent, prefix, _path, nextNumber);
    }
    if (error != 0) {
        logFormat("Failed to create temporary directory at %s: %s", parent.c_str(),
                  FileOperations::errorText(error).c_str());
    }
}

TemporaryMediaFolder::~TemporaryMediaFolder() {
    remove();
}

std::optional<std::string>
TemporaryMediaFolder::copyFileIntoTmp(const std::string& path, const std::atomic<bool>* cancelled,
                                      std::string* problem,
                                      const FileOperations::FileState* expected) const {
    const auto fail = [&](const std::string& why) -> std::optional<std::string> {
        logFormat("Failed to copy %s when importing: %s", path.c_str(), why.c_str());
        if (problem) {
            *problem = why;
        }
        return std::nullopt;
    };
    const auto source = ResolveSymlinkChain(path);
    if (!source) {
        return fail("the file or its symbolic links cannot be followed");
    }
    if (_path.empty()) {
        return fail("there is no temporary directory");
    }
    // Each name is tried by the copy itself, which never replaces a file, so
    // two imports cannot take the same name.
    int copyError = 0;
    const auto name = MediaName::firstFreeName(
        MediaName::textName(MediaName::lastPathComponent(path)), [&](const std::string& candidate) {
            copyError =
                FileOperations::copyFile(*source, _path + "/" + candidate, cancelled, expected);
            return copyError == EEXIST;
        });
    if (!name) {
        logFormat("Cannot seem to find a filename that does not exist while importing media: %s",
                  path.c_str());
        if (problem) {
            *problem = "no free name is left for it";
        }
        return std::nullopt;
    }
    if (copyError != 0) {
        return fail(FileOperations::errorText(copyError));
    }
    return _path + "/" + *name;
}

bool TemporaryMediaFolder::contains(const std::string& path) const {
    return MediaName::isInsideFolder(path, _path);
}

void TemporaryMediaFolder::remove() {
    if (_path.empty()) {
        return;
    }
    if (const int error = FileOperations::removeTree(_path); error != 0) {
        logFormat("Failed to clean up tmp dir on close: %s",
                  FileOperations::errorText(error).c_str());
    }
    _path.clear();
}
