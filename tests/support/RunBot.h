#pragma once
// Runs revline-bot with arguments passed as they are (no shell word splitting) and returns its
// exit status and standard output.
#include <cstdio>
#include <string>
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
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot start revline-bot"};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace rl::test
