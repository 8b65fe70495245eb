// A save deletes from the package only what the program put there itself and
// nothing names any more: undo, another window, another copy of the program
// and the user's own files all keep theirs. It writes only into the package
// it opened, asks before it drops cues outside their grid, and a save killed
// half-way leaves nothing behind once the show is opened again.
#include "e2e/support/EndToEnd.h"
#include "e2e/support/Tones.h"
#include "model/PackageTree.h"
#include "platform/audiofile/AudioFixtures.h"
#include "support/CellMarks.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class SaveKeepsMedia : public EndToEnd {
protected:
    using Clock = std::chrono::steady_clock;

    // The package's "document" as it is now: a save swaps in a new one.
    static ino_t documentInode(const std::string& package) {
        struct stat status {};
        return ::stat((package + "/document").c_str(), &status) == 0 ? status.st_ino : 0;
    }
    // Ctrl+S in the window; true once a new "document" is in place.
    bool saveInPlace(const TopLevel& window, const std::string& package,
                     std::chrono::milliseconds limit = 30s) {
        const ino_t before = documentInode(package);
        x->focus(window);
        x->key('s', Control);
        return waitForNewDocument(package, before, limit);
    }
    static bool waitForNewDocument(const std::string& package, ino_t before,
                                   std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            const ino_t now = documentInode(package);
            if (now != 0 && now != before) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The media names the package's document gives its cues.
    static std::set<std::string> namedMedia(const std::string& package) {
        std::set<std::string> names;
        const nlohmann::json document = readDocument(package);
        for (const auto& cart : cartsOf(document)) {
            const auto& cues = cart.at("cues");
            for (const auto& cue : cues) {
                if (cue.is_object() && cue.contains("documentPath")) {
                    names.insert(cue.value("documentPath", ""));
                }
            }
        }
        return names;
    }
    // Periods of tone n from the press of key 1 in show mode, through JACK.
    std::size_t heardOnKeyOne(const TopLevel& window, int n) {
        chooseJackOutput(window);
        showMode(window);
        record();
        const std::size_t pressed = recordedFrames();
        x->key('1');
        const std::vector<float> heard = recordFor(1.0);
        return Tones::periodsSounding(heard, Tones::frequency(n), 0.05, pressed / Tones::kPeriod,
                                      heard.size() / Tones::kPeriod);
    }
    // The hidden folders saves build packages in, beside the package.
    std::vector<std::string> stagingFolders(const std::string& package) const {
        std::vector<std::string> found;
        const std::string prefix = "." + fs::path(package).filename().string() + ".saving-";
        for (const auto& entry : fs::directory_iterator(fs::path(package).parent_path())) {
            if (entry.path().filename().string().starts_with(prefix)) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
    // A show saved with the tones on its first cells, quit; its package.
    std::string savedShow(const std::string& name, const std::vector<std::string>& files) {
        const TopLevel window = launch();
        const WindowMap map(window.frame);
        dropFiles(files, map.cellCentre(0));
        const std::string package = path(name);
        saveAs(window, package);
        EXPECT_TRUE(quit(window)) << "the saved show asked at Quit";
        return package;
    }
    // A show of two carts, a cue of tone 0 in the first and `second` (tone 1)
    // in the second, saved as `package`; the second cart's tab is in front.
    void saveTwoCarts(const TopLevel& window, const std::string& second,
                      const std::string& package) {
        const WindowMap single(window.frame);
        dropFiles({tone("first.wav", 0, 4)}, single.cellCentre(0));
        const WindowMap map(window.frame, true);
        const QRect tabRow(map.tab(0) - QPoint(60, 8), map.tab(1) + QPoint(60, 8));
        const QImage oneCart = x->grab(tabRow);
        x->focus(window);
        x->key('t', Control);
        ASSERT_TRUE(untilChanged(tabRow, oneCart)) << "no second cart's tab showed";
        dropFiles({tone(second, 1, 4)}, map.cellCentre(0));
        saveAs(window, package);
        ASSERT_TRUE(fs::exists(package + "/Media/" + second));
    }
    // Whether the screen in `area` comes to differ from `before` within 10 s.
    bool untilChanged(QRect area, const QImage& before) {
        const auto end = Clock::now() + 10s;
        while (Clock::now() < end) {
            if (CellMarks::changedPixels(before, x->grab(area)) > 100) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // How long a click on an empty cell takes to show it selected.
    std::optional<std::chrono::milliseconds> selectionTime(const WindowMap& map, int cell) {
        const QImage before = x->grab(map.cell(cell));
        const auto start = Clock::now();
        selectCell(map, cell);
        while (Clock::now() - start < 10s) {
            if (CellMarks::changedPixels(before, x->grab(map.cell(cell))) > 100) {
                return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }
};

TEST_F(SaveKeepsMedia, ACueDeletedSavedAndUndoneSoundsAndTheNextSaveKeepsItsFile) {
    const TopLevel window = launch();
    const WindowMap map(window.frame);
    dropFiles({tone("mid.wav", 0, 4), tone("other.wav", 1, 4)}, map.cellCentre(0));
    const std::string package = path("Undo.pondra");
    saveAs(window, package);
    ASSERT_TRUE(fs::exists(package + "/Media/mid.wav"));
    ASSERT_TRUE(waitForTitle("Undo")) << "the window never took the saved show's name";

    selectCell(map, 0);
    const QImage filled = x->grab(map.cell(0));
    x->key(Keys::Delete);
    ASSERT_TRUE(untilChanged(map.cell(0), filled)) << "the cue was not deleted";
    ASSERT_TRUE(saveInPlace(window, package)) << "Ctrl+S saved nothing";
    EXPECT_FALSE(namedMedia(package).contains("Media/mid.wav")) << "the delete was not saved";
    EXPECT_TRUE(fs::exists(package + "/Media/mid.wav"))
        << "the save deleted the file the undo step needs";

    x->focus(window);
    x->key('z', Control);
    ASSERT_TRUE(saveInPlace(window, package)) << "Ctrl+S saved nothing after the undo";
    EXPECT_TRUE(namedMedia(package).contains("Media/mid.wav")) << "the undo was not saved";
    EXPECT_TRUE(fs::exists(package + "/Media/mid.wav")) << "the next save lost the file";
    EXPECT_GT(heardOnKeyOne(window, 0), 100u) << "the cue brought back by Undo is silent";
}

TEST_F(SaveKeepsMedia, ACartsTabClosedSavedAndUndoneSoundsAndTheNextSaveKeepsItsFile) {
    const TopLevel window = launch();
    const std::string package = path("Tabs.pondra");
    saveTwoCarts(window, "tabbed.wav", package);
    if (HasFatalFailure()) {
        return;
    }
    const WindowMap map(window.frame, true);
    const QRect tabRow(map.tab(0) - QPoint(60, 8), map.tab(1) + QPoint(60, 8));

    // The second cart's tab closed, after its question.
    const QImage twoCarts = x->grab(tabRow);
    x->focus(window);
    x->key('w', Control | Shift);
    const auto question = waitForOtherWindow(10s);
    ASSERT_TRUE(question) << "closing a full cart's tab asked nothing";
    ASSERT_TRUE(answer(*question, Keys::Return));
    ASSERT_TRUE(untilChanged(tabRow, twoCarts)) << "the tab stayed";
    ASSERT_TRUE(saveInPlace(window, package)) << "Ctrl+S saved nothing";
    EXPECT_FALSE(namedMedia(package).contains("Media/tabbed.wav")) << "the close was not saved";
    EXPECT_TRUE(fs::exists(package + "/Media/tabbed.wav"))
        << "the save deleted the file of the closed cart's cue";

    const QImage closed = x->grab(tabRow);
    x->focus(window);
    x->key('z', Control);
    ASSERT_TRUE(untilChanged(tabRow, closed)) << "Undo brought no tab back";
    ASSERT_TRUE(saveInPlace(window, package)) << "Ctrl+S saved nothing after the undo";
    EXPECT_TRUE(namedMedia(package).contains("Media/tabbed.wav")) << "the undo was not saved";
    EXPECT_TRUE(fs::exists(package + "/Media/tabbed.wav")) << "the next save lost the file";
    x->click(map.tab(1));
    EXPECT_GT(heardOnKeyOne(window, 1), 100u) << "the cart brought back by Undo is silent";
}

TEST_F(SaveKeepsMedia, ACartTornOffIntoItsOwnWindowKeepsItsFilesWhenTheShowIsSaved) {
    const TopLevel opened = x->move(launch(), {0, 0});
    const std::string package = path("Torn.pondra");
    saveTwoCarts(opened, "torn.wav", package);
    if (HasFatalFailure()) {
        return;
    }
    const WindowMap map(opened.frame, true);

    // The second cart's tab dragged out, well below the window.
    x->drag(map.tab(1), {map.tab(1).x() + 200, 980});
    const auto torn = x->waitForWindow(
        [&](const TopLevel& w) { return isWorkspaceWindow(w) && w.id != opened.id; }, 10s);
    if (!torn) {
        cannotRun("a tab dragged off its window made no window of its own");
        return;
    }
    // The program gives its new window the keyboard as it shows it: only once
    // the screen is still is the show's window given it back for Ctrl+S.
    ASSERT_TRUE(x->waitForStillPicture(QRect(0, 0, 1280, 1024)))
        << "the torn window never came to rest";
    ASSERT_TRUE(saveInPlace(opened, package)) << "Ctrl+S saved nothing";
    EXPECT_FALSE(namedMedia(package).contains("Media/torn.wav")) << "the torn cart was saved";
    EXPECT_TRUE(fs::exists(package + "/Media/torn.wav"))
        << "the show's save deleted the file of the torn cart's cue";
    EXPECT_TRUE(fs::exists(package + "/Media/first.wav"));
}

TEST_F(SaveKeepsMedia, ASubFolderAForeignFileAndALinkInThePackageSurviveASave) {
    const std::string package = savedShow("Own.pondra", {tone("tone.wav", 0, 2)});
    fs::create_directories(package + "/Media/Act1");
    tone("Own.pondra/Media/Act1/a.wav", 1, 1);
    std::ofstream(package + "/Media/notes.txt") << "cue notes";
    fs::create_symlink("../../tone.wav", package + "/Media/link.wav");
    fs::create_directories(package + "/extras/inner");
    std::ofstream(package + "/extras/inner/keep.txt") << "keep";
    auto before = packageTree(package);

    const TopLevel window = launch({package});
    ASSERT_TRUE(saveInPlace(window, package)) << "Ctrl+S saved nothing";
    auto after = packageTree(package);
    before.erase("document");
    after.erase("document");
    EXPECT_EQ(after, before) << "the save changed what it did not put in the package";
    EXPECT_TRUE(fs::is_symlink(package + "/Media/link.wav"));
}

TEST_F(SaveKeepsMedia, ACueOutsideItsGridIsAskedAboutAndCancelKeepsEverything) {
    const std::string package =
        savedShow("Grid.pondra", {tone("inside.wav", 0, 2), tone("outside.wav", 1, 2)});
    // The cart shrunk to one cell: the second cue lies outside it.
    nlohmann::json document = readDocument(package);
    nlohmann::json& cart =
        document["carts"].is_object() ? document["carts"]["$array"][0] : document["carts"][0];
    cart["size"]["width"] = 1.0;
    cart["size"]["height"] = 1.0;
    std::ofstream(package + "/document", std::ios::trunc) << document.dump();
    const auto before = packageTree(package);

    const TopLevel window = launch({package});
    // The warnings list opens by itself with the show, telling of the cue
    // outside the grid; it is closed so that the question is the only other
    // window.
    const auto warnings = waitForOtherWindow(10s);
    ASSERT_TRUE(warnings) << "no warning told of the cue outside the grid";
    ASSERT_TRUE(answer(*warnings, Keys::Escape)) << "the warnings list stayed";
    x->focus(window);
    x->key('s', Control);
    const auto question = waitForOtherWindow(10s);
    ASSERT_TRUE(question) << "the save dropped a cue outside its grid without asking";
    ASSERT_TRUE(answer(*question, Keys::Escape));
    // Asked again: the Cancel dropped nothing, and saved nothing.
    x->focus(window);
    x->key('s', Control);
    const auto again = waitForOtherWindow(10s);
    ASSERT_TRUE(again) << "the cue outside the grid is gone after Cancel";
    EXPECT_EQ(packageTree(package), before) << "Cancel saved";
    ASSERT_TRUE(answer(*again, Keys::Escape));
    EXPECT_EQ(packageTree(package), before) << "Cancel saved";
    EXPECT_TRUE(stagingFolders(package).empty());
}

TEST_F(SaveKeepsMedia, ALinkPutAtThePackagesPathIsRefusedAndItsTargetsStayAsTheyWere) {
    const std::string package = savedShow("Show.pondra", {tone("show.wav", 0, 2)});
    const std::string other = path("Other.pondra");
    fs::copy(package, other, fs::copy_options::recursive);
    std::ofstream(other + "/Media/other.wav") << "the other show's sound";
    fs::create_directories(path("plain/notes"));
    std::ofstream(path("plain/setlist.txt")) << "one, two";

    const TopLevel window = launch({package});
    fs::rename(package, path("Moved.pondra"));
    for (const std::string& target : {other, path("plain")}) {
        fs::create_symlink(target, package);
        const auto before = packageTree(target);
        x->focus(window);
        x->key('s', Control);
        const auto alert = waitForOtherWindow(10s);
        ASSERT_TRUE(alert) << "the save went through the link to " << target;
        // The alert's first button, whatever it offers; a panel it brings is cancelled.
        ASSERT_TRUE(answer(*alert, Keys::Return));
        if (const auto panel = waitForOtherWindow(2s)) {
            answer(*panel, Keys::Escape);
        }
        EXPECT_TRUE(packageTree(target) == before) << "the save changed " << target;
        EXPECT_TRUE(fs::is_symlink(package)) << "the link was replaced";
        fs::remove(package);
    }
}

TEST_F(SaveKeepsMedia, AfterASecondCopySavedTheShowSaveAndSaveAnywayKeepEveryFileEitherNames) {
    const std::string package = savedShow("Shared.pondra", {tone("first.wav", 0, 2)});
    const TopLevel first = launch({package});
    const TopLevel second = launchAnother({package}, "second.log");
    ASSERT_TRUE(second.id);
    const WindowMap secondMap(second.frame);
    dropFiles({tone("second.wav", 1, 2)}, secondMap.cellCentre(1));
    ASSERT_TRUE(saveInPlace(second, package)) << "the second copy saved nothing";
    ASSERT_TRUE(namedMedia(package).contains("Media/second.wav"));

    // The first copy saves: asked, it saves anyway.
    const ino_t before = documentInode(package);
    x->focus(first);
    x->key('s', Control);
    const auto alert = waitForOtherWindow(10s);
    ASSERT_TRUE(alert) << "the first copy saved over the second's show without a word";
    ASSERT_TRUE(answer(*alert, Keys::Return));
    ASSERT_TRUE(waitForNewDocument(package, before, 30s)) << "Save Anyway saved nothing";
    EXPECT_FALSE(namedMedia(package).contains("Media/second.wav"));
    EXPECT_TRUE(fs::exists(package + "/Media/first.wav"));
    EXPECT_TRUE(fs::exists(package + "/Media/second.wav"))
        << "Save Anyway deleted the file the other copy's show names";
    // A cue that lost track of its file is named in an alert after the save.
    if (const auto told = waitForOtherWindow(2s)) {
        ASSERT_TRUE(answer(*told, Keys::Return));
    }

    // Its own save from then on keeps it too.
    ASSERT_TRUE(saveInPlace(first, package)) << "the save after Save Anyway saved nothing";
    EXPECT_TRUE(waitUntil([&] { return namedMedia(package).contains("Media/first.wav"); }, 10s))
        << "the first copy's save does not name its cue's file";
    EXPECT_TRUE(fs::exists(package + "/Media/second.wav"));
    EXPECT_TRUE(fs::exists(package + "/Media/first.wav"));
}

// A gigabyte copied into the package: saves that take seconds.
class SaveDuringLongCopy : public SaveKeepsMedia {
protected:
    // A saved show, opened, with a gigabyte's cue dropped on cell 1 once its
    // import has ended.
    TopLevel showWithLargeCue(const std::string& package, WindowMap& map) {
        const std::string large = path("large.wav");
        EXPECT_TRUE(AudioFixtures::writeSparseWav(large, 1u << 30));
        const TopLevel window = launch({package});
        map = WindowMap(window.frame);
        const QImage empty = x->grab(map.cell(1));
        dropFiles({large}, map.cellCentre(1));
        // The cue joins the show, and marks its title, once its import has
        // ended; until then the import's sheet lies over the cell.
        const QString edited =
            QString::fromStdString(std::filesystem::path(package).stem().string()) +
            QStringLiteral("*");
        EXPECT_TRUE(waitForTitle(edited, 90s)) << "the large cue never came";
        EXPECT_GE(CellMarks::changedPixels(empty, x->grab(map.cell(1))), 100)
            << "the large cue is not shown";
        return window;
    }
    bool waitForStaging(const std::string& package) {
        const auto end = Clock::now() + 30s;
        while (Clock::now() < end) {
            if (!stagingFolders(package).empty()) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

TEST_F(SaveDuringLongCopy, CtrlSTwiceKeepsTheWindowAnsweringWithinAThirdOfASecond) {
    const std::string package = savedShow("Large.pondra", {tone("small.wav", 0, 2)});
    WindowMap map(QRect{});
    const TopLevel window = showWithLargeCue(package, map);
    const ino_t before = documentInode(package);
    x->focus(window);
    x->key('s', Control);
    ASSERT_TRUE(waitForStaging(package)) << "the save never began";
    x->key('s', Control);

    int clicks = 0;
    std::chrono::milliseconds slowest{0};
    // Cells of the bottom row, which the progress sheet does not cover.
    for (int cell = 12; !stagingFolders(package).empty() || clicks < 2;
         cell = cell == 12 ? 13 : 12) {
        const auto took = selectionTime(map, cell);
        ASSERT_TRUE(took) << "the window stopped answering during the save";
        slowest = std::max(slowest, *took);
        ++clicks;
        if (clicks > 400) {
            break;
        }
    }
    std::cout << clicks << " clicks during the saves, the slowest answered in " << slowest.count()
              << " ms\n";
    EXPECT_LT(slowest, 300ms) << "a click waited on the save";
    ASSERT_TRUE(waitForNewDocument(package, before, 60s));
    EXPECT_TRUE(namedMedia(package).contains("Media/large.wav"));
}

TEST_F(SaveDuringLongCopy, AProgramKilledDuringASaveLeavesNoStagingOnceTheShowIsReopened) {
    const std::string package = savedShow("Killed.pondra", {tone("small.wav", 0, 2)});
    const auto before = packageTree(package);
    WindowMap map(QRect{});
    const TopLevel window = showWithLargeCue(package, map);
    x->focus(window);
    x->key('s', Control);
    ASSERT_TRUE(waitForStaging(package)) << "the save never began";
    program->kill();
    ASSERT_FALSE(stagingFolders(package).empty()) << "the save ended before the kill";

    const TopLevel reopened = launch({package});
    ASSERT_TRUE(reopened.id);
    EXPECT_TRUE(stagingFolders(package).empty()) << "the killed save's staging folder stays";
    EXPECT_EQ(packageTree(package), before) << "the killed save changed the show";
}
