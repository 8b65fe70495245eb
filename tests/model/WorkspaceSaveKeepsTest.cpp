// What a workspace's save keeps in its package for cues outside its carts,
// and saves asked while one runs.
#include "audio/source/KivAudioSource.h"
#include "model/LiveCues.h"
#include "model/SavingError.h"
#include "model/WorkspaceDocumentFixture.h"
#include "platform/files/HeldFiles.h"
#include "support/CapturingLogSink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

using AudioFixtures::readBytes;

// A file held open as an audio reader holds it, so that the test, not a
// read-ahead worker, decides it is held.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path)
        : _fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
        , _hold(_fd) {
        EXPECT_GE(_fd, 0) << path;
    }
    ~HeldOpen() {
        _hold = HeldFiles::Hold();
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    int _fd;
    HeldFiles::Hold _hold;
};

class WorkspaceSaveKeepsTest : public WorkspaceDocumentFixture {
protected:
    // A saved show of x.wav on cell 0 and y.wav on cell 1.
    std::shared_ptr<Workspace> savedShow() {
        auto workspace = newWorkspace();
        auto cart = workspace->carts().front();
        cart->setCue(cueOf("a/x.wav", 0.125f), 0);
        cart->setCue(cueOf("a/y.wav", 0.25f), 1);
        EXPECT_FALSE(save(*workspace, package));
        return workspace;
    }
    KivError saveInPlace(Workspace& workspace) {
        KivError result;
        controller.saveDocument(workspace, [&](const KivError& e) { result = e; });
        while (controller.isSaving(workspace)) {
            controller.finishSaving(workspace);
        }
        return result;
    }
    std::vector<std::string> media() const { return folderNames(package + "/Media"); }

    CapturingLogSink log;
};

TEST_F(WorkspaceSaveKeepsTest, ACueAnUndoStepHoldsKeepsItsFileUntilNothingHoldsIt) {
    auto workspace = savedShow();
    auto cart = workspace->carts().front();
    // Deleted, as an undo step holds it.
    std::shared_ptr<AudioCue> held = cart->cueAtIndex(1);
    cart->removeCue(*held);
    ASSERT_FALSE(saveInPlace(*workspace));
    EXPECT_EQ(media(), (std::vector<std::string>{"x.wav", "y.wav"}));
    EXPECT_EQ(readBytes(package + "/Media/y.wav"), readBytes(folder.path("a/y.wav")));
    EXPECT_EQ(readBytes(package + "/document").find("Media/y.wav"), std::string::npos);

    // A new cue of another y.wav does not take the held one's name.
    cart->setCue(cueOf("b/y.wav", 0.5f), 2);
    ASSERT_FALSE(saveInPlace(*workspace));
    EXPECT_EQ(cart->cueAtIndex(2)->documentPath(), "Media/y-1.wav");
    EXPECT_EQ(readBytes(package + "/Media/y.wav"), readBytes(folder.path("a/y.wav")));

    // Undone: it is back and saved from its file.
    cart->setCue(held, 1);
    ASSERT_FALSE(saveInPlace(*workspace));
    EXPECT_EQ(held->documentPath(), "Media/y.wav");
    EXPECT_FALSE(held->isBroken());

    // Gone for good, the next saves let its file go.
    cart->removeCue(*held);
    held.reset();
    ASSERT_FALSE(saveInPlace(*workspace));
    ASSERT_FALSE(saveInPlace(*workspace));
    EXPECT_EQ(media(), (std::vector<std::string>{"x.wav", "y-1.wav"}));
}

TEST_F(WorkspaceSaveKeepsTest, ACartTornOffIntoAnotherWindowAndTheClipboardKeepTheirFiles) {
    auto workspace = savedShow();
    auto cart = workspace->carts().front();
    // Cell 1's cue goes to another workspace, as a torn-off cart's does.
    auto torn = newWorkspace();
    auto tornCue = cart->cueAtIndex(1);
    cart->removeCue(*tornCue);
    torn->carts().front()->setCue(tornCue, 0);
    // Cell 0's cue is cut: only the clipboard names its file.
    const auto clipboard = std::make_shared<LiveCues::FileHold>(cart->cueAtIndex(0)->file());
    cart->removeCueAtIndex(0);
    ASSERT_FALSE(saveInPlace(*workspace));
    EXPECT_EQ(media(), (std::vector<std::string>{"x.wav", "y.wav"}));
    EXPECT_FALSE(tornCue->isBroken());
}

TEST_F(WorkspaceSaveKeepsTest, ACueOutsideItsGridGoesWithItsFileAndAMissingOneIsNamed) {
    auto workspace = savedShow();
    auto cart = workspace->carts().front();
    cart->setCue(cueOf("a/corner.wav", 0.5f), 15);
    ASSERT_FALSE(saveInPlace(*workspace));
    cart->setSize({1, 1});
    std::filesystem::remove(folder.path("a/corner.wav"));
    EXPECT_EQ(workspace->cuesOutsideTheirGrid(), (std::vector<std::string>{"y", "corner"}));
    // x.wav's cue loses its file, which no reader of the program holds: its
    // read-ahead runs by hand from now on.
    cart->cueAtIndex(0)->audioSource()->useManualBuffers();
    std::filesystem::remove(package + "/Media/x.wav");
    ASSERT_FALSE(saveInPlace(*workspace));
    EXPECT_EQ(workspace->cuesSavedWithoutMedia(), std::vector<std::string>{"x"});
    EXPECT_EQ(cart->count(), 1U);
    EXPECT_TRUE(media().empty());
    // The missing cue keeps its name in the document.
    EXPECT_NE(readBytes(package + "/document").find("Media/x.wav"), std::string::npos);
}

TEST_F(WorkspaceSaveKeepsTest, ASaveAskedWhileOneRunsStartsAfterItWithoutWaiting) {
    auto workspace = savedShow();
    auto cart = workspace->carts().front();
    std::vector<int> ended;
    controller.saveDocument(*workspace, [&](const KivError& e) {
        EXPECT_FALSE(e) << e.description;
        ended.push_back(1);
    });
    cart->setCue(cueOf("a/z.wav", 0.5f), 2);
    controller.saveDocument(*workspace, [&](const KivError& e) {
        EXPECT_FALSE(e) << e.description;
        ended.push_back(2);
    });
    bool reverted = false;
    controller.whenSaved(*workspace, [&] { reverted = true; });
    // Asked, not run: the first save goes on.
    EXPECT_TRUE(ended.empty());
    EXPECT_FALSE(reverted);
    controller.finishSaving(*workspace);
    EXPECT_EQ(ended, std::vector<int>{1});
    EXPECT_TRUE(controller.isSaving(*workspace)) << "the second save did not start";
    EXPECT_FALSE(reverted);
    controller.finishSaving(*workspace);
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
    EXPECT_TRUE(reverted);
    EXPECT_NE(readBytes(package + "/document").find("Media/z.wav"), std::string::npos);
}

TEST_F(WorkspaceSaveKeepsTest, ASaveInPlaceNeverFollowsALinkPutAtThePackagesPath) {
    savedShow();
    const std::string other = shows + "/Other.pondra";
    auto another = newWorkspace();
    another->carts().front()->setCue(cueOf("b/z.wav", 0.5f), 0);
    ASSERT_FALSE(save(*another, other));
    KivError error;
    auto reopened = open(package, error);
    ASSERT_TRUE(reopened) << error.description;
    std::filesystem::rename(package, shows + "/Moved.pondra");
    std::filesystem::create_directory_symlink(other, package);
    const auto before = packageTree(other);

    KivError result;
    reopening.saveDocument(
        *reopened, [&](const KivError& e) { result = e; }, true);
    reopening.finishSaving(*reopened);
    EXPECT_EQ(result.code, SavingError::kNotThePackage);
    EXPECT_NE(result.description.find(package + " is no longer"), std::string::npos)
        << result.description;
    EXPECT_EQ(packageTree(other), before);
    EXPECT_TRUE(std::filesystem::is_symlink(package));
}

TEST_F(WorkspaceSaveKeepsTest, AFileDeletedWhileTheProgramHoldsItIsSavedFromWhatItHolds) {
    auto workspace = newWorkspace();
    const auto cue = cueOf("a/x.wav", 0.125f);
    workspace->carts().front()->setCue(cue, 0);
    const std::string file = folder.path("a/x.wav");
    const std::string bytes = readBytes(file);
    const HeldOpen held(file);
    std::filesystem::remove(file);

    ASSERT_FALSE(save(*workspace, package));
    EXPECT_TRUE(workspace->cuesSavedWithoutMedia().empty());
    EXPECT_TRUE(readBytes(package + "/Media/x.wav") == bytes) << "Media/x.wav is not the held file";
    EXPECT_EQ(cue->documentPath(), "Media/x.wav");
    EXPECT_NE(readBytes(package + "/document").find("Media/x.wav"), std::string::npos);
    // It plays the package's copy from now on.
    EXPECT_EQ(cue->file(), package + "/Media/x.wav");
    EXPECT_TRUE(cue->checkMedia());
}

TEST_F(WorkspaceSaveKeepsTest, AHeldFileThatCannotBeReadBackLeavesItsCueWithoutMedia) {
    bool heldUnreadable = false;
    DocumentController saving{factory, PackageWriter([&heldUnreadable](PackageWriter::Step step) {
                                  return heldUnreadable && step == PackageWriter::Step::CopyMedia
                                             ? EIO
                                             : 0;
                              }),
                              scheduler};
    auto workspace = std::dynamic_pointer_cast<Workspace>(saving.newDocument());
    auto cart = workspace->carts().front();
    cart->setCue(cueOf("a/x.wav", 0.125f), 0);
    cart->setCue(cueOf("a/y.wav", 0.25f), 1);
    KivError result;
    saving.saveDocumentAs(*workspace, package, [&](const KivError& e) { result = e; });
    saving.finishSaving(*workspace);
    ASSERT_FALSE(result) << result.description;
    const std::string savedX = readBytes(package + "/Media/x.wav");

    // Cell 0 now plays another x.wav, deleted while the program holds it,
    // and its disk is gone: reading it fails.
    std::shared_ptr<AudioCue> replaced = cart->cueAtIndex(0);
    cart->removeCue(*replaced);
    replaced.reset();
    const auto other = cueOf("b/x.wav", 0.5f);
    cart->setCue(other, 0);
    const HeldOpen held(folder.path("b/x.wav"));
    std::filesystem::remove(folder.path("b/x.wav"));
    heldUnreadable = true;
    saving.saveDocument(*workspace, [&](const KivError& e) { result = e; });
    saving.finishSaving(*workspace);

    ASSERT_FALSE(result) << result.description;
    EXPECT_EQ(workspace->cuesSavedWithoutMedia(), std::vector<std::string>{"x"});
    EXPECT_EQ(other->documentPath(), "Media/x.wav");
    EXPECT_FALSE(other->saved());
    EXPECT_NE(readBytes(package + "/document").find("Media/x.wav"), std::string::npos);
    // Nothing the document names is deleted: the old x.wav stays under its name.
    EXPECT_EQ(media(), (std::vector<std::string>{"x.wav", "y.wav"}));
    EXPECT_TRUE(readBytes(package + "/Media/x.wav") == savedX) << "the old x.wav was lost";
}

} // namespace
