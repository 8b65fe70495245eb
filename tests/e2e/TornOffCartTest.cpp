// A cart torn off into a window of its own plays through that window's
// output from the moment it lands: its master volume, not the show window's.
#include "e2e/support/HeardCase.h"
#include "e2e/support/Listening.h"
#include "e2e/support/Tones.h"
#include "support/CellMarks.h"

#include <cstdio>

using Listening::npos;

namespace {

class TornOffCart : public HeardCase {
protected:
    // Whether the window's tab row comes to differ from `before` and then
    // rests: a second cart slides the row in by the clock, and a tab is only
    // there to grab once it has.
    bool untilTabRowShown(const TopLevel& window, const QImage& before) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (CellMarks::changedPixels(before, x->grab(tabRow(window))) <= 100) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return x->waitForStillPicture(window.frame);
    }

    static QRect tabRow(const TopLevel& window) {
        const WindowMap tabs(window.frame, true);
        return {tabs.tab(0) - QPoint(60, 8), tabs.tab(1) + QPoint(60, 8)};
    }

    // Where a click sets the window's master volume to `fraction`, once the
    // window has drawn its slider; none when it never does.
    std::optional<QPoint> masterVolumeOnceDrawn(const TopLevel& window, double fraction) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            if (const auto at = masterVolume(window, fraction)) {
                return at;
            }
            std::this_thread::yield();
        }
        return std::nullopt;
    }

    // The level of tone 0 played by key 1 in `window`, a moment after it starts.
    std::optional<double> levelOfKeyOne(const TopLevel& window) {
        x->focus(window);
        const std::size_t pressed = recordedFrames();
        x->key('1');
        const std::vector<float> heard = recordFor(0.8);
        const std::size_t onset = Listening::firstSound(heard, pressed);
        x->key('1');
        if (onset == npos) {
            return std::nullopt;
        }
        return Listening::levelDb(heard, Tones::frequency(0), onset + Listening::frames(0.3),
                                  Listening::frames(0.3), kFull);
    }
};

} // namespace

TEST_F(TornOffCart, ATornOffCartsCueFollowsItsNewWindowsMasterVolume) {
    const TopLevel show = x->move(openShow({tone("tone.wav", 0, 30.0)}), {0, 0});
    x->focus(show);
    // A second cart, so the first can leave the window.
    const QImage oneCart = x->grab(tabRow(show));
    x->key('t', Control);
    ASSERT_TRUE(untilTabRowShown(show, oneCart)) << "no tab row showed, or it never came to rest";
    const WindowMap tabs(show.frame, true);

    // The first tab, whose cart holds the cue, dragged out onto the desktop.
    x->drag(tabs.tab(0), {1200, 980});
    const auto landed = x->waitForWindow(
        [&](const TopLevel& w) { return isWorkspaceWindow(w) && w.id != show.id; }, 10s);
    ASSERT_TRUE(landed) << "the tab did not tear off into a window of its own";
    const TopLevel torn = x->move(*landed, {200, 150});
    const auto quarter = masterVolumeOnceDrawn(torn, 0.25);
    ASSERT_TRUE(quarter) << "the torn-off window shows no master volume";
    x->click(*quarter);

    // Each window plays through a device of its own, a JACK client of its
    // own: both are heard, so a cue is heard wherever it plays.
    record();
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (recorder->listenToEveryPondraClient() < 2 && std::chrono::steady_clock::now() < end) {
        recordFor(0.05);
    }
    ASSERT_EQ(recorder->listenToEveryPondraClient(), 2)
        << "the two windows' outputs are not both there";
    measure([&] {
        const auto level = levelOfKeyOne(torn);
        ASSERT_TRUE(level) << "the torn-off cart's cue never sounded";
        std::printf("the torn-off cart's cue at %+.2f dB, its window's master at %+.2f dB\n",
                    *level, Listening::decibels(0.25, 1.0));
        EXPECT_NEAR(*level, Listening::decibels(0.25, 1.0), 0.5)
            << "the torn-off cart's cue does not follow its own window's master volume";
    });
}
