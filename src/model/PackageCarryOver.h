#pragma once

#include <set>
#include <string>

// After a save has swapped its new package in: whatever the old package holds
// that the save cannot account for moves into the new one, so that removing
// the old package deletes only media the program itself put there and nothing
// needs any more. Any thread; touches the file system only.
namespace PackageCarryOver {

struct Rules {
    // Media names ("Media/x.wav") the program put in the old package itself.
    std::set<std::string> own;
    // Names something still needs, whoever put them there.
    std::set<std::string> kept;
};

// True when the old package holds nothing more that must stay: it may then be
// removed. An item whose name the new package has taken by another file is
// kept under the first free numbered name beside it, and logged.
bool carryOver(const std::string& oldPackage, const std::string& newPackage, const Rules& rules);

} // namespace PackageCarryOver
