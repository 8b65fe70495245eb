// A cue's media taken in by a paste or by a drop from another window: read
// and copied off the GUI thread, only when they are audio, and never waited
// for by a window that closes.
#include "window/WindowFixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// Every string value equal to `from` in the archive becomes `to`.
void replaceStrings(nlohmann::json& value, const std::string& from, const std::string& to) {
    if (value.is_string() && value.get<std::string>() == from) {
        value = to;
    }
    if (value.is_structured()) {
        for (auto& item : value) {
            replaceStrings(item, from, to);
        }
    }
}

} // namespace

class PasteMedia : public WindowFixture {
protected:
    std::string longWav(const std::string& name) {
        const std::string path = files.path(name);
        EXPECT_TRUE(AudioFixtures::writeSparseWav(path, kLong));
        return path;
    }

    void putOnClipboard(const std::vector<std::uint8_t>& bytes) {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(AudioCue::kPasteboardType),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<qsizetype>(bytes.size())));
        QGuiApplication::clipboard()->setMimeData(data);
    }

    std::vector<std::string> mediaCopies() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workspace->tmpPath())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static constexpr std::uint32_t kLong = 256u << 20;
};

TEST_F(PasteMedia, ALongMediaFileIsCopiedWithoutFreezingTheWindow) {
    openWindow();
    const std::string file = longWav("long.wav");
    auto cue = AudioCue::initWithFile(file, device);
    ASSERT_TRUE(cue);
    putOnClipboard(cue->pasteboardData());

    GuiWatchdog watchdog;
    controller->paste();
    waitForImport();
    EXPECT_LT(watchdog.longestStall(), GuiWatchdog::kFreeze);
    ASSERT_TRUE(cart().cueAtIndex(0));
    const std::string copy = cart().cueAtIndex(0)->file();
    EXPECT_TRUE(workspace->containsMediaFile(copy));
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(file));
}

TEST_F(PasteMedia, AWindowClosedDuringTheCopyGoesAtOnceAndLeavesNoPartialCopy) {
    openWindow();
    const std::string file = longWav("long.wav");
    putOnClipboard(AudioCue::initWithFile(file, device)->pasteboardData());
    const std::string tmp = workspace->tmpPath();
    controller->paste();
    // The copy has begun.
    ASSERT_TRUE(
        GuiWatchdog::spinUntil([&] { return std::filesystem::exists(tmp + "/long.wav"); }, 20s));

    GuiWatchdog watchdog;
    controller.reset();
    EXPECT_LT(watchdog.longestStall(), GuiWatchdog::kFreeze);
    EXPECT_FALSE(std::filesystem::exists(tmp + "/long.wav"));
}

TEST_F(PasteMedia, ACueNamingAFileThatIsNoAudioIsRefusedAndNothingOfItIsCopied) {
    openWindow();
    const std::string key = files.path("id_rsa");
    std::ofstream(key) << "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n";
    const std::string sound = wav("sound.wav", 0.1f);
    nlohmann::json archive =
        nlohmann::json::parse(AudioCue::initWithFile(sound, device)->pasteboardData());
    replaceStrings(archive, sound, key);
    // Nothing left for the cue's file reference to find: it names only the key.
    std::filesystem::remove(sound);
    const std::string crafted = archive.dump();
    putOnClipboard({crafted.begin(), crafted.end()});

    controller->paste();
    waitForImport();
    EXPECT_EQ(cart().count(), 0u);
    EXPECT_TRUE(mediaCopies().empty());
    ASSERT_EQ(prompts.sheets.size(), 1u);
    EXPECT_EQ(prompts.sheets[0].messageText, QStringLiteral("The file could not be imported."));
    EXPECT_EQ(prompts.sheets[0].informativeText,
              QStringLiteral("Only audio files that can be read can be added to the grid. "
                             "Not added: id_rsa"));

    // Dropped from another window, the same.
    QMimeData data;
    data.setData(QString::fromLatin1(CueCellView::kCueType),
                 QByteArray(crafted.data(), static_cast<qsizetype>(crafted.size())));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&cell(2), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&cell(2), &drop);
    waitForImport();
    EXPECT_EQ(cart().count(), 0u);
    EXPECT_TRUE(mediaCopies().empty());
    EXPECT_EQ(prompts.sheets.size(), 2u);
}
