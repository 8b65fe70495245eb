#include "model/SaveStaging.h"

#include "foundation/KivLog.h"
#include "model/MediaName.h"
#include "platform/files/FileOperations.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace SaveStaging {

std::string stagingPrefix(const std::string& packageName) {
    return "." + packageName + ".saving-";
}

std::string asidePrefix(const std::string& packageName) {
    return "." + packageName + ".previous-";
}

Lock::Lock(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return;
    }
    _descriptor = descriptor;
}

Lock::~Lock() {
    if (_descriptor >= 0) {
        ::close(_descriptor);
    }
}

void removeLeftovers(const std::string& packagePath) {
    const std::filesystem::path package(packagePath);
    const std::string name = MediaName::lastPathComponent(packagePath);
    const std::string staging = stagingPrefix(name);
    std::error_code error;
    std::filesystem::directory_iterator entries(package.parent_path(), error);
    if (error) {
        return;
    }
    for (const auto& entry : entries) {
        const std::string entryName = entry.path().filename().string();
        if (!entryName.starts_with(staging)) {
            continue;
        }
        // Opened without following a link: only a real folder is locked.
        const Lock lock(entry.path().string());
        if (!lock.isHeld()) {
            continue;
        }
        if (const int removeError = FileOperations::removeTree(entry.path().string());
            removeError != 0) {
            logFormat("Failed to remove the leftover of an earlier save at %s: %s",
                      entry.path().c_str(), FileOperations::errorText(removeError).c_str());
        } else {
            logFormat("Removed the leftover of an earlier save at %s", entry.path().c_str());
        }
    }
}

} // namespace SaveStaging
