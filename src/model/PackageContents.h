#pragma once

#include "platform/files/FileOperations.h"
#include "platform/files/HeldFiles.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One media file of a package: the file it is saved from and its path inside
// the package ("Media/x.wav").
struct PackageMedia {
    std::string source;
    std::string name;
    // For a file deleted while a reader of the program held it: what `source`
    // reads it through, kept open until the writer has copied it.
    std::shared_ptr<const HeldFiles::Contents> held{};
};

// The package folder itself, as opened or last saved: a save in place writes
// only into this very folder.
struct PackageIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const PackageIdentity&) const = default;
};

// Everything a package is written from, taken from the model on the main
// thread so the writer touches no model object.
struct PackageContents {
    std::string documentText;
    std::vector<PackageMedia> media;
    // Media names ("Media/x.wav") the new document leaves out but something
    // of the program still names (an undo step, the clipboard, another
    // window, a cue whose file is missing): a save keeps them.
    std::set<std::string> keptNames{};
    // The package's "document" as the program last read or wrote it. Only
    // the media that document names were put there by the program, and only
    // while it is still on disk may a save delete any of them.
    std::optional<FileOperations::FileState> ownDocument{};
    // What the program's last save of the package kept for something that
    // named it then: the program's own too, on the same terms.
    std::set<std::string> formerlyKept{};
    // Where a save in place must find its package; none for a new one.
    std::optional<PackageIdentity> package{};
};
