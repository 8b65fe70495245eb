#pragma once

#include <QString>

#include <string>

// A path that came through Qt (a file panel's choice) as the file system
// spells it. Linux names are bytes; Qt decodes them as UTF-8 and puts U+FFFD
// for bytes that are not, which encoding back cannot undo. Each such part of
// the path is found again among its folder's entries by its decoded name.
namespace KivLocalPath {

// The path's bytes: each part that does not survive decoding is the one
// entry of its folder that decodes to it; a part no entry (or more than one)
// decodes to stays as Qt encodes it. GUI thread: reads the folders on the
// way, as the panel that offered the path just did.
std::string bytesOf(const QString& path);

} // namespace KivLocalPath
