#pragma once
// A real revline-server on a free loopback port, started for one test and stopped with SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempFolder.h"

extern char** environ;

namespace rl::server::test {

// A shell command run to its end: exit code and what it printed.
inline std::pair<int, std::string> RunToEnd(const std::string& shellCommand) {
    const std::string command = shellCommand + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot start " + command};
    std::string out;
    char buffer[1024];
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// revline-server run to its end with `args` (passed to the shell).
inline std::pair<int, std::string> RunServerToEnd(const std::string& args) {
    return RunToEnd(std::string(REVLINE_SERVER_BINARY) + " " + args);
}

class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extra = {}) {
        const std::string portFile = (folder_.path() / "port").string(), wsPortFile = (folder_.path() / "ws-port").string();
        std::vector<std::string> args{REVLINE_SERVER_BINARY, "--port", "0", "--port-file", portFile, "--ws-port-file",
                                      wsPortFile, "--stats-file", statsPath(), "--content-dir", REVLINE_DEFAULT_CONTENT_DIR};
        // Its own database, and no limit on new user ids (the tests make many from this one
        // address), unless the test says otherwise.
        auto given = [&](const char* option) { return std::find(extra.begin(), extra.end(), option) != extra.end(); };
        if (!given("--db")) args.insert(args.end(), {"--db", (folder_.path() / "server.db").string()});
        if (!given("--identity-rate")) args.insert(args.end(), {"--identity-rate", "0"});
        args.insert(args.end(), extra.begin(), extra.end());
        // The same tests against a node of several ENet hosts on threads (a ctest entry of its own).
        if (const char* threads = std::getenv("REVLINE_TEST_ENET_THREADS"); threads && *threads)
            args.insert(args.end(), {"--enet-threads", threads});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = logPath();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The port files appear once the sockets are bound.
        for (int i = 0; i < 500 && pid_ > 0 && port_ == 0; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {  // refused to start
                pid_ = -1;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            std::ifstream in(portFile), ws(wsPortFile);
            int p = 0, w = 0;
            if (ws >> w && in >> p) {
                wsPort_ = static_cast<std::uint16_t>(w);
                port_ = static_cast<std::uint16_t>(p);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    std::uint16_t wsPort() const { return wsPort_; }
    bool running() const { return pid_ > 0 && port_ != 0; }

    void requestStop(int signal = SIGTERM) {
        if (pid_ > 0) kill(pid_, signal);
    }
    // Whether the process has ended; its exit code in `code` (-1 when it did not exit normally).
    bool exited(int& code) {
        int status = 0;
        if (pid_ <= 0) {
            code = exitCode_;
            return true;
        }
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        code = exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    // SIGTERM, then the exit code (-1 when it did not exit by itself within 10 s).
    int stop() {
        requestStop();
        int code = -1;
        for (int i = 0; i < 1000 && !exited(code); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return code;
    }
    nlohmann::json stats() const {
        std::ifstream in(statsPath());
        return nlohmann::json::parse(in, nullptr, false);
    }
    std::string log() const {
        std::ifstream in(logPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string statsPath() const { return (folder_.path() / "stats.json").string(); }
    std::string logPath() const { return (folder_.path() / "server.log").string(); }
    rl::test::TempFolder folder_;
    int exitCode_ = -1;  // once it has ended
    pid_t pid_ = -1;
    std::uint16_t port_ = 0, wsPort_ = 0;
};

}  // namespace rl::server::test
