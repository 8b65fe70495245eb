// A cell of any size the grid gives draws none of its parts over another:
// what has no room is left out (the times first, then the key).
#include "window/grid/CueCellLayout.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <string>
#include <vector>

namespace {

// The top row, 2 points from the top, and a bar of 4 points 2 points under
// it and 2 above the bottom.
constexpr qreal kRoomForAThinBar = 2 + 24 + 2 + 4 + 2;

std::string describe(const QRectF& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// The parts a cell draws in its top row and over its body, by name.
std::vector<std::pair<const char*, QRectF>> drawnParts(const CueCellLayout& layout,
                                                       const CueCellLayout::Shows& shows) {
    std::vector<std::pair<const char*, QRectF>> parts{
        {"name", layout.nameLine}, {"name's second line", layout.nameSecondOfTwo}};
    if (!shows.locked) {
        parts.emplace_back("play button", layout.playButton);
    }
    if (shows.hotkey) {
        parts.emplace_back("key", layout.hotkey);
    }
    if (shows.status) {
        parts.emplace_back("status", layout.status);
    }
    parts.emplace_back("times", layout.times);
    return parts;
}

} // namespace

TEST(CueCellLayout, NoPartOfACellOfAnySizeIsDrawnAcrossItsProgressBar) {
    const qreal keyWidth = QFontMetricsF([] {
                               QFont font(QStringLiteral("DejaVu Sans"));
                               font.setPixelSize(24);
                               return font;
                           }())
                               .horizontalAdvance(QStringLiteral("W"));
    int cells = 0;
    int withoutKey = 0;
    for (const bool locked : {false, true}) {
        for (const bool running : {false, true}) {
            for (qreal height = 20; height <= 160; height += 3) {
                for (qreal width = 40; width <= 260; width += 11) {
                    CueCellLayout::Shows shows;
                    shows.locked = locked;
                    shows.hotkey = true;
                    shows.hotkeyWidth = keyWidth;
                    shows.status = running;
                    shows.marks = 1;
                    shows.timeInTopRow = locked && running;
                    const CueCellLayout layout = CueCellLayout::of({5, 5, width, height}, shows);
                    ++cells;
                    withoutKey += layout.hotkey.isEmpty() ? 1 : 0;
                    if (layout.progress.isEmpty()) {
                        // Only where the top row leaves not even a thin bar room.
                        EXPECT_LT(height, kRoomForAThinBar) << width << "x" << height;
                        continue;
                    }
                    EXPECT_TRUE(QRectF(5, 5, width, height).contains(layout.progress))
                        << width << "x" << height;
                    for (const auto& [name, part] : drawnParts(layout, shows)) {
                        if (part.isEmpty()) {
                            continue;
                        }
                        EXPECT_FALSE(part.intersects(layout.progress))
                            << (locked ? "show" : "edit") << " mode, " << width << "x" << height
                            << ": the " << name << " at " << describe(part) << " meets the bar at "
                            << describe(layout.progress);
                    }
                    if (!layout.hotkey.isEmpty()) {
                        EXPECT_FALSE(layout.times.intersects(layout.hotkey))
                            << width << "x" << height << ": the times meet the key";
                        if (!locked) {
                            EXPECT_FALSE(layout.hotkey.intersects(layout.playButton))
                                << width << "x" << height << ": the key meets the play button";
                        }
                    }
                }
            }
        }
    }
    // The sweep reaches cells too small for the key; most keep it.
    EXPECT_GT(withoutKey, 0);
    EXPECT_LT(withoutKey, cells / 2);
}

TEST(CueCellLayout, AShortCellKeepsAThinnerBarUnderItsTopRowAndATallOneTheWholeBar) {
    CueCellLayout::Shows shows;
    shows.hotkey = true;
    const CueCellLayout tall = CueCellLayout::of({5, 5, 200, 110}, shows);
    EXPECT_EQ(tall.progress.height(), CueCellLayout::kProgressHeight);
    EXPECT_FALSE(tall.times.isEmpty());

    // 40 points: the top row and a bar of a few points below it.
    const CueCellLayout short40 = CueCellLayout::of({5, 5, 200, 40}, shows);
    ASSERT_FALSE(short40.progress.isEmpty());
    EXPECT_LT(short40.progress.height(), CueCellLayout::kProgressHeight);
    EXPECT_GE(short40.progress.height(), 4);
    EXPECT_GE(short40.progress.top(), short40.playButton.bottom());
    EXPECT_TRUE(short40.times.isEmpty()) << "the times go first";
    EXPECT_FALSE(short40.hotkey.isEmpty()) << "the key has room yet";

    // Too narrow for the badge beside the play button: the key goes.
    const CueCellLayout narrow = CueCellLayout::of({5, 5, 50, 110}, shows);
    EXPECT_TRUE(narrow.hotkey.isEmpty());
}
