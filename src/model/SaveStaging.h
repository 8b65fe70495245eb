#pragma once

#include <string>

// The hidden folders a save builds a package in (".Show.pondra.saving-N")
// or moves the old one aside into (".Show.pondra.previous-N"). The save holds
// a lock on each while it runs, so one whose lock is free belongs to a save
// whose program is gone. Any thread.
namespace SaveStaging {

std::string stagingPrefix(const std::string& packageName);
std::string asidePrefix(const std::string& packageName);
// The file beside a staging folder that says it is being swapped with the
// package: from then on that folder may hold the old package, never to be
// removed as a leftover.
std::string swapMarker(const std::string& stagingFolder);

// A lock on a folder, held until it goes (or its program does).
class Lock {
public:
    // Waits for nothing: a folder another save holds is not locked.
    explicit Lock(const std::string& folder);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    bool isHeld() const { return _descriptor >= 0; }

private:
    int _descriptor = -1;
};

// Removes the staging folders of the package's earlier saves whose program
// is gone, each logged. Links and other items of those names stay, and so do
// the folders an old package was moved aside into: one may hold the only
// copy of the show. A staging folder whose save died during its swap is
// moved aside into such a folder instead.
void removeLeftovers(const std::string& packagePath);

} // namespace SaveStaging
