// A window the size of a small screen's available area (800 x 500, a
// 1600 x 1000 screen at scale factor 2) with the inspector shown: its cells
// are short, and each leaves out what has no room rather than drawing it
// over the rest. Drawn to the gallery at 1x and 2x, in edit mode, in show
// mode and playing.
#include "support/Gallery.h"
#include "window/WindowGalleryFixture.h"

TEST_F(WindowGallery, TheCellsOfAWindowAsSmallAsASmallScreen) {
    openWindow();
    fillShow();
    PondraWindow& window = *controller->window();
    window.setMinimumSize(0, 0);
    window.resize(800, 500);
    QApplication::processEvents();
    saveToGallery(window, QStringLiteral("window-small-edit"));

    controller->setShowMode();
    cart().cueAtIndex(0)->triggerDown();
    render(900);
    scheduler.advance(0.1);
    QApplication::processEvents();
    saveToGallery(window, QStringLiteral("window-small-show-playing"));
}
