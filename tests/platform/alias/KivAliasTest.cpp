#include "platform/alias/KivAlias.h"

#include "foundation/KivKeyedDecoder.h"
#include "foundation/KivKeyedEncoder.h"
#include "platform/alias/FileDescriptorLimit.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/files/HeldFiles.h"
#include "support/CapturingLogSink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class KivAliasTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pondra-alias-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = fs::canonical(pattern);
    }
    void TearDown() override { fs::remove_all(_folder); }

    std::string makeFile(const std::string& relative, const std::string& content = "audio") {
        const fs::path path = _folder / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
        return path.string();
    }
    std::string at(const std::string& relative) const { return (_folder / relative).string(); }
    // A mono 16-bit WAV of `frames` frames.
    std::string makeWav(const std::string& relative, std::uint32_t frames = 1000) {
        std::string bytes = "RIFF";
        const auto put = [&bytes](std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i) {
                bytes += static_cast<char>(value >> (8 * i));
            }
        };
        put(36 + frames * 2, 4);
        bytes += "WAVEfmt ";
        put(16, 4);
        put(1, 2);
        put(1, 2);
        put(44100, 4);
        put(88200, 4);
        put(2, 2);
        put(16, 2);
        bytes += "data";
        put(frames * 2, 4);
        bytes += std::string(frames * 2, '\0');
        return makeFile(relative, bytes);
    }

    // An alias as it comes back from a saved archive: no hold on the file.
    static std::shared_ptr<KivAlias> reloaded(const KivAlias& alias) {
        KivKeyedEncoder encoder;
        encoder.encodeObject(alias, "file");
        const auto decoder = KivKeyedDecoder::decoderForText(encoder.archivedText().value());
        auto decoded = decoder.decodeObjectForKey<KivAlias>("file");
        EXPECT_FALSE(decoder.failed()) << decoder.error();
        return decoded;
    }

    fs::path _folder;
};

} // namespace

TEST_F(KivAliasTest, MissingPathGivesNoAliasAndNoMessage) {
    CapturingLogSink log;
    EXPECT_FALSE(KivAlias::aliasWithPath(at("nothing.wav")));
    EXPECT_FALSE(KivAlias::aliasWithPath(at("nowhere/nothing.wav")));
    EXPECT_FALSE(KivAlias::aliasWithPath(""));
    EXPECT_TRUE(log.lines().empty());
}

// What a reader does while its file is open: register its descriptor.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path)
        : _fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
        , _hold(_fd) {}
    ~HeldOpen() {
        _hold = HeldFiles::Hold();
        ::close(_fd);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    int _fd;
    HeldFiles::Hold _hold;
};

TEST_F(KivAliasTest, FollowsRenamesAndMovesWhileAReaderHoldsTheFile) {
    const auto alias = KivAlias::aliasWithPath(makeFile("a.wav"));
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->fullPath(), at("a.wav"));
    HeldOpen reader(at("a.wav"));

    fs::rename(at("a.wav"), at("b.wav"));
    EXPECT_EQ(alias->fullPath(), at("b.wav"));
    EXPECT_EQ(alias->lastKnownFullPath(), at("b.wav"));

    fs::create_directories(at("Media/Show"));
    fs::rename(at("b.wav"), at("Media/Show/b.wav"));
    fs::rename(at("Media"), at("Renamed"));
    EXPECT_EQ(alias->fullPath(), at("Renamed/Show/b.wav"));
    EXPECT_EQ(alias->description(), at("Renamed/Show/b.wav"));
}

TEST_F(KivAliasTest, TheAudioReaderLetsTheAliasFollowItsFile) {
    const auto alias = KivAlias::aliasWithPath(makeWav("a.wav"));
    ASSERT_TRUE(alias);
    auto opened = AudioFileReader::open(at("a.wav"));
    ASSERT_TRUE(opened.reader) << opened.error.description;
    fs::rename(at("a.wav"), at("b.wav"));
    EXPECT_EQ(alias->fullPath(), at("b.wav"));
    opened.reader.reset();
    fs::rename(at("b.wav"), at("c.wav"));
    EXPECT_EQ(alias->fullPath(), "") << "nothing holds it any more, and nothing is at its paths";
}

TEST_F(KivAliasTest, HoldsNoDescriptorOfItsOwn) {
    const auto count = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const std::string path = makeFile("a.wav");
    const auto before = count();
    std::vector<std::shared_ptr<KivAlias>> aliases;
    for (int i = 0; i < 100; ++i) {
        aliases.push_back(KivAlias::aliasWithPath(path));
        ASSERT_EQ(aliases.back()->fullPath(), path);
    }
    EXPECT_EQ(count(), before);
}

TEST_F(KivAliasTest, DeletedFileWithNothingAtItsPathsResolvesToEmptyWithoutMessage) {
    CapturingLogSink log;
    const std::string elsewhere = makeFile("elsewhere.wav");
    const auto alias = KivAlias::aliasWithPath(makeFile("gone.wav"));
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->fullPath(), at("gone.wav"));
    fs::remove(at("gone.wav"));
    EXPECT_EQ(alias->fullPath(), "");
    EXPECT_EQ(alias->fileURL(), "");
    EXPECT_EQ(alias->lastKnownFullPath(), at("gone.wav"));
    EXPECT_FALSE(alias->heldContents());

    fs::create_symlink(elsewhere, at("gone.wav"));
    EXPECT_EQ(alias->fullPath(), "") << "a link in its place is not the file";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(KivAliasTest, AFileReplacedAtItsPathIsTheFileMeant) {
    const auto alias = KivAlias::aliasWithPath(makeFile("a.wav", "old"));
    ASSERT_TRUE(alias);
    const auto before = alias->record().value();
    {
        HeldOpen reader(at("a.wav"));
        // Written beside and renamed over, as editors and sync tools save.
        makeFile("a.wav.new", "new");
        fs::rename(at("a.wav.new"), at("a.wav"));
        EXPECT_EQ(alias->fullPath(), at("a.wav")) << "the held file has no link left";
        EXPECT_EQ(alias->identityChanges(), 1u);
    }
    const auto after = alias->record().value();
    EXPECT_NE(after.inode, before.inode) << "it took on the new file's identity";
    EXPECT_EQ(after.path, before.path);
    // From now on the new file is followed as the old one was.
    HeldOpen reader(at("a.wav"));
    fs::rename(at("a.wav"), at("b.wav"));
    EXPECT_EQ(alias->fullPath(), at("b.wav"));
    EXPECT_EQ(alias->identityChanges(), 1u);
}

TEST_F(KivAliasTest, ADeletedFileStillHeldIsReadBackFromItsReader) {
    const auto alias = KivAlias::aliasWithPath(makeFile("a.wav", "only copy"));
    ASSERT_TRUE(alias);
    HeldOpen reader(at("a.wav"));
    fs::remove(at("a.wav"));
    EXPECT_EQ(alias->fullPath(), "");
    const auto held = alias->heldContents();
    ASSERT_TRUE(held);
    std::ifstream in(held->path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "only copy");
}

TEST_F(KivAliasTest, AHeldFileIsKnownByItsBirthTooSoAReusedInodeIsNotTakenForIt) {
    const std::string path = makeFile("new.wav");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    const HeldFiles::Identity identity{static_cast<std::uint64_t>(status.st_dev),
                                       static_cast<std::uint64_t>(status.st_ino),
                                       HeldFiles::birthAt(path)};
    if (identity.birth == 0) {
        GTEST_SKIP() << "this filesystem does not tell when a file was made";
    }
    HeldOpen reader(path);
    EXPECT_EQ(HeldFiles::presentPath(identity), path);
    // A file freed before this one took its inode: not the same file.
    HeldFiles::Identity earlier = identity;
    earlier.birth -= 1;
    EXPECT_FALSE(HeldFiles::presentPath(earlier));
    EXPECT_FALSE(HeldFiles::contents(earlier));
    // Read from an archive, an alias does not know the birth.
    HeldFiles::Identity unknown = identity;
    unknown.birth = 0;
    EXPECT_EQ(HeldFiles::presentPath(unknown), path);
}

TEST_F(KivAliasTest, AFolderMountedAgainIsFoundAtItsPath) {
    // A reader still holds the file through the mount that went away: the
    // name its descriptor gives leads nowhere now, so the paths are looked at.
    const auto alias = KivAlias::aliasWithPath(makeFile("show/a.wav"));
    ASSERT_TRUE(alias);
    HeldOpen reader(at("show/a.wav"));
    fs::rename(at("show"), at("unmounted"));
    EXPECT_EQ(alias->fullPath(), at("unmounted/a.wav"));
    fs::rename(at("unmounted"), at("show"));
    EXPECT_EQ(alias->fullPath(), at("show/a.wav"));
}

TEST_F(KivAliasTest, Equality) {
    const auto a = KivAlias::aliasWithPath(makeFile("a.wav"));
    const auto sameFile = KivAlias::aliasWithPath(at("./a.wav"));
    const auto b = KivAlias::aliasWithPath(makeFile("b.wav"));
    ASSERT_TRUE(a && sameFile && b);
    EXPECT_EQ(*a, *sameFile);
    EXPECT_NE(*a, *b);

    const auto aCopy = a->copy();
    fs::remove(at("a.wav"));
    fs::remove(at("b.wav"));
    EXPECT_NE(*a, *b) << "two different missing files are not the same reference";
    EXPECT_EQ(*a, *aCopy);
    EXPECT_EQ(KivAlias(), KivAlias());
}

TEST_F(KivAliasTest, CopyFollowsTheSameFile) {
    const auto alias = KivAlias::aliasWithPath(makeFile("a.wav"));
    ASSERT_TRUE(alias);
    const auto copy = alias->copy();
    HeldOpen reader(at("a.wav"));
    fs::rename(at("a.wav"), at("c.wav"));
    EXPECT_EQ(copy->fullPath(), at("c.wav"));
    EXPECT_EQ(copy->lastKnownFullPath(), at("c.wav"));
}

TEST_F(KivAliasTest, ReloadedAliasResolvesOnlyWhileTheIdentityMatches) {
    const auto alias = KivAlias::aliasWithPath(makeFile("a.wav"));
    ASSERT_TRUE(alias);
    {
        HeldOpen reader(at("a.wav"));
        fs::rename(at("a.wav"), at("b.wav"));
        EXPECT_EQ(alias->fullPath(), at("b.wav"));
    }

    const auto reloadedAlias = reloaded(*alias);
    ASSERT_TRUE(reloadedAlias);
    EXPECT_EQ(reloadedAlias->lastKnownFullPath(), at("b.wav"));
    EXPECT_EQ(reloadedAlias->fullPath(), at("b.wav"));
    // Found again, it follows later moves while a reader holds the file.
    {
        HeldOpen reader(at("b.wav"));
        fs::rename(at("b.wav"), at("c.wav"));
        EXPECT_EQ(reloadedAlias->fullPath(), at("c.wav"));
    }

    const auto second = reloaded(*reloadedAlias);
    fs::remove(at("c.wav"));
    EXPECT_EQ(second->fullPath(), "");
    makeFile("c.wav", "a different file under the same name");
    EXPECT_EQ(second->fullPath(), at("c.wav")) << "a file put at the same place is meant";
}

TEST_F(KivAliasTest, MoveWhileNotRunningIsNotFound) {
    const auto alias = KivAlias::aliasWithPath(makeFile("a.wav"));
    ASSERT_TRUE(alias);
    const auto saved = reloaded(*alias);
    fs::rename(at("a.wav"), at("moved.wav"));
    EXPECT_EQ(saved->fullPath(), "");
    fs::rename(at("moved.wav"), at("a.wav"));
    EXPECT_EQ(saved->fullPath(), at("a.wav")) << "back at its recorded path";
}

TEST_F(KivAliasTest, ArchiveKeysAndBadRecordBytes) {
    const auto alias = KivAlias::aliasWithPath(makeFile("a b.wav"));
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->fileURL(), "file://" + _folder.string() + "/a%20b.wav");
    KivKeyedEncoder encoder;
    encoder.encodeObject(alias, "file");
    const nlohmann::json& stored = encoder.storedForm()["file"];
    EXPECT_EQ(stored["$class"], "KivAlias");
    EXPECT_TRUE(stored["alias"].contains("$data"));
    EXPECT_EQ(stored["lastKnownPath"], at("a b.wav"));

    CapturingLogSink log;
    const auto decoder = KivKeyedDecoder::decoderForText(
        R"({"file": {"$class": "KivAlias", "alias": {"$data": "AAEC"}, "lastKnownPath": "/x"}})");
    const auto bad = decoder.decodeObjectForKey<KivAlias>("file");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(decoder.failed()) << "a bad record leaves the alias unresolved, not the archive";
    EXPECT_EQ(bad->fullPath(), "");
    EXPECT_EQ(bad->lastKnownFullPath(), "/x");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Error: 22"), std::string::npos) << log.lines()[0];
}

TEST(KivAliasRecord, RoundTripsAndRejectsMalformedBytes) {
    const KivAliasRecord record{0x0102030405060708, 0xFFFFFFFFFFFFFFFF, "/show/a.wav"};
    const auto data = record.data();
    EXPECT_EQ(KivAliasRecord::fromData(data), record);

    const std::vector<std::uint8_t> truncated(data.begin(), data.end() - 1);
    auto longer = data;
    longer.push_back('x');
    auto badMagic = data;
    badMagic[0] = 'X';
    auto badVersion = data;
    badVersion[4] = 2;
    const auto relative = KivAliasRecord{1, 2, "show/a.wav"}.data();
    const auto withZero = KivAliasRecord{1, 2, std::string("/a\0b", 4)}.data();
    const auto empty = KivAliasRecord{1, 2, ""}.data();
    for (const auto& bad : {truncated, longer, badMagic, badVersion, relative, withZero, empty,
                            std::vector<std::uint8_t>{}}) {
        EXPECT_FALSE(KivAliasRecord::fromData(bad));
    }
}

TEST(FileDescriptorLimit, RaisesTheSoftLimitToTheHardLimit) {
    const std::uint64_t limit = raiseFileDescriptorLimit();
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(limit, now.rlim_cur);
    if (now.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(now.rlim_cur, now.rlim_max);
    }
}

TEST(FileDescriptorLimit, CountsTheDescriptorsLeft) {
    const auto before = freeFileDescriptors();
    ASSERT_TRUE(before);
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(freeFileDescriptors(), *before - 1);
    ::close(fd);
    EXPECT_EQ(freeFileDescriptors(), before);
}
