// What a save may delete from the package it replaces, and where it writes.
#include "model/PackageFolder.h"
#include "model/PackageTree.h"
#include "model/PackageWriter.h"
#include "model/SaveStaging.h"
#include "support/CapturingLogSink.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

using AudioFixtures::readBytes;
using AudioFixtures::writeBytes;
namespace fs = std::filesystem;

class PackageWriterKeepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.path("a"));
        fs::create_directories(folder.path("shows"));
        writeBytes(folder.path("a/x.wav"), "x sound");
        writeBytes(folder.path("a/y.wav"), "y sound");
        // The program's own package: "document" names both media.
        ASSERT_FALSE(PackageWriter().write(
            {R"({"cues":["Media/x.wav","Media/y.wav"]})",
             {{folder.path("a/x.wav"), "Media/x.wav"}, {folder.path("a/y.wav"), "Media/y.wav"}}},
            package, nullptr, &own, &identity));
        ASSERT_TRUE(own && identity);
    }

    // A save in place of a document that now names x.wav only.
    PackageContents onlyX() const {
        PackageContents contents{R"({"cues":["Media/x.wav"]})",
                                 {{package + "/Media/x.wav", "Media/x.wav"}}};
        contents.ownDocument = own;
        contents.package = identity;
        return contents;
    }

    AudioFixtures::TempFolder folder;
    const std::string package = folder.path("shows/Show.pondra");
    std::optional<FileOperations::FileState> own;
    std::optional<PackageIdentity> identity;
};

TEST_F(PackageWriterKeepsTest, OnlyItsOwnMediaThatNothingNamesGoWithTheOldPackage) {
    // Named by nothing any more: it goes.
    ASSERT_FALSE(PackageWriter().write(onlyX(), package));
    EXPECT_EQ(folderNames(package + "/Media"), std::vector<std::string>{"x.wav"});
    EXPECT_EQ(folderNames(folder.path("shows")), std::vector<std::string>{"Show.pondra"});

    // Named by an undo step, the clipboard or another window: it stays.
    SetUp();
    PackageContents kept = onlyX();
    kept.keptNames = {"Media/y.wav"};
    std::optional<FileOperations::FileState> written;
    ASSERT_FALSE(PackageWriter().write(kept, package, nullptr, &written, &identity));
    EXPECT_EQ(readBytes(package + "/Media/y.wav"), "y sound");

    // Once nothing names it, the next save knows it for its own.
    PackageContents released = onlyX();
    released.ownDocument = written;
    released.formerlyKept = {"Media/y.wav"};
    ASSERT_FALSE(PackageWriter().write(released, package, nullptr, &own, &identity));
    EXPECT_EQ(folderNames(package + "/Media"), std::vector<std::string>{"x.wav"});
    SetUp();

    // A document this program did not write or read tells nothing it may delete.
    PackageContents unknown = onlyX();
    unknown.ownDocument.reset();
    ASSERT_FALSE(PackageWriter().write(unknown, package));
    EXPECT_EQ(readBytes(package + "/Media/y.wav"), "y sound");
    EXPECT_EQ(readBytes(package + "/Media/x.wav"), "x sound");
}

TEST_F(PackageWriterKeepsTest, AnotherCopysVersionKeepsEveryFileItNames) {
    writeBytes(folder.path("a/z.wav"), "z sound");
    // The other copy saves first: its document names y.wav and z.wav.
    PackageContents theirs{
        R"({"cues":["Media/y.wav","Media/z.wav"]})",
        {{package + "/Media/y.wav", "Media/y.wav"}, {folder.path("a/z.wav"), "Media/z.wav"}}};
    ASSERT_FALSE(PackageWriter().write(theirs, package));

    // This copy's Save Anyway: no expected state, its own document gone.
    PackageContents mine = onlyX();
    mine.package.reset();
    ASSERT_FALSE(PackageWriter().write(mine, package));
    EXPECT_EQ(readBytes(package + "/document"), R"({"cues":["Media/x.wav"]})");
    EXPECT_EQ(readBytes(package + "/Media/x.wav"), "x sound");
    EXPECT_EQ(readBytes(package + "/Media/y.wav"), "y sound");
    EXPECT_EQ(readBytes(package + "/Media/z.wav"), "z sound");
}

TEST_F(PackageWriterKeepsTest, WhatTheProgramDidNotPutThereStaysWhereItIs) {
    fs::create_directories(package + "/Media/Act1");
    writeBytes(package + "/Media/Act1/a.wav", "act one");
    writeBytes(package + "/Media/notes.txt", "cue notes");
    fs::create_symlink("../../../a/x.wav", package + "/Media/link.wav");
    fs::create_directories(package + "/extras");
    writeBytes(package + "/extras/keep.txt", "extra");
    // A folder where the document names a file.
    fs::remove(package + "/Media/y.wav");
    fs::create_directories(package + "/Media/y.wav/inner");
    writeBytes(package + "/Media/y.wav/inner/keep.txt", "inner");
    // A link in place of a file the document names.
    fs::remove(package + "/Media/x.wav");
    fs::create_symlink("../../../a/x.wav", package + "/Media/x.wav");
    auto before = packageTree(package);

    PackageContents contents{R"({"cues":[]})", {}};
    contents.ownDocument = FileOperations::fileState(package + "/document");
    contents.package = identity;
    ASSERT_FALSE(PackageWriter().write(contents, package));

    auto after = packageTree(package);
    EXPECT_EQ(after["document"], R"({"cues":[]})");
    after.erase("document");
    before.erase("document");
    EXPECT_EQ(after, before);
}

TEST_F(PackageWriterKeepsTest, AForeignFileUnderANameTheNewDocumentTakesIsKeptBesideIt) {
    writeBytes(package + "/Media/new.wav", "not the program's");
    writeBytes(package + "/Media/same.wav", "same bytes");
    writeBytes(folder.path("a/same.wav"), "same bytes");
    writeBytes(folder.path("a/new.wav"), "new sound");
    PackageContents contents = onlyX();
    contents.documentText = R"({"cues":["Media/x.wav","Media/new.wav"]})";
    contents.media.push_back({folder.path("a/new.wav"), "Media/new.wav"});
    contents.media.push_back({folder.path("a/same.wav"), "Media/same.wav"});
    CapturingLogSink log;
    ASSERT_FALSE(PackageWriter().write(contents, package));
    EXPECT_EQ(readBytes(package + "/Media/new.wav"), "new sound");
    EXPECT_EQ(readBytes(package + "/Media/new-1.wav"), "not the program's");
    // The same bytes under the same name need no second copy.
    EXPECT_EQ(folderNames(package + "/Media"),
              (std::vector<std::string>{"new-1.wav", "new.wav", "same.wav", "x.wav"}));
}

TEST_F(PackageWriterKeepsTest, ASaveInPlaceWritesOnlyIntoThePackageItOpened) {
    // Another show, and a plain folder, each put at the package's path by a link.
    ASSERT_FALSE(PackageWriter().write(
        {R"({"cues":["Media/y.wav"]})", {{folder.path("a/y.wav"), "Media/y.wav"}}},
        folder.path("shows/Other.pondra")));
    fs::create_directories(folder.path("plain/notes"));
    writeBytes(folder.path("plain/setlist.txt"), "one, two");
    fs::rename(package, folder.path("shows/Moved.pondra"));
    for (const std::string target : {"Other.pondra", "../plain"}) {
        const std::string targetPath = folder.path("shows/" + target);
        fs::create_symlink(target, package);
        const auto before = packageTree(targetPath);
        CapturingLogSink log;
        PackageContents contents = onlyX();
        contents.media.clear();
        const KivError error = PackageWriter().write(contents, package);
        EXPECT_EQ(error.code, 9) << target;
        EXPECT_NE(error.description.find(package), std::string::npos) << error.description;
        EXPECT_NE(error.description.find("a link to " + target), std::string::npos)
            << error.description;
        EXPECT_EQ(packageTree(targetPath), before) << target;
        EXPECT_TRUE(fs::is_symlink(package));
        fs::remove(package);
    }
    // A plain folder, or a file, in its place.
    fs::create_directories(package);
    EXPECT_EQ(PackageWriter().write(onlyX(), package).code, 9);
    EXPECT_TRUE(fs::is_empty(package));
    fs::remove(package);
    writeBytes(package, "a file");
    EXPECT_EQ(PackageWriter().write(onlyX(), package).code, 9);
    EXPECT_EQ(readBytes(package), "a file");
    // Its own folder, moved back: the save goes on.
    fs::remove(package);
    fs::rename(folder.path("shows/Moved.pondra"), package);
    EXPECT_FALSE(PackageWriter().write(onlyX(), package));
}

TEST_F(PackageWriterKeepsTest, AStagingFolderOfASaveWhoseProgramIsGoneIsRemoved) {
    const std::string gone = folder.path("shows/.Show.pondra.saving-41");
    const std::string running = folder.path("shows/.Show.pondra.saving-42");
    const std::string aside = folder.path("shows/.Show.pondra.previous-43");
    for (const auto& path : {gone, running, aside}) {
        fs::create_directories(path + "/Media");
        writeBytes(path + "/Media/big.wav", "half a copy");
    }
    const SaveStaging::Lock held(running);
    ASSERT_TRUE(held.isHeld());
    CapturingLogSink log;
    ASSERT_FALSE(PackageWriter().write(onlyX(), package));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(running + "/Media/big.wav"));
    // It may hold the only copy of a show a rename did not bring back.
    EXPECT_TRUE(fs::exists(aside + "/Media/big.wav"));
}

TEST_F(PackageWriterKeepsTest, AStagingFolderOfASaveThatDiedDuringItsSwapIsKeptAside) {
    // After the swap the staging folder holds the old package, with whatever
    // the save had not yet carried over.
    const std::string swapped = folder.path("shows/.Show.pondra.saving-44");
    fs::create_directories(swapped + "/Media");
    writeBytes(swapped + "/Media/only.wav", "the only copy");
    writeBytes(SaveStaging::swapMarker(swapped), "");
    ASSERT_FALSE(PackageWriter().write(onlyX(), package));
    EXPECT_FALSE(fs::exists(swapped));
    EXPECT_FALSE(fs::exists(SaveStaging::swapMarker(swapped)));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder.path("shows"))) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".Show.pondra.previous-") &&
            fs::exists(entry.path() / "Show.pondra/Media/only.wav")) {
            EXPECT_EQ(readBytes((entry.path() / "Show.pondra/Media/only.wav").string()),
                      "the only copy");
            ++kept;
        }
    }
    EXPECT_EQ(kept, 1);
    // A save that ends well leaves no marker behind.
    for (const auto& entry : fs::directory_iterator(folder.path("shows"))) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".swapping")) << entry.path();
    }
}

TEST(PackageFolderTest, TheMediaADocumentNamesAreItsTrustedMediaPaths) {
    EXPECT_EQ(PackageFolder::mediaNames(
                  R"({"carts":[{"cues":{"0":{"documentPath":"Media/a.wav","file":"/x/b.wav"},)"
                  R"("1":{"documentPath":"Media/../escape.wav"}}}]})"),
              std::set<std::string>{"Media/a.wav"});
    EXPECT_TRUE(PackageFolder::mediaNames("not a document").empty());
}

TEST_F(PackageWriterKeepsTest, AHeldFileIsCopiedOrLeftOutWithoutFailingTheSave) {
    writeBytes(folder.path("a/z.wav"), "z sound");
    const int fd = ::open(folder.path("a/z.wav").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto held = std::make_shared<const HeldFiles::Contents>(fd);
    fs::remove(folder.path("a/z.wav"));
    // The document names y.wav for the deleted file now.
    PackageContents contents = onlyX();
    contents.documentText = R"({"cues":["Media/x.wav","Media/y.wav"]})";
    contents.media.push_back({held->path(), "Media/y.wav", held});
    const auto failing = [](int error) {
        return PackageWriter([error](PackageWriter::Step step) {
            return step == PackageWriter::Step::CopyMedia ? error : 0;
        });
    };

    // Its disk gone, it cannot be read: the save goes on, and the old file
    // under the name the document keeps stays.
    std::set<std::string> unread;
    std::optional<FileOperations::FileState> written;
    KivError error = failing(EIO).write(contents, package, nullptr, &written, &identity, &unread);
    ASSERT_FALSE(error) << error.description;
    EXPECT_EQ(unread, std::set<std::string>{"Media/y.wav"});
    EXPECT_EQ(readBytes(package + "/Media/y.wav"), "y sound");
    EXPECT_EQ(readBytes(package + "/Media/x.wav"), "x sound");

    // A destination that is full fails the save, as for any media.
    contents.ownDocument = written;
    contents.package = identity;
    const auto before = packageTree(package);
    error = failing(ENOSPC).write(contents, package, nullptr, &written, &identity, &unread);
    EXPECT_TRUE(error);
    EXPECT_EQ(packageTree(package), before);

    // Read back, it is the package's own.
    unread = {"Media/y.wav"};
    error = PackageWriter().write(contents, package, nullptr, &written, &identity, &unread);
    ASSERT_FALSE(error) << error.description;
    EXPECT_TRUE(unread.empty());
    EXPECT_EQ(readBytes(package + "/Media/y.wav"), "z sound");
}

} // namespace
