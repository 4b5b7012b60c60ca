#pragma once
// A program running beside the test (a bot, a second game), its output in a file; killed when
// the test lets go of it before it ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/json/FieldIO.h"

namespace rl::test {

class ChildProcess {
public:
    // `withErrors` sends the program's standard error into the same file (a game's script
    // reports its failures there); otherwise it goes nowhere.
    ChildProcess(const std::string& binary, const std::vector<std::string>& args, const std::filesystem::path& out,
                 bool withErrors = false)
        : out_(out) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (FILE* f = std::freopen(out.c_str(), "w", stdout)) {
            if (withErrors) ::dup2(::fileno(f), 2);
        }
        if (!withErrors) std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status (-1 when it had not ended after `seconds`, or ended by a signal).
    int Wait(double seconds) {
        if (done_) return status_;
        for (int i = 0; i < int(seconds * 50); ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // A signal, as a terminal's Ctrl-C or a service manager's stop sends it.
    void Signal(int signal) {
        if (pid_ > 0 && !done_) ::kill(pid_, signal);
    }
    bool Running() {
        if (done_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        done_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    std::string Output() const {
        std::ifstream in(out_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The lines of the output that are JSON records.
    std::vector<Json> Lines() const {
        std::vector<Json> lines;
        std::ifstream in(out_);
        for (std::string line; std::getline(in, line);)
            if (auto j = ParseJson(line, "child process line")) lines.push_back(*j);
        return lines;
    }
    // The first record once it is there: a friend host's room id.
    std::optional<Json> FirstLine(double seconds) const {
        for (int i = 0; i < int(seconds * 50); ++i) {
            if (auto lines = Lines(); !lines.empty()) return lines.front();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

private:
    std::filesystem::path out_;
    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = -1;
};

}  // namespace rl::test
