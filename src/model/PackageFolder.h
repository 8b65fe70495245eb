#pragma once

#include "model/PackageContents.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

// What sits at a package's path, told without following a link there, and
// which media a package's "document" names. Any thread.
namespace PackageFolder {

// The folder at the path; none for a link, a file or nothing.
std::optional<PackageIdentity> identity(const std::string& path);

// True for a folder, not reached through a link, holding a regular
// "document": a package, whoever saved it.
bool isPackage(const std::string& path);

// What the path holds, for an alert: "a link to /x/Other.pondra", "a file",
// "another folder" or "nothing".
std::string describe(const std::string& path);

// Every media name ("Media/x.wav") a document's text names; none for text
// that is not a document.
std::set<std::string> mediaNames(std::string_view documentText);

// The media names of the package's "document" and its state as read; the
// names are empty when it cannot be read.
std::set<std::string> mediaNamesOnDisk(const std::string& packagePath,
                                       std::optional<FileOperations::FileState>& state);

} // namespace PackageFolder
