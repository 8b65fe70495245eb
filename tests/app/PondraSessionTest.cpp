#include "app/PondraSession.h"

#include "PondraFixture.h"
#include "foundation/ThreadRole.h"
#include "platform/effects/EffectCatalogue.h"
#include "window/inspector/CueInspectorController.h"
#include "window/inspector/InspectorController.h"
#include "window/workspace/PondraWindow.h"
#include "window/workspace/WorkspaceController.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using ::testing::Contains;

namespace {

// The program as main() starts it: the application object, its session and
// the first turn of the event loop, with nothing installed by hand.
class PondraSessionTest : public PondraFixture {
protected:
    void start() {
        application = std::make_unique<Pondra>(argc, argv);
        session = std::make_unique<PondraSession>(*application);
        session->launch({});
        QElapsedTimer waited;
        waited.start();
        while (session->windows().documentController().documents().empty() &&
               waited.elapsed() < 10000) {
            QApplication::processEvents();
        }
        ASSERT_FALSE(session->windows().documentController().documents().empty());
    }

    WorkspaceController& firstWindow() {
        return *session->windows().windowControllerOf(
            *session->windows().documentController().documents().front());
    }

    // Maker: effect titles, as the inspector's "Add effect..." offers them.
    std::map<std::string, std::set<std::string>> offeredEffects() {
        auto* menu = firstWindow().window()->findChild<QMenu*>(QStringLiteral("effectsMenu"));
        EXPECT_NE(menu, nullptr);
        std::map<std::string, std::set<std::string>> offered;
        for (QAction* maker : menu ? menu->actions() : QList<QAction*>{}) {
            if (!maker->menu()) {
                continue;
            }
            for (QAction* effect : maker->menu()->actions()) {
                offered[maker->text().toStdString()].insert(effect->text().toStdString());
            }
        }
        return offered;
    }

    ~PondraSessionTest() override {
        session.reset();
        application.reset();
    }

    int argc = 1;
    char name[7] = "pondra";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<Pondra> application;
    std::unique_ptr<PondraSession> session;
};

} // namespace

// A bundle whose plugin names no maker: the test gain plugin's binary,
// described without its maintainer.
void writeMakerlessBundle(const std::filesystem::path& bundle) {
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "<http://pondra.invalid/test/gain> a lv2:Plugin ;\n"
           "    lv2:binary <file://" PONDRA_TEST_LV2_DIR "/pondra-test.lv2/pondra_test_gain.so> ;\n"
           "    rdfs:seeAlso <gain.ttl> .\n";
    std::ofstream(bundle / "gain.ttl") << R"(
@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .
@prefix doap: <http://usefulinc.com/ns/doap#> .
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix opts: <http://lv2plug.in/ns/ext/options#> .
@prefix urid: <http://lv2plug.in/ns/ext/urid#> .
<http://pondra.invalid/test/gain> a lv2:Plugin , lv2:AmplifierPlugin ;
    doap:name "Makerless Gain" ;
    lv2:requiredFeature urid:map , opts:options , bufsz:boundedBlockLength ;
    opts:requiredOption bufsz:maxBlockLength ;
    lv2:port [ a lv2:InputPort , lv2:ControlPort ; lv2:index 0 ; lv2:symbol "gain" ;
               lv2:name "Gain" ; lv2:default 0.0 ; lv2:minimum -90.0 ; lv2:maximum 24.0 ] ,
             [ a lv2:InputPort , lv2:ControlPort ; lv2:index 1 ; lv2:symbol "enabled" ;
               lv2:name "Enabled" ; lv2:designation lv2:enabled ; lv2:portProperty lv2:toggled ;
               lv2:default 1 ; lv2:minimum 0 ; lv2:maximum 1 ] ,
             [ a lv2:OutputPort , lv2:ControlPort ; lv2:index 2 ; lv2:symbol "latency" ;
               lv2:name "Latency" ; lv2:designation lv2:latency ;
               lv2:portProperty lv2:reportsLatency , lv2:integer ] ,
             [ a lv2:InputPort , lv2:AudioPort ; lv2:index 3 ; lv2:symbol "in" ; lv2:name "In" ] ,
             [ a lv2:OutputPort , lv2:AudioPort ; lv2:index 4 ; lv2:symbol "out" ; lv2:name "Out" ] .
)";
}

// On a plugin folder of the test's own, whatever the machine has installed:
// mda-lv2's plugins, which name their maker, and one that names none.
TEST_F(PondraSessionTest, AddEffectOffersEveryInstalledPluginUnderItsMaker) {
    const std::filesystem::path plugins = folder.path().toStdString() + "/lv2";
    std::filesystem::path mda;
    for (const char* installed : {"/usr/lib/lv2/mda.lv2", "/usr/local/lib/lv2/mda.lv2"}) {
        if (std::filesystem::exists(installed)) {
            mda = installed;
        }
    }
    ASSERT_FALSE(mda.empty()) << "mda-lv2 is not installed (scripts/install-deps installs it)";
    std::filesystem::create_directories(plugins);
    std::filesystem::create_directory_symlink(mda, plugins / "mda.lv2");
    writeMakerlessBundle(plugins / "makerless.lv2");
    const QByteArray saved = qgetenv("LV2_PATH");
    qputenv("LV2_PATH", QByteArray::fromStdString(plugins.string()));

    start();
    std::map<std::string, std::set<std::string>> installed;
    const auto world = Lv2World::load();
    const EffectCatalogue catalogue(*world);
    for (const EffectComponent& plugin : catalogue.components()) {
        installed[plugin.maker.empty() ? "Unknown" : plugin.maker].insert(plugin.name);
    }
    if (saved.isNull()) {
        qunsetenv("LV2_PATH");
    } else {
        qputenv("LV2_PATH", saved);
    }
    ASSERT_GT(installed.size(), 1u) << "mda-lv2's plugins were not found in " << mda;
    EXPECT_EQ(installed["Unknown"], std::set<std::string>{"Makerless Gain"});
    EXPECT_EQ(offeredEffects(), installed);
}

TEST_F(PondraSessionTest, WithoutAnyPluginAddEffectOffersOneDisabledEntry) {
    const QByteArray empty = (folder.path() + QStringLiteral("/no-plugins")).toUtf8();
    qputenv("LV2_PATH", empty);
    start();
    qunsetenv("LV2_PATH");
    auto* menu = firstWindow().window()->findChild<QMenu*>(QStringLiteral("effectsMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("No effects installed"));
    EXPECT_FALSE(menu->actions().front()->isEnabled());
}

TEST_F(PondraSessionTest, ALineLoggedOnTheRenderThreadReachesTheLog) {
    start();
    std::thread render([] {
        setCurrentThreadRole(ThreadRole::Render);
        logLine("Warning: a line from the render thread");
        // The thread's own end frees memory.
        setCurrentThreadRole(ThreadRole::Other);
    });
    render.join();
    QElapsedTimer waited;
    waited.start();
    while (std::ranges::count(log.lines(), "Warning: a line from the render thread") == 0 &&
           waited.elapsed() < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_THAT(log.lines(), Contains("Warning: a line from the render thread"));
}
