// A cue finds its file where it is: a media file replaced the way editors
// save, the show's disk mounted again, the import folder's old place in the
// cache cleaned, another copy of the program saving the same show. Each time
// the cue plays the file at its path, and a save keeps every media file. An
// import deleted while its cue plays is read back from what the program
// holds of it.
#include "e2e/support/HeardCase.h"
#include "e2e/support/Listening.h"
#include "e2e/support/Tones.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

using Listening::npos;

namespace {

namespace fs = std::filesystem;

class MediaFound : public HeardCase {
protected:
    void TearDown() override {
        if (!_mountPoint.empty()) {
            ::umount2(_mountPoint.c_str(), MNT_DETACH);
        }
        HeardCase::TearDown();
    }

    // The level the cue on `key` is heard at, in dB against the files' own,
    // at the frequency of tone n; stops it afterwards.
    double levelOf(const TopLevel& window, std::uint32_t key, int n) {
        std::vector<float> heard;
        x->focus(window);
        const std::size_t onset = fire(key, 1.0, heard);
        stopAllAndWait(window);
        if (onset == npos) {
            return -240.0;
        }
        return Listening::levelDb(heard, Tones::frequency(n), onset + Listening::frames(0.2),
                                  Listening::frames(0.6), kFull);
    }

    // The cue on `key` is heard at the level of tone n's file; a take spoilt
    // by a cycle the server ran late is taken again.
    void expectHeard(const TopLevel& window, std::uint32_t key, int n, const std::string& what) {
        measure([&] {
            const double level = levelOf(window, key, n);
            std::printf("%s: heard at %+.2f dB\n", what.c_str(), level);
            EXPECT_NEAR(level, 0.0, 0.5) << what;
        });
    }

    // Ctrl+S, and waits until the package has been written again.
    void saveInPlace(const TopLevel& window, const std::string& package) {
        const auto identity = [&package] {
            struct stat status {};
            return ::stat((package + "/document").c_str(), &status) == 0 ? status.st_ino : 0;
        };
        const auto before = identity();
        x->focus(window);
        x->key('s', Control);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (identity() == before || identity() == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "Ctrl+S never wrote the show";
            std::this_thread::sleep_for(50ms);
        }
        // The media are linked after the document is written.
        const auto document = readDocument(package);
        ASSERT_FALSE(document.is_discarded());
        for (const auto& [slot, cue] : cuesOf(document)) {
            const std::string media = package + "/" + cue.value("documentPath", std::string());
            while (!fs::exists(media) && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(50ms);
            }
        }
    }

    // Every cue the document names has its media file, holding its tone.
    void expectMediaKept(const std::string& package, const std::vector<int>& tones) {
        const auto document = readDocument(package);
        ASSERT_FALSE(document.is_discarded()) << "no document in " << package;
        const auto cues = cuesOf(document);
        ASSERT_EQ(cues.size(), tones.size());
        std::size_t i = 0;
        for (const auto& [slot, cue] : cues) {
            const std::string media = package + "/" + cue.value("documentPath", std::string());
            ASSERT_TRUE(fs::is_regular_file(media)) << "the save lost " << media;
            const double level =
                Listening::decibels(Listening::fileAmplitude(media, Tones::frequency(tones[i]), 0,
                                                             Listening::frames(0.5))
                                        .value_or(0.0),
                                    kFull);
            EXPECT_NEAR(level, 0.0, 0.5) << media << " does not hold tone " << tones[i];
            ++i;
        }
    }

    std::string _mountPoint;
};

} // namespace

TEST_F(MediaFound, AFileReplacedByWriteAndRenameIsPlayedAndKept) {
    const TopLevel window = openShow({tone("tone.wav", 0)});
    const std::string package = path("Show.pondra");
    saveAs(window, package);
    const std::string media =
        package + "/" + cuesOf(readDocument(package)).at(0).value("documentPath", "");
    ASSERT_TRUE(fs::is_regular_file(media));
    record();
    expectHeard(window, '1', 0, "the saved cue");

    // Written beside it and renamed over it, as editors and sync tools save.
    const std::string beside = package + "/Media/.tone-saving.wav";
    ASSERT_TRUE(Tones::write(beside, Tones::frequency(3), 4.0));
    fs::rename(beside, media);
    expectHeard(window, '1', 3, "the file now at the cue's path");

    saveInPlace(window, package);
    expectMediaKept(package, {3});
}

TEST_F(MediaFound, AShowWhoseDiskIsMountedAgainPlaysOnAndKeepsItsMedia) {
    if (::geteuid() != 0) {
        return cannotRun("mounting the show's folder again needs root");
    }
    const std::string disk = path("disk");
    _mountPoint = path("mounted");
    fs::create_directories(disk);
    fs::create_directories(_mountPoint);
    const auto mount = [&] {
        return ::mount(disk.c_str(), _mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0;
    };
    if (!mount()) {
        return cannotRun(std::string("a bind mount is refused here: ") + std::strerror(errno));
    }
    const TopLevel window = openShow({tone("a.wav", 0), tone("b.wav", 1)});
    const std::string package = _mountPoint + "/Show.pondra";
    saveAs(window, package);
    record();
    expectHeard(window, '1', 0, "the saved cue");

    // Taken away while the program holds its files (a stick pulled out),
    // then put back.
    ASSERT_EQ(::umount2(_mountPoint.c_str(), MNT_DETACH), 0) << std::strerror(errno);
    ASSERT_FALSE(fs::exists(package));
    ASSERT_TRUE(mount()) << std::strerror(errno);
    expectHeard(window, '1', 0, "the first cue after the mount");
    expectHeard(window, '2', 1, "the second cue after the mount");

    saveInPlace(window, package);
    expectMediaKept(package, {0, 1});
}

TEST_F(MediaFound, AnUnsavedShowsImportsOutliveACacheCleaner) {
    // Long enough to play on through Save As.
    const TopLevel window = openShow({tone("tone.wav", 2, 30.0)});
    record();
    expectHeard(window, '1', 2, "the new cue");
    // The cache is data that may be deleted at any time.
    std::error_code error;
    fs::remove_all(path("home/.cache"), error);
    ASSERT_FALSE(error) << error.message();
    expectHeard(window, '1', 2, "the new cue after the cache was cleaned");

    // A cleaner that takes the import itself, from the state folder, while
    // the cue plays: the only copy is what the program holds of it.
    x->focus(window);
    std::vector<float> heard;
    ASSERT_NE(fire('1', 0.5, heard), npos) << "the cue did not start";
    std::vector<fs::path> imports;
    for (const auto& entry :
         fs::recursive_directory_iterator(path("home/.local/state/Pondra"), error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".wav") {
            imports.push_back(entry.path());
        }
    }
    ASSERT_EQ(imports.size(), 1U) << "no import of the dropped file";
    ASSERT_TRUE(fs::remove(imports.front()));
    const std::size_t deleted = recordedFrames();
    heard = recordFor(0.5);
    EXPECT_NE(Listening::firstSound(heard, deleted), npos) << "the cue stopped with its import";

    const std::string package = path("Show.pondra");
    saveAs(window, package);
    stopAllAndWait(window);
    expectMediaKept(package, {2});
}

TEST_F(MediaFound, AnotherCopysSaveLeavesTheFirstCopysCuesPlaying) {
    const std::string package = path("Shared.pondra");
    {
        const TopLevel window = openShow({tone("a.wav", 0), tone("b.wav", 1)});
        saveAs(window, package);
        ASSERT_TRUE(quit(window));
    }
    const TopLevel first = launch({package});
    record();
    expectHeard(first, '1', 0, "the opened show's cue");

    const TopLevel second = launchAnother({package}, "second.log");
    ASSERT_TRUE(second.id);
    saveInPlace(second, package);
    expectHeard(first, '1', 0, "the first cue after the other copy saved");
    expectHeard(first, '2', 1, "the second cue after the other copy saved");
    expectMediaKept(package, {0, 1});
}
