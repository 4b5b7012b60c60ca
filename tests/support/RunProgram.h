#pragma once
// Runs the revline executable the way a person would and collects what it prints.
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace rl::test {

// Exit code and combined stdout/stderr of `revline <args>` (args are passed to the shell),
// started through `launcher` when one is given (e.g. "env -u DISPLAY").
inline std::pair<int, std::string> RunRevline(const std::string& args, const std::string& launcher = "") {
    const std::string command = (launcher.empty() ? "" : launcher + " ") + REVLINE_BINARY + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot start " + command};
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace rl::test
