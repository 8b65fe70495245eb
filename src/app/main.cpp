#include "app/CommandLine.h"
#include "app/Pondra.h"
#include "app/PondraSession.h"
#include "audio/device/KivAudioHardware.h"
#include "foundation/ThreadRole.h"
#include "model/TemporaryMediaFolder.h"
#include "platform/alias/FileDescriptorLimit.h"
#include "platform/crash/CrashWriter.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Help, version or usage: what the line asks for instead of a run.
int answer(const CommandLine& line) {
    if (line.action == CommandLine::Action::Help) {
        std::fputs(CommandLine::helpText().c_str(), stdout);
        return 0;
    }
    if (line.action == CommandLine::Action::Version) {
        std::fputs(CommandLine::versionText(Pondra::versionString()).c_str(), stdout);
        return 0;
    }
    std::fputs(line.usageText().c_str(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The model and every main-loop timer run on this thread.
    setCurrentThreadRole(ThreadRole::Main);
    // Answered before Qt starts, so they need no display.
    const CommandLine early = CommandLine::early(std::vector<std::string>(argv + 1, argv + argc));
    if (early.action != CommandLine::Action::Run) {
        return answer(early);
    }
    // Before anything else can crash; the next launch offers what it writes.
    CrashWriter::install("Pondra", CrashWriter::reportsFolder("Pondra"));
    raiseFileDescriptorLimit();
    // Before any show opens, so none names them; off the window's thread, as
    // a crash may have left gigabytes. Joined when main returns.
    const std::jthread leftovers([] { TemporaryMediaFolder::removeLeftovers(); });
    Pondra application(argc, argv);
    // Qt has taken its own arguments out of argv: what is left names shows,
    // by their bytes (a folder whose name is not UTF-8 would not survive a
    // QString).
    const std::vector<std::string> rest(argv + 1, argv + argc);
    const CommandLine line = CommandLine::parse(rest);
    if (line.action != CommandLine::Action::Run) {
        return answer(line);
    }
    // Once the log level is set: the devices are scanned while the rest starts.
    KivAudioHardware::prepareDefault();
    PondraSession session(application);
    session.launch(line.packages);
    return application.exec();
}
