// The main of the end-to-end suite: the cases, the programs they start and
// their JACK servers get a /dev/shm of their own before any thread runs.
#include "platform/audio/JackTestServer.h"
#include "support/PrivateShm.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    placeJackServers(argc, argv, 1, JackTestServer::kNames);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
