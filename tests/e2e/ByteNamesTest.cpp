// Linux names are bytes: a file and a show whose names are not UTF-8 (Latin-1
// from a desktop of another locale) are taken, heard and saved under their
// own names.
#include "e2e/support/HeardCase.h"
#include "e2e/support/Listening.h"
#include "e2e/support/Tones.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using Listening::npos;

namespace {

class ByteNames : public HeardCase {
protected:
    // The tone of cue '1', heard within a second of its key.
    void expectHeard(const char* when) {
        record();
        std::vector<float> heard;
        const std::size_t onset = fire('1', 1.0, heard);
        ASSERT_NE(onset, npos) << when << ": the cue never sounded";
        const double level =
            Listening::levelDb(heard, Tones::frequency(0), onset + Listening::frames(0.2),
                               Listening::frames(0.5), kFull);
        std::printf("%s: heard at %+.2f dB\n", when, level);
        EXPECT_NEAR(level, 0.0, 0.5) << when;
        x->key('1');
        stopRecording();
    }

    // The entries of a folder, by their bytes.
    static std::vector<std::string> entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(ByteNames, AFileAndAShowWhoseNamesAreNotUtf8AreTakenHeardAndSavedUnderTheirOwnBytes) {
    // "Café.wav" in Latin-1: the byte E9 alone is not UTF-8.
    const std::string file = tone("Caf\xE9.wav", 0, 6);
    const TopLevel window = openShow({file});
    EXPECT_TRUE(otherWindows().empty()) << "the drop was refused: " << output();
    showMode(window);
    expectHeard("dropped");

    // Saved, then its folder renamed to a Latin-1 name, and opened again.
    editMode(window);
    const std::string saved = path("Show.pondra");
    saveAs(window, saved);
    const auto quitted = quit(window);
    ASSERT_TRUE(quitted) << "the program did not quit";
    const std::string show = path("Sh\xF6w.pondra");
    std::error_code renamed;
    std::filesystem::rename(saved, show, renamed);
    ASSERT_FALSE(renamed) << renamed.message();
    const TopLevel reopened = launch({show});
    EXPECT_TRUE(otherWindows().empty()) << "the show was not opened: " << output();
    EXPECT_NE(reopened.title, QStringLiteral("Untitled \u2014 Pondra"));
    map = std::make_unique<WindowMap>(reopened.frame);
    showMode(reopened);
    expectHeard("reopened");

    // A change saved in place lands in the folder of its own bytes, and no
    // other folder is made beside it.
    editMode(reopened);
    selectCell(*map, 0);
    x->key(Keys::Delete);
    x->key('s', Control);
    // The cues the show's own document holds; -1 while it is being replaced.
    const auto cuesSaved = [&] {
        const nlohmann::json document = readDocument(show);
        return document.is_discarded() || !document.contains("carts")
                   ? -1
                   : static_cast<int>(cuesOf(document).size());
    };
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (cuesSaved() != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), end)
            << "the change never reached the show's own folder: " << output();
        std::this_thread::sleep_for(50ms);
    }
    // The old package goes once the new one is in its place.
    const auto shows = [&] {
        std::vector<std::string> named;
        for (const std::string& name : entries(path(""))) {
            if (name.find(".pondra") != std::string::npos) {
                named.push_back(name);
            }
        }
        return named;
    };
    const std::vector<std::string> own{"Sh\xF6w.pondra"};
    waitUntil([&] { return shows() == own; }, 10s);
    EXPECT_EQ(shows(), own);
}
