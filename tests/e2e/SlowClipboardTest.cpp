#include "e2e/support/EndToEnd.h"

#include <cstdio>
#include <fstream>

// An owner that answers but sends its cue a few bytes at a time: the paste
// gives up within its limit with one message, and a new owner's cue is then
// pasted as any cue is.
class SlowClipboard : public EndToEnd {
protected:
    std::unique_ptr<ChildProcess> startOwner(const char* ownerProgram, const std::string& cue,
                                             const std::string& log) {
        auto owner = std::make_unique<ChildProcess>(
            std::vector<std::string>{ownerProgram, "com.brenmoor.pondra.cue", cue},
            std::map<std::string, std::string>{{"DISPLAY", display->name()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"HOME", path("home")},
                                               {"XDG_RUNTIME_DIR", path("run")}},
            path(log));
        waitForLine(log, "owning");
        return owner;
    }

    void waitForLine(const std::string& log, const std::string& line,
                     std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (readTextFile(path(log)).find(line) == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), end)
                << log << " never said " << line << ": " << readTextFile(path(log));
            std::this_thread::sleep_for(20ms);
        }
    }

    // Paste is offered once the window has learnt the owner's formats: Ctrl+V
    // again until `started` holds (each press before that only beeps).
    void pasteUntil(const TopLevel& window, const std::function<bool()>& started) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!started()) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "no paste ever started";
            x->focus(window);
            x->key('v', Control);
            const auto pressed = std::chrono::steady_clock::now();
            while (!started() && std::chrono::steady_clock::now() - pressed < 500ms) {
                std::this_thread::sleep_for(20ms);
            }
        }
    }

    std::string cueOf(const std::string& name, const std::string& file) {
        const std::string cue = path(name + ".cue");
        const nlohmann::json archive = {{"root",
                                         {{"$class", "PondraCue"},
                                          {"file", file},
                                          {"name", name},
                                          {"volume", 1.0},
                                          {"startTime", 0.0},
                                          {"endTime", 3.0}}}};
        std::ofstream(cue) << archive.dump();
        return cue;
    }

    std::size_t linesHolding(const std::string& text) const {
        const std::string printed = output();
        std::size_t count = 0;
        for (auto at = printed.find(text); at != std::string::npos;
             at = printed.find(text, at + text.size())) {
            ++count;
        }
        return count;
    }
};

TEST_F(SlowClipboard, AnOwnerSendingAFewBytesASecondIsGivenUpOnceAndANewOwnersCueThenPastes) {
    const std::string file = tone("tone.wav", 0, 3);
    const TopLevel window = launch();
    const WindowMap map(window.frame);
    auto slow = startOwner(PONDRA_E2E_SLOW_CLIPBOARD_OWNER, cueOf("Slowly", file), "slow.log");

    // Each piece comes within a second of the last; the whole would take
    // about seven seconds.
    pasteUntil(window,
               [&] { return readTextFile(path("slow.log")).find("sending") != std::string::npos; });
    const auto started = std::chrono::steady_clock::now();
    const auto alert = waitForOtherWindow(15s);
    ASSERT_TRUE(alert) << "the paste gave no message: " << output();
    const auto toMessage = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::printf("the slow paste gave up with its message after %lld ms\n",
                static_cast<long long>(toMessage.count()));
    EXPECT_LT(toMessage, 4500ms) << "the paste went on past its limit";
    EXPECT_EQ(otherWindows().size(), 1u);
    ASSERT_TRUE(answer(*alert, Keys::Return));

    // A new owner takes the clipboard: its cue is pasted, not queued behind.
    const QImage emptyCell = x->grab(map.cell(0));
    auto quick = startOwner(PONDRA_E2E_CLIPBOARD_OWNER, cueOf("Quickly", file), "quick.log");
    pasteUntil(window, [&] { return x->grab(map.cell(0)) != emptyCell; });
    EXPECT_TRUE(otherWindows().empty()) << "the second paste gave a message: " << output();
    const std::string package = path("Pasted.pondra");
    saveAs(window, package);
    const auto cues = cuesOf(readDocument(package));
    ASSERT_EQ(cues.count(0), 1u) << output();
    EXPECT_EQ(cues.at(0).value("name", ""), "Quickly");
    EXPECT_EQ(cues.count(1), 0u) << "more than one paste landed";
    EXPECT_EQ(linesHolding("too slowly"), 1u) << output();
}
