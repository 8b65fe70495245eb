// A hold cue whose key is let go while another program's window has the
// keyboard (a notification, a dialog, a click on a second screen): the
// release goes to that window, and the cue must stop all the same.
#include "e2e/support/HeardCase.h"
#include "e2e/support/Ladder.h"
#include "e2e/support/Listening.h"
#include "e2e/support/Tones.h"

#include <cstdio>

using Listening::npos;

namespace {

class HoldReleasedElsewhere : public HeardCase {
protected:
    // From the key's release to the last sound: the X server, the program's
    // look at the keys held and a period of the server, with room for a
    // loaded machine. A cue left playing sounds to the recording's end.
    static constexpr double kReleaseBound = 0.25;
};

} // namespace

TEST_F(HoldReleasedElsewhere, AHoldCuePlaysWhileItsKeyIsDownAndStopsWhenItIsLetGoInAnotherWindow) {
    const Ladder ladder = Ladder::rising(30);
    const TopLevel window = openShow({ladderFile("held.wav", ladder)});
    // Hold is the second entry of a cell's menu.
    contextMenuEntry(*map, 0, 1);
    showMode(window);
    ChildProcess other({PONDRA_E2E_FOCUS_WINDOW, "1100", "900"},
                       {{"DISPLAY", display->name()},
                        {"QT_QPA_PLATFORM", "xcb"},
                        {"HOME", path("home")},
                        {"XDG_RUNTIME_DIR", path("run")}},
                       path("focus-window.log"));
    const auto elsewhere = x->waitForWindow(
        [](const TopLevel& w) { return w.title == QLatin1String("Pondra e2e focus window"); }, 20s);
    ASSERT_TRUE(elsewhere) << "the other client's window never showed";
    record();
    measure(
        [&] {
            x->focus(window);
            const std::size_t pressed = recordedFrames();
            x->keyDown('1');
            std::vector<float> heard = recordFor(0.3);
            const std::size_t onset = Listening::firstSound(heard, pressed);
            ASSERT_NE(onset, npos) << "the held key's cue never sounded";

            // The keyboard goes elsewhere with the key still down: the cue plays on.
            x->focus(*elsewhere);
            const std::size_t moved = recordedFrames();
            heard = recordFor(0.3);
            const std::size_t lastHeld = Listening::lastSound(heard, moved);
            ASSERT_NE(lastHeld, npos) << "the cue stopped as the keyboard went elsewhere";
            EXPECT_GE(lastHeld + 2 * Tones::kPeriod, heard.size())
                << "the cue stopped while its key was still down";

            const std::size_t released = recordedFrames();
            x->keyUp('1');
            heard = recordFor(0.8);
            const std::size_t last = Listening::lastSound(heard, onset);
            std::printf("stopped %.1f ms after the release in the other window\n",
                        1000.0 * (static_cast<double>(last) - static_cast<double>(released)) /
                            Tones::kRate);
            EXPECT_LT(last, released + Listening::frames(kReleaseBound))
                << "the hold cue sounds on after its key was let go in another window";
        },
        [&] { stopAllAndWait(window); });
}
