#pragma once

#include "support/PrivateShm.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A client name of this process's own: libjack names a client's socket by
// its name and user only, so where tests share a /dev/shm their clients of one
// name would take each other's sockets.
inline std::string processClientName(const std::string& name) {
    return name + "-" + std::to_string(getpid());
}

// A JACK server of the test's own: the dummy driver (no sound card), no
// real-time scheduling. jackd keeps eight server slots in /dev/shm and frees
// the slot of a killed server only to a new server of the same name, so the
// names come from a small pool, each held by a file lock in /dev/shm while a
// test uses it; a test waits up to a minute for a name to come free. A test
// program with a /dev/shm of its own (support/PrivateShm.h) has the pool to
// itself. start() answers false when jackd is not installed, no name came
// free or the server never becomes reachable (it says why when /dev/shm has
// no room). jackd's output goes to `log`, or nowhere when it is empty.
class JackTestServer {
public:
    static constexpr int kNames = 4;

    // Synchronous, for frame-exact recordings; or asynchronous, as servers
    // run outside the tests: a late client's cycle is dropped, not waited for.
    enum class Mode { Synchronous, Asynchronous };

    JackTestServer(std::uint32_t rate, std::uint32_t period, std::string log = {},
                   Mode mode = Mode::Synchronous)
        : _rate(rate)
        , _period(period)
        , _log(std::move(log))
        , _mode(mode) {
        claimName();
    }
    ~JackTestServer() {
        kill(SIGTERM);
        if (_lock >= 0) {
            close(_lock);
        }
    }
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    static bool installed() { return std::system("command -v jackd >/dev/null 2>&1") == 0; }

    bool start() {
        if (!installed() || _lock < 0) {
            return false;
        }
        if (const std::string shortfall = shmRoomShortfall(1); !shortfall.empty()) {
            std::fprintf(stderr, "%s\n", shortfall.c_str());
        }
        const std::string rate = std::to_string(_rate);
        const std::string period = std::to_string(_period);
        const char* output = _log.empty() ? "/dev/null" : _log.c_str();
        const char* verbosity = _log.empty() ? "--silent" : "--verbose";
        // Synchronous by default, with a long client timeout: on a loaded test
        // machine a late cycle waits instead of being dropped, so every frame counts.
        std::vector<const char*> arguments{"jackd", "--no-realtime", verbosity};
        if (_mode == Mode::Synchronous) {
            arguments.push_back("-S");
        }
        for (const char* argument : {"-t", "5000", "-n", _name.c_str(), "-d", "dummy", "-r",
                                     rate.c_str(), "-p", period.c_str(), "-P", "2", "-C", "2"}) {
            arguments.push_back(argument);
        }
        arguments.push_back(nullptr);
        _pid = fork();
        if (_pid == 0) {
            const int out = ::open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // A test run that is itself killed takes its server along.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
            execvp("jackd", const_cast<char* const*>(arguments.data()));
            _exit(127);
        }
        // The server takes a moment to listen; the bound keeps a broken
        // install from hanging the run.
        for (int tries = 0; tries < 200; ++tries) {
            if (reachable()) {
                return true;
            }
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Ends the server the way a crash would (SIGKILL) or a user would; a
    // stopped server is woken to take the signal. jackd waits long for a
    // client that went without closing before it ends by itself: after five
    // seconds it goes the hard way.
    void kill(int signal) {
        if (_pid <= 0) {
            return;
        }
        ::kill(_pid, signal);
        ::kill(_pid, SIGCONT);
        for (int waited = 0; signal != SIGKILL && waited < 500; ++waited) {
            if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

    // Stops the server where it stands (SIGSTOP), as a hung one would be:
    // its clients' requests wait until it is resumed.
    void suspend() {
        if (_pid > 0) {
            ::kill(_pid, SIGSTOP);
        }
    }
    void resume() {
        if (_pid > 0) {
            ::kill(_pid, SIGCONT);
        }
    }

    bool reachable() const {
        jack_status_t status{};
        jack_client_t* client = jack_client_open(processClientName("pondra-test-probe").c_str(),
                                                 JackOptions(JackNoStartServer | JackServerName),
                                                 &status, _name.c_str());
        if (!client) {
            return false;
        }
        jack_client_close(client);
        return true;
    }

    // Empty when every name of the pool is taken.
    const std::string& name() const { return _name; }

private:
    void claimName() {
        for (int tries = 0; tries < 600 && _lock < 0; ++tries) {
            if (tries > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            tryNames();
        }
    }
    void tryNames() {
        for (int n = 0; n < kNames; ++n) {
            const std::string name =
                "pondra-test-" + std::to_string(getuid()) + "-" + std::to_string(n);
            // Beside the servers: one pool per /dev/shm, so a test with a
            // /dev/shm of its own waits for no other test's names.
            const int lock =
                ::open(("/dev/shm/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lock < 0) {
                continue;
            }
            if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
                _lock = lock;
                _name = name;
                return;
            }
            close(lock);
        }
    }

    const std::uint32_t _rate;
    const std::uint32_t _period;
    const std::string _log;
    const Mode _mode;
    std::string _name;
    int _lock = -1;
    pid_t _pid = -1;
};
