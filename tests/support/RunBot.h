#pragma once
// Runs revline-bot with arguments passed as they are (no shell word splitting) and returns its
// exit status and standard output.
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rl::test {

inline std::string ShellQuoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::pair<int, std::string> RunBot(const std::vector<std::string>& args) {
    std::string command = ShellQuoted(REVLINE_BOT_BINARY);
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    // A machine short of processes or memory for a moment refuses the fork: try again shortly.
    FILE* pipe = nullptr;
    for (int attempt = 0; attempt < 5 && !(pipe = popen(command.c_str(), "r")); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!pipe) return {-1, std::string("cannot start revline-bot: ") + std::strerror(errno)};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace rl::test
