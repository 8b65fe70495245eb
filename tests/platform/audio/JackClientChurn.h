#pragma once

#include <jack/jack.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

// Another program on the test's server that opens and closes a client in a
// tight loop, as a patchbay, a start script's jack_lsp or a reconnecting
// program would. It runs in a child process, forked before the test opens a
// client of its own (the process has no other thread then), and counts its
// rounds in memory shared with the test.
class JackClientChurn {
public:
    explicit JackClientChurn(const std::string& server) {
        void* shared = mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) {
            return;
        }
        _rounds = new (shared) std::atomic<std::uint64_t>(0);
        _pid = fork();
        if (_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;) {
                jack_status_t status{};
                jack_client_t* client = jack_client_open(
                    "pondra-test-churn", JackOptions(JackNoStartServer | JackServerName), &status,
                    server.c_str());
                if (client) {
                    jack_client_close(client);
                    _rounds->fetch_add(1);
                }
            }
        }
    }
    ~JackClientChurn() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_rounds) {
            munmap(_rounds, sizeof(std::atomic<std::uint64_t>));
        }
    }
    JackClientChurn(const JackClientChurn&) = delete;
    JackClientChurn& operator=(const JackClientChurn&) = delete;

    bool running() const { return _pid > 0; }
    // Clients the child has opened and closed so far.
    std::uint64_t rounds() const { return _rounds ? _rounds->load() : 0; }

private:
    std::atomic<std::uint64_t>* _rounds = nullptr;
    pid_t _pid = -1;
};
