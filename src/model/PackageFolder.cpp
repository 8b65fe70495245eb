#include "model/PackageFolder.h"

#include "model/MediaName.h"
#include "model/PackagePath.h"
#include "model/WorkspaceArchive.h"

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

namespace PackageFolder {
namespace {

void collect(const nlohmann::json& value, std::set<std::string>& names) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (MediaName::isTrustedDocumentPath(text)) {
            names.insert(text);
        }
    } else if (value.is_structured()) {
        for (const auto& item : value) {
            collect(item, names);
        }
    }
}

} // namespace

std::optional<PackageIdentity> identity(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return PackageIdentity{status.st_dev, status.st_ino};
}

bool isPackage(const std::string& path) {
    struct stat status {};
    return identity(path) &&
           ::lstat((path + "/" + PackagePath::kDocumentFile).c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

std::string describe(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return "nothing";
    }
    if (S_ISLNK(status.st_mode)) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(path, error);
        return error ? "a link" : "a link to " + target.string();
    }
    return S_ISDIR(status.st_mode) ? "another folder" : "a file";
}

std::set<std::string> mediaNames(std::string_view documentText) {
    std::set<std::string> names;
    const auto json = nlohmann::json::parse(documentText, nullptr, false);
    if (!json.is_discarded()) {
        collect(json, names);
    }
    return names;
}

std::set<std::string> mediaNamesOnDisk(const std::string& packagePath,
                                       std::optional<FileOperations::FileState>& state) {
    std::string text;
    FileOperations::FileState read;
    state.reset();
    if (FileOperations::readRegularFile(packagePath + "/" + PackagePath::kDocumentFile,
                                        WorkspaceArchive::kMaximumDocumentSize, text, &read) != 0) {
        return {};
    }
    state = read;
    return mediaNames(text);
}

} // namespace PackageFolder
