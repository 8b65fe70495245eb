#include "window/grid/CueCellLayout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

QFont cellFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

constexpr qreal kBottomMargin = 6;
// A first line narrower than this leaves the name to the line below.
constexpr qreal kNarrowestLine = 40;
constexpr qreal kGap = 6;
// A short cell's bar: at least this thick, this near its bottom edge, this
// far below the top row.
constexpr qreal kThinnestBar = 4;
constexpr qreal kTightBottomMargin = 2;
constexpr qreal kBarGap = 2;
// A key box shorter than this cuts its character.
constexpr qreal kSmallestKey = 20;
// A short cell's top row rises this near its top edge to leave the bar room.
constexpr qreal kTightTopMargin = 2;

// The top of the top row: kTopRowTop down, nearer the top in a cell too
// short for the row and the whole bar below it.
qreal rowTopOf(const QRectF& r) {
    const qreal spare = r.height() - CueCellLayout::kTopRowHeight - kBarGap -
                        CueCellLayout::kProgressHeight - kBottomMargin;
    return r.top() + std::clamp(spare, kTightTopMargin, CueCellLayout::kTopRowTop);
}

// Show mode: the key's box at the top left, above the bar.
QRectF showModeHotkey(const QRectF& r, const CueCellLayout::Shows& shows, const QRectF& progress) {
    QRectF box(r.left() + 10, rowTopOf(r) - 2, shows.hotkeyWidth, 30);
    if (!progress.isEmpty() && box.bottom() > progress.top()) {
        box.setBottom(progress.top() - 1);
    }
    return box;
}

// Edit mode: the key's badge at the top right.
QRectF editModeHotkey(const QRectF& r) {
    return {r.right() - 28, rowTopOf(r) + 2, 20, 20};
}

// Whether the key has room of its own: a cell too small for it leaves it out
// (after the times) rather than drawing it over the bar, the state marks or
// the play button.
bool hotkeyFits(const QRectF& r, const CueCellLayout::Shows& shows, const CueCellLayout& layout) {
    if (!shows.locked) {
        return editModeHotkey(r).left() >= layout.playButton.right() + kGap;
    }
    const QRectF box = showModeHotkey(r, shows, layout.progress);
    const qreal marksLeft =
        shows.marks > 0 ? r.right() - 24 - (shows.marks - 1) * CueCellLayout::kMarkStep : r.right();
    return box.height() >= kSmallestKey && box.right() + kGap <= marksLeft;
}

} // namespace

QFont CueCellLayout::nameFont(bool locked) {
    return cellFont(locked ? 14 : 13);
}

QFont CueCellLayout::timeFont(bool locked) {
    return cellFont(locked ? 18 : 13);
}

CueCellLayout CueCellLayout::of(const QRectF& r, const Shows& shows) {
    CueCellLayout layout = arranged(r, shows);
    // Show mode: the key and the times share the left of a short cell. The
    // key ends above the times where it still has room, else the times go.
    if (!layout.hotkey.isEmpty() && layout.times.intersects(layout.hotkey)) {
        if (layout.times.top() - 1 - layout.hotkey.top() >= kSmallestKey) {
            layout.hotkey.setBottom(layout.times.top() - 1);
        } else {
            layout.times = QRectF();
        }
    }
    return layout;
}

CueCellLayout CueCellLayout::arranged(const QRectF& r, const Shows& shows) {
    CueCellLayout layout;
    layout.cell = r;
    const qreal rowTop = rowTopOf(r);
    const qreal rowCentre = rowTop + kTopRowHeight / 2;
    const qreal rowBottom = rowTop + kTopRowHeight;
    layout.playButton = QRectF(r.left() + 6, rowTop, 24, 24);

    layout.progress = QRectF(r.left() + 8, r.bottom() - kBottomMargin - kProgressHeight,
                             r.width() - 16, kProgressHeight);
    if (layout.progress.top() < rowBottom + kBarGap) {
        // Too short for the bar under the top row: it narrows into what the
        // row leaves, nearer the bottom edge, or is left out rather than
        // drawn across the name and the key.
        const qreal bottom = r.bottom() - kTightBottomMargin;
        const qreal room = std::min(kProgressHeight, bottom - (rowBottom + kBarGap));
        layout.progress = room >= kThinnestBar
                              ? QRectF(r.left() + 8, bottom - room, r.width() - 16, room)
                              : QRectF();
    }
    const bool hotkey = shows.hotkey && hotkeyFits(r, shows, layout);

    // What the name's first line must keep clear of, on either side.
    qreal left = r.left() + 4;
    qreal right = r.right() - 8;
    if (shows.locked) {
        if (hotkey) {
            layout.hotkey = showModeHotkey(r, shows, layout.progress);
            left = layout.hotkey.right();
        }
    } else {
        left = layout.playButton.right();
        if (hotkey) {
            layout.hotkey = editModeHotkey(r);
            right = layout.hotkey.left();
        }
    }
    const qreal statusX =
        shows.locked ? std::max(r.left() + 38, left + kGap) : layout.playButton.right() + 10;
    layout.status = QRectF(statusX, rowCentre - kStatusSize / 2, kStatusSize, kStatusSize);
    if (shows.status) {
        left = layout.status.right();
    }
    const qreal firstMarkX = r.right() - 24 - (!shows.locked && hotkey ? 30 : 0);
    layout.firstMark = QRectF(firstMarkX, rowCentre - kMarkSize / 2, kMarkSize, kMarkSize);
    if (shows.marks > 0) {
        right = firstMarkX - (shows.marks - 1) * kMarkStep;
    }

    const qreal line = QFontMetricsF(nameFont(shows.locked)).height();
    const qreal pitch = line;
    const qreal timesHeight = std::ceil(QFontMetricsF(timeFont(shows.locked)).height());
    const QRectF times(r.left() + 9, layout.progress.top() - 1 - timesHeight, r.width() - 18,
                       timesHeight);
    const QRectF band(r.left() + 8, rowBottom + 2, r.width() - 16, times.top() - 2 - rowBottom - 2);
    if (band.height() >= line + pitch) {
        layout.height = Height::Tall;
        layout.times = times;
        layout.nameLine = QRectF(band.left(), band.center().y() - line / 2, band.width(), line);
        layout.nameFirstOfTwo =
            QRectF(band.left(), band.center().y() - (line + pitch) / 2, band.width(), line);
        layout.nameSecondOfTwo = layout.nameFirstOfTwo.translated(0, pitch);
        return layout;
    }
    if (shows.timeInTopRow && times.top() < rowBottom) {
        right -= kTopRowTimeWidth + kGap;
        layout.times =
            QRectF(right + kGap, rowCentre - timesHeight / 2, kTopRowTimeWidth, timesHeight);
    }
    const QRectF first(left + kGap, rowCentre - line / 2, right - kGap - (left + kGap), line);
    const QRectF second(r.left() + 8, first.top() + pitch, r.width() - 16, line);
    const bool tiny = times.top() < rowBottom;
    layout.height = tiny ? Height::Tiny : Height::Short;
    if (!tiny) {
        layout.times = times;
    }
    // Without times the second line may reach down to the progress bar.
    const bool roomBelow = second.bottom() <= (tiny ? layout.progress.top() : times.top() + 1);
    if (first.width() < kNarrowestLine && roomBelow) {
        layout.nameLine = second;
        return layout;
    }
    layout.nameLine = first;
    if (roomBelow) {
        layout.nameFirstOfTwo = first;
        layout.nameSecondOfTwo = second;
    }
    return layout;
}
