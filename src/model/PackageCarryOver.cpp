#include "model/PackageCarryOver.h"

#include "foundation/KivLog.h"
#include "model/MediaName.h"
#include "model/PackagePath.h"
#include "platform/files/FileOperations.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace PackageCarryOver {
namespace {

std::optional<struct stat> statusOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

bool isSameItem(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Two regular files holding the same bytes.
bool sameContents(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) {
        return false;
    }
    std::vector<char> one(FileOperations::kCopyChunk);
    std::vector<char> two(FileOperations::kCopyChunk);
    while (true) {
        first.read(one.data(), static_cast<std::streamsize>(one.size()));
        second.read(two.data(), static_cast<std::streamsize>(two.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(one.begin(), one.begin() + first.gcount(), two.begin())) {
            return false;
        }
        if (first.gcount() == 0 || (!first && !second)) {
            return !first.bad() && !second.bad();
        }
    }
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Moves the item into the folder under its own name, or, where that is taken,
// under the first free numbered one.
bool moveInto(const std::string& from, const std::string& folder, const std::string& name) {
    int error = FileOperations::renameWithoutReplacing(from, folder + "/" + name);
    if (error == EEXIST) {
        const auto free = MediaName::firstFreeName(name, [&folder](const std::string& candidate) {
            return FileOperations::itemExists(folder + "/" + candidate);
        });
        if (!free) {
            logFormat("Error - found no free name in %s to keep %s", folder.c_str(), from.c_str());
            return false;
        }
        error = FileOperations::renameWithoutReplacing(from, folder + "/" + *free);
        if (error == 0) {
            logFormat("Kept %s of the previous package as %s/%s", name.c_str(), folder.c_str(),
                      free->c_str());
        }
    }
    if (error != 0) {
        logFormat("Error - failed to keep %s in %s: %s", from.c_str(), folder.c_str(),
                  FileOperations::errorText(error).c_str());
        return false;
    }
    return true;
}

bool carryMedia(const std::string& oldMedia, const std::string& newMedia, const Rules& rules) {
    bool complete = true;
    for (const std::string& name : namesIn(oldMedia)) {
        const std::string from = oldMedia + "/" + name;
        const std::string mediaName = std::string(MediaName::kMediaFolder) + "/" + name;
        const auto status = statusOf(from);
        if (!status) {
            continue;
        }
        const auto there = statusOf(newMedia + "/" + name);
        if (there && isSameItem(*status, *there)) {
            continue; // the new package links the very file
        }
        // The same bytes under the same name: nothing is lost.
        if (there && S_ISREG(status->st_mode) && S_ISREG(there->st_mode) &&
            status->st_size == there->st_size && sameContents(from, newMedia + "/" + name)) {
            continue;
        }
        const bool deletable = S_ISREG(status->st_mode) && rules.own.contains(mediaName) &&
                               !rules.kept.contains(mediaName);
        if (!deletable && !moveInto(from, newMedia, name)) {
            complete = false;
        }
    }
    return complete;
}

} // namespace

bool carryOver(const std::string& oldPackage, const std::string& newPackage, const Rules& rules) {
    bool complete = true;
    for (const std::string& name : namesIn(oldPackage)) {
        const std::string from = oldPackage + "/" + name;
        const auto status = statusOf(from);
        if (!status || (name == PackagePath::kDocumentFile && S_ISREG(status->st_mode))) {
            continue;
        }
        if (name == MediaName::kMediaFolder && S_ISDIR(status->st_mode)) {
            complete = carryMedia(from, newPackage + "/" + name, rules) && complete;
            continue;
        }
        complete = moveInto(from, newPackage, name) && complete;
    }
    return complete;
}

} // namespace PackageCarryOver
