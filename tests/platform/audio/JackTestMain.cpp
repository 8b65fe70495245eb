// The main of the JACK tests: the process and the servers it starts get a
// /dev/shm of their own before any thread runs.
#include "platform/audio/JackTestServer.h"
#include "support/PrivateShm.h"
#include "support/TestRun.h"

int main(int argc, char** argv) {
    // One test starts a second server while its first runs.
    placeJackServers(argc, argv, 2, JackTestServer::kNames);
    return runAllTests(argc, argv);
}
