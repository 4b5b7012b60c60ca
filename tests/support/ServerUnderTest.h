#pragma once
// A real revline-server on free loopback ports (ENet and WebSocket) for the length of a test
// suite: started with --port 0, its ports read from the files it writes, stopped with SIGTERM.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace rl::test {

class ServerUnderTest {
public:
    // False when the server did not come up (the reason in `error`).
    bool Start(const std::string& binary, std::string& error) {
        const std::string portFile = (folder_.path() / "port").string();
        const std::string statsFile = (folder_.path() / "stats.json").string();
        const std::string database = (folder_.path() / "server.db").string();
        const std::string wsPortFile = (folder_.path() / "ws-port").string();
        pid_ = ::fork();
        if (pid_ < 0) {
            error = "cannot fork";
            return false;
        }
        if (pid_ == 0) {
            const std::string log = (folder_.path() / "server.log").string();
            if (FILE* f = std::freopen(log.c_str(), "w", stdout)) ::dup2(::fileno(f), 2);
            std::vector<const char*> argv{binary.c_str(), "--host", "127.0.0.1", "--port", "0", "--port-file",
                                          portFile.c_str(), "--stats-file", statsFile.c_str(), "--ws-port-file",
                                          wsPortFile.c_str(), "--db", database.c_str(),
                                          // The suites make hundreds of user ids from this one address.
                                          "--identity-rate", "0"};
            // The same tests against a node of several ENet hosts on threads (a ctest entry of its own).
            if (const char* threads = std::getenv("REVLINE_TEST_ENET_THREADS"); threads && *threads)
                argv.insert(argv.end(), {"--enet-threads", threads});
            argv.push_back(nullptr);
            ::execv(binary.c_str(), const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        for (int i = 0; i < 500; ++i) {  // up to ten seconds on a busy machine
            std::ifstream in(portFile);
            std::ifstream ws(wsPortFile);
            if (in >> port_ && port_ > 0 && ws >> wsPort_ && wsPort_ > 0) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                error = "revline-server exited at once: " + Log();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        error = "revline-server wrote no port file";
        return false;
    }
    // Sends SIGTERM and waits; the exit status (-1 when it had to be killed).
    int Stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 250; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }
    ~ServerUnderTest() { Stop(); }

    bool Running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string WsAddress() const { return "ws://127.0.0.1:" + std::to_string(wsPort_); }
    int WsPort() const { return wsPort_; }
    std::string Log() const {
        std::ifstream in(folder_.path() / "server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Stats() const {
        std::ifstream in(folder_.path() / "stats.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    int port_ = 0, wsPort_ = 0;
};

}  // namespace rl::test
