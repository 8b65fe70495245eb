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

std::string swapMarker(const std::string& stagingFolder) {
    return stagingFolder + ".swapping";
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

namespace {

// The save died between its swap and the end of its carry-over: the folder
// may be the old package with files nothing else holds.
void keepAside(const std::string& folder, const std::string& parent, const std::string& name) {
    std::string aside;
    if (FileOperations::makeUniqueDirectory(parent, asidePrefix(name), aside) == 0 &&
        FileOperations::rename(folder, aside + "/" + name) == 0) {
        logFormat("An earlier save of %s ended during its swap: its folder stays at %s/%s",
                  name.c_str(), aside.c_str(), name.c_str());
        return;
    }
    logFormat("An earlier save of %s ended during its swap: its folder stays at %s", name.c_str(),
              folder.c_str());
}

} // namespace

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
        const std::string marker = swapMarker(entry.path().string());
        if (FileOperations::itemExists(marker)) {
            keepAside(entry.path().string(), package.parent_path().string(), name);
            std::filesystem::remove(marker, error);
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
