#include "e2e/support/ChildProcess.h"
#include "e2e/support/EndToEnd.h"
#include "e2e/support/Tones.h"

#include <signal.h>

// On a server as operators run one, asynchronous: a synchronous server waits
// its client timeout out, at every cycle, on a client that never runs.
class JackTakeBack : public EndToEnd {
protected:
    JackTestServer::Mode jackMode() const override { return JackTestServer::Mode::Asynchronous; }
};

// Another program opens and closes a JACK client again and again (a
// patchbay, a start script's jack_lsp) while the program takes its server
// back: libjack may then give the program's new client a wait slot the other
// program's client left, and that client never runs. Each time the server
// comes back, the cue that played on meanwhile is heard through it.
TEST_F(JackTakeBack, AServerBackIsHeardEveryTimeWhileAnotherProgramOpensAndClosesClients) {
    constexpr int kReturns = 8;
    const std::string file = tone("long.wav", 0, 120);
    const TopLevel window = launch();
    const WindowMap map(window.frame);
    chooseJackOutput(window);
    dropFiles({file}, map.cellCentre(0));
    showMode(window);
    record();
    const std::size_t pressed = recordedFrames();
    x->key('1');
    const std::vector<float> before = recordFor(0.5);
    ASSERT_NE(Tones::onsetPeriod(before, Tones::frequency(0), 0.05, pressed), std::string::npos);

    ChildProcess other({PONDRA_E2E_JACK_CLIENT_CHURN, jack->name()}, {}, path("churn.log"));
    for (int round = 1; round <= kReturns; ++round) {
        SCOPED_TRACE("return " + std::to_string(round) + " of the server");
        stopRecording();
        jack->kill(SIGKILL);
        const auto alert = waitForOtherWindow(15s);
        ASSERT_TRUE(alert) << "no alert told of the lost server";
        ASSERT_TRUE(jack->start());
        record();
        // A client that never runs is found out and opened again within a few
        // seconds, longer on a loaded machine; one that is never reopened
        // stays silent for good. The reopened client's ports are new: the
        // recorder listens to them as a patchbay would.
        EXPECT_TRUE(waitUntil(
            [&] {
                recorder->listenToPondra();
                const std::vector<float> heard = recordFor(0.5);
                const std::size_t last = heard.size() / Tones::kPeriod;
                return Tones::periodsSounding(heard, Tones::frequency(0), 0.05, last - 40, last) ==
                       40u;
            },
            20s))
            << "the server is back and the cue is not heard through it";
        ASSERT_TRUE(x->waitUntilGone([&](const TopLevel& w) { return w.id == alert->id; }, 5s))
            << "the alert still says the device has disappeared";
    }
    EXPECT_TRUE(other.running()) << "the other program stopped opening clients";
    EXPECT_TRUE(program->running());
}
