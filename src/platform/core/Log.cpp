#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace rl {
namespace {

struct LogState {
    std::ofstream file;
    bool quiet = false;
    LogCapture* capture = nullptr;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = state();
    const char* prefix = level == LogLevel::Error ? "error: " : "";
    if (s.capture) s.capture->lines_.push_back({level, std::string(line)});
    // While a test captures the log, the captured lines stay off the terminal.
    if (!s.quiet && !s.capture) {
        std::cerr << prefix << line << '\n';
    }
    if (s.file.is_open()) {
        s.file << (level == LogLevel::Error ? "[error] " : "[info] ") << line << '\n';
        s.file.flush();
    }
}

void Log::SetFile(const std::string& path) {
    LogState& s = state();
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::SetQuiet(bool quiet) { state().quiet = quiet; }

LogCapture::LogCapture() : previous_(state().capture) { state().capture = this; }
LogCapture::~LogCapture() { state().capture = previous_; }

int LogCapture::errorCount() const {
    int n = 0;
    for (const Line& l : lines_) n += l.level == LogLevel::Error ? 1 : 0;
    return n;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const Line& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace rl
