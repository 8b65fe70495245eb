// Another program on a JACK server that opens and closes a client again and
// again, as a patchbay, a start script's jack_lsp or a reconnecting program
// would, until it is killed. Its one argument names the server; while none
// runs, it keeps trying.
#include <jack/jack.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SERVER\n", argv[0]);
        return 2;
    }
    for (;;) {
        jack_status_t status{};
        jack_client_t* client = jack_client_open(
            "pondra-test-churn", JackOptions(JackNoStartServer | JackServerName), &status, argv[1]);
        if (client) {
            jack_client_close(client);
        } else {
            // No server: no need to spin a core until one comes.
            usleep(1000);
        }
    }
}
