#include "KivUI/services/KivLocalPath.h"

#include <dirent.h>

#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>

namespace {

// The one entry of `folder` whose decoded name is `name`, or none.
std::optional<std::string> entryDecodingTo(const std::string& folder, const QString& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (QFile::decodeName(entry->d_name) != name) {
            continue;
        }
        if (found) {
            return std::nullopt;
        }
        found = entry->d_name;
    }
    return found;
}

} // namespace

std::string KivLocalPath::bytesOf(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter)) {
        return QFile::encodeName(path).toStdString();
    }
    std::string bytes;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        std::string spelt = QFile::encodeName(part).toStdString();
        if (part.contains(QChar::ReplacementCharacter)) {
            // The folder so far: the root's first part is empty.
            const std::string folder = bytes.empty() ? (i == 0 ? "." : "/") : bytes;
            if (auto entry = entryDecodingTo(folder, part)) {
                spelt = std::move(*entry);
            }
        }
        if (i > 0) {
            bytes += '/';
        }
        bytes += spelt;
    }
    return bytes;
}
