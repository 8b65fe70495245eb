// A show set to output channels the device does not have, as a touring show
// moved from a multichannel interface to a stereo one: it plays on the
// device's channels 1/2, and the operator is told so in the window.
#include "e2e/support/HeardCase.h"
#include "e2e/support/Listening.h"
#include "e2e/support/Tones.h"

#include <fstream>

using Listening::npos;

namespace {

class OutputChannels : public HeardCase {
protected:
    // A one-cue show saved here, then given `channel` as its first output
    // channel as another machine would have saved it, and opened again on
    // the case's two-port server. Answers the show's window.
    TopLevel reopenedOnChannel(std::int64_t channel) {
        const TopLevel first = openShow({tone("tone.wav", 0, 10.0)});
        const std::string package = path("Touring.pondra");
        saveAs(first, package);
        EXPECT_TRUE(quit(first)) << "the program did not quit";
        nlohmann::json document = readDocument(package);
        EXPECT_TRUE(document.is_object()) << "the saved document cannot be read";
        document["deviceChannel"] = channel;
        std::ofstream(package + "/document") << document.dump();
        const TopLevel window = launch({package});
        map = std::make_unique<WindowMap>(window.frame);
        return window;
    }

    // The message the window shows, which is answered; empty when none shows.
    QString answeredNotice() {
        const auto notice = x->waitForWindow(
            [&](const TopLevel& w) { return ours(w) && w.title.startsWith("This show uses"); },
            10s);
        if (!notice) {
            return {};
        }
        EXPECT_TRUE(answer(*notice, Keys::Return));
        return notice->title;
    }

    // The cue on key 1 heard on out_1 and on out_2, at the level of its file.
    void expectHeardOnBothOutputs(const TopLevel& window) {
        record();
        measure(
            [&] {
                x->focus(window);
                const std::size_t pressed = recordedFrames();
                x->key('1');
                const std::vector<float> left = recordFor(1.0);
                const std::vector<float> right = recorder->samples(1);
                x->key('1');
                const std::size_t onset = Listening::firstSound(left, pressed);
                ASSERT_NE(onset, npos) << "out_1 stays silent";
                ASSERT_NE(Listening::firstSound(right, pressed), npos) << "out_2 stays silent";
                const std::size_t at = onset + Listening::frames(0.2);
                for (const auto* heard : {&left, &right}) {
                    EXPECT_NEAR(Listening::levelDb(*heard, Tones::frequency(0), at,
                                                   Listening::frames(0.3), kFull),
                                0.0, 1.0)
                        << (heard == &left ? "out_1" : "out_2");
                }
            },
            [&] { stopAllAndWait(window); });
        // The meter reads only outputs there are: no failed read floods the log.
        EXPECT_EQ(output().find("outPostAveragePower"), std::string::npos) << output();
    }
};

} // namespace

TEST_F(OutputChannels, AShowOnChannelsThreeAndFourPlaysOnOneAndTwoOfATwoPortServerAndSaysSo) {
    const TopLevel window = reopenedOnChannel(3);
    EXPECT_EQ(answeredNotice(),
              QStringLiteral("This show uses channels 3/4; this device has 2: playing on 1/2."));
    expectHeardOnBothOutputs(window);
}

TEST_F(OutputChannels, AnImpossibleChannelInADocumentIsClampedWithTheSameMessage) {
    const TopLevel window = reopenedOnChannel(2147483647);
    EXPECT_EQ(answeredNotice(), QStringLiteral("This show uses channels 2147483647/2147483648; "
                                               "this device has 2: playing on 1/2."));
    expectHeardOnBothOutputs(window);
}
