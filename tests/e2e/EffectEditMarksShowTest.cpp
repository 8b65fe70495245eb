// An effect tuned in its editor at the tech rehearsal is a change of the
// show: the title is marked and Quit asks before the change is lost.
#include "e2e/support/EndToEnd.h"

#include <algorithm>
#include <vector>

namespace {

class EffectEditMarksShow : public EndToEnd {
protected:
    // Picks "MDA RingMod", the 20th of the first maker's effects by URI, from
    // Add Effect; answers the editor it brings up, none when none shows.
    std::optional<TopLevel> addRingMod(const WindowMap& map) {
        std::vector<std::uint32_t> open;
        for (const TopLevel& window : otherWindows()) {
            open.push_back(window.id);
        }
        x->click(map.addEffectButton());
        const auto menu = x->waitForWindow(
            [&](const TopLevel& w) {
                return ours(w) && !isWorkspaceWindow(w) &&
                       std::find(open.begin(), open.end(), w.id) == open.end();
            },
            5s);
        if (!menu) {
            return std::nullopt;
        }
        open.push_back(menu->id);
        x->key(Keys::Down);
        x->key(Keys::Right);
        for (int i = 0; i < 19; ++i) {
            x->key(Keys::Down);
        }
        x->key(Keys::Return);
        return x->waitForWindow(
            [&](const TopLevel& w) {
                return ours(w) && w.title.startsWith("MDA RingMod") &&
                       std::find(open.begin(), open.end(), w.id) == open.end();
            },
            10s);
    }
};

} // namespace

TEST_F(EffectEditMarksShow, AParameterMovedInTheEffectsEditorMarksTheTitleAndQuitAsks) {
    const std::string file = tone("tone.wav", 0, 4, 2);
    const TopLevel window = launch();
    const WindowMap map(window.frame);
    dropFiles({file}, map.cellCentre(0));
    selectCell(map, 0);
    const auto added = addRingMod(map);
    ASSERT_TRUE(added) << "the effect's editor never showed";
    // Put away while the show is saved with its effect: nothing left to save.
    x->close(*added);
    ASSERT_TRUE(x->waitUntilGone([&](const TopLevel& w) { return w.id == added->id; }, 5s));
    saveAs(window, path("Tuned.pondra"));
    ASSERT_TRUE(waitForTitle(QStringLiteral("Tuned"), 10s)) << "the save did not end";

    // Its row in the inspector opens the editor again.
    x->doubleClick(map.effectsRow(0));
    const auto editor = x->waitForWindow(
        [&](const TopLevel& w) { return ours(w) && w.title.startsWith("MDA RingMod"); }, 10s);
    ASSERT_TRUE(editor) << "the effect's editor did not open again";

    // The editor's first row is a slider: a click near its right end moves
    // it there. The generic view: a 36-point strip, then 12 points of
    // margin over rows 26 points high; the slider's column ends 72 + 10 + 16
    // points from the window's right edge.
    const QPoint slider(editor->frame.right() - 98 - 20, editor->frame.top() + 36 + 12 + 13);
    x->focus(*editor);
    x->click(slider);
    EXPECT_TRUE(waitForTitle(QStringLiteral("Tuned*"), 3s))
        << "the title keeps no mark after the effect's parameter moved";

    x->focus(window);
    x->key('q', Control);
    const auto question = x->waitForWindow(
        [&](const TopLevel& w) { return ours(w) && !isWorkspaceWindow(w) && w.id != editor->id; },
        5s);
    ASSERT_TRUE(question) << "Quit did not ask about the tuned effect";
    EXPECT_TRUE(program->running()) << "the program quit without asking";
    ASSERT_TRUE(answer(*question, Keys::Escape));
    EXPECT_TRUE(program->running());
}
