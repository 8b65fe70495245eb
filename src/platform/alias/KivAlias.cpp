#include "platform/alias/KivAlias.h"

#include "foundation/KivClassRegistry.h"
#include "foundation/KivKeyedDecoder.h"
#include "foundation/KivKeyedEncoder.h"
#include "foundation/KivStatusError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

const bool registered = [] {
    KivClassRegistry::shared().registerClass<KivAlias>("KivAlias");
    return true;
}();

bool isMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

bool usablePath(const std::string& path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

HeldFiles::Identity identityOf(const KivAliasRecord& record, std::int64_t birth) {
    return {record.device, record.inode, birth};
}

HeldFiles::Identity identityAt(const std::string& path, const struct stat& s) {
    return {static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino),
            HeldFiles::birthAt(path)};
}

// The path among the candidates where the recorded file itself lies. The
// paths were found with every link resolved: a link there now is not it.
std::string whereTheFileIs(const HeldFiles::Identity& identity, const KivAliasRecord& record,
                           const std::string& lastKnownPath) {
    for (const std::string* candidate : {&lastKnownPath, &record.path}) {
        struct stat s {};
        if (usablePath(*candidate) && lstat(candidate->c_str(), &s) == 0 && !S_ISLNK(s.st_mode) &&
            identityAt(*candidate, s).isSameFile(identity)) {
            return *candidate;
        }
    }
    return {};
}

// The regular file itself (not a link) that now lies at one of the paths,
// with its identity; nullopt when there is none.
std::optional<std::pair<std::string, HeldFiles::Identity>>
fileInItsPlace(const KivAliasRecord& record, const std::string& lastKnownPath) {
    for (const std::string* candidate : {&lastKnownPath, &record.path}) {
        struct stat s {};
        if (usablePath(*candidate) && lstat(candidate->c_str(), &s) == 0 && S_ISREG(s.st_mode)) {
            return std::make_pair(*candidate, identityAt(*candidate, s));
        }
    }
    return std::nullopt;
}

} // namespace

KivAlias::KivAlias(std::optional<KivAliasRecord> record)
    : _record(std::move(record)) {}

KivAlias::KivAlias(const KivAlias& other) {
    std::lock_guard lock(other._mutex);
    _record = other._record;
    _birth = other._birth;
    _lastKnownFullPath = other._lastKnownFullPath;
}

std::shared_ptr<KivAlias> KivAlias::aliasWithPath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return nullptr;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        if (!isMissing(errno)) {
            logStatusError(errno, "realpath", __LINE__);
        }
        return nullptr;
    }
    struct stat s {};
    if (stat(resolved, &s) != 0) {
        if (!isMissing(errno)) {
            logStatusError(errno, "stat", __LINE__);
        }
        return nullptr;
    }
    KivAliasRecord record{static_cast<std::uint64_t>(s.st_dev),
                          static_cast<std::uint64_t>(s.st_ino), resolved};
    auto alias = std::make_shared<KivAlias>(std::move(record));
    alias->_birth = HeldFiles::birthAt(resolved);
    return alias;
}

std::optional<KivAliasRecord> KivAlias::record() const {
    std::lock_guard lock(_mutex);
    return _record;
}

std::uint64_t KivAlias::identityChanges() const {
    std::lock_guard lock(_mutex);
    return _identityChanges;
}

std::optional<HeldFiles::Contents> KivAlias::heldContents() const {
    std::optional<KivAliasRecord> held;
    std::int64_t birth = 0;
    {
        std::lock_guard lock(_mutex);
        held = _record;
        birth = _birth;
    }
    if (!held) {
        return std::nullopt;
    }
    return HeldFiles::contents(identityOf(*held, birth));
}

void KivAlias::refer(const KivAlias& other) {
    if (this == &other) {
        return;
    }
    std::optional<KivAliasRecord> record;
    std::int64_t birth = 0;
    std::string lastKnown;
    {
        std::lock_guard lock(other._mutex);
        record = other._record;
        birth = other._birth;
        lastKnown = other._lastKnownFullPath;
    }
    std::lock_guard lock(_mutex);
    if (_record && record && !identityOf(*_record, _birth).isSameFile(identityOf(*record, birth))) {
        ++_identityChanges;
    }
    _record = std::move(record);
    _birth = birth;
    _lastKnownFullPath = std::move(lastKnown);
}

std::string KivAlias::lastKnownFullPath() const {
    std::lock_guard lock(_mutex);
    return _lastKnownFullPath;
}

std::string KivAlias::fullPath() const {
    std::optional<KivAliasRecord> record;
    std::int64_t birth = 0;
    std::string lastKnown;
    {
        std::lock_guard lock(_mutex);
        record = _record;
        birth = _birth;
        lastKnown = _lastKnownFullPath;
    }
    if (!record) {
        return {};
    }
    const HeldFiles::Identity identity = identityOf(*record, birth);
    std::string path = HeldFiles::presentPath(identity).value_or(std::string());
    if (path.empty()) {
        path = whereTheFileIs(identity, *record, lastKnown);
    }
    std::optional<HeldFiles::Identity> adopted;
    if (path.empty()) {
        auto found = fileInItsPlace(*record, lastKnown);
        if (!found) {
            return {};
        }
        path = std::move(found->first);
        adopted = found->second;
    }
    std::lock_guard lock(_mutex);
    // Another thread may have changed the record since; what it found stands.
    if (_record != record || _birth != birth) {
        return path;
    }
    if (adopted) {
        // The recorded path stays what it was: it is looked at again next time.
        _record->device = adopted->device;
        _record->inode = adopted->inode;
        _birth = adopted->birth;
        ++_identityChanges;
    }
    _lastKnownFullPath = path;
    return path;
}

std::string KivAlias::fileURL() const {
    const std::string path = fullPath();
    if (path.empty()) {
        return {};
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

bool KivAlias::isEqual(const KivAlias& other) const {
    if (this == &other) {
        return true;
    }
    const std::string mine = fullPath();
    const std::string theirs = other.fullPath();
    if (!mine.empty() || !theirs.empty()) {
        return mine == theirs;
    }
    return record() == other.record();
}

void KivAlias::encodeWithCoder(KivKeyedEncoder& coder) const {
    std::lock_guard lock(_mutex);
    if (_record) {
        coder.encodeBytes(_record->data(), "alias");
    }
    coder.encodeString(_lastKnownFullPath, "lastKnownPath");
}

std::shared_ptr<KivAlias> KivAlias::initWithCoder(const KivKeyedDecoder& coder) {
    auto alias = std::make_shared<KivAlias>();
    if (coder.containsValueForKey("alias")) {
        const auto data = coder.decodeBytesForKey("alias");
        auto record = KivAliasRecord::fromData(data);
        if (!record) {
            // Unusable bytes leave an alias that resolves to nothing, as a
            // missing file would, rather than failing the whole archive.
            logStatusError(EINVAL, "KivAliasRecord::fromData", __LINE__);
        }
        alias->_record = std::move(record);
    }
    alias->_lastKnownFullPath = coder.decodeStringForKey("lastKnownPath", PATH_MAX);
    return alias;
}
