// On a screen of 1600 x 1000, every window the program raises lies inside it:
// the warnings list, an alert naming two thousand files (whose button a
// click answers), and, at scale factor 2, the workspace window itself, whose
// short cells then draw none of their text across their progress bars.
#include "e2e/support/EndToEnd.h"

#include <QColor>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

class ScreenFit : public EndToEnd {
protected:
    std::string screenSize() const override {
        return std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
    }

    static bool onScreen(const QRect& frame) {
        return QRect(0, 0, kScreenWidth, kScreenHeight).contains(frame);
    }

    static std::string describe(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height());
    }
};

// A point on a message box's push button: the light text of its title, the
// lowest and rightmost light pixel of the box, where the buttons stand below
// the texts.
std::optional<QPoint> buttonIn(const QImage& box) {
    for (int y = box.height() - 1; y >= std::max(0, box.height() - 60); --y) {
        for (int x = box.width() - 1; x >= box.width() / 2; --x) {
            if (box.pixelColor(x, y).lightness() > 180) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

} // namespace

TEST_F(ScreenFit, TheWarningsListAndAnAlertNamingTwoThousandFilesLieInsideTheScreen) {
    // Two cues on one key: the show opens with a warning, and its list.
    {
        const TopLevel window = launch();
        const WindowMap map(window.frame);
        dropFiles({tone("first.wav", 0, 2), tone("second.wav", 1, 2)}, map.cellCentre(0));
        setHotKey(map, 1, '1');
        saveAs(window, path("Warned.pondra"));
        ASSERT_TRUE(quit(window)) << "the program did not quit";
    }
    const TopLevel show = launch({path("Warned.pondra")});
    EXPECT_TRUE(show.title.startsWith(QStringLiteral("Warned"))) << show.title.toStdString();
    const auto list = waitForOtherWindow(10s);
    ASSERT_TRUE(list) << "the warnings list never opened";
    std::printf("the warnings list lies at %s\n", describe(list->frame).c_str());
    EXPECT_TRUE(onScreen(list->frame)) << "the warnings list lies at " << describe(list->frame);
    ASSERT_TRUE(answer(*list, Keys::Escape)) << "the warnings list did not close";

    // Two thousand files onto the sixteen free cells of a second window: an
    // alert names the rest.
    std::vector<std::string> files;
    for (int n = 0; n < 2000; ++n) {
        files.push_back(tone("tone" + std::to_string(n) + ".wav", n % 8, 0.05));
    }
    const TopLevel fresh = launchAnother({}, "second.log");
    const WindowMap map(fresh.frame);
    dropFiles(files, map.cellCentre(0));
    const auto alert = waitForOtherWindow(120s);
    ASSERT_TRUE(alert) << "no alert named the files left out";
    std::printf("the alert naming the files left out lies at %s\n", describe(alert->frame).c_str());
    EXPECT_TRUE(onScreen(alert->frame)) << "the alert lies at " << describe(alert->frame);

    // Its button, found on the screen, answers a click.
    const QRect visible = alert->frame.intersected(QRect(0, 0, kScreenWidth, kScreenHeight));
    const auto button = buttonIn(x->grab(visible));
    ASSERT_TRUE(button) << "no button shows on the alert";
    x->click(visible.topLeft() + *button);
    EXPECT_TRUE(x->waitUntilGone([&](const TopLevel& w) { return w.id == alert->id; }, 10s))
        << "a click on the alert's button did not answer it";
}

// At scale factor 2 the window is no larger than the screen, and in each of
// its short cells (the inspector shown) the text and buttons stay clear of
// the progress bar: the rows right above the bar show the cell's light body
// only, where a bar drawn across the name would leave the cut letters.
TEST_F(ScreenFit, AtScaleTwoTheWindowFitsTheScreenAndNoCellsTextMeetsItsBar) {
    extraEnvironment["QT_SCALE_FACTOR"] = "2";
    std::vector<std::string> files;
    for (int n = 0; n < 16; ++n) {
        files.push_back(tone("Cue number " + std::to_string(n) + ".wav", n % 8, 30));
    }
    const TopLevel window = launch();
    std::printf("the window lies at %s\n", describe(window.frame).c_str());
    ASSERT_TRUE(onScreen(window.frame)) << "the window lies at " << describe(window.frame);
    // The window's own points, twice as many pixels each.
    const QRect frame = window.frame;
    const WindowMap map(QRect(0, 0, frame.width() / 2, frame.height() / 2));
    const auto pixels = [&](const QRect& points) {
        return QRect(frame.topLeft() + points.topLeft() * 2, points.size() * 2);
    };
    // Every cue in once the last cell shows its name.
    const QRect last = pixels(map.cell(15));
    const QImage emptyLast = x->grab(last);
    dropFiles(files, pixels(map.cell(0)).center());
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (x->grab(last) == emptyLast) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the sixteenth cue never showed";
        std::this_thread::sleep_for(50ms);
    }
    for (int cell = 0; cell < 16; ++cell) {
        const QImage shot = x->grab(pixels(map.cell(cell)));
        const int left = shot.width() / 10;
        const int right = shot.width() - left;
        const auto darkIn = [&](int y, int from, int to, int below) {
            int count = 0;
            for (int column = from; column < to; ++column) {
                count += shot.pixelColor(column, y).lightness() < below ? 1 : 0;
            }
            return count;
        };
        // The bar: the lowest band of rows dark across the cell's middle.
        int barTop = -1;
        for (int y = shot.height() - 1; y >= 0; --y) {
            const bool bar = darkIn(y, shot.width() / 5, shot.width() * 4 / 5, 60) >=
                             shot.width() * 3 / 5 * 9 / 10;
            if (bar) {
                barTop = y;
            } else if (barTop >= 0) {
                break;
            }
        }
        ASSERT_GT(barTop, 4) << "cell " << cell << " shows no bar below its top row";
        int touching = 0;
        for (int y = barTop - 3; y < barTop; ++y) {
            touching += darkIn(y, left, right, 110);
        }
        int text = 0;
        for (int y = 0; y < barTop - 3; ++y) {
            text += darkIn(y, left, right, 110);
        }
        std::printf("cell %d: bar from row %d of %d, %d dark pixels right above it, %d above\n",
                    cell, barTop, shot.height(), touching, text);
        EXPECT_EQ(touching, 0) << "cell " << cell << ": text or a button meets the bar";
        EXPECT_GT(text, 200) << "cell " << cell << " shows no name";
    }
}
